// Decoding and reducing photographs to 512 px, the path every photograph takes for
// analysis, on a synthetic 24 MP JPEG.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/imagens.hpp"

namespace {

using namespace orvela;

// A 6000 × 4000 JPEG with photograph-like detail, written once per run.
const std::string& foto_sintetica() {
    // The initialiser runs on the first call only, so both benchmarks share one file, and neither
    // times its creation because they ask for the path before their loops.
    static const std::string caminho = [] {
        Imagem img(6000, 4000, Canais::RGB);
        for (int y = 0; y < img.altura(); ++y) {
            std::uint8_t* p = img.linha(y);
            for (int x = 0; x < img.largura(); ++x, p += 3) {
                // The unsigned products wrap modulo 2^32, and shifting right by 27 keeps the top
                // five bits, so the noise runs from 0 to 31 and repeats identically on every run.
                const unsigned ruido =
                    (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >>
                    27;
                // The ramp reaches 5999 / 24 = 249, so with noise 31 the sum is 280 and the cast
                // wraps it to 24.
                p[0] = static_cast<std::uint8_t>(x / 24 + ruido);
                p[1] = static_cast<std::uint8_t>(y / 16 + ruido);
                // Stays between 28 and 228, so this channel cannot wrap.
                p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) * 0.003));
            }
        }
        const Bytes jpeg = codificar_jpeg(img, 92);
        const auto arquivo = std::filesystem::temp_directory_path() / "orvela-bench-24mp.jpg";
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is handed out.
        std::ofstream(arquivo, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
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
    // Every pass resizes a fresh clone, so the cost of the copy is part of the measured time.
    for (auto _ : estado) benchmark::DoNotOptimize(redimensionar(fonte.clonar(), 512));
}
BENCHMARK(BM_RedimensionarLanczos)->Unit(benchmark::kMillisecond);

}  // namespace
