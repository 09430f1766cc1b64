#include "orvela/paginas/folha_contato.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

using teste::imagens_desenhadas;
using teste::textos_desenhados;
using teste::winansi;

// The grid chosen for a count, orientation and proportion, before and after the
// rows are shrunk to the photographs.
struct CasoGrade {
    const char* nome;
    int por_pagina;
    bool paisagem;
    double proporcao;
    int colunas, linhas;
    double largura_celula, altura_celula;  // as chosen
    double altura_ajustada;                // after ajustar_ao_conteudo
    double y_ajustado;                     // top of the moved area
};

TEST(FolhaContato, GradesDosExemplos) {
    const CasoGrade casos[] = {
        // the photographs already fill the rows: nothing moves
        {"4 paisagem 3:2", 4, true, 1.5, 2, 2, 373.945, 224.64, 224.64, 76.0},
        // tall photographs in a portrait page: shorter rows, block centred
        {"6 retrato 2:3", 6, false, 2.0 / 3.0, 3, 2, 162.4267, 347.945, 248.64, 175.305},
        // one column of twelve would leave no room for the photographs
        {"12 paisagem 3:2", 12, true, 1.5, 4, 3, 179.9725, 144.4267, 136.6483, 87.6675},
        {"1 paisagem 3:2", 1, true, 1.5, 1, 1, 761.89, 465.28, 465.28, 76.0},
    };
    for (const CasoGrade& c : casos) {
        SCOPED_TRACE(c.nome);
        const AreaGrade area = area_util(c.paisagem ? A4_PAISAGEM : A4);
        const Grade g = melhor_grade(c.por_pagina, area.largura, area.altura, c.proporcao);
        EXPECT_EQ(g.colunas(), c.colunas);
        EXPECT_EQ(g.linhas(), c.linhas);
        EXPECT_NEAR(g.largura_celula(), c.largura_celula, 1e-3);
        EXPECT_NEAR(g.altura_celula(), c.altura_celula, 1e-3);
        EXPECT_DOUBLE_EQ(g.altura_legenda(), 19.0);

        const auto [ajustada, movida] = ajustar_ao_conteudo(g, area, c.proporcao);
        EXPECT_EQ(ajustada.colunas(), g.colunas());
        EXPECT_EQ(ajustada.linhas(), g.linhas());
        EXPECT_DOUBLE_EQ(ajustada.largura_celula(), g.largura_celula());
        EXPECT_NEAR(ajustada.altura_celula(), c.altura_ajustada, 1e-3);
        EXPECT_NEAR(movida.y, c.y_ajustado, 1e-3);
        EXPECT_DOUBLE_EQ(movida.altura, area.altura);
        EXPECT_DOUBLE_EQ(movida.x, area.x);
    }
}

