#!/usr/bin/env bash
# Manual check (not run by CI, which has no pdf.js): a proof ticked and written
# by pdf.js, as a client's browser saves a form, read back by the program.
# Installs pdfjs-dist from npm into a temporary folder, so nothing is left in
# the tree.   tools/pdfjs/verificar.sh [BUILD_DIR]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$raiz/build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm install --no-audit --no-fund --silent pdfjs-dist@4.9.155 >/dev/null)
cp "$raiz/tools/pdfjs/marcar_prova.mjs" "$tmp/"
mkdir "$tmp/ensaio"
for i in 1 2 3 4 5; do
  python3 - "$tmp/ensaio/IMG_000$i.png" "$i" <<'PY'
import sys, zlib, struct
caminho, semente = sys.argv[1], int(sys.argv[2])
w, h = 300, 200
linhas = b"".join(b"\0" + b"".join(bytes([(x * 7 + semente * 40) % 256, (y * 3) % 256, semente * 50 % 256]) for x in range(w)) for y in range(h))
def bloco(tipo, dados):
    return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))
open(caminho, "wb").write(b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + bloco(b"IDAT", zlib.compress(linhas)) + bloco(b"IEND", b""))
PY
done
"$build/orvela" "$tmp/ensaio" -o "$tmp/prova.pdf" --pacote 2 >/dev/null 2>&1
(cd "$tmp" && node marcar_prova.mjs prova.pdf marcada.pdf IMG_0001,IMG_0003,IMG_0005 \
  'Observações=a 12 sem as olheiras, por favor' 'Cliente=Ana Lima' 2>/dev/null)
obtido=$("$build/orvela" "$tmp/ensaio" --escolhas "$tmp/marcada.pdf")
esperado='IMG_0001
IMG_0003
IMG_0005
3 escolhidas — 1 além das 2 do pacote
Cliente: Ana Lima
Observações: a 12 sem as olheiras, por favor'
if [ "$obtido" = "$esperado" ]; then
  echo "pdf.js: códigos, nome, observações e contagem lidos de volta exatamente"
else
  printf 'pdf.js: leitura diferente do esperado:\n%s\n' "$obtido" >&2
  exit 1
fi
