#pragma once
// Pieces of page cycling, seen by its tests.
#include "orvela/plano/ciclo_paginas.hpp"

namespace orvela {

// The orientation of a page's photographs from their ratios: "portrait" below 1,
// "landscape" above 1, "square" at exactly 1, "mixed" when they disagree. A
// missing ratio, or one that is not a positive finite number, is an input error.
std::string orientacao_da_pagina(const std::vector<std::string>& photo_ids,
                                 const ProporcoesFotos& proporcoes);

// Stable hash of a page state: BLAKE2b with a 16-byte digest, lower-case hex, of
// "{seed}|{page number}|{template id}|{photo id}|{photo id}...".
std::string hash_estavel(std::int64_t seed, const PagePlan& estado);

// Σ over the slots in order of |ln(photo ratio) − ln(slot width / slot height)|,
// with the catalog template's own slots.
double custo_enquadramento(const Template& modelo, const std::vector<std::string>& ordem,
                           const ProporcoesFotos& proporcoes);

}  // namespace orvela
