// Typographic watermark, its label and font, and stamping proof photographs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/marca_dagua_interno.hpp"
#include "tests/apoio/apoio.hpp"

namespace orvela {
namespace {

const std::filesystem::path DEJAVU_NEGRITO = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Imagem preenchida(int w, int h, Canais canais, std::uint8_t valor, std::uint8_t alfa = 255) {
    Imagem imagem(w, h, canais);
    std::fill_n(imagem.dados(), imagem.tamanho_bytes(), valor);
    if (canais == Canais::RGBA)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) imagem.pixel(x, y)[3] = alfa;
    return imagem;
}

struct Retangulo {
    int x0, y0, x1, y1;  // [x0, x1) × [y0, y1)
    bool operator==(const Retangulo&) const = default;
};

// Bounding box of the pixels whose channel `canal` differs from `fundo`.
Retangulo caixa_diferente(const Imagem& imagem, int canal, std::uint8_t fundo) {
    Retangulo r{imagem.largura(), imagem.altura(), 0, 0};
    for (int y = 0; y < imagem.altura(); ++y)
        for (int x = 0; x < imagem.largura(); ++x)
            if (imagem.pixel(x, y)[canal] != fundo) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x + 1);
                r.y1 = std::max(r.y1, y + 1);
            }
    return r;
}

// ---------------------------------------------------------------------------
// Label and font.

TEST(RotuloMarca, TrimsUpperCasesAndCollapsesSpaceThenReducesToAscii) {
    struct Caso {
        const char* texto;
        const char* rotulo;
        const char* ascii;
    };
    const Caso casos[] = {
        {"  Estúdio   Lua · prova  ", "ESTÚDIO LUA · PROVA", "ESTUDIO LUA  PROVA"},
        {"", "PROVA PARA SELEÇÃO", "PROVA PARA SELECAO"},
        {" \t\n\u00A0 ", "PROVA PARA SELEÇÃO", "PROVA PARA SELECAO"},
        {"ação\u2003e\tmaçã", "AÇÃO E MAÇÃ", "ACAO E MACA"},
        {"straße ﬁm…", "STRASSE FIM…", "STRASSE FIM..."},
        {"Ελλάδα", "ΕΛΛΆΔΑ", ""},
    };
    for (const auto& caso : casos) {
        const std::string rotulo = rotulo_marca_dagua(caso.texto);
        EXPECT_EQ(rotulo, caso.rotulo) << caso.texto;
        EXPECT_EQ(reduzir_ascii(rotulo), caso.ascii) << caso.texto;
    }
}

TEST(FonteMarcaDagua, FirstNameThatLoadsWinsSearchingFoldersRecursively) {
    ASSERT_TRUE(std::filesystem::exists(DEJAVU_NEGRITO));
    teste::PastaTemporaria a, b;
    std::filesystem::create_directories(a / "x" / "y");
    std::filesystem::create_directories(b / "z");

    // Only a nested DejaVu: found below the folder.
    std::filesystem::copy_file(DEJAVU_NEGRITO, a / "x" / "y" / "DejaVuSans-Bold.ttf");
    auto escolha = fonte_marca_dagua({a.caminho()});
    EXPECT_EQ(escolha.arquivo, a / "x" / "y" / "DejaVuSans-Bold.ttf");

    // A readable arialbd.ttf in a later folder still outranks DejaVu: names outrank folders.
    std::filesystem::copy_file(DEJAVU_NEGRITO, b / "z" / "arialbd.ttf");
    escolha = fonte_marca_dagua({a.caminho(), b.caminho()});
    EXPECT_EQ(escolha.arquivo, b / "z" / "arialbd.ttf");

    // An arialbd.ttf that is no font is passed over.
    std::filesystem::remove(b / "z" / "arialbd.ttf");
    std::ofstream(b / "z" / "arialbd.ttf") << "not a font";
    escolha = fonte_marca_dagua({a.caminho(), b.caminho()});
    EXPECT_EQ(escolha.arquivo, a / "x" / "y" / "DejaVuSans-Bold.ttf");

    // Nothing found: the built-in font.
    EXPECT_FALSE(fonte_marca_dagua({}).arquivo.has_value());
    EXPECT_EQ(fonte_marca_dagua({}).fonte.tamanho(), 72);
}

TEST(FonteMarcaDagua, SystemFoldersFindTheInstalledDejaVu) {
    const auto escolha = fonte_marca_dagua(pastas_de_fontes());
    ASSERT_TRUE(escolha.arquivo.has_value());
    EXPECT_EQ(escolha.arquivo->filename(), "DejaVuSans-Bold.ttf");
}

// ---------------------------------------------------------------------------
// Typographic watermark.

