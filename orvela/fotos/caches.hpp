#pragma once
// What the photograph stage keeps between two calls: decodes kept for a second use
// and the measurements of each file. Owned by whoever runs the engine (see
// motor/caches.hpp) and handed down; a call given none keeps nothing.
#include <cstddef>
#include <memory>

#include "orvela/base/sistema/cache_lru.hpp"

namespace orvela {

struct DecodificacaoRetida;  // fotos/retencao.cpp
struct MedidaGuardada;       // fotos/analise.cpp

// Reduced JPEG decodes, counted by their pixels' bytes. The desk measures a folder
// and previews it right after: the preview and the cover's mosaic take the
// measuring decodes again instead of decoding every photograph a second time.
using DecodificacoesRetidas = CacheLru<std::shared_ptr<const DecodificacaoRetida>>;

// A file's measurements (or the failure message), by absolute path, valid while its
// size and modification time stay the same. Every entry is a few hundred bytes
// whatever the photograph, so the bound is a count of files.
using MedidasGuardadas = CacheLru<std::shared_ptr<const MedidaGuardada>>;
inline constexpr std::size_t LIMITE_MEDIDAS = 100000;

struct CachesFotos {
    DecodificacoesRetidas retidas{0};  // keeps none until given a budget
    MedidasGuardadas medidas{LIMITE_MEDIDAS};

    void limpar() {
        retidas.limpar();
        medidas.limpar();
    }
};

}  // namespace orvela
