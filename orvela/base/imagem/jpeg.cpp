// JPEG decoding through libjpeg-turbo, with DCT-domain scaling and EXIF orientation.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "orvela/base/imagem/decodificadores.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/imagem/jpeg_apoio.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

// Lives in the caller of the function that runs setjmp, so this destructor frees libjpeg's memory
// after success and after an error alike. `criado` keeps jpeg_destroy_decompress away from a
// struct whose creation did not finish.
struct Descompressor {
    jpeg_decompress_struct cinfo{};
    bool criado = false;
    JOCTET* icc = nullptr;  // the embedded profile, allocated by libjpeg with malloc
    ~Descompressor() {
        std::free(icc);
        if (criado) jpeg_destroy_decompress(&cinfo);
    }
};

// Takes the first saved APP1 marker that begins with the six Exif bytes and passes its data on
// with that prefix still in front. Other APP1 contents, such as XMP, are skipped; without an Exif
// marker the result is 1, upright.
int orientacao_dos_marcadores(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
        if (std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        return orientacao_exif({m->data, m->data_length});
    }
    return 1;
}

// Has to run after jpeg_read_header, which fills in the stored size, and before
// jpeg_start_decompress, which fixes the output size from the scale.
void escolher_escala(jpeg_decompress_struct& cinfo, int alvo) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(divisor_jpeg(
        {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)}, alvo));
}

}  // namespace

// Rounds up, as libjpeg does for scaled sides: 4001 by 3000 with divisor 8 gives (4001 + 7) / 8 =
// 501.
int maior_lado_jpeg(TamanhoImagem armazenado, int divisor) {
    return (std::max(armazenado.largura, armazenado.altura) + divisor - 1) / divisor;
}

// Tries the strongest reduction first and keeps it only if the longer side stays strictly above
// the target. For 4000 by 3000 and a target of 1000, divisor 8 gives 500 and 4 gives exactly 1000,
// both refused, and 2 gives 2000, so the answer is 2.
int divisor_jpeg(TamanhoImagem armazenado, int maior_lado_alvo) {
    for (int divisor : {8, 4, 2})
        if (maior_lado_jpeg(armazenado, divisor) > maior_lado_alvo) return divisor;
    return 1;
}

