/*
 * Exercises the cover style names, the dispatch by style and the editorial mosaic, using small
 * flat-coloured images so that expected pixels are known exactly. Refusals are compared by their
 * full message, so rewording an error text breaks these tests. The dispatch tests go through the
 * general entry point with cover photos that borrow their images, while the mosaic tests mostly
 * call the generator directly with a list of images.
 */
#include "orvela/capas/capas.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

// Returns the text of the Erro thrown by f, or an empty string when nothing is thrown, so an
// accepted input fails the comparison with the expected message. Any other exception type escapes
// to the test framework.
std::string mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
        return e.what();
    }
    return "";
}

// One byte value fills all three channels, so every pixel is grey and checking channel 0 is
// enough.
Imagem uniforme(int largura, int altura, std::uint8_t valor) {
    Imagem imagem(largura, altura, Canais::RGB);
    std::memset(imagem.dados(), valor, imagem.tamanho_bytes());
    return imagem;
}

// Rows whose every pixel has the given colour.
bool linha_da_cor(const Imagem& imagem, int y, std::array<int, 3> cor) {
    const std::uint8_t* p = imagem.linha(y);
    for (int x = 0; x < imagem.largura(); ++x, p += 3)
        if (p[0] != cor[0] || p[1] != cor[1] || p[2] != cor[2]) return false;
    return true;
}

TEST(EstilosDeCapa, NomesEValidacao) {
    for (const EstiloCapa estilo : COVER_STYLES)
        EXPECT_EQ(validate_cover_style(nome(estilo)), estilo);

    const std::string recusa =
        "Estilo de capa inválido. Use classica, mosaico ou curvas_editoriais.";
    // Names must match exactly: a capital letter, a leading space or a shortened name is refused.
    for (const std::string estilo : {"Mosaico", "", " classica", "curvas"})
        EXPECT_EQ(mensagem([&] { validate_cover_style(estilo); }), recusa) << estilo;
}

TEST(EstilosDeCapa, GerarDespachaEValida) {
    std::vector<CoverPhoto> itens(1);
    itens[0].id = "a.jpg";  // no image: the checks must come before any image is read
    // Every style but the mosaic takes the curves road, which needs the identity.
    for (const EstiloCapa estilo : {EstiloCapa::curvas_editoriais, EstiloCapa::classica})
        EXPECT_EQ(mensagem([&] { gerar(estilo, itens, 100, 70, paleta()); }),
                  "A capa curvas_editoriais exige os dados de identidade.");

    // The cover photo holds only a pointer, so this image must outlive the call to gerar.
    const Imagem foto = uniforme(40, 30, 200);
    itens[0].image = &foto;
    const Capa mosaico = gerar(EstiloCapa::mosaico, itens, 100, 70, paleta());
    EXPECT_EQ(mosaico.ancora, 0.72);
    EXPECT_FALSE(mosaico.identity_embedded);
    EXPECT_TRUE(mosaico.used_photo_ids.empty());
    // Row 10 falls inside the photo band, which covers 0.66 × 70 = 46.2 rows here.
    EXPECT_EQ(mosaico.imagem.pixel(50, 10)[0], 200);
}

TEST(MosaicoEditorial, FaixaDeFotosEFundoLivre) {
    const Paleta cores = paleta("#204060");
    const auto fundo = cores.fundo_rgb();

    const Capa vazia = gerar_mosaico_editorial({}, 60, 40, cores);
    EXPECT_EQ(vazia.ancora, 0.72);
    for (int y = 0; y < 40; ++y) ASSERT_TRUE(linha_da_cor(vazia.imagem, y, fundo)) << y;

    // 0.66 × 1131 = 746.46: a band of 746 rows, then 385 rows of background.
    std::vector<Imagem> fotos;
    fotos.push_back(uniforme(30, 20, 250));
    const Capa capa = gerar_mosaico_editorial(fotos, 200, 1131, cores);
    EXPECT_EQ(capa.imagem.altura(), 1131);
    // Row 745 is the band's last and 746 the first of background, so a shift of one row either way
    // fails.
    EXPECT_TRUE(linha_da_cor(capa.imagem, 745, {250, 250, 250}));
    for (int y = 746; y < 1131; ++y) ASSERT_TRUE(linha_da_cor(capa.imagem, y, fundo)) << y;
    EXPECT_TRUE(capa.warnings.empty());
}

TEST(MosaicoEditorial, EntradasInvalidas) {
    // An empty photo list is accepted at valid sizes, so only the dimensions can cause this
    // refusal.
    for (auto [largura, altura] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}})
        EXPECT_EQ(mensagem([&] { gerar_mosaico_editorial({}, largura, altura, paleta()); }),
                  "A capa exige largura e altura positivas.");

    // An empty image, or a cover photo without one, is refused as input.
    std::vector<Imagem> com_vazia;
    // The valid image comes first, so checking just the first entry would not pass.
    com_vazia.push_back(uniforme(10, 10, 1));
    com_vazia.emplace_back();
    EXPECT_EQ(mensagem([&] { gerar_mosaico_editorial(com_vazia, 60, 40, paleta()); }),
              "A imagem deve ser válida e não vazia.");
    std::vector<CoverPhoto> sem_imagem(1);
    EXPECT_EQ(mensagem([&] { gerar(EstiloCapa::mosaico, sem_imagem, 60, 40, paleta()); }),
              "A imagem deve ser válida e não vazia.");
}

}  // namespace
}  // namespace orvela
