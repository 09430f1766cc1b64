// TIFF decoding through libtiff (strips or tiles, any compression libtiff knows,
// grey, RGB, palette, CMYK, YCbCr); first page only. An embedded profile (or, for
// CMYK without one, the standard press profile) brings the pixels to sRGB.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvela/base/imagem/decodificadores.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela::detalhe {
namespace {

// Decodes the first page of a TIFF, from a path or from bytes in memory, into rows handed to a
// DestinoLinhas, which also receives the orientation tag. decodificar_tiff opens the file, checks
// its size and then takes one of two paths: plain 8-bit strip layouts go scanline by scanline, the
// rest through libtiff's RGBA reader in bands. On both paths a row is filled, converted to sRGB if
// there is a conversion, and released with pronta() before the next one. The callbacks on
// MemoriaTiff let libtiff read a byte span as if it were a file, sharing one read position.
struct MemoriaTiff {
    std::span<const std::uint8_t> bytes;
    toff_t posicao = 0;
};

tmsize_t ler_memoria(thandle_t h, void* destino, tmsize_t n) {
    auto* m = static_cast<MemoriaTiff*>(h);
    // Seeking may leave the position past the end, so this test must come before the subtraction
    // below, which would wrap around in unsigned arithmetic.
    if (n < 0 || m->posicao >= m->bytes.size()) return 0;
    const auto disponivel = static_cast<tmsize_t>(m->bytes.size() - m->posicao);
    // A read across the end is cut short: with 10 bytes, position 8 and n = 4, two bytes are
    // copied and 2 is returned, which libtiff sees as a short read.
    const tmsize_t copiar = std::min(n, disponivel);
    std::memcpy(destino, m->bytes.data() + m->posicao, static_cast<std::size_t>(copiar));
    m->posicao += static_cast<toff_t>(copiar);
    return copiar;
}

tmsize_t escrever_memoria(thandle_t, void*, tmsize_t) { return 0; }

// Any origin other than SEEK_CUR and SEEK_END counts from the start. toff_t is unsigned, so a
// negative offset arrives wrapped and the addition wraps it back: position 100 plus the wrapped
// form of -4 gives 96.
toff_t buscar_memoria(thandle_t h, toff_t deslocamento, int origem) {
    auto* m = static_cast<MemoriaTiff*>(h);
    toff_t base = 0;
    if (origem == SEEK_CUR) base = m->posicao;
    if (origem == SEEK_END) base = m->bytes.size();
    m->posicao = base + deslocamento;
    return m->posicao;
}

// Nothing to release: the bytes belong to the caller and MemoriaTiff lives on its stack.
int fechar_memoria(thandle_t) { return 0; }
toff_t tamanho_memoria(thandle_t h) { return static_cast<MemoriaTiff*>(h)->bytes.size(); }
// Returning 0 says that mapping is not available, so libtiff falls back on ler_memoria and
// buscar_memoria.
int mapear_memoria(thandle_t, void**, toff_t*) { return 0; }
void desmapear_memoria(thandle_t, void*, toff_t) {}

// libtiff's own diagnoses (errors and warnings) are not for the photographer:
// every failure is named by what it means for the photograph.
int ignorar(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct FecharTiff {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, FecharTiff>;

// Opens from the path when there is one, otherwise from `memoria`, whose address libtiff keeps as
// its handle: `memoria` must therefore outlive the returned Tiff. The handlers are set per open
// file through the options, not globally, and their return value of 1 keeps libtiff from calling
// the global handlers as well.
Tiff abrir_tiff(const std::string* caminho, MemoriaTiff& memoria, const std::string& nome) {
    TIFFOpenOptions* opcoes = TIFFOpenOptionsAlloc();
    if (!opcoes) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opcoes, ignorar, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opcoes, ignorar, nullptr);
    TIFF* t = caminho
                  ? TIFFOpenExt(caminho->c_str(), "r", opcoes)
                  : TIFFClientOpenExt(nome.c_str(), "r", &memoria, ler_memoria, escrever_memoria,
                                      buscar_memoria, fechar_memoria, tamanho_memoria,
                                      mapear_memoria, desmapear_memoria, opcoes);
    // The options are needed only during the open call, so they are freed before the result is
    // tested and neither outcome leaks them.
    TIFFOpenOptionsFree(opcoes);
    if (!t) {
        throw Erro(CodigoErro::imagem_invalida, nome + ": TIFF inválido");
    }
    return Tiff(t);
}

[[noreturn]] void falhar(const std::string& nome, const char* motivo) {
    throw Erro(CodigoErro::imagem_invalida, nome + ": " + motivo);
}

// The span points into memory owned by libtiff and is valid only while `t` stays open. It is empty
// when the file has no profile.
std::span<const std::uint8_t> perfil_tiff(TIFF* t) {
    std::uint32_t tamanho = 0;
    void* dados = nullptr;
    if (!TIFFGetField(t, TIFFTAG_ICCPROFILE, &tamanho, &dados) || !dados) return {};
    return {static_cast<const std::uint8_t*>(dados), tamanho};
}

// Declared only after TIFFRGBAImageBegin has succeeded, so that End runs on every later exit,
// exceptions included, and before the TIFF itself is closed.
struct FimRgba {
    TIFFRGBAImage* img;
    ~FimRgba() { TIFFRGBAImageEnd(img); }
};

}  // namespace

ImagemDecodificada decodificar_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                                    const std::string& nome, int maior_lado_alvo) {
    // Declared before `t` so that it is destroyed after it: closing the TIFF still goes through
    // the callbacks that receive this address.
    MemoriaTiff memoria{bytes};
    Tiff t = abrir_tiff(caminho, memoria, nome);

    std::uint32_t largura = 0, altura = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &largura) ||
        !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &altura) || largura == 0 || altura == 0) {
        falhar(nome, "TIFF sem tamanho");
    }
    // Checked before the casts to int and before any buffer is sized from the dimensions.
    verificar_limite(nome, largura, altura);
    const int w = static_cast<int>(largura), h = static_cast<int>(altura);
    std::uint16_t orientacao = 1;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_ORIENTATION, &orientacao);
    std::uint16_t fotometria = PHOTOMETRIC_RGB, amostras = 1, bits = 1,
                  planos = PLANARCONFIG_CONTIG, compressao = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &amostras);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_PLANARCONFIG, &planos);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_COMPRESSION, &compressao);
    // libtiff has no default for this tag, so the plain getter is used and a file without it keeps
    // the PHOTOMETRIC_RGB set above.
    TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &fotometria);
    const bool cinza =
        (fotometria == PHOTOMETRIC_MINISBLACK || fotometria == PHOTOMETRIC_MINISWHITE) &&
        amostras == 1;

    // The common layouts (8-bit grey, RGB or CMYK inks in strips) are read one
    // scanline at a time, whatever the strip size: a single strip of a whole huge
    // picture is inflated as it is read, never held. Grey and RGB are the pixels
    // the RGBA reader gives for them (white-is-zero grey inverted).
    std::uint16_t tintas = INKSET_CMYK;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_INKSET, &tintas);
    const bool cmyk = fotometria == PHOTOMETRIC_SEPARATED && amostras == 4 && tintas == INKSET_CMYK;
    // Each condition keeps a scanline equal to a row of finished 8-bit samples. Tiles have no
    // scanlines, and with separate planes a scanline would hold one channel only. Whatever fails
    // here goes to the RGBA reader below.
    const bool por_linhas = !TIFFIsTiled(t.get()) && planos == PLANARCONFIG_CONTIG && bits == 8 &&
                            (cinza || cmyk || (fotometria == PHOTOMETRIC_RGB && amostras == 3)) &&
                            compressao != COMPRESSION_JPEG && compressao != COMPRESSION_OJPEG;
    const std::span<const std::uint8_t> perfil = perfil_tiff(t.get());
    if (por_linhas) {
        const Canais canais = cinza ? Canais::Cinza : Canais::RGB;
        // Bytes of a source row that are really used: four per pixel for CMYK, otherwise one per
        // output channel. A row of 1000 RGB pixels takes 3000.
        const std::size_t passo = static_cast<std::size_t>(w) *
                                  static_cast<std::size_t>(cmyk ? 4 : static_cast<int>(canais));
        const tmsize_t tamanho_linha = TIFFScanlineSize(t.get());
        // libtiff writes a whole scanline into `linha`, while the loop below reads `passo` bytes
        // from it. A longer scanline is accepted and its tail ignored; a shorter one would be read
        // past its end.
        if (tamanho_linha <= 0 || static_cast<std::size_t>(tamanho_linha) < passo)
            falhar(nome, "TIFF com linhas inválidas");
        std::vector<std::uint8_t> linha(static_cast<std::size_t>(tamanho_linha));
        const bool inverter = fotometria == PHOTOMETRIC_MINISWHITE;
        const Pixels pixels = cmyk ? Pixels::Cmyk : (cinza ? Pixels::Cinza : Pixels::RGB);
        std::optional<ConversaoSrgb> conversao = ConversaoSrgb::de_perfil(perfil, pixels);
        // CMYK cannot be copied to the output as it is, so without a usable profile it takes the
        // standard conversion. Grey and RGB simply stay unconverted.
        if (!conversao && cmyk) conversao = ConversaoSrgb::cmyk_padrao(false);
        DestinoLinhas destino(w, h, canais, maior_lado_alvo);
        // Rows are requested strictly in ascending order, as compressed strips can only be decoded
        // forwards and the destination takes its rows from top to bottom.
        for (std::uint32_t y = 0; y < altura; ++y) {
            if (TIFFReadScanline(t.get(), linha.data(), y, 0) < 0)
                falhar(nome, "falha ao ler os pixels do TIFF");
            std::uint8_t* s = destino.linha();
            if (inverter) {
                // White-is-zero samples are flipped before the colour conversion, which then sees
                // ordinary grey: a stored 40 becomes 215.
                for (std::size_t i = 0; i < passo; ++i)
                    s[i] = static_cast<std::uint8_t>(255 - linha[i]);
            } else if (!cmyk) {
                std::memcpy(s, linha.data(), passo);
            }
            // CMYK is converted from the scanline buffer, four bytes per pixel in and three out,
            // and this is the only step that fills `s` for it. Grey and RGB are already in `s` and
            // are converted in place.
            if (conversao)
                conversao->converter(cmyk ? linha.data() : s, s, static_cast<std::size_t>(w));
            destino.pronta();
        }
        return destino.concluir(orientacao);
    }

    // Every other layout through libtiff's RGBA reader, one band of strips or
    // tiles at a time.
    char mensagem[1024] = {};
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageOK(t.get(), mensagem) || !TIFFRGBAImageBegin(&img, t.get(), 1, mensagem)) {
        throw Erro(CodigoErro::imagem_invalida, nome + ": TIFF em formato não suportado");
    }
    FimRgba fim{&img};
    // Rows in stored order: the orientation tag is applied by the caller, once.
    img.req_orientation = ORIENTATION_TOPLEFT;
    // Begin filled this field from the file's tag. With both orientations equal the reader flips
    // nothing; otherwise the rotation would be applied here and again from the value given to
    // concluir.
    img.orientation = ORIENTATION_TOPLEFT;
    std::uint32_t faixa = 0;
    if (TIFFIsTiled(t.get()))
        TIFFGetField(t.get(), TIFFTAG_TILELENGTH, &faixa);
    else
        TIFFGetFieldDefaulted(t.get(), TIFFTAG_ROWSPERSTRIP, &faixa);
    // A file without ROWSPERSTRIP gets libtiff's default, a huge number meaning one strip for the
    // whole picture, which is cut to the height. The lower bound of 1 keeps the band loop
    // advancing.
    faixa = std::clamp<std::uint32_t>(faixa, 1, altura);

    const bool alfa = img.alpha != 0;
    const Canais canais = alfa ? Canais::RGBA : (cinza ? Canais::Cinza : Canais::RGB);
    const int c = static_cast<int>(canais);
    // A profile that describes what the reader gives (RGB from YCbCr, palettes…);
    // a CMYK profile does not, once the reader has made RGB of the inks.
    const std::optional<ConversaoSrgb> conversao = ConversaoSrgb::de_perfil(
        perfil, alfa ? Pixels::RGBA : (cinza ? Pixels::Cinza : Pixels::RGB));
    DestinoLinhas destino(w, h, canais, maior_lado_alvo);
    // One band of packed pixels, four bytes each, is the working memory of this path. It is
    // reserved before it is allocated and reused for every band.
    const std::size_t pixels_faixa = static_cast<std::size_t>(largura) * faixa;
    const ReservaMemoria reserva = reservar_memoria(pixels_faixa * 4);
    std::vector<std::uint32_t> raster(pixels_faixa);
    for (std::uint32_t y0 = 0; y0 < altura; y0 += faixa) {
        // The last band may be shorter: a height of 1000 with bands of 256 gives 256, 256, 256 and
        // 232. Bands start on strip or tile boundaries, so no strip has to be decoded twice.
        const std::uint32_t n = std::min(faixa, altura - y0);
        img.row_offset = static_cast<int>(y0);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), largura, n)) {
            falhar(nome, "falha ao ler os pixels do TIFF");
        }
        for (std::uint32_t r = 0; r < n; ++r) {
            const std::uint32_t* p = raster.data() + static_cast<std::size_t>(r) * largura;
            std::uint8_t* s = destino.linha();
            for (std::uint32_t x = 0; x < largura; ++x, ++p, s += c) {
                s[0] = static_cast<std::uint8_t>(TIFFGetR(*p));
                // For grey the reader gives the same value in red, green and blue, so red alone is
                // enough.
                if (c == 1) continue;
                s[1] = static_cast<std::uint8_t>(TIFFGetG(*p));
                s[2] = static_cast<std::uint8_t>(TIFFGetB(*p));
                if (c == 4) s[3] = static_cast<std::uint8_t>(TIFFGetA(*p));
            }
            // `s` now points past the end of the row, so the start is asked for again. This relies
            // on linha() returning the same row until pronta() is called.
            if (conversao) conversao->converter(destino.linha(), destino.linha(), largura);
            destino.pronta();
        }
    }
    return destino.concluir(orientacao);
}

// Reads only the directory, no pixels. The result is the stored size, without the orientation tag
// applied; the upper bound keeps the casts to int from turning negative.
TamanhoImagem tamanho_tiff(const std::string* caminho, std::span<const std::uint8_t> bytes,
                           const std::string& nome) {
    MemoriaTiff memoria{bytes};
    Tiff t = abrir_tiff(caminho, memoria, nome);
    std::uint32_t largura = 0, altura = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &largura) ||
        !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &altura) || largura > 0x7FFFFFFF ||
        altura > 0x7FFFFFFF) {
        falhar(nome, "TIFF sem tamanho");
    }
    return {static_cast<int>(largura), static_cast<int>(altura)};
}

}  // namespace orvela::detalhe
