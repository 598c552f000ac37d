#!/usr/bin/env bash
# Files through the bridge (see ponte_ficheiros.py), in a network namespace of its own.
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
exec unshare -n /usr/bin/python3 "$aqui/ponte_ficheiros.py" "${1:-$aqui/../build/default}"
