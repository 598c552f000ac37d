#!/usr/bin/env bash
# Runs the end-to-end cases against a build: e2e.sh [BUILD_DIR] [name filter].
# The runner gets a network namespace of its own, so its port 8080 is its own.
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
build=${1:-$aqui/../../build/default}
shift || true
exec unshare -n /usr/bin/python3 "$aqui/executar.py" --programa "$build/zavel" \
  --anfitriao "$build/tests/e2e/anfitriao_teste" "$@"
