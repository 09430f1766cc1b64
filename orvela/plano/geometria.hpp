#pragma once
// The geometry of an internal page fitted to its photographs. The page's template
// keeps its meaning (how many photographs, which one leads, what stands side by
// side and what is stacked, how much room it leaves; on a page as tall as it is wide
// or taller, the same turned on its side may serve); the rectangles come from the
// photographs themselves: a slicing layout in which each photograph keeps its exact
// proportion, every gap between neighbouring cells is the book's gutter, and the
// block is as large as the live area allows and centred in it. Everything is in
// points on a page of any shape.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "orvela/plano/modelos.hpp"

namespace orvela {

// Where a page's rectangles come from: the catalogue's fixed slots, each photograph
// contained in its own (the plans of projects saved before fitted pages), or fitted
// to the photographs.
enum class ModoDiagramacao { catalogo, ajustada };

// "catalogo" or "ajustada".
constexpr std::string_view nome(ModoDiagramacao modo) {
    return modo == ModoDiagramacao::catalogo ? "catalogo" : "ajustada";
}
constexpr std::optional<ModoDiagramacao> diagramacao_de_nome(std::string_view texto) {
    for (const ModoDiagramacao modo : {ModoDiagramacao::catalogo, ModoDiagramacao::ajustada})
        if (nome(modo) == texto) return modo;
    return std::nullopt;
}

inline constexpr double PONTOS_POR_MM = 72.0 / 25.4;
// One gutter and one margin for the whole book, as a designer sets a photobook: a
// few millimetres between photographs, a wider frame of paper around them.
inline constexpr double MEDIANIZ_PADRAO_MM = 4.0;
inline constexpr double MEDIANIZ_MAXIMA_MM = 20.0;
inline constexpr double MARGEM_PADRAO_MM = 10.0;

// A page to lay out, in points: its size, the paper kept around the live area, the
// gap between neighbouring cells and the caption band each cell keeps under its
// photograph (a proof's code and favourite box; 0 for none).
struct AreaPagina {
    double largura = 0.0;
    double altura = 0.0;
    double margem = 0.0;
    double medianiz = 0.0;
    double legenda = 0.0;

    // The page less its margin on every side.
    Rect viva() const;
};

// How one book lays out its internal pages.
struct AjusteDoLivro {
    ModoDiagramacao modo = ModoDiagramacao::catalogo;
    AreaPagina area{};
};

// A page fitted to its photographs.
struct PaginaAjustada {
    // One per photograph, in the order given: `rect` the photograph, `caption` its
    // caption band (empty without one), in points.
    std::vector<Slot> lugares;
    // The photographs (indices into the order given) in the template's slot order as
    // drawn: fitting them in this order draws the same page again.
    std::vector<std::size_t> ordem;
    // The photographs' share of the live area.
    double cobertura = 0.0;
};

// Fits a page of `modelo` to photographs of proportions `proporcoes` (width /
// height, positive and finite; one per slot, in the page's order). The template's
// own arrangement and the given order are kept unless another arrangement of the
// template's family (turned on its side too, on a square or tall page) or another
// order covers clearly more; the leading photograph of a feature template is never
// smaller than another; "airy" templates keep breathing room; a panorama alone fills
// the live area. A count that differs from the template's slots, or a ratio that is
// not positive and finite, is ErroContrato.
PaginaAjustada ajustar_pagina(const Template& modelo, const std::vector<double>& proporcoes,
                              const AreaPagina& area);

// The places of a page's photographs (one per photograph, in the page's order, in
// points) by the book's geometry: fitted, or the catalogue's slots resolved for the
// mode and scaled to the page, each photograph contained in its own.
std::vector<Slot> diagramar_pagina(const Template& modelo, Modo modo,
                                   const std::vector<double>& proporcoes,
                                   const AjusteDoLivro& ajuste);

// The distinct arrangements a fitted page of `modelo` can show with these
// photographs, best first, at most `maximo`: each one the order of the photographs
// (indices into `proporcoes`) that ajustar_pagina draws as it is. Arrangements that
// cover much less than the best are left out.
std::vector<std::vector<std::size_t>> arranjos_da_pagina(const Template& modelo,
                                                         const std::vector<double>& proporcoes,
                                                         const AreaPagina& area,
                                                         std::size_t maximo = 3);

}  // namespace orvela
