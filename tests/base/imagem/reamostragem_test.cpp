#include "orvela/base/imagem/reamostragem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

Imagem lisa(int w, int h, Canais canais, std::uint8_t valor) {
    Imagem img(w, h, canais);
    std::fill(img.dados(), img.dados() + img.tamanho_bytes(), valor);
    return img;
}

// Grey image whose value at (x, y) is f(x, y).
template <typename F>
Imagem cinza(int w, int h, F f) {
    Imagem img(w, h, Canais::Cinza);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixel(x, y)[0] = static_cast<std::uint8_t>(f(x, y));
    return img;
}

const Filtro TODOS[] = {Filtro::Lanczos3, Filtro::Bicubico, Filtro::Bilinear, Filtro::Caixa};

TEST(Reamostragem, ImagemLisaContinuaLisaEmTodoFiltroCanalETamanho) {
    for (Canais canais : {Canais::Cinza, Canais::RGB, Canais::RGBA}) {
        const Imagem fonte = lisa(97, 61, canais, 200);
        for (Filtro filtro : TODOS) {
            for (auto [w, h] : {std::pair{13, 7}, std::pair{97, 30}, std::pair{250, 180}}) {
                const Imagem r = reamostrar(fonte, w, h, filtro);
                ASSERT_EQ(r.largura(), w);
                ASSERT_EQ(r.altura(), h);
                ASSERT_EQ(r.canais(), canais);
                for (std::size_t i = 0; i < r.tamanho_bytes(); ++i)
                    ASSERT_EQ(r.dados()[i], 200)
                        << "filtro " << int(filtro) << " " << w << "x" << h;
            }
        }
    }
}

TEST(Reamostragem, CaixaPorFatorInteiroTiraAMedia) {
    // 2x2 blocks with values 0, 100, 50, 250 → mean 100 in every output pixel.
    const Imagem fonte = cinza(8, 6, [](int x, int y) {
        const int v[2][2] = {{0, 100}, {50, 250}};
        return v[y % 2][x % 2];
    });
    const Imagem r = reamostrar(fonte, 4, 3, Filtro::Caixa);
    for (std::size_t i = 0; i < r.tamanho_bytes(); ++i) EXPECT_EQ(r.dados()[i], 100);
    // A 4:1 box reduction of a horizontal ramp averages four neighbours.
    const Imagem rampa = cinza(16, 1, [](int x, int) { return x * 10; });
    const Imagem q = reamostrar(rampa, 4, 1, Filtro::Caixa);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(q.pixel(x, 0)[0], (40 * x + 15));
}

TEST(Reamostragem, ReducaoDeListrasFinasAntialiasaParaCinzaMedio) {
    // One-pixel black and white stripes reduced 8:1 must blur to mid grey, not alias.
    const Imagem listras = cinza(256, 64, [](int x, int) { return (x % 2) * 255; });
    for (Filtro filtro : TODOS) {
        const Imagem r = reamostrar(listras, 32, 8, filtro);
        for (int x = 2; x < 30; ++x) EXPECT_NEAR(r.pixel(x, 4)[0], 127.5, 2.0) << int(filtro);
    }
}

TEST(Reamostragem, RampaLinearSobreviveAoFiltroNoInterior) {
    // Every filter here reproduces a linear ramp away from the borders.
    const Imagem rampa = cinza(200, 4, [](int x, int) { return x; });
    for (Filtro filtro : TODOS) {
        const Imagem r = reamostrar(rampa, 100, 4, filtro);
        for (int x = 5; x < 95; ++x) EXPECT_NEAR(r.pixel(x, 1)[0], 2 * x + 0.5, 1.0) << int(filtro);
    }
}

TEST(Reamostragem, CaixaFracionariaEscolheARegiao) {
    // Left half black, right half white; the box covers only the white part.
    const Imagem fonte = cinza(100, 50, [](int x, int) { return x < 50 ? 0 : 255; });
    const Imagem branco =
        reamostrar(fonte, 10, 10, Filtro::Lanczos3, Retangulo{60.5, 10.25, 95.5, 40.75});
    for (std::size_t i = 0; i < branco.tamanho_bytes(); ++i) ASSERT_EQ(branco.dados()[i], 255);
    // Identity box on a gradient: destination centres map into the box exactly, so a
    // box [10, 30) sampled at 20 columns returns the source columns 10..29.
    const Imagem rampa = cinza(64, 2, [](int x, int) { return 3 * x; });
    const Imagem recorte = reamostrar(rampa, 20, 2, Filtro::Bilinear, Retangulo{10, 0, 30, 2});
    for (int x = 0; x < 20; ++x) EXPECT_EQ(recorte.pixel(x, 0)[0], 3 * (x + 10));
    // Half-pixel shift of the box on a linear ramp shifts the values by half a step.
    const Imagem meio = reamostrar(rampa, 20, 2, Filtro::Bilinear, Retangulo{10.5, 0, 30.5, 2});
    for (int x = 2; x < 18; ++x) EXPECT_NEAR(meio.pixel(x, 0)[0], 3 * (x + 10.5), 1.0);
}

