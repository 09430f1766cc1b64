// The book in every format, through the built program: each page's MediaBox,
// TrimBox and BleedBox read back by pypdf as asked, every photograph of the pages
// inside the trim, the cover's picture over the whole trim with its faces whole, on
// every cover style; the contact sheet on the format's page too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

constexpr double PONTOS_MM = 72.0 / 25.4;
constexpr double TOLERANCIA = 0.01;

bool tem_pypdf() { return std::system("/usr/bin/python3 -c 'import pypdf' >/dev/null 2>&1") == 0; }

// The boxes and the drawn images of every page, as caixas_e_fotos.py reads them.
nlohmann::json paginas_lidas(const fs::path& pdf) {
    const std::string texto =
        saida_de("/usr/bin/python3 " + citado(teste::pasta_testes() / "cli" / "caixas_e_fotos.py") +
                 " " + citado(pdf));
    return nlohmann::json::parse(texto, nullptr, false);
}

std::vector<double> caixa(const nlohmann::json& valor) { return valor.get<std::vector<double>>(); }

void esperar_caixa(const nlohmann::json& lida, const std::vector<double>& esperada,
                   const std::string& nome) {
    ASSERT_TRUE(lida.is_array()) << nome;
    const std::vector<double> c = caixa(lida);
    ASSERT_EQ(c.size(), 4u) << nome;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], esperada[i], TOLERANCIA) << nome << "[" << i << "]";
}

bool dentro(const std::vector<double>& r, const std::vector<double>& caixa) {
    return r[0] >= caixa[0] - TOLERANCIA && r[1] >= caixa[1] - TOLERANCIA &&
           r[2] <= caixa[2] + TOLERANCIA && r[3] <= caixa[3] + TOLERANCIA;
}

// Sample photographs with faces (the astronaut, the camera operator) and without,
// landscape, portrait and square.
fs::path sessao(const PastaTemporaria& tmp) {
    const fs::path pasta = tmp / "sessao";
    fs::create_directories(pasta);
    for (const char* foto : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0007.JPG",
                             "IMG_0008.JPG", "IMG_0014.JPG"})
        fs::copy_file(teste::pasta_amostras() / foto, pasta / foto);
    return pasta;
}

