#pragma once
// Pieces of the project file, seen by its tests.
#include <nlohmann/json.hpp>

#include "orvela/projeto/projeto.hpp"

namespace orvela {

// The exact text of a saved project file (UTF-8, two-space indentation, final
// line feed).
std::string texto_do_projeto(const ProjectState& state);

// Upgrades a parsed project of schema 1 to 3 to schema 4 (a copy; the argument is
// left alone).
nlohmann::ordered_json migrar_projeto(const nlohmann::ordered_json& data);
// The state of an upgraded project.
ProjectState estado_dos_dados(const nlohmann::ordered_json& data);
// One plan object.
BookPlan plano_dos_dados(const nlohmann::ordered_json& data);
// Checks a stored plan against the project's photographs and the template
// catalog; throws ProjectSchemaError at the first violation.
void validar_plano_gravado(const BookPlan& plan, const std::vector<std::string>& photo_paths);

}  // namespace orvela
