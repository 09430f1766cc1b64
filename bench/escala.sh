#!/usr/bin/env bash
# Scale of one command-line export: the bench session linked 1, 8 and 40 times
# under other names (24, 192 and 960 photographs), each exported once (quality
# "normal", mosaic cover) with its time and peak memory beside the PDF's size.
# Goals: time per photograph at 960 within 1.1 × that at 24; peak memory at most
# 150 MB plus the size of the PDF. Long (several minutes at 960).
#   bench/escala.sh [VEZES...]      default: 1 8 40
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$raiz/build}
ensaio=${ENSAIO:-$build/bench-ensaio}
orvela=$build/orvela
[ -x "$orvela" ] || { echo "compile antes: $orvela" >&2; exit 1; }
mapfile -t jpegs < <(find "$ensaio" -maxdepth 1 -iname '*.jpg' | sort)
[ ${#jpegs[@]} -gt 0 ] || { echo "nenhuma foto em $ensaio (rode bench/executar.sh)" >&2; exit 1; }
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

printf '%6s %9s %11s %9s %9s %12s\n' fotos segundos 's/foto' 'pico MB' 'PDF MB' 'pico - PDF'
for vezes in "${@:-1 8 40}"; do
  for v in $vezes; do
    pasta=$trabalho/sessao-$v
    mkdir -p "$pasta"
    for k in $(seq -w 1 "$v"); do
      for f in "${jpegs[@]}"; do ln -s "$f" "$pasta/S${k}_$(basename "$f")"; done
    done
    n=$(ls "$pasta" | wc -l)
    inicio=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$trabalho/pico" "$orvela" "$pasta" -o "$trabalho/album.pdf" \
      --sobrescrever --capa mosaico -q normal >/dev/null 2>&1
    fim=$(date +%s.%N)
    pico=$(tail -1 "$trabalho/pico")
    pdf=$(stat -c %s "$trabalho/album.pdf")
    awk -v n="$n" -v a="$inicio" -v b="$fim" -v pico="$pico" -v pdf="$pdf" 'BEGIN {
      s = b - a; printf "%6d %9.2f %11.4f %9.1f %9.1f %12.1f\n", n, s, s / n, pico / 1024,
        pdf / 1048576, pico / 1024 - pdf / 1048576 }'
    rm -rf "$pasta" "$trabalho/album.pdf"
  done
done
echo "processadores: $(nproc); carga: $(cut -d' ' -f1-3 /proc/loadavg)"
