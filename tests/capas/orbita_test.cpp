/*
 * Pins the geometry and the masks of a cover that sets one to nine photographs as curved leaves
 * around a central title field. layout_orbita turns a canvas size and a photo count into slots,
 * each with pixel bounds and an outline, plus fields for title, logo and site. render_mask then
 * takes one slot and a canvas size and yields a grey image, opaque inside the leaf. The tests
 * follow that path, from rectangle arithmetic and the raw outline, through exact layouts and rules
 * held for every count, to single mask pixels. Bounds are in pixels but outlines stay in fractions
 * of the canvas, so an outline must be scaled by the same size that render_mask was given.
 */
#include "orvela/capas/orbita.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

// Looks the slot up by id, so a test does not depend on its position in the layout. An unknown id
// throws, which ends the test instead of letting it go on with the wrong slot.
const CurveSlot& slot_com_id(const CurveLayout& layout, const std::string& id) {
    for (const CurveSlot& s : layout.slots)
        if (s.id == id) return s;
    throw std::runtime_error("no slot " + id);
}

// Returns the message of the refusal, or an empty string when the layout is accepted. Both
// expected messages have text, so an accepted size fails the caller's comparison. The error code
// is checked here, once for all callers.
std::string mensagem_de_erro(int largura, int altura, int quantidade) {
    try {
        layout_orbita(largura, altura, quantidade);
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
        return e.what();
    }
    return "";
}

