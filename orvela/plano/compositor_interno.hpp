#pragma once
// Pieces of the composition, seen by its tests.
#include "orvela/plano/compositor.hpp"

namespace orvela {

// Editorial weight of a layout for a group, given the ids of the last three
// layouts chosen, most recent first. Never below 0.05.
double peso_do_modelo(const Template& modelo, const PhotoGroup& grupo,
                        const std::vector<std::string>& recentes);

// The layouts a composition may draw for photographs of `orientacao` after the
// page laid with `anterior` (none for the first page) and `densas_seguidas` dense
// pages in a row: as many slots as photographs, the orientation accepted, not the
// previous page's layout, not a third dense page in a row. Catalog order.
std::vector<const Template*> modelos_aceitos(const std::string& orientacao, std::size_t fotos,
                                             const std::optional<std::string>& anterior,
                                             int densas_seguidas);

}  // namespace orvela
