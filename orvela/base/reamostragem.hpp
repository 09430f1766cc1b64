#pragma once
// Resampling shared by the whole system: Lanczos (3 lobes), bicubic, bilinear and
// box filters, antialiased when reducing (the kernel is widened by the reduction
// factor), from the whole source or from a fractional source box.
#include <optional>

#include "orvela/base/imagem.hpp"

namespace orvela {

enum class Filtro { Lanczos3, Bicubico, Bilinear, Caixa };

// A source region in pixel coordinates, edges kept fractional:
// left x0, top y0, right x1, bottom y1.
struct CaixaFonte {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// Resamples `fonte` (or its box) to exactly largura × altura, same channels.
Imagem reamostrar(const Imagem& fonte, int largura, int altura, Filtro filtro = Filtro::Lanczos3,
                  std::optional<CaixaFonte> caixa = std::nullopt);

}  // namespace orvela
