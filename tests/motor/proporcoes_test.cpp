// The photographs' measures the desk shows: proportions as the analysis took them and
// the pixels of the file standing the way the photograph does.
#include "orvela/motor/proporcoes.hpp"

#include <gtest/gtest.h>

#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

using namespace orvela;
using namespace orvela::teste;

TEST(PixelsDaFoto, TamanhoDoCabecalhoEmPeComoAMedida) {
    PastaTemporaria pasta;
    const std::string deitada = (pasta / "a.png").string();
    const std::string virada = (pasta / "b.png").string();
    gravar_foto(deitada, 1, 160, 120);
    gravar_foto(virada, 2, 160, 120);
    Caches caches;
    // b.png stands upright in the book (as an orientation tag would make it): the
    // measure says so, and its pixels follow
    caches.proporcoes.guardar(identidade_do_arquivo(virada), 120.0 / 160.0, 1);
    EXPECT_EQ(pixels_da_foto(deitada, caches), (TamanhoImagem{160, 120}));
    EXPECT_EQ(pixels_da_foto(virada, caches), (TamanhoImagem{120, 160}));
    // measured once, as the analysis would, and kept
    EXPECT_TRUE(caches.proporcoes.buscar(identidade_do_arquivo(deitada)).has_value());
    EXPECT_FALSE(pixels_da_foto((pasta / "nao-ha.jpg").string(), caches).has_value());
}
