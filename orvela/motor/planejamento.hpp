#pragma once
// Planning: a session folder becomes a validated editorial plan, with the measured
// photographs and the per-file failures.
#include "orvela/fotos/analise.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/motor/config.hpp"
#include "orvela/base/progresso.hpp"

namespace orvela {

// Lists and measures the folder of a completed configuration. Every analysed file
// is reported as (percent, 100, "Analisando {code}") and is a cancellation point.
// With `require_photos`, a folder where nothing could be read is an input error.
AnalysisResult _analisar_config(const Config& config, const Progresso& progresso = {},
                                const Cancelar& cancelar = {}, bool require_photos = true);

PlanAnalysisResult analisar_plano(const Config& config, const Progresso& progresso = {},
                                  const Cancelar& cancelar = {});

BookPlan gerar_plano(const Config& config, const Progresso& progresso = {},
                     const Cancelar& cancelar = {});

}  // namespace orvela
