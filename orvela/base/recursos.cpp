#include "orvela/base/recursos.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "orvela/base/arquivos.hpp"
#include "orvela/base/codecs.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/resumos.hpp"
#include "orvela/base/reamostragem.hpp"

namespace orvela {

namespace fs = std::filesystem;

// ---- asset folder ----

std::optional<fs::path> _pasta_do_executavel() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

fs::path _pasta_base(const std::optional<fs::path>& pasta_executavel) {
    if (pasta_executavel && !pasta_executavel->empty()) {
        std::error_code ec;
        if (fs::is_directory(*pasta_executavel / "assets", ec)) return *pasta_executavel;
    }
    return fs::path(ORVELA_SOURCE_DIR);
}

fs::path caminho(const fs::path& nome) {
    return _pasta_base(_pasta_do_executavel()) / "assets" / nome;
}

// ---- brand identity ----

const std::string_view _FONTE_OFICIAL_SHA256 =
    "112d3be2d8b7a76adb70f8faebe2536aaac6494ad19a1fbc1491399b2db6e6f2";

namespace {

void gravar_bytes(const fs::path& arquivo, const std::vector<std::uint8_t>& bytes) {
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (saida) saida.write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
    if (saida) saida.close();
    if (!saida) throw ErroArquivo(arquivo.string() + ": não foi possível gravar o arquivo");
}

void criar_pasta_de(const fs::path& arquivo) {
    const fs::path pasta = arquivo.parent_path();
    if (pasta.empty()) return;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) throw ErroArquivo(pasta.string() + ": não foi possível criar a pasta");
}

std::uint8_t limitar(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Resamples RGBA with premultiplied colour, so that the colour under transparent
// pixels (the artwork's white, the canvas's black) never bleeds into the edges.
Imagem reamostrar_rgba(const Imagem& fonte, int largura, int altura) {
    Imagem pre(fonte.largura(), fonte.altura(), Canais::RGBA);
    const std::size_t n = static_cast<std::size_t>(fonte.largura()) * fonte.altura();
    const std::uint8_t* e = fonte.dados();
    std::uint8_t* s = pre.dados();
    for (std::size_t i = 0; i < n; ++i, e += 4, s += 4) {
        const int a = e[3];
        for (int c = 0; c < 3; ++c) s[c] = static_cast<std::uint8_t>((e[c] * a + 127) / 255);
        s[3] = e[3];
    }
    Imagem saida = reamostrar(pre, largura, altura, Filtro::Lanczos3);
    const std::size_t m = static_cast<std::size_t>(largura) * altura;
    std::uint8_t* p = saida.dados();
    for (std::size_t i = 0; i < m; ++i, p += 4) {
        const int a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : limitar(std::min(255.0, p[c] * 255.0 / a));
    }
    return saida;
}

bool eh_rosa_da_marca(const std::uint8_t* rgb) {
    return std::abs(rgb[0] - _BRAND_RGB.r) <= _BRAND_TOLERANCE &&
           std::abs(rgb[1] - _BRAND_RGB.g) <= _BRAND_TOLERANCE &&
           std::abs(rgb[2] - _BRAND_RGB.b) <= _BRAND_TOLERANCE;
}

// 255 inside the ellipse inscribed in the inclusive pixel rectangle
// (x0, y0)–(x1, y1), 0 elsewhere; a pixel is inside when its centre is.
Imagem mascara_eliptica(int largura, int altura, int x0, int y0, int x1, int y1) {
    Imagem mascara(largura, altura, Canais::Cinza, true);
    if (x1 < x0 || y1 < y0) return mascara;
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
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

void escrever_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    escrever_u16(b, v & 0xFFFF);
    escrever_u16(b, v >> 16);
}

}  // namespace

LimitesMarca _brand_bounds(const Imagem& imagem) {
    const Imagem rgb = converter(imagem, Canais::RGB);
    int x0 = rgb.largura(), y0 = rgb.altura(), x1 = -1, y1 = -1;
    for (int y = 0; y < rgb.altura(); ++y) {
        const std::uint8_t* p = rgb.linha(y);
        for (int x = 0; x < rgb.largura(); ++x, p += 3) {
            if (!eh_rosa_da_marca(p)) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) throw ErroEntrada("A fonte oficial não contém a silhueta rosa esperada.");
    return {.esquerda = x0, .topo = y0, .direita = x1 + 1, .base = y1 + 1};
}

Imagem _derivar_simbolo(const Imagem& arte) {
    Imagem rgba = converter(arte, Canais::RGBA);
    const LimitesMarca limites = _brand_bounds(rgba);

    // Working scale: the artwork three times larger, clipped to the ellipse
    // inscribed in the pink bounds inset by two source pixels. The monogram is open
    // to the artwork's edges, so the outline is this convex silhouette, never a
    // flood fill of the white around it.
    const int s = _SUPERSAMPLING;
    Imagem trabalho = reamostrar(rgba, rgba.largura() * s, rgba.altura() * s, Filtro::Lanczos3);
    rgba = Imagem();
    const int recuo = 2 * s;
    const Imagem mascara = mascara_eliptica(
        trabalho.largura(), trabalho.altura(), s * limites.esquerda + recuo,
        s * limites.topo + recuo, s * limites.direita - recuo - 1, s * limites.base - recuo - 1);
    for (int y = 0; y < trabalho.altura(); ++y) {
        std::uint8_t* p = trabalho.linha(y);
        const std::uint8_t* m = mascara.linha(y);
        for (int x = 0; x < trabalho.largura(); ++x) p[4 * x + 3] = m[x];
    }

    // Master canvas at the working scale with a transparent safe margin.
    const int lado_mestre = _MASTER_SIZE * s;
    const int margem = static_cast<int>(std::nearbyint(lado_mestre * _SAFE_AREA));
    const int util = lado_mestre - 2 * margem;
    const double escala = std::min(static_cast<double>(util) / trabalho.largura(),
                                   static_cast<double>(util) / trabalho.altura());
    const int largura = std::clamp(static_cast<int>(std::nearbyint(trabalho.largura() * escala)), 1, util);
    const int altura = std::clamp(static_cast<int>(std::nearbyint(trabalho.altura() * escala)), 1, util);
    const Imagem ajustada = reamostrar_rgba(trabalho, largura, altura);
    trabalho = Imagem();

    // Over a fully transparent canvas the composite is the scaled image itself.
    Imagem mestre(lado_mestre, lado_mestre, Canais::RGBA, true);
    const int ox = (lado_mestre - largura) / 2, oy = (lado_mestre - altura) / 2;
    for (int y = 0; y < altura; ++y)
        std::copy_n(ajustada.linha(y), ajustada.passo(), mestre.pixel(ox, oy + y));

    return reamostrar_rgba(mestre, _MASTER_SIZE, _MASTER_SIZE);
}

std::vector<std::uint8_t> _codificar_ico(const Imagem& simbolo, std::span<const int> lados) {
    std::vector<std::vector<std::uint8_t>> entradas;
    for (const int lado : lados) {
        const Imagem reduzida = reamostrar_rgba(simbolo, lado, lado);
        entradas.push_back(codificar_png(reduzida, 9));
    }
    std::vector<std::uint8_t> ico;
    escrever_u16(ico, 0);  // reserved
    escrever_u16(ico, 1);  // type: icon
    escrever_u16(ico, static_cast<unsigned>(lados.size()));
    std::uint32_t deslocamento = static_cast<std::uint32_t>(6 + 16 * lados.size());
    for (std::size_t i = 0; i < lados.size(); ++i) {
        const int lado = lados[i];
        ico.push_back(static_cast<std::uint8_t>(lado >= 256 ? 0 : lado));  // width
        ico.push_back(static_cast<std::uint8_t>(lado >= 256 ? 0 : lado));  // height
        ico.push_back(0);                                                 // palette size
        ico.push_back(0);                                                 // reserved
        escrever_u16(ico, 1);                                             // colour planes
        escrever_u16(ico, 32);                                            // bits per pixel
        escrever_u32(ico, static_cast<std::uint32_t>(entradas[i].size()));
        escrever_u32(ico, deslocamento);
        deslocamento += static_cast<std::uint32_t>(entradas[i].size());
    }
    for (const auto& entrada : entradas) ico.insert(ico.end(), entrada.begin(), entrada.end());
    return ico;
}

void gerar_identidade_oficial(const fs::path& fonte, const fs::path& simbolo,
                              const fs::path& icone) {
    const std::vector<std::uint8_t> bytes = ler_arquivo(fonte, fonte.string());
    if (sha256_hex(bytes.data(), bytes.size()) != _FONTE_OFICIAL_SHA256)
        throw ErroEntrada("A fonte do símbolo Orvela não corresponde ao arquivo autorizado.");

    std::vector<std::uint8_t> png, ico;
    {
        const Imagem derivado =
            _derivar_simbolo(decodificar_bytes(bytes, fonte.filename().string()).imagem);
        png = codificar_png(derivado, 9);
        ico = _codificar_ico(derivado, _ICON_SIZES);
    }

    criar_pasta_de(simbolo);
    criar_pasta_de(icone);
    gravar_bytes(simbolo, png);
    gravar_bytes(icone, ico);
}

}  // namespace orvela
