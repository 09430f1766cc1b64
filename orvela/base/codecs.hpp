#pragma once
// Decoding and encoding of image files: JPEG through libjpeg-turbo (with DCT-domain
// scaled decoding), PNG, TIFF and WebP; header-only size reads; EXIF orientation;
// conversions between grey, RGB and RGBA.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orvela/base/imagem.hpp"

namespace orvela {

using Bytes = std::vector<std::uint8_t>;

struct TamanhoImagem {
    int largura = 0;
    int altura = 0;
    bool operator==(const TamanhoImagem&) const = default;
};

// Encodes RGB (or grey) as baseline JPEG with optimised Huffman tables and 4:2:2
// chroma subsampling.
Bytes codificar_jpeg(const Imagem& imagem, int qualidade);
// Encodes PNG with the given zlib compression level (0..9).
Bytes codificar_png(const Imagem& imagem, int nivel_compressao = 6);

// Conversion with the standard rules: grey repeated on three channels, RGB to grey
// by ITU-R 601-2 luma, alpha dropped without compositing, opaque alpha added.
Imagem converter(const Imagem& imagem, Canais destino);

}  // namespace orvela
