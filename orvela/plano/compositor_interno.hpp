#pragma once
// Pieces of the composition, seen by its tests.
#include <functional>
#include <string>
#include <vector>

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

// Photographs cut into runs, in order, each panorama a run of its own: a panorama
// always gets a page to itself, where it spans the page's usable width (or height)
// instead of a strip of a shared slot.
std::vector<std::vector<std::string>> cortar_panoramas(
    const std::vector<std::string>& ids, const std::function<bool(const std::string&)>& panorama);

}  // namespace orvela
