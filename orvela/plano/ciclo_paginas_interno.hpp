#pragma once
// Pieces of page cycling, seen by its tests.
#include "orvela/plano/ciclo_paginas.hpp"

namespace orvela {

// Stable hash of a page state: BLAKE2b with a 16-byte digest, lower-case hex, of
// "{seed}|{page number}|{template id}|{photo id}|{photo id}...".
std::string hash_estavel(std::int64_t seed, const PagePlan& estado);

// Σ over the slots in order of |ln(photo ratio) − ln(slot width / slot height)|,
// with the catalog template's own slots.
double custo_enquadramento(const Template& modelo, const std::vector<std::string>& ordem,
                            const ProporcoesFotos& proporcoes);

}  // namespace orvela
