#pragma once
// Page thumbnails: a page drawn by the very Documento code that writes the PDF,
// into a throw-away document, rasterised with MuPDF. Thumbnails live in one
// process-wide least-recently-used cache whose key describes everything that can
// change the picture (the plan's mode, the page's layout and photographs, the
// content of each photograph, the rendering style and the width), so an unchanged
// page is never drawn twice, also when an edit changed other pages or moved it,
// and a changed one is never served stale.
//
// Cached images are shared: every hit returns the same image, read-only.
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvela/base/imagem.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {
struct OpcoesMiniatura {
    // Makes the document a page is drawn into; without one, an untitled landscape
    // document in the plan's mode with the default palette and a new Tipografia.
    std::function<Documento()> document_factory;
    // Every style value able to change a page. Object key order does not matter.
    nlohmann::json style_fingerprint;
};

// The page `page_number` of `plan` as an RGB image `width` pixels wide.
// Erro valor_invalido for a width that is not positive, pagina_inexistente for a page
// the plan does not have, plano_invalido for missing assets or an unknown template.
std::shared_ptr<const Imagem> render_page_thumbnail(const BookPlan& plan, int page_number,
                                                    const MapaAssets& assets, int width,
                                                    const OpcoesMiniatura& opcoes = {});

// Empties the thumbnail cache (the engine's clear_cache empties it with the
// preview's other caches).
void limpar_miniaturas();

}  // namespace orvela