// The label's ink sits exactly inside 44 × 24 pixel margins; everything is white.
void conferir_marca(const Imagem& marca, const FonteRaster& fonte, const std::string& rotulo) {
    const CaixaTexto caixa = fonte.medir(rotulo, 1);
    ASSERT_EQ(marca.canais(), Canais::RGBA);
    ASSERT_EQ(marca.largura(), caixa.largura() + 88);
    ASSERT_EQ(marca.altura(), caixa.altura() + 48);
    EXPECT_EQ(caixa_diferente(marca, 3, 0),
              (Retangulo{44, 24, marca.largura() - 44, marca.altura() - 24}));
    bool branco = true;
    int alfa_maximo = 0;
    for (int y = 0; y < marca.altura(); ++y)
        for (int x = 0; x < marca.largura(); ++x) {
            const std::uint8_t* p = marca.pixel(x, y);
            branco = branco && p[0] == 255 && p[1] == 255 && p[2] == 255;
            alfa_maximo = std::max<int>(alfa_maximo, p[3]);
        }
    EXPECT_TRUE(branco);
    EXPECT_EQ(alfa_maximo, 255);
}

TEST(MarcaTextual, WithTheSystemFontKeepsAccentsAndTheMiddleDot) {
    const Imagem marca = marca_textual("  Estúdio   Lua · prova  ", pastas_de_fontes());
    const auto fonte = FonteRaster::abrir(DEJAVU_NEGRITO, 72);
    ASSERT_TRUE(fonte.has_value());
    conferir_marca(marca, *fonte, "ESTÚDIO LUA · PROVA");
}

TEST(MarcaTextual, WithOnlyTheBuiltInFontWritesAscii) {
    const Imagem marca = marca_textual("  Estúdio   Lua · prova  ", {});
    conferir_marca(marca, FonteRaster::padrao(72), "ESTUDIO LUA  PROVA");
}

TEST(MarcaTextual, TextWithNothingLeftInAsciiStillMarksTheProof) {
    // Greek with only the built-in font would reduce to nothing: the default text stands in.
    const Imagem marca = marca_textual("Ελλάδα", {});
    conferir_marca(marca, FonteRaster::padrao(72), "PROVA PARA SELECAO");
}

// ---------------------------------------------------------------------------
// Stamping.

TEST(AplicarMarcaDagua, SizeAndPlacementFollowTheRelativeWidthAndTheHeightLimit) {
    struct Caso {
        int foto_w, foto_h, marca_w, marca_h;
        Retangulo esperado;
    };
    const Caso casos[] = {
        {3000, 2000, 600, 200, {570, 690, 570 + 1860, 690 + 620}},
        {1000, 1500, 300, 300, {190, 440, 190 + 620, 440 + 620}},  // 62% of the width
        {1500, 1000, 300, 300, {450, 200, 450 + 600, 200 + 600}},  // 60% of the height
    };
    for (const auto& caso : casos) {
        // An opaque white watermark at full opacity on black shows its exact extent.
        Imagem foto = aplicar_marca_dagua(preenchida(caso.foto_w, caso.foto_h, Canais::RGB, 0),
                                          preenchida(caso.marca_w, caso.marca_h, Canais::RGBA, 255),
                                          0.62, 1.0);
        ASSERT_EQ(foto.canais(), Canais::RGB);
        ASSERT_EQ(foto.largura(), caso.foto_w);
        ASSERT_EQ(foto.altura(), caso.foto_h);
        EXPECT_EQ(caixa_diferente(foto, 0, 0), caso.esperado) << caso.foto_w << "×" << caso.foto_h;
        const auto& e = caso.esperado;
        EXPECT_EQ(foto.pixel(e.x0, e.y0)[0], 255);
        EXPECT_EQ(foto.pixel(e.x1 - 1, e.y1 - 1)[1], 255);
    }
}

TEST(AplicarMarcaDagua, AlphaIsScaledByOpacityRoundingHalvesToEven) {
    struct Caso {
        std::uint8_t alfa;
        double opacidade;
        int esperado;  // white over black
    };
    const Caso casos[] = {
        {255, 0.2, 51},   // the default opacity
        {253, 0.5, 126},  // 126.5 goes to the even neighbour
        {255, 0.5, 128},  // 127.5 too
    };
    for (const auto& caso : casos) {
        const Imagem foto = aplicar_marca_dagua(preenchida(100, 100, Canais::RGB, 0),
                                                preenchida(10, 10, Canais::RGBA, 255, caso.alfa),
                                                0.5, caso.opacidade);
        EXPECT_EQ(foto.pixel(50, 50)[0], caso.esperado)
            << int(caso.alfa) << " × " << caso.opacidade;
        EXPECT_EQ(foto.pixel(5, 5)[0], 0);
    }
}