TEST(PixelRect, LadosAreaEIntersecao) {
    const PixelRect a{2, 3, 10, 20};
    // The right and bottom edges are exclusive: 2 + 10 = 12 is the first column past the
    // rectangle, which is why the pixel loops below compare with < right() and < bottom().
    EXPECT_EQ(a.right(), 12);
    EXPECT_EQ(a.bottom(), 23);
    EXPECT_EQ(a.area(), 200);
    // A negative side counts as empty: -4 by 5 gives 0, not -20. Overlap tests can therefore
    // compare the area with zero.
    EXPECT_EQ((PixelRect{0, 0, -4, 5}.area()), 0);

    struct Caso {
        PixelRect a, b, esperado;
    };
    // The first case by hand: x runs from max(0, 5) = 5 to min(10, 15) = 10 and y from 6 to
    // min(10, 16) = 10, so 5 by 4. The second swaps the operands to show that order does not
    // matter. A side is cut to zero on its own, so touching rectangles keep their height of 10 and
    // must be judged by area.
    const Caso casos[] = {
        {{0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}},
        {{5, 6, 10, 10}, {0, 0, 10, 10}, {5, 6, 5, 4}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        // disjoint: zero area, still placed at the larger origins
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        // touching edges share no pixel
        {{0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.a.intersection(c.b), c.esperado);
}

TEST(CaminhoFolha, NoventaESetePontosFechadosQueTocamOsQuatroLados) {
    // Origin and size, not two corners: the leaf must span x from 0.1 to 0.5 and y from 0.2 to
    // 0.7. Mirroring happens inside these bounds, so the four extremes stay the same for every
    // mirror pair.
    const Rect bounds(0.1, 0.2, 0.4, 0.5);
    for (bool mx : {false, true}) {
        for (bool my : {false, true}) {
            const auto caminho = leaf_path(bounds, mx, my);
            ASSERT_EQ(caminho.size(), 97u);
            // Exact equality on purpose: the last point repeats the first rather than landing near
            // it.
            EXPECT_EQ(caminho.front(), caminho.back());
            auto [minx, maxx] = std::minmax_element(caminho.begin(), caminho.end(),
                                                    [](auto& p, auto& q) { return p.x < q.x; });
            auto [miny, maxy] = std::minmax_element(caminho.begin(), caminho.end(),
                                                    [](auto& p, auto& q) { return p.y < q.y; });
            EXPECT_NEAR(minx->x, 0.1, 1e-12);
            EXPECT_NEAR(maxx->x, 0.5, 1e-12);
            EXPECT_NEAR(miny->y, 0.2, 1e-12);
            EXPECT_NEAR(maxy->y, 0.7, 1e-12);
        }
    }
    // The outline starts at local (0, 0.22); halfway along the first curve it is at
    // local (0.3425, 0.0425); the second curve starts at local (0.7, 0).
    const auto plano = leaf_path(Rect(0, 0, 1, 1), false, false);
    EXPECT_NEAR(plano[0].x, 0.0, 1e-12);
    EXPECT_NEAR(plano[0].y, 0.22, 1e-12);
    // Index 12 is halfway because each step along the first curve is one point and the second
    // curve starts at index 24. Changing the number of points per curve moves both indices and the
    // total of 97.
    EXPECT_NEAR(plano[12].x, 0.3425, 1e-12);
    EXPECT_NEAR(plano[12].y, 0.0425, 1e-12);
    EXPECT_NEAR(plano[24].x, 0.7, 1e-12);
    EXPECT_NEAR(plano[24].y, 0.0, 1e-12);
    // Mirrors reflect every point inside the bounds.
    const auto espelho = leaf_path(Rect(0, 0, 1, 1), true, true);
    // Points are compared index by index, so a mirrored outline must also keep its starting point
    // and its order, not just its shape.
    for (std::size_t i = 0; i < plano.size(); ++i) {
        EXPECT_NEAR(espelho[i].x, 1.0 - plano[i].x, 1e-12);
        EXPECT_NEAR(espelho[i].y, 1.0 - plano[i].y, 1e-12);
    }
}

TEST(LayoutOrbita, UmaFotoEmCapaDe1600x1131) {
    const CurveLayout layout = layout_orbita(1600, 1131, 1);
    ASSERT_EQ(layout.slots.size(), 1u);
    const CurveSlot& heroi = layout.slots[0];
    EXPECT_EQ(heroi.id, "hero_left");
    EXPECT_EQ(heroi.bounds, (PixelRect{32, 68, 528, 995}));
    EXPECT_EQ(heroi.preferred_focus, std::make_pair(0.46, 0.4));
    // The outline comes from the variant table unchanged, still in fractions; only the bounds were
    // turned into pixels.
    EXPECT_EQ(heroi.path, ORBIT_VARIANTS.at(1)[0].path);
    EXPECT_EQ(layout.identity_safe_rect, (PixelRect{608, 385, 384, 339}));
    EXPECT_EQ(layout.logo_rect, (PixelRect{64, 57, 288, 101}));
    // The hero leaf ends at x = 32 + 528 = 560, far left of this field's start at 1248. That is
    // why one photograph is the exception in the site check over all variants.
    EXPECT_EQ(layout.site_rect, (PixelRect{1248, 1018, 288, 56}));
}

TEST(LayoutOrbita, NoveFotosOrdemEFileiraDeBaixo) {
    const CurveLayout layout = layout_orbita(1600, 1131, 9);
    std::vector<std::string> ids;
    for (const CurveSlot& s : layout.slots) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "upper_left", "upper_center", "upper_right", "side_left", "side_right",
                       "lower_left", "lower_center_left", "lower_center_right", "lower_right"}));
    // The row is symmetric: margins of 32 at both page edges (1200 + 368 = 1568), gaps of 24, 32
    // and 24 between the leaves, and a shared bottom at 792 + 305 = 1097.
    EXPECT_EQ(slot_com_id(layout, "lower_left").bounds, (PixelRect{32, 792, 368, 305}));
    EXPECT_EQ(slot_com_id(layout, "lower_center_left").bounds, (PixelRect{424, 792, 360, 305}));
    EXPECT_EQ(slot_com_id(layout, "lower_center_right").bounds, (PixelRect{816, 792, 360, 305}));
    EXPECT_EQ(slot_com_id(layout, "lower_right").bounds, (PixelRect{1200, 792, 368, 305}));
}

