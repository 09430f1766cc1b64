#pragma once
// The decodes the process keeps for a second use (see reter_decodificacoes), as
// the photograph decoders see them.
#include <optional>
#include <string>

#include "orvela/base/arquivos.hpp"
#include "orvela/base/codecs.hpp"

namespace orvela {

// The file as it is now, for a lookup or to keep a decode under; nothing while
// the process keeps no decodes or when the file cannot be examined.
struct ArquivoRetido {
    std::string caminho;  // absolute
    ImpressaoArquivo impressao;
};
std::optional<ArquivoRetido> arquivo_para_retencao(const std::string& caminho);

// A kept decode of this very file that a decode for `maior_lado_alvo` would give
// again (same DCT divisor): its pixels, copied, with their orientation.
std::optional<ImagemDecodificada> buscar_retida(const ArquivoRetido& arquivo, int maior_lado_alvo);

// Keeps a copy of a reduced JPEG decode of the file (taken as it was before the
// decode), least recently used out beyond the budget.
void reter(const ArquivoRetido& arquivo, const ImagemDecodificada& decodificada);

}  // namespace orvela
