// Composition of a whole plan from measured photographs (narrative, layouts, cover
// photographs and validation), for sessions of every shape. The target is under a
// second for 1,000 photographs. Then the fitting of every page of such a plan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvela/plano/compositor.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/templates.hpp"

namespace {

using namespace orvela;

// Measures that vary like a real session's; arg 1 picks the shapes: 0 a mix of
// portraits, landscapes, squares and panoramas, 1 squares only.
std::vector<PhotoInfo> sessao(int n, bool so_quadradas) {
    static const std::pair<int, int> formatos[] = {{512, 341}, {341, 512}, {512, 512}, {512, 85}};
    std::vector<PhotoInfo> fotos;
    std::uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const auto [w, h] = so_quadradas ? std::pair(512, 512) : formatos[(x >> 3) % 4];
        const std::string id = "sessao/IMG_" + std::to_string(10000 + i) + ".jpg";
        fotos.push_back(PhotoInfo{.id = id,
                                  .path = id,
                                  .label = id.substr(7, 9),
                                  .width = w,
                                  .height = h,
                                  .index = i,
                                  .sharpness = static_cast<double>((x >> 8) % 100) / 100.0,
                                  .exposure = static_cast<double>((x >> 16) % 100) / 100.0,
                                  .density = static_cast<double>((x >> 24) % 100) / 100.0,
                                  .quality = static_cast<double>((x >> 32) % 100) / 100.0,
                                  .similarity_group = static_cast<int>((x >> 40) % 50)});
    }
    return fotos;
}

void BM_Compose(benchmark::State& estado) {
    const auto fotos = sessao(static_cast<int>(estado.range(0)), estado.range(1) == 1);
    std::int64_t semente = 0;
    for (auto _ : estado) benchmark::DoNotOptimize(compose(fotos, Modo::prova, semente++));
}
BENCHMARK(BM_Compose)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Fitting every page of a composed plan to its photographs (A4 landscape, 4 mm
// gutter, a proof's caption bands), as an export or a preview lays the whole book.
// The target is under 100 ms for 1,000 photographs.
void BM_AjustarPaginas(benchmark::State& estado) {
    const auto fotos = sessao(static_cast<int>(estado.range(0)), estado.range(1) == 1);
    const BookPlan plano = compose(fotos, Modo::prova, 0);
    std::map<std::string, double> proporcoes;
    for (const PhotoInfo& f : fotos)
        proporcoes[f.id] = static_cast<double>(f.width) / static_cast<double>(f.height);
    const AreaPagina area{.largura = 841.89,
                          .altura = 595.28,
                          .margem = MARGEM_PADRAO_MM * PONTOS_POR_MM,
                          .medianiz = MEDIANIZ_PADRAO_MM * PONTOS_POR_MM,
                          .legenda = 13.0};
    for (auto _ : estado) {
        double cobertura = 0.0;
        for (const PagePlan& pagina : plano.pages) {
            std::vector<double> razoes;
            for (const std::string& id : pagina.photo_ids) razoes.push_back(proporcoes.at(id));
            cobertura +=
                ajustar_pagina(template_por_id(pagina.template_id), razoes, area).cobertura;
        }
        benchmark::DoNotOptimize(cobertura);
    }
    estado.counters["paginas"] = static_cast<double>(plano.pages.size());
}
BENCHMARK(BM_AjustarPaginas)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
