// Every decoder brings pixels described by an embedded profile (or PNG's gamma and
// chromaticities, or untagged CMYK) to sRGB; untagged RGB and sRGB-tagged files
// come out as stored, and a broken profile never stops a photograph being read.
#include "orvela/base/imagem/gestao_cor_interno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/fotos/gerador.hpp"

namespace orvela {
namespace {

using detalhe::ConversaoSrgb;
using detalhe::Pixels;

constexpr int FAIXA = 16;  // each colour fills a FAIXA × FAIXA square
// Flat saturated colours, all inside Adobe RGB and a SWOP press's gamut.
const std::vector<std::array<std::uint8_t, 3>> CORES = {
    {200, 40, 50}, {230, 190, 40}, {90, 130, 170}, {180, 120, 90}, {128, 128, 128}, {110, 140, 60}};

Bytes faixas(const std::vector<std::array<std::uint8_t, 3>>& cores) {
    const int w = FAIXA * static_cast<int>(cores.size());
    Bytes rgb;
    for (int y = 0; y < FAIXA; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), cores[x / FAIXA].begin(), cores[x / FAIXA].end());
    return rgb;
}

Imagem como_imagem(const Bytes& pixels, int canais) {
    const int w = FAIXA * static_cast<int>(CORES.size());
    Imagem img(w, FAIXA, canais == 4 ? Canais::RGBA : Canais::RGB);
    std::copy(pixels.begin(), pixels.end(), img.dados());
    return img;
}

Bytes com_alfa(const Bytes& rgb) {
    Bytes rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return rgba;
}

// The largest difference, over the centres of the colour squares, between the
// decoded picture and the expected colours.
int maior_diferenca(const Imagem& img, const std::vector<std::array<std::uint8_t, 3>>& esperadas) {
    int maior = 0;
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const std::uint8_t* p = img.pixel(static_cast<int>(i) * FAIXA + FAIXA / 2, FAIXA / 2);
        for (int c = 0; c < 3; ++c)
            maior = std::max(maior, std::abs(int(p[c]) - int(esperadas[i][c])));
    }
    return maior;
}

std::vector<std::array<std::uint8_t, 3>> cores_de(const Bytes& rgb) {
    std::vector<std::array<std::uint8_t, 3>> cores;
    for (std::size_t i = 0; i < CORES.size(); ++i) {
        const std::size_t p = (FAIXA / 2 * FAIXA * CORES.size() + i * FAIXA + FAIXA / 2) * 3;
        cores.push_back({rgb[p], rgb[p + 1], rgb[p + 2]});
    }
    return cores;
}

Bytes ler_arquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The same pixels in each format, carrying `icc` (nothing when empty).
struct Arquivo {
    const char* formato;
    Bytes bytes;
    int tolerancia;  // what the format's own coding may move a level
};

std::vector<Arquivo> em_cada_formato(const Bytes& rgb, const Bytes& icc,
                                     const teste::PastaTemporaria& pasta) {
    const int w = FAIXA * static_cast<int>(CORES.size());
    std::vector<Arquivo> arquivos;
    const Bytes jpeg = codificar_jpeg(como_imagem(rgb, 3), 100);
    arquivos.push_back({"jpeg", icc.empty() ? jpeg : teste::jpeg_com_icc(jpeg, icc), 3});
    arquivos.push_back(
        {"png", teste::png_cru({.largura = w, .altura = FAIXA, .icc = icc}, rgb), 0});
    teste::tiff_cru(pasta / "t.tif", {.largura = w, .altura = FAIXA, .icc = icc}, rgb);
    arquivos.push_back({"tiff", ler_arquivo(pasta / "t.tif"), 0});
    teste::tiff_cru(pasta / "j.tif",
                    {.largura = w, .altura = FAIXA, .compressao = COMPRESSION_JPEG, .icc = icc},
                    rgb);
    arquivos.push_back({"tiff em JPEG", ler_arquivo(pasta / "j.tif"), 4});
    arquivos.push_back({"webp", teste::webp_rgba(como_imagem(com_alfa(rgb), 4), 0, icc), 0});
    return arquivos;
}

