#!/usr/bin/env bash
# Set-up, build and start zavel. Unless PELUN_START_URL is set, the local test workspace is
# served on http://localhost:8080 and the program starts on it. What would stop the program
# (no display, port 8080 taken) is said in one line before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."
porta=8080

# True when something answers on 127.0.0.1:$porta.
porta_ocupada() {
  (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null
}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "zavel: não há ecrã (DISPLAY) onde abrir a janela" >&2
  exit 1
fi
if [[ -z "${PELUN_START_URL:-}" ]] && porta_ocupada; then
  echo "zavel: a porta $porta já está ocupada por outro programa; liberte-a ou defina PELUN_START_URL" >&2
  exit 1
fi
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zavel
if [[ -z "${PELUN_START_URL:-}" ]]; then
  # The port may have been taken while the build ran: the program starts only once this
  # server says on its standard output that it serves. A server that could not take the port
  # has said why on standard error and ended without that line.
  exec {servidor_pronto}< <(exec /usr/bin/python3 tests/e2e/servidor.py --porta "$porta")
  servidor=$!
  trap 'kill "$servidor" 2>/dev/null || true' EXIT
  read -r -u "$servidor_pronto" pronto || exit 1
  exec {servidor_pronto}<&-
  echo "$pronto"
  export PELUN_START_URL=http://localhost:$porta/index.html
  # Without a default route GLib reports the machine offline although the server answers.
  export GIO_USE_NETWORK_MONITOR=${GIO_USE_NETWORK_MONITOR:-base}
fi
build/default/zavel
