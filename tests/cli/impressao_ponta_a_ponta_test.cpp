// The built program on files a print lab cares about: photographs tagged with
// another colour space come out in true colour, a bleed grows every page around
// its trim, the file declares its output intent, and soft photographs are named.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/fotos/gerador.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

bool tem_poppler() {
    return std::system(
               "command -v pdftoppm >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// One page rendered by poppler (PPM, 8-bit RGB).
Imagem pagina_renderizada(const fs::path& pdf, int pagina, int dpi, const fs::path& pasta) {
    const fs::path base = pasta / ("p" + std::to_string(pagina));
    const std::string comando = "pdftoppm -r " + std::to_string(dpi) + " -f " +
                                std::to_string(pagina) + " -l " + std::to_string(pagina) +
                                " -singlefile " + citado(pdf) + " " + citado(base);
    if (std::system(comando.c_str()) != 0) return {};
    const std::string ppm = ler(base.string() + ".ppm");
    int w = 0, h = 0, maximo = 0, lidos = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maximo, &lidos) != 3 || maximo != 255)
        return {};
    Imagem img(w, h, Canais::RGB);
    std::copy_n(ppm.data() + lidos + 1, img.tamanho_bytes(), img.dados());
    return img;
}

// The colour that covers most of the page apart from its white background: a
// flat photograph's own colour, wherever the layout put it.
std::array<int, 3> cor_da_foto(const Imagem& pagina) {
    std::map<std::array<int, 3>, int> contagem;
    for (int y = 0; y < pagina.altura(); ++y)
        for (int x = 0; x < pagina.largura(); ++x) {
            const std::uint8_t* p = pagina.pixel(x, y);
            // Near-white pixels are left out because the page margin could outnumber the
            // photograph; one channel at 245 or less is enough for a pixel to count.
            if (p[0] > 245 && p[1] > 245 && p[2] > 245) continue;
            ++contagem[{p[0], p[1], p[2]}];
        }
    // Exact colours are counted, so blended edge pixels scatter over many small entries while the
    // flat area wins. A page with nothing but white returns -1 in each channel, which is 201 away
    // from VERMELHO's red and so fails the closeness check.
    std::array<int, 3> cor{-1, -1, -1};
    int maior = 0;
    for (const auto& [c, n] : contagem)
        if (n > maior) maior = n, cor = c;
    return cor;
}

// `plana` and `como_imagem` share this size, and the CMYK JPEG is built with it too, so a buffer
// has to hold 600 × 400 pixels: 720000 bytes in RGB.
constexpr int LARGURA = 600, ALTURA = 400;
constexpr std::array<std::uint8_t, 3> VERMELHO{200, 40, 50};

Bytes plana(const std::array<std::uint8_t, 3>& cor) {
    Bytes rgb;
    for (int i = 0; i < LARGURA * ALTURA; ++i) rgb.insert(rgb.end(), cor.begin(), cor.end());
    return rgb;
}

Imagem como_imagem(const Bytes& rgb) {
    Imagem img(LARGURA, ALTURA, Canais::RGB);
    std::copy(rgb.begin(), rgb.end(), img.dados());
    return img;
}

// A one-photograph photobook of `foto`, rendered; the photograph's colour there.
std::array<int, 3> cor_no_pdf(const Bytes& foto, const std::string& nome, const fs::path& pasta) {
    // `nome` becomes the folder, the photograph and the PDF, so calls sharing a `pasta` need
    // different names to keep each session at one photograph.
    const fs::path sessao = pasta / nome;
    fs::create_directories(sessao);
    teste::gravar(sessao / (nome + ".jpg"), foto);
    const fs::path pdf = pasta / (nome + ".pdf");
    const Processo p = teste::rodar_orvela(
        citado(sessao) + " --modo fotolivro --sem-capa -o " + citado(pdf), pasta);
    // A fatal ASSERT can't be used in a function that returns a value, so a failed run is recorded
    // here and the colour is still computed.
    EXPECT_EQ(p.status, 0) << p.erro;
    // Without a cover, page 1 is the photograph's page; 30 dpi is enough since only the dominant
    // colour matters.
    return cor_da_foto(pagina_renderizada(pdf, 1, 30, pasta));
}