TEST(LayoutOrbita, RecusaTelasEQuantidadesInvalidas) {
    const std::string formato = "A órbita exige dimensões positivas e de 1 a 9 fotografias.";
    const std::string minimo =
        "A órbita exige no mínimo 16×11 pixels para manter todas as fotos visíveis.";
    // The message is held by reference, so the two strings above must outlive the table.
    struct Caso {
        int largura, altura, quantidade;
        const std::string& mensagem;
    };
    // Upright canvases need 11×16, the minimum turned round, yet the message still names 16×11.
    // Sizes of zero or less are also below the minimum but must give the first message, so that
    // check has to come first.
    const Caso casos[] = {
        {16, 10, 1, minimo},      {15, 11, 1, minimo},       {15, 14, 9, minimo},
        {10, 16, 1, minimo},      {11, 15, 1, minimo},       {10, 11, 3, minimo},
        {1600, 1131, 0, formato}, {1600, 1131, 10, formato}, {1131, 1600, 0, formato},
        {0, -1, 1, formato},      {-5, -10, 1, formato},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(mensagem_de_erro(c.largura, c.altura, c.quantidade), c.mensagem)
            << c.largura << "x" << c.altura << " n=" << c.quantidade;
}

TEST(LayoutOrbita, PropriedadesDeTodasAsVariantes) {
    // A landscape page, a square one (the same table) and a portrait one (the table
    // turned on its side), each at its smallest and at a cover's size.
    const struct {
        int largura, altura, minima_largura, minima_altura;
    } telas[] = {{1600, 1131, 16, 11}, {1131, 1131, 16, 11}, {1131, 1600, 11, 16}};
    for (const auto& tela : telas)
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE(std::to_string(tela.largura) + "x" + std::to_string(tela.altura) +
                         " n=" + std::to_string(n));
            // At the smallest canvas every slot is still visible, the site field a line at most.
            const CurveLayout pequeno = layout_orbita(tela.minima_largura, tela.minima_altura, n);
            ASSERT_EQ(pequeno.slots.size(), static_cast<std::size_t>(n));
            for (const CurveSlot& s : pequeno.slots) {
                EXPECT_GT(s.bounds.width, 0) << s.id;
                EXPECT_GT(s.bounds.height, 0) << s.id;
            }
            // Rounding may leave the site field no height at all on so small a canvas, so zero is
            // accepted here.
            EXPECT_LE(pequeno.site_rect.height, 1);

            const CurveLayout layout = layout_orbita(tela.largura, tela.altura, n);
            std::set<std::string> ids;
            for (const CurveSlot& s : layout.slots) {
                ids.insert(s.id);
                EXPECT_EQ(s.path.size(), 97u);
                // Touching the title field is allowed; sharing a pixel with it is not, since a
                // photograph would then lie under the title.
                EXPECT_EQ(s.bounds.intersection(layout.identity_safe_rect).area(), 0) << s.id;
                EXPECT_GE(s.bounds.x, 0);
                EXPECT_GE(s.bounds.y, 0);
                EXPECT_LE(s.bounds.right(), tela.largura);
                EXPECT_LE(s.bounds.bottom(), tela.altura);
            }
            // The set drops repeats, so equal sizes mean unique ids. slot_com_id relies on this,
            // as it returns the first match.
            EXPECT_EQ(ids.size(), layout.slots.size());
            // The title's field is wider than a sixth of the page and holds a line.
            EXPECT_GT(layout.identity_safe_rect.width * 6, tela.largura);
            // Checked on the landscape page alone. There the first leaf overlaps the logo field
            // for every count but four.
            if (tela.largura > tela.altura) {
                EXPECT_EQ(layout.slots.front().bounds.intersection(layout.logo_rect).area() > 0,
                          n != 4);
            }
            // The slot furthest to the bottom right reaches into the site field.
            const CurveSlot& canto =
                *std::max_element(layout.slots.begin(), layout.slots.end(),
                                  [](const CurveSlot& a, const CurveSlot& b) {
                                      return a.bounds.right() + a.bounds.bottom() <
                                             b.bounds.right() + b.bounds.bottom();
                                  });
            // With nine photographs the corner leaf covers x 1200 to 1568 and y 792 to 1097, which
            // takes in the whole site field (1248 to 1536, 1018 to 1074). This overlap is what
            // makes the clearing in render_mask necessary.
            EXPECT_EQ(canto.bounds.intersection(layout.site_rect).area() > 0, n != 1) << canto.id;
        }
}

