// The cover mosaic: grid choice, cell geometry and the composed image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/mosaico.hpp"
#include "orvela/capas/mosaico_interno.hpp"
#include "orvela/fotos/imagens.hpp"
#include "tests/apoio/apoio.hpp"

namespace orvela {
namespace {

Imagem cor_solida(int w, int h, std::array<std::uint8_t, 3> cor) {
    Imagem imagem(w, h, Canais::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(imagem.pixel(x, y), cor.data(), 3);
    return imagem;
}

std::array<int, 3> rgb(const Imagem& imagem, int x, int y) {
    const std::uint8_t* p = imagem.pixel(x, y);
    return {p[0], p[1], p[2]};
}

TEST(GradeMosaico, FavoursSquareGridsWithFewEmptyCells) {
    const std::pair<int, GradeMosaico> casos[] = {
        {1, {1, 1}},  {2, {2, 1}},  {3, {2, 2}},  {5, {3, 2}},  {7, {3, 3}},  {10, {4, 3}},
        {12, {4, 3}}, {13, {4, 4}}, {20, {5, 4}}, {30, {6, 5}}, {48, {7, 7}},
    };
    for (const auto& [total, grade] : casos)
        EXPECT_EQ(grade_mosaico(total, 1754, 818), grade) << total;
}

TEST(CelulasMosaico, FiveThumbnailsFillTwoFullWidthRows) {
    const std::vector<CelulaMosaico> esperadas{
        {0, 0, 0, 583, 408},   {1, 586, 0, 583, 408},   {2, 1171, 0, 583, 408},
        {3, 0, 410, 876, 408}, {4, 878, 410, 876, 408},
    };
    EXPECT_EQ(celulas_mosaico(5, 1754, 818), esperadas);
}

TEST(CelulasMosaico, CellsWithoutRoomAreSkipped) {
    // A gap larger than the canvas leaves no positive cell.
    EXPECT_TRUE(celulas_mosaico(3, 10, 10, 20).empty());
    EXPECT_THROW(celulas_mosaico(0, 10, 10), ErroContrato);
}

TEST(MontarMosaico, PastesEachThumbnailIntoItsCellOverTheBackground) {
    const Paleta cores = paleta("#16161A");
    const std::array<std::array<std::uint8_t, 3>, 5> tons{{
        {200, 0, 0},
        {0, 200, 0},
        {0, 0, 200},
        {200, 200, 0},
        {0, 200, 200},
    }};
    std::vector<Imagem> miniaturas;
    for (std::size_t i = 0; i < tons.size(); ++i)
        miniaturas.push_back(cor_solida(120 + 40 * static_cast<int>(i), 90, tons[i]));
    miniaturas[1] = converter(miniaturas[1], Canais::RGBA);  // any channel layout is accepted

    const Imagem mosaico = montar_mosaico(miniaturas, 1754, 818, cores);
    ASSERT_EQ(mosaico.largura(), 1754);
    ASSERT_EQ(mosaico.altura(), 818);
    ASSERT_EQ(mosaico.canais(), Canais::RGB);

    const std::array<int, 3> fundo{22, 22, 26};
    for (const auto& c : celulas_mosaico(5, 1754, 818)) {
        const auto& t = tons[c.indice];
        const std::array<int, 3> tom{t[0], t[1], t[2]};
        EXPECT_EQ(rgb(mosaico, c.x, c.y), tom) << c.indice;
        EXPECT_EQ(rgb(mosaico, c.x + c.largura - 1, c.y + c.altura - 1), tom) << c.indice;
    }
    EXPECT_EQ(rgb(mosaico, 584, 100), fundo);  // gap between cells of the first row
    EXPECT_EQ(rgb(mosaico, 100, 409), fundo);  // gap between the rows
    EXPECT_EQ(rgb(mosaico, 1753, 817), (std::array<int, 3>{0, 200, 200}));  // reaches both edges
}

TEST(MontarMosaico, OneThumbnailIsCroppedToFillAroundTheUpperThird) {
    // A tall gradient shows which part of the thumbnail was kept.
    Imagem alta(50, 300, Canais::RGB);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 50; ++x) std::memset(alta.pixel(x, y), y * 255 / 299, 3);
    const Imagem esperado = recortar_para_preencher(alta, 300, 200);

    std::vector<Imagem> miniaturas;
    miniaturas.push_back(std::move(alta));
    const Imagem mosaico = montar_mosaico(miniaturas, 300, 200, paleta("#FFFFFF"));
    ASSERT_EQ(mosaico.tamanho_bytes(), esperado.tamanho_bytes());
    EXPECT_EQ(std::memcmp(mosaico.dados(), esperado.dados(), esperado.tamanho_bytes()), 0);
}

TEST(MontarMosaico, CellsKeepTheFacesWhole) {
    // The portrait's face lies low for a wide band cell: the upper-third crop would
    // cut it, so the window slides down just enough to hold it, hair and chin included.
    const Imagem retrato =
        abrir(Foto{(teste::pasta_amostras() / "IMG_0001.JPG").string(), "IMG_0001"});
    std::vector<FaceBox> rostos = detect_faces(retrato);
    ASSERT_FALSE(rostos.empty());
    // Small stray detections beside the portrait do not steer the crop.
    std::sort(rostos.begin(), rostos.end(), [](const FaceBox& a, const FaceBox& b) {
        return a.width() * a.height() > b.width() * b.height();
    });
    rostos.erase(rostos.begin() + 1, rostos.end());
    for (const auto& [largura, altura] : {std::pair{600, 200}, std::pair{600, 300}}) {
        const auto [cx, cy] = centro_da_celula(retrato, largura, altura);
        EXPECT_DOUBLE_EQ(cx, 0.5);
        const double fracao = (static_cast<double>(retrato.largura()) / retrato.altura()) /
                              (static_cast<double>(largura) / altura);
        const double topo = cy * (1 - fracao);
        for (const FaceBox& r : rostos) {
            EXPECT_LE(topo, r.y());
            EXPECT_GE(topo + fracao, r.y() + r.height());
        }
    }
    // A picture without faces keeps the usual centre.
    Imagem cinza(300, 300, Canais::RGB);
    std::memset(cinza.dados(), 128, cinza.tamanho_bytes());
    EXPECT_EQ(centro_da_celula(cinza, 600, 200), (std::pair{0.5, 0.34}));
}

TEST(MontarMosaico, LowCellsKeepWhatForeheadAndChinTheyCan) {
    // A portrait (1:2) with one face box 0.2 high: the whole head asks 0.09 above it
    // and 0.07 below. Lower cells keep a share of both, never the chin alone.
    Imagem retrato(100, 200, Canais::RGB);
    std::memset(retrato.dados(), 128, retrato.tamanho_bytes());
    const std::vector<FaceBox> rostos{FaceBox(0.3, 0.3, 0.4, 0.2, 1.0)};
    struct Caso {
        int largura;
        double acima, abaixo;  // least room kept, in face heights
    };
    for (const Caso& caso : {Caso{200, 0.45, 0.35}, Caso{300, 0.3, 0.25}, Caso{450, 0.05, 0.04}}) {
        SCOPED_TRACE(caso.largura);
        const auto [cx, cy] = centro_da_celula(retrato, caso.largura, 200, &rostos);
        const double fracao = 0.5 / (caso.largura / 200.0);
        const double topo = cy * (1 - fracao);
        EXPECT_GE((0.3 - topo) / 0.2, caso.acima);
        EXPECT_GE((topo + fracao - 0.5) / 0.2, caso.abaixo);
    }
    // A cell lower than the face box itself centres on it.
    const auto [cx, cy] = centro_da_celula(retrato, 600, 200, &rostos);
    EXPECT_NEAR(cy * (1 - 0.5 / 3) + 0.5 / 3 / 2, 0.4, 1e-9);
}

}  // namespace
}  // namespace orvela
