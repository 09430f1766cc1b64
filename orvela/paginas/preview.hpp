#pragma once
// Page thumbnails: a page drawn by the very Documento code that writes the PDF,
// into a throw-away document, rasterised with MuPDF. Thumbnails live in the
// caller's least-recently-used cache (one per desk or command-line run) whose key
// describes everything that can change the picture (the plan's mode, the page's
// layout and photographs, the content of each photograph, the rendering style and
// the width), so an unchanged page is never drawn twice, also when an edit changed
// other pages or moved it, and a changed one is never served stale.
//
// Cached images are shared: every hit returns the same image, read-only.
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/cache_lru.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

// Page thumbnails by key, shared read-only by every hit. Counted as one each: the
// desk's thumbnails are all about the same size, and the bound its grid needs is a
// number of pages.
using CacheMiniaturas = CacheLru<std::shared_ptr<const Imagem>>;
inline constexpr std::size_t LIMITE_MINIATURAS = 128;

struct OpcoesMiniatura {
    // Makes the document a page is drawn into; without one, an untitled landscape
    // document in the plan's mode with the default palette and a new Tipografia.
    std::function<Documento()> document_factory;
    // Every style value able to change a page. Object key order does not matter.
    nlohmann::json style_fingerprint;
    // Where thumbnails are looked up and kept; none: every call draws.
    CacheMiniaturas* cache = nullptr;
};

// The page `page_number` of `plan` as an RGB image `width` pixels wide.
// Erro valor_invalido for a width that is not positive, pagina_inexistente for a page
// the plan does not have, plano_invalido for missing assets or an unknown template.
std::shared_ptr<const Imagem> render_page_thumbnail(const BookPlan& plan, int page_number,
                                                    const MapaAssets& assets, int width,
                                                    const OpcoesMiniatura& opcoes = {});

}  // namespace orvela
