#pragma once
// Planning: a session folder becomes a validated editorial plan, with the measured
// photographs and the per-file failures.
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/fotos/analise.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {
// With `caches`, files measured before and unchanged since are not read again (an
// export right after planning measures the same folder).
PlanAnalysisResult analisar_plano(const Config& config, const Progresso& progresso = {},
                                  const Cancelar& cancelar = {}, Caches* caches = nullptr);

BookPlan gerar_plano(const Config& config, const Progresso& progresso = {},
                     const Cancelar& cancelar = {}, Caches* caches = nullptr);

}  // namespace orvela
