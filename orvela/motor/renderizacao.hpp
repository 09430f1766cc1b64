#pragma once
// Rendering a plan that already exists: the page photographs as render assets
// (decoded, reduced, watermarked in proofs, JPEG-encoded), the editorial document
// every page, preview and export is drawn into, the style fingerprint of the
// thumbnail cache, and the two preview operations.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/fotos/analise.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// Longest side of a photograph filling the page (by default A4 landscape: 1754, 2339,
// 3508 for leve, normal, alta): the page's longest side at the quality's dpi.
int lado_para_qualidade(NivelQualidade qualidade, TamanhoPagina pagina = A4_PAISAGEM);

// How a configuration lays out the internal pages of a plan in `mode`: fitted or in
// the catalogue's slots, on the book format's page, with its margin and gutter and, in
// proofs, the caption band under each photograph. What the PDF, the thumbnails, the
// page cycle and the edits of a plan all lay pages by.
AjusteDoLivro ajuste_do_livro(const Config& config, Modo mode);

// How a plan's pages are laid out, with the proportions (width / height) of the
// photographs that fitted pages are drawn from. The default: the catalogue's slots.
struct GeometriaDoPlano {
    AjusteDoLivro ajuste{};
    ProporcoesFotos proporcoes{};
};

// Longest side in pixels of a photograph of proportion `proporcao` (width / height)
// on the pages of a plan: the quality's dpi over the largest rectangle it occupies
// there (contained in its slot, or fitted with its page's photographs, in the plan's
// mode), at least 640 and at most the quality's full-page side on the geometry's page
// (A4 landscape for the default geometry). Exports, previews and page cycling all
// size their photographs by this rule. A fitted page whose other photographs'
// proportions are unknown counts as a full page.
int lado_no_plano(const BookPlan& plan, const std::string& photo_id, double proporcao,
                  NivelQualidade qualidade, const GeometriaDoPlano& geometria = {});

// The photographs of the plan's pages that `pixels` (the upright pixel size a
// photograph is embedded at; absent when unknown, not judged) leaves below `ppi`
// where they are placed (by `geometria`, whose shape of a photograph counts before
// the rounded one of its pixels), in page order; `paginas_antes` is the
// number of PDF pages before the plan's first (1 with a cover).
std::vector<AvisoResolucao> avisos_de_resolucao(
    const BookPlan& plan,
    const std::function<std::optional<TamanhoImagem>(const std::string&)>& pixels,
    const GeometriaDoPlano& geometria = {}, int ppi = PPI_MINIMO, int paginas_antes = 0);

// The resolution a photograph of `pixels` (upright) has where the plan places it (by
// `geometria`): the lowest of its places, in pixels per inch; nothing when it is on
// no page (or on a page whose layout is unknown).
std::optional<int> ppi_no_plano(const BookPlan& plan, const std::string& photo_id,
                                TamanhoImagem pixels, const GeometriaDoPlano& geometria = {});

// Longest side of the photographs of a preview, at most: its pages are shown at most
// 520 px wide, so this is ample and several times cheaper than an export's.
inline constexpr int LADO_PREVIA = 1024;
// The longest side of every photograph of a preview `width` pixels wide: twice the
// page's width (a photograph is never wider than its page), at least 640, at most
// LADO_PREVIA and the quality's own side. One side whatever the layout, so that an
// edit that moves a photograph to another page, or another layout of the book,
// finds it prepared.
int lado_da_previa(NivelQualidade qualidade, int width);
// Both previews keep what they prepare (photographs, thumbnails, covers) in
// `caches`, and find there what an earlier call prepared: without them, nothing
// outlives the call.
PreviewResult gerar_preview(const Config& config, const BookPlan& plan, int width = 420,
                            const Progresso& progresso = {}, const Cancelar& cancelar = {},
                            Caches* caches = nullptr);

// One page drawn `width` pixels wide for the desk's large view (0 is the cover): its
// photographs prepared as an export prepares them (sized by the page's rule at the
// quality, watermarked in proofs), so that the view shows the page as the PDF holds
// it, at the window's size or at the quality's own (lado_para_qualidade) for 1:1.
// Nothing is kept but the photographs' measures. Erro pagina_inexistente for a page
// the plan does not have (the cover of a book drawn without one).
Imagem desenhar_pagina(const Config& config, const BookPlan& plan, int page_number, int width,
                       const Cancelar& cancelar = {}, Caches* caches = nullptr);

PageCycleResult ciclar_preview_pagina(const Config& config, const BookPlan& plan, int page_number,
                                      int preview_width = 420, const Cancelar& cancelar = {},
                                      Caches* caches = nullptr);

}  // namespace orvela
