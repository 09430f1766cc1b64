// JPEG and PNG encoders.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/imagem/jpeg_apoio.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace detalhe {
namespace {

// libjpeg requires error_exit not to return, so this jumps to the setjmp armed by the caller. The
// cast relies on the jpeg_error_mgr sitting at the very start of ErroLibjpeg.
void sair_com_salto(j_common_ptr cinfo) {
    auto* erro = reinterpret_cast<ErroLibjpeg*>(cinfo->err);
    erro->codigo = cinfo->err->msg_code;
    std::longjmp(erro->salto, 1);
}

// Negative levels are warnings. With eof_fatal, a premature end of data is raised to an error and
// leaves through the jump; the rest are only counted.
void emitir_mensagem(j_common_ptr cinfo, int nivel) {
    if (nivel >= 0) return;  // trace messages
    auto* erro = reinterpret_cast<ErroLibjpeg*>(cinfo->err);
    if (erro->eof_fatal && cinfo->err->msg_code == JWRN_JPEG_EOF) sair_com_salto(cinfo);
    cinfo->err->num_warnings++;  // other warnings (extraneous bytes…) are tolerated silently
}

}  // namespace

// jpeg_std_error fills in every default first; the two handlers replace its own afterwards, since
// its error_exit would end the process. `erro` must outlive the libjpeg object that uses it.
jpeg_error_mgr* instalar_erro_libjpeg(ErroLibjpeg& erro, bool eof_fatal) {
    jpeg_error_mgr* base = jpeg_std_error(&erro.base);
    base->error_exit = sair_com_salto;
    base->emit_message = emitir_mensagem;
    erro.codigo = 0;
    erro.eof_fatal = eof_fatal;
    return base;
}

// Codes not listed, and the initial 0, fall to the general message.
const char* descrever_erro_libjpeg(const ErroLibjpeg& erro) {
    switch (erro.codigo) {
        case JERR_NO_SOI: return "não é um arquivo JPEG";
        case JWRN_JPEG_EOF:
        case JERR_INPUT_EOF: return "JPEG incompleto";
        case JERR_OUT_OF_MEMORY: return "memória insuficiente para o JPEG";
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW: return "JPEG grande demais";
        default: return "JPEG corrompido";
    }
}

}  // namespace detalhe

