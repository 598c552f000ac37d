#!/usr/bin/env bash
# Set-up, build and every test: once in the default build, once under ASan + UBSan, the export
# job tests under ThreadSanitizer, the one-definition check of the program, the Debian package and the fuzz targets. Every stage runs even
# when an earlier one failed; the last lines give one summary line per stage (and the tests
# that were skipped, with their reason), and the exit code is 1 when any stage failed.
# ZAVEL_EXIGIR_VERIFICADOR_PDFA=1 (as CI runs) makes an absent PDF/A checker a failure.
# Usage: scripts/test.sh [stage...] (every stage unless named, e.g. scripts/test.sh default).
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --testes || exit 1
jobs=$(nproc)

# A CMake preset built and tested whole. The ThreadSanitizer build holds only the export job
# tests (its build preset names them).
etapa_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

# A preset that is only built: the one-definition check links the program with link-time
# optimisation, where GCC compares every type across all its object files and fails the link on
# two different definitions of one name.
etapa_compilar() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

# The stages, in order: a name and its command, one line each.
etapas=(
  "default     etapa_preset default"
  "sanitizers  etapa_preset sanitizers"
  "tsan        etapa_preset tsan"
  "odr         etapa_compilar odr"
  "package     ./scripts/pacote.sh build/default"
  "fuzz        ./scripts/fuzz.sh 15"
)

# The tests a preset's last ctest run skipped, counted by reason (the line under gtest's
# "Skipped"), e.g. "13 testes saltados: o verificador PDF/A não existe: ...".
saltados() {
  local registo=build/$1/Testing/Temporary/LastTest.log
  [[ -f $registo ]] || return 0
  grep -A1 -E ': Skipped$' "$registo" | grep -v -E ': Skipped$|^--$' | sort | uniq -c |
    while read -r n razao; do echo "$n testes saltados: $razao"; done
}

resumo=()
falhadas=0
corridas=0
for etapa in "${etapas[@]}"; do
  read -r nome comando <<<"$etapa"
  if (($# > 0)) && ! printf '%s\n' "$@" | grep -qxF "$nome"; then continue; fi
  corridas=$((corridas + 1))
  echo "== $nome"
  inicio=$SECONDS
  # ctest keeps the log of its last run: a stage that fails before its tests must not show the
  # skips of an older run.
  rm -f "build/$nome/Testing/Temporary/LastTest.log"
  eval "$comando"
  codigo=$?
  duracao="$(((SECONDS - inicio) / 60)) min $(((SECONDS - inicio) % 60)) s"
  if ((codigo == 0)); then
    linha="ok"
  else
    linha="FALHOU (código $codigo)"
    falhadas=$((falhadas + 1))
  fi
  resumo+=("$(printf '%-11s %s, %s' "$nome:" "$linha" "$duracao")")
  while read -r s; do
    [[ -n $s ]] && resumo+=("            $s")
  done < <(saltados "$nome")
done

if ((corridas == 0)); then
  echo "test: nenhuma etapa com esse nome (há: $(printf '%s ' "${etapas[@]%% *}"))"
  exit 1
fi
echo
echo "== resumo"
printf '%s\n' "${resumo[@]}"
if ((falhadas > 0)); then
  echo "test: $falhadas de $corridas etapas falharam"
  exit 1
fi
echo "test: $corridas etapas passaram"