TEST(GestaoCor, PerfilEmbutidoLevaAoSrgbEmTodosOsFormatos) {
    teste::PastaTemporaria pasta;
    const Bytes srgb = faixas(CORES);
    const Bytes adobe = detalhe::perfil_adobe_rgb();
    const Bytes em_adobe = detalhe::de_srgb_para_perfil(srgb, adobe, false);
    ASSERT_FALSE(em_adobe.empty());
    ASSERT_GT(maior_diferenca(como_imagem(em_adobe, 3), CORES),
              15);  // the two spaces differ visibly

    for (const Arquivo& a : em_cada_formato(em_adobe, adobe, pasta)) {
        const Imagem img = decodificar_bytes(a.bytes, "foto").imagem;
        EXPECT_LE(maior_diferenca(img, CORES), a.tolerancia + 2) << a.formato;
        // reduced while decoded: converted before the reduction
        const Imagem reduzida = decodificar_bytes(a.bytes, "foto", 24).imagem;
        const std::uint8_t* p = reduzida.pixel(reduzida.largura() / 12, reduzida.altura() / 2);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], CORES[0][c], a.tolerancia + 4) << a.formato;
    }
    // Untagged, the same numbers are read as sRGB, untouched.
    for (const Arquivo& a : em_cada_formato(em_adobe, {}, pasta))
        EXPECT_LE(maior_diferenca(decodificar_bytes(a.bytes, "foto").imagem, cores_de(em_adobe)),
                  a.tolerancia)
            << a.formato;
}

TEST(GestaoCor, PerfisQuebradosOuAlheiosSaoIgnoradosEAFotoELida) {
    teste::PastaTemporaria pasta;
    const Bytes rgb = faixas(CORES);
    const Bytes adobe = detalhe::perfil_adobe_rgb();
    Bytes cabecalho_falso(200, 0);
    cabecalho_falso[36] = 'a', cabecalho_falso[37] = 'c', cabecalho_falso[38] = 's',
    cabecalho_falso[39] = 'p';
    Bytes tags_fora = adobe;  // a tag table pointing past the end
    tags_fora[131] = 0xFF, tags_fora[130] = 0xFF;
    const struct {
        const char* nome;
        Bytes icc;
    } perfis[] = {
        {"cortado", Bytes(adobe.begin(), adobe.begin() + static_cast<long>(adobe.size() / 2))},
        {"lixo", Bytes(300, 0x5A)},
        {"cabeçalho sem tags", cabecalho_falso},
        {"tabela de tags fora do arquivo", tags_fora},
        {"perfil CMYK em pixels RGB",
         detalhe::tem_cmyk_padrao() ? detalhe::perfil_cmyk_padrao() : Bytes(300, 1)},
        {"sRGB", detalhe::perfil_srgb()},
    };
    for (const auto& perfil : perfis)
        for (const Arquivo& a : em_cada_formato(rgb, perfil.icc, pasta)) {
            ImagemDecodificada d;
            ASSERT_NO_THROW(d = decodificar_bytes(a.bytes, "foto"))
                << perfil.nome << " / " << a.formato;
            EXPECT_LE(maior_diferenca(d.imagem, CORES), a.tolerancia)
                << perfil.nome << " / " << a.formato;
        }
}

TEST(GestaoCor, PngSemPerfilSegueSrgbOuGamaComCromaticidades) {
    const int w = FAIXA * static_cast<int>(CORES.size());
    // Linear light: 0.2 is sRGB's 124.
    const Bytes linear = faixas(
        {{51, 51, 51}, {51, 51, 51}, {51, 51, 51}, {51, 51, 51}, {51, 51, 51}, {51, 51, 51}});
    const std::vector<double> croma_srgb = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const struct {
        const char* nome;
        teste::OpcoesPng opcoes;
        int esperado;
    } casos[] = {
        {"sem nada", {}, 51},
        {"sRGB", {.srgb = true}, 51},
        {"gama de monitor 2.2", {.gama = 0.45455}, 51},
        {"gama 1 com cromaticidades sRGB", {.gama = 1.0, .croma = croma_srgb}, 124},
        {"gama 1 sem cromaticidades", {.gama = 1.0}, 124},
    };
    for (auto caso : casos) {
        caso.opcoes.largura = w;
        caso.opcoes.altura = FAIXA;
        const Imagem img = decodificar_bytes(teste::png_cru(caso.opcoes, linear), "p.png").imagem;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(img.pixel(5, 5)[c], caso.esperado, 1) << caso.nome;
    }
    // Other primaries move colours, not greys.
    teste::OpcoesPng largo{
        .largura = w,
        .altura = FAIXA,
        .gama = 0.45455,
        .croma = {0.3127, 0.3290, 0.7347, 0.2653, 0.1152, 0.8264, 0.1566, 0.0177}};
    const Imagem img = decodificar_bytes(teste::png_cru(largo, faixas(CORES)), "p.png").imagem;
    EXPECT_GT(maior_diferenca(img, CORES), 15);
    const std::uint8_t* cinza = img.pixel(4 * FAIXA + 4, 4);  // the grey square
    EXPECT_NEAR(cinza[0], cinza[1], 2);
    EXPECT_NEAR(cinza[1], cinza[2], 2);
}