TEST(LayoutOrbita, EmPeAOrbitaDeitadaRefletidaNaDiagonal) {
    for (int n = 1; n <= 9; ++n) {
        const CurveLayout deitada = layout_orbita(1600, 1131, n);
        const CurveLayout em_pe = layout_orbita(1131, 1600, n);
        ASSERT_EQ(em_pe.slots.size(), deitada.slots.size());
        for (std::size_t i = 0; i < em_pe.slots.size(); ++i) {
            const CurveSlot& d = deitada.slots[i];
            const CurveSlot& p = em_pe.slots[i];
            // Reflection swaps x with y and width with height: lower_left at {32, 792, 368, 305}
            // becomes right_upper at {792, 32, 305, 368}. Slots are matched by index because their
            // ids change with the orientation.
            EXPECT_EQ(p.bounds,
                      (PixelRect{d.bounds.y, d.bounds.x, d.bounds.height, d.bounds.width}))
                << p.id;
            // Coordinates are swapped, not recomputed, so they must match exactly. The loop counts
            // on both outlines having the same length, which the test over all variants checks.
            for (std::size_t k = 0; k < p.path.size(); ++k)
                EXPECT_EQ(p.path[k], (PontoNormalizado{d.path[k].y, d.path[k].x}));
        }
    }
    // what stood left stands above, what stood below stands right
    std::vector<std::string> ids;
    for (const CurveSlot& s : layout_orbita(1131, 1600, 9).slots) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "left_upper", "left_center", "left_lower", "side_upper", "side_lower",
                       "right_upper", "right_center_upper", "right_center_lower", "right_lower"}));
}

// Signed distance in canvas pixels from a pixel centre to the slot's outline
// (positive inside).
class Contorno {
public:
    // Scales the outline to pixels without using render_mask, so the mask is judged against the
    // geometry and not against itself.
    Contorno(const CurveSlot& slot, int largura, int altura) {
        for (const PontoNormalizado& p : slot.path)
            pontos_.emplace_back(static_cast<float>(p.x * largura),
                                 static_cast<float>(p.y * altura));
    }
    double distancia(int x, int y) const {
        // The last argument asks for a distance instead of just a sign. The half pixel moves from
        // the pixel's corner to its centre.
        return cv::pointPolygonTest(pontos_, cv::Point2f(x + 0.5f, y + 0.5f), true);
    }

private:
    std::vector<cv::Point2f> pontos_;
};

TEST(RenderMask, FolhaDoCantoComSiteLimpo) {
    const int L = 1600, A = 1131;
    const CurveLayout layout = layout_orbita(L, A, 7);
    const CurveSlot& slot = slot_com_id(layout, "lower_right");
    const Imagem mascara = render_mask(slot, L, A);
    ASSERT_EQ(mascara.largura(), L);
    ASSERT_EQ(mascara.altura(), A);
    ASSERT_EQ(mascara.canais(), Canais::Cinza);

    const Contorno contorno(slot, L, A);
    const PixelRect& b = slot.bounds;
    const PixelRect& site = layout.site_rect;
    // Without an overlap the check for a cleared site field would pass without proving anything.
    ASSERT_GT(b.intersection(site).area(), 0);
    int intermediarios = 0;
    for (int y = 0; y < A; ++y) {
        for (int x = 0; x < L; ++x) {
            const int v = *mascara.pixel(x, y);
            const bool na_caixa = x >= b.x && x < b.right() && y >= b.y && y < b.bottom();
            const bool no_site =
                x >= site.x && x < site.right() && y >= site.y && y < site.bottom();
            // These pixels must be exactly zero, with no tolerance, even where the outline runs
            // along the edge of the box. ASSERT stops at the first bad pixel of some 1.8 million
            // instead of reporting each one.
            if (!na_caixa || no_site) {
                ASSERT_EQ(v, 0) << x << "," << y;
                continue;
            }
            // Near the site field the clearing itself is feathered; judge the leaf elsewhere.
            const bool perto_do_site =
                x >= site.x - 8 && x < site.right() + 8 && y >= site.y - 8 && y < site.bottom() + 8;
            if (perto_do_site) continue;
            const double d = contorno.distancia(x, y);
            // Pixels less than 4 from the outline are not held to a value, since smoothing may
            // give them any grey. They still count below as proof of a soft edge.
            if (d >= 4.0) {
                ASSERT_EQ(v, 255) << x << "," << y;
            }
            if (d <= -4.0) {
                ASSERT_EQ(v, 0) << x << "," << y;
            }
            if (v > 0 && v < 255) ++intermediarios;
        }
    }
    EXPECT_GT(intermediarios, 100);  // the edge is anti-aliased
}

