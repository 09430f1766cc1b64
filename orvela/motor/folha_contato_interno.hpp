#pragma once
// Helpers of the contact sheet, visible to its tests.
#include <vector>

#include "orvela/fotos/imagens.hpp"

namespace orvela {

// The typical width/height of a session from the stored pixel sizes of its first
// `amostra` photographs (RAW files through their upright preview, others from the
// header without orientation); with `girar`, shorter side / longer side. The
// median; 2/3 when no file could be read.
double proporcao_tipica(const std::vector<Foto>& fotos, bool girar, int amostra = 8);

// Longest side in pixels of a card's page image: the grid's larger photograph side
// at the quality's resolution, never under the cover thumbnails' side.
int lado_da_foto(double largura_foto, double altura_foto, int dpi);

}  // namespace orvela
