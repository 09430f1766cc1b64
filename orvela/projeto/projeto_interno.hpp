#pragma once
// Pieces of the project file, seen by its tests.
#include <nlohmann/json.hpp>

#include "orvela/projeto/projeto.hpp"

namespace orvela {

// The exact text of a saved project file (UTF-8, two-space indentation, final
// line feed).
std::string texto_do_projeto(const ProjectState& state);

// load_project over a file's bytes already in memory; `path` names it in messages.
ProjectState ler_projeto(std::string_view bytes, const std::string& path);
// Parses a project's text; nesting deeper than 64 levels and broken JSON are the
// Erro projeto_invalido "Projeto inválido: JSON não pôde ser lido.".
nlohmann::ordered_json ler_json_do_projeto(std::string_view bytes);
// Upgrades a parsed project of an older schema to the current one. It works on its own
// value (callers keep theirs by passing a copy) and keeps only the keys a project
// is read from.
nlohmann::ordered_json migrar_projeto(nlohmann::ordered_json data);
// The state of an upgraded project.
ProjectState estado_dos_dados(const nlohmann::ordered_json& data);
// One plan object.
BookPlan plano_dos_dados(const nlohmann::ordered_json& data);
// Checks a stored plan against the project's photographs and the template
// catalog; throws Erro projeto_invalido at the first violation.
void validar_plano_gravado(const BookPlan& plan, const std::vector<std::string>& photo_paths);

}  // namespace orvela
