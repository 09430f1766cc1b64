/*
 * Checks how a book size written as text becomes a pair of sides in millimetres, gets a canonical
 * name back, and turns into a page size in points. Text goes through formato_de_nome, whose empty
 * result means refusal; an accepted size must survive nome and a second parse unchanged. The tests
 * share no state, so their order does not matter.
 */
#include "orvela/paginas/formato.hpp"

#include <gtest/gtest.h>

namespace orvela {
namespace {

TEST(Formato, NomesFixosEPersonalizadosEmMilimetros) {
    const struct {
        const char* texto;
        FormatoLivro formato;
        // The canonical spelling: 21.5×30 comes back as 21,5x30, and 29,7x21 takes the fixed name
        // because it is also 297 × 210 mm.
        const char* nome;
    } casos[] = {
        {"a4-paisagem", {297, 210}, "a4-paisagem"},
        {"30x30", {300, 300}, "30x30"},
        {"20x30", {200, 300}, "20x30"},
        {" 40 x 30 ", {400, 300}, "40x30"},
        {"35X25", {350, 250}, "35x25"},
        {"21x29,7", {210, 297}, "21x29,7"},
        {"21.5×30", {215, 300}, "21,5x30"},  // the multiplication sign
        {"29,7x21", {297, 210}, "a4-paisagem"},
        {"10x20", {100, 200}, "10x20"},
        {"45x22,5", {450, 225}, "45x22,5"},
    };
    for (const auto& caso : casos) {
        const auto lido = formato_de_nome(caso.texto);
        ASSERT_TRUE(lido) << caso.texto;
        EXPECT_EQ(*lido, caso.formato) << caso.texto;
        EXPECT_EQ(nome(*lido), caso.nome) << caso.texto;
        EXPECT_EQ(formato_de_nome(nome(*lido)), lido) << caso.texto;
    }
    for (const auto& [nome_fixo, formato] : FORMATOS_LIVRO)
        EXPECT_EQ(formato_de_nome(nome_fixo), formato) << nome_fixo;
}

TEST(Formato, ForaDosLimitesOuMalEscritoNaoEFormato) {
    // 40x19,5 keeps both sides within 10 to 45 cm but exceeds 2:1 (400 / 195 ≈ 2.05), while
    // 45x22,5 above is exactly 2:1 and passes. 30x30,25 would need half a millimetre (302.5).
    for (const char* texto : {"", "a4", "A4-PAISAGEM", "30", "30x", "x30", "30x30x30", "9,9x20",
                              "46x30", "30x14,9", "40x19,5", "30x30,25", "30,x30", ",5x30",
                              "-30x30", "30 30", "trinta x trinta", "1000000x30"})
        EXPECT_FALSE(formato_de_nome(texto)) << '"' << texto << '"';
    EXPECT_FALSE(formato_valido({0, 0}));
    EXPECT_FALSE(formato_valido({500, 300}));
    EXPECT_TRUE(formato_valido(FORMATO_A4_PAISAGEM));
    EXPECT_NE(formatos_aceitos().find("a4-paisagem, 30x30, 25x25, 20x20, 30x20, 40x30, 20x30 ou "
                                      "LxA em centímetros (cada lado de 10 a 45"),
              std::string::npos)
        << formatos_aceitos();
}

TEST(Formato, TamanhoDaPaginaEmPontos) {
    const TamanhoPagina a4 = tamanho_da_pagina(FORMATO_A4_PAISAGEM);
    // Exact on purpose: 297 × 72 / 25.4 is about 841.8898, so an unrounded conversion would miss
    // the constant's 841.89.
    EXPECT_EQ(a4.largura, A4_PAISAGEM.largura);
    EXPECT_EQ(a4.altura, A4_PAISAGEM.altura);
    const TamanhoPagina quadrado = tamanho_da_pagina(*formato_de_nome("30x30"));
    EXPECT_NEAR(quadrado.largura, 850.394, 1e-3);
    EXPECT_NEAR(quadrado.altura, 850.394, 1e-3);
    const TamanhoPagina retrato = tamanho_da_pagina(*formato_de_nome("20x30"));
    EXPECT_NEAR(retrato.largura, 566.929, 1e-3);
    EXPECT_NEAR(retrato.altura, 850.394, 1e-3);
}

}  // namespace
}  // namespace orvela
