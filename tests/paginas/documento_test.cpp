/*
 * Exercises Documento end to end: pages and covers are drawn from small generated JPEGs, then the
 * result is judged by the PDF operators written, not by internal state. Most tests draw, save,
 * reopen the file through MuPDF and parse its content stream into images, texts and check boxes; a
 * few read the stream of the page still open. Expected positions come from worked numbers, from
 * the template's slots or from the fitting function. Saving closes the document, so anything
 * needing the open document must run before it; later checks use its typography for measuring.
 */
#include "orvela/paginas/documento.hpp"
#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/documento_interno.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "orvela/plano/geometria.hpp"
#include "orvela/plano/templates.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

using teste::asset_teste;
using teste::conteudo_pagina;
using teste::imagens_desenhadas;
using teste::jpeg_teste;
using teste::textos_desenhados;

// The parsers subtract PDF coordinates, which grow upwards, from this height to get top-down ones.
// It holds for landscape A4 only; the cover tests take the height from the reopened page instead.
constexpr double H = 595.28;  // landscape page height

// Builds the document shared by most tests. With base14 the fonts are the four built-in ones and
// the written bytes can be compared as text; otherwise the default typography writes glyph ids,
// and those tests check position and size rather than words.
Documento documento(const std::string& modo = "prova", bool paisagem = true,
                    OpcoesDocumento opcoes = {}, bool base14 = false) {
    // The modo argument wins: a mode already set inside opcoes is overwritten here, so a test must
    // choose it through the first parameter.
    opcoes.modo = modo_de_nome(modo).value();
    return Documento("Ensaio Aurora", "Março de 2025", paisagem ? A4_PAISAGEM : A4,
                     base14 ? Tipografia(teste::papeis_base14()) : Tipografia(), std::move(opcoes));
}

// The number and role are the same for each planned page; the tests vary only the template and the
// photographs. The order of ids is the order of the slots.
PagePlan pagina(const std::string& template_id, std::vector<std::string> ids) {
    return PagePlan{.number = 1,
                    .template_id = template_id,
                    .photo_ids = std::move(ids),
                    .role = PapelPagina::sequencia};
}

// Turns a failure into its text so that a test can compare the exact message. Both error types are
// caught separately; an exception of another type passes through and fails the test.
std::string mensagem_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    } catch (const ErroContrato& e) {
        return e.what();
    }
    // Returned when f finishes normally, so an expected error that does not come shows up as a
    // readable mismatch.
    return "(nenhum erro)";
}

// ---------------------------------------------------------------------------

TEST(RenderAsset, DimensoesPrecisamSerPositivas) {
    // Zero and negative sides are tried on each axis in turn; the four share one message, which
    // speaks of zero even for -3 or -1.
    const std::pair<int, int> invalidas[] = {{0, 10}, {10, 0}, {-3, 5}, {5, -1}};
    for (const auto& [w, h] : invalidas)
        EXPECT_EQ(mensagem_de([&] {
                      // Two bytes that are no JPEG are enough here, because the refusal expected
                      // is the one about the size.
                      RenderAsset("a", "a", {1, 2}, w, h);
                  }),
                  "A foto a tem largura ou altura zero.")
            << w << "x" << h;
    // The constructor takes the bytes and size as declared, without decoding: three arbitrary
    // bytes with 300 × 200 are accepted, and the ratio is 300 / 200 = 1.5.
    const RenderAsset a("/s/IMG_1.jpg", "IMG_1", {1, 2, 3}, 300, 200);
    EXPECT_DOUBLE_EQ(a.ratio(), 1.5);
    const RenderAsset copia = a;  // copies share the bytes and their digest
    EXPECT_EQ(&copia.jpeg(), &a.jpeg());
    EXPECT_EQ(a.sha256(), "039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81");
    // Addresses are compared, not contents: two equal digests computed separately would fail this
    // line.
    EXPECT_EQ(&copia.sha256(), &a.sha256());
}

// A document made with default options must already have a page palette, a cover palette equal to
// it, a logo proportion of about 40:21 and no photograph shadow.
TEST(Documento, ConstrucaoEPadroes) {
    const Documento d = documento();
    EXPECT_TRUE(d.aberto());
    EXPECT_EQ(d.p(), paleta());
    EXPECT_EQ(d.p_capa(), d.p());  // the cover palette defaults to the page palette
    EXPECT_NEAR(d.logo_proporcao(), 1.905, 1e-3);
    EXPECT_FALSE(d.sombra_fotos());
    EXPECT_DOUBLE_EQ(d.tamanho().largura, A4_PAISAGEM.largura);

    // Two different palettes are passed, so a cover that fell back to the page palette, or a page
    // that took the cover's, would be noticed.
    const Documento retrato = documento(
        "fotolivro", false,
        {.paleta = paleta_paginas(FundoPaginas::branco), .paleta_capa = paleta("#FFFFFF")});
    EXPECT_DOUBLE_EQ(retrato.tamanho().largura, A4.largura);
    EXPECT_EQ(retrato.p_capa(), paleta("#FFFFFF"));
    EXPECT_EQ(retrato.p(), paleta_paginas(FundoPaginas::branco));
}

