/*
 * Gives each test a uniquely named folder on disk that lasts as long as its object, and exposes
 * two build-time paths as functions.
 */
#include "tests/apoio/apoio.hpp"

#include <unistd.h>
#include <atomic>
#include <random>

namespace orvela::teste {

PastaTemporaria::PastaTemporaria() {
    static std::atomic<int> contador{0};
    std::random_device aleatorio;
    const auto nome = "orvela-teste-" + std::to_string(::getpid()) + "-" +
                      std::to_string(contador++) + "-" + std::to_string(aleatorio());
    caminho_ = std::filesystem::temp_directory_path() / nome;
    std::filesystem::create_directories(caminho_);
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code erro;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(caminho_, erro);
}

std::filesystem::path pasta_amostras() { return ORVELA_AMOSTRAS_DIR; }
std::filesystem::path pasta_testes() { return ORVELA_TESTES_DIR; }

}  // namespace orvela::teste
