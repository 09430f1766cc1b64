#!/usr/bin/env bash
# Speed of Orvela on a realistic session, as ratios against reference tools run
# over the same files in the same run (best of N for each side, interleaved so
# both see the same machine load and the same warm file cache).
#   decode+reduce to 512 px     vs  djpeg -scale 1/8            goal ≤ 1.2
#   analysis of the session     vs  djpeg -scale 1/8            goal ≤ 0.55 (on every core)
#   command line, whole export  vs  vipsthumbnail -s 512 + 2339 goal ≤ 0.45, peak < 300 MB
#   contact sheet, 12 per page  vs  the same vipsthumbnail pair  goal ≤ 0.5
#   page design of the exported proof and of the photobook, read back with pypdf
#   (bench/desenho_paginas.py): median coverage ≥ 0.60, none under 0.25, one gutter,
#   every block centred
#   lab export in spreads        vs  the PDF export of the same photobook  goal ≤ 1.5
#   desk: first preview (analysis included) vs the command-line export  goal ≤ 0.6;
#   second preview after an appearance edit < 1 s; one page cycle < 250 ms; longest
#   stall of the interface thread (5 ms timer) < 50 ms
# The session (24 photos of 24 megapixels, some with EXIF orientations) is
# generated once by bench/gerar_ensaio.sh and cached under build/bench-ensaio/.
# Needs: imagemagick and libimage-exiftool-perl (generation), libjpeg-turbo-progs
# (djpeg), libvips-tools (vipsthumbnail), time (peak memory). ./preparar.sh bench
# installs them. What is measured and the goals: bench/README.md.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$raiz/build}
ensaio=$build/bench-ensaio
repeticoes=${REPETICOES:-3}

if [ ! -f "$ensaio/.pronto" ]; then
  rm -rf "$ensaio"
  echo "gerando a sessão de teste em $ensaio (cerca de 6 s por foto)…" >&2
  "$raiz/bench/gerar_ensaio.sh" "$ensaio" -n 24 -l 6000 >/dev/null
  touch "$ensaio/.pronto"
