// Logo loading and its two derived variants.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

using Px = std::array<int, 4>;

// Widens each byte to int, because gtest would print std::uint8_t values as characters when a
// comparison fails. It reads four channels whatever the image holds, so pass it RGBA images only;
// tests check canais() or build the image as RGBA.
Px rgba(const Imagem& imagem, int x, int y) {
    const std::uint8_t* p = imagem.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void gravar(const std::filesystem::path& caminho, const Bytes& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before carregar_logo opens it.
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Copies only as many values of cor as the image has channels. For RGB the fourth value is
// ignored, which is why the callers pass a 0 there.
Imagem preenchida(int w, int h, Canais canais, std::array<std::uint8_t, 4> cor) {
    Imagem imagem(w, h, canais);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < imagem.n_canais(); ++k) imagem.pixel(x, y)[k] = cor[k];
    return imagem;
}

void pintar(Imagem& imagem, int x, int y, std::array<std::uint8_t, 4> cor) {
    for (int k = 0; k < imagem.n_canais(); ++k) imagem.pixel(x, y)[k] = cor[k];
}

TEST(CarregarLogo, OpaqueDrawingOnWhiteGetsAlphaFromBrightnessAndIsTrimmed) {
    teste::PastaTemporaria pasta;
    // White 10 × 8 with a 3 × 2 drawing at (4, 3): black, mid grey and light grey
    // above three blacks.
    Imagem rgb = preenchida(10, 8, Canais::RGB, {255, 255, 255, 0});
    pintar(rgb, 4, 3, {0, 0, 0, 0});
    pintar(rgb, 5, 3, {128, 128, 128, 0});
    pintar(rgb, 6, 3, {200, 200, 200, 0});
    for (int x = 4; x < 7; ++x) pintar(rgb, x, 4, {0, 0, 0, 0});
    gravar(pasta / "logo.png", codificar_png(rgb));

    // Trimming moves the origin: source pixel (4, 3) becomes (0, 0) here, and (6, 4) becomes (2,
    // 1).
    const Imagem logo = carregar_logo(pasta / "logo.png");
    ASSERT_EQ(logo.canais(), Canais::RGBA);
    ASSERT_EQ(logo.largura(), 3);
    ASSERT_EQ(logo.altura(), 2);
    // Black would get 1.6 × 255 = 408, so this expects the alpha to stop at 255 instead of
    // wrapping round in a byte.
    EXPECT_EQ(rgba(logo, 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(rgba(logo, 1, 0), (Px{128, 128, 128, 203}));  // ⌊1.6 × 127⌋
    EXPECT_EQ(rgba(logo, 2, 0), (Px{200, 200, 200, 88}));   // ⌊1.6 × 55⌋
    EXPECT_EQ(rgba(logo, 2, 1), (Px{0, 0, 0, 255}));
}

TEST(CarregarLogo, OwnTransparencyIsKeptAndOnlyTrimmed) {
    teste::PastaTemporaria pasta;
    // White pixels that the brightness rule would make transparent keep their alpha.
    Imagem imagem = preenchida(6, 6, Canais::RGBA, {255, 255, 255, 0});
    pintar(imagem, 2, 1, {255, 255, 255, 10});
    pintar(imagem, 3, 1, {216, 64, 96, 255});
    pintar(imagem, 2, 3, {0, 0, 0, 200});
    gravar(pasta / "logo.png", codificar_png(imagem));

    const Imagem logo = carregar_logo(pasta / "logo.png");
    // The painted pixels span columns 2 to 3 and rows 1 to 3 of the source, hence 2 × 3.
    ASSERT_EQ(logo.largura(), 2);
    ASSERT_EQ(logo.altura(), 3);
    EXPECT_EQ(rgba(logo, 0, 0), (Px{255, 255, 255, 10}));
    EXPECT_EQ(rgba(logo, 1, 0), (Px{216, 64, 96, 255}));
    // This is source pixel (2, 2), which was never painted. It lies inside the box, so it survives
    // the trim with its alpha of 0.
    EXPECT_EQ(rgba(logo, 0, 1)[3], 0);
    EXPECT_EQ(rgba(logo, 0, 2), (Px{0, 0, 0, 200}));
}

TEST(CarregarLogo, FullyTransparentLogoComesBackUncropped) {
    teste::PastaTemporaria pasta;
    // With alpha 0 everywhere there is no visible box to trim to. The expected result is the full
    // 5 × 4 image, colour included, as the far corner shows.
    gravar(pasta / "vazio.png", codificar_png(preenchida(5, 4, Canais::RGBA, {10, 20, 30, 0})));
    const Imagem logo = carregar_logo(pasta / "vazio.png");
    EXPECT_EQ(logo.largura(), 5);
    EXPECT_EQ(logo.altura(), 4);
    EXPECT_EQ(rgba(logo, 4, 3), (Px{10, 20, 30, 0}));
}

TEST(CarregarLogo, PaletteWithTransparencyUsesItsTransparencyTable) {
    // 4 × 3 palette image: transparent white around a dark and a half-transparent rose pixel.
    const Imagem logo =
        carregar_logo(teste::pasta_testes() / "paginas" / "fixtures" / "logo_paleta.png");
    ASSERT_EQ(logo.canais(), Canais::RGBA);
    // The transparent border is cut away, leaving the two visible pixels side by side in a single
    // row.
    ASSERT_EQ(logo.largura(), 2);
    ASSERT_EQ(logo.altura(), 1);
    EXPECT_EQ(rgba(logo, 0, 0), (Px{20, 20, 20, 255}));
    EXPECT_EQ(rgba(logo, 1, 0), (Px{216, 64, 96, 128}));
}

TEST(CarregarLogo, UnreadableFilesRaiseTheDecoderErrors) {
    teste::PastaTemporaria pasta;
    EXPECT_ERRO(carregar_logo(pasta / "nao-existe.png"), CodigoErro::arquivo_ilegivel);
    // This file exists but holds text, so it must fail in decoding, with a different code from the
    // missing file above.
    std::ofstream(pasta / "logo.png") << "isto não é uma imagem";
    EXPECT_ERRO(carregar_logo(pasta / "logo.png"), CodigoErro::imagem_invalida);
}

TEST(VariantesDoLogo, DarkCoverVariantLiftsOnlyWhatWouldVanishAndSilhouetteIsWhite) {
    // Pairs an input pixel with its expected two-tone result. One contrast limit cannot satisfy
    // the table: by the WCAG formula the navy stands about 1.5:1 against the cover and is kept,
    // while the dark grey stands about 1.6:1 and turns white.
    struct Caso {
        std::array<std::uint8_t, 4> entrada;
        Px bicolor;
    };
    // On the default dark cover (#16161A).
    const Caso casos[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}},        // black drawing → white
        {{60, 60, 60, 255}, {255, 255, 255, 255}},     // dark grey, under 3:1 → white
        {{150, 150, 150, 255}, {150, 150, 150, 255}},  // light grey reads as it is
        {{255, 255, 255, 90}, {255, 255, 255, 90}},    // white lettering stays, alpha kept
        {{216, 64, 96, 200}, {216, 64, 96, 200}},      // brand rose kept
        {{30, 90, 200, 255}, {30, 90, 200, 255}},      // studio blue kept
        {{29, 53, 87, 255}, {29, 53, 87, 255}},        // a studio's navy (#1D3557) kept
        {{0, 0, 90, 255}, {255, 255, 255, 255}},       // a blue that all but vanishes → white
    };
    // One row with one pixel per case, so i is both the column and the case number printed on
    // failure.
    Imagem logo(static_cast<int>(std::size(casos)), 1, Canais::RGBA);
    for (int i = 0; i < logo.largura(); ++i) pintar(logo, i, 0, casos[i].entrada);

    const Imagem bicolor = logo_bicolor(logo);
    const Imagem branco = logo_branco(logo);
    for (int i = 0; i < logo.largura(); ++i) {
        EXPECT_EQ(rgba(bicolor, i, 0), casos[i].bicolor) << "pixel " << i;
        // The silhouette expectation needs no column in the table: it is white with the input's
        // own alpha, for example 90 for the white lettering and 200 for the rose.
        EXPECT_EQ(rgba(branco, i, 0), (Px{255, 255, 255, casos[i].entrada[3]})) << "pixel " << i;
    }
    // The original is left as it was.
    EXPECT_EQ(rgba(logo, 0, 0), (Px{0, 0, 0, 255}));
}

}  // namespace
}  // namespace orvela
