// A written document opens in other PDF readers (skipped when a tool is missing).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>

#include "orvela/paginas/documento.hpp"
#include "orvela/plano/templates.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

using teste::rodar;

// Writes the same three-page document once per mode, prova and fotolivro, before the first test;
// the tests then just read those files through external tools. A tool that cannot be run makes
// rodar return nothing, and the test is skipped instead of failing.
class Leitores : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pasta_ = new teste::PastaTemporaria();
        for (const std::string modo : {"prova", "fotolivro"}) {
            Documento d("Ensaio Aurora", "Março de 2025", A4_PAISAGEM, Tipografia(),
                        {.estudio = "Estúdio Lume",
                         .site = "lume.com.br",
                         .modo = modo_de_nome(modo).value()});
            // The cover is page 1, so the two planned pages below are pages 2 and 3 of the PDF;
            // the page ranges given to pdftotext depend on this.
            d.capa(teste::jpeg_teste(64, 45), 3, "Suas fotos favoritas");
            const RenderAsset a("/s/IMG_0001.jpg", "IMG_0001", teste::jpeg_teste(200, 300), 200,
                                300);
            const RenderAsset b("/s/IMG_0002.jpg", "IMG_0002", teste::jpeg_teste(300, 200, 1), 300,
                                200);
            const RenderAsset c("/s/IMG_0003.jpg", "IMG_0003", teste::jpeg_teste(300, 300, 2), 300,
                                300);
            // Keyed by id because the plans name their photographs by id.
            const MapaAssets assets{{a.id(), a}, {b.id(), b}, {c.id(), c}};
            d.render_page(PagePlan{1, "single-full", {a.id()}, PapelPagina::abertura},
                          template_por_id("single-full"), assets);
            d.render_page(
                PagePlan{2, "pair-asymmetric-left", {b.id(), c.id()}, PapelPagina::fechamento},
                template_por_id("pair-asymmetric-left"), assets);
            // Recorded for the proof alone, since that is the file pdffonts inspects; collecting
            // in both modes would double the expected count.
            if (modo == "prova") {
                usa_arquivos_ = d.tipo().usando_fontes_do_sistema();
                for (const auto papel : PAPEIS_TIPOGRAFICOS)
                    if (auto arquivo = d.tipo().arquivo(papel)) arquivos_.push_back(*arquivo);
            }
            d.salvar(caminho(modo));
        }
    }
    static void TearDownTestSuite() { delete pasta_; }

    static std::string caminho(const std::string& modo) {
        return (*pasta_ / (modo + ".pdf")).string();
    }

    // Static because SetUpTestSuite runs without a fixture object, while each test gets a new one.
    // The folder must outlive all the tests, as they read the PDFs from it.
    static inline teste::PastaTemporaria* pasta_ = nullptr;
    static inline bool usa_arquivos_ = false;
    static inline std::vector<std::filesystem::path> arquivos_;
};

TEST_F(Leitores, QpdfNaoAchaErros) {
    for (const std::string modo : {"prova", "fotolivro"}) {
        // Starts at a failing value, so a status that was never filled in cannot pass for success.
        int status = -1;
        const auto saida = rodar("qpdf", "--check '" + caminho(modo) + "'", &status);
        if (!saida) GTEST_SKIP() << "qpdf ausente";
        EXPECT_EQ(status, 0) << *saida;
        EXPECT_NE(saida->find("No syntax or stream encoding errors found"), std::string::npos)
            << *saida;
    }
}

TEST_F(Leitores, PdffontsListaOsPapeisEmbutidos) {
    const auto saida = rodar("pdffonts", "'" + caminho("prova") + "'");
    if (!saida) GTEST_SKIP() << "pdffonts ausente";
    if (!usa_arquivos_) GTEST_SKIP() << "sem fontes do sistema: só base-14, nada embutido";
    // One embedded font with a ToUnicode map per file-served role.
    std::istringstream linhas(*saida);
    // Counts roles, not distinct files: arquivos_ keeps one entry per role even if two roles share
    // a path.
    int embutidas = 0;
    for (std::string linha; std::getline(linhas, linha);) {
        std::istringstream campos(linha);
        std::vector<std::string> c{std::istream_iterator<std::string>(campos), {}};
        if (c.size() < 6 || linha.find("CID TrueType") == std::string::npos) continue;
        // Columns are counted from the end because the type itself contains a space. A row closes
        // with emb, sub, uni and the two numbers of the object ID, which puts emb at n - 5 and uni
        // at n - 3.
        const std::size_t n = c.size();
        EXPECT_EQ(c[n - 5], "yes") << linha;  // emb
        EXPECT_EQ(c[n - 3], "yes") << linha;  // uni
        ++embutidas;
    }
    EXPECT_EQ(embutidas, static_cast<int>(arquivos_.size())) << *saida;
}

TEST_F(Leitores, PdftotextLeCodigosSoNasProvas) {
    const auto prova = rodar("pdftotext", "-f 2 -l 3 '" + caminho("prova") + "' -");
    if (!prova) GTEST_SKIP() << "pdftotext ausente";
    for (const char* codigo : {"IMG_0001", "IMG_0002", "IMG_0003"})
        EXPECT_NE(prova->find(codigo), std::string::npos) << *prova;
    // The worked page: IMG_0001 centred under the portrait at x ≈ 420.95.
    const auto caixas = rodar("pdftotext", "-bbox -f 2 -l 2 '" + caminho("prova") + "' -");
    // An assertion, not a skip: the call above has already shown that pdftotext is present.
    ASSERT_TRUE(caixas);
    const std::regex palavra(
        R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">IMG_0001</word>)re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*caixas, m, palavra)) << *caixas;
    // The middle of the word's box is compared, so the width of the font in use does not matter.
    // The target is half the page width, 841.89 / 2 ≈ 420.95.
    EXPECT_NEAR((std::stod(m[1]) + std::stod(m[2])) / 2.0, 420.95, 0.3);

    const auto livro = rodar("pdftotext", "-f 2 -l 3 '" + caminho("fotolivro") + "' -");
    ASSERT_TRUE(livro);
    EXPECT_EQ(livro->find("IMG_"), std::string::npos) << *livro;
    // The book's inner pages must hold no text at all, not merely no codes; pdftotext still emits
    // blanks, newlines and a form feed per page, so those are allowed.
    EXPECT_EQ(livro->find_first_not_of(" \n\f"), std::string::npos) << *livro;
}

TEST_F(Leitores, PdfinfoMostraAInformacao) {
    const auto saida = rodar("pdfinfo", "'" + caminho("prova") + "'");
    if (!saida) GTEST_SKIP() << "pdfinfo ausente";
    // The spaces reproduce pdfinfo's padding, with values starting at column 17. The "— provas"
    // ending is not in the title given by the fixture; the document adds it.
    for (const char* linha :
         {"Title:           Ensaio Aurora — provas", "Subject:         Seleção de fotos do ensaio",
          "Author:          Estúdio Lume", "Creator:         Tessela", "Pages:           3"})
        EXPECT_NE(saida->find(linha), std::string::npos) << linha << "\n" << *saida;
}

}  // namespace
}  // namespace orvela
