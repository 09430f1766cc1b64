#pragma once
// Pieces of the fitted geometry, seen by the plan stage and the tests.
#include <optional>
#include <vector>

#include "orvela/plano/geometria.hpp"

namespace orvela {

// A slicing layout: a leaf is the cell of the photograph in slot `slot` of the
// template; a cut lays its children side by side (left to right, all of one
// height) or stacked (top to bottom, all of one width), each cut across its whole
// block, with the gutter between neighbours.
struct Arvore {
    enum class Tipo { folha, lado_a_lado, empilhada };
    Tipo tipo = Tipo::folha;
    std::size_t slot = 0;
    std::vector<Arvore> filhos{};
};

// The arrangements a template may take: its own first, then the others of its
// family (the same count, the same leading photograph, the same sense of what is
// beside and what is under). `preenchimento` is the share of the live area's width
// and height the block may reach: 1 fills it, less keeps an airy page's breathing
// room. `destaque`: the slot of the leading photograph of a feature template.
struct Familia {
    std::vector<Arvore> arvores;
    double preenchimento = 1.0;
    std::optional<std::size_t> destaque{};
};

// The family of a template by its id; a template outside the catalogue gets every
// plain arrangement of its count.
Familia familia_do_modelo(const Template& modelo);

// The arrangements a template may take on a page: its family, and on a page as tall
// as it is wide or taller (the catalogue was drawn for a landscape one) each of them
// turned on its side too, so that a row of columns may stand as a stack of rows.
Familia familia_da_pagina(const Template& modelo, const AreaPagina& area);

// The cells of one arrangement fitted into `caixa` (points): the largest block the
// box holds, centred in it, for the photograph of proportion `proporcoes[s]` in slot
// s. One Slot per template slot (photograph and caption band). Nothing when the
// gutter or the caption bands leave a photograph no room.
std::optional<std::vector<Slot>> encaixar_arvore(const Arvore& arvore,
                                                 const std::vector<double>& proporcoes,
                                                 const Rect& caixa, double medianiz,
                                                 double legenda);

}  // namespace orvela
