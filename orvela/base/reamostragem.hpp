#pragma once
// Resampling shared by the whole system: Lanczos (3 lobes), bicubic, bilinear and
// box filters, antialiased when reducing (the kernel is widened by the reduction
// factor), from the whole source or from a fractional source box.
#include <optional>

#include "orvela/base/geometria.hpp"
#include "orvela/base/imagem.hpp"

namespace orvela {

enum class Filtro { Lanczos3, Bicubico, Bilinear, Caixa };

// Resamples `origem` (or its region `caixa`, in fractional source pixels) to
// exactly largura × altura, same channels.
Imagem reamostrar(const Imagem& origem, int largura, int altura, Filtro filtro = Filtro::Lanczos3,
                  std::optional<Retangulo> caixa = std::nullopt);

}  // namespace orvela