namespace {

// Everything libjpeg may longjmp out of lives here; objects with destructors
// belong to the caller. Returns false when libjpeg raised an error.
bool descomprimir(std::span<const std::uint8_t> bytes, const std::string& nome, int maior_lado_alvo,
                  Descompressor& d, detalhe::ErroLibjpeg& erro,
                  std::vector<std::uint8_t>& linha_cmyk,
                  std::optional<detalhe::ConversaoSrgb>& conversao, ImagemDecodificada& resultado) {
    // The error manager goes in before jpeg_create_decompress, because that call can already fail.
    d.cinfo.err = detalhe::instalar_erro_libjpeg(erro, true);
    if (setjmp(erro.salto)) return false;

    jpeg_create_decompress(&d.cinfo);
    d.criado = true;
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // libjpeg discards APP markers unless it is told to keep them before the header is read.
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
    jpeg_read_header(&d.cinfo, TRUE);
    // The declared size is checked before memory is reserved or allocated for the raster.
    detalhe::verificar_limite(nome, d.cinfo.image_width, d.cinfo.image_height);
    resultado.orientacao = orientacao_dos_marcadores(d.cinfo);

    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    const bool cinza = d.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // libjpeg turns YCCK into CMYK but not into RGB, so both four-channel kinds come out as CMYK
    // here and reach RGB through `conversao`.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : (cinza ? JCS_GRAYSCALE : JCS_RGB);
    // Adobe writers store CMYK inverted (0 = full ink); the profile describes inks.
    using detalhe::Pixels;
    const Pixels pixels = cmyk ? (d.cinfo.saw_Adobe_marker ? Pixels::CmykInvertido : Pixels::Cmyk)
                               : (cinza ? Pixels::Cinza : Pixels::RGB);
    unsigned int tamanho_icc = 0;
    // The profile is stored in `d`, not in a local pointer, so it is freed even when a later
    // libjpeg call jumps out.
    if (jpeg_read_icc_profile(&d.cinfo, &d.icc, &tamanho_icc))
        conversao = detalhe::ConversaoSrgb::de_perfil({d.icc, tamanho_icc}, pixels);
    // CMYK cannot go on without a conversion, because its loop below uses `conversao` without
    // testing it; grey and RGB can.
    if (!conversao && cmyk)
        conversao = detalhe::ConversaoSrgb::cmyk_padrao(pixels == Pixels::CmykInvertido);
    if (maior_lado_alvo > 0) escolher_escala(d.cinfo, maior_lado_alvo);
    // image_width and image_height keep the stored size whatever the scale; output_width and
    // output_height hold the scaled one.
    resultado.tamanho_jpeg = {static_cast<int>(d.cinfo.image_width),
                              static_cast<int>(d.cinfo.image_height)};
    resultado.divisor_jpeg = maior_lado_alvo > 0 ? static_cast<int>(d.cinfo.scale_denom) : 1;

    jpeg_start_decompress(&d.cinfo);
    const unsigned largura = d.cinfo.output_width;
    const Canais canais = cinza ? Canais::Cinza : Canais::RGB;
    // Reserved before the raster is allocated. The reservation travels in the result beside the
    // image, so the bytes stay counted while the caller holds both.
    resultado.reserva = reservar_memoria(static_cast<std::size_t>(largura) * d.cinfo.output_height *
                                         static_cast<std::size_t>(canais));
    resultado.imagem =
        Imagem(static_cast<int>(largura), static_cast<int>(d.cinfo.output_height), canais);
    // CMYK rows take 4 bytes a pixel and the image's rows 3, so each is decoded into a side row
    // and converted from there. Other layouts are converted in place.
    if (cmyk) {
        linha_cmyk.resize(static_cast<std::size_t>(largura) * 4);
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            JSAMPROW linha = linha_cmyk.data();
            // Read before jpeg_read_scanlines, which advances output_scanline.
            const int y = static_cast<int>(d.cinfo.output_scanline);
            jpeg_read_scanlines(&d.cinfo, &linha, 1);
            conversao->converter(linha_cmyk.data(), resultado.imagem.linha(y), largura);
        }
    } else {
        JSAMPROW linhas[16];
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const int y = static_cast<int>(d.cinfo.output_scanline);
            const int n = std::min<int>(16, static_cast<int>(d.cinfo.output_height) - y);
            for (int i = 0; i < n; ++i) linhas[i] = resultado.imagem.linha(y + i);
            // libjpeg may deliver fewer rows than asked for, so only the `lidas` rows are
            // converted and the next batch starts from output_scanline.
            const auto lidas =
                static_cast<int>(jpeg_read_scanlines(&d.cinfo, linhas, static_cast<JDIMENSION>(n)));
            if (conversao)
                for (int i = 0; i < lidas; ++i) conversao->converter(linhas[i], linhas[i], largura);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

}  // namespace

ImagemDecodificada decodificar_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome,
                                    int maior_lado_alvo) {
    ImagemDecodificada resultado;
    std::vector<std::uint8_t> linha_cmyk;
    std::optional<detalhe::ConversaoSrgb> conversao;
    Descompressor d;
    detalhe::ErroLibjpeg erro;
    // The failure becomes an exception only here, after the jump has ended in descomprimir; `erro`
    // still holds the message code.
    if (!descomprimir(bytes, nome, maior_lado_alvo, d, erro, linha_cmyk, conversao, resultado)) {
        throw Erro(CodigoErro::imagem_invalida, nome + ": " + descrever_erro_libjpeg(erro));
    }
    return resultado;
}

namespace detalhe {
namespace {

// Reads the header from the source that `preparar` installs.
template <typename Preparar>
bool ler_cabecalho_c(const Preparar& preparar, Descompressor& d, ErroLibjpeg& erro) {
    d.cinfo.err = instalar_erro_libjpeg(erro, true);
    if (setjmp(erro.salto)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.criado = true;
    preparar(d.cinfo);
    jpeg_read_header(&d.cinfo, TRUE);
    return true;
}

// Reads no further than the header, so finding the size allocates no raster; a failed read becomes
// an Erro that carries `nome`.
template <typename Preparar>
TamanhoImagem ler_cabecalho(const Preparar& preparar, const std::string& nome) {
    Descompressor d;
    ErroLibjpeg erro;
    if (!ler_cabecalho_c(preparar, d, erro))
        throw Erro(CodigoErro::imagem_invalida, nome + ": " + descrever_erro_libjpeg(erro));
    return {static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height)};
}

}  // namespace

TamanhoImagem tamanho_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome) {
    return ler_cabecalho(
        [bytes](jpeg_decompress_struct& cinfo) {
            jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        },
        nome);
}

// Reads from the file's current position. libjpeg fills its buffer in blocks and may leave the
// position past the header, so a caller that goes on reading must seek first. The file stays open.
TamanhoImagem tamanho_jpeg(std::FILE* arquivo, const std::string& nome) {
    return ler_cabecalho(
        [arquivo](jpeg_decompress_struct& cinfo) { jpeg_stdio_src(&cinfo, arquivo); }, nome);
}

}  // namespace detalhe
}  // namespace orvela
