/*
 * Allocates, moves and clones pixel buffers under one rule: an image without pixels has both sides
 * 0 and a null buffer.
 */
#include "orvela/base/imagem/imagem.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

Imagem::Imagem(int largura, int altura, Canais canais, bool zerar)
    : largura_(largura), altura_(altura), canais_(canais) {
    // Must come before tamanho_bytes(), whose conversion to size_t would turn a negative side into
    // a huge size.
    if (largura < 0 || altura < 0) throw ErroContrato("tamanho de imagem negativo");
    const std::size_t bytes = tamanho_bytes();
    // A request for 0 by 50 becomes 0 by 0 and allocates nothing.
    if (bytes == 0) {
        largura_ = altura_ = 0;
        return;
    }
    pixels_ = zerar ? std::make_unique<std::uint8_t[]>(bytes)
                    : std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
}

Imagem::Imagem(Imagem&& outra) noexcept
    : largura_(std::exchange(outra.largura_, 0)),
      altura_(std::exchange(outra.altura_, 0)),
      canais_(outra.canais_),
      pixels_(std::move(outra.pixels_)) {}

Imagem& Imagem::operator=(Imagem&& outra) noexcept {
    if (this != &outra) {
        largura_ = std::exchange(outra.largura_, 0);
        altura_ = std::exchange(outra.altura_, 0);
        canais_ = outra.canais_;
        pixels_ = std::move(outra.pixels_);
    }
    return *this;
}

Imagem Imagem::clonar() const {
    Imagem copia(largura_, altura_, canais_);
    // An empty image has null pointers, which memcpy must not be given even for zero bytes.
    if (!vazia()) std::memcpy(copia.dados(), dados(), tamanho_bytes());
    return copia;
}

}  // namespace orvela
