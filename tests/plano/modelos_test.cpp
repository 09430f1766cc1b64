#include "orvela/plano/modelos.hpp"

#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

Template um_slot(Rect rect, Rect legenda = Rect()) {
    return Template("t", {Slot{rect, legenda}}, {"portrait"}, 1.0, "airy");
}

// Only Erro is caught, so an exception of another type escapes to the calling test and fails it.
std::string mensagem_ao_construir(const std::function<void()>& construir) {
    try {
        construir();
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::plano_invalido);
        return e.what();
    }
    return "";
}

TEST(Rect, VazioValidoENegativoRecusado) {
    Rect vazio(0, 0, 0, 0);
    EXPECT_EQ(vazio, Rect());
    EXPECT_TRUE(vazio.vazio());
    EXPECT_EQ(mensagem_ao_construir([] { Rect(0, 0, -0.1, 0.2); }),
              "Retângulo com largura ou altura negativa.");
    EXPECT_EQ(mensagem_ao_construir([] { Rect(0, 0, 0.1, -0.2); }),
              "Retângulo com largura ou altura negativa.");
    Rect r(0.1, 0.2, 0.3, 0.4);
    EXPECT_DOUBLE_EQ(r.right(), 0.4);
    // The sum 0.2 + 0.4 is not exactly 0.6 in doubles, hence the long literal.
    EXPECT_DOUBLE_EQ(r.bottom(), 0.6000000000000001);
}

TEST(Template, ValidacoesNaOrdem) {
    const Slot bom{Rect(0.1, 0.1, 0.3, 0.3), Rect()};
    struct Caso {
        std::function<void()> construir;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[&] {
             Template("t", {bom, bom, bom, bom, bom}, {"portrait"}, 1, "airy");
         },
         "Uma diagramação deve ter de uma a quatro fotos."},
        {[&] { Template("t", {}, {"portrait"}, 1, "airy"); },
         "Uma diagramação deve ter de uma a quatro fotos."},
        {[&] { Template("t", {bom}, {}, 1, "airy"); },
         "Uma diagramação deve aceitar ao menos uma orientação."},
        {[&] { Template("t", {bom}, {"portrait"}, 1, "loose"); },
         "Densidade de diagramação desconhecida."},
        {[] { um_slot(Rect(1.1, 0, 0.1, 0.1)); },
         "A posição de uma foto na página deve ficar entre 0 e 1."},
        {[] { um_slot(Rect(0.1, 0.1, 0, 0.1)); },
         "A largura e a altura de uma foto na página devem ser positivas."},
        {[] { um_slot(Rect(0.6, 0.1, 0.5, 0.1)); }, "Uma foto sai da página."},
        {[] { um_slot(Rect(0.1, 0.1, 0.2, 0.2), Rect(0.1, -0.1, 0.2, 0.05)); },
         "A posição de uma legenda deve ficar entre 0 e 1."},
        {[] { um_slot(Rect(0.1, 0.1, 0.2, 0.2), Rect(0.1, 0.3, 0.2, 0)); },
         "Uma legenda deve ter largura e altura positivas, ou nenhuma das duas."},
        {[] { um_slot(Rect(0.1, 0.1, 0.2, 0.2), Rect(0.9, 0.3, 0.2, 0.05)); },
         "Uma legenda sai da página."},
    };
    for (const auto& caso : casos) EXPECT_EQ(mensagem_ao_construir(caso.construir), caso.mensagem);
    // two and four slots are fine
    EXPECT_NO_THROW(Template("t", {bom, bom, bom, bom}, {"mixed"}, 1, "dense"));
}

TEST(Template, ResolvePorModo) {
    const Template base = um_slot(Rect(0.33, 0.055, 0.34, 0.89));
    const Template prova = base.resolve(Modo::prova);
    const Slot& s = prova.slots().at(0);
    EXPECT_DOUBLE_EQ(s.rect.x(), 0.33);
    EXPECT_DOUBLE_EQ(s.rect.y(), 0.055);
    EXPECT_DOUBLE_EQ(s.rect.width(), 0.34);
    // The caption strip of 0.045 is taken from the bottom of the photo: 0.89 - 0.045 = 0.845, and
    // the caption starts at 0.055 + 0.845 = 0.9.
    EXPECT_NEAR(s.rect.height(), 0.845, 1e-12);
    EXPECT_NEAR(s.caption.y(), 0.9, 1e-12);
    EXPECT_NEAR(s.caption.height(), 0.045, 1e-12);
    EXPECT_DOUBLE_EQ(s.caption.x(), 0.33);
    EXPECT_DOUBLE_EQ(s.caption.width(), 0.34);
    EXPECT_EQ(prova.id(), base.id());
    EXPECT_EQ(base.slots()[0].caption, Rect());  // the receiver is unchanged

    const Template livro = base.resolve(Modo::fotolivro);
    EXPECT_EQ(livro.slots()[0].rect, Rect(0.33, 0.055, 0.34, 0.89));
    EXPECT_EQ(livro.slots()[0].caption, Rect());

    // A low photo gives up less than 0.045: at height 0.1 the caption gets 0.022, which is 22% of
    // it.
    const Template baixo = um_slot(Rect(0.1, 0.1, 0.3, 0.1)).resolve(Modo::prova);
    EXPECT_NEAR(baixo.slots()[0].caption.height(), 0.022, 1e-12);

    // resolving twice carves a second caption out of the photo area
    const Template duas = prova.resolve(Modo::prova);
    // The height falls from 0.845 to 0.8, so resolve is not idempotent for proofs and should be
    // applied once per template.
    EXPECT_NEAR(duas.slots()[0].rect.height(), 0.8, 1e-12);
}

TEST(BookPlan, IgualdadeEHash) {
    auto plano = [] {
        return BookPlan{7,
                        Modo::prova,
                        {"a", "b"},
                        {PagePlan{1, "single-full", {"a"}, PapelPagina::abertura},
                         PagePlan{2, "duo", {"b", "c"}, PapelPagina::fechamento}}};
    };
    EXPECT_EQ(plano(), plano());
    std::unordered_set<BookPlan> planos{plano(), plano()};
    EXPECT_EQ(planos.size(), 1u);
    BookPlan outro = plano();
    outro.seed = 8;
    EXPECT_NE(outro, plano());

    std::unordered_map<PhotoInfo, int> por_foto;
    PhotoInfo foto{.id = "/x/a.jpg", .path = "/x/a.jpg", .label = "a", .width = 3, .height = 2};
    por_foto[foto] = 1;
    PhotoInfo mesma = foto;
    EXPECT_EQ(por_foto.at(mesma), 1);
    mesma.similarity_group = 0;
    EXPECT_EQ(por_foto.count(mesma), 0u);

    std::unordered_set<Template> modelos{um_slot(Rect(0.1, 0.1, 0.2, 0.2)),
                                         um_slot(Rect(0.1, 0.1, 0.2, 0.2))};
    EXPECT_EQ(modelos.size(), 1u);
}

}  // namespace
}  // namespace orvela
