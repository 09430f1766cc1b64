#!/usr/bin/env bash
# Makes the Debian package from the program already built, unpacks it into a
# temporary root and uses that root as an installed copy would be used: a proof
# of the sample session made from another folder through PATH, the desk started
# offscreen on the saved project, the desktop entry, the project's MIME type, the
# icons and the package's dependencies. While the unpacked program runs, nothing
# of the source or build tree may be opened.
# Usage: pacote_test.sh BUILD_DIR SOURCE_DIR VERSION 1|0 (the desk is built)
# Exits 77 (skipped) without the Debian package tools.
set -euo pipefail
build=$(cd "$1" && pwd)
fontes=$(cd "$2" && pwd)
versao=$3
mesa=$4

for ferramenta in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$ferramenta" >/dev/null; then
    echo "PULADO: $ferramenta não está instalado (pacotes dpkg e dpkg-dev); o pacote .deb não foi testado."
    exit 77
  fi
done

tmp=$(mktemp -d)
rastreador=
# Stops the desk started under strace, on every way out: the program is strace's
# child, and strace ends with it.
parar_mesa() {
  [ -n "$rastreador" ] || return 0
  local pid
  for pid in $(ps -o pid= --ppid "$rastreador"); do kill "$pid" 2>/dev/null || true; done
  wait "$rastreador" 2>/dev/null || true
  rastreador=
}
encerrar() {
  parar_mesa
  rm -rf "$tmp"
}
trap encerrar EXIT
falhar() { echo "FALHOU: $*" >&2; exit 1; }

# gzip rather than the package's xz: the same contents, 40 s less compressing.
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pacote" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$tmp/cpack.txt" 2>&1 ||
  { cat "$tmp/cpack.txt" >&2; falhar "cpack não gerou o pacote"; }
deb=$tmp/pacote/orvela_${versao}_amd64.deb
[ -f "$deb" ] || { ls "$tmp/pacote" >&2; falhar "pacote esperado: $(basename "$deb")"; }
[ "$(dpkg-deb -f "$deb" Version)" = "$versao" ] || falhar "versão do pacote"

# Dependencies come from the linked libraries; the face cascade is data.
depende=$(dpkg-deb -f "$deb" Depends)
exigidas=(libopencv-core libopencv-objdetect libjpeg62-turbo libpng16- libtiff libwebp libfreetype
          libharfbuzz-subset libsodium opencv-data)
[ "$mesa" = 1 ] && exigidas+=(libqt6core6 libqt6gui6 libqt6widgets6)
for pacote in "${exigidas[@]}"; do
  grep -qE "(^|, )${pacote}[a-z0-9.+-]*( |,|$)" <<<"$depende" ||
    falhar "Depends não cita $pacote: $depende"
done

raiz=$tmp/raiz
dpkg-deb -x "$deb" "$raiz"
dados=$raiz/usr/share/orvela
[ -x "$raiz/usr/bin/orvela" ] || falhar "usr/bin/orvela"
[ -f "$dados/assets/logo.png" ] || falhar "usr/share/orvela/assets"
[ ! -e "$dados/assets/fonte" ] && [ ! -e "$dados/assets/desktop" ] ||
  falhar "arte de origem ou entrada de área de trabalho dentro de usr/share/orvela"
gzip -t "$raiz/usr/share/man/man1/orvela.1.gz" || falhar "página de manual"

