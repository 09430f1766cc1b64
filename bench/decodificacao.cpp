// Decoding and reducing photographs to 512 px, the path every photograph takes for
// analysis. Two modes:
//   orvela_bench [benchmark flags]              Google Benchmark on a synthetic 24 MP JPEG
//   orvela_bench --reduzir LADO FILE...         decode+reduce every file once, print seconds
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "orvela/base/codecs.hpp"
#include "orvela/imagens.hpp"

namespace {

using namespace orvela;

// A 6000 × 4000 JPEG with photograph-like detail, written once per run.
const std::string& foto_sintetica() {
    static const std::string caminho = [] {
        Imagem img(6000, 4000, Canais::RGB);
        for (int y = 0; y < img.altura(); ++y) {
            std::uint8_t* p = img.linha(y);
            for (int x = 0; x < img.largura(); ++x, p += 3) {
                const unsigned ruido = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 27;
                p[0] = static_cast<std::uint8_t>(x / 24 + ruido);
                p[1] = static_cast<std::uint8_t>(y / 16 + ruido);
                p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) * 0.003));
            }
        }
        const Bytes jpeg = codificar_jpeg(img, 92);
        const auto arquivo = std::filesystem::temp_directory_path() / "orvela-bench-24mp.jpg";
        std::ofstream(arquivo, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        return arquivo.string();
    }();
    return caminho;
}

void BM_AbrirReduzida512(benchmark::State& estado) {
    const Foto foto{foto_sintetica(), "sintetica"};
    for (auto _ : estado) benchmark::DoNotOptimize(abrir_reduzida(foto, 512));
}
BENCHMARK(BM_AbrirReduzida512)->Unit(benchmark::kMillisecond);

void BM_RedimensionarLanczos(benchmark::State& estado) {
    const Imagem fonte = abrir_reduzida(Foto{foto_sintetica(), "sintetica"}, 1600);
    for (auto _ : estado) benchmark::DoNotOptimize(redimensionar(fonte.clonar(), 512));
}
BENCHMARK(BM_RedimensionarLanczos)->Unit(benchmark::kMillisecond);

int reduzir_arquivos(int lado, int argc, char** argv) {
    int falhas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < argc; ++i) {
        try {
            const Imagem img = abrir_reduzida(Foto{argv[i], ""}, lado);
            benchmark::DoNotOptimize(img.dados());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++falhas;
        }
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::printf("%.4f\n", segundos);
    return falhas == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--reduzir") == 0) {
        return reduzir_arquivos(std::atoi(argv[2]), argc - 3, argv + 3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
