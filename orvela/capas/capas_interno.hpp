#pragma once
// What the cover styles share among themselves.
#include "orvela/capas/capas.hpp"

namespace orvela {

// An RGB canvas filled with the palette's background.
Imagem tela_de_fundo(int largura, int altura, const Paleta& paleta);

}  // namespace orvela
