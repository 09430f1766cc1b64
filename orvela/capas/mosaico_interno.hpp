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

// One mosaic cell: where thumbnail `indice` goes.
struct CelulaMosaico {
    std::size_t indice = 0;
    int x = 0, y = 0, largura = 0, altura = 0;
    bool operator==(const CelulaMosaico&) const = default;
};
std::vector<CelulaMosaico> celulas_mosaico(int total, int largura, int altura, int vao = 3);

}  // namespace orvela
