// A preview after an edit of the plan draws only the pages the edit changed, takes
// its photographs already prepared whatever page they moved to, and replays the
// folder's last measurement instead of listing it again. Pages drawn are counted
// by the thumbnails the engine kept: one per page drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/edicoes.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/apoio/plano.hpp"

namespace orvela {
namespace {

using teste::paginas_novas;
namespace fs = std::filesystem;

// Twelve small JPEGs, every third one portrait, each of its own colour.
struct Sessao {
    teste::PastaTemporaria pasta;
    Sessao() {
        for (int i = 1; i <= 12; ++i) {
            const bool retrato = i % 3 == 0;
            Imagem foto(retrato ? 400 : 600, retrato ? 600 : 400, Canais::RGB);
            for (int y = 0; y < foto.altura(); ++y)
                for (int x = 0; x < foto.largura(); ++x) {
                    std::uint8_t* p = foto.pixel(x, y);
                    p[0] = static_cast<std::uint8_t>(20 * i);
                    p[1] = static_cast<std::uint8_t>(x / 3);
                    p[2] = static_cast<std::uint8_t>(y / 3);
                }
            char nome[16];
            std::snprintf(nome, sizeof nome, "IMG_%02d.jpg", i);
            teste::gravar_bytes(pasta / nome, codificar_jpeg(foto, 85));
        }
    }
    Config config() const {
        return Config({.pasta = pasta.caminho().string(), .capa_mosaico = false});
    }
};

std::uint64_t desenhadas(Caches& caches) {
    return caches.paginas.miniaturas.estatisticas().guardados;
}

bool analisou(const std::vector<std::string>& relatos) {
    for (const std::string& r : relatos)
        if (r.rfind("Analisando ", 0) == 0) return true;
    return false;
}

TEST(PreviaIncremental, UmaEdicaoDesenhaSoAsPaginasQueMudaram) {
    Sessao s;
    const Config cfg = s.config();
    Caches caches;
    const PlanAnalysisResult analise = analisar_plano(cfg, {}, {}, &caches);
    const BookPlan& plano = analise.plan;
    ASSERT_GE(plano.pages.size(), 4u);
    gerar_preview(cfg, plano, 200, {}, {}, &caches);
    const std::uint64_t primeiras = desenhadas(caches);
    ASSERT_EQ(primeiras, plano.pages.size());
    const std::uint64_t preparadas = caches.previa.estatisticas().guardados;
    ProporcoesFotos proporcoes;
    for (const PhotoInfo& f : analise.photos)
        proporcoes[f.id] = static_cast<double>(f.width) / f.height;

    // A photograph leaves a page of several: that page (and any neighbour laid out
    // again) is drawn, no other.
    const PagePlan& varias =
        *std::find_if(plano.pages.begin(), plano.pages.end(),
                      [](const PagePlan& p) { return p.photo_ids.size() > 1; });
    const BookPlan editado = remover_foto(plano, varias.photo_ids.back(), proporcoes);
    const int novas = paginas_novas(plano, editado);
    ASSERT_GE(novas, 1);
    ASSERT_LT(novas, static_cast<int>(editado.pages.size()));
    std::vector<std::string> relatos;
    const Progresso relatar = [&](int, int, const std::string& m) { relatos.push_back(m); };
    const PreviewResult depois = gerar_preview(cfg, editado, 200, relatar, {}, &caches);
    EXPECT_EQ(depois.size(), editado.pages.size());
    EXPECT_EQ(desenhadas(caches), primeiras + static_cast<std::uint64_t>(novas));
    // nothing listed or measured: the folder's last measurement, its files unchanged
    EXPECT_FALSE(analisou(relatos));

    // Back to the plan before (an undo): every page is still drawn.
    const std::uint64_t antes_de_desfazer = desenhadas(caches);
    gerar_preview(cfg, plano, 200, {}, {}, &caches);
    EXPECT_EQ(desenhadas(caches), antes_de_desfazer);

    // Another layout of the whole book (its seed is part of every page's style)
    // moves photographs to pages of other sizes: each one is prepared already.
    const BookPlan outro = compose(analise.photos, plano.mode, plano.seed + 1, {});
    gerar_preview(cfg, outro, 200, {}, {}, &caches);
    EXPECT_EQ(caches.previa.estatisticas().guardados, preparadas);
    EXPECT_EQ(desenhadas(caches), antes_de_desfazer + outro.pages.size());

    // A photograph changed on disk: the folder is measured again, and its page drawn.
    const std::string mudada = plano.pages.front().photo_ids.front();
    const Imagem original = abrir(Foto{mudada, fs::path(mudada).stem().string()});
    Imagem outra(original.largura(), original.altura(), Canais::RGB);
    std::fill(outra.dados(), outra.dados() + outra.tamanho_bytes(), std::uint8_t{200});
    teste::gravar_bytes(mudada, codificar_jpeg(outra, 85));
    fs::last_write_time(mudada, fs::last_write_time(mudada) + std::chrono::seconds(5));
    relatos.clear();
    const std::uint64_t antes_da_mudanca = desenhadas(caches);
    gerar_preview(cfg, plano, 200, relatar, {}, &caches);
    EXPECT_TRUE(analisou(relatos));
    EXPECT_EQ(desenhadas(caches), antes_da_mudanca + 1);
}

TEST(PreviaIncremental, FotosDaPreviaTemUmLadoSoPelaLargura) {
    EXPECT_EQ(lado_da_previa(NivelQualidade::normal, 200), 640);
    EXPECT_EQ(lado_da_previa(NivelQualidade::normal, 400), 800);
    EXPECT_EQ(lado_da_previa(NivelQualidade::normal, 520), LADO_PREVIA);
    EXPECT_EQ(lado_da_previa(NivelQualidade::alta, 2000), LADO_PREVIA);
}

}  // namespace
}  // namespace orvela
