/*
 * Tests how the symbol, the icon file and the theme icons are derived from the official artwork.
 * Small painted images drive limites_do_rosa and derivar_simbolo, where the expected geometry can
 * be worked out by hand. gerar_identidade_oficial refuses altered bytes, so its success case runs
 * on the real artwork. Outputs go to temporary folders and are then read back, decoded and probed
 * pixel by pixel, while the icon's directory is parsed by hand from raw bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tools/identidade_oficial.hpp"

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::ferramentas;

namespace {

// RAIZ must stay above ARTE_OFICIAL: globals in one source file are initialised in order, and the
// second is built from the first.
const fs::path RAIZ = ORVELA_SOURCE_DIR;
const fs::path ARTE_OFICIAL = RAIZ / "assets" / "fonte" / "orvela-oficial.png";

// A file that cannot be opened yields an empty vector rather than an error, so tests that index
// the result assert its size first.
std::vector<std::uint8_t> ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

void gravar(const fs::path& arquivo, const std::vector<std::uint8_t>& bytes) {
    std::ofstream saida(arquivo, std::ios::binary);
    // The stream closes when the function returns, so the bytes are on file before the caller
    // hands the path on.
    saida.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
}

// Little-endian: bytes 00 01 give 256. The caller must ensure that i + 1 is within the vector.
unsigned u16(const std::vector<std::uint8_t>& b, std::size_t i) { return b[i] | (b[i + 1] << 8); }
// Low half first: bytes 00 01 02 00 give 256 + 2 * 65536 = 131328.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t i) {
    return u16(b, i) | (static_cast<std::uint32_t>(u16(b, i + 2)) << 16);
}

// A white RGB image with the given pixels painted.
struct Ponto {
    int x, y;
    std::uint8_t r, g, b;
};
Imagem imagem_com(int largura, int altura, std::initializer_list<Ponto> pontos) {
    Imagem imagem(largura, altura, Canais::RGB);
    // White is far from the brand pink in green and blue, so the background never widens the
    // bounds under test.
    std::fill_n(imagem.dados(), imagem.tamanho_bytes(), 255);
    for (const Ponto& p : pontos) {
        std::uint8_t* px = imagem.pixel(p.x, p.y);
        px[0] = p.r;
        px[1] = p.g;
        px[2] = p.b;
    }
    return imagem;
}

}  // namespace

// ---- brand bounds ----

TEST(IdentidadeOficial, BrandPinkToleranceIsEightPerChannel) {
    struct Caso {
        std::uint8_t r, g, b;
        bool rosa;
    };
    // The first row holds the reference colour and shifts of exactly 8 in all channels, in both
    // directions. The second moves a single channel by 9 (227 - 218, 66 - 57, 110 - 101), so each
    // channel must be able to reject by itself.
    const Caso casos[] = {
        {218, 66, 101, true},  {226, 58, 109, true},  {210, 74, 93, true},
        {227, 66, 101, false}, {218, 57, 101, false}, {218, 66, 110, false},
    };
    for (const Caso& c : casos) {
        // The unary plus promotes the bytes to int; otherwise they would print as characters.
        SCOPED_TRACE(::testing::Message() << +c.r << "," << +c.g << "," << +c.b);
        const Imagem imagem = imagem_com(5, 4, {{2, 1, c.r, c.g, c.b}});
        if (c.rosa) {
            EXPECT_EQ(limites_do_rosa(imagem), (PixelRect{2, 1, 1, 1}));
        } else {
            EXPECT_ERRO(limites_do_rosa(imagem), CodigoErro::valor_invalido);
        }
    }
}

TEST(IdentidadeOficial, BrandBoundsHoldEveryPinkPixelWithExclusiveEnds) {
    // Columns 1 to 4 and rows 0 to 3 are covered, so the exclusive ends are 5 and 4 and the
    // rectangle is 4 by 4. The second pixel is only near the reference colour, yet still counts.
    const Imagem rgb = imagem_com(6, 5, {{1, 3, 218, 66, 101}, {4, 0, 220, 60, 100}});
    EXPECT_EQ(limites_do_rosa(rgb), (PixelRect{1, 0, 4, 4}));
    EXPECT_EQ(limites_do_rosa(converter(rgb, Canais::RGBA)), (PixelRect{1, 0, 4, 4}));
}

TEST(IdentidadeOficial, ArtworkWithoutPinkIsRefused) {
    try {
        limites_do_rosa(imagem_com(8, 8, {{3, 3, 0, 0, 0}}));
        FAIL() << "no error";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "A fonte oficial não contém a silhueta rosa esperada.");
    }
}

// ---- derivation ----

TEST(IdentidadeOficial, DerivationIsReproducibleAndWritesSymbolAndIcon) {
    teste::PastaTemporaria pasta;
    // One pair goes into folders that do not exist yet, the other straight into the temporary
    // folder; equal bytes show that the destination does not influence the content.
    const fs::path simbolo1 = pasta / "a/b/orvela-symbol.png", icone1 = pasta / "c/icone.ico";
    const fs::path simbolo2 = pasta / "orvela-symbol.png", icone2 = pasta / "icone.ico";
    gerar_identidade_oficial(ARTE_OFICIAL, simbolo1, icone1);  // creates the folders
    gerar_identidade_oficial(ARTE_OFICIAL, simbolo2, icone2);
    EXPECT_EQ(ler(simbolo1), ler(simbolo2));
    EXPECT_EQ(ler(icone1), ler(icone2));

    // The symbol: 1024 square, transparent corners and margin, opaque pink middle.
    const Imagem s = decodificar_arquivo(simbolo1.string()).imagem;
    // Fatal on mismatch, because the reads of index 3 below need an alpha channel.
    ASSERT_EQ(s.canais(), Canais::RGBA);
    EXPECT_EQ(s.largura(), 1024);
    EXPECT_EQ(s.altura(), 1024);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}, {512, 20}, {20, 512}})
        EXPECT_EQ(s.pixel(x, y)[3], 0) << x << "," << y;
    const std::uint8_t* meio = s.pixel(512, 520);  // inside the "O"
    EXPECT_EQ(meio[3], 255);
    EXPECT_NEAR(meio[0], 218, 2);
    EXPECT_NEAR(meio[1], 66, 2);
    EXPECT_NEAR(meio[2], 101, 2);
    // Semi-transparent rim pixels keep the artwork's colour (pink or white): the
    // transparent black of the canvas does not darken the edge.
    int rim = 0, escuros = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const std::uint8_t* p = s.pixel(x, y);
            // Nearly transparent pixels are skipped because their colour is dominated by rounding,
            // and nearly opaque ones because they are not rim.
            if (p[3] < 32 || p[3] > 224) continue;
            ++rim;
            // Pink has red 218 and white 255, whereas an even blend of pink with black would fall
            // to about 109.
            if (p[0] < 200) ++escuros;
        }
    // Without a minimum count, a symbol with no soft edge would pass the colour check vacuously.
    EXPECT_GT(rim, 100);
    EXPECT_EQ(escuros, 0);

    // The icon: one PNG entry per size, 256 written as 0.
    const std::vector<std::uint8_t> ico = ler(icone1);
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u);
    ASSERT_EQ(u16(ico, 4), LADOS_DO_ICONE.size());
    ASSERT_GE(ico.size(), 6 + 16 * LADOS_DO_ICONE.size());
    for (std::size_t i = 0; i < LADOS_DO_ICONE.size(); ++i) {
        const int lado = LADOS_DO_ICONE[i];
        SCOPED_TRACE(lado);
        // The header takes 6 bytes and each directory entry 16, so entry 2 starts at byte 38.
        const std::size_t e = 6 + 16 * i;
        // The side is stored in one byte, which cannot hold 256.
        EXPECT_EQ(ico[e], lado == 256 ? 0 : lado);
        EXPECT_EQ(ico[e + 1], lado == 256 ? 0 : lado);
        EXPECT_EQ(u16(ico, e + 4), 1u);
        EXPECT_EQ(u16(ico, e + 6), 32u);
        const std::uint32_t tamanho = u32(ico, e + 8), inicio = u32(ico, e + 12);
        // Summed in 64 bits so that a huge offset cannot wrap past the check; the span below
        // relies on it.
        ASSERT_LE(std::uint64_t{inicio} + tamanho, ico.size());
        const std::span<const std::uint8_t> png(ico.data() + inicio, tamanho);
        EXPECT_EQ(ler_tamanho(png), (TamanhoImagem{lado, lado}));
        const Imagem entrada = decodificar_bytes(png, "icone").imagem;
        EXPECT_EQ(entrada.canais(), Canais::RGBA);
        EXPECT_EQ(entrada.pixel(0, 0)[3], 0);
    }
}

TEST(IdentidadeOficial, AnyChangeToTheArtworkIsRefusedAndNothingIsWritten) {
    teste::PastaTemporaria pasta;
    std::vector<std::uint8_t> bytes = ler(ARTE_OFICIAL);
    ASSERT_GT(bytes.size(), 100u);
    // Flipping one bit keeps the length unchanged, so the refusal must depend on the content.
    bytes[bytes.size() / 2] ^= 0x01;
    gravar(pasta / "arte.png", bytes);

    const fs::path simbolo = pasta / "saida/orvela-symbol.png", icone = pasta / "saida/icone.ico";
    try {
        gerar_identidade_oficial(pasta / "arte.png", simbolo, icone);
        FAIL() << "no error";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "A fonte do símbolo Orvela não corresponde ao arquivo autorizado.");
    }
    // The refusal must not leave even an empty output folder behind.
    EXPECT_FALSE(fs::exists(pasta / "saida"));
}

TEST(IdentidadeOficial, MissingArtworkIsAFileError) {
    teste::PastaTemporaria pasta;
    // An absent source is reported as an unreadable file, distinct from the message for altered
    // artwork.
    EXPECT_ERRO(gerar_identidade_oficial(pasta / "nada.png", pasta / "s.png", pasta / "i.ico"),
                CodigoErro::arquivo_ilegivel);
    EXPECT_FALSE(fs::exists(pasta / "s.png"));
}

TEST(IdentidadeOficial, SymbolIsClippedToTheEllipseOfThePinkBounds) {
    // A pink square on white: whatever lies outside the ellipse inscribed in the
    // square (inset by two source pixels) turns transparent, pink or not; inside,
    // the artwork's colours stay.
    Imagem arte = imagem_com(200, 200, {});
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x) {
            std::uint8_t* p = arte.pixel(x, y);
            p[0] = 218, p[1] = 66, p[2] = 101;
        }
    const Imagem s = derivar_simbolo(arte);
    ASSERT_EQ(s.largura(), 1024);
    // The artwork fills 942 px (2826 / 3) after a 41 px margin.
    const auto px = [](double fonte) { return static_cast<int>(41.0 + fonte * 942.0 / 200.0); };
    // px maps source to symbol coordinates: px(100) = 41 + 471 = 512, the centre.
    const std::uint8_t* centro = s.pixel(px(100), px(100));
    EXPECT_EQ(centro[3], 255);
    EXPECT_EQ(centro[0], 218);
    EXPECT_EQ(centro[1], 66);
    EXPECT_EQ(centro[2], 101);
    // The ellipse has a radius of 50 - 2 = 48 source pixels; this point is 44 from the centre.
    EXPECT_EQ(s.pixel(px(100), px(56))[3], 255);  // inside, near the ellipse's top
    EXPECT_EQ(s.pixel(px(56), px(100))[3], 255);  // inside, near its left
    // 44 off on both axes is about 62 along the diagonal, beyond 48, so this pixel is cut although
    // it is pink.
    EXPECT_EQ(s.pixel(px(56), px(56))[3], 0);     // the square's pink corner
    EXPECT_EQ(s.pixel(px(144), px(144))[3], 0);
    EXPECT_EQ(s.pixel(px(20), px(100))[3], 0);  // the white around
}

TEST(IdentidadeOficial, ThemeIconsAreTheSymbolAtEachSizeWithItsTransparency) {
    teste::PastaTemporaria pasta;
    const fs::path simbolo = RAIZ / "assets" / "orvela-symbol.png";
    gerar_icones_do_tema(simbolo, pasta / "hicolor");
    const Imagem original = decodificar_arquivo(simbolo.string()).imagem;
    for (const int lado : LADOS_DO_TEMA) {
        SCOPED_TRACE(lado);
        // Each size has its own folder, so a side of 48 would be read from
        // hicolor/48x48/apps/orvela.png.
        const std::string tamanho = std::to_string(lado) + "x" + std::to_string(lado);
        const Imagem icone =
            decodificar_arquivo((pasta / "hicolor" / tamanho / "apps" / "orvela.png").string())
                .imagem;
        ASSERT_EQ(icone.canais(), Canais::RGBA);
        // The corner reads below use lado - 1, so a wrong size must stop the test here.
        ASSERT_EQ(icone.largura(), lado);
        ASSERT_EQ(icone.altura(), lado);
        EXPECT_EQ(icone.pixel(0, 0)[3], 0);
        EXPECT_EQ(icone.pixel(lado - 1, lado - 1)[3], 0);
        // The middle of the "O" stays opaque brand pink at every size.
        const std::uint8_t* meio = icone.pixel(lado / 2, lado * 520 / 1024);
        // The row is multiplied before the integer division: side 48 gives 24, whereas 520 / 1024
        // first would give 0.
        EXPECT_EQ(meio[3], 255);
        EXPECT_NEAR(meio[0], original.pixel(512, 520)[0], 3);
    }
    EXPECT_ERRO(gerar_icones_do_tema(pasta / "nada.png", pasta / "x"),
                CodigoErro::arquivo_ilegivel);
}
