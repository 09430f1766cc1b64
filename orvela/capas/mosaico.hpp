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
// crops its thumbnail around the faces in it: `rostos[i]` when given (found on a
// larger decode than the thumbnail), else searched in the thumbnail.
Imagem montar_mosaico(std::span<const Imagem> miniaturas, int largura, int altura,
                      const Paleta& paleta, int vao = 3,
                      std::span<const std::vector<FaceBox>> rostos = {});

// One mosaic cell: where thumbnail `indice` goes.
struct CelulaMosaico {
    std::size_t indice = 0;
    int x = 0, y = 0, largura = 0, altura = 0;
    bool operator==(const CelulaMosaico&) const = default;
};
std::vector<CelulaMosaico> celulas_mosaico(int total, int largura, int altura, int vao = 3);

}  // namespace orvela