// The worked page: a 2:3 portrait on "single-full", checked on the written file.
TEST(Documento, RetratoEmSingleFullNoArquivoSalvo) {
    // The expected numbers depend on the mode alone. Passing the catalogue template or the one
    // already resolved must therefore place the photograph identically.
    struct Caso {
        std::string modo;
        bool resolvido;  // pass the template already resolved for the mode
    };
    for (const Caso& caso : {Caso{"prova", false}, Caso{"prova", true}, Caso{"fotolivro", false},
                             Caso{"fotolivro", true}}) {
        SCOPED_TRACE(caso.modo + (caso.resolvido ? " resolvido" : " do catálogo"));
        teste::PastaTemporaria pasta;
        Documento d = documento(caso.modo);
        const RenderAsset foto =
            RenderAsset("/s/IMG_0001.jpg", "IMG_0001", jpeg_teste(200, 300), 200, 300);
        const Template& modelo = template_por_id("single-full");
        d.render_page(pagina("single-full", {foto.id()}),
                      caso.resolvido ? modelo.resolve(modo_de_nome(caso.modo).value()) : modelo,
                      {{foto.id(), foto}});
        // Text is written from its left start, so the width is needed to find its centre. It is
        // measured with the same role, size and tracking that are checked on the file below.
        const double largura_codigo =
            d.tipo().largura("IMG_0001", PapelTipografico::sans_medio, 7.2, 0.25);
        d.salvar(pasta / "p.pdf");

        // The file is opened in a new MuPDF context, so nothing is read from the state of the
        // document that wrote it.
        auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
        ASSERT_EQ(reaberto.contar_paginas(), 1);
        const std::string conteudo = conteudo_pagina(reaberto, 0);
        const auto imagens = imagens_desenhadas(conteudo, H);
        ASSERT_EQ(imagens.size(), 1u);
        const auto& im = imagens[0];
        const auto textos = textos_desenhados(conteudo, H);
        if (caso.modo == "prova") {
            // The 2:3 photograph is limited by height: 503.01 × 2 / 3 = 335.34. Its centre is
            // 253.27 + 167.67 = 420.94, the middle of the 841.89 pt page.
            EXPECT_NEAR(im.x, 253.27, 0.01);
            EXPECT_NEAR(im.y, 32.74, 0.01);
            EXPECT_NEAR(im.largura, 335.34, 0.01);
            EXPECT_NEAR(im.altura, 503.01, 0.01);
            ASSERT_EQ(textos.size(), 1u);
            EXPECT_EQ(textos[0].fonte, d.tipo().nome_escrita(PapelTipografico::sans_medio));
            EXPECT_DOUBLE_EQ(textos[0].tamanho, 7.2);
            EXPECT_DOUBLE_EQ(textos[0].entreletra, 0.25);
            // The photograph ends at 32.74 + 503.01 = 535.75; adding the 7.2 pt size and a 2 pt
            // gap gives the baseline 544.95.
            EXPECT_NEAR(textos[0].y, 544.95, 0.01);
            EXPECT_NEAR(textos[0].x + largura_codigo / 2.0, 420.95, 0.01);
        } else {
            // With no code to write, the photograph is 529.80 high, 26.79 more than on the proof.
            // It is centred in a slot starting at 46.30 and 749.28 wide, so its left edge is at
            // 46.30 + 198.04 = 244.34.
            EXPECT_NEAR(im.x, 46.30 + (749.28 - 353.20) / 2.0, 0.01);
            EXPECT_NEAR(im.y, 32.74, 0.01);
            EXPECT_NEAR(im.largura, 353.20, 0.01);
            EXPECT_NEAR(im.altura, 529.80, 0.01);
            EXPECT_TRUE(textos.empty());
            EXPECT_EQ(conteudo.find("BT"), std::string::npos);
            // a page without text embeds no font at all
            std::ifstream arquivo(pasta / "p.pdf", std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(arquivo), {}};
            EXPECT_EQ(bytes.find("/Font"), std::string::npos);
        }
        // The photograph's hairline frame, 0.45 pt in the palette's frame colour.
        const std::string moldura = pdf::num(d.p().moldura.r) + " " + pdf::num(d.p().moldura.g) +
                                    " " + pdf::num(d.p().moldura.b) + " RG 0.45 w " +
                                    pdf::num(im.x) + " ";
        // The frame's path must begin at the photograph's own left edge. The x parsed from the
        // image operator is formatted again with pdf::num, so both places have to print the same
        // digits for the search to match.
        EXPECT_NE(conteudo.find(moldura), std::string::npos) << conteudo;
    }
}

// Photographs reduced for their cells have rounded sides (1459 × 973 and 740 × 493
// for two 3:2 photographs): the fitted page places them by their own 3:2, as the
// plan and the reduction did, so the large cell gets the photograph reduced for it.
TEST(Documento, PaginaAjustadaPeloFormatoDaFotoNaoDosPixelsReduzidos) {
    // Only the fitted layout derives the places from the photographs' proportions, which is why
    // the ratio handed to the asset matters here.
    const OpcoesDocumento ajustada{.diagramacao = ModoDiagramacao::ajustada};
    teste::PastaTemporaria pasta;
    Documento d = documento("fotolivro", true, ajustada);
    const Template& modelo = template_por_id("quad-top-feature");
    struct Foto {
        int w, h;
        double razao;
    };
    // Rounding breaks the tie between the two landscapes: 1459 / 973 is about 1.4995 and 740 / 493
    // about 1.5010. Fitting by pixels would take the third photograph for the wider one; with
    // razao both are exactly 1.5.
    const Foto fotos[] = {
        {427, 640, 2.0 / 3.0}, {1459, 973, 1.5}, {740, 493, 1.5}, {427, 640, 2.0 / 3.0}};
    std::vector<std::string> ids;
    std::vector<double> razoes;
    MapaAssets assets;
    for (int i = 0; i < 4; ++i) {
        const std::string id = "/s/IMG_" + std::to_string(10 + i) + ".jpg";
        ids.push_back(id);
        razoes.push_back(fotos[i].razao);
        // The last argument gives the asset a proportion of its own. Other tests leave it out, and
        // the ratio is then width over height.
        assets.emplace(id, RenderAsset(id, "IMG_" + std::to_string(10 + i),
                                       jpeg_teste(fotos[i].w, fotos[i].h, i), fotos[i].w,
                                       fotos[i].h, fotos[i].razao));
    }
    d.render_page(pagina("quad-top-feature", ids), modelo.resolve(d.modo()), assets);
    // The expected places come from the same fitting function, fed with the exact ratios. This
    // checks that render_page gives it the right input and draws its answer, not the arithmetic of
    // the fitting itself.
    const PaginaAjustada esperada = ajustar_pagina(modelo, razoes, d.ajuste().area);
    d.salvar(pasta / "p.pdf");
    auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
    const auto imagens = imagens_desenhadas(conteudo_pagina(reaberto, 0), H);
    ASSERT_EQ(imagens.size(), 4u);
    // Each photograph fills its cell exactly: the pixels' rounded sides open no
    // sliver of paper beside it, so every gap is the gutter.
    for (std::size_t i = 0; i < 4; ++i) {
        // Image i of the stream is compared with place i, so the photographs must also be drawn in
        // the order of the planned ids.
        const Rect& lugar = esperada.lugares[i].rect;
        EXPECT_NEAR(imagens[i].x, lugar.x(), 0.01) << i;
        EXPECT_NEAR(imagens[i].y, lugar.y(), 0.01) << i;
        EXPECT_NEAR(imagens[i].largura, lugar.width(), 0.01) << i;
        EXPECT_NEAR(imagens[i].altura, lugar.height(), 0.01) << i;
    }
    // the photograph reduced to 1459 pixels is the wider one
    EXPECT_GT(imagens[1].largura, imagens[2].largura);
}

