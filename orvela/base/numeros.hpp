#pragma once
// Whole-number arithmetic shared by the layouts and the rasters.
#include <cmath>

namespace orvela {

// Nearest whole number, halves to the even neighbour (the default floating-point
// rounding mode). The value must be finite and fit an int.
inline int arredondar(double valor) { return static_cast<int>(std::nearbyint(valor)); }

// ⌊a / b⌋ for whole numbers, b > 0: rounds toward minus infinity, unlike `/`.
constexpr int dividir_piso(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace orvela
