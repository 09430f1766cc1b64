#pragma once
// Pieces of planning, seen by rendering and the tests.
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// The last measurement of the same folder, as analisar_config would replay it, when
// every file it measured is unchanged on disk and it measured every one of `ids`:
// a preview of a plan already made needs the measures of its photographs, not the
// folder listed and its catalogue read again. Nothing otherwise (the caller then
// analyses the folder).
std::optional<AnalysisResult> analise_vigente(Caches& caches, const Config& config,
                                              const std::vector<std::string>& ids);

}  // namespace orvela
