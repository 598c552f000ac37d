#!/usr/bin/env bash
# Set-up, build and every test: once in the default build, once under ASan + UBSan, and the
# export job tests under ThreadSanitizer; then the one-definition check of the program.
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
# One definition per name: the program built with link-time optimisation, where GCC compares
# every type across all its object files and fails the link on two different definitions.
cmake --preset odr >/dev/null
cmake --build --preset odr -j "$jobs"
# The Debian package, checked with dpkg-deb.
./scripts/pacote.sh build/default
# libFuzzer targets on their seed corpora, a bounded time each (15 seconds per target).
./scripts/fuzz.sh 15
