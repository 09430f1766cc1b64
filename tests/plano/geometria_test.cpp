/*
 * Tests how photographs are fitted to a page: from a template, the proportions and the page area,
 * `ajustar_pagina` gives each photograph a place and reports the order in which they are drawn.
 * `conferir` holds the properties a fitted page must have, and two sweeps run it over the whole
 * catalogue, one on A4 with mixed proportions and one on other page sizes. The remaining tests fix
 * particular choices, such as which photograph leads, when the given order is kept and which input
 * is refused. Places are indexed by the photograph's position in the input, while `ordem` lists
 * those positions in drawing order.
 */
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/geometria_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {
namespace {

// In points, 72 to the inch: 297 mm is 841.89 and 210 mm is 595.28.
constexpr double A4_LARGURA = 841.89, A4_ALTURA = 595.28;

// The gutter is given in millimetres and converted, but the caption height is passed on as it is,
// in points.
AreaPagina area_a4(double medianiz_mm, double legenda = 0.0) {
    return AreaPagina{.largura = A4_LARGURA,
                      .altura = A4_ALTURA,
                      .margem = MARGEM_PADRAO_MM * PONTOS_POR_MM,
                      .medianiz = medianiz_mm * PONTOS_POR_MM,
                      .legenda = legenda};
}

// A cell: the photograph with its caption band under it.
struct Celula {
    // Edges in page coordinates, with y growing downwards, so y1 is the lower edge.
    double x0, y0, x1, y1;
};

// Gaps below a photograph are measured from the end of its caption, not from the picture. Without
// a caption the cell ends with the photograph.
Celula celula(const Slot& s) {
    const double fundo = s.caption.vazio() ? s.rect.bottom() : s.caption.bottom();
    return {s.rect.x(), s.rect.y(), s.rect.right(), fundo};
}

// Length shared by two intervals, negative when they are apart: 0 to 10 and 6 to 14 share 4, while
// 0 to 10 and 12 to 20 give -2.
double sobreposicao(double a0, double a1, double b0, double b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// Every property a fitted page must have, reported with the case's name.
void conferir(const Template& t, const std::vector<double>& razoes, const AreaPagina& area,
              const std::string& caso) {
    SCOPED_TRACE(caso);
    const PaginaAjustada p = ajustar_pagina(t, razoes, area);
    // The loops below index the places by photograph, so a wrong count has to end the check here.
    ASSERT_EQ(p.lugares.size(), razoes.size());
    std::vector<Celula> c;
    for (std::size_t i = 0; i < razoes.size(); ++i) {
        // Place i belongs to proportion i whatever the drawing order. The proportion check divides
        // by the expected value, so its tolerance is relative and is as strict for 1/37 as for
        // 41/3.
        const Slot& s = p.lugares[i];
        // the photograph's own proportion, never cropped nor stretched
        EXPECT_NEAR(s.rect.width() / s.rect.height() / razoes[i], 1.0, 1e-3) << "foto " << i;
        if (area.legenda > 0) {
            EXPECT_NEAR(s.caption.height(), area.legenda, 1e-9);
            EXPECT_NEAR(s.caption.y(), s.rect.bottom(), 1e-9);
        }
        c.push_back(celula(s));
    }
    // A tenth of a point serves both as the error allowed in a gap and as the least overlap that
    // counts, so cells that merely touch when the gutter is 0 are not taken to cover each other.
    const double tol = 0.1;
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = 0; j < c.size(); ++j) {
            // Each pair is visited both ways round, so it is enough to test b to the right of a
            // and b below a.
            if (i == j) continue;
            const Celula &a = c[i], &b = c[j];
            // Overlap in both directions means the cells cover each other. Overlap in one alone
            // means they face each other across a gap in the other direction.
            const double vert = sobreposicao(a.y0, a.y1, b.y0, b.y1);
            const double horiz = sobreposicao(a.x0, a.x1, b.x0, b.x1);
            EXPECT_FALSE(vert > tol && horiz > tol)
                << "células " << i << " e " << j << " se cobrem";
            // b to the right of a, facing it, nothing between: one gutter apart
            const auto entre = [&](bool lado) {
                // Looks for a third cell lying in the gap and crossing the band the two share. In
                // a row of three, the first and third face each other but are more than a gutter
                // apart, and this keeps them out of the gap check.
                return std::any_of(c.begin(), c.end(), [&](const Celula& m) {
                    if (&m == &a || &m == &b) return false;
                    if (lado)
                        return m.x0 >= a.x1 - tol && m.x1 <= b.x0 + tol &&
                               sobreposicao(m.y0, m.y1, std::max(a.y0, b.y0),
                                            std::min(a.y1, b.y1)) > tol;
                    return m.y0 >= a.y1 - tol && m.y1 <= b.y0 + tol &&
                           sobreposicao(m.x0, m.x1, std::max(a.x0, b.x0), std::min(a.x1, b.x1)) >
                               tol;
                });
            };
            if (vert > tol && b.x0 >= a.x1 - tol && !entre(true)) {
                EXPECT_NEAR(b.x0 - a.x1, area.medianiz, tol) << "vão entre " << i << " e " << j;
            }
            if (horiz > tol && b.y0 >= a.y1 - tol && !entre(false)) {
                EXPECT_NEAR(b.y0 - a.y1, area.medianiz, tol) << "vão entre " << i << " e " << j;
            }
        }
    // the block inside the live area, centred, as large as the template allows
    Celula bloco = c.front();
    // Grows the block to the smallest rectangle around all cells, captions included.
    for (const Celula& k : c)
        bloco = {std::min(bloco.x0, k.x0), std::min(bloco.y0, k.y0), std::max(bloco.x1, k.x1),
                 std::max(bloco.y1, k.y1)};
    const Rect viva = area.viva();
    EXPECT_GE(bloco.x0, viva.x() - 1e-6);
    EXPECT_GE(bloco.y0, viva.y() - 1e-6);
    EXPECT_LE(bloco.x1, viva.right() + 1e-6);
    EXPECT_LE(bloco.y1, viva.bottom() + 1e-6);
    EXPECT_NEAR((bloco.x0 + bloco.x1) / 2, viva.x() + viva.width() / 2, 0.5);
    EXPECT_NEAR((bloco.y0 + bloco.y1) / 2, viva.y() + viva.height() / 2, 0.5);
    // A lone photograph this wide or this tall fills the live area whatever its template: 3.0 and
    // 1/3 count as panoramas, 16:9 does not. Otherwise the block fills the fraction set by the
    // template's family.
    const bool panorama = razoes.size() == 1 && (razoes[0] >= 2.5 || razoes[0] <= 0.4);
    const double preenchimento = panorama ? 1.0 : familia_do_modelo(t).preenchimento;
    // The larger of the two ratios is compared, because the block reaches its limit in one
    // direction and may fall short in the other.
    EXPECT_NEAR(
        std::max((bloco.x1 - bloco.x0) / viva.width(), (bloco.y1 - bloco.y0) / viva.height()),
        preenchimento, 1e-6);
    // drawn again in the order drawn, the page stays as it is
    std::vector<double> na_ordem;
    // With `ordem` {1, 0}, proportions {2/3, 1.5} become {1.5, 2/3}. Fitting those again must give
    // {0, 1}, or a page saved in drawn order would change when next laid out.
    for (const std::size_t k : p.ordem) na_ordem.push_back(razoes[k]);
    std::vector<std::size_t> identidade(razoes.size());
    std::iota(identidade.begin(), identidade.end(), 0);
    EXPECT_EQ(ajustar_pagina(t, na_ordem, area).ordem, identidade);
}

// 3:2, 2:3, 4:5, 1:1, 16:9, 3:1, 1:3 and two slivers of a few pixels.
const std::vector<double> FORMATOS{1.5, 2.0 / 3.0, 0.8,      1.0,     16.0 / 9.0,
                                   3.0, 1.0 / 3.0, 1.0 / 37, 41.0 / 3};

TEST(AjustarPagina, ProporcaoVaoUnicoBlocoCentradoEmTodoModeloEFormato) {
    // one to four photographs on every template, gutters of 0, 4 and 12 mm,
    // with and without a proof's caption bands, on A4 landscape
    std::uint64_t x = 0x9e3779b97f4a7c15ULL;
    // A small xorshift generator with a fixed start, so each run tests the same mixtures. The
    // state must not be zero, since it would then stay zero. It carries on from one template to
    // the next.
    const auto sorteio = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return FORMATOS[x % FORMATOS.size()];
    };
    for (const Template& t : catalog()) {
        const std::size_t n = t.slots().size();
        std::vector<std::vector<double>> misturas;
        // One photograph takes the nine formats and two take all 81 pairs. Three would need 729
        // mixtures and four 6561, so 60 are drawn instead.
        if (n == 1)
            for (double a : FORMATOS) misturas.push_back({a});
        else if (n == 2)
            for (double a : FORMATOS)
                for (double b : FORMATOS) misturas.push_back({a, b});
        else
            for (int k = 0; k < 60; ++k) {
                std::vector<double> m;
                for (std::size_t i = 0; i < n; ++i) m.push_back(sorteio());
                misturas.push_back(m);
            }
        // Each mixture is fitted six times, with three gutters and two caption heights.
        for (const double mm : {0.0, 4.0, 12.0})
            for (const double legenda : {0.0, 13.0})
                for (const auto& m : misturas) {
                    std::string caso = t.id() + " " + std::to_string(mm) + " mm legenda " +
                                       std::to_string(legenda) + ":";
                    for (double r : m) caso += " " + std::to_string(r);
                    conferir(t, m, area_a4(mm, legenda), caso);
                }
    }
}

TEST(AjustarPagina, QualquerFormatoDePagina) {
    // square 30 × 30 cm, portrait 20 × 30, landscape 40 × 30
    const double cm = 10.0 * PONTOS_POR_MM;
    for (const auto& [w, h] :
         {std::pair{30 * cm, 30 * cm}, std::pair{20 * cm, 30 * cm}, std::pair{40 * cm, 30 * cm}})
        for (const Template& t : catalog()) {
            std::vector<double> razoes;
            // Stepping by 3 modulo 4 gives up to four slots different proportions, taken from the
            // first four formats. The id's length shifts the start: quad-grid has nine letters and
            // takes formats 1, 0, 3, 2.
            for (std::size_t i = 0; i < t.slots().size(); ++i)
                razoes.push_back(FORMATOS[(i * 3 + t.id().size()) % 4]);
            AreaPagina area{.largura = w, .altura = h, .margem = 30, .medianiz = 12, .legenda = 13};
            conferir(t, razoes, area,
                     t.id() + " em " + std::to_string(w) + " × " + std::to_string(h));
        }
}

TEST(AjustarPagina, NumaPaginaEmPeAsColunasPodemVirarFileiras) {
    // Three portraits and a landscape, the template's columns side by side: on A4
    // landscape the page is one of the template's own arrangements; on a 20 × 30 cm
    // page those rows would leave most of it empty, and one turned on its side takes
    // clearly more of the page instead.
    const Template& t = template_por_id("quad-columns");
    const std::vector<double> razoes{2.0 / 3.0, 2.0 / 3.0, 1.5, 2.0 / 3.0};
    // the best cover the template's own arrangements reach, in any order
    const auto melhor_das_proprias = [&](const AreaPagina& area) {
        // Tries each order on each of the template's own arrangements, to have a best cover that
        // does not come from the choice made by `ajustar_pagina`.
        double melhor = 0.0;
        // Must start in ascending order, since next_permutation stops after the last ordering;
        // from here it passes through all 24.
        std::vector<std::size_t> ordem{0, 1, 2, 3};
        do {
            std::vector<double> r;
            for (std::size_t k : ordem) r.push_back(razoes[k]);
            for (const Arvore& a : familia_do_modelo(t).arvores)
                if (const auto lugares = encaixar_arvore(a, r, area.viva(), area.medianiz, 0.0)) {
                    // An arrangement that yields no places is passed over. Cover is the area of
                    // the photographs over that of the live area, without gutters.
                    double soma = 0.0;
                    for (const Slot& s : *lugares) soma += s.rect.width() * s.rect.height();
                    melhor = std::max(melhor, soma / (area.viva().width() * area.viva().height()));
                }
        } while (std::next_permutation(ordem.begin(), ordem.end()));
        return melhor;
    };
    const AreaPagina a4 = area_a4(4);
    // On A4 landscape the page's family has as many arrangements as the template's own, so nothing
    // has been turned.
    EXPECT_EQ(familia_da_pagina(t, a4).arvores.size(), familia_do_modelo(t).arvores.size());
    EXPECT_LE(ajustar_pagina(t, razoes, a4).cobertura, melhor_das_proprias(a4) + 1e-9);

    const double cm = 10.0 * PONTOS_POR_MM;
    const AreaPagina em_pe{
        .largura = 20 * cm, .altura = 30 * cm, .margem = 10 * PONTOS_POR_MM, .medianiz = 11.34};
    EXPECT_GT(familia_da_pagina(t, em_pe).arvores.size(), familia_do_modelo(t).arvores.size());
    // A turned arrangement has to win by a clear margin, here more than 12 per cent over the best
    // of the template's own.
    EXPECT_GT(ajustar_pagina(t, razoes, em_pe).cobertura, 1.12 * melhor_das_proprias(em_pe));
}

TEST(AjustarPagina, DestaqueMaiorEArejadasComRespiro) {
    const AreaPagina area = area_a4(4);
    const std::vector<double> comuns{1.5, 2.0 / 3.0, 0.8, 1.0};
    for (const char* id :
         {"quad-left-feature", "quad-top-feature", "trio-left-feature", "trio-top-feature"}) {
        const Template& t = template_por_id(id);
        for (double a : comuns)
            for (double b : comuns)
                for (double c : comuns) {
                    // Four proportions are written and cut to the number of slots, so a trio drops
                    // the final 1.5.
                    std::vector<double> razoes{a, b, c, 1.5};
                    razoes.resize(t.slots().size());
                    const PaginaAjustada p = ajustar_pagina(t, razoes, area);
                    const auto area_de = [&](std::size_t k) {
                        return p.lugares[k].rect.width() * p.lugares[k].rect.height();
                    };
                    // The lead is the photograph drawn first, which need not be the first in the
                    // input. The others may equal its area but not exceed it.
                    const std::size_t lider = p.ordem[0];
                    for (std::size_t k = 0; k < razoes.size(); ++k)
                        EXPECT_GE(area_de(lider) * (1 + 1e-9), area_de(k))
                            << id << " " << a << " " << b << " " << c;
                }
    }
    // the asymmetric pair puts the wider photograph in the lead's cell
    const PaginaAjustada par =
        ajustar_pagina(template_por_id("pair-asymmetric-left"), {2.0 / 3.0, 1.5}, area);
    EXPECT_EQ(par.ordem, (std::vector<std::size_t>{1, 0}));
    // an airy page leaves more paper than the balanced one of the same photograph
    const double arejada =
        ajustar_pagina(template_por_id("single-landscape"), {1.5}, area).cobertura;
    const double cheia = ajustar_pagina(template_por_id("single-full"), {1.5}, area).cobertura;
    const double f = familia_do_modelo(template_por_id("single-landscape")).preenchimento;
    EXPECT_LT(f, 1.0);
    // The fill scales width and height alike, so the areas stand as its square: a fill of 0.9
    // would leave 0.81 of the cover.
    EXPECT_NEAR(arejada / cheia, f * f, 1e-9);
    // but a panorama spans the live area on its page of its own
    const Rect viva = area.viva();
    // 3.2 is wide enough to count as a panorama, so the fill below 1 that this template has just
    // shown does not apply.
    const Rect pano =
        ajustar_pagina(template_por_id("single-landscape"), {3.2}, area).lugares[0].rect;
    EXPECT_NEAR(pano.width(), viva.width(), 1e-9);
    const Rect vertical =
        ajustar_pagina(template_por_id("single-portrait"), {0.3}, area).lugares[0].rect;
    EXPECT_NEAR(vertical.height(), viva.height(), 1e-9);
}

TEST(AjustarPagina, OrdemDaPaginaFicaSalvoGanhoClaro) {
    const AreaPagina area = area_a4(4);
    // a landscape in a column meant for portraits shares a column with its neighbour
    const Template& colunas = template_por_id("quad-columns");
    const PaginaAjustada p = ajustar_pagina(colunas, {2.0 / 3.0, 1.5, 1.5, 2.0 / 3.0}, area);
    EXPECT_EQ(p.ordem, (std::vector<std::size_t>{0, 1, 2, 3}));
    // Equal widths, and the third photograph starting below the second, show that the two
    // landscapes are stacked in one column.
    EXPECT_NEAR(p.lugares[1].rect.width(), p.lugares[2].rect.width(), 1e-9);
    EXPECT_GT(p.lugares[2].rect.y(), p.lugares[1].rect.bottom());
    // four equal photographs keep their order in the template's own arrangement
    const PaginaAjustada grade =
        ajustar_pagina(template_por_id("quad-grid"), {1.5, 1.5, 1.5, 1.5}, area);
    EXPECT_EQ(grade.ordem, (std::vector<std::size_t>{0, 1, 2, 3}));
    // The first two share a row and the third starts the next, as in a grid read from left to
    // right.
    EXPECT_NEAR(grade.lugares[0].rect.y(), grade.lugares[1].rect.y(), 1e-9);
    EXPECT_GT(grade.lugares[2].rect.y(), grade.lugares[0].rect.bottom());
}

TEST(AjustarPagina, ContagemOuProporcaoInvalidaEContrato) {
    const Template& t = template_por_id("pair-portraits");
    EXPECT_THROW(ajustar_pagina(t, {1.0}, area_a4(4)), ErroContrato);
    // The first proportion is valid each time, so the throw can only come from the second.
    for (double r : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)})
        EXPECT_THROW(ajustar_pagina(t, {1.0, r}, area_a4(4)), ErroContrato) << r;
}

