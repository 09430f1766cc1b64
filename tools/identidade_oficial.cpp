/*
 * Turns one fixed artwork file into a square PNG symbol and a multi-size ICO, and a finished
 * symbol into icon theme PNGs. The artwork's bytes are checked against a digest and decoded; the
 * extent of the brand pink then places an ellipse that becomes the alpha channel, and the result
 * is centred on a square canvas and reduced. Every icon size is resampled straight from the
 * symbol, not from the next larger size. For the symbol and ICO, both outputs are fully encoded in
 * memory before any folder or file is touched.
 */
#include "tools/identidade_oficial.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/resumos.hpp"

namespace orvela::ferramentas {

namespace fs = std::filesystem;

// Compared as text with the result of sha256_hex, so it must stay in the same lower-case form. The
// header's extern declaration gives this const external linkage.
const std::string_view SHA256_DA_ARTE_OFICIAL =
    "112d3be2d8b7a76adb70f8faebe2536aaac6494ad19a1fbc1491399b2db6e6f2";

namespace {

void gravar_bytes(const fs::path& arquivo, const std::vector<std::uint8_t>& bytes) {
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (saida)
        saida.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
    // Closing here flushes the buffered bytes while the stream can still report a failure; the
    // destructor would swallow it. The test below thus covers opening, writing and closing at
    // once.
    if (saida) saida.close();
    if (!saida)
        throw Erro(CodigoErro::gravacao_falhou,
                   arquivo.string() + ": não foi possível gravar o arquivo");
}

void criar_pasta_de(const fs::path& arquivo) {
    const fs::path pasta = arquivo.parent_path();
    // A bare file name such as "icone.ico" has no parent path, so there is no folder to create.
    if (pasta.empty()) return;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec)
        throw Erro(CodigoErro::gravacao_falhou,
                   pasta.string() + ": não foi possível criar a pasta");
}

std::uint8_t limitar(double v) {
    // Clamping comes before the cast because converting an out-of-range double to an 8-bit integer
    // is undefined.
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Resamples RGBA with premultiplied colour, so that the colour under transparent
// pixels (the artwork's white, the canvas's black) never bleeds into the edges.
Imagem reamostrar_rgba(const Imagem& arte, int largura, int altura) {
    Imagem pre(arte.largura(), arte.altura(), Canais::RGBA);
    const std::size_t n = static_cast<std::size_t>(arte.largura()) * arte.altura();
    const std::uint8_t* e = arte.dados();
    std::uint8_t* s = pre.dados();
    for (std::size_t i = 0; i < n; ++i, e += 4, s += 4) {
        const int a = e[3];
        // Adding 127 rounds to the nearest value instead of truncating: colour 200 at alpha 130
        // gives 26127 / 255 = 102, where plain division would give 101.
        for (int c = 0; c < 3; ++c) s[c] = static_cast<std::uint8_t>((e[c] * a + 127) / 255);
        s[3] = e[3];
    }
    Imagem saida = reamostrar(pre, largura, altura, Filtro::Lanczos3);
    const std::size_t m = static_cast<std::size_t>(largura) * altura;
    std::uint8_t* p = saida.dados();
    for (std::size_t i = 0; i < m; ++i, p += 4) {
        const int a = p[3];
        // Undoes the premultiplication. Channels are filtered and rounded separately, so a colour
        // can end up above its alpha: 102 at alpha 100 gives 260.1, held to 255. Zero alpha has no
        // colour to recover and would divide by zero, so it becomes black.
        for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : limitar(std::min(255.0, p[c] * 255.0 / a));
    }
    return saida;
}

bool eh_rosa_da_identidade(const std::uint8_t* rgb) {
    // Each channel is tested on its own, bounds included: red 210 to 226, green 58 to 74, blue 93
    // to 109.
    return std::abs(rgb[0] - ROSA_DA_IDENTIDADE.r) <= TOLERANCIA_DO_ROSA &&
           std::abs(rgb[1] - ROSA_DA_IDENTIDADE.g) <= TOLERANCIA_DO_ROSA &&
           std::abs(rgb[2] - ROSA_DA_IDENTIDADE.b) <= TOLERANCIA_DO_ROSA;
}

// 255 inside the ellipse inscribed in the inclusive pixel rectangle
// (x0, y0)–(x1, y1), 0 elsewhere; a pixel is inside when its centre is.
Imagem mascara_eliptica(int largura, int altura, int x0, int y0, int x1, int y1) {
    Imagem mascara(largura, altura, Canais::Cinza, true);
    // An inset larger than the rectangle inverts it; the mask then stays all zero, and the
    // divisions by the half-height below are never reached with zero.
    if (x1 < x0 || y1 < y0) return mascara;
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    // The + 1 counts both end pixels: columns 0 to 5 give centre 2.5 and half-width 3.
    const double a = (x1 - x0 + 1) / 2.0, b = (y1 - y0 + 1) / 2.0;
    for (int y = std::max(0, y0); y <= std::min(altura - 1, y1); ++y) {
        const double dy = (y - cy) / b;
        const double resto = 1.0 - dy * dy;
        if (resto < 0.0) continue;
        const double meia = a * std::sqrt(resto);
        std::uint8_t* linha = mascara.linha(y);
        for (int x = std::max(0, x0); x <= std::min(largura - 1, x1); ++x)
            if (std::abs(x - cx) <= meia) linha[x] = 255;
    }
    return mascara;
}

void escrever_u16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, and low byte first within each half, as ICO requires: 0x12345678 becomes 78 56
// 34 12.
void escrever_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    escrever_u16(b, v & 0xFFFF);
    escrever_u16(b, v >> 16);
}

}  // namespace

