// An edit on the desk, with the real engine: the preview draws only the pages the
// edit changed (counted by the thumbnails the engine kept, one per page drawn),
// the grid gives new pictures only to those pages' cards and keeps every other
// card, and undo and redo draw nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <set>
#include <vector>

#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/plano.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace orvela {
namespace {

using teste::demo;
using teste::esperar;
using teste::paginas_novas;

TEST(PreviaIncremental, EdicaoDesfazerERefazerNaGradeSoRedesenhamOQueMudou) {
    teste::PastaTemporaria lugar;
    ui::MainWindow janela(nullptr, teste::lugares_em(lugar));
    ui::ControladorMesa& mesa = *janela.controlador();
    janela.show();
    const auto pronta = [&] { return mesa.preview_ready() && !mesa.is_busy(); };
    mesa.select_folder(demo());
    mesa.request_analysis();
    ASSERT_TRUE(esperar(pronta));
    const auto desenhadas = [&] {
        return mesa.caches()->paginas.miniaturas.estatisticas().guardados;
    };
    const BookPlan antes = mesa.project_state()->plan;
    ui::PreviewGrid& grade = *janela.preview_grid();
    ASSERT_EQ(grade.thumbnail_count(), static_cast<int>(antes.pages.size()) + 1);

    // A photograph of the last page of several leaves the book.
    const auto varias = std::find_if(antes.pages.rbegin(), antes.pages.rend(),
                                     [](const PagePlan& p) { return p.photo_ids.size() > 1; });
    ASSERT_NE(varias, antes.pages.rend());
    const int editada = varias->number;
    // The cards before it stay the very same widgets.
    std::vector<ui::LazyPageThumbnail*> cartoes;
    for (int n = 1; n < editada; ++n) cartoes.push_back(grade.card(n));

    const auto antes_da_edicao = desenhadas();
    ASSERT_TRUE(mesa.remover_foto(QString::fromStdString(varias->photo_ids.back())));
    ASSERT_TRUE(esperar(pronta));
    const BookPlan depois = mesa.project_state()->plan;
    const int novas = paginas_novas(antes, depois);
    ASSERT_GE(novas, 1);
    EXPECT_EQ(desenhadas() - antes_da_edicao, static_cast<std::uint64_t>(novas));
    // The cover's picture is a fresh one at every preview.
    EXPECT_EQ(grade.cartoes_refeitos(), novas + 1);
    for (int n = 1; n < editada; ++n) EXPECT_EQ(grade.card(n), cartoes[n - 1]) << n;
    EXPECT_EQ(grade.thumbnail_count(), static_cast<int>(depois.pages.size()) + 1);

    // Undo and redo put plans whose pages were all drawn: nothing is drawn again,
    // and only the cards of the pages that differ take other pictures.
    const auto antes_de_desfazer = desenhadas();
    mesa.desfazer();
    ASSERT_TRUE(esperar(pronta));
    EXPECT_EQ(mesa.project_state()->plan, antes);
    EXPECT_EQ(desenhadas(), antes_de_desfazer);
    EXPECT_EQ(grade.cartoes_refeitos(), paginas_novas(depois, antes) + 1);
    mesa.refazer();
    ASSERT_TRUE(esperar(pronta));
    EXPECT_EQ(mesa.project_state()->plan, depois);
    EXPECT_EQ(desenhadas(), antes_de_desfazer);
    EXPECT_EQ(grade.cartoes_refeitos(), novas + 1);
    for (int n = 1; n < editada; ++n) EXPECT_EQ(grade.card(n), cartoes[n - 1]) << n;
}

}  // namespace
}  // namespace orvela
