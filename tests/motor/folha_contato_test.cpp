/*
 * Runs gerar, which goes from a folder of photographs to a contact sheet PDF in one call, and then
 * reads the PDF back to check what was drawn. The helpers take the images of each page with their
 * positions and sizes, and the text when it can be extracted, so layout, turning and codes are
 * checked on the finished file. Other tests cover cancellation, an existing destination and input
 * errors, each followed by a look at the output folder. The last one checks on their own the
 * functions that choose the typical proportion and the pixel size of a photograph.
 */
#include "orvela/motor/folha_contato.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/folha_contato_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// Ten photographs (every third one portrait), one file that only pretends to be a
// JPEG, and a separate folder for the PDFs.
struct Sessao {
    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saida;
    Sessao() {
        for (int i = 1; i <= 10; ++i) {
            const bool retrato = i % 3 == 0;
            teste::gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i,
                               retrato ? 120 : 160, retrato ? 160 : 120);
        }
        // Sorts among the real photographs and counts as a file to prepare, but can only end as a
        // failure.
        std::ofstream(pasta / "IMG_5b.jpg") << "não é JPEG";
    }
    // The folder and the logo are replaced even when the test set them; only the destination is
    // kept if given.
    Config config(ConfigCampos campos = {}) const {
        campos.pasta = pasta.caminho().string();
        if (campos.saida.empty()) campos.saida = (saida / "folha.pdf").string();
        campos.logo = "";
        return Config(std::move(campos));
    }
    fs::path destino() const { return saida / "folha.pdf"; }
};

using Relato = std::tuple<int, int, std::string>;

// The images drawn on every page of a PDF, page by page.
std::vector<std::vector<teste::ImagemDesenhada>> imagens_por_pagina(const fs::path& caminho) {
    auto doc = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), caminho);
    std::vector<std::vector<teste::ImagemDesenhada>> paginas;
    // One entry for each page, even a page without images, so an index into the result is the page
    // number in the PDF.
    for (int i = 0; i < doc.contar_paginas(); ++i)
        paginas.push_back(teste::imagens_desenhadas(teste::conteudo_pagina(doc, i),
                                                    doc.tamanho_pagina(i).second));
    return paginas;
}

TEST(GerarFolha, PaginasCapaFalhasERelatos) {
    Sessao s;
    std::vector<Relato> relatos;
    // Counts the callbacks running at this moment. It is atomic because the reports may come from
    // different threads.
    std::atomic<int> dentro{0};
    bool simultaneo = false;
    const Progresso progresso = [&](int feito, int total, const std::string& mensagem) {
        // fetch_add returns the value before adding, so anything but 0 means another report is
        // still inside. The vector below has no lock of its own and relies on gerar making one
        // call at a time.
        if (dentro.fetch_add(1) != 0) simultaneo = true;
        relatos.emplace_back(feito, total, mensagem);
        dentro.fetch_sub(1);
    };
    const Resultado r = gerar(
        s.config(
            {.paisagem = true, .girar_horizontais = false, .estilo_capa = EstiloCapa::mosaico}),
        progresso);

    EXPECT_EQ(r.saida, s.destino().string());
    EXPECT_EQ(r.fotos, 10);
    EXPECT_EQ(r.paginas, 3);  // 4, 4 and 2 cards
    ASSERT_EQ(r.falhas.size(), 1u);
    EXPECT_EQ(r.falhas[0].first, "IMG_5b.jpg");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].code, "logo_ausente");
    EXPECT_EQ(teste::conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"folha.pdf"});

    // One report at a time although eleven files are prepared on a pool, counted in order.
    EXPECT_FALSE(simultaneo);
    // The total is 11, the ten photographs and the corrupt file: a file that fails still moves the
    // count on.
    std::vector<Relato> esperados{{0, 1, "Procurando fotos…"}, {0, 11, "Preparando fotos…"}};
    for (int k = 1; k <= 11; ++k)
        esperados.emplace_back(k, 11, "Preparando fotos… " + std::to_string(k) + " de 11");
    // The cover reports with a total of its own, 0 of 1. The page reports stay at 11 of 11, and
    // only their text tells which page is done.
    esperados.insert(esperados.end(), {{0, 11, "Diagramando o PDF…"},
                                       {0, 1, "Montando a capa…"},
                                       {11, 11, "Diagramando… página 1 de 3"},
                                       {11, 11, "Diagramando… página 2 de 3"},
                                       {11, 11, "Diagramando… página 3 de 3"},
                                       {11, 11, "Pronto."}});
    EXPECT_EQ(relatos, esperados);

    // Cover plus three pages, all A4 landscape; the two cards of the last page are
    // one centred row.
    const auto paginas = imagens_por_pagina(s.destino());
    ASSERT_EQ(paginas.size(), 4u);
    teste::ponta::esperar_a4_paisagem(teste::ponta::paginas_do_pdf(s.destino()));
    EXPECT_EQ(paginas[1].size(), 4u);
    EXPECT_EQ(paginas[2].size(), 4u);
    ASSERT_EQ(paginas[3].size(), 2u);
    // The last page pairs IMG_9, portrait, with IMG_10, landscape. Their widths differ, so it is
    // the centres, not the edges, that lie evenly about the middle of the page.
    const auto centro = [](const teste::ImagemDesenhada& i) { return i.x + i.largura / 2.0; };
    EXPECT_NEAR((centro(paginas[3][0]) + centro(paginas[3][1])) / 2.0, A4_PAISAGEM.largura / 2.0,
                0.01);
    EXPECT_NEAR(paginas[3][0].y, paginas[3][1].y, 0.01);

    // Every code in file order, the corrupt file nowhere; the footer asks for codes.
    if (const auto texto = teste::ponta::texto_do_pdf(s.destino(), s.pasta.caminho())) {
        // The optional b in the pattern would catch IMG_5b, so a card made for the corrupt file
        // would show up here as an extra code.
        const auto codigos = teste::ponta::codigos(*texto, "IMG_[0-9]+b?");
        std::vector<std::string> esperados_codigos;
        for (int i = 1; i <= 10; ++i) esperados_codigos.push_back("IMG_" + std::to_string(i));
        EXPECT_EQ(codigos, esperados_codigos) << *texto;
        EXPECT_NE(texto->find("MARQUE AS FAVORITAS NAS CAIXAS E DEVOLVA ESTE PDF"),
                  std::string::npos);
        // The numbering counts the sheets only: the PDF has four pages, but the last one reads 03
        // of 03.
        EXPECT_NE(texto->find("03 / 03"), std::string::npos);
    }
}

