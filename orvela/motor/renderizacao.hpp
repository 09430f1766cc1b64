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
int lado_para_qualidade(NivelQualidade qualidade);

PreviewResult gerar_preview(const Config& config, const BookPlan& plan, int width = 420,
                            const Progresso& progresso = {}, const Cancelar& cancelar = {});

PageCycleResult ciclar_preview_pagina(const Config& config, const BookPlan& plan, int page_number,
                                      int preview_width = 420, const Cancelar& cancelar = {});

}  // namespace orvela
