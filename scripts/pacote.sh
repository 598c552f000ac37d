#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it with dpkg-deb: the files it
# holds, the libraries it declares, and that the program inside it starts (without a display
# it must say so in one line and end with exit code 1). The package is kept in the build
# folder, and its path printed.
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
                ./usr/share/applications/ ./usr/share/icons/; do
  grep -qF " $ficheiro" <<<"$conteudo" || { echo "pacote: falta $ficheiro"; exit 1; }
done
grep -qE '\./usr/share/applications/.+\.desktop$' <<<"$conteudo" ||
  { echo "pacote: falta o ficheiro .desktop"; exit 1; }

[[ $(dpkg-deb -f "$deb" Package) == zavel ]] || { echo "pacote: nome errado"; exit 1; }
[[ $(dpkg-deb -f "$deb" Version) == 1.0.3 ]] || { echo "pacote: versão errada"; exit 1; }
dpkg-deb -x "$deb" "$saida/raiz"

# Every library that a program or module in the package needs comes from a declared package.
depende=$(dpkg-deb -f "$deb" Depends)
for biblioteca in libwebkit2gtk-4.1-0 libgtk-3-0 libenchant-2-2; do
  grep -q "$biblioteca" <<<"$depende" || { echo "pacote: não declara $biblioteca"; exit 1; }
done
declarados=$(tr ',|' '\n\n' <<<"$depende" | awk '{print $1}')
bibliotecas=$(ldconfig -p)
while read -r elf; do
  for nome in $(objdump -p "$elf" | awk '/NEEDED/ {print $2}'); do
    caminho=$(awk -v n="$nome" '$1 == n && /x86-64/ {print $NF; exit}' <<<"$bibliotecas")
    [[ -n $caminho ]] || { echo "pacote: $nome não encontrada"; exit 1; }
    dono=$(dpkg -S "$(readlink -f "$caminho")" 2>/dev/null || dpkg -S "$caminho")
    dono=${dono%%:*}
    grep -qxF "$dono" <<<"$declarados" ||
      { echo "pacote: $(basename "$elf") precisa de $nome ($dono), que não está declarado"; exit 1; }
  done
done < <(find "$saida/raiz" -type f \( -name zavel -o -name '*.so' \))

set +e
erros=$(env -u DISPLAY -u WAYLAND_DISPLAY "$saida/raiz/usr/bin/zavel" 2>&1 >/dev/null)
codigo=$?
set -e
if [[ $codigo -ne 1 || $(wc -l <<<"$erros") -ne 1 ]]; then
  echo "pacote: o programa instalado não arrancou como esperado ($codigo): $erros"
  exit 1
fi
echo "pacote: ok ($deb)"
