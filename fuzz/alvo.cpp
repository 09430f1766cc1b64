// One libFuzzer target; ORVELA_ALVO names the harness function it drives.
#include "fuzz/alvos.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    orvela::fuzz::ORVELA_ALVO(dados, tamanho);
    return 0;
}
