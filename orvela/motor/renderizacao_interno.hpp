#pragma once
// What the engine's stages share about rendering, seen by the export, the cover and the tests.
#include <functional>

#include <nlohmann/json.hpp>

#include "orvela/motor/renderizacao.hpp"

namespace orvela {

using MapaRenderAssets = std::map<std::string, RenderAsset>;

// The proof watermark of a configuration for a plan mode, or absent: only in
// "prova", with `marca_dagua` and a positive opacity. The logo's white silhouette
// when the logo can be read; otherwise the typographic watermark.
std::optional<Imagem> marca_dagua_do_ciclo(const Config& config, Modo mode,
                                           LogosLidos* lidos = nullptr);

// Receives each prepared asset, in the order of the required ids.
using EntregaAsset = std::function<void(RenderAsset asset)>;
class DecodificacoesDaCapa;

// Analyses the folder again (not requiring photographs; a preview replays the last
// measurement while no file of it changed), checks the plan against it and encodes
// every page and cover photograph of the plan (on the pool, handed back in order):
// at the quality's side for an export, or with `lado_previa` (lado_da_previa) as
// every photograph's longest side for a preview, through `caches.previa` (keyed by
// file, size, modification time and everything that changes the pixels). With
// `entregar` the
// assets go to it as they are made and the returned map stays empty. An export
// decodes each of the cover's photographs in `capa` at least as large as the
// cover needs and leaves it a copy there.
std::pair<MapaRenderAssets, AnalysisResult> preparar_render_assets(
    Caches& caches, const Config& config, const BookPlan& plan, const Progresso& progresso,
    const Cancelar& cancelar, int lado_previa = 0, const EntregaAsset& entregar = {},
    DecodificacoesDaCapa* capa = nullptr);

// The page to cycle, or "Página {n} não encontrada no plano.".
const PagePlan& pagina_selecionada(const BookPlan& plan, int page_number);
// Upright RGB photograph whose path is the photo id.
Imagem abrir_foto(const std::string& photo_id);
// The assets of one page and the aspect ratios of its photographs (no analysis).
std::pair<MapaRenderAssets, ProporcoesFotos> preparar_assets_do_ciclo(const Config& config,
                                                                      const BookPlan& plan,
                                                                      int page_number,
                                                                      const Cancelar& cancelar);

struct LogoDocumento;

// The editorial document of a configuration, its logo read here.
Documento novo_documento_editorial(const Config& config, Modo mode);
// The same with the logo already prepared by `logo_do_documento`; with a printing
// condition the document is saved as a print PDF for it.
Documento novo_documento_editorial(const Config& config, Modo mode, const LogoDocumento& logo,
                                   std::optional<pdf::CondicaoImpressao> impressao = std::nullopt);

// Every configuration value that can change a rendered internal page, in order.
nlohmann::json assinatura_do_estilo(const Config& config, Modo mode, std::int64_t seed);

}  // namespace orvela
