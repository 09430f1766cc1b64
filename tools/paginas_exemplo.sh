#!/usr/bin/env bash
# Redraws docs/paginas-exemplo.png, the README's picture of the sample session's
# pages: the proof of exemplos/ensaio-demo as the program makes it, its internal
# pages rendered with pdftoppm and laid side by side (poppler-utils, imagemagick).
#   tools/paginas_exemplo.sh            with build/orvela
#   BUILD_DIR=outro tools/paginas_exemplo.sh
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$raiz/build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/orvela" "$raiz/exemplos/ensaio-demo" -o "$tmp/prova.pdf" -q leve -d "" >/dev/null
pdftoppm -r 28 -png "$tmp/prova.pdf" "$tmp/p"
# the cover is the first page; the picture shows the pages a designer lays out
paginas=("$tmp"/p-*.png)
montage "${paginas[@]:1}" -tile 4x -geometry +6+6 -background '#c9c4bc' "$tmp/folha.png"
convert "$tmp/folha.png" -colors 160 -strip "PNG8:$raiz/docs/paginas-exemplo.png"
ls -l "$raiz/docs/paginas-exemplo.png"