TEST(Documento, CodigoLogoAbaixoDaSuaFoto) {
    // Landscape photographs in tall slots sit high above their caption band: the
    // code follows the photograph, never lower than the band allows.
    struct Caso {
        std::string modelo;
        int w, h;
    };
    // Landscape photographs leave empty paper below them in tall slots, while the last case, a
    // portrait on "single-full", fills the slot's height and leaves the code close under it either
    // way.
    for (const Caso& caso : {Caso{"quad-columns", 300, 200}, Caso{"pair-asymmetric-left", 300, 200},
                             Caso{"single-full", 300, 200}, Caso{"single-full", 200, 300}}) {
        SCOPED_TRACE(caso.modelo + " " + std::to_string(caso.w) + "×" + std::to_string(caso.h));
        Documento d = documento();
        const Template& modelo = template_por_id(caso.modelo);
        std::vector<std::string> ids;
        MapaAssets assets;
        // One photograph for each slot: render_page refuses a page whose number of photographs
        // differs from what the template holds.
        for (std::size_t i = 0; i < modelo.slots().size(); ++i) {
            const std::string id = "/s/IMG_" + std::to_string(i) + ".jpg";
            ids.push_back(id);
            assets.emplace(
                id, RenderAsset(id, "IMG_" + std::to_string(i),
                                jpeg_teste(caso.w, caso.h, static_cast<int>(i)), caso.w, caso.h));
        }
        auto& pg = d.render_page(pagina(caso.modelo, ids), modelo, assets);
        // The operators are read from the page while it is still open, so this test needs no file.
        const std::string conteudo(pg.conteudo_atual().ver());
        const auto imagens = imagens_desenhadas(conteudo, H);
        const auto textos = textos_desenhados(conteudo, H);
        // The bands are taken from the template resolved for proofs, the mode that documento()
        // uses by default and the one in which codes are written.
        const Template resolvido = modelo.resolve(Modo::prova);
        ASSERT_EQ(textos.size(), imagens.size());
        for (std::size_t i = 0; i < textos.size(); ++i) {
            const double base_foto = imagens[i].y + imagens[i].altura;
            const Retangulo faixa = em_pontos(resolvido.slots()[i].caption, A4_PAISAGEM);
            // The baseline the band alone would give: its top plus the text size plus 2 pt, held
            // at least 2 pt above its bottom. For 7.2 pt text that is 9.2 pt below the top, unless
            // the band is lower than 11.2 pt.
            const double antiga = std::min(faixa.y1 - 2.0, faixa.y0 + textos[i].tamanho + 2.0);
            // The higher of the two candidates wins, since y grows downwards here. A photograph
            // ending well above its band pulls the code up to size + 2 pt below its own edge;
            // otherwise the band sets the limit.
            EXPECT_NEAR(textos[i].y, std::min(antiga, base_foto + textos[i].tamanho + 2.0), 0.01);
            // Bounds the gap without the formula: at 7.2 pt the baseline lies at most 9.2 pt below
            // the photograph, well within 12.
            EXPECT_LT(textos[i].y - base_foto, 12.0);
        }
        // Nothing was saved, so the document is closed explicitly.
        d.fechar();
    }
}

TEST(Documento, PaginaAjustadaDesenhaCadaFotoNoSeuLugarComCodigoECaixaNaCelula) {
    // A fitted proof with a form: each photograph exactly where the fitting puts it,
    // its code and favourite box inside the caption band of its cell, clear of the
    // photograph below; a photobook has no band and the same gutter.
    const OpcoesDocumento ajustada{.formulario = true,
                                   .diagramacao = ModoDiagramacao::ajustada,
                                   .medianiz = 12 * PONTOS_POR_MM};
    for (const char* modo : {"prova", "fotolivro"}) {
        SCOPED_TRACE(modo);
        teste::PastaTemporaria pasta;
        Documento d = documento(modo, true, ajustada);
        const Template& modelo = template_por_id("quad-top-feature");
        // Four different proportions, 1.5, 0.67, 1 and 1.78, so that no two photographs could
        // trade places without moving an edge.
        const std::pair<int, int> tamanhos[] = {{300, 200}, {200, 300}, {300, 300}, {320, 180}};
        std::vector<std::string> ids;
        std::vector<double> razoes;
        MapaAssets assets;
        for (int i = 0; i < 4; ++i) {
            const auto [w, h] = tamanhos[i];
            const std::string id = "/s/DSC_" + std::to_string(4100 + i) + ".jpg";
            ids.push_back(id);
            // Without the cast the division would be between integers, and the 200 × 300 portrait
            // would get a ratio of 0.
            razoes.push_back(static_cast<double>(w) / h);
            assets.emplace(
                id, RenderAsset(id, "DSC_" + std::to_string(4100 + i), jpeg_teste(w, h, i), w, h));
        }
        d.render_page(pagina("quad-top-feature", ids), modelo.resolve(d.modo()), assets);
        // The ratios and the area must be those the document uses itself, otherwise the comparison
        // would be between two different layouts.
        const PaginaAjustada esperada = ajustar_pagina(modelo, razoes, d.ajuste().area);
        d.salvar(pasta / "p.pdf");

        auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
        const std::string conteudo = conteudo_pagina(reaberto, 0);
        const auto imagens = imagens_desenhadas(conteudo, H);
        ASSERT_EQ(imagens.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const Rect& r = esperada.lugares[i].rect;
            EXPECT_NEAR(imagens[i].x, r.x(), 0.01) << i;
            EXPECT_NEAR(imagens[i].y, r.y(), 0.01) << i;
            EXPECT_NEAR(imagens[i].largura, r.width(), 0.01) << i;
            EXPECT_NEAR(imagens[i].altura, r.height(), 0.01) << i;
        }
        const auto textos = textos_desenhados(conteudo, H);
        const auto caixas = teste::caixas_da_pagina(reaberto, 0);
        // The conversion to std::string makes this a comparison of text; modo is a plain character
        // pointer, and comparing it directly would compare addresses.
        if (std::string(modo) == "fotolivro") {
            EXPECT_TRUE(textos.empty());
            EXPECT_TRUE(caixas.empty());
            EXPECT_TRUE(esperada.lugares[0].caption.vazio());
            // The remaining checks are about the caption band, which is empty in a photobook.
            continue;
        }
        ASSERT_EQ(textos.size(), 4u);
        ASSERT_EQ(caixas.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const Rect& faixa = esperada.lugares[i].caption;
            EXPECT_NEAR(faixa.height(), LEGENDA_AJUSTADA, 1e-9);
            // The code must sit inside its band on both sides: the baseline below the top edge,
            // and a quarter of the text size left under the baseline for descending strokes, which
            // is 1.8 pt for a 7.2 pt text.
            EXPECT_GT(textos[i].y, faixa.y());
            EXPECT_LE(textos[i].y + 0.25 * textos[i].tamanho, faixa.bottom());
            EXPECT_GE(caixas[i].y0, faixa.y());
            EXPECT_LE(caixas[i].y1, faixa.bottom());
            // The right edge matters too: a box placed after a long code could otherwise leave its
            // cell and reach the neighbouring one.
            EXPECT_LE(caixas[i].x1, faixa.right());
        }
    }
}