TEST(FolhaContato, AreaUtilEMinimos) {
    EXPECT_EQ(area_util(A4_PAISAGEM), (AreaGrade{40.0, 76.0, 841.89 - 80.0, 595.28 - 76.0 - 54.0}));
    EXPECT_EQ(area_util(A4), (AreaGrade{40.0, 76.0, 595.28 - 80.0, 841.89 - 76.0 - 54.0}));

    // No grid leaves room for a photograph: one cell of the whole size.
    EXPECT_EQ(melhor_grade(3, 20.0, 30.0, 1.5), Grade(1, 1, 20.0, 30.0));
    // Without codes the caption band is the breathing space alone.
    const Grade sem_codigos = melhor_grade(4, 761.89, 465.28, 1.5, RESPIRO_CARTAO);
    EXPECT_DOUBLE_EQ(sem_codigos.altura_foto(), sem_codigos.altura_celula() - 14.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_ERRO(melhor_grade(0, 761.89, 465.28, 1.5), CodigoErro::valor_invalido);
    EXPECT_THROW(melhor_grade(4, 761.89, 465.28, 0.0), ErroContrato);
    EXPECT_THROW(melhor_grade(4, 761.89, 465.28, nan), ErroContrato);
    EXPECT_ERRO(Grade(0, 1, 10.0, 10.0), CodigoErro::valor_invalido);
    EXPECT_ERRO(Grade(1, 1, nan, 10.0), CodigoErro::valor_invalido);
}

TEST(FolhaContato, CelulasComUltimaLinhaCentrada) {
    const AreaGrade area{40.0, 100.0, 600.0, 400.0};
    const Grade g(3, 2, 190.0, 150.0);
    // A full page: rows start at the area's left edge.
    EXPECT_EQ(celula(g, 0, area, 6), (Retangulo{40.0, 100.0, 230.0, 250.0}));
    EXPECT_EQ(celula(g, 5, area, 6), (Retangulo{448.0, 266.0, 638.0, 416.0}));
    // Two cards on the last page: their row moves right by half a cell and half a gap.
    const double meio = (190.0 + 14.0) / 2.0;
    EXPECT_EQ(celula(g, 0, area, 2), (Retangulo{40.0 + meio, 100.0, 230.0 + meio, 250.0}));
    EXPECT_EQ(celula(g, 1, area, 2), (Retangulo{244.0 + meio, 100.0, 434.0 + meio, 250.0}));
    // Four cards: the first row is full, the lone card of the second is centred.
    EXPECT_EQ(celula(g, 3, area, 4).x0, 40.0 + 2.0 * meio);
    EXPECT_EQ(celula(g, 2, area, 4).x0, 448.0);
}

TEST(FolhaContato, NumeroDePagina) {
    EXPECT_EQ(numero_de_pagina(3, 12), "03 / 12");
    EXPECT_EQ(numero_de_pagina(105, 120), "105 / 120");
    EXPECT_EQ(numero_de_pagina(1, 1), "01 / 01");
}

// ---- drawing through Documento ----

Documento documento(OpcoesDocumento opcoes) {
    return Documento("Ensaio de Verão", "01.02.2025", A4_PAISAGEM,
                     Tipografia(teste::papeis_base14()), std::move(opcoes));
}

const teste::TextoDesenhado* achar(const std::vector<teste::TextoDesenhado>& textos,
                                   const std::string& utf8) {
    const std::string bytes = winansi(utf8);
    for (const auto& t : textos)
        if (t.bytes == bytes) return &t;
    return nullptr;
}

TEST(FolhaContato, MolduraCabecalhoERodape) {
    const double H = A4_PAISAGEM.altura;
    teste::PastaTemporaria tmp;
    const auto pdf_de = [&](OpcoesDocumento opcoes, const char* nome) {
        Documento doc = documento(std::move(opcoes));
        doc.moldura(doc.nova_pagina(), 3, 12);
        doc.salvar(tmp / nome);
        auto lido = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / nome);
        return teste::conteudo_pagina(lido, 0);
    };

    // Studio name instead of a logo; footer text left and the site centred.
    const std::string com_rodape = pdf_de(
        {.rodape = "ANOTE OS CÓDIGOS", .estudio = "Luz de Março", .site = "luz.com.br"}, "a.pdf");
    const auto textos = textos_desenhados(com_rodape, H);
    const auto* estudio = achar(textos, "LUZ DE MARÇO");
    ASSERT_NE(estudio, nullptr) << com_rodape;
    EXPECT_DOUBLE_EQ(estudio->x, 40.0);
    EXPECT_NEAR(estudio->y, 38.0, 1e-6);
    const auto* rodape = achar(textos, "ANOTE OS CÓDIGOS");
    ASSERT_NE(rodape, nullptr);
    EXPECT_DOUBLE_EQ(rodape->x, 40.0);
    EXPECT_NEAR(rodape->y, H - 25.0, 1e-6);
    const auto* site = achar(textos, "luz.com.br");
    ASSERT_NE(site, nullptr);
    EXPECT_GT(site->x, 300.0);  // centred on the page, right of the footer text
    EXPECT_NEAR(site->y, H - 25.0, 1e-6);
    const auto* numero = achar(textos, "03 / 12");
    ASSERT_NE(numero, nullptr);
    EXPECT_NEAR(numero->y, H - 25.0, 1e-6);
    EXPECT_LT(numero->x, A4_PAISAGEM.largura - 40.0);  // right-aligned on the right margin
    EXPECT_GT(numero->x, A4_PAISAGEM.largura - 80.0);
    const auto* titulo = achar(textos, "Ensaio de Verão");
    ASSERT_NE(titulo, nullptr);
    EXPECT_NEAR(titulo->y, 40.0, 1e-6);
    EXPECT_GT(titulo->x, A4_PAISAGEM.largura / 2.0);

    // Without footer text the site takes the left margin; with a logo no name is written.
    const std::string sem_rodape = pdf_de({.logo = teste::jpeg_teste(40, 20),
                                           .logo_proporcao = 2.0,
                                           .estudio = "Luz de Março",
                                           .site = "luz.com.br"},
                                          "b.pdf");
    const auto textos_b = textos_desenhados(sem_rodape, H);
    ASSERT_NE(achar(textos_b, "luz.com.br"), nullptr);
    EXPECT_DOUBLE_EQ(achar(textos_b, "luz.com.br")->x, 40.0);
    EXPECT_EQ(achar(textos_b, "LUZ DE MARÇO"), nullptr);
    const auto logo = imagens_desenhadas(sem_rodape, H);
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_NEAR(logo[0].x, 40.0, 1e-3);
    EXPECT_NEAR(logo[0].y, 28.0, 1e-3);
    EXPECT_NEAR(logo[0].largura, 34.0, 1e-3);
    EXPECT_NEAR(logo[0].altura, 17.0, 1e-3);
}

