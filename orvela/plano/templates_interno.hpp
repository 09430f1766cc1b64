#pragma once
// Pieces of the template catalogue, seen by the plan stage and the tests.
#include "orvela/plano/templates.hpp"

namespace orvela {

// Orientation of a group: a text is the orientation itself; a collection of
// member orientations gives the shared one, or "mixed" when they differ; an
// empty collection gives none.
std::optional<std::string> orientacao_do_grupo(const std::string& orientation);
std::optional<std::string> orientacao_do_grupo(const std::vector<std::string>& orientations);

}  // namespace orvela
