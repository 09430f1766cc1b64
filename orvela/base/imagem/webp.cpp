// WebP decoding through libwebp (still images, with or without alpha); the EXIF
// and ICCP chunks are found through libwebpdemux.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "orvela/base/imagem/decodificadores.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela::detalhe {
namespace {

// Decodes a still WebP held entirely in memory and reports its size without decoding.
// decodificar_webp reads the header first, since the size, the channel count and the refusal of
// animations all depend on it, then has libwebp write straight into the image's own buffer. Colour
// and orientation come last, from the container's chunks: the pixels are converted in place, while
// the orientation is only returned with the result. Failures become an Erro carrying the picture's
// name and a text from descrever.
const char* descrever(VP8StatusCode estado) {
    switch (estado) {
        case VP8_STATUS_OUT_OF_MEMORY: return "memória insuficiente para decodificar o WebP";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "WebP com recurso não suportado";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "WebP incompleto";
        default: return "WebP corrompido";
    }
}

// Parses only the header, so it is cheap and needs no more than the start of the file. Any status
// other than OK becomes an exception, so callers can use the result without checking it.
WebPBitstreamFeatures caracteristicas(std::span<const std::uint8_t> bytes,
                                      const std::string& nome) {
    WebPBitstreamFeatures f{};
    const VP8StatusCode estado = WebPGetFeatures(bytes.data(), bytes.size(), &f);
    if (estado != VP8_STATUS_OK)
        throw Erro(CodigoErro::imagem_invalida, nome + ": " + descrever(estado));
    return f;
}

struct SoltarDemux {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// One chunk's bytes (they live as long as the demuxer); empty when absent.
std::span<const std::uint8_t> pedaco(WebPDemuxer* demux, const char* quatro_letras) {
    // The iterator is filled only when the chunk is found, so only then is it released. Releasing
    // it does not invalidate the span, which points to the chunk's data and not to the iterator.
    WebPChunkIterator it;
    if (!WebPDemuxGetChunk(demux, quatro_letras, 1, &it)) return {};
    const std::span<const std::uint8_t> bytes{it.chunk.bytes, it.chunk.size};
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

// The orientation from the EXIF chunk, and the pixels brought to sRGB when an
// ICCP chunk names another space.
int orientar_e_converter(std::span<const std::uint8_t> bytes, Imagem& imagem) {
    WebPData dados{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, SoltarDemux> demux(WebPDemux(&dados));
    // Without a readable container the picture is still returned, upright (1) and with its colours
    // untouched.
    if (!demux) return 1;
    const auto exif = pedaco(demux.get(), "EXIF");
    // The pixel layout passed here must match the image's channels, because the conversion then
    // runs over the whole image in place.
    const auto conversao = ConversaoSrgb::de_perfil(
        pedaco(demux.get(), "ICCP"), imagem.canais() == Canais::RGBA ? Pixels::RGBA : Pixels::RGB);
    if (conversao) conversao->converter(imagem);
    return exif.empty() ? 1 : orientacao_exif(exif);
}

}  // namespace

ImagemDecodificada decodificar_webp(std::span<const std::uint8_t> bytes, const std::string& nome) {
    const WebPBitstreamFeatures f = caracteristicas(bytes, nome);
    // The simple decoding functions used below handle still images only, so an animation is
    // refused before any memory is reserved.
    if (f.has_animation)
        throw Erro(CodigoErro::imagem_invalida, nome + ": WebP animado não é suportado");
    verificar_limite(nome, static_cast<std::uint64_t>(f.width),
                     static_cast<std::uint64_t>(f.height));
    ImagemDecodificada resultado;
    const Canais canais = f.has_alpha ? Canais::RGBA : Canais::RGB;
    // The value of `canais` doubles as bytes per pixel: 4000 × 3000 with alpha reserves 48,000,000
    // bytes. The reservation comes before the allocation and travels with the result.
    resultado.reserva =
        reservar_memoria(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) *
                         static_cast<std::size_t>(canais));
    resultado.imagem = Imagem(f.width, f.height, canais);
    Imagem& img = resultado.imagem;
    const auto passo = static_cast<int>(img.passo());
    // Decodes without an intermediate copy. The buffer size and row stride passed along let
    // libwebp check that the picture fits, and the function chosen must agree with the channels
    // `img` was created with.
    const std::uint8_t* ok = f.has_alpha
                                 ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), img.dados(),
                                                      img.tamanho_bytes(), passo)
                                 : WebPDecodeRGBInto(bytes.data(), bytes.size(), img.dados(),
                                                     img.tamanho_bytes(), passo);
    // These functions return only a null pointer on failure, with no status, so the generic text
    // for a corrupted file is used.
    if (!ok)
        throw Erro(CodigoErro::imagem_invalida,
                   nome + ": " + descrever(VP8_STATUS_BITSTREAM_ERROR));
    resultado.orientacao = orientar_e_converter(bytes, img);
    return resultado;
}

// The start of the file is enough if it covers the headers; a shorter piece throws with the
// "incompleto" text. Animations are not refused here.
TamanhoImagem tamanho_webp(std::span<const std::uint8_t> inicio, const std::string& nome) {
    const WebPBitstreamFeatures f = caracteristicas(inicio, nome);
    return {f.width, f.height};
}

}  // namespace orvela::detalhe
