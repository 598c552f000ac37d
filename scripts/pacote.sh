#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it with dpkg-deb: the files it
# holds (its copyright file, its programs and modules stripped), the libraries it declares,
# and that the program inside it starts (without a display it must say so in one line and end
# with exit code 1). The package is kept in the build folder, and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
saida=$(mktemp -d)
trap 'rm -rf "$saida"' EXIT
(cd "$build" && cpack -G DEB -B "$saida" >/dev/null)
deb="$build/$(basename "$(ls "$saida"/zavel_*.deb)")"
mv -f "$saida"/zavel_*.deb "$deb"
echo "pacote: $deb"

conteudo=$(dpkg-deb -c "$deb")
for ficheiro in ./usr/bin/zavel ./usr/lib/zavel/extensoes-web/libzavel-extensao-web.so \
                ./usr/lib/zavel/extensoes-web/libzavel-ponte-web.so \
                ./usr/share/applications/ ./usr/share/icons/ ./usr/share/doc/zavel/copyright; do
  grep -qF " $ficheiro" <<<"$conteudo" || { echo "pacote: falta $ficheiro"; exit 1; }
done
grep -qE '\./usr/share/applications/.+\.desktop$' <<<"$conteudo" ||
  { echo "pacote: falta o ficheiro .desktop"; exit 1; }

[[ $(dpkg-deb -f "$deb" Package) == zavel ]] || { echo "pacote: nome errado"; exit 1; }
[[ $(dpkg-deb -f "$deb" Version) == 1.0.3 ]] || { echo "pacote: versão errada"; exit 1; }
dpkg-deb -x "$deb" "$saida/raiz"

# The copyright file in Debian's machine-readable format: its format line, a paragraph for
# every file of the source, and each paragraph of files with its copyright and its licence.
copyright=$saida/raiz/usr/share/doc/zavel/copyright
formato="Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
[[ $(head -n 1 "$copyright") == "$formato" ]] ||
  { echo "pacote: o ficheiro copyright não diz o seu formato"; exit 1; }
awk 'BEGIN { RS = ""; FS = "\n" }
     { f = c = l = 0
       for (i = 1; i <= NF; i++) {
         if ($i ~ /^Files: /) f = 1
         if ($i == "Files: *") todos = 1
         if ($i ~ /^Copyright: /) c = 1
         if ($i ~ /^License: /) l = 1
       }
       if (f && !(c && l)) falta = 1 }
     END { exit !(todos && !falta) }' "$copyright" ||
  { echo "pacote: o ficheiro copyright não dá o direito de autor e a licença de cada ficheiro"; exit 1; }

# The programs and modules in the package, found by what they are (ELF), not by their names.
elfs=()
while IFS= read -r ficheiro; do
  readelf -h "$ficheiro" >/dev/null 2>&1 && elfs+=("$ficheiro")
done < <(find "$saida/raiz" -type f)

# Each goes stripped: no symbol table, no debug information.
for elf in "${elfs[@]}"; do
  if readelf -S --wide "$elf" | grep -qE ' \.(symtab|z?debug_[a-z_]*) '; then
    echo "pacote: $(basename "$elf") vem com símbolos ou informação de depuração"
    exit 1
  fi
done

# Every library that a program or module in the package needs comes from a declared package.
depende=$(dpkg-deb -f "$deb" Depends)
for biblioteca in libwebkit2gtk-4.1-0 libgtk-3-0 libenchant-2-2; do
  grep -q "$biblioteca" <<<"$depende" || { echo "pacote: não declara $biblioteca"; exit 1; }
done
declarados=$(tr ',|' '\n\n' <<<"$depende" | awk '{print $1}')
bibliotecas=$(ldconfig -p)
for elf in "${elfs[@]}"; do
  for nome in $(objdump -p "$elf" | awk '/NEEDED/ {print $2}'); do
    caminho=$(awk -v n="$nome" '$1 == n && /x86-64/ {print $NF; exit}' <<<"$bibliotecas")
    [[ -n $caminho ]] || { echo "pacote: $nome não encontrada"; exit 1; }
    dono=$(dpkg -S "$(readlink -f "$caminho")" 2>/dev/null || dpkg -S "$caminho")
    dono=${dono%%:*}
    grep -qxF "$dono" <<<"$declarados" ||
      { echo "pacote: $(basename "$elf") precisa de $nome ($dono), que não está declarado"; exit 1; }
  done
done

set +e
erros=$(env -u DISPLAY -u WAYLAND_DISPLAY "$saida/raiz/usr/bin/zavel" 2>&1 >/dev/null)
codigo=$?
set -e
if [[ $codigo -ne 1 || $(wc -l <<<"$erros") -ne 1 ]]; then
  echo "pacote: o programa instalado não arrancou como esperado ($codigo): $erros"
  exit 1
fi
echo "pacote: ok ($deb)"
