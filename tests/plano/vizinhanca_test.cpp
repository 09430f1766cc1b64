// What a page's other layouts depend on around it: a page keeps its text while its
// neighbours keep their layouts, and takes another when one of them changes.
#include <gtest/gtest.h>

#include "orvela/plano/ciclo_paginas.hpp"

namespace orvela {
namespace {

TEST(VizinhancaDaPagina, MudaComOsVizinhosENaoComAsFotosDeles) {
    const BookPlan plano{.seed = 1,
                         .mode = Modo::prova,
                         .pages = {{1, "single-full", {"a"}, PapelPagina::abertura},
                                   {2, "pair-portraits", {"b", "c"}, PapelPagina::sequencia},
                                   {3, "single-full", {"d"}, PapelPagina::fechamento}}};
    const std::string antes = vizinhanca_da_pagina(plano, 2);
    BookPlan outras_fotos = plano;
    outras_fotos.pages[2].photo_ids = {"e"};
    EXPECT_EQ(vizinhanca_da_pagina(outras_fotos, 2), antes);
    BookPlan outro_vizinho = plano;
    outro_vizinho.pages[0].template_id = "pair-portraits";
    outro_vizinho.pages[0].photo_ids = {"a", "f"};
    EXPECT_NE(vizinhanca_da_pagina(outro_vizinho, 2), antes);
    EXPECT_NE(vizinhanca_da_pagina(plano, 1), vizinhanca_da_pagina(plano, 3));
}

}  // namespace
}  // namespace orvela
