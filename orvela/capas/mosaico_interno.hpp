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

// Where a cell of largura × altura crops `imagem` (the share of the slack before
// the window, as recortar_para_preencher takes it): the usual upper-third centre,
// moved only as far as the heads of its faces (rostos_do_grupo) need to stay whole.
// When the cell cannot hold them all, the window keeps as large a share of each
// head's margins as fits, down to the bare faces, and says so.
struct JanelaCelula {
    std::pair<double, double> centro{0.5, 0.34};
    bool cabecas_inteiras = true;
};
JanelaCelula janela_da_celula(const Imagem& imagem, int largura, int altura,
                              const std::vector<FaceBox>& rostos);

// The faces a cell crops `imagem` around: `rostos` when given (found on a larger
// decode), else searched in `imagem` (none without the cascade).
std::pair<double, double> centro_da_celula(const Imagem& imagem, int largura, int altura,
                                           const std::vector<FaceBox>* rostos = nullptr);

}  // namespace orvela
