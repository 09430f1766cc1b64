#pragma once
// Whole-number arithmetic shared by the layouts, the rasters and the record hashes.
#include <cmath>
#include <cstddef>

namespace orvela {

// Nearest whole number, halves to the even neighbour (the default floating-point
// rounding mode). The value must be finite and fit an int.
inline int arredondar(double valor) { return static_cast<int>(std::nearbyint(valor)); }

// ⌊a / b⌋ for whole numbers, b > 0: rounds toward minus infinity, unlike `/`.
constexpr int dividir_piso(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Combines hashes (boost-style); shared by the hashes of the records.
inline void combinar_hash(std::size_t& semente, std::size_t valor) {
    semente ^= valor + 0x9e3779b97f4a7c15ULL + (semente << 6) + (semente >> 2);
}

}  // namespace orvela