namespace {

// Owns a compress object and the memory destination buffer.
struct Compressor {
    // Lives in the caller of the function that arms setjmp, so a longjmp doesn't skip its
    // destructor. `criado` keeps jpeg_destroy_compress away from an object that was never created,
    // and `buffer` is released with free because jpeg_mem_dest allocates it with malloc.
    jpeg_compress_struct cinfo{};
    unsigned char* buffer = nullptr;
    unsigned long tamanho = 0;
    bool criado = false;
    ~Compressor() {
        if (criado) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// How a picture is encoded beyond its quality: 4:2:2 chroma for the photographs
// embedded in PDFs; full chroma, its resolution and its colour profile for the
// files a print lab receives.
struct Marcacoes {
    bool croma_inteiro = false;
    int ppi = 0;                                     // 0: none written
    const std::vector<std::uint8_t>* icc = nullptr;  // embedded as APP2 ICC_PROFILE
};

// High byte first, matching the "MM" mark of the EXIF header: 300 becomes 01 2C.
void anexar_16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void anexar_32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    anexar_16(b, v >> 16);
    anexar_16(b, v & 0xFFFF);
}

// The EXIF block of a print file: the resolution in pixels per inch (IFD0
// XResolution, YResolution, ResolutionUnit 2) and, in the Exif IFD, ColorSpace 1
// (sRGB). Big-endian TIFF structure after "Exif\0\0".
std::vector<std::uint8_t> exif_de_resolucao(int ppi) {
    std::vector<std::uint8_t> b{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
    anexar_32(b, 8);  // IFD0 right after the header
    // Offsets count from "MM", not from "Exif": header 8, entry count 2, four entries of 12 and
    // the next-IFD link of 4 put XResolution at 62, YResolution at 70 and the Exif IFD at 78.
    // Adding an entry to IFD0 means changing the 4 here and the count written below.
    constexpr std::uint32_t FIM_IFD0 = 8 + 2 + 4 * 12 + 4;
    constexpr std::uint32_t X_RES = FIM_IFD0, Y_RES = X_RES + 8, IFD_EXIF = Y_RES + 8;
    const auto entrada = [&b](unsigned etiqueta, unsigned tipo, std::uint32_t n,
                              std::uint32_t valor, bool curto) {
        anexar_16(b, etiqueta);
        anexar_16(b, tipo);
        anexar_32(b, n);
        // A 16-bit value sits in the first half of the four-byte field in big-endian order, so 2
        // is written 00 02 00 00.
        if (curto) {
            anexar_16(b, valor);
            anexar_16(b, 0);
        } else {
            anexar_32(b, valor);
        }
    };
    // The entry count; TIFF wants the entries that follow in ascending tag order.
    anexar_16(b, 4);
    entrada(0x011A, 5, 1, X_RES, false);     // XResolution, RATIONAL
    entrada(0x011B, 5, 1, Y_RES, false);     // YResolution
    entrada(0x0128, 3, 1, 2, true);          // ResolutionUnit: inches
    entrada(0x8769, 4, 1, IFD_EXIF, false);  // Exif IFD
    // No further IFD follows.
    anexar_32(b, 0);
    // The two rationals, X then Y, at the offsets promised above: 300 ppi is stored as 300/1.
    for (int i = 0; i < 2; ++i) {
        anexar_32(b, static_cast<std::uint32_t>(ppi));
        anexar_32(b, 1);
    }
    // The Exif IFD, with a single entry, starts exactly at IFD_EXIF.
    anexar_16(b, 1);
    entrada(0xA001, 3, 1, 1, true);  // ColorSpace: sRGB
    anexar_32(b, 0);
    return b;
}

// `fonte` is grey or RGB. Returns false when libjpeg raised an error.
bool comprimir_jpeg_c(const Imagem& imagem, int qualidade, const Marcacoes& marcas, Compressor& c,
                      detalhe::ErroLibjpeg& erro, const std::vector<std::uint8_t>& exif) {
    const Imagem* const fonte = &imagem;
    // Installed before jpeg_create_compress, which can itself report an error.
    c.cinfo.err = detalhe::instalar_erro_libjpeg(erro, false);
    // An error in any libjpeg call below comes back here. The jump runs no destructors, so objects
    // that own memory, such as the EXIF block and the Compressor, belong to the caller and none
    // are created past this point.
    if (setjmp(erro.salto)) return false;

    jpeg_create_compress(&c.cinfo);
    c.criado = true;
    jpeg_mem_dest(&c.cinfo, &c.buffer, &c.tamanho);
    c.cinfo.image_width = static_cast<JDIMENSION>(fonte->largura());
    c.cinfo.image_height = static_cast<JDIMENSION>(fonte->altura());
    const bool cinza = fonte->canais() == Canais::Cinza;
    c.cinfo.input_components = cinza ? 1 : 3;
    c.cinfo.in_color_space = cinza ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its settings from in_color_space, so that is set first; it also resets the coding,
    // sampling and density fields, so those are set after it.
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, qualidade, TRUE);  // baseline-compatible tables
    // A lab's file is large and read once: the standard tables spare the second pass
    // (and its buffer of the whole picture) for a file some 7 % larger.
    c.cinfo.optimize_coding = marcas.ppi > 0 ? FALSE : TRUE;
    // Grey has one component, so comp_info[1] and [2] are touched only for colour.
    if (!cinza) {
        // 4:2:2: luma sampled twice horizontally, once vertically; 4:4:4: all alike.
        c.cinfo.comp_info[0].h_samp_factor = marcas.croma_inteiro ? 1 : 2;
        c.cinfo.comp_info[0].v_samp_factor = 1;
        for (int i = 1; i < 3; ++i) {
            c.cinfo.comp_info[i].h_samp_factor = 1;
            c.cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    if (marcas.ppi > 0) {
        c.cinfo.write_JFIF_header = TRUE;
        c.cinfo.density_unit = 1;  // dots per inch
        c.cinfo.X_density = static_cast<UINT16>(marcas.ppi);
        c.cinfo.Y_density = static_cast<UINT16>(marcas.ppi);
    }
    // Writes the start of the file. The markers below must come after this call and before the
    // first scanline.
    jpeg_start_compress(&c.cinfo, TRUE);
    if (!exif.empty())
        jpeg_write_marker(&c.cinfo, JPEG_APP0 + 1, exif.data(),
                          static_cast<unsigned int>(exif.size()));
    if (marcas.icc && !marcas.icc->empty()) {
        // APP2 "ICC_PROFILE\0", then the chunk's number and the chunk count.
        constexpr std::size_t POR_MARCADOR = 65519;
        const std::vector<std::uint8_t>& icc = *marcas.icc;
        // Rounded up: a marker's 16-bit length counts its own 2 bytes, leaving 65533, and the
        // 14-byte ICC header leaves 65519 for the profile. A profile of 70000 bytes takes 2 parts,
        // of 65519 and 4481 bytes.
        const std::size_t partes = (icc.size() + POR_MARCADOR - 1) / POR_MARCADOR;
        // Part number and part count are one byte each, so a profile needing more than 255 parts
        // is left out entirely.
        for (std::size_t i = 0; i < partes && partes < 256; ++i) {
            const std::size_t inicio = i * POR_MARCADOR;
            const std::size_t n = std::min(POR_MARCADOR, icc.size() - inicio);
            // The declared length must equal what is written next: 12 bytes of name, 2 of
            // numbering and n of profile.
            jpeg_write_m_header(&c.cinfo, JPEG_APP0 + 2, static_cast<unsigned int>(14 + n));
            for (const char ch : std::string_view("ICC_PROFILE\0", 12))
                jpeg_write_m_byte(&c.cinfo, static_cast<unsigned char>(ch));
            // Parts are numbered from 1.
            jpeg_write_m_byte(&c.cinfo, static_cast<int>(i + 1));
            jpeg_write_m_byte(&c.cinfo, static_cast<int>(partes));
            for (std::size_t k = 0; k < n; ++k) jpeg_write_m_byte(&c.cinfo, icc[inicio + k]);
        }
    }
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW linha =
            const_cast<JSAMPROW>(fonte->linha(static_cast<int>(c.cinfo.next_scanline)));
        jpeg_write_scanlines(&c.cinfo, &linha, 1);
    }
    // Flushes the remaining output and leaves the final address and length in c.buffer and
    // c.tamanho; with optimised tables the coding itself is done here.
    jpeg_finish_compress(&c.cinfo);
    return true;
}

// Holds everything that must survive a longjmp out of comprimir_jpeg_c: the Compressor, the error
// record and the EXIF block. The block is built only when a resolution is given.
Bytes comprimir_jpeg(const Imagem& fonte, int qualidade, const Marcacoes& marcas = {}) {
    Compressor c;
    detalhe::ErroLibjpeg erro;
    const std::vector<std::uint8_t> exif =
        marcas.ppi > 0 ? exif_de_resolucao(marcas.ppi) : std::vector<std::uint8_t>{};
    if (!comprimir_jpeg_c(fonte, qualidade, marcas, c, erro, exif))
        throw Erro(CodigoErro::biblioteca_falhou, "Não foi possível codificar a imagem em JPEG.");
    // Copied out before the Compressor frees libjpeg's buffer.
    return Bytes(c.buffer, c.buffer + c.tamanho);
}

}  // namespace

Bytes codificar_jpeg(const Imagem& imagem, int qualidade) {
    if (imagem.vazia()) throw ErroContrato("codificação de uma imagem vazia");
    // comprimir_jpeg_c describes its input as one or three channels, so RGBA rows would be
    // misread; the alpha is dropped first.
    if (imagem.canais() == Canais::RGBA) {
        const Imagem rgb = converter(imagem, Canais::RGB);
        return comprimir_jpeg(rgb, qualidade);
    }
    return comprimir_jpeg(imagem, qualidade);
}

// Only grey needs converting here; RGBA loses its alpha in codificar_jpeg.
Bytes codificar_jpeg_colorido(const Imagem& imagem, int qualidade) {
    if (imagem.canais() == Canais::Cinza)
        return codificar_jpeg(converter(imagem, Canais::RGB), qualidade);
    return codificar_jpeg(imagem, qualidade);
}

Bytes codificar_jpeg_laboratorio(const Imagem& imagem, int qualidade, int ppi) {
    if (imagem.vazia() || imagem.canais() != Canais::RGB)
        throw ErroContrato("um arquivo para o laboratório é uma imagem RGB");
    // The JFIF density fields are 16 bits wide, and 0 would mean "no resolution" to
    // comprimir_jpeg.
    if (ppi <= 0 || ppi > 65535) throw ErroContrato("resolução fora do que o JPEG guarda");
    return comprimir_jpeg(
        imagem, qualidade,
        Marcacoes{.croma_inteiro = true, .ppi = ppi, .icc = &detalhe::perfil_srgb()});
}

namespace {

struct EscritaPng {
    Bytes* saida;
};

// libpng's error handler must not return; this jumps to the setjmp in escrever_png_c and discards
// the message text.
void png_erro(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void png_aviso(png_structp, png_const_charp) {}

void png_escrever(png_structp png, png_bytep dados, png_size_t n) {
    auto* escrita = static_cast<EscritaPng*>(png_get_io_ptr(png));
    bool sem_memoria = false;
    try {
        escrita->saida->insert(escrita->saida->end(), dados, dados + n);
    } catch (const std::bad_alloc&) {
        sem_memoria = true;  // no C++ exception may cross libpng's frames
    }
    // Raised once the catch block has ended, because png_error leaves by longjmp and must not jump
    // out of an active handler.
    if (sem_memoria) png_error(png, "out of memory");
}

// Nothing to flush in memory, but the function is needed: given a null one, libpng falls back to
// flushing the io pointer as a FILE*.
void png_descarregar(png_structp) {}

// Frees the libpng structures on every exit from codificar_png, including when the info structure
// could not be created and `info` is still null.
struct Escritor {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Escritor() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Returns false when libpng raised an error.
bool escrever_png_c(const Imagem& imagem, int nivel_compressao, Escritor& e, EscritaPng& escrita) {
    // Errors in the libpng calls below return here. As with JPEG, whatever owns memory is held by
    // the caller.
    if (setjmp(png_jmpbuf(e.png))) return false;

    png_set_write_fn(e.png, &escrita, png_escrever, png_descarregar);
    // RGB unless the channels say otherwise; the type must match the row layout, as rows are
    // passed on unconverted at 8 bits per channel.
    int tipo = PNG_COLOR_TYPE_RGB;
    if (imagem.canais() == Canais::Cinza) tipo = PNG_COLOR_TYPE_GRAY;
    if (imagem.canais() == Canais::RGBA) tipo = PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(imagem.largura()),
                 static_cast<png_uint_32>(imagem.altura()), 8, tipo, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(e.png, nivel_compressao);
    png_write_info(e.png, e.info);
    for (int y = 0; y < imagem.altura(); ++y) {
        png_write_row(e.png, const_cast<png_bytep>(imagem.linha(y)));
    }
    png_write_end(e.png, e.info);
    return true;
}

}  // namespace

Bytes codificar_png(const Imagem& imagem, int nivel_compressao) {
    if (imagem.vazia()) throw ErroContrato("codificação de uma imagem vazia");
    Bytes saida;
    EscritaPng escrita{&saida};
    Escritor e;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &escrita, png_erro, png_aviso);
    if (!e.png) throw std::bad_alloc();
    e.info = png_create_info_struct(e.png);
    if (!e.info) throw std::bad_alloc();
    // On failure the partly filled `saida` is discarded with the exception.
    if (!escrever_png_c(imagem, nivel_compressao, e, escrita)) {
        throw Erro(CodigoErro::biblioteca_falhou, "Não foi possível codificar a imagem em PNG.");
    }
    return saida;
}

}  // namespace orvela
