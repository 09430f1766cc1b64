// JPEG decoding through libjpeg-turbo, with DCT-domain scaling and EXIF orientation.
#include <algorithm>
#include <cstring>
#include <vector>

#include "orvela/base/decodificadores.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/jpeg_apoio.hpp"

namespace orvela {
namespace {

// Decodes JPEG pictures from memory, optionally at 1/2, 1/4 or 1/8 size, and reads their
// dimensions from memory or from an open file. libjpeg reports errors by longjmp, so the calls
// that may fail sit in functions that return false, while the objects with destructors belong to
// their callers, which turn the failure into an Erro. Descompressor frees the libjpeg state on
// every exit, and its flag is set once the state has been created. The order is fixed: error
// handler, setjmp, create, source, header, output settings, then rows.
struct Descompressor {
    jpeg_decompress_struct cinfo{};
    bool criado = false;
    ~Descompressor() {
        if (criado) jpeg_destroy_decompress(&cinfo);
    }
};

// Only markers kept by jpeg_save_markers appear in this list. APP1 also carries other data, such
// as XMP, hence the prefix test, and the length test before it keeps memcmp inside the block. The
// first Exif block decides, and it is passed on with its six-byte prefix; without one the answer
// is 1, upright.
int orientacao_dos_marcadores(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
        if (std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        return orientacao_exif({m->data, m->data_length});
    }
    return 1;
}

// Must run between reading the header, which supplies the dimensions, and jpeg_start_decompress,
// which fixes the output size.
void escolher_escala(jpeg_decompress_struct& cinfo, int alvo) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(divisor_jpeg(
        {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)}, alvo));
}

// a × b / 255 rounded to nearest, without a division, for values up to 255. For 200 and 100: t =
// 20128, t >> 8 = 78, and (20128 + 78) >> 8 = 78, where the exact quotient is 78.43. 255 times 255
// gives exactly 255.
inline std::uint8_t produto_255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// CMYK row to RGB. Adobe writers store the inks inverted (0 = full ink).
void cmyk_para_rgb(const std::uint8_t* cmyk, std::uint8_t* rgb, unsigned largura, bool invertido) {
    for (unsigned x = 0; x < largura; ++x, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // After this step 255 means no ink in both cases, so each colour is simply its own value
        // darkened by the black one: 200 with a black value of 100 gives 78.
        if (!invertido) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = produto_255(c, k);
        rgb[1] = produto_255(m, k);
        rgb[2] = produto_255(y, k);
    }
}

}  // namespace

// Rounds up, as libjpeg does for scaled output: a side of 1001 divided by 8 gives 126, not 125.
int maior_lado_jpeg(TamanhoImagem armazenado, int divisor) {
    return (std::max(armazenado.largura, armazenado.altura) + divisor - 1) / divisor;
}

// Takes the strongest reduction that still leaves the longest side strictly above the target, so
// that a later resampling only has to shrink. For 4000 × 3000 and a target of 1000, 8 gives 500
// and 4 gives exactly 1000, both refused, so the result is 2. With 4001 the divisor 4 gives 1001
// and is taken.
int divisor_jpeg(TamanhoImagem armazenado, int maior_lado_alvo) {
    for (int divisor : {8, 4, 2})
        if (maior_lado_jpeg(armazenado, divisor) > maior_lado_alvo) return divisor;
    return 1;
}

