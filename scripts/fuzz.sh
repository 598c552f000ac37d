#!/usr/bin/env bash
# Builds the fuzzing preset and runs every libFuzzer target on its seed corpus for a bounded
# time. Usage: scripts/fuzz.sh [seconds per target, default 20] [target...]
# New inputs are kept in build/fuzzing/corpus/<target> (the committed seeds stay unchanged);
# a crash, a hang or a memory excess stops the run and leaves its input in
# build/fuzzing/artefactos/<target>/, to be copied to tests/regressao/<target>/ (or, for a
# PDF that more targets should get, to tests/regressao/hostis_pdf/ and their lists).
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-20}
shift || true
alvos=("$@")
# Every target has its seeds in fuzz/corpus: a folder <target>/ of its own, a list
# <target>.lista of shared seed files (fuzz/sementes_pdf), or both.
if ((${#alvos[@]} == 0)); then
  mapfile -t alvos < <(for f in fuzz/corpus/*/ fuzz/corpus/*.lista; do
    basename "$f" .lista
  done | sort -u)
fi

# The seeds of one target gathered in one folder: its own and those its list names.
juntar_sementes() {
  local alvo=$1 destino=$2
  rm -rf "$destino"
  mkdir -p "$destino"
  if [[ -d fuzz/corpus/$alvo ]]; then cp fuzz/corpus/"$alvo"/* "$destino"/; fi
  if [[ -f fuzz/corpus/$alvo.lista ]]; then
    grep -v -e '^#' -e '^$' fuzz/corpus/"$alvo".lista | while read -r semente; do
      cp "$semente" "$destino"/
    done
  fi
}

cmake --preset fuzzing >/dev/null
cmake --build --preset fuzzing -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for alvo in "${alvos[@]}"; do
  trabalho=build/fuzzing/corpus/$alvo
  artefactos=build/fuzzing/artefactos/$alvo
  sementes=build/fuzzing/sementes/$alvo
  mkdir -p "$trabalho" "$artefactos"
  juntar_sementes "$alvo" "$sementes"
  # The PDF targets share one dictionary of PDF syntax; the others have their own.
  dicionario=fuzz/dicionarios/pdf.dict
  [[ -f fuzz/dicionarios/$alvo.dict ]] && dicionario=fuzz/dicionarios/$alvo.dict
  echo "== fuzz_$alvo (${segundos}s)"
  # -timeout: seconds one input may take; -rss_limit_mb/-malloc_limit_mb: memory of the run,
  # above what the conversion may rightly use for its fonts (512 MiB of font files, written
  # and copied once); -close_fd_mask=1 keeps the export's stamp lines off the log.
  build/fuzzing/fuzz/fuzz_"$alvo" "$trabalho" "$sementes" \
    -max_total_time="$segundos" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -close_fd_mask=1 -dict="$dicionario" -artifact_prefix="$artefactos/" -print_final_stats=1
done
# Every target ran its time without a crash, a hang or a memory excess (else set -e stopped).
echo "fuzz: ${#alvos[@]} passed, 0 failed"
