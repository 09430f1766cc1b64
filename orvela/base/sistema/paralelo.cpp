#include "orvela/base/sistema/paralelo.hpp"

#include <atomic>

namespace orvela {
namespace {

std::atomic<int> fixados{0};

}  // namespace

int trabalhadores() {
    if (const int n = fixados.load(std::memory_order_relaxed); n > 0) return n;
    const unsigned processadores = std::thread::hardware_concurrency();
    if (processadores == 0) return 2;  // unknown: a modest guess
    return std::clamp(static_cast<int>(processadores), 1, MAX_TRABALHADORES);
}

void definir_trabalhadores(int quantos) {
    fixados.store(std::max(0, quantos), std::memory_order_relaxed);
}

}  // namespace orvela
