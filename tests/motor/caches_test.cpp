#include "orvela/motor/caches.hpp"

#include <gtest/gtest.h>

#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

// Four JPEGs large enough to be measured from a reduced decode (800 px), which a
// preview can take again when it is kept.
struct Sessao {
    teste::PastaTemporaria pasta;
    Sessao() {
        for (int i = 1; i <= 4; ++i) {
            const bool retrato = i % 2 == 0;
            Imagem foto(retrato ? 1000 : 1600, retrato ? 1600 : 1000, Canais::RGB);
            for (int y = 0; y < foto.altura(); ++y)
                for (int x = 0; x < foto.largura(); ++x) {
                    std::uint8_t* p = foto.pixel(x, y);
                    p[0] = static_cast<std::uint8_t>(x * i / 7),
                    p[1] = static_cast<std::uint8_t>(y / 7),
                    p[2] = static_cast<std::uint8_t>(40 * i);
                }
            teste::gravar_bytes(pasta / ("IMG_" + std::to_string(i) + ".jpg"),
                                codificar_jpeg(foto, 85));
        }
    }
    Config config() const { return Config({.pasta = pasta.caminho().string()}); }
};

// Entries held by every cache of the object.
std::size_t entradas(Caches& c) {
    return c.fotos.retidas.estatisticas().entradas + c.fotos.medidas.estatisticas().entradas +
           c.paginas.logos.estatisticas().entradas + c.paginas.miniaturas.estatisticas().entradas +
           c.previa.estatisticas().entradas + c.capas.estatisticas().entradas +
           c.proporcoes.estatisticas().entradas + c.analises.estatisticas().entradas +
           c.rostos.estatisticas().entradas + c.deteccao.classificadores.estatisticas().entradas;
}

TEST(Caches, DoisObjetosNaoCompartilhamNada) {
    Sessao s;
    const Config cfg = s.config();
    Caches a, b;
    const PlanAnalysisResult analise = analisar_plano(cfg, {}, {}, &a);
    const std::size_t paginas = analise.plan.pages.size();
    gerar_preview(cfg, analise.plan, 200, {}, {}, &a);
    EXPECT_EQ(a.fotos.medidas.estatisticas().entradas, 4u);
    EXPECT_EQ(a.analises.estatisticas().acertos, 1u);  // the preview measured nothing again
    EXPECT_EQ(a.previa.estatisticas().entradas, 4u);
    EXPECT_EQ(a.proporcoes.estatisticas().entradas, 4u);
    EXPECT_EQ(a.paginas.miniaturas.estatisticas().entradas, paginas);
    EXPECT_EQ(a.capas.estatisticas().entradas, 1u);
    // the cover searched its faces with classifiers kept for the next search
    EXPECT_GE(a.deteccao.classificadores.estatisticas().entradas, 1u);
    EXPECT_EQ(entradas(b), 0u);

    // The same preview with the other object prepares everything again and leaves
    // the first as it was; with the first, it draws nothing.
    gerar_preview(cfg, analise.plan, 200, {}, {}, &b);
    EXPECT_EQ(b.previa.estatisticas().guardados, 4u);
    EXPECT_EQ(b.paginas.miniaturas.estatisticas().acertos, 0u);
    EXPECT_EQ(a.paginas.miniaturas.estatisticas().acertos, 0u);
    gerar_preview(cfg, analise.plan, 200, {}, {}, &a);
    EXPECT_EQ(a.paginas.miniaturas.estatisticas().acertos, paginas);
    EXPECT_EQ(a.capas.estatisticas().acertos, 1u);
    EXPECT_EQ(a.previa.estatisticas().guardados, 4u);

    // Without an object, nothing outlives the call.
    gerar_preview(cfg, analise.plan, 200);
    EXPECT_EQ(a.paginas.miniaturas.estatisticas().acertos, paginas);
}

TEST(Caches, TamanhoELimpezaPeloObjeto) {
    Sessao s;
    const Config cfg = s.config();

    // Kept decodes only with a budget: then the preview takes the measuring decodes.
    Caches sem, com;
    const BookPlan plano = analisar_plano(cfg, {}, {}, &sem).plan;
    EXPECT_EQ(sem.fotos.retidas.estatisticas().entradas, 0u);
    com.fotos.retidas.limitar(64u << 20);
    analisar_plano(cfg, {}, {}, &com);
    EXPECT_EQ(com.fotos.retidas.estatisticas().entradas, 4u);
    gerar_preview(cfg, plano, 200, {}, {}, &com);
    EXPECT_GE(com.fotos.retidas.estatisticas().acertos, 4u);

    // A budget too small for one decode keeps none.
    com.fotos.retidas.limitar(1000);
    EXPECT_EQ(com.fotos.retidas.estatisticas().entradas, 0u);

    // What previews keep goes with clear_cache; the measurements stay.
    com.clear_cache();
    EXPECT_EQ(com.previa.estatisticas().entradas, 0u);
    EXPECT_EQ(com.paginas.miniaturas.estatisticas().entradas, 0u);
    EXPECT_EQ(com.capas.estatisticas().entradas, 0u);
    EXPECT_EQ(com.fotos.medidas.estatisticas().entradas, 4u);
    com.limpar();
    EXPECT_EQ(entradas(com), 0u);
    // emptied, the next analysis measures every photograph again
    analisar_plano(cfg, {}, {}, &com);
    EXPECT_EQ(com.fotos.medidas.estatisticas().guardados, 4u);
    EXPECT_EQ(com.fotos.medidas.estatisticas().acertos, 0u);
}

}  // namespace
}  // namespace orvela
