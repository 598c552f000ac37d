#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail
if [[ $# -gt 1 || ${1:---testes} != --testes ]]; then
  echo "uso: scripts/setup.sh [--testes]" >&2
  exit 2
fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libqpdf-dev qpdf
  libharfbuzz-dev libfontconfig-dev libglib2.0-dev
  libssl-dev zlib1g-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  poppler-utils libxml2-utils libxml2-dev
  fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea colord-data
  fonts-urw-base35
  python3-pikepdf python3-lxml python3-fonttools poppler-data
  python3-reportlab
  ghostscript
  nodejs
  libwebkit2gtk-4.1-dev libgtk-3-dev libglib2.0-bin
  xvfb xauth xdotool openbox xclip python3-xlib imagemagick x11-utils
  hunspell-pt-pt libenchant-2-dev
  iproute2 util-linux
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
if ((${#missing[@]})); then
  echo "A instalar: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# With --testes (as scripts/test.sh runs it), also the front-end tools of the tests: the
# TypeScript compiler, pinned by the lock file, from the npm registry. Running the program
# needs none of it.
if [[ ${1:-} == --testes ]]; then
  # npm comes with some builds of nodejs and as a package of its own with Debian's.
  if ! command -v npm >/dev/null; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
  fi
  testes_web="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  if [[ ! -x "$testes_web/node_modules/.bin/tsc" ]]; then
    (cd "$testes_web" && npm ci --no-audit --no-fund)
  fi
fi
