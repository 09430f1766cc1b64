// Writing a 20-page proof from prepared render assets, and page thumbnails at the
// desk's 420 px (a miss draws and rasterises; a hit only computes the key).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/preview.hpp"
#include "orvela/plano/templates.hpp"

namespace {

using namespace orvela;

// The sample session's JPEGs as render assets (decoded upright, re-encoded once).
const std::vector<RenderAsset>& assets_preparados() {
    // Built on the first call and kept for the whole process, so decoding and encoding the
    // photographs stay outside every timed loop.
    static const std::vector<RenderAsset> assets = [] {
        std::vector<RenderAsset> saida;
        const std::filesystem::path pasta =
            std::filesystem::path(ORVELA_SOURCE_DIR) / "exemplos" / "ensaio-demo";
        for (const Foto& foto : listar_fotos(pasta.string())) {
            if (foto.e_raw()) continue;
            const Imagem imagem = abrir(foto);
            // The size comes from the decoded image, the same pixels that are encoded here, so the
            // asset's dimensions match its JPEG.
            saida.emplace_back(foto.caminho, foto.rotulo, codificar_jpeg_colorido(imagem, 90),
                               imagem.largura(), imagem.altura());
        }
        return saida;
    }();
    return assets;
}

// 20 pages cycling through one-, two- and four-photo layouts.
BookPlan plano_de_20(MapaAssets& mapa) {
    const auto& assets = assets_preparados();
    for (const RenderAsset& a : assets) mapa.emplace(a.id(), a);
    const char* modelos[] = {"single-full", "pair-asymmetric-left", "quad-grid", "pair-portraits",
                             "single-landscape"};
    // The cover takes the first asset and the slots below divide by the asset count, so the folder
    // must yield at least one photograph that is not raw.
    BookPlan plano{
        .seed = 1, .mode = Modo::prova, .cover_photo_ids = {assets[0].id()}, .pages = {}};
    std::size_t proxima = 0;
    for (int n = 1; n <= 20; ++n) {
        // Pages 1, 6, 11 and 16 get the first layout; each of the five is used four times.
        const Template& t = template_por_id(modelos[(n - 1) % 5]);
        PagePlan pagina{
            .number = n, .template_id = t.id(), .photo_ids = {}, .role = PapelPagina::sequencia};
        // The counter carries on from page to page and wraps around the assets: with 3 of them, a
        // count of 4 picks index 1. A short session therefore still fills every slot, by repeating
        // photographs.
        for (std::size_t i = 0; i < t.slots().size(); ++i)
            pagina.photo_ids.push_back(assets[proxima++ % assets.size()].id());
        plano.pages.push_back(std::move(pagina));
    }
    return plano;
}

void BM_ProvaDe20Paginas(benchmark::State& state) {
    MapaAssets mapa;
    const BookPlan plano = plano_de_20(mapa);
    const auto destino = std::filesystem::temp_directory_path() / "orvela-bench-prova.pdf";
    for (auto _ : state) {
        // A new document for each pass, so its construction, the 20 pages and the save are all
        // timed; each save goes to the same path.
        Documento doc("Ensaio", "Março de 2025", A4_PAISAGEM, Tipografia());
        for (const PagePlan& pagina : plano.pages)
            doc.render_page(pagina, template_por_id(pagina.template_id), mapa);
        doc.salvar(destino);
    }
    // Removed after the loop, so the deletion is not timed.
    std::filesystem::remove(destino);
    // The inverted rate gives seconds per page: 10 passes in 2 s are 200 pages, hence 0.01 s.
    state.counters["s_por_pagina"] =
        benchmark::Counter(20.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProvaDe20Paginas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MiniaturaFalta(benchmark::State& state) {
    MapaAssets mapa;
    const BookPlan plano = plano_de_20(mapa);
    const int pagina = static_cast<int>(state.range(0));
    CacheMiniaturas cache(LIMITE_MINIATURAS);
    const OpcoesMiniatura opcoes{.cache = &cache};
    for (auto _ : state) {
        // Without this, every pass after the first could be answered from the cache. The clearing
        // itself is inside the timed loop.
        cache.limpar();
        benchmark::DoNotOptimize(render_page_thumbnail(plano, pagina, mapa, 420, opcoes));
    }
}
BENCHMARK(BM_MiniaturaFalta)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MiniaturaAcerto(benchmark::State& state) {
    MapaAssets mapa;
    const BookPlan plano = plano_de_20(mapa);
    const int pagina = static_cast<int>(state.range(0));
    CacheMiniaturas cache(LIMITE_MINIATURAS);
    const OpcoesMiniatura opcoes{.cache = &cache};
    // Fills the cache before timing starts; the loop must repeat exactly these arguments to find
    // the stored thumbnail.
    render_page_thumbnail(plano, pagina, mapa, 420, opcoes);
    for (auto _ : state)
        benchmark::DoNotOptimize(render_page_thumbnail(plano, pagina, mapa, 420, opcoes));
}
BENCHMARK(BM_MiniaturaAcerto)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
