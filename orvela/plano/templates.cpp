/*
 * Holds the built-in page layouts and answers questions about them: lookup by id, and which
 * layouts suit a group's orientation without repeating the previous page's. The list is built
 * once, on the first call to catalog(), and both lookups and filters read that one instance.
 * Lookups hand out references into it, while filters return copies. fit_contain stands apart and
 * places a photograph of a given proportion inside a box.
 */
#include "orvela/plano/templates.hpp"
#include "orvela/plano/templates_interno.hpp"

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

// Catalogue slots carry an empty caption; Template::resolve carves the strip when a proof needs
// one.
Slot slot(double x, double y, double w, double h) { return Slot{Rect(x, y, w, h), Rect()}; }

// The numbers are the curated ones, irregular spacing included (the second slot of
// "pair-asymmetric-right" ends at 0.95, the columns of "quad-columns" at 0.93).
std::vector<Template> montar_catalogo() {
    // Each entry goes through the Template constructor, so a number that takes a slot off the page
    // throws on the first use of the catalogue. Ids must be unique, as a lookup stops at the first
    // match. In the layouts named as features the first slot is the largest, so slot order decides
    // which photograph leads. A layout must list "mixed" to be offered to a group of differing
    // orientations.
    return {
        Template("single-portrait", {slot(0.33, 0.055, 0.34, 0.89)}, {"portrait"}, 1.0, "airy"),
        Template("single-landscape", {slot(0.055, 0.2, 0.89, 0.6)}, {"landscape"}, 1.0, "airy"),
        Template("single-full", {slot(0.055, 0.055, 0.89, 0.89)},
                 {"square", "portrait", "landscape"}, 0.9, "balanced"),
        Template("single-square-framed", {slot(0.22, 0.22, 0.56, 0.56)}, {"square"}, 0.85, "airy"),
        Template("pair-portraits", {slot(0.12, 0.055, 0.34, 0.89), slot(0.54, 0.055, 0.34, 0.89)},
                 {"portrait"}, 0.8, "balanced"),
        Template("pair-landscapes", {slot(0.055, 0.14, 0.89, 0.32), slot(0.055, 0.54, 0.89, 0.32)},
                 {"landscape"}, 0.8, "balanced"),
        Template("pair-squares", {slot(0.1, 0.29, 0.38, 0.38), slot(0.52, 0.29, 0.38, 0.38)},
                 {"square"}, 0.85, "balanced"),
        Template("pair-asymmetric-left",
                 {slot(0.055, 0.055, 0.53, 0.89), slot(0.61, 0.055, 0.33, 0.89)},
                 {"mixed", "portrait", "landscape"}, 1.1, "balanced"),
        Template("pair-asymmetric-right",
                 {slot(0.055, 0.055, 0.33, 0.89), slot(0.42, 0.055, 0.53, 0.89)},
                 {"mixed", "portrait", "landscape"}, 1.1, "balanced"),
        Template("pair-breathing", {slot(0.12, 0.18, 0.33, 0.64), slot(0.55, 0.18, 0.33, 0.64)},
                 {"mixed", "portrait", "landscape"}, 0.7, "airy"),
        // A page that lost one of its photographs keeps its place with the other three.
        Template("trio-left-feature",
                 {slot(0.055, 0.055, 0.53, 0.89), slot(0.61, 0.055, 0.335, 0.435),
                  slot(0.61, 0.51, 0.335, 0.435)},
                 {"mixed", "portrait", "landscape"}, 1.0, "balanced"),
        Template("trio-top-feature",
                 {slot(0.055, 0.055, 0.89, 0.5), slot(0.055, 0.585, 0.435, 0.36),
                  slot(0.51, 0.585, 0.435, 0.36)},
                 {"mixed", "landscape"}, 0.9, "balanced"),
        Template("trio-row",
                 {slot(0.055, 0.055, 0.28, 0.89), slot(0.36, 0.055, 0.28, 0.89),
                  slot(0.665, 0.055, 0.28, 0.89)},
                 {"portrait", "square", "mixed"}, 0.8, "balanced"),
        Template("quad-grid",
                 {slot(0.055, 0.055, 0.42, 0.42), slot(0.525, 0.055, 0.42, 0.42),
                  slot(0.055, 0.525, 0.42, 0.42), slot(0.525, 0.525, 0.42, 0.42)},
                 {"mixed", "square", "portrait", "landscape"}, 0.6, "dense"),
        Template("quad-left-feature",
                 {slot(0.055, 0.055, 0.42, 0.89), slot(0.525, 0.055, 0.42, 0.27),
                  slot(0.525, 0.365, 0.42, 0.27), slot(0.525, 0.675, 0.42, 0.27)},
                 {"mixed", "portrait", "landscape"}, 0.9, "dense"),
        Template("quad-top-feature",
                 {slot(0.055, 0.055, 0.89, 0.32), slot(0.055, 0.415, 0.27, 0.49),
                  slot(0.365, 0.415, 0.27, 0.49), slot(0.675, 0.415, 0.27, 0.49)},
                 {"mixed", "portrait", "landscape"}, 0.9, "dense"),
        Template("quad-columns",
                 {slot(0.055, 0.055, 0.2, 0.89), slot(0.29, 0.055, 0.2, 0.89),
                  slot(0.51, 0.055, 0.2, 0.89), slot(0.73, 0.055, 0.2, 0.89)},
                 {"portrait", "mixed"}, 0.7, "dense"),
    };
}

