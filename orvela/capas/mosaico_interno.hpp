#pragma once
// The mosaic's geometry, seen by its tests.
#include <cstddef>
#include <utility>
#include <vector>

#include "orvela/base/imagem.hpp"

namespace orvela {

// The mosaic grid for `total` thumbnails on largura × altura.
struct GradeMosaico {
    int colunas = 0;
    int linhas = 0;
    bool operator==(const GradeMosaico&) const = default;
};
GradeMosaico grade_mosaico(int total, int largura, int altura);

// Where a cell of largura × altura crops `imagem`: the usual upper-third centre,
// moved only as far as the faces found in the photograph need to stay whole.
std::pair<double, double> centro_da_celula(const Imagem& imagem, int largura, int altura);

}  // namespace orvela