fi
cmake --build "$build" --target orvela_bench orvela -j"$(nproc)" >/dev/null
bench=$build/bench/orvela_bench
orvela=$build/orvela
mapfile -t jpegs < <(find "$ensaio" -maxdepth 1 -iname '*.jpg' | sort)
[ ${#jpegs[@]} -gt 0 ] || { echo "nenhuma foto em $ensaio" >&2; exit 1; }

segundos() {  # runs "$@", prints the elapsed seconds
  local inicio fim
  inicio=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  fim=$(date +%s.%N)
  awk -v a="$inicio" -v b="$fim" 'BEGIN { print b - a }'
}
menor() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }
razao() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

djpeg_todas() { for f in "${jpegs[@]}"; do djpeg -scale 1/8 -outfile /dev/null "$f"; done; }
vips_todas() {
  local saida; saida=$(mktemp -d)
  for f in "${jpegs[@]}"; do
    vipsthumbnail -s 512 -o "$saida/%s-p.jpg" "$f"
    vipsthumbnail -s 2339 -o "$saida/%s-g.jpg" "$f"
  done
  rm -rf "$saida"
}
exportar() {
  "$orvela" "$ensaio" -o "$build/bench-saida/ensaio.pdf" --sobrescrever --capa mosaico -q normal
}
capa_em() {  # the same export with another cover style
  "$orvela" "$ensaio" -o "$build/bench-saida/capa-$1.pdf" --sobrescrever --capa "$1" -q normal
}
folha() {
  "$orvela" "$ensaio" --folha-de-contato -n 12 -o "$build/bench-saida/folha.pdf" --sobrescrever -q normal
}
livro_pdf() {  # the photobook as a PDF, and the same book for the lab (same quality)
  "$orvela" "$ensaio" --modo fotolivro -o "$build/bench-saida/livro.pdf" --sobrescrever --capa mosaico -q normal
}
laboratorio() {
  "$orvela" "$ensaio" --modo fotolivro --laboratorio "$build/bench-saida/laboratorio" --laminas \
    --sobrescrever --capa mosaico -q normal
}
mkdir -p "$build/bench-saida"

declare -A melhor=([reduzir]=1e9 [analisar]=1e9 [djpeg]=1e9 [cli]=1e9 [vips]=1e9 [folha]=1e9
                   [classica]=1e9 [curvas]=1e9 [livro]=1e9 [laboratorio]=1e9 [catalogo]=1e9)
for _ in $(seq "$repeticoes"); do
  melhor[reduzir]=$(menor "$("$bench" --reduzir 512 "${jpegs[@]}")" "${melhor[reduzir]}")
  melhor[analisar]=$(menor "$("$bench" --analisar "${jpegs[@]}")" "${melhor[analisar]}")
  melhor[catalogo]=$(menor "$("$bench" --catalogo 1000 "${jpegs[@]}")" "${melhor[catalogo]}")
  melhor[djpeg]=$(menor "$(segundos djpeg_todas)" "${melhor[djpeg]}")
  melhor[cli]=$(menor "$(segundos exportar)" "${melhor[cli]}")
  melhor[vips]=$(menor "$(segundos vips_todas)" "${melhor[vips]}")
  melhor[folha]=$(menor "$(segundos folha)" "${melhor[folha]}")
  melhor[classica]=$(menor "$(segundos capa_em classica)" "${melhor[classica]}")
  melhor[curvas]=$(menor "$(segundos capa_em curvas_editoriais)" "${melhor[curvas]}")
  melhor[livro]=$(menor "$(segundos livro_pdf)" "${melhor[livro]}")
  melhor[laboratorio]=$(menor "$(segundos laboratorio)" "${melhor[laboratorio]}")
done
/usr/bin/time -f '%M' -o "$build/bench-saida/pico.txt" "$orvela" "$ensaio" \
  -o "$build/bench-saida/ensaio.pdf" --sobrescrever --capa mosaico -q normal >/dev/null 2>&1
pico=$(tail -1 "$build/bench-saida/pico.txt")
/usr/bin/time -f '%M' -o "$build/bench-saida/pico-lab.txt" "$orvela" "$ensaio" --modo fotolivro \
  --laboratorio "$build/bench-saida/laboratorio" --laminas --sobrescrever --capa mosaico -q normal \
  >/dev/null 2>&1
pico_lab=$(tail -1 "$build/bench-saida/pico-lab.txt")

printf 'sessão: %d arquivos em %s\n' "$(ls "$ensaio" | wc -l)" "$ensaio"
printf 'decodificar+reduzir a 512: %.3f s   djpeg -scale 1/8: %.3f s   razão %s (meta ≤ 1.2)\n' \
  "${melhor[reduzir]}" "${melhor[djpeg]}" "$(razao "${melhor[reduzir]}" "${melhor[djpeg]}")"
printf 'análise das fotos:         %.3f s   djpeg -scale 1/8: %.3f s   razão %s (meta ≤ 0.55)\n' \
  "${melhor[analisar]}" "${melhor[djpeg]}" "$(razao "${melhor[analisar]}" "${melhor[djpeg]}")"
# The catalogue of 1,000 photographs against the analysis of as many, per photograph.
printf 'catálogo de 1000 fotos:    %.3f s   análise de 1000:  %.3f s   razão %s (meta ≤ 0.1)\n' \
  "${melhor[catalogo]}" "$(awk -v a="${melhor[analisar]}" -v n="${#jpegs[@]}" 'BEGIN { printf "%.3f", a * 1000 / n }')" \
  "$(razao "${melhor[catalogo]}" "$(awk -v a="${melhor[analisar]}" -v n="${#jpegs[@]}" 'BEGIN { printf "%.6f", a * 1000 / n }')")"
printf 'linha de comando (PDF):    %.3f s   vipsthumbnail:    %.3f s   razão %s (meta ≤ 0.45)\n' \
  "${melhor[cli]}" "${melhor[vips]}" "$(razao "${melhor[cli]}" "${melhor[vips]}")"
printf 'folha de contato (-n 12): %.3f s   vipsthumbnail:    %.3f s   razão %s (meta ≤ 0.5)\n' \
  "${melhor[folha]}" "${melhor[vips]}" "$(razao "${melhor[folha]}" "${melhor[vips]}")"
printf 'capa clássica:             %.3f s   capa mosaico:     %.3f s   razão %s (meta ≤ 1.1)\n' \
  "${melhor[classica]}" "${melhor[cli]}" "$(razao "${melhor[classica]}" "${melhor[cli]}")"
printf 'capa curvas editoriais:    %.3f s   capa mosaico:     %.3f s   razão %s (meta ≤ 1.1)\n' \
  "${melhor[curvas]}" "${melhor[cli]}" "$(razao "${melhor[curvas]}" "${melhor[cli]}")"
printf 'laboratório em lâminas:    %.3f s   PDF do fotolivro: %.3f s   razão %s (meta ≤ 1.5)\n' \
  "${melhor[laboratorio]}" "${melhor[livro]}" "$(razao "${melhor[laboratorio]}" "${melhor[livro]}")"
printf 'memória de pico da linha de comando: %d MB (meta < 300 MB); do laboratório: %d MB\n' \
  "$(( pico / 1024 ))" "$(( pico_lab / 1024 ))"
printf 'processadores: %s; carga da máquina: %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

# The pages as a designer reads them, from the PDFs themselves (pypdf, not our code).
if /usr/bin/python3 -c 'import pypdf' 2>/dev/null; then
  "$orvela" "$ensaio" -o "$build/bench-saida/fotolivro.pdf" --sobrescrever --modo fotolivro \
    --capa mosaico -q normal >/dev/null 2>&1
  /usr/bin/python3 "$raiz/bench/desenho_paginas.py" "$build/bench-saida/ensaio.pdf" \
    "$build/bench-saida/fotolivro.pdf"
fi

# The desk's whole flow, each run a fresh process, interleaved with the export.
if cmake --build "$build" --target orvela_bench_fluxo -j"$(nproc)" >/dev/null 2>&1; then
  declare -A mesa=([primeira_previa]=1e9 [segunda_previa]=1e9 [ciclo]=1e9 [maior_travamento_ms]=1e9
                   [edicao_de_foto]=1e9 [desfazer]=1e9 [refazer]=1e9 [pior_edicao]=1e9
                   [pico_mb]=1e9)
  melhor[cli2]=1e9
  for _ in $(seq "$repeticoes"); do
    while read -r nome valor; do
      [ -n "${mesa[$nome]+x}" ] && mesa[$nome]=$(menor "$valor" "${mesa[$nome]}")
    done < <(QT_QPA_PLATFORM=offscreen "$build/bench/orvela_bench_fluxo" "$ensaio" 2>/dev/null)
    melhor[cli2]=$(menor "$(segundos exportar)" "${melhor[cli2]}")
  done
  printf 'mesa, primeira prévia:     %.3f s   exportação CLI:   %.3f s   razão %s (meta ≤ 0.6)\n' \
    "${mesa[primeira_previa]}" "${melhor[cli2]}" "$(razao "${mesa[primeira_previa]}" "${melhor[cli2]}")"
  printf 'mesa, segunda prévia (aparência): %.3f s (meta < 1 s)\n' "${mesa[segunda_previa]}"
  printf 'mesa, um ciclo de página:  %.3f s (meta < 0.25 s)\n' "${mesa[ciclo]}"
  printf 'mesa, maior travamento da interface: %.1f ms (meta < 50 ms)\n' "${mesa[maior_travamento_ms]}"
  printf 'mesa, foto tirada do livro até a grade: %.3f s; desfazer %.3f s; refazer %.3f s (meta < 0.3 s cada)\n' \
    "${mesa[edicao_de_foto]}" "${mesa[desfazer]}" "${mesa[refazer]}"
  printf 'mesa, edição mais lenta (substituir, página nova, trocar, mover, excluir, outra diagramação): %.3f s; memória de pico: %.0f MB\n' \
    "${mesa[pior_edicao]}" "${mesa[pico_mb]}"
fi

# The desk's preview grid under a 300-page plan (offscreen): set_previews < 50 ms,
# each scroll step < 16 ms. The CPU columns count this process alone.
if cmake --build "$build" --target orvela_bench_mesa -j"$(nproc)" >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen "$build/bench/orvela_bench_mesa" 2>/dev/null | grep '^BM_'
fi
