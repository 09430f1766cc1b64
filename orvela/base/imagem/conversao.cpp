// Conversions between grey, RGB and RGBA.
#include <cstdint>
#include <cstring>

#include "orvela/base/imagem/codecs.hpp"

namespace orvela {
namespace {

// ITU-R 601-2 luma in fixed point: L = R*299/1000 + G*587/1000 + B*114/1000,
// rounded (the weights are scaled by 2^16 and sum to exactly 2^16).
inline std::uint8_t luma(const std::uint8_t* p) {
    return static_cast<std::uint8_t>((p[0] * 19595 + p[1] * 38470 + p[2] * 7471 + 0x8000) >> 16);
}

}  // namespace

Imagem converter(const Imagem& imagem, Canais destino) {
    if (imagem.canais() == destino) return imagem.clonar();
    Imagem saida(imagem.largura(), imagem.altura(), destino);
    const int ce = imagem.n_canais();
    const int cs = saida.n_canais();
    const std::size_t n = static_cast<std::size_t>(imagem.largura()) * imagem.altura();
    const std::uint8_t* e = imagem.dados();
    std::uint8_t* s = saida.dados();
    for (std::size_t i = 0; i < n; ++i, e += ce, s += cs) {
        if (ce == 1) {
            s[0] = s[1] = s[2] = e[0];
        } else if (cs == 1) {
            s[0] = luma(e);
        } else {
            s[0] = e[0];
            s[1] = e[1];
            s[2] = e[2];
        }
        if (cs == 4) s[3] = 255;
    }
    return saida;
}

}  // namespace orvela
