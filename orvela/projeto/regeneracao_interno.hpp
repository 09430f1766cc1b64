#pragma once
// Pieces of regeneration, seen by its tests.
#include "orvela/projeto/regeneracao.hpp"

namespace orvela {

// seed + 1 (wrapping at the top of the range, so it always differs).
std::int64_t proxima_semente(std::int64_t seed);

// Length of the longest strictly increasing subsequence, in n log n.
int maior_subsequencia_crescente(const std::vector<int>& values);

}  // namespace orvela
