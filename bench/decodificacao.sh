#!/usr/bin/env bash
# Times our decode+reduce to 512 px over a 24-photo session of 24 MP JPEGs against
# `djpeg -scale 1/8` over the same files, in the same run, and prints the ratio.
# The session is generated once and cached under build/bench-ensaio/.
# Needs: imagemagick, libimage-exiftool-perl (generation), libjpeg-turbo-progs (djpeg).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$raiz/build}
ensaio=$build/bench-ensaio
repeticoes=${REPETICOES:-3}

if [ ! -f "$ensaio/.pronto" ]; then
  rm -rf "$ensaio"
  echo "gerando a sessão de teste em $ensaio (cerca de 6 s por foto)…" >&2
  /work/shared/tools/gerar_ensaio.sh "$ensaio" -n 24 -l 6000 >/dev/null
  touch "$ensaio/.pronto"
fi
cmake --build "$build" --target orvela_bench -j2 >/dev/null
bench=$build/bench/orvela_bench
mapfile -t fotos < <(find "$ensaio" -maxdepth 1 -iname '*.jpg' | sort)
[ ${#fotos[@]} -gt 0 ] || { echo "nenhuma foto em $ensaio" >&2; exit 1; }

djpeg_uma_vez() {
  local inicio fim
  inicio=$(date +%s.%N)
  for f in "${fotos[@]}"; do djpeg -scale 1/8 -outfile /dev/null "$f"; done
  fim=$(date +%s.%N)
  awk -v a="$inicio" -v b="$fim" 'BEGIN { print b - a }'
}

menor() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }

# Best of N for each side, interleaved so that both see the same machine load
# and the same warm file cache.
melhor_nosso=999999; melhor_djpeg=999999
for _ in $(seq "$repeticoes"); do
  t=$("$bench" --reduzir 512 "${fotos[@]}")
  melhor_nosso=$(menor "$t" "$melhor_nosso")
  t=$(djpeg_uma_vez)
  melhor_djpeg=$(menor "$t" "$melhor_djpeg")
done
printf 'fotos: %d\n' "${#fotos[@]}"
printf 'orvela decodificar+reduzir a 512: %.3f s\n' "$melhor_nosso"
printf 'djpeg -scale 1/8:               %.3f s\n' "$melhor_djpeg"
printf 'razão: %.3f (meta ≤ 1.2)\n' "$(awk -v a="$melhor_nosso" -v b="$melhor_djpeg" 'BEGIN { print a / b }')"
