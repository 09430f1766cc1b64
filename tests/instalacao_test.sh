#!/usr/bin/env bash
# Installs the build into a temporary prefix and moves the installed tree elsewhere
# (nothing may point back at the prefix), then makes a proof of the sample session
# with the installed program. The saved project records the default logo the
# program resolved: it must be the installed one, not the copy in the source tree.
# Usage: instalacao_test.sh BUILD_DIR SAMPLE_SESSION 1|0 (the desk is built)
set -euo pipefail
build=$1
amostras=$2
mesa=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falhar() { echo "FALHOU: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefixo" >/dev/null
mv "$tmp/prefixo" "$tmp/copia"
programa=$tmp/copia/bin/orvela
dados=$tmp/copia/share/orvela
[ -x "$programa" ] || falhar "programa não instalado"
for arquivo in assets/logo.png assets/icone.ico assets/orvela-symbol.png \
               assets/fonts/OpenSans-Light.ttf "assets/fonts/BodoniModa[opsz,wght].ttf"; do
  [ -f "$dados/$arquivo" ] || falhar "$arquivo não instalado"
done
[ ! -e "$dados/assets/fonte" ] || falhar "a arte de origem não faz parte da instalação"
if [ "$mesa" = 1 ]; then
  tema=$dados/orvela/ui/theme.qss
  [ -f "$tema" ] || falhar "tema da mesa não instalado"
  # every image the style sheet names sits beside it
  while read -r imagem; do
    [ -f "$dados/orvela/ui/$imagem" ] || falhar "imagem do tema não instalada: $imagem"
  done < <(grep -o 'url([^)]*)' "$tema" | sed 's/^url(//; s/)$//' | sort -u)
fi

"$programa" "$amostras" -o "$tmp/saida/prova.pdf" --salvar-projeto "$tmp/saida/sessao.json" \
  > "$tmp/saida.txt" 2>&1 || { cat "$tmp/saida.txt" >&2; falhar "a prova com o programa instalado não saiu"; }
[ "$(head -c 5 "$tmp/saida/prova.pdf")" = "%PDF-" ] || falhar "prova.pdf não é um PDF"
grep -qF "\"logo\": \"$dados/assets/logo.png\"" "$tmp/saida/sessao.json" ||
  { grep '"logo"' "$tmp/saida/sessao.json" >&2; falhar "o logotipo padrão não veio dos assets instalados"; }
echo "ok"
