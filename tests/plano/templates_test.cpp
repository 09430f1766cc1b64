#include "orvela/plano/templates.hpp"
#include "orvela/plano/templates_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

std::vector<std::string> ids(const std::vector<Template>& ts) {
    std::vector<std::string> r;
    for (const auto& t : ts) r.push_back(t.id());
    return r;
}

// Keeps catalogue order, so the table test below checks the order of the results as well as their
// membership.
std::vector<std::string> com_slots(const std::vector<Template>& ts, std::size_t n) {
    std::vector<std::string> r;
    for (const auto& t : ts)
        if (t.slots().size() == n) r.push_back(t.id());
    return r;
}

void esperar_rect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-12);
    EXPECT_NEAR(r.y(), y, 1e-12);
    EXPECT_NEAR(r.width(), w, 1e-12);
    EXPECT_NEAR(r.height(), h, 1e-12);
}

TEST(FitContain, CentraNaProporcao) {
    const Rect caixa(0, 0, 0.4, 0.2);
    // The box has ratio 2. A narrower 1.5 is limited by height: width 0.2 * 1.5 = 0.3, and the
    // spare 0.1 is split into 0.05 on each side. A wider 3 is limited by width and centred
    // vertically instead.
    esperar_rect(fit_contain(caixa, 1.5), 0.05, 0, 0.3, 0.2);
    esperar_rect(fit_contain(caixa, 3), 0, 0.2 / 3 / 2, 0.4, 0.4 / 3);
    esperar_rect(fit_contain(caixa, 2), 0, 0, 0.4, 0.2);
    // any unit, offset bounds
    esperar_rect(fit_contain(Rect(10, 20, 100, 100), 0.5), 35, 20, 50, 100);
}

TEST(FitContain, RazaoInvalidaECaixaSemArea) {
    // NaN is listed because it compares false with everything, so a plain test for r <= 0 would
    // let it through.
    for (double r : {0.0, -1.0, std::nan("")}) {
        try {
            fit_contain(Rect(0, 0, 1, 1), r);
            // Records the failure without leaving the test, so the remaining ratios are still
            // tried.
            ADD_FAILURE() << "ratio " << r << " accepted";
        } catch (const ErroContrato&) {
        }
    }
    // A box without area is not an error, unlike a bad ratio. The result collapses to zero size at
    // the box's own corner and is not centred, even where one side is 0.5 long.
    EXPECT_EQ(fit_contain(Rect(0.3, 0.4, 0.5, 0), 1.5), Rect(0.3, 0.4, 0, 0));
    EXPECT_EQ(fit_contain(Rect(0.3, 0.4, 0, 0.5), 1.5), Rect(0.3, 0.4, 0, 0));
}

TEST(Catalogo, OrdemNumerosIrregularesEBusca) {
    const auto& c = catalog();
    ASSERT_EQ(c.size(), 17u);
    EXPECT_EQ(ids(c), (std::vector<std::string>{
                          "single-portrait", "single-landscape", "single-full",
                          "single-square-framed", "pair-portraits", "pair-landscapes",
                          "pair-squares", "pair-asymmetric-left", "pair-asymmetric-right",
                          "pair-breathing", "trio-left-feature", "trio-top-feature", "trio-row",
                          "quad-grid", "quad-left-feature", "quad-top-feature", "quad-columns"}));
    EXPECT_EQ(&catalog(), &c);  // created once
    EXPECT_NEAR(template_por_id("pair-asymmetric-right").slots()[1].rect.right(), 0.95, 1e-12);
    EXPECT_NEAR(template_por_id("pair-asymmetric-left").slots()[1].rect.right(), 0.94, 1e-12);
    const auto& colunas = template_por_id("quad-columns").slots();
    EXPECT_NEAR(colunas[3].rect.right(), 0.93, 1e-12);
    EXPECT_NEAR(colunas[1].rect.x() - colunas[0].rect.right(), 0.035, 1e-12);
    EXPECT_NEAR(colunas[2].rect.x() - colunas[1].rect.right(), 0.02, 1e-12);
    EXPECT_EQ(template_por_id("quad-grid").density_class(), "dense");
    EXPECT_DOUBLE_EQ(template_por_id("single-square-framed").hierarchy_weight(), 0.85);
    EXPECT_EQ(buscar_template("cover"), nullptr);
    try {
        template_por_id("cover");
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::plano_invalido);
        EXPECT_STREQ(e.what(), "Diagramação desconhecida: cover.");
    }
}

