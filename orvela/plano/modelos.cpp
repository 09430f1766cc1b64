/*
 * Builds and checks the layout records and gives each record a hash. The Template constructor
 * passes every slot through validar_slot, so a layout that breaks a rule throws while being built.
 * Template::resolve derives the layout for one mode as a new Template, which goes through the same
 * checks. The hashes at the end nest: a plan hashes its pages, and a template its slots, which
 * hash their rectangles.
 */
#include "orvela/plano/modelos.hpp"

#include <algorithm>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

Rect::Rect(double x, double y, double width, double height)
    : x_(x), y_(y), width_(width), height_(height) {
    // Zero sizes pass, since a rectangle may be empty. There is no upper bound either: the same
    // class carries page points, and the 0..1 range is checked per slot in validar_slot.
    if (width < 0.0 || height < 0.0)
        throw Erro(CodigoErro::plano_invalido, "Retângulo com largura ou altura negativa.");
}

namespace {

// NaN fails both comparisons, so it counts as out of range.
bool normalizado(double v) { return v >= 0.0 && v <= 1.0; }

void validar_slot(const Slot& slot) {
    const Rect& r = slot.rect;
    const Rect& c = slot.caption;
    if (!normalizado(r.x()) || !normalizado(r.y()))
        throw Erro(CodigoErro::plano_invalido,
                   "A posição de uma foto na página deve ficar entre 0 e 1.");
    // Written as a negated test so that NaN is refused along with zero.
    if (!(r.width() > 0.0) || !(r.height() > 0.0))
        throw Erro(CodigoErro::plano_invalido,
                   "A largura e a altura de uma foto na página devem ser positivas.");
    // There is no tolerance here: a slot that touches the edge must have a sum that does not round
    // above 1.
    if (r.right() > 1.0 || r.bottom() > 1.0)
        throw Erro(CodigoErro::plano_invalido, "Uma foto sai da página.");
    if (!normalizado(c.x()) || !normalizado(c.y()))
        throw Erro(CodigoErro::plano_invalido, "A posição de uma legenda deve ficar entre 0 e 1.");
    // Rect has already refused negative sizes, so a side that is not zero is positive. The empty
    // caption Rect() passes this test and the ones around it.
    if ((c.width() == 0.0) != (c.height() == 0.0))
        throw Erro(CodigoErro::plano_invalido,
                   "Uma legenda deve ter largura e altura positivas, ou nenhuma das duas.");
    if (c.right() > 1.0 || c.bottom() > 1.0)
        throw Erro(CodigoErro::plano_invalido, "Uma legenda sai da página.");
}

}  // namespace

Template::Template(std::string id, std::vector<Slot> slots, std::set<std::string> orientations,
                   double hierarchy_weight, std::string density_class)
    : id_(std::move(id)),
      slots_(std::move(slots)),
      orientations_(std::move(orientations)),
      hierarchy_weight_(hierarchy_weight),
      density_class_(std::move(density_class)) {
    // Three slots are valid here, although a PhotoGroup holds one, two or four photographs. The
    // checks read the members because the parameters have been moved from.
    const std::size_t n = slots_.size();
    if (n < 1 || n > 4)
        throw Erro(CodigoErro::plano_invalido, "Uma diagramação deve ter de uma a quatro fotos.");
    if (orientations_.empty())
        throw Erro(CodigoErro::plano_invalido,
                   "Uma diagramação deve aceitar ao menos uma orientação.");
    if (density_class_ != "airy" && density_class_ != "dense" && density_class_ != "balanced")
        throw Erro(CodigoErro::plano_invalido, "Densidade de diagramação desconhecida.");
    for (const Slot& slot : slots_) validar_slot(slot);
}

Template Template::resolve(Modo mode) const {
    std::vector<Slot> resolvidos;
    resolvidos.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        if (mode == Modo::fotolivro) {
            resolvidos.push_back(Slot{slot.rect, Rect()});
            continue;
        }
        const Rect& r = slot.rect;
        // The strip is 0.045 of the page, or 22% of a slot lower than about 0.205, so the
        // photograph keeps at least 78% of its height. A slot at y 0.055 with height 0.89 gives a
        // photograph of 0.845 and a strip from 0.9 to 0.945. Resolving a proof layout again would
        // carve a second strip out of the photograph.
        const double legenda = std::min(0.045, 0.22 * r.height());
        Rect foto(r.x(), r.y(), r.width(), r.height() - legenda);
        Rect faixa(r.x(), foto.bottom(), r.width(), legenda);
        resolvidos.push_back(Slot{foto, faixa});
    }
    return Template(id_, std::move(resolvidos), orientations_, hierarchy_weight_, density_class_);
}

}  // namespace orvela

namespace {
template <class T>
std::size_t h(const T& v) {
    return std::hash<T>{}(v);
}
}  // namespace

// Each hash here covers the same fields as the defaulted operator== of its record, so equal
// records hash equally. A field added to a record belongs in its hash too.
std::size_t std::hash<orvela::Rect>::operator()(const orvela::Rect& r) const noexcept {
    std::size_t s = 0;
    orvela::combinar_hash(s, h(r.x()));
    orvela::combinar_hash(s, h(r.y()));
    orvela::combinar_hash(s, h(r.width()));
    orvela::combinar_hash(s, h(r.height()));
    return s;
}

std::size_t std::hash<orvela::Slot>::operator()(const orvela::Slot& sl) const noexcept {
    std::size_t s = h(sl.rect);
    orvela::combinar_hash(s, h(sl.caption));
    return s;
}

std::size_t std::hash<orvela::Template>::operator()(const orvela::Template& t) const noexcept {
    std::size_t s = h(t.id());
    for (const auto& slot : t.slots()) orvela::combinar_hash(s, h(slot));
    // The set iterates in sorted order, so the order in which orientations were given does not
    // affect the hash.
    for (const auto& o : t.orientations()) orvela::combinar_hash(s, h(o));
    orvela::combinar_hash(s, h(t.hierarchy_weight()));
    orvela::combinar_hash(s, h(t.density_class()));
    return s;
}

std::size_t std::hash<orvela::PagePlan>::operator()(const orvela::PagePlan& p) const noexcept {
    std::size_t s = h(p.number);
    orvela::combinar_hash(s, h(p.template_id));
    for (const auto& id : p.photo_ids) orvela::combinar_hash(s, h(id));
    orvela::combinar_hash(s, h(p.role));
    return s;
}

std::size_t std::hash<orvela::BookPlan>::operator()(const orvela::BookPlan& b) const noexcept {
    std::size_t s = h(b.seed);
    orvela::combinar_hash(s, h(b.mode));
    for (const auto& id : b.cover_photo_ids) orvela::combinar_hash(s, h(id));
    // A fixed value mixed in between two lists of variable length marks where the cover ids end
    // and the pages begin.
    orvela::combinar_hash(s, 0x5eed);
    for (const auto& p : b.pages) orvela::combinar_hash(s, h(p));
    return s;
}