// The largest error of the three channels, not their sum: {198, 43, 50} against VERMELHO gives 3.
int diferenca(const std::array<int, 3>& a, const std::array<std::uint8_t, 3>& b) {
    int maior = 0;
    for (int c = 0; c < 3; ++c) maior = std::max(maior, std::abs(a[c] - int(b[c])));
    return maior;
}

TEST(PontaAPontaCor, FotosComPerfilSaemComASuaCorVerdadeira) {
    if (!tem_poppler()) GTEST_SKIP() << "poppler-utils ausente";
    PastaTemporaria pasta;
    const Bytes srgb = plana(VERMELHO);
    const std::array<int, 3> original =
        cor_no_pdf(codificar_jpeg(como_imagem(srgb), 95), "original", pasta.caminho());
    EXPECT_LE(diferenca(original, VERMELHO), 2);  // untagged: unchanged

    const Bytes adobe = detalhe::perfil_adobe_rgb();
    const Bytes em_adobe = detalhe::de_srgb_para_perfil(srgb, adobe, false);
    // Read as if it were sRGB, the Adobe RGB numbers are visibly another colour.
    ASSERT_GT(diferenca(cor_no_pdf(codificar_jpeg(como_imagem(em_adobe), 95), "sem-perfil",
                                   pasta.caminho()),
                        VERMELHO),
              15);
    const auto marcada =
        cor_no_pdf(teste::jpeg_com_icc(codificar_jpeg(como_imagem(em_adobe), 95), adobe), "adobe",
                   pasta.caminho());
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(marcada[c], original[c], 3) << "canal " << c;

    if (detalhe::tem_cmyk_padrao()) {
        const Bytes cmyk = detalhe::perfil_cmyk_padrao();
        const Bytes tintas = detalhe::de_srgb_para_perfil(srgb, cmyk, true);
        const auto impressa = cor_no_pdf(
            teste::jpeg_com_icc(teste::jpeg_cmyk_cru(LARGURA, ALTURA, tintas, true, 95), cmyk),
            "cmyk", pasta.caminho());
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(impressa[c], original[c], 6) << "canal " << c;
    }
}

struct Caixa {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Each page's boxes as pdfinfo reads them.
std::vector<std::map<std::string, Caixa>> caixas(const fs::path& pdf) {
    const std::string texto = saida_de("pdfinfo -box -f 1 -l 99 " + citado(pdf));
    const std::regex linha(R"(Page\s+(\d+)\s+(\w+Box):\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
    std::vector<std::map<std::string, Caixa>> paginas;
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), linha);
         it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        const std::size_t n = std::stoul(m[1].str());
        if (paginas.size() < n) paginas.resize(n);
        paginas[n - 1][m[2].str()] = {std::stod(m[3].str()), std::stod(m[4].str()),
                                      std::stod(m[5].str()), std::stod(m[6].str())};
    }
    return paginas;
}