TEST(AplicarMarcaDagua, ZeroOrNegativeOpacityReturnsTheSamePhotograph) {
    for (const double opacidade : {0.0, -0.5}) {
        Imagem foto = preenchida(40, 30, Canais::RGB, 77);
        const std::uint8_t* pixels = foto.dados();
        const Imagem saida = aplicar_marca_dagua(
            std::move(foto), preenchida(8, 8, Canais::RGBA, 255), 0.62, opacidade);
        EXPECT_EQ(saida.dados(), pixels);
        EXPECT_EQ(caixa_diferente(saida, 0, 77), (Retangulo{40, 30, 0, 0}));
    }
}

TEST(AplicarMarcaDagua, HugeOpacitySaturatesAndNonFiniteValuesAreRefused) {
    // A huge opacity stamps the watermark fully opaque, never leaves the photo unmarked.
    const Imagem cheia =
        aplicar_marca_dagua(preenchida(100, 100, Canais::RGB, 0),
                            preenchida(10, 10, Canais::RGBA, 255, 200), 0.5, 1e300);
    EXPECT_EQ(cheia.pixel(50, 50)[0], 255);
    EXPECT_EQ(cheia.pixel(5, 5)[0], 0);
    // A width far beyond the photograph is bounded and still marks it across.
    const Imagem larga = aplicar_marca_dagua(preenchida(100, 100, Canais::RGB, 0),
                                             preenchida(10, 1, Canais::RGBA, 255), 1e300, 1.0);
    EXPECT_EQ(larga.pixel(0, 50)[0], 255);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [largura, opacidade] :
         {std::pair{0.62, inf}, {0.62, nan}, {inf, 0.2}, {nan, 0.2}})
        EXPECT_THROW(aplicar_marca_dagua(preenchida(40, 30, Canais::RGB, 77),
                                         preenchida(8, 8, Canais::RGBA, 255), largura, opacidade),
                     ErroContrato)
            << largura << " " << opacidade;
}

TEST(AplicarMarcaDagua, TransparentPixelsNeverDarkenTheInk) {
    // Transparent black beside opaque white: resampling must not carry the black
    // into the strokes, and the dark edge stays outside them.
    Imagem marca(2, 1, Canais::RGBA, true);
    std::fill_n(marca.pixel(1, 0), 4, 255);
    const Imagem foto =
        aplicar_marca_dagua(preenchida(200, 100, Canais::RGB, 128), marca, 1.0, 1.0);
    // the 120 × 60 mark starts at x = 40; its opaque half, past the resampled ramp
    for (int x = 130; x < 160; ++x) EXPECT_EQ(foto.pixel(x, 50)[0], 255) << x;
    EXPECT_EQ(*std::max_element(foto.dados(), foto.dados() + foto.tamanho_bytes()), 255);
}

TEST(AplicarMarcaDagua, MarkReadsOnDarkMidAndBrightPhotographs) {
    const Imagem marca = marca_textual();
    const int W = 1200, H = 800;
    // The strokes' area: the mark fully opaque on black.
    const Imagem tinta = aplicar_marca_dagua(preenchida(W, H, Canais::RGB, 0), marca, 0.62, 1.0);
    const auto traco = std::count_if(tinta.dados(), tinta.dados() + tinta.tamanho_bytes(),
                                     [](std::uint8_t v) { return v >= 128; }) /
                       3;
    ASSERT_GT(traco, 1000);
    const int largura = static_cast<int>(std::lround(W * 0.62));
    for (const std::uint8_t tom : {10, 128, 245}) {
        SCOPED_TRACE(static_cast<int>(tom));
        const Imagem foto = aplicar_marca_dagua(preenchida(W, H, Canais::RGB, tom), marca);
        // Pixels that stand at least 12 levels apart from the flat photograph around them.
        long visiveis = 0;
        Retangulo caixa{W, H, 0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (std::abs(foto.pixel(x, y)[1] - tom) >= 12) {
                    ++visiveis;
                    caixa = {std::min(caixa.x0, x), std::min(caixa.y0, y),
                             std::max(caixa.x1, x + 1), std::max(caixa.y1, y + 1)};
                }
        EXPECT_GT(visiveis, traco / 3);
        // Same size and place: centred, within the mark's width plus its soft edge.
        EXPECT_LE(caixa.x1 - caixa.x0, largura + 2 * 15);
        EXPECT_NEAR((caixa.x0 + caixa.x1) / 2.0, W / 2.0, 2.0);
    }
}

TEST(AplicarMarcaDagua, WatermarkWiderThanThePhotoIsClippedAndGreyPhotosBecomeRgb) {
    // 150 × 15 centred on 100 × 100: starts at (-25, 42).
    const Imagem foto = aplicar_marca_dagua(preenchida(100, 100, Canais::Cinza, 0),
                                            preenchida(10, 1, Canais::RGBA, 255), 1.5, 1.0);
    ASSERT_EQ(foto.canais(), Canais::RGB);
    EXPECT_EQ(caixa_diferente(foto, 0, 0), (Retangulo{0, 42, 100, 57}));
}

}  // namespace
}  // namespace orvela
