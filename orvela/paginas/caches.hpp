#pragma once
// What the page stage keeps between two calls: the logos read and the page
// thumbnails. Owned by whoever runs the engine (see motor/caches.hpp) and handed
// down; a call given none keeps nothing.
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/preview.hpp"

namespace orvela {

struct CachesPaginas {
    LogosLidos logos{LIMITE_LOGOS};
    CacheMiniaturas miniaturas{LIMITE_MINIATURAS};

    void limpar() {
        logos.limpar();
        miniaturas.limpar();
    }
};

}  // namespace orvela