TEST(Documento, CaixaDeFavoritaAoLadoDoCodigoForaDaFoto) {
    // Every code of a proof with a form gets its box: named after the code, right
    // of it, under the photograph and within its width, unticked, with both
    // appearances. The same pages without the form, or in a photobook, have none.
    struct Caso {
        std::string modelo;
        int w, h;
    };
    // Portrait and landscape in the same slot change the width available under the photograph, and
    // the templates with several slots check that each box goes with its own code.
    for (const Caso& caso :
         {Caso{"single-full", 200, 300}, Caso{"single-full", 300, 200},
          Caso{"quad-columns", 300, 200}, Caso{"pair-asymmetric-left", 200, 300}}) {
        SCOPED_TRACE(caso.modelo + " " + std::to_string(caso.w) + "×" + std::to_string(caso.h));
        teste::PastaTemporaria pasta;
        Documento d = documento("prova", true, OpcoesDocumento{.formulario = true});
        const Template& modelo = template_por_id(caso.modelo);
        std::vector<std::string> ids;
        MapaAssets assets;
        for (std::size_t i = 0; i < modelo.slots().size(); ++i) {
            const std::string id = "/s/DSC_" + std::to_string(4100 + i) + ".jpg";
            ids.push_back(id);
            assets.emplace(
                id, RenderAsset(id, "DSC_" + std::to_string(4100 + i),
                                jpeg_teste(caso.w, caso.h, static_cast<int>(i)), caso.w, caso.h));
        }
        d.render_page(pagina(caso.modelo, ids), modelo, assets);
        d.salvar(pasta / "p.pdf");

        auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
        const std::string conteudo = conteudo_pagina(reaberto, 0);
        const auto imagens = imagens_desenhadas(conteudo, H);
        const auto textos = textos_desenhados(conteudo, H);
        const auto caixas = teste::caixas_da_pagina(reaberto, 0);
        // These sizes are asserted before the loop because photograph, code and box are then read
        // with one index; the loop relies on all three lists being in slot order.
        ASSERT_EQ(caixas.size(), imagens.size());
        ASSERT_EQ(textos.size(), imagens.size());
        for (std::size_t i = 0; i < caixas.size(); ++i) {
            const auto& caixa = caixas[i];
            const auto& foto = imagens[i];
            const auto& texto = textos[i];
            EXPECT_EQ(caixa.nome, "DSC_" + std::to_string(4100 + i));
            // The right end of the code is its written start plus its width, measured with the
            // size and tracking read back from the file, so it stays correct if the code is
            // written smaller.
            const double fim_do_codigo =
                texto.x + d.tipo().largura(caixa.nome, PapelTipografico::sans_medio, texto.tamanho,
                                           texto.entreletra);
            EXPECT_GT(caixa.x0, fim_do_codigo);
            EXPECT_LE(caixa.x1, foto.x + foto.largura);
            EXPECT_GE(caixa.y0, foto.y + foto.altura);  // never over the picture
            // The two vertical checks together place the box across the text line: its top above
            // the baseline, its bottom no more than 1 pt short of it.
            EXPECT_LT(caixa.y0, texto.y);               // on the code's line
            EXPECT_GT(caixa.y1, texto.y - 1.0);
            // The box must be square, whatever its size.
            EXPECT_NEAR(caixa.x1 - caixa.x0, caixa.y1 - caixa.y0, 0.01);
            // Value and appearance state are separate entries of the widget: the first is what the
            // form stores, the second selects the picture shown. Both must say unticked, or the
            // page would show something other than the stored answer.
            EXPECT_EQ(caixa.valor, "Off");
            EXPECT_EQ(caixa.estado, "Off");
            // The ticked appearance must exist under the exact name in ESTADO_FAVORITA, because a
            // viewer ticks a box by switching to one of the widget's named appearances.
            EXPECT_NE(std::find(caixa.aparencias.begin(), caixa.aparencias.end(), ESTADO_FAVORITA),
                      caixa.aparencias.end());
            EXPECT_NE(std::find(caixa.aparencias.begin(), caixa.aparencias.end(), "Off"),
                      caixa.aparencias.end());
        }
        // The boxes are counted again through the document's own reader, so the form must be found
        // there as well as among the page's annotations.
        const auto campos = reaberto.caixas_de_marcar();
        ASSERT_EQ(campos.size(), caixas.size());
    }
    // Each pair misses one of the two conditions for a box: a proof without the form, then a
    // photobook with it requested.
    for (const auto& [modo, formulario] :
         {std::pair{"prova", false}, std::pair{"fotolivro", true}}) {
        SCOPED_TRACE(std::string(modo) + (formulario ? " com formulário" : " sem formulário"));
        teste::PastaTemporaria pasta;
        Documento d = documento(modo, true, OpcoesDocumento{.formulario = formulario});
        const RenderAsset foto = asset_teste("IMG_0001", 200, 300);
        d.render_page(pagina("single-full", {foto.id()}), template_por_id("single-full"),
                      {{foto.id(), foto}});
        d.salvar(pasta / "p.pdf");
        auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
        EXPECT_TRUE(teste::caixas_da_pagina(reaberto, 0).empty());
        EXPECT_TRUE(reaberto.caixas_de_marcar().empty());
    }
}

TEST(Documento, JpegEmbutidoSemRecodificar) {
    teste::PastaTemporaria pasta;
    Documento d = documento();
    const RenderAsset foto = asset_teste("/s/a.jpg", 120, 80, 3);
    d.render_page(pagina("single-full", {foto.id()}), template_por_id("single-full"),
                  {{foto.id(), foto}});
    d.salvar(pasta / "p.pdf");
    auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "p.pdf");
    const auto imagens = imagens_desenhadas(conteudo_pagina(reaberto, 0), H);
    ASSERT_EQ(imagens.size(), 1u);
    // The stream is loaded raw, still encoded. Decoding it would hide a second compression, which
    // changes the bytes even when the picture looks the same.
    const auto [bytes, filtro] = teste::imagem_bruta(reaberto, 0, imagens[0].nome);
    // DCTDecode is the PDF filter for JPEG data, so a viewer decodes the stored bytes directly.
    EXPECT_EQ(filtro, "DCTDecode");
    EXPECT_EQ(bytes, foto.jpeg());
}