TEST(Reamostragem, ArgumentosInvalidosSaoRecusados) {
    const Imagem fonte = lisa(10, 10, Canais::RGB, 1);
    EXPECT_THROW(reamostrar(fonte, 0, 5), ErroContrato);
    EXPECT_THROW(reamostrar(fonte, 5, 5, Filtro::Lanczos3, Retangulo{0, 0, 11, 10}), ErroContrato);
    EXPECT_THROW(reamostrar(fonte, 5, 5, Filtro::Lanczos3, Retangulo{4, 0, 4, 10}), ErroContrato);
    EXPECT_THROW(reamostrar(Imagem(), 5, 5), ErroContrato);
}

// Pixels that exercise every lobe: a hash of position and channel.
Imagem ruidosa(int w, int h, Canais canais) {
    Imagem img(w, h, canais);
    for (std::size_t i = 0; i < img.tamanho_bytes(); ++i)
        img.dados()[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    return img;
}

TEST(ReducaoEmLinhas, MesmosPixelsQueReamostrarAImagemInteira) {
    struct Caso {
        int w, h, largura, altura;
        Canais canais;
        Filtro filtro;
    };
    const Caso casos[] = {
        {97, 61, 13, 8, Canais::RGB, Filtro::Lanczos3},      // both sides, strong reduction
        {97, 61, 50, 31, Canais::RGBA, Filtro::Lanczos3},    // mild reduction, alpha
        {40, 300, 40, 17, Canais::Cinza, Filtro::Bicubico},  // rows only
        {300, 40, 21, 40, Canais::RGB, Filtro::Bilinear},    // columns only
        {16, 9, 16, 9, Canais::RGB, Filtro::Caixa},          // nothing to do
        {5, 7, 1, 1, Canais::Cinza, Filtro::Lanczos3},
    };
    for (const Caso& c : casos) {
        const Imagem fonte = ruidosa(c.w, c.h, c.canais);
        ReducaoEmLinhas reducao(c.w, c.h, c.canais, c.largura, c.altura, c.filtro);
        for (int y = 0; y < c.h; ++y) reducao.receber(fonte.linha(y));
        const Imagem linha_a_linha = reducao.concluir();
        const Imagem inteira = reamostrar(fonte, c.largura, c.altura, c.filtro);
        ASSERT_EQ(linha_a_linha.largura(), c.largura);
        ASSERT_EQ(linha_a_linha.altura(), c.altura);
        EXPECT_EQ(
            std::vector<std::uint8_t>(linha_a_linha.dados(),
                                      linha_a_linha.dados() + linha_a_linha.tamanho_bytes()),
            std::vector<std::uint8_t>(inteira.dados(), inteira.dados() + inteira.tamanho_bytes()))
            << c.w << "x" << c.h << " -> " << c.largura << "x" << c.altura;
    }
    // one row short, or one too many, is a caller's mistake
    ReducaoEmLinhas curta(4, 4, Canais::Cinza, 2, 2);
    const std::uint8_t linha[4] = {};
    for (int y = 0; y < 3; ++y) curta.receber(linha);
    EXPECT_THROW(curta.concluir(), ErroContrato);
    curta.receber(linha);
    EXPECT_THROW(curta.receber(linha), ErroContrato);
    EXPECT_EQ(tamanho_reduzido(6000, 4000, 512), (std::pair{512, 341}));
    EXPECT_EQ(tamanho_reduzido(300, 200, 512), (std::pair{300, 200}));
}

TEST(Conversao, RegrasPadrao) {
    Imagem rgba(2, 1, Canais::RGBA);
    const std::uint8_t px[] = {255, 0, 0, 10, 10, 200, 30, 0};
    std::copy(std::begin(px), std::end(px), rgba.dados());

    const Imagem rgb = converter(rgba, Canais::RGB);  // alpha dropped, no compositing
    EXPECT_EQ(std::vector<int>(rgb.dados(), rgb.dados() + 6),
              (std::vector<int>{255, 0, 0, 10, 200, 30}));

    const Imagem l = converter(rgb, Canais::Cinza);  // 299/587/114 luma
    EXPECT_EQ(l.pixel(0, 0)[0], 76);                 // 255*0.299 = 76.2
    EXPECT_EQ(l.pixel(1, 0)[0], 124);                // 2.99 + 117.4 + 3.42 = 123.8

    const Imagem de_volta = converter(l, Canais::RGBA);  // grey repeated, opaque alpha
    EXPECT_EQ(std::vector<int>(de_volta.dados(), de_volta.dados() + 4),
              (std::vector<int>{76, 76, 76, 255}));
}

}  // namespace
}  // namespace orvela