TEST(PontaAPontaImpressao, SangriaCresceAsPaginasEACapaCobreASangria) {
    if (!tem_poppler()) GTEST_SKIP() << "poppler-utils ausente";
    PastaTemporaria pasta;
    const fs::path sessao = pasta / "sessao";
    fs::create_directories(sessao);
    for (int i = 1; i <= 4; ++i)
        escrever_jpeg(sessao / ("IMG_000" + std::to_string(i) + ".jpg"), 900, 600, i);
    const fs::path pdf = pasta / "sangria.pdf";
    const Processo p = teste::rodar_orvela(
        citado(sessao) + " --sangria 3 --estudio " + citado("Estúdio Luz") + " -o " + citado(pdf),
        pasta.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;

    const auto paginas = caixas(pdf);
    ASSERT_GE(paginas.size(), 2u);
    const double sangria = 3.0 / 25.4 * 72.0;  // 8.5 pt
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        const Caixa midia = paginas[i].at("MediaBox"), corte = paginas[i].at("TrimBox"),
                    sangrada = paginas[i].at("BleedBox");
        EXPECT_NEAR(corte.x1 - corte.x0, 841.89, 0.02) << i;
        EXPECT_NEAR(corte.y1 - corte.y0, 595.28, 0.02) << i;
        for (double d :
             {corte.x0 - midia.x0, corte.y0 - midia.y0, midia.x1 - corte.x1, midia.y1 - corte.y1})
            EXPECT_NEAR(d, sangria, 0.02) << i;
        EXPECT_NEAR(sangrada.x1 - sangrada.x0, midia.x1 - midia.x0, 0.02) << i;
    }
    // The cover (a dark mosaic) reaches the paper's very edges: nothing white there.
    const Imagem capa = pagina_renderizada(pdf, 1, 60, pasta.caminho());
    ASSERT_FALSE(capa.vazia());
    const int w = capa.largura(), h = capa.altura();
    const std::initializer_list<std::pair<int, int>> bordas = {
        {0, 0},     {w - 1, 0}, {0, h - 1},     {w - 1, h - 1},
        {w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}};
    for (auto [x, y] : bordas) {
        const std::uint8_t* px = capa.pixel(x, y);
        EXPECT_LT(px[0] + px[1] + px[2], 600) << x << "," << y;
    }

    // The file names its output intent and its maker.
    // pdfinfo pads its field names to the widest one present, so spaces are not compared.
    const std::string info = saida_de("pdfinfo " + citado(pdf));
    const auto campo = [&](const std::string& nome, const std::string& valor) {
        return std::regex_search(info, std::regex("(^|\n)" + nome + ": +" + valor + "\n"));
    };
    EXPECT_TRUE(campo("Producer", "Orvela - Fotolivro " ORVELA_VERSAO)) << info;
    EXPECT_TRUE(campo("Author", "Estúdio Luz")) << info;
    EXPECT_TRUE(campo("Creator", "Tessela")) << info;
    const std::string objetos =
        saida_de("qpdf --qdf --object-streams=disable " + citado(pdf) + " -");
    EXPECT_NE(objetos.find("/OutputIntents"), std::string::npos);
    EXPECT_NE(objetos.find("/DestOutputProfile"), std::string::npos);
}

// The warning names the page as the PDF numbers it (the cover is page 1) and holds
// the photograph to the resolution of the quality asked, 150 ppi at the least.
TEST(PontaAPontaImpressao, FotoPequenaDemaisGanhaUmAvisoDeResolucao) {
    PastaTemporaria pasta;
    const fs::path sessao = pasta / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_0001.jpg", 600, 400, 1);  // under 100 ppi on its page
    const struct {
        const char* opcoes;
        int pagina, limite;
    } casos[] = {
        {"--sem-capa -q leve", 1, 150},
        {"-q normal", 2, 200},
        {"-q alta", 2, 300},
    };
    for (const auto& caso : casos) {
        const Processo p = teste::rodar_orvela(citado(sessao) + " " + caso.opcoes + " -o " +
                                                   citado(pasta / "a.pdf") + " --sobrescrever",
                                               pasta.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        const std::regex aviso(R"(aviso: IMG_0001: (\d+) ppi na página (\d+) \(abaixo de (\d+)\))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(p.erro, m, aviso)) << caso.opcoes << "\n" << p.erro;
        EXPECT_LT(std::stoi(m[1].str()), 150) << caso.opcoes;
        EXPECT_EQ(std::stoi(m[2].str()), caso.pagina) << caso.opcoes;
        EXPECT_EQ(std::stoi(m[3].str()), caso.limite) << caso.opcoes;
    }
    // Enough pixels for a full page at 200 ppi are still too few at 300.
    escrever_jpeg(sessao / "IMG_0001.jpg", 2000, 1333, 1);
    for (const auto& [opcoes, mole] : {std::pair{"-q normal", false}, {"-q alta", true}}) {
        const Processo p = teste::rodar_orvela(citado(sessao) + " --sem-capa " + opcoes + " -o " +
                                                   citado(pasta / "a.pdf") + " --sobrescrever",
                                               pasta.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(p.erro.find("ppi na página") != std::string::npos, mole) << opcoes << p.erro;
    }
}

// The sample session's photographs hold 150 ppi where they are placed, not all 200.
TEST(PontaAPontaImpressao, SessaoDeExemploSoTemFotoMoleAcimaDaQualidadeLeve) {
    PastaTemporaria pasta;
    for (const auto& [qualidade, mole] : {std::pair{"leve", false}, {"normal", true}}) {
        const Processo p =
            teste::rodar_orvela(citado(teste::pasta_amostras()) + " -q " + qualidade +
                                    " --sem-capa --sobrescrever -o " + citado(pasta / "a.pdf"),
                                pasta.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(p.erro.find("ppi na página") != std::string::npos, mole) << qualidade << p.erro;
    }
}

}  // namespace

#endif
