#pragma once
// Pieces of planning, seen by rendering and the tests.
#include <set>
#include <string>

#include "orvela/motor/planejamento.hpp"

namespace orvela {

// Lists and measures the folder of a completed configuration. Every analysed file
// is reported as (percent, 100, "Analisando {code}") and is a cancellation point.
// With `require_photos`, a folder where nothing could be read is an input error.
// The catalogue leaves out the photographs rated below the configured minimum
// (each a failure saying why), except those whose paths are in `manter`: a plan
// already made keeps every photograph it holds.
AnalysisResult analisar_config(Caches& caches, const Config& config,
                               const Progresso& progresso = {}, const Cancelar& cancelar = {},
                               bool require_photos = true,
                               const std::set<std::string>& manter = {});

}  // namespace orvela