TEST(RenderMask, SemSiteAFolhaFicaInteira) {
    // With no site line to keep clear, the corner leaf keeps its shape: no notch.
    const int L = 1600, A = 1131;
    const CurveLayout layout = layout_orbita(L, A, 7);
    const CurveSlot& slot = slot_com_id(layout, "lower_right");
    const Imagem com_site = render_mask(slot, L, A);
    const Imagem sem_site = render_mask(slot, L, A, false);
    const Contorno contorno(slot, L, A);
    const PixelRect& site = layout.site_rect;
    int dentro_da_folha = 0;
    for (int y = site.y; y < site.bottom(); ++y)
        for (int x = site.x; x < site.right(); ++x) {
            ASSERT_EQ(*com_site.pixel(x, y), 0);
            // The leaf need not fill the whole site field, so only pixels well inside its outline
            // are required to be opaque.
            if (contorno.distancia(x, y) >= 4.0) {
                ASSERT_EQ(*sem_site.pixel(x, y), 255) << x << "," << y;
                ++dentro_da_folha;
            }
        }
    // Guards against an empty check: if the leaf barely reached the field, the loop would have
    // tested almost nothing.
    EXPECT_GT(dentro_da_folha, 1000);
    // Away from the site field both masks agree.
    EXPECT_EQ(*com_site.pixel(slot.bounds.x + slot.bounds.width / 2,
                              slot.bounds.y + slot.bounds.height / 3),
              *sem_site.pixel(slot.bounds.x + slot.bounds.width / 2,
                              slot.bounds.y + slot.bounds.height / 3));
}

TEST(RenderMask, NadaVazaAlemDaCaixaDoSlot) {
    // A leaf touches its bounds, so the filter's spread beyond them must be cut off.
    const int L = 320, A = 226;
    // One and nine are the ends of the allowed range. The small canvas keeps a full scan of ten
    // masks cheap.
    for (int n : {1, 9}) {
        const CurveLayout layout = layout_orbita(L, A, n);
        for (const CurveSlot& slot : layout.slots) {
            const Imagem mascara = render_mask(slot, L, A);
            const PixelRect& b = slot.bounds;
            int maximo_fora = 0, maximo_dentro = 0;
            for (int y = 0; y < A; ++y)
                for (int x = 0; x < L; ++x) {
                    const bool dentro = x >= b.x && x < b.right() && y >= b.y && y < b.bottom();
                    // Binds to whichever maximum the pixel belongs to, so one pass over the image
                    // fills both.
                    int& m = dentro ? maximo_dentro : maximo_fora;
                    m = std::max(m, static_cast<int>(*mascara.pixel(x, y)));
                }
            EXPECT_EQ(maximo_fora, 0) << slot.id;
            // Cutting at the box and clearing the site must still leave some part of each leaf
            // fully opaque.
            EXPECT_EQ(maximo_dentro, 255) << slot.id;
        }
    }
}

TEST(RenderMask, TamanhosPequenosEInvalidos) {
    // The smallest landscape canvas with the most slots, so leaves are only a few pixels across.
    // Just the mask's size is checked, not its opacity.
    const CurveLayout minimo = layout_orbita(16, 11, 9);
    for (const CurveSlot& slot : minimo.slots) {
        const Imagem mascara = render_mask(slot, 16, 11);
        EXPECT_EQ(mascara.largura(), 16);
        EXPECT_EQ(mascara.altura(), 11);
    }
    // A slot of a larger layout on a smaller canvas is cut at the canvas edge.
    const CurveSlot& canto = slot_com_id(layout_orbita(1600, 1131, 9), "lower_right");
    EXPECT_EQ(render_mask(canto, 400, 300).largura(), 400);

    for (auto [l, a] : {std::pair{0, 10}, {10, 0}, {-3, 5}}) {
        try {
            render_mask(canto, l, a);
            // Reached only when nothing was thrown; without it an accepted size would pass
            // unnoticed.
            ADD_FAILURE() << l << "x" << a;
        } catch (const Erro& e) {
            EXPECT_STREQ(e.what(), "A máscara exige dimensões positivas.");
        }
    }
}

}  // namespace
}  // namespace orvela
