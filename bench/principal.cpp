// The benchmark program. Besides the Google Benchmark suites it has timing modes
// over real files, used by bench/executar.sh to compare against reference tools on
// the same files in the same run:
//   orvela_bench [benchmark flags]          the Google Benchmark suites
//   orvela_bench --reduzir LADO FILE...     decode+reduce every file once
//   orvela_bench --analisar FILE...         measure the files as the analysis does
//   orvela_bench --catalogo N FILE...       read the catalogue metadata (XMP, EXIF,
//                                           sidecars) of N photographs, the files in turn
// The timing modes print the elapsed seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "orvela/fotos/analise.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/fotos/imagens.hpp"

namespace {

using namespace orvela;

template <class F>
double cronometrar(F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

std::vector<Foto> fotos_dos_argumentos(int argc, char** argv) {
    std::vector<Foto> fotos;
    for (int i = 0; i < argc; ++i)
        fotos.push_back(Foto{argv[i], std::filesystem::path(argv[i]).stem().string()});
    return fotos;
}

int reduzir_arquivos(int lado, int argc, char** argv) {
    int falhas = 0;
    const double segundos = cronometrar([&] {
        for (const Foto& foto : fotos_dos_argumentos(argc, argv)) {
            try {
                const Imagem img = abrir_reduzida(foto, lado);
                benchmark::DoNotOptimize(img.dados());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                ++falhas;
            }
        }
    });
    std::printf("%.4f\n", segundos);
    return falhas == 0 ? 0 : 1;
}

int analisar_arquivos(int argc, char** argv) {
    const std::vector<Foto> fotos = fotos_dos_argumentos(argc, argv);
    AnalysisResult resultado;
    const double segundos = cronometrar([&] { resultado = analisar_fotos(fotos); });
    for (const auto& [nome, mensagem] : resultado.failures)
        std::fprintf(stderr, "%s: %s\n", nome.c_str(), mensagem.c_str());
    std::printf("%.4f\n", segundos);
    return resultado.failures.empty() ? 0 : 1;
}

// The files repeated up to `n` photographs, as a session of that size lists them.
int ler_catalogo_de(int n, int argc, char** argv) {
    const std::vector<Foto> arquivos = fotos_dos_argumentos(argc, argv);
    if (arquivos.empty()) return 1;
    std::vector<Foto> fotos;
    for (int i = 0; i < n; ++i)
        fotos.push_back(arquivos[static_cast<std::size_t>(i) % arquivos.size()]);
    const double segundos = cronometrar([&] { ler_catalogos(fotos); });
    std::printf("%.4f\n", segundos);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--reduzir") == 0)
        return reduzir_arquivos(std::atoi(argv[2]), argc - 3, argv + 3);
    if (argc >= 3 && std::strcmp(argv[1], "--catalogo") == 0)
        return ler_catalogo_de(std::atoi(argv[2]), argc - 3, argv + 3);
    if (argc >= 2 && std::strcmp(argv[1], "--analisar") == 0)
        return analisar_arquivos(argc - 2, argv + 2);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
