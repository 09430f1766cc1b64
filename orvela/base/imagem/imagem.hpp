#pragma once
// The project's one image type: 8 bits per channel, grey, RGB or RGBA, rows packed
// without padding. Move-only, so whoever holds an Imagem owns its pixels; copying
// is explicit through clonar().
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvela {

enum class Canais : int { Cinza = 1, RGB = 3, RGBA = 4 };

class Imagem {
public:
    Imagem() = default;
    // Pixels are left uninitialised unless `zerar` is set.
    Imagem(int largura, int altura, Canais canais, bool zerar = false);

    Imagem(Imagem&& outra) noexcept;
    Imagem& operator=(Imagem&& outra) noexcept;
    Imagem(const Imagem&) = delete;
    Imagem& operator=(const Imagem&) = delete;
    ~Imagem() = default;

    Imagem clonar() const;

    int largura() const { return largura_; }
    int altura() const { return altura_; }
    Canais canais() const { return canais_; }
    int n_canais() const { return static_cast<int>(canais_); }
    bool vazia() const { return largura_ == 0 || altura_ == 0; }
    // Bytes per row.
    std::size_t passo() const { return static_cast<std::size_t>(largura_) * n_canais(); }
    std::size_t tamanho_bytes() const { return passo() * static_cast<std::size_t>(altura_); }

    std::uint8_t* dados() { return pixels_.get(); }
    const std::uint8_t* dados() const { return pixels_.get(); }
    std::uint8_t* linha(int y) { return pixels_.get() + passo() * static_cast<std::size_t>(y); }
    const std::uint8_t* linha(int y) const {
        return pixels_.get() + passo() * static_cast<std::size_t>(y);
    }
    std::uint8_t* pixel(int x, int y) {
        return linha(y) + static_cast<std::size_t>(x) * n_canais();
    }
    const std::uint8_t* pixel(int x, int y) const {
        return linha(y) + static_cast<std::size_t>(x) * n_canais();
    }

private:
    int largura_ = 0;
    int altura_ = 0;
    Canais canais_ = Canais::RGB;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace orvela
