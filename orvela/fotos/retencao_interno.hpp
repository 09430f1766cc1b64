#pragma once
// The kept decodes (CachesFotos::retidas) as the photograph decoders see them.
#include <optional>
#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/fotos/caches.hpp"

namespace orvela {

// The file as it is now, for a lookup or to keep a decode under; nothing without
// kept decodes (none given, or a budget of 0) or when the file cannot be examined.
struct ArquivoRetido {
    std::string caminho;  // absolute
    ImpressaoArquivo impressao;
};
std::optional<ArquivoRetido> arquivo_para_retencao(const DecodificacoesRetidas* retidas,
                                                   const std::string& caminho);

// A kept decode of this very file that a decode for `maior_lado_alvo` would give
// again (same DCT divisor): its pixels, copied, with their orientation.
std::optional<ImagemDecodificada> buscar_retida(DecodificacoesRetidas& retidas,
                                                const ArquivoRetido& arquivo, int maior_lado_alvo);

// Keeps a copy of a reduced JPEG decode of the file (taken as it was before the
// decode), least recently used out beyond the budget.
void reter(DecodificacoesRetidas& retidas, const ArquivoRetido& arquivo,
           const ImagemDecodificada& decodificada);

}  // namespace orvela
