// PNG decoding through libpng: every colour type and depth comes out as 8-bit grey,
// RGB or RGBA (palettes expanded, tRNS made alpha, 16 bits scaled to 8), in sRGB
// when iCCP, or gAMA with cHRM, say the pixels are in another space.
#include <png.h>

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "orvela/base/imagem/decodificadores.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela::detalhe {
namespace {

struct LeituraPng {
    std::span<const std::uint8_t> bytes;
    std::size_t posicao = 0;
    bool imagem_completa = false;
};

// libpng's own diagnosis is not for the photographer: every failure reads as a
// damaged PNG.
void erro_png(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void aviso_png(png_structp, png_const_charp) {}

void ler_png(png_structp png, png_bytep destino, png_size_t n) {
    auto* leitura = static_cast<LeituraPng*>(png_get_io_ptr(png));
    if (n > leitura->bytes.size() - leitura->posicao) png_error(png, "truncated file");
    std::memcpy(destino, leitura->bytes.data() + leitura->posicao, n);
    leitura->posicao += n;
}

struct Leitor {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Leitor() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

int orientacao_png(png_structp png, png_infop info) {
    png_uint_32 n = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &n, &exif) == 0 || exif == nullptr) return 1;
    return orientacao_exif({exif, n});
}

// The colour space the chunks declare, in the order PNG gives them weight: an
// embedded profile, then the sRGB chunk (nothing to do), then gamma with
// chromaticities. Read after png_read_update_info, for the pixels as they come out.
std::optional<ConversaoSrgb> conversao_png(png_structp png, png_infop info, Pixels pixels) {
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp nome = nullptr;
        int compressao = 0;
        png_bytep perfil = nullptr;
        png_uint_32 tamanho = 0;
        if (png_get_iCCP(png, info, &nome, &compressao, &perfil, &tamanho) && perfil)
            return ConversaoSrgb::de_perfil({perfil, tamanho}, pixels);
        return std::nullopt;
    }
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return std::nullopt;
    double gama = 0.0;
    if (!png_get_valid(png, info, PNG_INFO_gAMA) || !png_get_gAMA(png, info, &gama))
        return std::nullopt;
    std::optional<Cromaticidades> cromaticidades;
    Cromaticidades c{};
    if (png_get_valid(png, info, PNG_INFO_cHRM) &&
        png_get_cHRM(png, info, &c.branco_x, &c.branco_y, &c.vermelho_x, &c.vermelho_y, &c.verde_x,
                     &c.verde_y, &c.azul_x, &c.azul_y))
        cromaticidades = c;
    return ConversaoSrgb::de_gama(gama, cromaticidades, pixels);
}

