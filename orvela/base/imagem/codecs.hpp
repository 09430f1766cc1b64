#pragma once
// Decoding and encoding of image files: JPEG through libjpeg-turbo (with DCT-domain
// scaled decoding), PNG, TIFF and WebP; header-only size reads; EXIF orientation;
// conversions between grey, RGB and RGBA.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/imagem/memoria.hpp"

namespace orvela {

using Bytes = std::vector<std::uint8_t>;

struct TamanhoImagem {
    int largura = 0;
    int altura = 0;
    bool operator==(const TamanhoImagem&) const = default;
};

// Pixels as stored in the file (not yet made upright) and the EXIF orientation
// found with them (1..8; 1 when there is none, other values mean nothing).
// A whole-size raster keeps its share of the memory budget until the record goes.
struct ImagemDecodificada {
    Imagem imagem;  // grey, RGB or RGBA
    int orientacao = 1;
    ReservaMemoria reserva;
    // A JPEG's stored size and the DCT divisor (1, 2, 4 or 8) it was decoded at;
    // zero for the other formats. Another decode of the same file for another
    // target gives these very pixels when divisor_jpeg picks the same divisor.
    TamanhoImagem tamanho_jpeg;
    int divisor_jpeg = 0;
};

// The DCT divisor a reduced decode of a JPEG of this stored size uses for
// `maior_lado_alvo` > 0: the largest reduction (8, 4, 2) whose longest side still
// exceeds the target, else 1.
int divisor_jpeg(TamanhoImagem armazenado, int maior_lado_alvo);
// The longest side of that decode at `divisor` (libjpeg rounds a reduced side up).
int maior_lado_jpeg(TamanhoImagem armazenado, int divisor);

// No decoder allocates pixels for an image whose header declares more than this.
constexpr std::uint64_t LIMITE_PIXELS = 250'000'000;

// Decodes a JPEG held in memory (a file's bytes or a RAW preview); `nome` names the
// source in error messages. With `maior_lado_alvo` > 0 the DCT-domain reduction is
// used: the largest of 1/8, 1/4, 1/2 whose longest side still exceeds the target.
// Grey stays grey; RGB, YCbCr and CMYK (Adobe inverted or not) come out as RGB.
// A corrupt or truncated stream raises Erro imagem_invalida "{nome}: {what went wrong}".
ImagemDecodificada decodificar_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome,
                                    int maior_lado_alvo = 0);

// Decodes JPEG, PNG, TIFF (first page) or WebP bytes, recognised by their content;
// `nome` names the source in error messages. With `maior_lado_alvo` > 0 a JPEG is
// DCT-reduced as above, and a PNG (not interlaced) or TIFF is reduced to that
// longest side while its rows are decoded (Lanczos, the very pixels of a whole
// decode then reamostrar, stored orientation), never holding the whole raster.
ImagemDecodificada decodificar_bytes(std::span<const std::uint8_t> bytes, const std::string& nome,
                                     int maior_lado_alvo = 0);

// Decodes a JPEG, PNG, TIFF (first page) or WebP file, recognised by its content.
// With `maior_lado_alvo` > 0 it is reduced while decoded as decodificar_bytes says. Errors: Erro
// arquivo_ilegivel when the file cannot be read, imagem_invalida
// "{name}: {message}" when it is not a decodable image (name = file name).
ImagemDecodificada decodificar_arquivo(const std::string& caminho, int maior_lado_alvo = 0);

// The stored pixel size read from the header alone (no orientation applied, no
// pixel decoded). Same errors as decodificar_arquivo.
TamanhoImagem ler_tamanho(const std::string& caminho);
TamanhoImagem ler_tamanho(std::span<const std::uint8_t> bytes, const std::string& nome = "imagem");

// Orientation tag 274 from a TIFF-structured EXIF block (either byte order; a
// leading "Exif\0\0" is skipped); 1 when absent or unreadable.
int orientacao_exif(std::span<const std::uint8_t> exif);

// The eight transpositions of the plane (rotations counter-clockwise).
enum class Transposicao {
    EspelharHorizontal,  // left-right mirror
    EspelharVertical,    // top-bottom mirror
    Girar90,             // 90° counter-clockwise
    Girar180,
    Girar270,    // 90° clockwise
    Transpor,    // over the main diagonal
    Transversa,  // over the anti-diagonal
};
Imagem transpor(const Imagem& imagem, Transposicao operacao);

// Encodes RGB (or grey) as baseline JPEG with optimised Huffman tables and 4:2:2
// chroma subsampling.
Bytes codificar_jpeg(const Imagem& imagem, int qualidade);
// The same, always in colour: a grey image is encoded with three channels too.
Bytes codificar_jpeg_colorido(const Imagem& imagem, int qualidade);
// An RGB picture for a print lab: baseline JPEG at `qualidade` with full chroma and
// the standard Huffman tables,
// its resolution in pixels per inch in the JFIF header and in EXIF (XResolution,
// YResolution, ResolutionUnit inches; ColorSpace sRGB), and the sRGB ICC profile
// embedded.
Bytes codificar_jpeg_laboratorio(const Imagem& imagem, int qualidade, int ppi);
// Encodes PNG with the given zlib compression level (0..9).
Bytes codificar_png(const Imagem& imagem, int nivel_compressao = 6);

// Conversion with the standard rules: grey repeated on three channels, RGB to grey
// by ITU-R 601-2 luma, alpha dropped without compositing, opaque alpha added.
Imagem converter(const Imagem& imagem, Canais destino);

}  // namespace orvela