TEST(Documento, SombraFicaDentroDoSlot) {
    // A 3:2 landscape fills the width of "single-full": it touches the slot's left
    // and right edges, so no shadow may pass the right edge.
    Documento d = documento("fotolivro", true, {.sombra_fotos = true});
    const RenderAsset foto = asset_teste("/s/a.jpg", 300, 200);
    pdf::PaginaPdf& p = d.render_page(pagina("single-full", {foto.id()}),
                                      template_por_id("single-full"), {{foto.id(), foto}});
    const std::string conteudo(p.conteudo_atual().ver());
    // The limit is the slot and not the photograph: layers may reach past the picture's edge, but
    // not past the slot.
    const Retangulo slot = em_pontos(template_por_id("single-full").slots()[0].rect, A4_PAISAGEM);

    // A shadow layer is recognised as a graphics state followed by a black filled rectangle. The
    // groups give the state's name, then x, y, width and height; photographs and frames do not
    // match.
    const std::regex camada(
        R"(/(GS\d+) gs 0 0 0 rg (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) re f)");
    int camadas = 0;
    // The counter advances with the iterator, so it ends up holding the number of layers found.
    for (auto it = std::sregex_iterator(conteudo.begin(), conteudo.end(), camada);
         it != std::sregex_iterator(); ++it, ++camadas) {
        const double x = std::stod((*it)[2]), y = std::stod((*it)[3]);
        const double w = std::stod((*it)[4]), h = std::stod((*it)[5]);
        EXPECT_GE(x, slot.x0 - 1e-3);
        EXPECT_LE(x + w, slot.x1 + 1e-3);
        // In PDF coordinates y is the lower edge of the rectangle, so H - y is its bottom seen
        // from the top of the page and H - y - h its top.
        EXPECT_LE(H - y, slot.y1 + 1e-3);  // bottom edge, top-down
        EXPECT_GE(H - y - h, slot.y0 - 1e-3);
    }
    // Without this count the loop above would pass on a page that has no layers at all.
    EXPECT_EQ(camadas, 3);
    // The layers come before the photograph, with opacities 0.075, 0.045, 0.025.
    EXPECT_LT(conteudo.find(" gs "), conteudo.find(" Do"));
    // The names follow the order of the layers, from the strongest opacity to the weakest.
    EXPECT_EQ(p.estado_grafico(0.075), "GS1");
    EXPECT_EQ(p.estado_grafico(0.045), "GS2");
    EXPECT_EQ(p.estado_grafico(0.025), "GS3");

    // The same page without the option must set no graphics state, which shows that the layers
    // counted above come from the shadow alone.
    Documento sem = documento("fotolivro");
    const pdf::PaginaPdf& q = sem.render_page(pagina("single-full", {foto.id()}),
                                              template_por_id("single-full"), {{foto.id(), foto}});
    EXPECT_EQ(std::string(q.conteudo_atual().ver()).find(" gs "), std::string::npos);
}

TEST(Documento, ErrosDaPaginaAntesDeDesenhar) {
    const RenderAsset a = asset_teste("a", 20, 30), b = asset_teste("b", 20, 30);
    struct Caso {
        bool paisagem;
        std::string template_id;
        std::vector<std::string> ids;
        std::string esperado;
    };
    // In the first row "c" has no asset either, yet the message is about the number of
    // photographs: the count is checked before the preparation. In the last row the missing ids
    // come in page order, "d, c", not sorted.
    const Caso casos[] = {
        {true,
         "pair-portraits",
         {"a", "b", "c"},
         "A diagramação pair-portraits comporta 2 fotos, não 3."},
        {true, "single-full", {}, "A diagramação single-full comporta 1 fotos, não 0."},
        {true, "pair-portraits", {"x", "a"}, "Fotos do plano que não foram preparadas: x."},
        {true, "quad-grid", {"d", "a", "c", "b"}, "Fotos do plano que não foram preparadas: d, c."},
    };
    for (const Caso& caso : casos) {
        Documento d = documento("prova", caso.paisagem);
        EXPECT_EQ(mensagem_de([&] {
                      d.render_page(pagina(caso.template_id, caso.ids),
                                    template_por_id(caso.template_id), {{"a", a}, {"b", b}});
                  }),
                  caso.esperado);
        // The refusal must come before a page is added, so a failed call leaves no blank page
        // behind in the document.
        EXPECT_EQ(d.pdf().contar_paginas(), 0) << caso.esperado;
    }
}

TEST(Documento, FontesDoAsset) {
    teste::PastaTemporaria pasta;
    const Bytes jpeg = jpeg_teste(40, 30, 1);
    const std::string arquivo = (pasta / "IMG_7.jpg").string();
    std::ofstream(arquivo, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));

    const RenderAsset pronto = asset_teste("r", 10, 20);
    // A finished asset passes through as it is: the id "outro" is ignored and does not rename it.
    EXPECT_EQ(criar_render_asset("outro", pronto), pronto);  // used unchanged

    // The size of 1 × 1 is wrong on purpose, to tell a size taken from the decoded file from one
    // copied out of the PhotoInfo.
    const PhotoInfo info{.id = arquivo, .path = arquivo, .label = "IMG_7", .width = 1, .height = 1};
    const RenderAsset de_info = criar_render_asset(arquivo, info);
    EXPECT_EQ(de_info.id(), arquivo);
    EXPECT_EQ(de_info.label(), "IMG_7");
    EXPECT_EQ(de_info.width(), 40);  // the decoded size, not the measured one
    EXPECT_EQ(de_info.height(), 30);

    // An image in memory has no encoded bytes, so they must be produced here, from pixels with an
    // alpha channel. With no label given, the id serves as the label.
    Imagem rgba(16, 8, Canais::RGBA, true);
    const RenderAsset de_imagem =
        criar_render_asset("p1", std::make_shared<const Imagem>(std::move(rgba)));
    EXPECT_EQ(de_imagem.id(), "p1");
    EXPECT_EQ(de_imagem.label(), "p1");
    EXPECT_EQ(ler_tamanho(de_imagem.jpeg()), (TamanhoImagem{16, 8}));

    const Bytes png = codificar_png(Imagem(7, 5, Canais::RGB, true));
    // Encoded bytes are kept exactly as received, and that includes PNG: jpeg() can therefore
    // return data that is not JPEG.
    for (const Bytes& codificado : {jpeg, png}) {
        const RenderAsset de_bytes = criar_render_asset("p2", codificado);
        EXPECT_EQ(de_bytes.jpeg(), codificado);  // embedded unchanged
        EXPECT_EQ(de_bytes.label(), "p2");
        EXPECT_EQ(de_bytes.width(), ler_tamanho(codificado).largura);
    }
    // The same three bytes are accepted by the RenderAsset constructor, which is told the size;
    // here the size has to be read from them, and that fails.
    EXPECT_ERRO(criar_render_asset("p3", Bytes{1, 2, 3}), CodigoErro::imagem_invalida);
}

