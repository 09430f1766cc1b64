#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/marca_dagua_interno.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/cache_lru.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

namespace {

// ---------------------------------------------------------------------------
// Text: UTF-8, upper case and the reduction to ASCII.

// White space as Unicode text handling counts it.
bool e_espaco(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

struct FaixaMaiuscula {
    char32_t inicio, fim;
    int passo;
    int delta;
};
struct MaiusculaLonga {
    char32_t codigo;
    const char* utf8;
};
struct TrechoAscii {
    char32_t inicio;
    std::string_view letras;
};
struct AsciiLongo {
    char32_t codigo;
    const char* ascii;
};

// The tables below come from the Unicode 14 character data, for the Latin, Greek
// and Cyrillic letters, general punctuation, letter-like symbols, number forms,
// enclosed alphanumerics, Latin ligatures and the full-width forms (the ASCII
// full-width range U+FF01..U+FF5E is handled by arithmetic instead).
// Upper-case runs: code points inicio..fim (every `passo`) map to code point + delta.
constexpr FaixaMaiuscula FAIXAS_MAIUSCULAS[] = {
    {0x00B5, 0x00B5, 1, 743}, {0x00E0, 0x00F6, 1, -32},   {0x00F8, 0x00FE, 1, -32},
    {0x00FF, 0x00FF, 1, 121}, {0x0101, 0x012F, 2, -1},    {0x0131, 0x0131, 1, -232},
    {0x0133, 0x0137, 2, -1},  {0x013A, 0x0148, 2, -1},    {0x014B, 0x0177, 2, -1},
    {0x017A, 0x017E, 2, -1},  {0x017F, 0x017F, 1, -300},  {0x0180, 0x0180, 1, 195},
    {0x0183, 0x0185, 2, -1},  {0x0188, 0x0188, 1, -1},    {0x018C, 0x018C, 1, -1},
    {0x0192, 0x0192, 1, -1},  {0x0195, 0x0195, 1, 97},    {0x0199, 0x0199, 1, -1},
    {0x019A, 0x019A, 1, 163}, {0x019E, 0x019E, 1, 130},   {0x01A1, 0x01A5, 2, -1},
    {0x01A8, 0x01A8, 1, -1},  {0x01AD, 0x01AD, 1, -1},    {0x01B0, 0x01B0, 1, -1},
    {0x01B4, 0x01B6, 2, -1},  {0x01B9, 0x01B9, 1, -1},    {0x01BD, 0x01BD, 1, -1},
    {0x01BF, 0x01BF, 1, 56},  {0x01C5, 0x01C5, 1, -1},    {0x01C6, 0x01C6, 1, -2},
    {0x01C8, 0x01C8, 1, -1},  {0x01C9, 0x01C9, 1, -2},    {0x01CB, 0x01CB, 1, -1},
    {0x01CC, 0x01CC, 1, -2},  {0x01CE, 0x01DC, 2, -1},    {0x01DD, 0x01DD, 1, -79},
    {0x01DF, 0x01EF, 2, -1},  {0x01F2, 0x01F2, 1, -1},    {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1},  {0x01F9, 0x021F, 2, -1},    {0x0223, 0x0233, 2, -1},
    {0x023C, 0x023C, 1, -1},  {0x023F, 0x0240, 1, 10815}, {0x0242, 0x0242, 1, -1},
    {0x0247, 0x024F, 2, -1},  {0x0371, 0x0373, 2, -1},    {0x0377, 0x0377, 1, -1},
    {0x037B, 0x037D, 1, 130}, {0x03AC, 0x03AC, 1, -38},   {0x03AD, 0x03AF, 1, -37},
    {0x03B1, 0x03C1, 1, -32}, {0x03C2, 0x03C2, 1, -31},   {0x03C3, 0x03CB, 1, -32},
    {0x03CC, 0x03CC, 1, -64}, {0x03CD, 0x03CE, 1, -63},   {0x03D0, 0x03D0, 1, -62},
    {0x03D1, 0x03D1, 1, -57}, {0x03D5, 0x03D5, 1, -47},   {0x03D6, 0x03D6, 1, -54},
    {0x03D7, 0x03D7, 1, -8},  {0x03D9, 0x03EF, 2, -1},    {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80}, {0x03F2, 0x03F2, 1, 7},     {0x03F3, 0x03F3, 1, -116},
    {0x03F5, 0x03F5, 1, -96}, {0x03F8, 0x03F8, 1, -1},    {0x03FB, 0x03FB, 1, -1},
    {0x0430, 0x044F, 1, -32}, {0x0450, 0x045F, 1, -80},   {0x0461, 0x0481, 2, -1},
    {0x048B, 0x04BF, 2, -1},  {0x04C2, 0x04CE, 2, -1},    {0x04CF, 0x04CF, 1, -15},
    {0x04D1, 0x052F, 2, -1},  {0x1E01, 0x1E95, 2, -1},    {0x1E9B, 0x1E9B, 1, -59},
    {0x1EA1, 0x1EFF, 2, -1},  {0x214E, 0x214E, 1, -28},   {0x2170, 0x217F, 1, -16},
    {0x2184, 0x2184, 1, -1},  {0x24D0, 0x24E9, 1, -26},   {0xFF41, 0xFF5A, 1, -32},
};
// Upper-case forms longer than one code point (UTF-8).
constexpr MaiusculaLonga MAIUSCULAS_LONGAS[] = {
    {0x00DF, "SS"},
    {0x0149, "\u02BCN"},
    {0x01F0, "J\u030C"},
    {0x0390, "\u0399\u0308\u0301"},
    {0x03B0, "\u03A5\u0308\u0301"},
    {0x1E96, "H\u0331"},
    {0x1E97, "T\u0308"},
    {0x1E98, "W\u030A"},
    {0x1E99, "Y\u030A"},
    {0x1E9A, "A\u02BE"},
    {0xFB00, "FF"},
    {0xFB01, "FI"},
    {0xFB02, "FL"},
    {0xFB03, "FFI"},
    {0xFB04, "FFL"},
    {0xFB05, "ST"},
    {0xFB06, "ST"},
};
// One ASCII letter per code point from `inicio` on; '~' marks a code point without one.
constexpr TrechoAscii TRECHOS_ASCII[] = {
    {0x00A0, " "},
    {0x00A8, " ~a"},
    {0x00AF, " ~~23 ~~~ 1o"},
    {0x00C0, "AAAAAA~CEEEEIIII~NOOOOO~~UUUUY~~aaaaaa~ceeeeiiii~nooooo~~uuuuy~y"},
    {0x0100, "AaAaAaCcCcCcCcDd~~EeEeEeEeEeGgGgGgGgHh~~IiIiIiIiI~~~JjKk~LlLlLlL"},
    {0x0140, "l~~NnNnNnn~~OoOoOo~~RrRrRrSsSsSsSsTtTt~~UuUuUuUuUuUuWwYyYZzZzZzs"},
    {0x01A0, "Oo"},
    {0x01AF, "Uu"},
    {0x01CD, "AaIiOoUuUuUuUuUu~AaAa"},
    {0x01E6, "GgKkOoOo~~j~~~Gg~~NnAa"},
    {0x0200, "AaAaEeEeIiIiOoOoRrRrUuUuSsTt~~Hh"},
    {0x0226, "AaEeOoOoOoOoYy"},
    {0x037A, " ~~~;"},
    {0x0384, "  "},
    {0x1E00, "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"},
    {0x1E40, "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"},
    {0x1E80, "WwWwWwWwWwXxXxYyZzZzZzhtwyas"},
    {0x1EA0, "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEeEeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOo"},
    {0x1EE0, "OoOoUuUuUuUuUuUuUuYyYyYyYy"},
    {0x2000, "           "},
    {0x2017, " "},
    {0x2024, "."},
    {0x202F, " "},
    {0x203E, " "},
    {0x205F, " "},
    {0x2070, "0i~~456789+~=()n0123456789+~=()~aeox~hklmnpst"},
    {0x2102, "CC"},
    {0x2109, "FgHHHh~IILl~N~~~PQRRR"},
    {0x2124, "Z~~~Z~KABC~eEF~Mo"},
    {0x2139, "i"},
    {0x2145, "Ddeij"},
    {0x215F, "1I~~~V"},
    {0x2169, "X~~LCDMi~~~v"},
    {0x2179, "x~~lcdm"},
    {0x2460, "123456789"},
    {0x24B6, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0"},
    {0xFFE3, " "},
};
constexpr char SEM_ASCII = '~';
// ASCII residues longer than one letter.
constexpr AsciiLongo ASCII_LONGOS[] = {
    {0x00BC, "14"},   {0x00BD, "12"},   {0x00BE, "34"},   {0x0132, "IJ"},   {0x0133, "ij"},
    {0x01C4, "DZ"},   {0x01C5, "Dz"},   {0x01C6, "dz"},   {0x01C7, "LJ"},   {0x01C8, "Lj"},
    {0x01C9, "lj"},   {0x01CA, "NJ"},   {0x01CB, "Nj"},   {0x01CC, "nj"},   {0x01F1, "DZ"},
    {0x01F2, "Dz"},   {0x01F3, "dz"},   {0x2025, ".."},   {0x2026, "..."},  {0x203C, "!!"},
    {0x2047, "??"},   {0x2048, "?!"},   {0x2049, "!?"},   {0x20A8, "Rs"},   {0x2100, "a/c"},
    {0x2101, "a/s"},  {0x2105, "c/o"},  {0x2106, "c/u"},  {0x2116, "No"},   {0x2120, "SM"},
    {0x2121, "TEL"},  {0x2122, "TM"},   {0x213B, "FAX"},  {0x2150, "17"},   {0x2151, "19"},
    {0x2152, "110"},  {0x2153, "13"},   {0x2154, "23"},   {0x2155, "15"},   {0x2156, "25"},
    {0x2157, "35"},   {0x2158, "45"},   {0x2159, "16"},   {0x215A, "56"},   {0x215B, "18"},
    {0x215C, "38"},   {0x215D, "58"},   {0x215E, "78"},   {0x2161, "II"},   {0x2162, "III"},
    {0x2163, "IV"},   {0x2165, "VI"},   {0x2166, "VII"},  {0x2167, "VIII"}, {0x2168, "IX"},
    {0x216A, "XI"},   {0x216B, "XII"},  {0x2171, "ii"},   {0x2172, "iii"},  {0x2173, "iv"},
    {0x2175, "vi"},   {0x2176, "vii"},  {0x2177, "viii"}, {0x2178, "ix"},   {0x217A, "xi"},
    {0x217B, "xii"},  {0x2189, "03"},   {0x2469, "10"},   {0x246A, "11"},   {0x246B, "12"},
    {0x246C, "13"},   {0x246D, "14"},   {0x246E, "15"},   {0x246F, "16"},   {0x2470, "17"},
    {0x2471, "18"},   {0x2472, "19"},   {0x2473, "20"},   {0x2474, "(1)"},  {0x2475, "(2)"},
    {0x2476, "(3)"},  {0x2477, "(4)"},  {0x2478, "(5)"},  {0x2479, "(6)"},  {0x247A, "(7)"},
    {0x247B, "(8)"},  {0x247C, "(9)"},  {0x247D, "(10)"}, {0x247E, "(11)"}, {0x247F, "(12)"},
    {0x2480, "(13)"}, {0x2481, "(14)"}, {0x2482, "(15)"}, {0x2483, "(16)"}, {0x2484, "(17)"},
    {0x2485, "(18)"}, {0x2486, "(19)"}, {0x2487, "(20)"}, {0x2488, "1."},   {0x2489, "2."},
    {0x248A, "3."},   {0x248B, "4."},   {0x248C, "5."},   {0x248D, "6."},   {0x248E, "7."},
    {0x248F, "8."},   {0x2490, "9."},   {0x2491, "10."},  {0x2492, "11."},  {0x2493, "12."},
    {0x2494, "13."},  {0x2495, "14."},  {0x2496, "15."},  {0x2497, "16."},  {0x2498, "17."},
    {0x2499, "18."},  {0x249A, "19."},  {0x249B, "20."},  {0x249C, "(a)"},  {0x249D, "(b)"},
    {0x249E, "(c)"},  {0x249F, "(d)"},  {0x24A0, "(e)"},  {0x24A1, "(f)"},  {0x24A2, "(g)"},
    {0x24A3, "(h)"},  {0x24A4, "(i)"},  {0x24A5, "(j)"},  {0x24A6, "(k)"},  {0x24A7, "(l)"},
    {0x24A8, "(m)"},  {0x24A9, "(n)"},  {0x24AA, "(o)"},  {0x24AB, "(p)"},  {0x24AC, "(q)"},
    {0x24AD, "(r)"},  {0x24AE, "(s)"},  {0x24AF, "(t)"},  {0x24B0, "(u)"},  {0x24B1, "(v)"},
    {0x24B2, "(w)"},  {0x24B3, "(x)"},  {0x24B4, "(y)"},  {0x24B5, "(z)"},  {0xFB00, "ff"},
    {0xFB01, "fi"},   {0xFB02, "fl"},   {0xFB03, "ffi"},  {0xFB04, "ffl"},  {0xFB05, "st"},
    {0xFB06, "st"},
};

// Full upper-case mapping of one code point, appended as UTF-8.
void acrescentar_maiuscula(std::string& saida, char32_t c) {
    if (c >= 'a' && c <= 'z') {
        saida += static_cast<char>(c - 32);
        return;
    }
    if (c < 0x80) {
        saida += static_cast<char>(c);
        return;
    }
    for (const auto& longa : MAIUSCULAS_LONGAS)
        if (longa.codigo == c) {
            saida += longa.utf8;
            return;
        }
    for (const auto& faixa : FAIXAS_MAIUSCULAS)
        if (c >= faixa.inicio && c <= faixa.fim && (c - faixa.inicio) % faixa.passo == 0) {
            anexar_utf8(saida, static_cast<char32_t>(static_cast<int>(c) + faixa.delta));
            return;
        }
    anexar_utf8(saida, c);
}

// What is left of one code point after compatibility decomposition once the
// non-ASCII characters are dropped.
std::string_view resto_ascii(char32_t c, char& uma_letra) {
    if (c < 0x80) {
        uma_letra = static_cast<char>(c);
        return {&uma_letra, 1};
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
        uma_letra = static_cast<char>(c - 0xFEE0);
        return {&uma_letra, 1};
    }
    for (const auto& longo : ASCII_LONGOS)
        if (longo.codigo == c) return longo.ascii;
    for (const auto& trecho : TRECHOS_ASCII)
        if (c >= trecho.inicio && c < trecho.inicio + trecho.letras.size()) {
            const char letra = trecho.letras[c - trecho.inicio];
            if (letra == SEM_ASCII) return {};
            uma_letra = letra;
            return {&uma_letra, 1};
        }
    return {};
}

// ---------------------------------------------------------------------------
// Images.

Imagem como_rgba(const Imagem& imagem) {
    return imagem.canais() == Canais::RGBA ? imagem.clonar() : converter(imagem, Canais::RGBA);
}

// RGBA with its colour multiplied by its alpha (and back), so that resampling
// does not bleed the colour of transparent pixels into visible ones.
void pre_multiplicar(Imagem& rgba) {
    const std::size_t n = static_cast<std::size_t>(rgba.largura()) * rgba.altura();
    std::uint8_t* p = rgba.dados();
    for (std::size_t i = 0; i < n; ++i, p += 4)
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] * p[3] + 127) / 255);
}