// An absent argument switches its filter off. The number of slots is not considered, so layouts
// for one to four photographs come back together, in catalogue order. "square" with previous
// "quad-grid" leaves single-full, single-square-framed, pair-squares and trio-row. An orientation
// that no layout lists gives an empty result.
std::vector<Template> filtrar(const std::optional<std::string>& orientation,
                              const std::optional<std::string>& previous_id) {
    std::vector<Template> aceitos;
    for (const Template& t : catalog()) {
        if (previous_id && t.id() == *previous_id) continue;
        if (orientation && !t.orientations().contains(*orientation)) continue;
        aceitos.push_back(t);
    }
    return aceitos;
}

}  // namespace

// The language makes the first construction happen once, even with several threads calling. The
// list is const and lives until the program ends, so pointers and references into it stay valid.
const std::vector<Template>& catalog() {
    static const std::vector<Template> catalogo = montar_catalogo();
    return catalogo;
}

// The catalogue owns the result: callers must not delete it, and must handle nullptr for an
// unknown id.
const Template* buscar_template(const std::string& id) {
    for (const Template& t : catalog())
        if (t.id() == id) return &t;
    return nullptr;
}

// For callers that cannot go on without the layout: an unknown id throws instead of giving null.
const Template& template_por_id(const std::string& id) {
    if (const Template* t = buscar_template(id)) return *t;
    throw Erro(CodigoErro::plano_invalido, "Diagramação desconhecida: " + id + ".");
}

// The ratio is width over height, so the box must use the same unit on both axes, as the page
// points in diagramar_pagina do. In a box of 300 by 200, ratio 2 gives 300 by 150 set 25 down, and
// ratio 1 gives 200 by 200 set 50 in.
Rect fit_contain(const Rect& bounds, double ratio) {
    // !(ratio > 0) also turns away NaN, which would otherwise yield a NaN rectangle.
    if (!(ratio > 0.0)) throw ErroContrato("a proporção deve ser maior que zero");
    // Returns before the division by the height below. The empty result sits at the box's corner,
    // not its centre.
    if (bounds.width() == 0.0 || bounds.height() == 0.0) return Rect(bounds.x(), bounds.y(), 0, 0);
    double largura = bounds.width();
    double altura = bounds.height();
    if (ratio >= bounds.width() / bounds.height())
        altura = bounds.width() / ratio;
    else
        largura = bounds.height() * ratio;
    // One side still equals the box's, so its offset is zero and the photograph is centred along
    // the other.
    return Rect(bounds.x() + (bounds.width() - largura) / 2.0,
                bounds.y() + (bounds.height() - altura) / 2.0, largura, altura);
}

std::optional<std::string> orientacao_do_grupo(const std::string& orientation) {
    return orientation;
}

// Reduces a group to one catalogue label: two portraits give "portrait", a portrait and a
// landscape give "mixed". An empty group gives no label, which filtrar reads as no restriction on
// orientation.
std::optional<std::string> orientacao_do_grupo(const std::vector<std::string>& orientations) {
    if (orientations.empty()) return std::nullopt;
    for (const std::string& o : orientations)
        if (o != orientations.front()) return std::string("mixed");
    return orientations.front();
}

std::vector<Template> compatible_templates(const std::optional<std::string>& orientation,
                                           const std::optional<std::string>& previous_id) {
    return filtrar(orientation, previous_id);
}

// With an empty list, only the previous layout is left out.
std::vector<Template> compatible_templates(const std::vector<std::string>& orientations,
                                           const std::optional<std::string>& previous_id) {
    return filtrar(orientacao_do_grupo(orientations), previous_id);
}

}  // namespace orvela