TEST(GerarFolha, SemCodigosGiroECapaClassicaComoCurvas) {
    Sessao s;
    // Portrait pages of four give tall photograph rooms: landscape photographs turn.
    gerar(s.config({.por_pagina = 4,
                    .paisagem = false,
                    .girar_horizontais = true,
                    .mostrar_codigos = false,
                    .capa_mosaico = false}));
    auto paginas = imagens_por_pagina(s.destino());
    // No cover here, so ten photographs at four to a page make sheets of 4, 4 and 2.
    ASSERT_EQ(paginas.size(), 3u);
    // Holds for all ten: the three portraits are upright already, and the seven landscape ones
    // must have been turned.
    for (const auto& pagina : paginas)
        for (const auto& imagem : pagina) EXPECT_GT(imagem.altura, imagem.largura);
    // No codes and no footer text.
    if (const auto texto = teste::ponta::texto_do_pdf(s.destino(), s.pasta.caminho())) {
        EXPECT_TRUE(teste::ponta::codigos(*texto).empty()) << *texto;
        EXPECT_EQ(texto->find("ANOTE"), std::string::npos);
    }

    // Without turning, the landscape photographs stay landscape.
    gerar(s.config(
        {.por_pagina = 4, .paisagem = false, .girar_horizontais = false, .capa_mosaico = false}));
    paginas = imagens_por_pagina(s.destino());
    // Adds one for each image wider than it is tall.
    int deitadas = 0;
    for (const auto& pagina : paginas)
        for (const auto& imagem : pagina) deitadas += imagem.largura > imagem.altura;
    // Photographs 3, 6 and 9 are portrait, which leaves seven of the ten lying down.
    EXPECT_EQ(deitadas, 7);

    // "classica" is composed as editorial curves: the identity is written as PDF text
    // over the picture, on a portrait page like the sheets that follow it.
    const Resultado r = gerar(
        s.config({.titulo = "Ensaio", .paisagem = false, .estilo_capa = EstiloCapa::classica}));
    auto doc = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), s.destino());
    // The cover is one page more than the count in the result, which covers the sheets only.
    ASSERT_EQ(doc.contar_paginas(), 1 + r.paginas);
    EXPECT_NE(teste::conteudo_pagina(doc, 0).find("/ActualText <FEFF0045006E007300610069006F>"),
              std::string::npos);
    EXPECT_EQ(doc.tamanho_pagina(0), doc.tamanho_pagina(1));
    EXPECT_LT(doc.tamanho_pagina(0).first, doc.tamanho_pagina(0).second);
}

TEST(GerarFolha, CancelamentoEDestinoExistente) {
    Sessao s;
    // Cancelled while the photographs are prepared: nothing published, nothing left.
    EventoCancelamento cancelar;
    const Progresso progresso = [&](int feito, int, const std::string& mensagem) {
        // The report that opens the phase has the same prefix but a count of 0, so the event is
        // set only once the third file is done, with eight still to go.
        if (mensagem.rfind("Preparando", 0) == 0 && feito == 3) cancelar.set();
    };
    EXPECT_THROW(gerar(s.config(), progresso, cancelar), Cancelado);
    EXPECT_TRUE(teste::conteudo_da_pasta(s.saida.caminho()).empty());

    // An existing destination stays as it was without overwriting.
    std::ofstream(s.destino()) << "anterior";
    try {
        // No progress and no cancellation; the final false is what forbids overwriting.
        gerar(s.config({.capa_mosaico = false}), {}, {}, false);
        ADD_FAILURE() << "destino substituído";
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::destino_existe);
        EXPECT_NE(std::string(e.what()).find("O PDF de destino já existe"), std::string::npos);
    }
    EXPECT_EQ(teste::ler_arquivo(s.destino()), "anterior");
    EXPECT_EQ(teste::conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"folha.pdf"});
}