void des_pre_multiplicar(Imagem& rgba) {
    const std::size_t n = static_cast<std::size_t>(rgba.largura()) * rgba.altura();
    std::uint8_t* p = rgba.dados();
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        const int a = p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (p[k] * 255 + a / 2) / a));
    }
}

// The bounding box [x0, x1) × [y0, y1) of the non-zero alpha; empty when none.
struct Caixa {
    int x0, y0, x1, y1;
    bool vazia() const { return x0 >= x1 || y0 >= y1; }
};

Caixa caixa_do_alfa(const Imagem& rgba) {
    Caixa c{rgba.largura(), rgba.altura(), 0, 0};
    for (int y = 0; y < rgba.altura(); ++y) {
        const std::uint8_t* p = rgba.linha(y);
        for (int x = 0; x < rgba.largura(); ++x)
            if (p[4 * x + 3] != 0) {
                c.x0 = std::min(c.x0, x);
                c.x1 = std::max(c.x1, x + 1);
                c.y0 = std::min(c.y0, y);
                c.y1 = std::max(c.y1, y + 1);
            }
    }
    return c;
}

Imagem recortar(const Imagem& imagem, const Caixa& c) {
    Imagem saida(c.x1 - c.x0, c.y1 - c.y0, imagem.canais());
    for (int y = c.y0; y < c.y1; ++y)
        std::copy_n(imagem.pixel(c.x0, y), saida.passo(), saida.linha(y - c.y0));
    return saida;
}