TEST(FolhaContato, CartaoFotoContidaELegendaSobFoto) {
    const double H = A4_PAISAGEM.altura;
    teste::PastaTemporaria tmp;
    const Retangulo cel{100.0, 100.0, 300.0, 250.0};  // box 186 × 124
    {
        Documento doc = documento({});
        pdf::PaginaPdf& pagina = doc.nova_pagina();
        doc.cartao(pagina, cel, teste::jpeg_teste(300, 200), 1.5, "IMG_0042");
        doc.cartao(pagina, {400.0, 100.0, 600.0, 250.0}, teste::jpeg_teste(200, 300), 2.0 / 3.0, "",
                   RESPIRO_CARTAO);
        doc.salvar(tmp / "c.pdf");
    }
    auto lido = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "c.pdf");
    const std::string conteudo = teste::conteudo_pagina(lido, 0);
    const auto imagens = imagens_desenhadas(conteudo, H);
    ASSERT_EQ(imagens.size(), 2u);
    // 3:2 limited by the box's height (124): 186 wide, centred in the box.
    EXPECT_NEAR(imagens[0].altura, 124.0, 1e-3);
    EXPECT_NEAR(imagens[0].largura, 186.0, 1e-3);
    EXPECT_NEAR(imagens[0].x, 107.0, 1e-3);
    EXPECT_NEAR(imagens[0].y, 107.0, 1e-3);
    // Without a caption the photograph takes the cell less 7 pt all round.
    EXPECT_NEAR(imagens[1].altura, 136.0, 1e-3);
    EXPECT_NEAR(imagens[1].largura, 136.0 * 2.0 / 3.0, 1e-3);
    EXPECT_NEAR(imagens[1].x + imagens[1].largura / 2.0, 500.0, 1e-3);

    const auto textos = textos_desenhados(conteudo, H);
    ASSERT_EQ(textos.size(), 1u);  // the second card has no code
    EXPECT_EQ(textos[0].bytes, "IMG_0042");
    EXPECT_DOUBLE_EQ(textos[0].tamanho, 7.2);  // the photograph is wider than 150 pt
    EXPECT_NEAR(textos[0].y, 107.0 + 124.0 + 19.0 - 6.5, 1e-6);
    EXPECT_LE(textos[0].y, cel.y1);  // inside its own cell
}

TEST(FolhaContato, CartaoDaProvaComCaixaSobAFoto) {
    // A proof's card with a form: the box right of its code, inside the cell,
    // under the photograph. A card without a code has no box to name.
    teste::PastaTemporaria tmp;
    const Retangulo cel{100.0, 100.0, 300.0, 250.0};
    {
        Documento doc = documento({.formulario = true});
        pdf::PaginaPdf& pagina = doc.nova_pagina();
        doc.cartao(pagina, cel, teste::jpeg_teste(300, 200), 1.5, "IMG_0042");
        doc.cartao(pagina, {400.0, 100.0, 600.0, 250.0}, teste::jpeg_teste(200, 300), 2.0 / 3.0,
                   "");
        doc.salvar(tmp / "c.pdf");
    }
    auto lido = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "c.pdf");
    const auto caixas = teste::caixas_da_pagina(lido, 0);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].nome, "IMG_0042");
    EXPECT_GE(caixas[0].y0, 107.0 + 124.0);
    EXPECT_LE(caixas[0].y1, cel.y1);
    EXPECT_GT(caixas[0].x0, 200.0);
    EXPECT_LE(caixas[0].x1, 107.0 + 186.0);
}

}  // namespace
}  // namespace orvela