TEST(Documento, JpegBaselineRgb422) {
    // The source is grey, so a plain grey encoding would have a single component; the colour
    // encoder must still write three.
    const Bytes j = codificar_jpeg_colorido(Imagem(32, 16, Canais::Cinza, true), 90);
    // SOF0 (baseline) with three components, the first sampled 2×1 (4:2:2).
    std::size_t sof = 0;
    // Looks for the first frame header, either baseline (FF C0) or progressive (FF C2). Accepting
    // both lets the check below fail with the kind actually found.
    for (std::size_t i = 0; i + 1 < j.size(); ++i)
        if (j[i] == 0xFF && (j[i + 1] == 0xC0 || j[i + 1] == 0xC2)) {
            sof = i;
            break;
        }
    // Zero can stand for "not found", since a JPEG starts with its FF D8 marker and no frame
    // header can be at position 0.
    ASSERT_GT(sof, 0u);
    EXPECT_EQ(j[sof + 1], 0xC0);
    // After the two marker bytes come the length (2), precision (1), height (2) and width (2), so
    // the component count is at offset 9. The first component's id follows at 10 and its sampling
    // at 11.
    EXPECT_EQ(j[sof + 9], 3);      // components
    // The high half of the byte is the horizontal factor, the low half the vertical one.
    EXPECT_EQ(j[sof + 11], 0x21);  // H=2, V=1
}

TEST(Documento, SalvarGravaInformacaoEFecha) {
    struct Caso {
        std::string modo, titulo, assunto;
    };
    // The title suffix and the subject change with the mode, while the author comes from the
    // studio option in both.
    for (const Caso& caso :
         {Caso{"prova", "Ensaio Aurora — provas", "Seleção de fotos do ensaio"},
          Caso{"fotolivro", "Ensaio Aurora — fotolivro", "Fotolivro editorial"}}) {
        teste::PastaTemporaria pasta;
        Documento d = documento(caso.modo, true, {.estudio = "Estúdio Lume"});
        d.nova_pagina();
        d.salvar(pasta / "d.pdf");
        EXPECT_FALSE(d.aberto());
        // Closing again after a save must be harmless, because salvar has already released the
        // document.
        d.fechar();  // nothing left to close
        auto reaberto = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "d.pdf");
        EXPECT_EQ(reaberto.info("Title"), caso.titulo);
        EXPECT_EQ(reaberto.info("Author"), "Estúdio Lume");
        EXPECT_EQ(reaberto.info("Subject"), caso.assunto);
        EXPECT_EQ(reaberto.info("Creator"), "Tessela");
        // "20" and twelve more digits make the fourteen of year to second; then comes either an
        // offset such as -03'00' or Z.
        EXPECT_TRUE(std::regex_match(reaberto.info("CreationDate"),
                                     std::regex(R"(D:20\d{12}([+-]\d\d'\d\d'|Z))")))
            << reaberto.info("CreationDate");
    }
    teste::PastaTemporaria pasta;
    Documento falha = documento();
    falha.nova_pagina();
    // The folder does not exist, so the write itself fails after a valid page was made.
    EXPECT_ERRO(falha.salvar(pasta / "nao-existe" / "d.pdf"), CodigoErro::gravacao_falhou);
    EXPECT_FALSE(falha.aberto());  // a failed save still releases the document
}

TEST(Documento, NovaPaginaPreencheOFundo) {
    Documento d = documento("prova", true, {.paleta = paleta_paginas(FundoPaginas::cinza)});
    const pdf::PaginaPdf& p = d.nova_pagina();
    const std::string conteudo(p.conteudo_atual().ver());
    const Cor f = paleta_paginas(FundoPaginas::cinza).fundo;
    // A search backwards from position 0 can match only at the start, so this tests a prefix: the
    // fill must be the first thing on the page, below everything drawn later. The q and Q around
    // it keep its colour from reaching later operators.
    EXPECT_EQ(conteudo.rfind("q " + pdf::num(f.r) + " " + pdf::num(f.g) + " " + pdf::num(f.b) +
                                 " rg 0 0 841.89 595.28 re f Q",
                             0),
              0u);
}

// ---------------------------------------------------------------------------
// Cover

struct Capa {
    // What a cover test needs from the saved page, copied out so that it outlives the reopened
    // file.
    std::string conteudo;
    double largura, altura;
    std::vector<teste::TextoDesenhado> textos;
    std::vector<teste::ImagemDesenhada> imagens;
};

// Saves and reads back the first page. This closes d: afterwards the tests use only its
// typography, so values such as bloco_capa are taken before calling it. The height comes from the
// page itself, which lets portrait covers be parsed as well.
Capa ler_capa(Documento& d) {
    teste::PastaTemporaria pasta;
    d.salvar(pasta / "c.pdf");
    auto r = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "c.pdf");
    const auto [w, h] = r.tamanho_pagina(0);
    Capa c{conteudo_pagina(r, 0), w, h, {}, {}};
    c.textos = textos_desenhados(c.conteudo, h);
    c.imagens = imagens_desenhadas(c.conteudo, h);
    return c;
}

// The full block of a cover at the default anchor, with base-14 fonts so that the words themselves
// can be compared.
TEST(Documento, CapaPadraoPosicoesDoBloco) {
    Documento d = documento("prova", true,
                            {.nota_capa = "Escolha até 30 fotos", .site = "lume.com.br"}, true);
    d.capa(jpeg_teste(64, 45), 48, "Suas fotos favoritas");
    const Capa c = ler_capa(d);
    ASSERT_EQ(c.imagens.size(), 1u);  // the picture covers the page, proportions ignored
    EXPECT_NEAR(c.imagens[0].x, 0, 1e-3);
    EXPECT_NEAR(c.imagens[0].y, 0, 1e-3);
    EXPECT_NEAR(c.imagens[0].largura, 841.89, 1e-3);
    EXPECT_NEAR(c.imagens[0].altura, 595.28, 1e-3);
    // No background fill before the picture.
    EXPECT_EQ(c.conteudo.find(" re f"), std::string::npos);

    struct Esperado {
        std::string texto;
        std::string fonte;
        double tamanho, entreletra, y;
    };
    // The label stands at 34 % of the height, 595.28 × 0.34 = 202.4; the title is 52 pt below it
    // and the meta line another 38. The last three hang from the bottom edge: 74 pt above it for
    // the call, the note 18 pt lower, and the site 32 pt above the edge.
    const Esperado esperados[] = {
        {"PROVAS DO ENSAIO", "hebo", 8.0, 3.4, 202.4},
        {"Ensaio Aurora", "tiro", 25.0, 0.4, 254.4},
        {"MARÇO DE 2025 · 48 FOTOS", "helv", 7.5, 2.2, 292.4},
        {"Suas fotos favoritas", "tiit", 10.5, 0.0, 521.28},
        {"Escolha até 30 fotos", "helv", 6.6, 2.0, 539.28},
        {"lume.com.br", "hebo", 6.6, 1.6, 563.28},
    };
    // The count must match exactly, so an extra or missing line stops the test before the texts
    // are paired by index.
    ASSERT_EQ(c.textos.size(), std::size(esperados));
    for (std::size_t i = 0; i < c.textos.size(); ++i) {
        const auto& t = c.textos[i];
        const auto& e = esperados[i];
        SCOPED_TRACE(e.texto);
        EXPECT_EQ(t.bytes, teste::winansi(e.texto));
        EXPECT_EQ(t.fonte, e.fonte);
        EXPECT_DOUBLE_EQ(t.tamanho, e.tamanho);
        EXPECT_DOUBLE_EQ(t.entreletra, e.entreletra);
        EXPECT_NEAR(t.y, e.y, 0.01);
        // Centred on the page.
        const double largura = d.tipo().largura(e.texto,
                                                i == 0 || i == 5 ? PapelTipografico::sans_medio
                                                : i == 1         ? PapelTipografico::serif
                                                : i == 3         ? PapelTipografico::serif_italico
                                                                 : PapelTipografico::sans,
                                                e.tamanho, e.entreletra);
        // The start plus half the measured width must give the middle of the page, 420.945; this
        // would also reveal tracking left out of the centring.
        EXPECT_NEAR(t.x + largura / 2.0, 841.89 / 2.0, 0.01);
    }
    // The short accent rule under the title.
    const std::string y_filete = pdf::num(595.28 - (595.28 * 0.34 + 52 + 18));
    // The rule is 36 pt long, 18 on each side of 420.945. It lies 18 pt below the title at 272.40
    // from the top, which is 322.88 in the PDF's upward coordinates.
    EXPECT_NE(c.conteudo.find("1.1 w 402.945 " + y_filete + " m 438.945 " + y_filete + " l S"),
              std::string::npos)
        << c.conteudo;
}

