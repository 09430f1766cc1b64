/*
 * Checks how a cover title is broken into lines and sized, using a made-up character width so the
 * expected results can be worked out by hand. The helper builds the rule, compor_titulo turns
 * title and rule into lines plus a size or into no value, and the last test covers the character
 * limit quoted in the refusal.
 */
#include "orvela/paginas/regra_titulo.hpp"

#include <gtest/gtest.h>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {
namespace {

// Every character half the size wide; lines up to 100 wide; sizes 20, 15, 10.
RegraTitulo regra(bool duas_linhas = true) {
    RegraTitulo r;
    r.tamanhos = {20, 15, 10};
    r.largura = 100;
    r.medir = [](std::string_view linha, double tamanho) {
        return static_cast<double>(caracteres_utf8(linha).size()) * tamanho / 2;
    };
    if (!duas_linhas) r.cabe_altura = [](int linhas, double) { return linhas == 1; };
    return r;
}

TEST(RegraTitulo, UmaLinhaDuasEquilibradasMenorOuNada) {
    struct Caso {
        const char* nome;
        std::string titulo;
        bool duas_linhas;
        std::vector<std::string> linhas;
        double tamanho;
    };
    const std::vector<Caso> casos{
        {"fits on one line", "  Ana e Rui  ", true, {"Ana e Rui"}, 20},
        {"two balanced lines before a smaller size",
         "Ensaio de Ana e Rui",
         true,
         {"Ensaio de", "Ana e Rui"},
         20},
        {"one word only shrinks", "Fotografias", true, {"Fotografias"}, 15},
        {"no room for two lines: shrinks",
         "Ensaio de Ana e Rui",
         false,
         {"Ensaio de Ana e Rui"},
         10},
        {"blank", "   ", true, {}, 0},
    };
    // A line holds 10 characters at size 20, 13 at 15 and 20 at 10. The 19-character title splits
    // into 9 + 9 at size 20, or drops to size 10 (95 wide) when two lines are refused. A blank
    // title still yields a value, with no lines and size 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto composto = compor_titulo(c.titulo, regra(c.duas_linhas));
        ASSERT_TRUE(composto);
        EXPECT_EQ(composto->linhas, c.linhas);
        EXPECT_EQ(composto->tamanho, c.tamanho);
    }
    EXPECT_FALSE(compor_titulo(std::string(21, 'x'), regra()));
}

TEST(RegraTitulo, RecusaDizQuantoCabeDesteTitulo) {
    // 20 characters fit on one line at the floor; with a space, two lines hold more.
    EXPECT_EQ(caracteres_que_cabem(
                  std::string(30, 'x'),
                  [](std::string_view t) { return compor_titulo(t, regra()).has_value(); }),
              20u);
    try {
        // The 40 x's cannot be broken, so the limit is "Élan", the space and 20 x's: 4 + 1 + 20 =
        // 25. É counts as one character, giving 45 and not 46.
        exigir_titulo("Élan " + std::string(40, 'x'), regra());
        ADD_FAILURE() << "no refusal";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(),
                     "O título da capa não cabe: tem 45 caracteres, e esta capa comporta até 25. "
                     "Abrevie o título antes de exportar.");
    }
}

}  // namespace
}  // namespace orvela
