#pragma once
// Planning: a session folder becomes a validated editorial plan, with the measured
// photographs and the per-file failures.
#include "orvela/fotos/analise.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/base/progresso.hpp"

namespace orvela {
PlanAnalysisResult analisar_plano(const Config& config, const Progresso& progresso = {},
                                  const Cancelar& cancelar = {});

BookPlan gerar_plano(const Config& config, const Progresso& progresso = {},
                     const Cancelar& cancelar = {});

}  // namespace orvela
