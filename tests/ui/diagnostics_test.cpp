/*
 * Feeds DiagnosticsPanel plans, failures and summaries, and reads back its texts through
 * leitura(). plano_com builds plans in which the number of photographs on each page is what
 * matters. State carries over between calls: set_summary replaces the figures a plan gave but
 * keeps the failure details from set_plan, so the order of the calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/diagnostics.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

// Pages holding the given numbers of photographs; photo ids repeat from `repetida`.
BookPlan plano_com(const std::vector<int>& fotos_por_pagina) {
    BookPlan plano{1, Modo::prova, {"/f/capa.jpg"}, {}};
    // Runs on from page to page, so every id is different: {1, 2} puts /f/0.jpg on page 1, and
    // /f/1.jpg and /f/2.jpg on page 2.
    int proxima = 0;
    for (std::size_t i = 0; i < fotos_por_pagina.size(); ++i) {
        PagePlan pagina{static_cast<int>(i) + 1, "t", {}, PapelPagina::sequencia};
        for (int f = 0; f < fotos_por_pagina[i]; ++f)
            pagina.photo_ids.push_back("/f/" + std::to_string(proxima++) + ".jpg");
        plano.pages.push_back(pagina);
    }
    return plano;
}

}  // namespace

TEST(Diagnostico, PlanoContaPaginasFotosDistintasEImpacto) {
    DiagnosticsPanel painel;
    EXPECT_EQ(painel.objectName(), QStringLiteral("diagnosticsPanel"));
    EXPECT_EQ(painel.minimumWidth(), 235);
    // Before any plan arrives the figure is a dash, not a zero.
    EXPECT_EQ(painel.leitura().paginas, QStringLiteral("—"));

    BookPlan plano = plano_com({1, 2, 1, 4});
    plano.pages[3].photo_ids[0] = plano.pages[0].photo_ids[0];  // one photograph on two pages
    painel.set_plan(plano);
    EXPECT_EQ(painel.leitura().paginas, QStringLiteral("4"));
    // The pages hold 1 + 2 + 1 + 4 = 8 ids, one of them used twice, which leaves 7 photographs.
    EXPECT_EQ(painel.leitura().fotos, QStringLiteral("7"));
    // Counts pages with a single photograph: the first and the third.
    EXPECT_EQ(painel.leitura().impacto, QStringLiteral("2"));
    EXPECT_EQ(painel.leitura().ordem, QStringLiteral("Calculada no projeto"));
    EXPECT_EQ(painel.leitura().resumo, QStringLiteral("A sequência está pronta para revisão."));
    EXPECT_EQ(painel.leitura().alertas, QStringLiteral("Nenhum alerta no momento."));
}

TEST(Diagnostico, FalhasListamTresELembramAsOutras) {
    DiagnosticsPanel painel;
    std::vector<Falha> falhas;
    for (int i = 1; i <= 5; ++i)
        falhas.emplace_back("IMG_" + std::to_string(i) + ".JPG", "corrompida " + std::to_string(i));
    // The count passed is 0 while five details follow; the details decide, as failed_count()
    // shows.
    painel.set_plan(plano_com({1}), 0, falhas);
    EXPECT_EQ(painel.failed_count(), 5);
    EXPECT_EQ(painel.leitura().resumo, QStringLiteral("5 fotografia(s) precisam de atenção."));
    // The visible text gives three names with a general reason and sums up the rest, 5 - 3 = 2.
    // The tooltip keeps every name with its own reason.
    EXPECT_EQ(painel.leitura().alertas,
              QStringLiteral("IMG_1.JPG — não pôde ser lida\nIMG_2.JPG — não pôde ser lida\n"
                             "IMG_3.JPG — não pôde ser lida\ne mais 2 fotografia(s)"));
    EXPECT_EQ(
        painel.leitura().alertas_dica,
        QStringLiteral("IMG_1.JPG: corrompida 1\nIMG_2.JPG: corrompida 2\nIMG_3.JPG: corrompida 3\n"
                       "IMG_4.JPG: corrompida 4\nIMG_5.JPG: corrompida 5"));

    falhas.resize(3);  // exactly three: no "e mais" line
    painel.set_plan(plano_com({1}), 0, falhas);
    EXPECT_FALSE(painel.leitura().alertas.contains(QStringLiteral("e mais")));

    painel.set_plan(plano_com({1}), 2);  // a count without details
    EXPECT_EQ(painel.leitura().resumo, QStringLiteral("2 fotografia(s) precisam de atenção."));
    EXPECT_EQ(painel.leitura().alertas,
              QStringLiteral("Confira os arquivos que não puderam ser lidos e tente novamente."));
    // The earlier details must not survive a plan that comes without any.
    EXPECT_TRUE(painel.leitura().alertas_dica.isEmpty());
}

TEST(Diagnostico, ResumoComPercentualArredondadoParaOPar) {
    DiagnosticsPanel painel;
    // Leaves one failure detail in the panel, so that the test can see set_summary keep it.
    painel.set_plan(plano_com({1}), 0, {{"a.jpg", "x"}});
    DiagnosticSummary resumo;
    resumo.valid_count = 40;
    resumo.failed_count = 3;
    resumo.page_count = 12;
    resumo.distribution = {{2, 5}, {4, 3}};
    resumo.warnings = {"Álbum longo.", "Fotos fracas."};
    // The two halves set rounding to even apart from rounding up: 87.5 goes to 88, but 86.5 goes
    // to 86 and not 87.
    const std::vector<std::pair<double, QString>> casos{
        {87.5, "88%"}, {86.5, "86%"}, {100.0, "100%"}, {0.4, "0%"}, {66.6, "67%"}};
    for (const auto& [percentual, texto] : casos) {
        resumo.preserved_order_percent = percentual;
        painel.set_summary(resumo);
        EXPECT_EQ(painel.leitura().ordem, texto) << percentual;
    }
    EXPECT_EQ(painel.leitura().resumo, QStringLiteral("40 válidas · 3 com problema"));
    EXPECT_EQ(painel.leitura().paginas, QStringLiteral("12"));
    EXPECT_EQ(painel.leitura().fotos, QStringLiteral("40"));
    EXPECT_EQ(painel.leitura().impacto, QStringLiteral("0"));  // no single-photo pages
    EXPECT_EQ(painel.leitura().alertas, QStringLiteral("Álbum longo.\n\nFotos fracas."));
    EXPECT_EQ(painel.leitura().alertas_dica, QStringLiteral("a.jpg: x"));  // left as it was
    // The figure is the summary's 3, not the single detail kept from the plan.
    EXPECT_EQ(painel.failed_count(), 3);
    resumo.warnings.clear();
    painel.set_summary(resumo);
    EXPECT_EQ(painel.leitura().alertas, QStringLiteral("Nenhum alerta no momento."));
}
