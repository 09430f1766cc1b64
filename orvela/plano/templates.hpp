#pragma once
// The fixed catalog of page layouts and the no-crop geometry of internal pages.
// Photographs are never cropped or stretched on internal pages: each one is fitted
// whole inside its slot by `fit_contain`.
#include <optional>
#include <string>
#include <vector>

#include "orvela/plano/modelos.hpp"

namespace orvela {

// The seventeen layouts, always in the same order; built once and shared. Plans are
// composed of pages of one, two or four photographs; the three layouts of three
// serve the photographer's edits (a page that lost one of four).
const std::vector<Template>& catalog();

// The catalog template with that id, or nullptr when there is none.
const Template* buscar_template(const std::string& id);

// The catalog template with that id; an unknown id is Erro plano_invalido.
const Template& template_por_id(const std::string& id);

// The largest rectangle of proportion `ratio` (width / height) centred inside
// `bounds` (any unit). Bounds without area give the empty rectangle at their corner.
Rect fit_contain(const Rect& bounds, double ratio);

// Catalog templates, in catalog order, that accept the orientation and are not
// the previous page's template. Without an orientation only the previous page's
// template is dropped. Photo counts are not considered here.
std::vector<Template> compatible_templates(const std::optional<std::string>& orientation,
                                           const std::optional<std::string>& previous_id = {});
std::vector<Template> compatible_templates(const std::vector<std::string>& orientations,
                                           const std::optional<std::string>& previous_id = {});

}  // namespace orvela