TEST(DiagramarPagina, CatalogoContemCadaFotoNoSeuSlot) {
    // the catalogue's 2:3 portrait on "single-full" in a proof, as before fitted pages
    AjusteDoLivro catalogo{.modo = ModoDiagramacao::catalogo, .area = area_a4(4)};
    const auto lugares =
        diagramar_pagina(template_por_id("single-full"), Modo::prova, {2.0 / 3.0}, catalogo);
    // The photograph is centred across the page: 503.01 × 2/3 is a width of 335.34, and 253.27
    // plus half of that is 420.94, half of 841.89.
    EXPECT_NEAR(lugares[0].rect.x(), 253.27, 0.01);
    EXPECT_NEAR(lugares[0].rect.height(), 503.01, 0.01);
    EXPECT_NEAR(lugares[0].caption.y(), 535.75, 0.01);
    // Only the mode changes, so a difference in the result comes from the layout and not from the
    // page area.
    AjusteDoLivro ajustada = catalogo;
    ajustada.modo = ModoDiagramacao::ajustada;
    EXPECT_EQ(
        diagramar_pagina(template_por_id("single-full"), Modo::prova, {2.0 / 3.0}, ajustada)
            .front()
            .rect,
        ajustar_pagina(template_por_id("single-full"), {2.0 / 3.0}, ajustada.area).lugares[0].rect);
}

