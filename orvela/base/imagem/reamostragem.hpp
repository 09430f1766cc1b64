#pragma once
// Resampling shared by the whole system: Lanczos (3 lobes), bicubic, bilinear and
// box filters, antialiased when reducing (the kernel is widened by the reduction
// factor), from the whole source or from a fractional source box.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"

namespace orvela {

enum class Filtro { Lanczos3, Bicubico, Bilinear, Caixa };

// Resamples `origem` (or its region `caixa`, in fractional source pixels) to
// exactly largura × altura, same channels.
Imagem reamostrar(const Imagem& origem, int largura, int altura, Filtro filtro = Filtro::Lanczos3,
                  std::optional<Retangulo> caixa = std::nullopt);

// The size of a largura × altura image reduced to a longest side of at most
// `maior_lado`: each side times maior_lado / longest side, rounded to nearest
// (halves to even), at least 1; the same size when it is already small enough.
std::pair<int, int> tamanho_reduzido(int largura, int altura, int maior_lado);

// The resampling of a whole image (as reamostrar, same pixels) fed one source row
// at a time, top to bottom: only the rows the filter still needs are kept, so a
// decoder can reduce a huge picture without ever holding it.
class ReducaoEmLinhas {
public:
    ReducaoEmLinhas(int largura_origem, int altura_origem, Canais canais, int largura, int altura,
                    Filtro filtro = Filtro::Lanczos3);
    ~ReducaoEmLinhas();
    ReducaoEmLinhas(ReducaoEmLinhas&&) noexcept;
    ReducaoEmLinhas& operator=(ReducaoEmLinhas&&) noexcept;

    // The next source row: largura_origem pixels of the given channels.
    void receber(const std::uint8_t* linha);
    // The result, once every source row was received (std::logic_error before).
    Imagem concluir();

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace orvela
