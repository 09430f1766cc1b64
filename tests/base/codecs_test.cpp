/*
 * Encodes synthetic gradients, decodes them again and measures how far the pixels moved: a small
 * mean error is allowed for JPEG and none for PNG. The JPEG test also walks the encoded bytes to
 * the frame header, so coding mode and chroma subsampling are checked without relying on the
 * decoder. The helpers share no state, so the tests do not depend on order.
 */
#include "orvela/base/codecs.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orvela/base/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/imagens/gerador.hpp"

namespace orvela {
namespace {

Imagem degrade(int w, int h, Canais canais = Canais::RGB) {
    Imagem img(w, h, canais);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            // Red ramps across and green ramps down, reaching 255 at the far edge: with w = 64, x
            // = 63 gives 63 * 255 / 63. The max keeps a one-pixel side from dividing by zero.
            const int v[4] = {x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128, (x + y) % 256};
            for (int c = 0; c < img.n_canais(); ++c) p[c] = static_cast<std::uint8_t>(v[c]);
        }
    return img;
}

double diferenca_media(const Imagem& a, const Imagem& b) {
    EXPECT_EQ(a.largura(), b.largura());
    EXPECT_EQ(a.altura(), b.altura());
    EXPECT_EQ(a.canais(), b.canais());
    double soma = 0;
    for (std::size_t i = 0; i < a.tamanho_bytes(); ++i) soma += std::abs(a.dados()[i] - b.dados()[i]);
    return soma / static_cast<double>(a.tamanho_bytes());
}

// The SOF marker's component sampling bytes: first SOF found.
std::pair<int, std::vector<int>> quadro_jpeg(const Bytes& j) {
    for (std::size_t i = 2; i + 4 < j.size();) {
        if (j[i] != 0xFF) return {0, {}};
        const int marcador = j[i + 1];
        // The segment length counts its own two bytes but not the marker's two, so the walk
        // advances by 2 + n.
        const std::size_t n = (j[i + 2] << 8) | j[i + 3];
        if (marcador >= 0xC0 && marcador <= 0xC2) {
            std::vector<int> amostragem;
            const int componentes = j[i + 9];
            // Counting from the marker, component entries start at i + 10 and take three bytes;
            // the sampling byte is the second of each.
            for (int c = 0; c < componentes; ++c) amostragem.push_back(j[i + 11 + 3 * c]);
            return {marcador, amostragem};
        }
        i += 2 + n;
    }
    return {0, {}};
}

TEST(CodecJpeg, CodificaBaseline422OtimizadoEVoltaParecida) {
    const Imagem rgb = degrade(64, 48);
    const Bytes j = codificar_jpeg(rgb, 95);
    const auto [marcador, amostragem] = quadro_jpeg(j);
    EXPECT_EQ(marcador, 0xC0);  // baseline
    // High nibble horizontal, low nibble vertical: luma 2x1 against chroma 1x1 is 4:2:2.
    EXPECT_EQ(amostragem, (std::vector<int>{0x21, 0x11, 0x11}));
    const ImagemDecodificada d = decodificar_jpeg(j, "x.jpg");
    EXPECT_EQ(d.orientacao, 1);
    EXPECT_LT(diferenca_media(d.imagem, rgb), 3.0);
    // Optimised tables make a smaller file than the standard ones would at the same quality.
    EXPECT_LT(j.size(), 6000u);

    const Imagem cinza = degrade(40, 30, Canais::Cinza);
    const ImagemDecodificada dc = decodificar_jpeg(codificar_jpeg(cinza, 90), "c.jpg");
    EXPECT_EQ(dc.imagem.canais(), Canais::Cinza);
    EXPECT_LT(diferenca_media(dc.imagem, cinza), 3.0);
    // RGBA is encoded without its alpha.
    const ImagemDecodificada da = decodificar_jpeg(codificar_jpeg(degrade(16, 16, Canais::RGBA), 90), "a.jpg");
    EXPECT_EQ(da.imagem.canais(), Canais::RGB);
}

TEST(CodecPng, IdaEVoltaExataEmTodosOsCanais) {
    for (Canais canais : {Canais::Cinza, Canais::RGB, Canais::RGBA}) {
        const Imagem img = degrade(33, 17, canais);
        const Bytes png = codificar_png(img, 9);
        EXPECT_EQ(ler_tamanho(png), (TamanhoImagem{33, 17}));
        const ImagemDecodificada d = decodificar_bytes(png, "p.png");
        EXPECT_EQ(diferenca_media(d.imagem, img), 0.0);
    }
}

}  // namespace
}  // namespace orvela
