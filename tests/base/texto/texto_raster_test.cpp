#include "orvela/base/texto/texto_raster.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/apoio/apoio.hpp"

namespace orvela {
namespace {

Imagem preenchida(int w, int h, Canais canais, std::uint8_t valor) {
    Imagem img(w, h, canais);
    std::memset(img.dados(), valor, img.tamanho_bytes());
    return img;
}

TEST(TextoRaster, AbrirFontesEFonteEmbutida) {
    ASSERT_TRUE(FonteRaster::arquivo_padrao());
    teste::PastaTemporaria pasta;
    std::ofstream(pasta / "quebrada.ttf") << "não é uma fonte";
    EXPECT_FALSE(FonteRaster::abrir(pasta / "quebrada.ttf", 20));
    EXPECT_FALSE(FonteRaster::abrir(pasta / "sumiu.ttf", 20));
    EXPECT_FALSE(FonteRaster::abrir(pasta.caminho(), 20));  // a folder
    EXPECT_FALSE(FonteRaster::abrir(*FonteRaster::arquivo_padrao(), 0));

    // A bare file name is looked up in the folders given, in order.
    std::filesystem::copy_file(*FonteRaster::arquivo_padrao(), pasta / "Marca.ttf");
    EXPECT_FALSE(FonteRaster::abrir("Marca.ttf", 20));
    EXPECT_TRUE(FonteRaster::abrir("Marca.ttf", 20, {pasta / "vazia", pasta.caminho()}));

    // Unreadable or absent files fall back silently to the built-in font.
    const auto padrao = FonteRaster::padrao(30);
    for (const auto& arquivo : {std::optional<std::filesystem::path>(pasta / "quebrada.ttf"),
                                std::optional<std::filesystem::path>()}) {
        const auto f = FonteRaster::abrir_ou_padrao(arquivo, 30);
        EXPECT_EQ(f.tamanho(), 30);
        EXPECT_EQ(f.medir("PROVA"), padrao.medir("PROVA"));
    }
}

TEST(TextoRaster, Medir) {
    const auto f = FonteRaster::padrao(40);
    const CaixaTexto h = f.medir("H");
    EXPECT_GT(h.topo, 0);                    // capitals sit below the ascender line
    EXPECT_NEAR(h.base, f.ascendente(), 1);  // and stand on the baseline
    EXPECT_GT(h.largura(), 10);
    EXPECT_GE(h.avanco, h.direita);
    const CaixaTexto hh = f.medir("HH");
    EXPECT_NEAR(hh.avanco, 2 * h.avanco, 1);
    EXPECT_GT(f.medir("Hg").base, h.base);              // descenders go below the baseline
    EXPECT_EQ(f.medir("SELEÇÃO").topo < h.topo, true);  // accents rise above capitals

    // A stroke grows the ink box on every side.
    const CaixaTexto contornado = f.medir("H", 2);
    EXPECT_NEAR(contornado.esquerda, h.esquerda - 2, 1);
    EXPECT_NEAR(contornado.direita, h.direita + 2, 1);
    EXPECT_NEAR(contornado.topo, h.topo - 2, 1);

    EXPECT_EQ(f.medir(""), CaixaTexto{});
    const CaixaTexto espaco = f.medir(" ");
    EXPECT_EQ(espaco.largura(), 0);
    EXPECT_GT(espaco.avanco, 0);
    // Larger pixel sizes give larger text.
    EXPECT_GT(FonteRaster::padrao(80).medir("H").altura(), h.altura() * 3 / 2);
}

TEST(TextoRaster, DesenharEmRgbComOpacidade) {
    const auto f = FonteRaster::padrao(40);
    const CaixaTexto caixa = f.medir("I");
    for (double opacidade : {1.0, 0.5}) {
        Imagem img = preenchida(80, 60, Canais::RGB, 255);
        f.desenhar(img, 10, 5, "I", {0, 0, 0}, opacidade);
        // The stem's middle is fully covered; outside the ink box nothing changes.
        const auto* meio =
            img.pixel(10 + (caixa.esquerda + caixa.direita) / 2, 5 + (caixa.topo + caixa.base) / 2);
        EXPECT_NEAR(meio[0], opacidade == 1.0 ? 0 : 128, 2);
        EXPECT_EQ(img.pixel(10 + caixa.direita + 2, 5 + caixa.topo)[0], 255);
        EXPECT_EQ(img.pixel(10 + caixa.esquerda, 5 + caixa.topo - 2)[0], 255);
    }
}

TEST(TextoRaster, DesenharEmRgbaCinzaEForaDaImagem) {
    const auto f = FonteRaster::padrao(40);
    const CaixaTexto caixa = f.medir("I");
    const int cx = (caixa.esquerda + caixa.direita) / 2;
    const int cy = (caixa.topo + caixa.base) / 2;

    // Transparent white canvas: full coverage becomes the text colour, opaque.
    Imagem rgba = preenchida(60, 60, Canais::RGBA, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) std::memset(rgba.pixel(x, y), 255, 3);
    f.desenhar(rgba, 0, 0, "I", {200, 40, 90});
    const auto* p = rgba.pixel(cx, cy);
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 40);
    EXPECT_EQ(p[2], 90);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(rgba.pixel(59, 59)[3], 0);

    // Half opacity on transparent: alpha halves, colour stays the text's.
    Imagem transparente = preenchida(60, 60, Canais::RGBA, 0);
    f.desenhar(transparente, 0, 0, "I", {255, 255, 255}, 0.5);
    EXPECT_NEAR(transparente.pixel(cx, cy)[3], 128, 1);
    EXPECT_EQ(transparente.pixel(cx, cy)[0], 255);

    Imagem cinza = preenchida(60, 60, Canais::Cinza, 0);
    f.desenhar(cinza, 0, 0, "I", {255, 255, 255});
    EXPECT_EQ(cinza.pixel(cx, cy)[0], 255);

    // Text hanging over every edge is clipped, never written outside the image.
    Imagem pequena = preenchida(8, 8, Canais::RGB, 255);
    f.desenhar(pequena, -20, -20, "MMMMMM", {0, 0, 0});
    f.desenhar(pequena, 0, -f.medir("M").topo, "MMMMMM", {0, 0, 0});
    int tocados = 0;
    for (std::size_t i = 0; i < pequena.tamanho_bytes(); ++i) tocados += pequena.dados()[i] < 255;
    EXPECT_GT(tocados, 0);
}

}  // namespace
}  // namespace orvela
