#!/usr/bin/env bash
# The shell's timings under an Xvfb and a network namespace of their own.
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
build=${1:-$aqui/../build/default}
exec unshare -n /usr/bin/python3 "$aqui/shell_bench.py" --programa "$build/zavel" \
  --anfitriao "$build/tests/e2e/anfitriao_teste" --piso "$build/bench/piso_canal"