if [ "$mesa" = 1 ]; then
  entrada=$raiz/usr/share/applications/orvela.desktop
  command -v desktop-file-validate >/dev/null || falhar "desktop-file-validate ausente (./preparar.sh)"
  desktop-file-validate "$entrada" || falhar "orvela.desktop inválido"
  grep -qx 'Exec=orvela --mesa %f' "$entrada" || falhar "a entrada não abre a mesa"

  # The MIME database built from the package alone knows the project files.
  command -v update-mime-database >/dev/null || falhar "update-mime-database ausente (./preparar.sh)"
  update-mime-database "$raiz/usr/share/mime" >/dev/null 2>&1 || falhar "orvela-projeto.xml"
  grep -q ':application/x-orvela-projeto:\*\.tessela\.json' "$raiz/usr/share/mime/globs2" ||
    falhar "tipo MIME de *.tessela.json"

  # Icons from 16 to 512 px, each PNG as large as its folder says.
  temas=$raiz/usr/share/icons/hicolor
  for lado in 16 512; do
    [ -f "$temas/${lado}x${lado}/apps/orvela.png" ] || falhar "ícone de $lado px"
  done
  for icone in "$temas"/*/apps/orvela.png; do
    pasta=$(basename "$(dirname "$(dirname "$icone")")")
    read -r l0 l1 l2 l3 a0 a1 a2 a3 < <(od -An -tu1 -j16 -N8 "$icone")
    tamanho="$(( (l0 << 24) | (l1 << 16) | (l2 << 8) | l3 ))x$(( (a0 << 24) | (a1 << 16) | (a2 << 8) | a3 ))"
    [ "$tamanho" = "$pasta" ] || falhar "ícone em $pasta tem $tamanho"
  done
fi

# Every file the unpacked program opens, when strace can follow it here.
rastrear=()
if command -v strace >/dev/null && strace -f -qq -o /dev/null true 2>/dev/null; then
  rastrear=(strace -f -qq -e trace=open,openat -o)
else
  echo "aviso: strace indisponível; os arquivos abertos pelo programa não foram verificados"
fi
# Opens (not failed lookups) under the source or the build tree.
abertos_fora() {
  grep -v ' = -1 ' "$1" | grep -oE '"[^"]*"' | tr -d '"' |
    awk -v a="$fontes/" -v b="$build/" 'index($0, a) == 1 || index($0, b) == 1' | sort -u
}

cp -r "$fontes/exemplos/ensaio-demo" "$tmp/sessao"
mkdir "$tmp/outra"
cd "$tmp/outra"
export PATH=$raiz/usr/bin:$PATH
registro=()
[ ${#rastrear[@]} -eq 0 ] || registro=("${rastrear[@]}" "$tmp/cli.log")
"${registro[@]}" orvela "$tmp/sessao" -o prova.pdf --salvar-projeto sessao.tessela.json \
  > "$tmp/saida.txt" 2>&1 || { cat "$tmp/saida.txt" >&2; falhar "a prova com o programa do pacote não saiu"; }
qpdf --check prova.pdf > /dev/null || falhar "prova.pdf inválido"
[ "$(pdfinfo prova.pdf | awk '/^Pages:/ {print $2}')" -ge 2 ] || falhar "prova.pdf sem páginas"
pdftotext prova.pdf - | grep -q IMG_0001 || falhar "prova.pdf sem os códigos das fotos"
grep -qF "\"logo\": \"$dados/assets/logo.png\"" sessao.tessela.json ||
  falhar "o logotipo padrão não veio do pacote"
if [ ${#rastrear[@]} -gt 0 ]; then
  fora=$(abertos_fora "$tmp/cli.log")
  [ -z "$fora" ] || falhar "o programa do pacote abriu arquivos da árvore de compilação: $fora"
fi

# The desk, as the file manager opens a project: its style sheet and the images
# the sheet names come from the package.
if [ "$mesa" = 1 ] && [ ${#rastrear[@]} -gt 0 ]; then
  [ -f "$dados/orvela/ui/theme.qss" ] || falhar "o tema da mesa não está no pacote"
  QT_QPA_PLATFORM=offscreen "${rastrear[@]}" "$tmp/mesa.log" orvela --mesa sessao.tessela.json \
    > "$tmp/mesa.txt" 2>&1 &
  rastreador=$!
  imagens=$(grep -o 'url([^)]*)' "$dados/orvela/ui/theme.qss" | sed 's/^url(//; s/)$//' | sort -u || true)
  carregou() {
    grep -v ' = -1 ' "$tmp/mesa.log" 2>/dev/null | grep -qF "\"$dados/orvela/ui/theme.qss\"" || return 1
    for imagem in $imagens; do
      grep -v ' = -1 ' "$tmp/mesa.log" | grep -qF "\"$dados/orvela/ui/$imagem\"" && return 0
    done
    return 1
  }
  for _ in $(seq 600); do
    carregou && break
    kill -0 "$rastreador" 2>/dev/null || break
    sleep 0.1
  done
  carregou || { cat "$tmp/mesa.txt" >&2; falhar "a mesa não carregou o tema e suas imagens do pacote"; }
  parar_mesa
  fora=$(abertos_fora "$tmp/mesa.log")
  [ -z "$fora" ] || falhar "a mesa abriu arquivos da árvore de compilação: $fora"
fi
echo "ok"