TEST(GestaoCor, CmykPeloPerfilEmbutidoOuPeloPadraoQuandoNaoHa) {
    if (!detalhe::tem_cmyk_padrao()) GTEST_SKIP() << "sem o perfil CMYK padrão (libgs-common)";
    const int w = FAIXA * static_cast<int>(CORES.size());
    const Bytes padrao = detalhe::perfil_cmyk_padrao();
    // Inks for the sRGB colours on a SWOP press; back through the same profile
    // they print the colours again, within the round trip of a press profile.
    const Bytes tintas = detalhe::de_srgb_para_perfil(faixas(CORES), padrao, true);
    ASSERT_FALSE(tintas.empty());
    for (bool adobe : {true, false}) {
        const Bytes marcada =
            teste::jpeg_com_icc(teste::jpeg_cmyk_cru(w, FAIXA, tintas, adobe), padrao);
        EXPECT_LE(maior_diferenca(decodificar_bytes(marcada, "c.jpg").imagem, CORES), 8) << adobe;
        // untagged: the standard press profile
        const Bytes sem = teste::jpeg_cmyk_cru(w, FAIXA, tintas, adobe);
        EXPECT_LE(maior_diferenca(decodificar_bytes(sem, "c.jpg").imagem, CORES), 8) << adobe;
    }
    teste::PastaTemporaria pasta;
    teste::tiff_cru(
        pasta / "c.tif",
        {.largura = w, .altura = FAIXA, .amostras = 4, .fotometria = PHOTOMETRIC_SEPARATED},
        tintas);
    EXPECT_LE(maior_diferenca(decodificar_arquivo((pasta / "c.tif").string()).imagem, CORES), 7);

    // The same inks tagged with another press profile print as that profile says.
    const Bytes outro = ler_arquivo("/usr/share/color/icc/ghostscript/ps_cmyk.icc");
    ASSERT_FALSE(outro.empty());
    Bytes pelo_outro(tintas.size() / 4 * 3);
    ConversaoSrgb::de_perfil(outro, Pixels::Cmyk)
        ->converter(tintas.data(), pelo_outro.data(), tintas.size() / 4);
    const Bytes marcada = teste::jpeg_com_icc(teste::jpeg_cmyk_cru(w, FAIXA, tintas, true), outro);
    const Imagem img = decodificar_bytes(marcada, "c.jpg").imagem;
    EXPECT_LE(maior_diferenca(img, cores_de(pelo_outro)), 4);
    EXPECT_GT(maior_diferenca(img, CORES), 20);
}

TEST(GestaoCor, CinzaComPerfilContinuaCinza) {
    // A grey profile of gamma 1: 51 (0.2 linear) is sRGB's 124, and the picture stays one channel.
    const int w = 8;
    teste::OpcoesPng o{.largura = w, .altura = w, .tipo = PNG_COLOR_TYPE_GRAY, .gama = 1.0};
    const auto d = decodificar_bytes(teste::png_cru(o, Bytes(64, 51)), "g.png");
    ASSERT_EQ(d.imagem.canais(), Canais::Cinza);
    EXPECT_NEAR(d.imagem.pixel(3, 3)[0], 124, 1);
}

}  // namespace
}  // namespace orvela