TEST(GerarFolha, ErrosDeEntrada) {
    // The three calls below share one output folder, so a single check at the end covers them all.
    teste::PastaTemporaria vazia, saida;
    const auto config = [&](const fs::path& pasta, int por_pagina = 4) {
        return Config({.pasta = pasta.string(),
                       .saida = (saida / "f.pdf").string(),
                       .por_pagina = por_pagina});
    };
    // Gives the error's message, or a fixed text when gerar succeeds, so that success cannot be
    // mistaken for an error. The Config is built by the caller, outside this try: an error thrown
    // while building it would end the test instead of being returned.
    const auto mensagem = [](const Config& c) {
        try {
            gerar(c);
        } catch (const Erro& e) {
            return std::string(e.what());
        }
        return std::string("nenhum erro");
    };
    EXPECT_EQ(mensagem(config(vazia.caminho())), "Nenhuma foto encontrada nessa pasta.");
    // The folder is no longer empty but holds nothing readable, which has to give a different
    // message from the one above.
    std::ofstream(vazia / "a.jpg") << "x";
    EXPECT_EQ(mensagem(config(vazia.caminho())),
              "Nenhuma foto pôde ser lida. Veja a lista de erros.");
    EXPECT_NE(mensagem(config(vazia.caminho(), 0)), "nenhum erro");
    EXPECT_TRUE(teste::conteudo_da_pasta(saida.caminho()).empty());
}

TEST(GerarFolha, ProporcaoTipica) {
    teste::PastaTemporaria tmp;
    // Writes the picture and returns the Foto that points to it, with the file name without
    // extension as its label.
    const auto foto = [&](const std::string& nome, int w, int h) {
        teste::gravar_foto(tmp / nome, 1, w, h);
        return Foto{(tmp / nome).string(), fs::path(nome).stem().string()};
    };
    const std::vector<Foto> tres{foto("a.png", 300, 200), foto("b.png", 200, 300),
                                 foto("c.png", 300, 200)};
    // The ratios are 1.5, 0.67 and 1.5; sorted, the middle one is 1.5.
    EXPECT_DOUBLE_EQ(proporcao_tipica(tres, false), 1.5);
    // Taken upright, the 300 by 200 photographs count as 200 by 300, so all three ratios become
    // 2/3.
    EXPECT_DOUBLE_EQ(proporcao_tipica(tres, true), 2.0 / 3.0);

    // An even count takes the mean of the middle two; unreadable files are skipped;
    // only the sample counts.
    std::ofstream(tmp / "x.jpg") << "x";
    const std::vector<Foto> pares{foto("d.png", 200, 100), Foto{(tmp / "x.jpg").string(), "x"},
                                  foto("e.png", 100, 100), foto("f.png", 400, 100)};
    // The sample is d.png and the unreadable x.jpg, which leaves 2.0 alone. The unreadable file
    // uses up its place: if the next one were taken instead, the mean would be 1.5.
    EXPECT_DOUBLE_EQ(proporcao_tipica(pares, false, 2), 2.0);
    // Now e.png comes in with 1.0, and the mean of 2.0 and 1.0 is 1.5. The 4.0 of f.png stays
    // outside the sample.
    EXPECT_DOUBLE_EQ(proporcao_tipica(pares, false, 3), 1.5);
    // With nothing to measure, the answer falls back to 2/3, whether the list is empty or nothing
    // in it can be read.
    EXPECT_DOUBLE_EQ(proporcao_tipica({}, false), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(proporcao_tipica({Foto{(tmp / "x.jpg").string(), "x"}}, true), 2.0 / 3.0);

    // A RAW file counts through its upright preview.
    const Foto raw{(teste::pasta_testes() / "fotos" / "fixtures" / "camera.nef").string(),
                   "camera"};
    EXPECT_GT(proporcao_tipica({raw}, false), 0.0);

    // The longer side in points, turned into pixels at 200 per inch: 165.97 / 72 * 200 is about
    // 461.
    EXPECT_EQ(lado_da_foto(165.97, 118.43, 200), 461);
    // The same sum gives about 104 pixels here, and LADO_MINIATURA is returned in its place.
    EXPECT_EQ(lado_da_foto(50.0, 40.0, 150), LADO_MINIATURA);
}

}  // namespace
}  // namespace orvela
