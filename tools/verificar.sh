#!/usr/bin/env bash
# The checks CI makes besides the tests:
#   formato  every C++ file of the tree as .clang-format says (clang-format 14). The
#            whole tree, not only the files a change touches: CI checks a fresh clone
#            of main, which has no change to compare with, the tree is formatted, and
#            the whole check takes about a second.
#   tidy     the engine's sources (orvela/base … orvela/motor) free of findings of the
#            checks .clang-tidy keeps, each an error. Needs build/compile_commands.json,
#            which configuring writes: it runs beside the build, not after it.
#   tools/verificar.sh [formato|tidy]   (both without an argument)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"

formato() {
  echo "Formato: clang-format 14 sobre a árvore inteira"
  git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format-14 --dry-run --Werror
}

tidy() {
  local nucleos
  nucleos=$(nproc 2>/dev/null || echo 2)
  echo "clang-tidy: fontes do motor ($nucleos processos)"
  # The build's flags are g++'s: clang does not know some of its warnings.
  run-clang-tidy-14 -p build -j "$nucleos" -quiet -extra-arg=-Wno-unknown-warning-option \
    "$raiz/orvela/(base|fotos|plano|paginas|capas|projeto|motor)/.*\.cpp$" >build/clang-tidy.log 2>&1 || {
    grep -E "(warning|error):" build/clang-tidy.log | sort -u >&2
    echo "clang-tidy: achados acima (build/clang-tidy.log)" >&2
    return 1
  }
  echo "clang-tidy: nenhum achado"
}

case "${1:-tudo}" in
  formato) formato ;;
  tidy) tidy ;;
  tudo) formato && tidy ;;
  *) echo "uso: tools/verificar.sh [formato|tidy]" >&2; exit 2 ;;
esac