TEST(Catalogo, TodoTemplateResolveNosDoisModos) {
    for (const Template& t : catalog()) {
        for (const Slot& s : t.slots()) EXPECT_TRUE(s.caption.vazio()) << t.id();
        const Template livro = t.resolve(Modo::fotolivro);
        // Photo book mode must change nothing, which holds as long as the catalogue's captions
        // start out empty.
        EXPECT_EQ(livro, t) << t.id();
        const Template prova = t.resolve(Modo::prova);
        // Must stop the test on a mismatch, because the loop indexes both slot lists with the same
        // i.
        ASSERT_EQ(prova.slots().size(), t.slots().size());
        for (std::size_t i = 0; i < t.slots().size(); ++i) {
            const Slot& s = prova.slots()[i];
            // The full 0.045 is required for every slot, so a catalogue photo too low to give that
            // much fails here. The caption ends where the original photo ended, which shows it is
            // cut from inside the slot.
            EXPECT_NEAR(s.caption.height(), 0.045, 1e-12) << t.id();
            EXPECT_NEAR(s.caption.bottom(), t.slots()[i].rect.bottom(), 1e-12) << t.id();
        }
    }
}

TEST(CompatibleTemplates, TabelaPorOrientacaoEContagem) {
    using V = std::vector<std::string>;
    const std::map<std::string, std::map<std::size_t, V>> tabela = {
        {"portrait",
         {{1, {"single-portrait", "single-full"}},
          {2,
           {"pair-portraits", "pair-asymmetric-left", "pair-asymmetric-right", "pair-breathing"}},
          {4, {"quad-grid", "quad-left-feature", "quad-top-feature", "quad-columns"}}}},
        {"landscape",
         {{1, {"single-landscape", "single-full"}},
          {2,
           {"pair-landscapes", "pair-asymmetric-left", "pair-asymmetric-right", "pair-breathing"}},
          {4, {"quad-grid", "quad-left-feature", "quad-top-feature"}}}},
        {"square",
         {{1, {"single-full", "single-square-framed"}}, {2, {"pair-squares"}}, {4, {"quad-grid"}}}},
        {"mixed",
         {{1, {}},
          {2, {"pair-asymmetric-left", "pair-asymmetric-right", "pair-breathing"}},
          {4, {"quad-grid", "quad-left-feature", "quad-top-feature", "quad-columns"}}}},
    };
    for (const auto& [orientacao, por_contagem] : tabela)
        for (const auto& [n, esperados] : por_contagem)
            EXPECT_EQ(com_slots(compatible_templates(orientacao), n), esperados)
                << orientacao << " " << n;
}

TEST(CompatibleTemplates, AnteriorExcluidoEOrientacaoDoGrupo) {
    EXPECT_EQ(
        ids(compatible_templates("square", "pair-squares")),
        (std::vector<std::string>{"single-full", "single-square-framed", "trio-row", "quad-grid"}));
    // members that disagree make a mixed group
    EXPECT_EQ(orientacao_do_grupo(std::vector<std::string>{"portrait", "landscape"}), "mixed");
    EXPECT_EQ(orientacao_do_grupo(std::vector<std::string>{"square", "square"}), "square");
    EXPECT_EQ(orientacao_do_grupo(std::vector<std::string>{}), std::nullopt);
    EXPECT_EQ(orientacao_do_grupo(std::string("landscape")), "landscape");
    const auto mistos =
        ids(compatible_templates(std::vector<std::string>{"portrait", "landscape"}));
    for (const char* recusado : {"single-full", "pair-portraits"})
        EXPECT_EQ(std::find(mistos.begin(), mistos.end(), recusado), mistos.end()) << recusado;
    // no orientation: only the previous page's template goes
    EXPECT_EQ(compatible_templates(std::nullopt, "quad-grid").size(), 16u);
    EXPECT_EQ(compatible_templates(std::nullopt).size(), 17u);
}

}  // namespace
}  // namespace orvela