PixelRect limites_do_rosa(const Imagem& imagem) {
    const Imagem rgb = converter(imagem, Canais::RGB);
    // Starting values lie outside the image on the opposite sides, so the first match sets all
    // four; x1 remains -1 only when nothing matched.
    int x0 = rgb.largura(), y0 = rgb.altura(), x1 = -1, y1 = -1;
    for (int y = 0; y < rgb.altura(); ++y) {
        const std::uint8_t* p = rgb.linha(y);
        for (int x = 0; x < rgb.largura(); ++x, p += 3) {
            if (!eh_rosa_da_identidade(p)) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0)
        throw Erro(CodigoErro::valor_invalido,
                   "A fonte oficial não contém a silhueta rosa esperada.");
    // The corners are inclusive, hence the + 1: a single match at (5, 7) gives a 1 × 1 rectangle.
    return {x0, y0, x1 + 1 - x0, y1 + 1 - y0};
}

Imagem derivar_simbolo(const Imagem& arte) {
    Imagem rgba = converter(arte, Canais::RGBA);
    // Measured before enlarging, because the Lanczos filter would mix the pink with its neighbours
    // at the edges.
    const PixelRect limites = limites_do_rosa(rgba);

    // Working scale: the artwork three times larger, clipped to the ellipse
    // inscribed in the pink bounds inset by two source pixels. The monogram is open
    // to the artwork's edges, so the outline is this convex silhouette, never a
    // flood fill of the white around it.
    const int s = SUPERAMOSTRAGEM;
    Imagem trabalho = reamostrar(rgba, rgba.largura() * s, rgba.altura() * s, Filtro::Lanczos3);
    rgba = Imagem();
    const int recuo = 2 * s;
    // The final - 1 suits the mask's inclusive corners. Pink in columns 10 to 109 gives working
    // columns 36 to 323, which is 288 = 3 × (100 - 4).
    const Imagem mascara = mascara_eliptica(
        trabalho.largura(), trabalho.altura(), s * limites.x + recuo, s * limites.y + recuo,
        s * limites.right() - recuo - 1, s * limites.bottom() - recuo - 1);
    for (int y = 0; y < trabalho.altura(); ++y) {
        std::uint8_t* p = trabalho.linha(y);
        const std::uint8_t* m = mascara.linha(y);
        // The mask replaces the artwork's own alpha and is strictly 0 or 255; the later reductions
        // turn its hard steps into smooth edges.
        for (int x = 0; x < trabalho.largura(); ++x) p[4 * x + 3] = m[x];
    }

    // Master canvas at the working scale with a transparent safe margin.
    const int lado_mestre = LADO_DO_SIMBOLO * s;
    // With the present constants, 3072 × 0.04 = 122.88 rounds to 123, leaving 2826 usable pixels.
    const int margem = static_cast<int>(std::nearbyint(lado_mestre * MARGEM_DE_SEGURANCA));
    const int util = lado_mestre - 2 * margem;
    // The smaller ratio fits the whole artwork frame, not just the ellipse, and keeps its
    // proportions: a 3000 × 1500 artwork becomes 2826 × 1413.
    const double escala = std::min(static_cast<double>(util) / trabalho.largura(),
                                   static_cast<double>(util) / trabalho.altura());
    const int largura =
        std::clamp(static_cast<int>(std::nearbyint(trabalho.largura() * escala)), 1, util);
    const int altura =
        std::clamp(static_cast<int>(std::nearbyint(trabalho.altura() * escala)), 1, util);
    const Imagem ajustada = reamostrar_rgba(trabalho, largura, altura);
    trabalho = Imagem();

    // Over a fully transparent canvas the composite is the scaled image itself.
    Imagem mestre(lado_mestre, lado_mestre, Canais::RGBA, true);
    // Integer division puts an odd spare pixel at the right or bottom: a height of 1413 leaves 829
    // rows above and 830 below.
    const int ox = (lado_mestre - largura) / 2, oy = (lado_mestre - altura) / 2;
    for (int y = 0; y < altura; ++y)
        std::copy_n(ajustada.linha(y), ajustada.passo(), mestre.pixel(ox, oy + y));

    return reamostrar_rgba(mestre, LADO_DO_SIMBOLO, LADO_DO_SIMBOLO);
}

Imagem reduzir_simbolo(const Imagem& simbolo, int lado) {
    return reamostrar_rgba(simbolo, lado, lado);
}

std::vector<std::uint8_t> codificar_ico(const Imagem& simbolo, std::span<const int> lados) {
    // The images are encoded first because the directory, which precedes them in the file, needs
    // their sizes.
    std::vector<std::vector<std::uint8_t>> entradas;
    for (const int lado : lados)
        entradas.push_back(codificar_png(reduzir_simbolo(simbolo, lado), 9));
    std::vector<std::uint8_t> ico;
    escrever_u16(ico, 0);  // reserved
    escrever_u16(ico, 1);  // type: icon
    escrever_u16(ico, static_cast<unsigned>(lados.size()));
    // Offsets count from the start of the file, past the 6-byte header and 16 bytes per directory
    // entry: nine sizes put the first image at 150.
    std::uint32_t deslocamento = static_cast<std::uint32_t>(6 + 16 * lados.size());
    for (std::size_t i = 0; i < lados.size(); ++i) {
        const int lado = lados[i];
        ico.push_back(static_cast<std::uint8_t>(lado >= 256 ? 0 : lado));  // width
        ico.push_back(static_cast<std::uint8_t>(lado >= 256 ? 0 : lado));  // height
        ico.push_back(0);                                                  // palette size
        ico.push_back(0);                                                  // reserved
        escrever_u16(ico, 1);                                              // colour planes
        escrever_u16(ico, 32);                                             // bits per pixel
        escrever_u32(ico, static_cast<std::uint32_t>(entradas[i].size()));
        escrever_u32(ico, deslocamento);
        deslocamento += static_cast<std::uint32_t>(entradas[i].size());
    }
    // Must follow the directory's order, or the offsets already written would point at the wrong
    // images.
    for (const auto& entrada : entradas) ico.insert(ico.end(), entrada.begin(), entrada.end());
    return ico;
}

void gerar_identidade_oficial(const fs::path& arte, const fs::path& simbolo,
                              const fs::path& icone) {
    const std::vector<std::uint8_t> bytes = ler_arquivo(arte, arte.string());
    // The digest is taken from the same buffer that is decoded below, so a later change to the
    // file on disk has no effect.
    if (sha256_hex(bytes.data(), bytes.size()) != SHA256_DA_ARTE_OFICIAL)
        throw Erro(CodigoErro::valor_invalido,
                   "A fonte do símbolo Orvela não corresponde ao arquivo autorizado.");

    std::vector<std::uint8_t> png, ico;
    {
        const Imagem derivado =
            derivar_simbolo(decodificar_bytes(bytes, arte.filename().string()).imagem);
        png = codificar_png(derivado, 9);
        ico = codificar_ico(derivado, LADOS_DO_ICONE);
    }

    // Both folders are created before either file, so a failure to create the icon's folder leaves
    // the symbol unwritten.
    criar_pasta_de(simbolo);
    criar_pasta_de(icone);
    gravar_bytes(simbolo, png);
    gravar_bytes(icone, ico);
}

void gerar_icones_do_tema(const fs::path& simbolo, const fs::path& pasta) {
    // The resampler steps four bytes per pixel, so a PNG stored with other channels must become
    // RGBA first.
    const Imagem rgba = converter(decodificar_arquivo(simbolo.string()).imagem, Canais::RGBA);
    // Sizes are written one at a time; an error stops the loop and leaves the earlier files in
    // place.
    for (const int lado : LADOS_DO_TEMA) {
        const std::string tamanho = std::to_string(lado) + "x" + std::to_string(lado);
        const fs::path arquivo = pasta / tamanho / "apps" / "orvela.png";
        criar_pasta_de(arquivo);
        gravar_bytes(arquivo, codificar_png(reduzir_simbolo(rgba, lado), 9));
    }
}

}  // namespace orvela::ferramentas
