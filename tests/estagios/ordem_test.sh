#!/usr/bin/env bash
# The stages see only the stages below them: every public header of a stage builds
# from that stage's include root, and a header of the next stage up does not.
# usage: ordem_test.sh CXX BUILD_DIR SOURCE_DIR [compiler flags...]
set -u
cxx=$1; build=$2; fonte=$3; shift 3
estagios=(base fotos plano paginas capas projeto motor)

compila() {  # compila STAGE HEADER: does HEADER build from STAGE's include root?
  printf '#include "%s"\n' "$2" |
    "$cxx" -std=c++20 -fsyntax-only -x c++ -I"$build/estagios/$1" "${flags[@]}" - 2>/dev/null
}
flags=("$@")
# quoted includes of standard input are looked up from the working folder first
vazia=$(mktemp -d); trap 'rm -rf "$vazia"' EXIT; cd "$vazia"
falhas=0
for i in "${!estagios[@]}"; do
  estagio=${estagios[$i]}
  # the first public header, in name order, stands for the stage
  cabecalho=$(cd "$fonte" && find orvela/"$estagio" -name '*.hpp' | grep -v '_interno\.hpp$' | sort | head -n 1)
  if ! compila "$estagio" "$cabecalho"; then
    echo "FALHOU: $cabecalho não compila a partir de $estagio" >&2; falhas=1
  fi
  if [ "$i" -gt 0 ]; then
    abaixo=${estagios[$((i - 1))]}
    if compila "$abaixo" "$cabecalho"; then
      echo "FALHOU: $abaixo inclui $cabecalho, de um estágio acima" >&2; falhas=1
    fi
  fi
done
# A ".." in an include would climb out of a stage's root and past the wall.
subidas=$(cd "$fonte" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\.' \
  orvela cli tests tools bench fuzz 2>/dev/null)
if [ -n "$subidas" ]; then
  echo "FALHOU: inclusões com \"..\":" >&2; echo "$subidas" >&2; falhas=1
fi
exit $falhas
