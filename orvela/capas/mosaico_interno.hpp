#pragma once
// The mosaic's geometry, seen by its tests.
#include <cstddef>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/capas/enquadramento.hpp"

namespace orvela {

// The mosaic grid for `total` thumbnails on largura × altura.
struct GradeMosaico {
    int colunas = 0;
    int linhas = 0;
    bool operator==(const GradeMosaico&) const = default;
};
GradeMosaico grade_mosaico(int total, int largura, int altura);

// Where a cell of largura × altura crops `imagem`: the usual upper-third centre,
// moved only as far as the faces of the photograph need to stay whole, forehead
// and chin included when the cell can hold them. The faces are searched in
// `imagem` unless `rostos` (normalized, found on a larger decode) are given.
std::pair<double, double> centro_da_celula(const Imagem& imagem, int largura, int altura,
                                           const std::vector<FaceBox>* rostos = nullptr);

}  // namespace orvela