TEST(ArranjosDaPagina, DistintosMelhorPrimeiroCadaUmDesenhadoComoE) {
    const AreaPagina area = area_a4(4);
    const Template& t = template_por_id("quad-grid");
    const std::vector<double> razoes{1.5, 2.0 / 3.0, 1.5, 1.0};
    const auto arranjos = arranjos_da_pagina(t, razoes, area, 3);
    // The first two arrangements are compared at the end, so there must be at least two.
    ASSERT_GE(arranjos.size(), 2u);
    EXPECT_LE(arranjos.size(), 3u);
    // Starts above any possible cover, which is a fraction of the live area, so the first
    // arrangement always passes.
    double anterior = 2.0;
    for (const auto& ordem : arranjos) {
        std::vector<double> na_ordem;
        for (std::size_t k : ordem) na_ordem.push_back(razoes[k]);
        const PaginaAjustada p = ajustar_pagina(t, na_ordem, area);
        // Each arrangement, once its order is applied, must be drawn as it stands. If the fit
        // rearranged it again, choosing it would show another page.
        EXPECT_EQ(p.ordem, (std::vector<std::size_t>{0, 1, 2, 3}));
        EXPECT_LE(p.cobertura, anterior + 1e-12);
        anterior = p.cobertura;
    }
    EXPECT_NE(arranjos[0], arranjos[1]);
    // one photograph has one arrangement
    EXPECT_EQ(arranjos_da_pagina(template_por_id("single-full"), {1.5}, area).size(), 1u);
}

}  // namespace
}  // namespace orvela