// The cover as the reader shows it: a face the cover cut would not be found again,
// and the one found keeps room for forehead and chin inside the page. The classic
// cover shows one photograph, which may have no face (`com_rosto` false).
void rosto_inteiro_na_capa(const fs::path& pdf, bool com_rosto = true) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pdf);
    const Imagem capa = documento.rasterizar(0, 1.5);
    const std::vector<FaceBox> rostos = rostos_para_capa(capa, 1000);
    if (!com_rosto && rostos.empty()) return;
    ASSERT_FALSE(rostos.empty());
    const FaceBox& r =
        *std::max_element(rostos.begin(), rostos.end(), [](const FaceBox& a, const FaceBox& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    EXPECT_GT(r.y() - 0.08 * r.height(), 0.0);
    EXPECT_LT(r.y() + 1.08 * r.height(), 1.0);
}

TEST(PontaAPontaFormatos, CaixasFotosECapaEmCadaFormato) {
    if (!tem_pypdf()) GTEST_SKIP() << "pypdf não instalado (python3-pypdf)";
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp);
    struct Caso {
        std::string formato;
        double largura_mm, altura_mm;
        std::string estilo;
        std::string modo;
        double sangria_mm;
    };
    // Every named format, a custom one, each cover style on a landscape, a square and
    // a portrait page; photobooks with the lab's bleed, proofs without.
    const Caso casos[] = {
        {"a4-paisagem", 297, 210, "curvas_editoriais", "fotolivro", 3},
        {"30x30", 300, 300, "mosaico", "fotolivro", 3},
        {"25x25", 250, 250, "curvas_editoriais", "fotolivro", 3},
        {"20x20", 200, 200, "classica", "prova", 0},
        {"30x20", 300, 200, "classica", "fotolivro", 3},
        {"40x30", 400, 300, "mosaico", "prova", 0},
        {"20x30", 200, 300, "curvas_editoriais", "prova", 0},
        {"20x30", 200, 300, "classica", "fotolivro", 3},
        {"21x29,7", 210, 297, "mosaico", "fotolivro", 5},
    };
    for (const Caso& c : casos) {
        const std::string nome = c.formato + " " + c.estilo + " " + c.modo;
        SCOPED_TRACE(nome);
        const fs::path pdf = tmp / (nome + ".pdf");
        const Processo p = rodar_orvela(
            citado(pasta) + " -q leve -t 'Ensaio de Outono' --estudio 'Estúdio Luz' --modo " +
                c.modo + " --formato " + c.formato + " --capa " + c.estilo +
                (c.sangria_mm > 0 ? " --sangria " + std::to_string(static_cast<int>(c.sangria_mm))
                                  : std::string()) +
                " -o " + citado(pdf),
            tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;

        const double s = c.sangria_mm * PONTOS_MM;
        const double L = c.largura_mm * PONTOS_MM, A = c.altura_mm * PONTOS_MM;
        const std::vector<double> midia{0, 0, L + 2 * s, A + 2 * s};
        const std::vector<double> corte{s, s, L + s, A + s};
        const nlohmann::json paginas = paginas_lidas(pdf);
        ASSERT_TRUE(paginas.is_array()) << "pypdf não leu " << pdf;
        ASSERT_GE(paginas.size(), 4u);
        for (std::size_t i = 0; i < paginas.size(); ++i) {
            SCOPED_TRACE("página " + std::to_string(i + 1));
            const nlohmann::json& pagina = paginas[i];
            esperar_caixa(pagina["media"], midia, "MediaBox");
            esperar_caixa(pagina["trim"], corte, "TrimBox");
            esperar_caixa(pagina["bleed"], midia, "BleedBox");
            EXPECT_TRUE(pagina["art"].is_null());
            const auto imagens = pagina["imagens"].get<std::vector<std::vector<double>>>();
            if (i == 0) {
                // the cover's picture over the whole trim, its mirrored edges in the bleed
                EXPECT_TRUE(std::any_of(imagens.begin(), imagens.end(), [&](const auto& r) {
                    return std::abs(r[0] - corte[0]) < TOLERANCIA &&
                           std::abs(r[1] - corte[1]) < TOLERANCIA &&
                           std::abs(r[2] - corte[2]) < TOLERANCIA &&
                           std::abs(r[3] - corte[3]) < TOLERANCIA;
                }));
                continue;
            }
            for (const auto& r : imagens)
                EXPECT_TRUE(dentro(r, corte))
                    << "[" << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3] << "]";
        }
        rosto_inteiro_na_capa(pdf, c.estilo != "classica");
    }
}

TEST(PontaAPontaFormatos, FolhaDeContatoNaPaginaDoFormato) {
    if (!tem_pypdf()) GTEST_SKIP() << "pypdf não instalado (python3-pypdf)";
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp);
    const fs::path pdf = tmp / "folha.pdf";
    const Processo p = rodar_orvela(citado(pasta) + " --folha-de-contato -q leve --formato 20x30 " +
                                        "-n 4 --capa curvas_editoriais -o " + citado(pdf),
                                    tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    const nlohmann::json paginas = paginas_lidas(pdf);
    ASSERT_EQ(paginas.size(), 3u);  // the cover and two sheets of four
    const std::vector<double> pagina{0, 0, 200 * PONTOS_MM, 300 * PONTOS_MM};
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE("página " + std::to_string(i + 1));
        esperar_caixa(paginas[i]["media"], pagina, "MediaBox");
        for (const auto& r : paginas[i]["imagens"].get<std::vector<std::vector<double>>>())
            EXPECT_TRUE(dentro(r, pagina));
    }
    rosto_inteiro_na_capa(pdf);
}

}  // namespace

#endif