// Everything libpng may longjmp out of lives here; objects with destructors
// belong to the caller. Returns false on a libpng error.
bool ler_png_c(Leitor& l, LeituraPng& leitura, const std::string& nome, int maior_lado_alvo,
               std::vector<png_bytep>& linhas, std::optional<DestinoLinhas>& destino,
               std::optional<ConversaoSrgb>& conversao, ImagemDecodificada& resultado) {
    if (setjmp(png_jmpbuf(l.png))) return false;
    png_set_read_fn(l.png, &leitura, ler_png);
    png_read_info(l.png, l.info);
    png_uint_32 largura = 0, altura = 0;
    int profundidade = 0, tipo = 0, entrelacamento = 0;
    png_get_IHDR(l.png, l.info, &largura, &altura, &profundidade, &tipo, &entrelacamento, nullptr,
                 nullptr);
    verificar_limite(nome, largura, altura);

    const bool alfa =
        (tipo & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(l.png, l.info, PNG_INFO_tRNS);
    const bool cinza = (tipo & PNG_COLOR_MASK_COLOR) == 0;
    png_set_expand(l.png);
    if (profundidade == 16) png_set_scale_16(l.png);
    if (cinza && alfa) png_set_gray_to_rgb(l.png);  // grey + alpha becomes RGBA
    const int passagens = png_set_interlace_handling(l.png);
    png_read_update_info(l.png, l.info);

    const int canais = png_get_channels(l.png, l.info);
    const Canais tipo_saida =
        canais == 1 ? Canais::Cinza : (canais == 3 ? Canais::RGB : Canais::RGBA);
    if (canais == 2 || canais > 4) png_error(l.png, "unexpected channel layout");
    const int w = static_cast<int>(largura), h = static_cast<int>(altura);
    conversao = conversao_png(
        l.png, l.info, canais == 1 ? Pixels::Cinza : (canais == 3 ? Pixels::RGB : Pixels::RGBA));
    if (passagens == 1 && entrelacamento == PNG_INTERLACE_NONE) {
        // one row at a time, in sRGB before it is reduced
        destino.emplace(w, h, tipo_saida, maior_lado_alvo);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* linha = destino->linha();
            png_read_row(l.png, linha, nullptr);
            if (conversao) conversao->converter(linha, linha, static_cast<std::size_t>(w));
            destino->pronta();
        }
    } else {
        // the interlaced passes fill the whole image in turn
        destino.emplace(w, h, tipo_saida, 0);
        linhas.resize(altura);
        for (int y = 0; y < h; ++y) {
            linhas[static_cast<std::size_t>(y)] = destino->linha();
            destino->pronta();
        }
        png_read_image(l.png, linhas.data());
        if (conversao)
            for (png_bytep linha : linhas)
                conversao->converter(linha, linha, static_cast<std::size_t>(w));
    }
    resultado = destino->concluir(orientacao_png(l.png, l.info));
    leitura.imagem_completa = true;
    png_read_end(l.png, l.info);  // an eXIf chunk may follow the image data
    resultado.orientacao = orientacao_png(l.png, l.info);
    return true;
}

}  // namespace

ImagemDecodificada decodificar_png(std::span<const std::uint8_t> bytes, const std::string& nome,
                                   int maior_lado_alvo) {
    ImagemDecodificada resultado;
    std::vector<png_bytep> linhas;
    std::optional<DestinoLinhas> destino;
    std::optional<ConversaoSrgb> conversao;
    LeituraPng leitura;
    leitura.bytes = bytes;
    Leitor l;
    l.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &leitura, erro_png, aviso_png);
    if (!l.png) throw std::bad_alloc();
    l.info = png_create_info_struct(l.png);
    if (!l.info) throw std::bad_alloc();
    if (!ler_png_c(l, leitura, nome, maior_lado_alvo, linhas, destino, conversao, resultado)) {
        // A damaged tail after complete image data (a missing IEND…) loses nothing.
        if (leitura.imagem_completa) return resultado;
        throw Erro(CodigoErro::imagem_invalida, nome + ": PNG corrompido ou incompleto");
    }
    return resultado;
}

TamanhoImagem tamanho_png(std::span<const std::uint8_t> inicio, const std::string& nome) {
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
    if (inicio.size() < 24 || std::memcmp(inicio.data() + 12, "IHDR", 4) != 0) {
        throw Erro(CodigoErro::imagem_invalida, nome + ": PNG sem cabeçalho IHDR");
    }
    auto u32 = [&](std::size_t p) {
        return (std::uint32_t{inicio[p]} << 24) | (std::uint32_t{inicio[p + 1]} << 16) |
               (std::uint32_t{inicio[p + 2]} << 8) | inicio[p + 3];
    };
    const std::uint32_t largura = u32(16), altura = u32(20);
    if (largura == 0 || altura == 0 || largura > 0x7FFFFFFF || altura > 0x7FFFFFFF) {
        throw Erro(CodigoErro::imagem_invalida, nome + ": PNG com tamanho inválido");
    }
    return {static_cast<int>(largura), static_cast<int>(altura)};
}

}  // namespace orvela::detalhe
