#!/usr/bin/env bash
# Set-up, build and every test: once in the default build, once under ASan + UBSan, and the
# export job tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
# The ThreadSanitizer build holds only the export job tests (its build preset names them).
for preset in default sanitizers tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The Debian package, checked with dpkg-deb.
./scripts/pacote.sh build/default
# libFuzzer targets on their seed corpora, a bounded time each (15 seconds per target).
./scripts/fuzz.sh 15
