#pragma once
// The cover mosaic: thumbnails of the session tiled into the band of a mosaic cover.
#include <cstddef>
#include <span>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// Exactly largura × altura RGB on the palette's background, the thumbnails in a
// near-square grid whose rows each spread over the full width, separated by `vao`
// pixels. At least one thumbnail is required, and none may be empty. Each cell
// crops its thumbnail around the heads of its faces: `rostos[i]` when given (found
// on a larger decode than the thumbnail), else searched in the thumbnail. A
// thumbnail whose heads its cell cannot hold whole changes cells with one that
// stays whole in either, or else is shown smaller in its cell (narrowed or
// lowered to a shape that holds them, down to a third of the cell);
// `cortadas` receives the thumbnails whose heads still could not be kept whole,
// in order.
Imagem montar_mosaico(std::span<const Imagem> miniaturas, int largura, int altura,
                      const Paleta& paleta, int vao = 3,
                      std::span<const std::vector<FaceBox>> rostos = {},
                      std::vector<std::size_t>* cortadas = nullptr);

// One mosaic cell: where thumbnail `indice` goes.
struct CelulaMosaico {
    std::size_t indice = 0;
    int x = 0, y = 0, largura = 0, altura = 0;
    bool operator==(const CelulaMosaico&) const = default;
};
std::vector<CelulaMosaico> celulas_mosaico(int total, int largura, int altura, int vao = 3);

}  // namespace orvela