TEST(Documento, CapaCompactaComLogo) {
    // Anchor 0.6: compact block; the logo (40:21) fits 48 pt of height and pushes
    // the title down; the block (its note line included, even empty) is then lifted
    // to end 24 pt above the site line.
    const Bytes logo = jpeg_teste(400, 210);
    Documento d = documento("prova", true, {.logo = logo}, true);
    d.capa(jpeg_teste(64, 45), 12, "Chamada", 0.6);
    const Capa c = ler_capa(d);
    ASSERT_EQ(c.imagens.size(), 2u);
    // At the full 48 pt of height the logo is 48 × 400 / 210 = 91.43 pt wide.
    const double largura = 48.0 * 400.0 / 210.0;
    // The first bracket is where the note line would fall: 357.168 (60 % of the height) + 18 + 48
    // + 44 + 64 + 18 = 549.168. The second is the lowest place allowed, 539.28, so the block rises
    // by 9.888 pt.
    const double subida = (357.168 + 18 + 48 + 44 + 64 + 18) - (595.28 - 32 - 24);
    EXPECT_NEAR(c.imagens[1].x, 841.89 / 2 - largura / 2, 0.01);
    EXPECT_NEAR(c.imagens[1].y, 357.168 + 18 - subida, 0.01);
    EXPECT_NEAR(c.imagens[1].largura, largura, 0.01);
    EXPECT_NEAR(c.imagens[1].altura, 48, 0.01);
    ASSERT_EQ(c.textos.size(), 4u);  // label, title, meta, call; no note, no site
    EXPECT_EQ(c.textos[0].bytes, "PROVAS DO ENSAIO");
    // Each line moves by the same lift, so the title lands at 467.168 - 9.888 = 457.28 and the
    // distances inside the block stay as they were.
    const double titulo = 357.168 + 18 + 48 + 44 - subida;
    EXPECT_NEAR(c.textos[0].y, 357.168 - subida, 0.01);
    EXPECT_NEAR(c.textos[1].y, titulo, 0.01);
    // The compact block sets the title at 22 pt instead of the 25 pt used at the default anchor.
    EXPECT_DOUBLE_EQ(c.textos[1].tamanho, 22.0);
    EXPECT_NEAR(c.textos[2].y, titulo + 38, 0.01);
    EXPECT_NEAR(c.textos[3].y, titulo + 64, 0.01);
}

