#pragma once
// Per-format decoders behind codecs.hpp. Every decoder checks the size declared by
// the header against LIMITE_PIXELS before allocating pixels.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"

namespace orvela::detalhe {

// Raises Erro imagem_grande_demais "{nome}: imagem grande demais ({w}×{h} pixels)" past the limit.
void verificar_limite(const std::string& nome, std::uint64_t largura, std::uint64_t altura);

// Where a decoder writes its rows, top to bottom: a whole image (counted in the
// memory budget), or straight into its reduction to a longest side of
// `maior_lado_alvo` when that is > 0 and the image is larger.
class DestinoLinhas {
public:
    DestinoLinhas(int largura, int altura, Canais canais, int maior_lado_alvo);
    // Where the next row goes (largura pixels of the given channels).
    std::uint8_t* linha();
    // The row given by linha() is written.
    void pronta();
    // After the last row.
    ImagemDecodificada concluir(int orientacao);

private:
    int y_ = 0;
    Imagem inteira_;
    std::optional<ReducaoEmLinhas> reducao_;
    Imagem uma_linha_;
    ReservaMemoria reserva_;
};

TamanhoImagem tamanho_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome);
TamanhoImagem tamanho_jpeg(std::FILE* arquivo, const std::string& nome);

ImagemDecodificada decodificar_png(std::span<const std::uint8_t> bytes, const std::string& nome,
                                   int maior_lado_alvo = 0);
TamanhoImagem tamanho_png(std::span<const std::uint8_t> inicio, const std::string& nome);

// TIFF from a file (read lazily by libtiff) or from memory.
ImagemDecodificada decodificar_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                                    const std::string& nome, int maior_lado_alvo = 0);
TamanhoImagem tamanho_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                           const std::string& nome);

ImagemDecodificada decodificar_webp(std::span<const std::uint8_t> bytes, const std::string& nome);
TamanhoImagem tamanho_webp(std::span<const std::uint8_t> inicio, const std::string& nome);

}  // namespace orvela::detalhe