// The first file called `nome` in `pasta` or below it: the folder's own files
// first, then its sub-folders by name, depth first; links to folders are skipped.
std::optional<std::filesystem::path> procurar_em(const std::filesystem::path& pasta,
                                                 const std::filesystem::path& nome) {
    std::error_code erro;
    const auto candidato = pasta / nome;
    if (std::filesystem::is_regular_file(candidato, erro)) return candidato;

    std::vector<std::filesystem::path> subpastas;
    std::filesystem::directory_iterator it(
        pasta, std::filesystem::directory_options::skip_permission_denied, erro);
    for (const std::filesystem::directory_iterator fim; !erro && it != fim; it.increment(erro)) {
        std::error_code erro_entrada;
        if (it->is_symlink(erro_entrada)) continue;
        if (it->is_directory(erro_entrada)) subpastas.push_back(it->path());
    }
    std::sort(subpastas.begin(), subpastas.end());
    for (const auto& subpasta : subpastas)
        if (auto achado = procurar_em(subpasta, nome)) return achado;
    return std::nullopt;
}

// The dark edge's blur radius as a share of the stamped mark's width.
constexpr double RAIO_SOMBRA_MARCA = 0.004;

// One pass of a box blur of radius r along rows (passo 1) or columns (passo = width).
void caixa_movel(const std::vector<float>& origem, std::vector<float>& destino, int linhas, int n,
                 std::size_t passo_linha, std::size_t passo, int r) {
    const float escala = 1.0f / static_cast<float>(2 * r + 1);
    for (int l = 0; l < linhas; ++l) {
        const std::size_t base = static_cast<std::size_t>(l) * passo_linha;
        const auto em = [&](int i) { return (i < 0 || i >= n) ? 0.0f : origem[base + i * passo]; };
        float soma = 0.0f;
        for (int i = -r; i <= r; ++i) soma += em(i);
        for (int i = 0; i < n; ++i) {
            destino[base + i * passo] = soma * escala;
            soma += em(i + r + 1) - em(i - r);
        }
    }
}