namespace {

// Everything libjpeg may longjmp out of lives here; objects with destructors
// belong to the caller. Returns false when libjpeg raised an error.
bool descomprimir(std::span<const std::uint8_t> bytes, const std::string& nome, int maior_lado_alvo,
                  Descompressor& d, detalhe::ErroLibjpeg& erro, std::vector<std::uint8_t>& linha_cmyk,
                  ImagemDecodificada& resultado) {
    d.cinfo.err = detalhe::instalar_erro_libjpeg(erro, true);
    // Has to come before the first libjpeg call, since even creating the decompressor may report
    // an error, which jumps back here and returns false.
    if (setjmp(erro.salto)) return false;

    jpeg_create_decompress(&d.cinfo);
    d.criado = true;
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // libjpeg discards application markers unless told beforehand, so this must precede
    // jpeg_read_header. 0xFFFF covers the longest marker possible.
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    detalhe::verificar_limite(nome, d.cinfo.image_width, d.cinfo.image_height);
    resultado.orientacao = orientacao_dos_marcadores(d.cinfo);

    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    const bool cinza = d.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so both are requested as CMYK and
    // finished by cmyk_para_rgb.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : (cinza ? JCS_GRAYSCALE : JCS_RGB);
    if (maior_lado_alvo > 0) escolher_escala(d.cinfo, maior_lado_alvo);
    // The full stored size is kept beside the divisor, because the image itself may come out
    // smaller. With no target (zero or less) the divisor is 1.
    resultado.tamanho_jpeg = {static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height)};
    resultado.divisor_jpeg = maior_lado_alvo > 0 ? static_cast<int>(d.cinfo.scale_denom) : 1;

    jpeg_start_decompress(&d.cinfo);
    // The output dimensions are valid only after the start call and already include the scaling,
    // so the reservation and the image are sized from them.
    const unsigned largura = d.cinfo.output_width;
    const Canais canais = cinza ? Canais::Cinza : Canais::RGB;
    resultado.reserva = reservar_memoria(static_cast<std::size_t>(largura) * d.cinfo.output_height *
                                         static_cast<std::size_t>(canais));
    resultado.imagem = Imagem(static_cast<int>(largura), static_cast<int>(d.cinfo.output_height), canais);
    if (cmyk) {
        linha_cmyk.resize(static_cast<std::size_t>(largura) * 4);
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            JSAMPROW linha = linha_cmyk.data();
            // Taken before the read, which advances output_scanline.
            const int y = static_cast<int>(d.cinfo.output_scanline);
            jpeg_read_scanlines(&d.cinfo, &linha, 1);
            cmyk_para_rgb(linha_cmyk.data(), resultado.imagem.linha(y), largura,
                          d.cinfo.saw_Adobe_marker);
        }
    } else {
        JSAMPROW linhas[16];
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const int y = static_cast<int>(d.cinfo.output_scanline);
            // Up to 16 row pointers go straight into the image, capped at the rows left: with a
            // height of 100, the batch at row 96 has 4. libjpeg may deliver fewer than asked, so
            // each turn starts again from output_scanline rather than adding n.
            const int n = std::min<int>(16, static_cast<int>(d.cinfo.output_height) - y);
            for (int i = 0; i < n; ++i) linhas[i] = resultado.imagem.linha(y + i);
            jpeg_read_scanlines(&d.cinfo, linhas, static_cast<JDIMENSION>(n));
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

}  // namespace

// Everything that owns memory is declared here, outside the function that longjmp returns to, so
// it is destroyed normally both on success and when the Erro is thrown.
ImagemDecodificada decodificar_jpeg(std::span<const std::uint8_t> bytes, const std::string& nome,
                                    int maior_lado_alvo) {
    ImagemDecodificada resultado;
    std::vector<std::uint8_t> linha_cmyk;
    Descompressor d;
    detalhe::ErroLibjpeg erro;
    if (!descomprimir(bytes, nome, maior_lado_alvo, d, erro, linha_cmyk, resultado)) {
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

// Gives the stored dimensions, before any scaling or EXIF rotation. No decompression is started;
// the destructor of `d` discards the state.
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

// Reads from the file's current position, and libjpeg reads ahead in blocks, so the position
// afterwards is not the end of the header. A caller that goes on using the file must seek first.
// The file is not closed here.
TamanhoImagem tamanho_jpeg(std::FILE* arquivo, const std::string& nome) {
    return ler_cabecalho([arquivo](jpeg_decompress_struct& cinfo) { jpeg_stdio_src(&cinfo, arquivo); },
                         nome);
}

}  // namespace detalhe
}  // namespace orvela
