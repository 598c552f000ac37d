#!/usr/bin/env bash
# Set-up, build and start zavel. Unless PELUN_START_URL is set, the local test workspace is
# served on http://localhost:8080 and the program starts on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zavel
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "zavel: não há ecrã (DISPLAY) onde abrir a janela" >&2
  exit 1
fi
servidor=""
if [[ -z "${PELUN_START_URL:-}" ]]; then
  /usr/bin/python3 tests/e2e/servidor.py --porta 8080 &
  servidor=$!
  trap 'kill "$servidor" 2>/dev/null || true' EXIT
  export PELUN_START_URL=http://localhost:8080/index.html
  # Without a default route GLib reports the machine offline although the server answers.
  export GIO_USE_NETWORK_MONITOR=${GIO_USE_NETWORK_MONITOR:-base}
  sleep 0.5
fi
build/default/zavel
