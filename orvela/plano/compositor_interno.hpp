#pragma once
// Pieces of the composition, seen by its tests.
#include "orvela/plano/compositor.hpp"

namespace orvela {

// Editorial weight of a layout for a group, given the ids of the last three
// layouts chosen, most recent first. Never below 0.05.
double peso_do_modelo(const Template& modelo, const PhotoGroup& grupo,
                        const std::vector<std::string>& recentes);

}  // namespace orvela
