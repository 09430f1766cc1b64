#pragma once
// The cover as the document shows it: the picture with the cover's own lines
// drawn over it, each in its font file, at its size and baseline.
#include <cmath>

#include "orvela/base/texto/texto.hpp"
#include "orvela/base/texto/texto_raster.hpp"
#include "orvela/capas/registros.hpp"

namespace orvela::teste {

inline Imagem capa_com_textos(const Capa& capa) {
    Imagem imagem = capa.imagem.clonar();
    for (const TextoCapa& t : capa.textos) {
        const auto fonte = FonteRaster::abrir(t.fonte, static_cast<int>(std::lround(t.tamanho)));
        if (!fonte) continue;
        const int topo = static_cast<int>(std::lround(t.y)) - fonte->ascendente();
        if (t.entreletra == 0.0) {
            fonte->desenhar(imagem, static_cast<int>(std::lround(t.x)), topo, t.texto, t.cor);
            continue;
        }
        double x = t.x;
        for (const auto c : caracteres_utf8(t.texto)) {
            fonte->desenhar(imagem, static_cast<int>(std::lround(x)), topo, c, t.cor);
            x += fonte->medir(c).avanco + t.entreletra;
        }
    }
    return imagem;
}

}  // namespace orvela::teste