// Two box blurs each way: close to a Gaussian of about 1.15 r.
std::vector<float> desfocar(const std::vector<float>& plano, int w, int h, int r) {
    std::vector<float> a = plano, b(plano.size());
    for (int vez = 0; vez < 2; ++vez) {
        caixa_movel(a, b, h, w, static_cast<std::size_t>(w), 1, r);
        caixa_movel(b, a, w, h, 1, static_cast<std::size_t>(w), r);
    }
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Labels and fonts.

std::string rotulo_marca_dagua(std::string_view texto) {
    std::string rotulo;
    bool espaco_pendente = false;
    for (const char32_t c : decodificar_utf8(texto)) {
        if (e_espaco(c)) {
            espaco_pendente = !rotulo.empty();
            continue;
        }
        if (espaco_pendente) rotulo += ' ';
        espaco_pendente = false;
        acrescentar_maiuscula(rotulo, c);
    }
    return rotulo.empty() ? std::string(TEXTO_MARCA_DAGUA_PADRAO) : rotulo;
}

std::string reduzir_ascii(std::string_view texto) {
    std::string saida;
    char letra = 0;
    for (const char32_t c : decodificar_utf8(texto)) saida += resto_ascii(c, letra);
    return saida;
}

std::optional<std::filesystem::path> procurar_fonte_recursiva(
    std::string_view nome, const std::vector<std::filesystem::path>& pastas) {
    const std::filesystem::path arquivo{std::string(nome)};
    if (arquivo.empty()) return std::nullopt;
    if (arquivo.has_parent_path()) {
        std::error_code erro;
        if (std::filesystem::is_regular_file(arquivo, erro)) return arquivo;
        return std::nullopt;
    }
    for (const auto& pasta : pastas)
        if (auto achado = procurar_em(pasta, arquivo)) return achado;
    return std::nullopt;
}

FonteMarcaDagua fonte_marca_dagua(const std::vector<std::filesystem::path>& pastas) {
    for (const auto nome : FONTES_MARCA_DAGUA)
        if (auto arquivo = procurar_fonte_recursiva(nome, pastas))
            if (auto fonte = FonteRaster::abrir(*arquivo, TAMANHO_FONTE_MARCA_DAGUA))
                return FonteMarcaDagua{std::move(*fonte), *arquivo};
    return FonteMarcaDagua{FonteRaster::padrao(TAMANHO_FONTE_MARCA_DAGUA), std::nullopt};
}

// ---------------------------------------------------------------------------
// Logos.

Imagem ler_logo(const std::filesystem::path& caminho, LogosLidos* lidos) {
    std::string chave;
    // by path, size and modification time: an edited file is read again
    if (const auto impressao = lidos ? impressao_arquivo(caminho) : std::nullopt) {
        std::error_code erro;
        chave = std::filesystem::absolute(caminho, erro).string() + "|" +
                std::to_string(impressao->tamanho) + "|" + std::to_string(impressao->modificado_ns);
        if (const auto lido = lidos->buscar(chave)) return (*lido)->clonar();
    }
    ImagemDecodificada lido = decodificar_arquivo(caminho.string(), LADO_MAXIMO_LOGO);
    // A JPEG comes from its DCT scale somewhat above the side.
    Imagem logo =
        redimensionar(orientar(std::move(lido.imagem), lido.orientacao), LADO_MAXIMO_LOGO);
    if (!chave.empty()) {
        const std::size_t bytes = logo.passo() * static_cast<std::size_t>(logo.altura());
        lidos->guardar(chave, std::make_shared<const Imagem>(logo.clonar()), bytes);
    }
    return logo;
}

Imagem carregar_logo(const std::filesystem::path& caminho, LogosLidos* lidos) {
    Imagem logo = como_rgba(ler_logo(caminho, lidos));
    const std::size_t n = static_cast<std::size_t>(logo.largura()) * logo.altura();
    std::uint8_t* p = logo.dados();

    bool transparente = false;
    for (std::size_t i = 0; i < n && !transparente; ++i) transparente = p[4 * i + 3] < 255;
    if (!transparente) {
        // No transparency at all (a JPEG on white): the alpha comes from the
        // brightness, white transparent, black opaque, mid-tones ×1.6.
        const Imagem cinza = converter(logo, Canais::Cinza);
        const std::uint8_t* g = cinza.dados();
        for (std::size_t i = 0; i < n; ++i)
            p[4 * i + 3] = static_cast<std::uint8_t>(std::min(255, 16 * (255 - g[i]) / 10));
    }

    const Caixa caixa = caixa_do_alfa(logo);
    if (caixa.vazia()) return logo;
    if (caixa.x0 == 0 && caixa.y0 == 0 && caixa.x1 == logo.largura() && caixa.y1 == logo.altura())
        return logo;
    return recortar(logo, caixa);
}

namespace {

// Relative luminance of an sRGB colour (0..1), as contrast ratios measure it.
double luminancia(int r, int g, int b) {
    const auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

}  // namespace

Imagem logo_bicolor(const Imagem& logo, std::array<int, 3> fundo) {
    Imagem saida = como_rgba(logo);
    const double l_fundo = luminancia(fundo[0], fundo[1], fundo[2]);
    // Many logos have a handful of colours: each is judged once.
    std::unordered_map<std::uint32_t, bool> erguer;
    const std::size_t n = static_cast<std::size_t>(saida.largura()) * saida.altura();
    std::uint8_t* p = saida.dados();
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        const std::uint32_t cor = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        auto [it, nova] = erguer.try_emplace(cor, false);
        if (nova) {
            const double l = luminancia(p[0], p[1], p[2]);
            const double contraste = (std::max(l, l_fundo) + 0.05) / (std::min(l, l_fundo) + 0.05);
            const int croma = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            // a colour is the brand's and holds on until it truly disappears (a navy
            // keeps its blue on a black cover); black, greys and dull tones need a
            // clear contrast to be read
            it->second = contraste < (croma >= 40 ? 1.2 : 3.0);
        }
        if (it->second) p[0] = p[1] = p[2] = 255;
    }
    return saida;
}

Imagem logo_branco(const Imagem& logo) {
    Imagem saida = como_rgba(logo);
    const std::size_t n = static_cast<std::size_t>(saida.largura()) * saida.altura();
    std::uint8_t* p = saida.dados();
    for (std::size_t i = 0; i < n; ++i, p += 4) p[0] = p[1] = p[2] = 255;
    return saida;
}

// ---------------------------------------------------------------------------
// Watermarks.

Imagem marca_textual(std::string_view texto) { return marca_textual(texto, pastas_de_fontes()); }

Imagem marca_textual(std::string_view texto, const std::vector<std::filesystem::path>& pastas) {
    const FonteMarcaDagua escolha = fonte_marca_dagua(pastas);
    std::string rotulo = rotulo_marca_dagua(texto);
    if (!escolha.arquivo) {
        // The built-in font is drawn with plain ASCII. A label with nothing left
        // (a text in a non-Latin script) would leave the proof unmarked, so the
        // default text stands in.
        rotulo = reduzir_ascii(rotulo);
        if (std::all_of(rotulo.begin(), rotulo.end(), [](char c) { return c == ' '; }))
            rotulo = reduzir_ascii(TEXTO_MARCA_DAGUA_PADRAO);
    }

    constexpr int MARGEM_X = 44, MARGEM_Y = 24, CONTORNO = 1;
    const CaixaTexto caixa = escolha.fonte.medir(rotulo, CONTORNO);
    const int largura = std::max(1, caixa.direita - caixa.esquerda + 2 * MARGEM_X);
    const int altura = std::max(1, caixa.base - caixa.topo + 2 * MARGEM_Y);

    Imagem marca(largura, altura, Canais::RGBA);
    std::uint8_t* p = marca.dados();
    for (std::size_t i = 0; i < static_cast<std::size_t>(largura) * altura; ++i, p += 4) {
        p[0] = p[1] = p[2] = 255;
        p[3] = 0;
    }
    escolha.fonte.desenhar(marca, MARGEM_X - caixa.esquerda, MARGEM_Y - caixa.topo, rotulo,
                           {255, 255, 255}, 1.0, CONTORNO);
    return marca;
}

Imagem aplicar_marca_dagua(Imagem imagem, const Imagem& logo_alvo, double largura_relativa,
                           double opacidade) {
    // A proof must never come out unmarked by accident, and a value that is not
    // a number must never reach the conversions to whole pixels below.
    if (!std::isfinite(opacidade) || !std::isfinite(largura_relativa))
        throw ErroContrato("opacidade e largura da marca d'água devem ser finitas");
    if (opacidade <= 0.0) return imagem;
    if (logo_alvo.vazia()) throw ErroContrato("imagem da marca d'água vazia");
    Imagem foto =
        imagem.canais() == Canais::RGB ? std::move(imagem) : converter(imagem, Canais::RGB);
    if (foto.vazia()) return foto;

    const int W = foto.largura(), H = foto.altura();
    const int mw = logo_alvo.largura(), mh = logo_alvo.altura();
    // Bounded before rounding, so that the pixel counts always fit an int: beyond 16
    // photograph widths nearly all of it would be clipped anyway, and any height
    // above 0.6 × H is replaced below.
    int w = std::max(1, arredondar(std::min(W * largura_relativa, 16.0 * W)));
    int h = std::max(1, arredondar(std::min(static_cast<double>(mh) * w / mw, 0.6 * H + 1.0)));
    if (h > 0.6 * H) {
        h = std::max(1, arredondar(0.6 * H));
        w = std::max(1, arredondar(static_cast<double>(mw) * h / mh));
    }

    Imagem marca = como_rgba(logo_alvo);
    pre_multiplicar(marca);
    marca = reamostrar(marca, w, h, Filtro::Lanczos3);
    des_pre_multiplicar(marca);

    // A soft dark edge around the mark, under it: white alone vanishes on bright
    // photographs, the edge alone on dark ones; together the mark reads on every tone.
    const int raio = std::max(1, arredondar(w * RAIO_SOMBRA_MARCA));
    const int folga = 2 * raio;
    const int sw = w + 2 * folga, sh = h + 2 * folga;
    std::vector<float> alfa(static_cast<std::size_t>(sw) * sh, 0.0f);
    for (int my = 0; my < h; ++my)
        for (int mx = 0; mx < w; ++mx)
            alfa[static_cast<std::size_t>(my + folga) * sw + mx + folga] =
                marca.pixel(mx, my)[3] / 255.0f;
    const std::vector<float> sombra = desfocar(alfa, sw, sh, raio);
    const double forca_sombra = std::min(1.0, opacidade);

    const int x0 = dividir_piso(W - w, 2), y0 = dividir_piso(H - h, 2);
    for (int sy = 0; sy < sh; ++sy) {
        const int y = y0 - folga + sy;
        if (y < 0 || y >= H) continue;
        for (int sx = 0; sx < sw; ++sx) {
            const int x = x0 - folga + sx;
            if (x < 0 || x >= W) continue;
            const std::size_t i = static_cast<std::size_t>(sy) * sw + sx;
            std::uint8_t* p = foto.pixel(x, y);
            // the edge: strongest just outside the strokes, nothing inside them
            const double escuro = forca_sombra * std::min(1.0, 2.0 * sombra[i]) * (1.0 - alfa[i]);
            if (escuro > 0.0)
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1.0 - escuro)));
            const int mx = sx - folga, my = sy - folga;
            if (mx < 0 || mx >= w || my < 0 || my >= h) continue;
            const std::uint8_t* m = marca.pixel(mx, my);
            // bounded before rounding: an opacity above 1 saturates instead of overflowing
            const int a = arredondar(std::min(m[3] * opacidade, 255.0));
            if (a == 0) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>((m[k] * a + p[k] * (255 - a) + 127) / 255);
        }
    }
    return foto;
}

}  // namespace orvela
