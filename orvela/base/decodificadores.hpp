#pragma once
// Per-format decoders behind codecs.hpp. Every decoder checks the size declared by
// the header against LIMITE_PIXELS before allocating pixels.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "orvela/base/codecs.hpp"

namespace orvela::detalhe {

// Raises ErroEntrada "{nome}: imagem grande demais ({w}×{h} pixels)" past the limit.
void verificar_limite(const std::string& nome, std::uint64_t largura, std::uint64_t altura);

TamanhoImagem tamanho_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome);
TamanhoImagem tamanho_jpeg(std::FILE* arquivo, const std::string& nome);

ImagemDecodificada decodificar_png(std::span<const std::uint8_t> bytes, const std::string& nome);
TamanhoImagem tamanho_png(std::span<const std::uint8_t> inicio, const std::string& nome);

// TIFF from a file (read lazily by libtiff) or from memory.
ImagemDecodificada decodificar_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                                    const std::string& nome);
TamanhoImagem tamanho_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                           const std::string& nome);

ImagemDecodificada decodificar_webp(std::span<const std::uint8_t> bytes, const std::string& nome);
TamanhoImagem tamanho_webp(std::span<const std::uint8_t> inicio, const std::string& nome);

}  // namespace orvela::detalhe
