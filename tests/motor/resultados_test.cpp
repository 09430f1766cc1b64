/*
 * Checks that a PreviewResult can be sized, indexed and iterated as a sequence of thumbnails, and
 * that its warnings and cover fields may be left out or given without images.
 */
#include "orvela/motor/resultados.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvela;

TEST(PreviewResult, SequenciaDeMiniaturasComCamposVazios) {
    std::vector<Miniatura> imagens;
    // The widths are 10, 20 and 30, so index 1 holds 20 and the loop adds up to 60.
    for (int i = 1; i <= 3; ++i)
        imagens.push_back(std::make_shared<Imagem>(10 * i, 5, Canais::RGB, true));
    const PreviewResult r(std::move(imagens));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r.warnings().empty());
    EXPECT_TRUE(r.classic_photo_id().empty());
    EXPECT_FALSE(r.classic_photo_target().has_value());
    EXPECT_EQ(r[1].largura(), 20);
    int soma = 0;
    for (const Miniatura& m : r) soma += m->largura();
    EXPECT_EQ(soma, 60);

    const PreviewResult com_capa({}, {{"logo", "Logo ausente"}}, "/s/a.jpg", AlvoCapa{800, 600});
    EXPECT_TRUE(com_capa.empty());
    EXPECT_EQ(com_capa.warnings().size(), 1u);
    EXPECT_EQ(com_capa.classic_photo_id(), "/s/a.jpg");
    EXPECT_EQ(com_capa.classic_photo_target(), (AlvoCapa{800, 600}));
}
