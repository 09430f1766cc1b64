// WebP decoding through libwebp (still images, with or without alpha); the EXIF
// chunk is found through libwebpdemux.
#include <webp/decode.h>
#include <webp/demux.h>

#include "orvela/base/decodificadores.hpp"
#include "orvela/base/erros.hpp"

namespace orvela::detalhe {
namespace {

// The default also serves the plain bitstream error that decodificar_webp passes when the decoder
// gives no status of its own.
const char* descrever(VP8StatusCode estado) {
    switch (estado) {
        case VP8_STATUS_OUT_OF_MEMORY: return "memória insuficiente para decodificar o WebP";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "WebP com recurso não suportado";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "WebP incompleto";
        default: return "WebP corrompido";
    }
}

// Reads the header without decoding pixels, and turns a failure into an error that starts with the
// image's name.
WebPBitstreamFeatures caracteristicas(std::span<const std::uint8_t> bytes, const std::string& nome) {
    WebPBitstreamFeatures f{};
    const VP8StatusCode estado = WebPGetFeatures(bytes.data(), bytes.size(), &f);
    if (estado != VP8_STATUS_OK)
        throw Erro(CodigoErro::imagem_invalida, nome + ": " + descrever(estado));
    return f;
}

// Falls back to 1, the upright EXIF orientation, when the container cannot be parsed or has no
// EXIF chunk: missing metadata does not reject a picture.
int orientacao_webp(std::span<const std::uint8_t> bytes) {
    WebPData dados{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&dados);
    if (!demux) return 1;
    int orientacao = 1;
    WebPChunkIterator pedaco;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &pedaco)) {
        orientacao = orientacao_exif({pedaco.chunk.bytes, pedaco.chunk.size});
        // The chunk is read before its iterator is released, and the iterator is released before
        // the demuxer it came from.
        WebPDemuxReleaseChunkIterator(&pedaco);
    }
    WebPDemuxDelete(demux);
    return orientacao;
}

}  // namespace

ImagemDecodificada decodificar_webp(std::span<const std::uint8_t> bytes, const std::string& nome) {
    const WebPBitstreamFeatures f = caracteristicas(bytes, nome);
    if (f.has_animation)
        throw Erro(CodigoErro::imagem_invalida, nome + ": WebP animado não é suportado");
    // The header's dimensions are checked before any memory is reserved or allocated from them.
    verificar_limite(nome, static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(f.height));
    ImagemDecodificada resultado;
    const Canais canais = f.has_alpha ? Canais::RGBA : Canais::RGB;
    // The reservation comes before the allocation it accounts for: 4000 x 3000 in RGB reserves
    // 36,000,000 bytes.
    resultado.reserva = reservar_memoria(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) *
                                         static_cast<std::size_t>(canais));
    resultado.imagem = Imagem(f.width, f.height, canais);
    Imagem& img = resultado.imagem;
    const auto passo = static_cast<int>(img.passo());
    // libwebp writes straight into the image's own buffer, using its row stride, and returns null
    // on failure.
    const std::uint8_t* ok =
        f.has_alpha ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), img.dados(), img.tamanho_bytes(), passo)
                    : WebPDecodeRGBInto(bytes.data(), bytes.size(), img.dados(), img.tamanho_bytes(), passo);
    if (!ok)
        throw Erro(CodigoErro::imagem_invalida,
                   nome + ": " + descrever(VP8_STATUS_BITSTREAM_ERROR));
    resultado.orientacao = orientacao_webp(bytes);
    return resultado;
}

// The header is enough here, so `inicio` may be just the start of a file; if it is too short, the
// error says the WebP is incomplete. Animated files are not refused at this point.
TamanhoImagem tamanho_webp(std::span<const std::uint8_t> inicio, const std::string& nome) {
    const WebPBitstreamFeatures f = caracteristicas(inicio, nome);
    return {f.width, f.height};
}

}  // namespace orvela::detalhe
