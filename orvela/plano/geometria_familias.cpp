#include "orvela/plano/geometria_interno.hpp"

#include <algorithm>
#include <string>

namespace orvela {

namespace {

using Tipo = Arvore::Tipo;

// An airy page's block reaches this share of the live area's width and height
// (about four fifths of its surface): the paper around it is part of the page.
constexpr double PREENCHIMENTO_AREJADO = 0.9;

Arvore f(std::size_t slot) { return Arvore{Tipo::folha, slot, {}}; }
Arvore lado(std::vector<Arvore> filhos) { return Arvore{Tipo::lado_a_lado, 0, std::move(filhos)}; }
Arvore pilha(std::vector<Arvore> filhos) { return Arvore{Tipo::empilhada, 0, std::move(filhos)}; }

// Every photograph in a row, or in a column, in slot order.
Arvore em_linha(std::size_t n, Tipo tipo) {
    Arvore a{tipo, 0, {}};
    for (std::size_t i = 0; i < n; ++i) a.filhos.push_back(f(i));
    return a;
}

std::vector<Arvore> arvores_do_modelo(const std::string& id, std::size_t n) {
    // One photograph: the page is its cell.
    if (n == 1) return {f(0)};
    // Pairs stand side by side or stacked, the template's own sense first.
    if (id == "pair-landscapes") return {pilha({f(0), f(1)}), lado({f(0), f(1)})};
    if (n == 2) return {lado({f(0), f(1)}), pilha({f(0), f(1)})};
    // Three: the lead beside the two others stacked, or over them side by side.
    if (id == "trio-left-feature")
        return {lado({f(0), pilha({f(1), f(2)})}), pilha({f(0), lado({f(1), f(2)})}),
                em_linha(3, Tipo::lado_a_lado)};
    if (id == "trio-top-feature")
        return {pilha({f(0), lado({f(1), f(2)})}), lado({f(0), pilha({f(1), f(2)})}),
                em_linha(3, Tipo::empilhada)};
    if (id == "trio-row")
        return {em_linha(3, Tipo::lado_a_lado), lado({f(0), pilha({f(1), f(2)})}),
                lado({pilha({f(0), f(1)}), f(2)})};
    // Two rows of two, or two columns of two; reading order stays top left first.
    if (id == "quad-grid")
        return {pilha({lado({f(0), f(1)}), lado({f(2), f(3)})}),
                lado({pilha({f(0), f(2)}), pilha({f(1), f(3)})})};
    // The lead takes the whole height on the left; the others share the rest.
    if (id == "quad-left-feature")
        return {lado({f(0), pilha({f(1), f(2), f(3)})}),
                lado({f(0), pilha({f(1), lado({f(2), f(3)})})}),
                lado({f(0), pilha({lado({f(1), f(2)}), f(3)})}),
                lado({f(0), f(1), pilha({f(2), f(3)})}), lado({f(0), pilha({f(1), f(2)}), f(3)})};
    // The lead takes the whole width on top; the others share the rest.
    if (id == "quad-top-feature")
        return {pilha({f(0), lado({f(1), f(2), f(3)})}),
                pilha({f(0), lado({f(1), pilha({f(2), f(3)})})}),
                pilha({f(0), lado({pilha({f(1), f(2)}), f(3)})}),
                pilha({f(0), f(1), lado({f(2), f(3)})}), pilha({f(0), lado({f(1), f(2)}), f(3)})};
    // Columns side by side; a landscape may share its column with a neighbour.
    if (id == "quad-columns")
        return {em_linha(4, Tipo::lado_a_lado), lado({pilha({f(0), f(1)}), f(2), f(3)}),
                lado({f(0), pilha({f(1), f(2)}), f(3)}), lado({f(0), f(1), pilha({f(2), f(3)})})};
    // Outside the catalogue: the plain arrangements of the count.
    if (n == 4)
        return {pilha({lado({f(0), f(1)}), lado({f(2), f(3)})}),
                lado({pilha({f(0), f(2)}), pilha({f(1), f(3)})}), em_linha(4, Tipo::lado_a_lado),
                em_linha(4, Tipo::empilhada)};
    return {em_linha(n, Tipo::lado_a_lado), em_linha(n, Tipo::empilhada)};
}

}  // namespace

namespace {

// The arrangement turned on its side: what stood side by side stacked, and back.
Arvore deitada(const Arvore& a) {
    Arvore t{a.tipo, a.slot, {}};
    if (a.tipo == Tipo::lado_a_lado) t.tipo = Tipo::empilhada;
    if (a.tipo == Tipo::empilhada) t.tipo = Tipo::lado_a_lado;
    for (const Arvore& filho : a.filhos) t.filhos.push_back(deitada(filho));
    return t;
}

bool iguais(const Arvore& a, const Arvore& b) {
    if (a.tipo != b.tipo || a.slot != b.slot || a.filhos.size() != b.filhos.size()) return false;
    for (std::size_t i = 0; i < a.filhos.size(); ++i)
        if (!iguais(a.filhos[i], b.filhos[i])) return false;
    return true;
}

}  // namespace

Familia familia_da_pagina(const Template& modelo, const AreaPagina& area) {
    Familia familia = familia_do_modelo(modelo);
    if (area.altura < area.largura) return familia;
    const std::size_t proprias = familia.arvores.size();
    for (std::size_t k = 0; k < proprias; ++k) {
        Arvore t = deitada(familia.arvores[k]);
        const bool nova = std::none_of(familia.arvores.begin(), familia.arvores.end(),
                                       [&](const Arvore& a) { return iguais(a, t); });
        if (nova) familia.arvores.push_back(std::move(t));
    }
    return familia;
}

Familia familia_do_modelo(const Template& modelo) {
    Familia familia;
    familia.arvores = arvores_do_modelo(modelo.id(), modelo.slots().size());
    if (modelo.density_class() == "airy") familia.preenchimento = PREENCHIMENTO_AREJADO;
    // The catalogue's feature layouts: the lead is the slot drawn largest there.
    if (modelo.id() == "pair-asymmetric-left" || modelo.id() == "quad-left-feature" ||
        modelo.id() == "quad-top-feature" || modelo.id() == "trio-left-feature" ||
        modelo.id() == "trio-top-feature")
        familia.destaque = 0;
    if (modelo.id() == "pair-asymmetric-right") familia.destaque = 1;
    return familia;
}

}  // namespace orvela
