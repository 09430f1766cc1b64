// Replays every seed of fuzz/corpus through the harness functions, in the
// ordinary build: a reader change that breaks on a known input fails here, with no
// fuzzer needed. Usage: orvela_fuzz_sementes CORPUS_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz/alvos.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::cerr << "uso: orvela_fuzz_sementes PASTA_DO_CORPUS\n";
        return 2;
    }
    int sementes = 0;
    for (const auto& pasta : fs::directory_iterator(argv[1])) {
        if (!pasta.is_directory()) continue;
        const auto alvo = orvela::fuzz::alvo(pasta.path().filename().string());
        if (!alvo) {
            std::cerr << "alvo desconhecido: " << pasta.path() << "\n";
            return 1;
        }
        for (const auto& arquivo : fs::directory_iterator(pasta.path())) {
            std::ifstream f(arquivo.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(f), {});
            alvo(bytes.data(), bytes.size());
            ++sementes;
        }
    }
    std::cout << sementes << " sementes\n";
    return sementes > 0 ? 0 : 1;
}
