#pragma once
// What the cover tests share: the cover as the document shows it, and the
// astronaut's portrait with its face against the top edge.
#include <algorithm>
#include <cmath>
#include <random>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/base/texto/texto_raster.hpp"
#include "orvela/capas/registros.hpp"
#include "tests/apoio/apoio.hpp"

namespace orvela::teste {

// The picture with the cover's own lines drawn over it, each in its font file, at
// its size and baseline.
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

// The astronaut's portrait as a 3:2 frame whose top row cuts the hair: the face sits
// high, as it does with `-resize 3000x3000^ -gravity center -extent 3000x2000`; with
// `ruido`, a camera's grain over it.
inline Imagem cabeca_alta(bool ruido) {
    const Imagem astronauta =
        decodificar_arquivo((pasta_testes() / "capas/fixtures/astronaut.jpg").string()).imagem;
    const Imagem grande = reamostrar(astronauta, 3000, 2000, Filtro::Lanczos3,
                                     Retangulo{0, 512.0 / 6, 512, 512 - 512.0 / 6});
    if (!ruido) return grande.clonar();
    Imagem granulada = grande.clonar();
    std::mt19937_64 gerador(3);
    std::uint8_t* p = granulada.dados();
    for (std::size_t i = 0; i < granulada.tamanho_bytes(); ++i) {
        // the sum of four uniform draws is close to a normal one
        int soma = 0;
        for (int k = 0; k < 4; ++k) soma += static_cast<int>(gerador() % 25);
        p[i] = static_cast<std::uint8_t>(std::clamp(p[i] + soma - 48, 0, 255));
    }
    return granulada;
}

}  // namespace orvela::teste
