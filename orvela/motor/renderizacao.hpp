#pragma once
// Rendering a plan that already exists: the page photographs as render assets
// (decoded, reduced, watermarked in proofs, JPEG-encoded), the editorial document
// every page, preview and export is drawn into, the style fingerprint of the
// thumbnail cache, and the two preview operations.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "orvela/fotos/analise.hpp"
#include "orvela/base/codecs.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/motor/config.hpp"
#include "orvela/base/progresso.hpp"

namespace orvela {

// JPEG for everything the engine embeds: baseline, optimised tables, 4:2:2.
Bytes _codificar(const Imagem& imagem, int qualidade);

// Longest side of an embedded page photograph for a quality name: 1754, 2339, 3508.
int lado_para_qualidade(const std::string& qualidade);

using MapaRenderAssets = std::map<std::string, RenderAsset>;

// The proof watermark of a configuration for a plan mode, or absent: only in
// "prova", with `marca_dagua` and a positive opacity. The logo's white silhouette
// when the logo can be read; otherwise the typographic watermark.
std::optional<Imagem> _page_cycle_watermark(const Config& config, const std::string& mode);

// Longest side of the photographs of a preview: its pages are shown at most
// 520 px wide, so this is ample and several times cheaper than an export's.
inline constexpr int LADO_PREVIA = 1024;
// Bytes of prepared preview photographs kept by the process.
inline constexpr std::size_t CACHE_PREVIA_BYTES = 256u << 20;

// The process-wide cache of prepared preview photographs: hits, photographs
// prepared (decoded and encoded), entries and bytes held.
struct EstatisticasCachePrevia {
    std::uint64_t acertos = 0;
    std::uint64_t preparados = 0;
    std::size_t entradas = 0;
    std::size_t bytes = 0;
};
EstatisticasCachePrevia estatisticas_cache_previa();
void limpar_cache_previa();

// Analyses the folder again (not requiring photographs), checks the plan against
// it and encodes every page and cover photograph of the plan: at the quality's
// side for an export, or at the preview side through the process's cache of
// preview photographs (keyed by file, size, modification time and everything
// that changes the pixels).
std::pair<MapaRenderAssets, AnalysisResult> _prepare_render_assets(const Config& config,
                                                                   const BookPlan& plan,
                                                                   const Progresso& progresso,
                                                                   const Cancelar& cancelar,
                                                                   bool previa = false);

// The page to cycle, or "Página {n} não encontrada no plano.".
const PagePlan& _selected_page(const BookPlan& plan, int page_number);
// Upright RGB photograph whose path is the photo id.
Imagem _open_photo(const std::string& photo_id);
// The assets of one page and the aspect ratios of its photographs (no analysis).
std::pair<MapaRenderAssets, ProporcoesFotos> _prepare_page_cycle_assets(const Config& config,
                                                                        const BookPlan& plan,
                                                                        int page_number,
                                                                        const Cancelar& cancelar);

struct LogoDocumento;

// The editorial document of a configuration, with its logo warnings set.
Documento _new_editorial_document(const Config& config, const std::string& mode);
// The same with the logo already prepared by `_logo_document`.
Documento _new_editorial_document(const Config& config, const std::string& mode,
                                  const LogoDocumento& logo);

// Every configuration value that can change a rendered internal page, in order.
nlohmann::json _render_style_fingerprint(const Config& config, const std::string& mode,
                                         std::int64_t seed);

PreviewResult gerar_preview(const Config& config, const BookPlan& plan, int width = 420,
                            const Progresso& progresso = {}, const Cancelar& cancelar = {});

PageCycleResult ciclar_preview_pagina(const Config& config, const BookPlan& plan, int page_number,
                                      int preview_width = 420, const Cancelar& cancelar = {});

}  // namespace orvela