TEST(Documento, CapaComLogoCabeNaPaginaEmQualquerProporcao) {
    // The mosaic's anchor (0.72) with logos of every shape, on landscape and
    // portrait pages: the logo keeps its proportion inside 150 × 48 pt, the whole
    // block stays on the page and ends at least 24 pt above the site line.
    struct Caso {
        const char* nome;
        int w, h;
        bool paisagem;
    };
    // The cases reach both limits of the logo box: 4:1 stops at 150 pt of width and is 37.5 high,
    // while 1:3 stops at 48 pt of height and is 16 wide.
    const Caso casos[] = {{"padrão", 600, 315, true},
                          {"largo 4:1", 800, 200, true},
                          {"alto 1:3", 200, 600, true},
                          {"alto em retrato", 200, 600, false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const double proporcao = static_cast<double>(caso.w) / caso.h;
        Documento d = documento("prova", caso.paisagem,
                                {.logo = jpeg_teste(caso.w, caso.h),
                                 .logo_proporcao = proporcao,
                                 .nota_capa = "CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO",
                                 .site = "www.estudio-lume-fotografia.com.br"},
                                true);
        // The layout is asked for before drawing and compared with the written text at the end, so
        // bloco_capa and capa must agree about the label and the note.
        const BlocoCapa bloco = d.bloco_capa(0.72);
        d.capa(jpeg_teste(64, 45), 14, "Escolha suas favoritas", 0.72);
        const Capa c = ler_capa(d);
        ASSERT_EQ(c.imagens.size(), 2u);
        const auto& logo = c.imagens[1];
        EXPECT_LE(logo.largura, 150.0 + 1e-6);
        EXPECT_LE(logo.altura, 48.0 + 1e-6);
        EXPECT_NEAR(logo.largura / logo.altura, proporcao, 0.01);
        EXPECT_NEAR(logo.x + logo.largura / 2, c.largura / 2, 0.01);

        ASSERT_EQ(c.textos.size(), 6u);  // label, title, meta, call, note, site
        for (const auto& t : c.textos) {
            // Takes a full text size above the baseline as the top of the line, so no text may be
            // cut by the upper edge of the page.
            EXPECT_GT(t.y - t.tamanho, 0.0) << t.bytes;
            EXPECT_LT(t.y, c.altura) << t.bytes;
        }
        const double site = c.textos[5].y;
        EXPECT_NEAR(site, c.altura - 32, 0.01);
        // On landscape pages this limit is 595.28 - 32 - 24 = 539.28; the small tolerance absorbs
        // the rounding of numbers printed in the file.
        EXPECT_LE(c.textos[4].y, site - 24 + 1e-6);  // the note, last of the block
        // In reading order, nothing overlapping: label, logo, title, meta, call, note.
        EXPECT_LT(c.textos[0].y, logo.y);
        // Three quarters of the 22 pt size, 16.5 pt, stands for the height of the title's capitals
        // above its baseline.
        EXPECT_LT(logo.y + logo.altura, c.textos[1].y - 22 * 0.75);
        // Starts at the title, because the logo lies between it and the label and was checked
        // above. The last pair compares the note with the site.
        for (std::size_t i = 1; i + 1 < c.textos.size(); ++i)
            EXPECT_LT(c.textos[i].y, c.textos[i + 1].y - 6) << i;
        EXPECT_NEAR(bloco.rotulo, c.textos[0].y, 0.01);
        EXPECT_NEAR(bloco.nota, c.textos[4].y, 0.01);
    }
}

TEST(Documento, CapaSemLogoFicaOndeSempreEsteve) {
    // One anchor on each side of the change from the spacious block to the compact one.
    for (double ancora : {0.34, 0.72}) {
        SCOPED_TRACE(ancora);
        Documento d = documento("prova", true, {.site = "lume.com.br"}, true);
        const BlocoCapa b = d.bloco_capa(ancora);
        const double base = 595.28 * ancora;
        const bool compacto = ancora > 0.5;
        const double titulo = base + (compacto ? 44 : 52);
        EXPECT_FALSE(b.logo);
        EXPECT_NEAR(b.rotulo, base, 1e-9);
        EXPECT_NEAR(b.titulo, titulo, 1e-9);
        EXPECT_NEAR(b.meta, titulo + 38, 1e-9);
        // The call hangs from the bottom of the page in the spacious block but follows the title
        // in the compact one. At 0.72 that gives 428.60 + 44 + 64 = 536.60, and the note at 554.60
        // stays only 8.68 pt above the site line: without a logo this A4 cover is not lifted.
        EXPECT_NEAR(b.chamada, compacto ? titulo + 64 : 595.28 - 74, 1e-9);
        EXPECT_NEAR(b.nota, b.chamada + 18, 1e-9);
        EXPECT_NEAR(b.site, 595.28 - 32, 1e-9);
    }
}

TEST(Documento, CapaNumaPaginaMaisBaixaQueA4SobeLongeDoSite) {
    // 20 × 20 cm is 28 pt lower than A4: the block of a proof cover anchored at 72 %
    // would end on the site line, so it is lifted as with a logo.
    const TamanhoPagina pagina{200 / 25.4 * 72, 200 / 25.4 * 72};
    // The page is 566.93 pt high. Unlifted, the note would fall at 408.19 + 44 + 64 + 18 = 534.19,
    // less than 1 pt above the site line at 534.93.
    Documento d("Ensaio", "", pagina, Tipografia(teste::papeis_base14()), {.site = "lume.com.br"});
    const BlocoCapa b = d.bloco_capa(0.72);
    EXPECT_NEAR(b.site, pagina.altura - 32, 1e-9);
    // The lift brings the note exactly to the required gap, and no higher.
    EXPECT_NEAR(b.nota, b.site - FOLGA_SOBRE_SITE, 1e-9);
    EXPECT_LT(b.rotulo, pagina.altura * 0.72);
    // The distance from label to title is still the compact 44 pt: the block moves as a whole and
    // is not squeezed.
    EXPECT_NEAR(b.titulo - b.rotulo, 44, 1e-9);
}

TEST(Documento, CapaMetaSemSubtituloETituloLongo) {
    const std::string longo =
        "Um título tão longo que jamais caberia inteiro na largura da capa de um ensaio "
        "fotográfico editorial";
    Documento d(longo, "", A4_PAISAGEM, Tipografia(teste::papeis_base14()));
    d.capa(jpeg_teste(64, 45), 1, "");
    const Capa c = ler_capa(d);
    // Label, two title lines and meta: the empty call is not written, and neither are the note and
    // site, which were never set.
    ASSERT_EQ(c.textos.size(), 4u);
    // A single photograph takes the singular, and without a subtitle the separator before the
    // count goes too.
    EXPECT_EQ(c.textos[3].bytes, "1 FOTO");
    // Too wide for one line at 25 pt: the whole title on two lines one step apart,
    // the meta line moved down with it.
    EXPECT_EQ(c.textos[1].bytes + " " + c.textos[2].bytes, teste::winansi(longo));
    EXPECT_DOUBLE_EQ(c.textos[1].tamanho, 25.0);
    // One step is 1.2 × 25 = 30 pt. The meta line keeps its usual 38 pt, counted from the last
    // title line.
    EXPECT_NEAR(c.textos[2].y - c.textos[1].y, 1.2 * 25.0, 0.01);
    EXPECT_NEAR(c.textos[3].y - c.textos[2].y, 38.0, 0.01);

    // One that fits at no size is refused, naming what the cover holds.
    Documento enorme(std::string(300, 'W'), "", A4_PAISAGEM, Tipografia(teste::papeis_base14()));
    // Three hundred wide letters without a space offer no place to break the line, so the cover
    // must refuse the title. Only the start of the message is compared, including the length it
    // reports.
    try {
        enorme.capa(jpeg_teste(64, 45), 1, "");
        // Reached only if capa accepts the title; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "no refusal";
    } catch (const Erro& e) {
        EXPECT_TRUE(
            std::string(e.what()).starts_with("O título da capa não cabe: tem 300 caracteres"))
            << e.what();
    }
}

TEST(Documento, CapaComIdentidadeEmbutida) {
    Documento d = documento("prova", false, {.site = "lume.com.br"});
    // The last argument says that the picture already carries the identity, so no text is drawn
    // over it, not even the site set in the options.
    d.capa(jpeg_teste(45, 64), 48, "Chamada", 0.34, true);
    const Capa c = ler_capa(d);
    EXPECT_NEAR(c.largura, 595.28, 0.01);  // the document's own page, portrait here
    EXPECT_NEAR(c.altura, 841.89, 0.01);
    EXPECT_EQ(c.conteudo.find("BT"), std::string::npos);
    ASSERT_EQ(c.imagens.size(), 1u);
    EXPECT_NEAR(c.imagens[0].largura, 595.28, 1e-3);
}

TEST(Documento, Maiusculas) {
    // Accented letters must change too, while digits, spaces and the middle dot stay as they are.
    EXPECT_EQ(maiusculas("março de 2025 · ação"), "MARÇO DE 2025 · AÇÃO");
    // These need more than the fixed distance of 32 between cases in Latin-1: ÿ is U+00FF but its
    // capital is U+0178, and ł and œ lie just one code after their capitals.
    EXPECT_EQ(maiusculas("ÿ ł œ"), "Ÿ Ł Œ");
}

}  // namespace
}  // namespace orvela
