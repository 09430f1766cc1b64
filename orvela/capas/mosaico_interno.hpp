#pragma once
// The mosaic's geometry, seen by its tests.
#include <cstddef>
#include <vector>

namespace orvela {

// The mosaic grid for `total` thumbnails on largura × altura.
struct GradeMosaico {
    int colunas = 0;
    int linhas = 0;
    bool operator==(const GradeMosaico&) const = default;
};
GradeMosaico grade_mosaico(int total, int largura, int altura);

}  // namespace orvela
