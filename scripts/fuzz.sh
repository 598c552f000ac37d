#!/usr/bin/env bash
# Builds the fuzzing preset and runs every libFuzzer target on its seed corpus for a bounded
# time. Usage: scripts/fuzz.sh [seconds per target, default 20] [target...]
# New inputs are kept in build/fuzzing/corpus/<target> (the committed seeds stay unchanged);
# a crash, a hang or a memory excess stops the run and leaves its input in
# build/fuzzing/artefactos/<target>/, to be copied to tests/regressao/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-20}
shift || true
alvos=("$@")
# Every target has its seed folder fuzz/corpus/<target>.
if ((${#alvos[@]} == 0)); then
  for pasta in fuzz/corpus/*/; do alvos+=("$(basename "$pasta")"); done
fi

cmake --preset fuzzing >/dev/null
cmake --build --preset fuzzing -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for alvo in "${alvos[@]}"; do
  trabalho=build/fuzzing/corpus/$alvo
  artefactos=build/fuzzing/artefactos/$alvo
  mkdir -p "$trabalho" "$artefactos"
  # The PDF targets share one dictionary of PDF syntax; the others have their own.
  dicionario=fuzz/dicionarios/pdf.dict
  [[ -f fuzz/dicionarios/$alvo.dict ]] && dicionario=fuzz/dicionarios/$alvo.dict
  echo "== fuzz_$alvo (${segundos}s)"
  # -timeout: seconds one input may take; -rss_limit_mb/-malloc_limit_mb: memory of the run,
  # above what the conversion may rightly use for its fonts (512 MiB of font files, written
  # and copied once); -close_fd_mask=1 keeps the export's stamp lines off the log.
  build/fuzzing/fuzz/fuzz_"$alvo" "$trabalho" "fuzz/corpus/$alvo" \
    -max_total_time="$segundos" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -close_fd_mask=1 -dict="$dicionario" -artifact_prefix="$artefactos/" -print_final_stats=1
done
# Every target ran its time without a crash, a hang or a memory excess (else set -e stopped).
echo "fuzz: ${#alvos[@]} passed, 0 failed"
