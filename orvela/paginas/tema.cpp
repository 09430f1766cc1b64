/*
 * Derives the PDF's colours from one background and finds the font files for its four type roles.
 * paleta chooses dark or light text by the background's plain luminance and mixes the other tones
 * at fixed shares; paleta_paginas keeps that background and text but searches for tones that reach
 * a set contrast. On the font side, procurar_fonte tries each role's names in the platform's
 * folders, and the results sit in one static that SERIF and its siblings return by reference.
 */
#include "orvela/paginas/tema.hpp"
#include "orvela/paginas/tema_interno.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

// round(c × 255) with halves to the even neighbour, kept inside a byte.
int byte_de(double c) {
    // 0.5 gives 127.5 and so 128, the even neighbour. A component above 1 or below 0 is clamped
    // before the cast, which keeps the digit lookup in escrever_hex inside its table.
    const double v = std::nearbyint(c * 255.0);  // default rounding: to nearest, ties to even
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

int valor_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool espaco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Undoes the sRGB curve, straight near black and a power above it: 0.5 becomes about 0.214.
// Contrast needs these linear values, while luminancia_simples weighs the stored ones, so the two
// luminances are not interchangeable.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminancia_relativa(const Cor& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

constexpr Cor TEXTO_CLARO{0.11, 0.11, 0.13};      // dark text on a light background
constexpr Cor TEXTO_ESCURO{0.925, 0.925, 0.945};  // light text on a dark background
constexpr int PASSOS_BUSCA = 32;

// Halves [0, 1] PASSOS_BUSCA times for the smallest t where mix(a, b, t) still has
// `minimo` contrast with `fundo`; returns that mix.
Cor buscar_contraste(const Cor& fundo, const Cor& a, const Cor& b, double minimo) {
    // `alto` is the passing end throughout: it starts at b, which both callers have already
    // checked, and moves only to mixes that pass. Returning it rather than the last midpoint keeps
    // the result from falling just short of `minimo`. After 32 halvings the interval is 2^-32
    // wide, far finer than a byte step of 1/255.
    double baixo = 0.0;
    double alto = 1.0;
    for (int i = 0; i < PASSOS_BUSCA; ++i) {
        const double meio = (baixo + alto) / 2.0;
        if (razao_de_contraste(misturar(a, b, meio), fundo) >= minimo)
            alto = meio;
        else
            baixo = meio;
    }
    return misturar(a, b, alto);
}

}  // namespace

bool Paleta::claro() const { return luminancia_simples(fundo) > 0.5; }

std::array<int, 3> Paleta::fundo_rgb() const {
    return {byte_de(fundo.r), byte_de(fundo.g), byte_de(fundo.b)};
}

// White space goes first and "#"s second, so "  ##1af " is read as "1af", while a space after the
// "#" stays and makes the text unusable. Three digits are doubled to "11aaff", giving 17, 170 and
// 255 over 255.
std::optional<Cor> cor_hex(std::string_view s) {
    while (!s.empty() && espaco(s.front())) s.remove_prefix(1);
    while (!s.empty() && espaco(s.back())) s.remove_suffix(1);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);

    std::string digitos(s);
    if (digitos.size() == 3) digitos = {s[0], s[0], s[1], s[1], s[2], s[2]};
    if (digitos.size() != 6) return std::nullopt;
    int bytes[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const int alto = valor_hex(digitos[2 * i]);
        const int baixo = valor_hex(digitos[2 * i + 1]);
        if (alto < 0 || baixo < 0) return std::nullopt;
        bytes[i] = alto * 16 + baixo;
    }
    return Cor{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0};
}

Cor ler_hex(std::optional<std::string_view> texto) {
    // These bytes repeat the text of FUNDO_PADRAO; change both together, or an unusable colour and
    // an omitted argument of paleta would give different backgrounds.
    const Cor padrao{0x16 / 255.0, 0x16 / 255.0, 0x1A / 255.0};  // FUNDO_PADRAO
    if (!texto) return padrao;
    return cor_hex(*texto).value_or(padrao);
}

std::string escrever_hex(const Cor& cor) {
    static constexpr char DIGITOS[] = "0123456789ABCDEF";
    std::string s = "#";
    for (double c : {cor.r, cor.g, cor.b}) {
        const int v = byte_de(c);
        s += DIGITOS[v / 16];
        s += DIGITOS[v % 16];
    }
    return s;
}

Cor misturar(const Cor& a, const Cor& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double luminancia_simples(const Cor& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The 0.05 keeps the divisor above zero, and the order of the arguments does not matter: equal
// colours give 1, white on black 1.05 / 0.05 = 21.
double razao_de_contraste(const Cor& a, const Cor& b) {
    const double la = luminancia_relativa(a);
    const double lb = luminancia_relativa(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Cor tom_com_contraste(const Cor& fundo, const Cor& texto, double minimo) {
    // The search assumes its far end passes; without this test it would quietly return `texto`
    // with too little contrast.
    if (razao_de_contraste(texto, fundo) < minimo)
        throw Erro(CodigoErro::valor_invalido, "A paleta não possui contraste suficiente.");
    return buscar_contraste(fundo, fundo, texto, minimo);
}

Cor acento_com_contraste(const Cor& fundo, const Cor& acento, const Cor& texto, double minimo) {
    // Unlike tom_com_contraste, lack of contrast does not throw here: an accent that passes is
    // untouched, and when even the text falls short the text itself is the answer.
    if (razao_de_contraste(acento, fundo) >= minimo) return acento;
    if (razao_de_contraste(texto, fundo) < minimo) return texto;
    return buscar_contraste(fundo, acento, texto, minimo);
}

// An unusable background text falls back through ler_hex. On white, the text component 0.11 makes
// `apagado` 1 - 0.89 × 0.70 = 0.377; nothing here measures contrast.
Paleta paleta(std::string_view fundo_hex, const Cor& acento) {
    const Cor fundo = ler_hex(fundo_hex);
    const bool claro = luminancia_simples(fundo) > 0.5;
    const Cor texto = claro ? TEXTO_CLARO : TEXTO_ESCURO;
    return Paleta{
        .fundo = fundo,
        .texto = texto,
        .apagado = misturar(fundo, texto, claro ? 0.70 : 0.62),
        .filete = misturar(fundo, texto, 0.11),
        .moldura = misturar(fundo, texto, 0.16),
        .acento = acento,
    };
}

Paleta paleta_paginas(FundoPaginas fundo) {
    const Paleta base = paleta(fundo_de(fundo).hex);
    return Paleta{
        .fundo = base.fundo,
        .texto = base.texto,
        .apagado = tom_com_contraste(base.fundo, base.texto, 4.5),
        .filete = tom_com_contraste(base.fundo, base.texto, 3.0),
        .moldura = tom_com_contraste(base.fundo, base.texto, 3.4),
        .acento = acento_com_contraste(base.fundo, ACENTO_PADRAO, base.texto, 4.5),
    };
}

// ---------------------------------------------------------------------------
// Fonts

const PapelFonte& papel_serif() {
    static const PapelFonte papel{
        {"constan.ttf", "georgia.ttf", "Georgia.ttf", "Times New Roman.ttf", "Baskerville.ttc",
         "DejaVuSerif.ttf", "LiberationSerif-Regular.ttf"},
        "tiro"};
    return papel;
}

const PapelFonte& papel_serif_italico() {
    static const PapelFonte papel{
        {"constani.ttf", "georgiai.ttf", "Georgia Italic.ttf", "Times New Roman Italic.ttf",
         "DejaVuSerif-Italic.ttf", "LiberationSerif-Italic.ttf"},
        "tiit"};
    return papel;
}

const PapelFonte& papel_sans() {
    static const PapelFonte papel{{"segoeuil.ttf", "segoeui.ttf", "Trebuchet MS.ttf", "Verdana.ttf",
                                   "Arial.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"},
                                  "helv"};
    return papel;
}

const PapelFonte& papel_sans_medio() {
    static const PapelFonte papel{
        {"seguisb.ttf", "segoeui.ttf", "Trebuchet MS Bold.ttf", "Verdana Bold.ttf",
         "Arial Bold.ttf", "DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"},
        "hebo"};
    return papel;
}

namespace {

// "~/x" with the home folder expanded; left as it is when HOME is not set.
std::filesystem::path expandir_casa(std::string_view caminho) {
    const char* casa = std::getenv("HOME");
    if (caminho.substr(0, 2) == "~/" && casa && *casa)
        return std::filesystem::path(casa) / std::string(caminho.substr(2));
    return std::filesystem::path(std::string(caminho));
}

}  // namespace

std::vector<std::filesystem::path> pastas_de_fontes() {
#if defined(_WIN32)
    const char* windir = std::getenv("WINDIR");
    const std::filesystem::path raiz = (windir && *windir) ? windir : "C:\\Windows";
    return {raiz / "Fonts"};
#elif defined(__APPLE__)
    return {"/System/Library/Fonts/Supplemental", "/System/Library/Fonts", "/Library/Fonts",
            expandir_casa("~/Library/Fonts")};
#else
    return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype", "/usr/share/fonts",
            "/usr/local/share/fonts", expandir_casa("~/.local/share/fonts")};
#endif
}

Fonte procurar_fonte(const PapelFonte& papel, const std::vector<std::filesystem::path>& pastas) {
    // The error_code overload turns a folder that cannot be read into "not found" instead of an
    // exception. `embutida` is filled in even when a file is found, so Tipografia can fall back on
    // it if the file fails to load.
    for (const auto& pasta : pastas) {
        for (const auto nome : papel.arquivos) {
            const auto caminho = pasta / std::string(nome);
            std::error_code erro;
            if (std::filesystem::exists(caminho, erro))
                return Fonte{.arquivo = caminho, .embutida = std::string(papel.embutida)};
        }
    }
    return Fonte{.arquivo = std::nullopt, .embutida = std::string(papel.embutida)};
}

namespace {

struct FontesDoSistema {
    Fonte serif, serif_italico, sans, sans_medio;
};

// One search serves all four roles for the life of the process: returned references stay valid,
// and a font installed later is not seen until a restart.
const FontesDoSistema& fontes_do_sistema() {
    static const FontesDoSistema fontes = [] {
        const auto pastas = pastas_de_fontes();
        return FontesDoSistema{
            procurar_fonte(papel_serif(), pastas), procurar_fonte(papel_serif_italico(), pastas),
            procurar_fonte(papel_sans(), pastas), procurar_fonte(papel_sans_medio(), pastas)};
    }();
    return fontes;
}

}  // namespace

const Fonte& SERIF() { return fontes_do_sistema().serif; }
const Fonte& SERIF_ITALICO() { return fontes_do_sistema().serif_italico; }
const Fonte& SANS() { return fontes_do_sistema().sans; }
const Fonte& SANS_MEDIO() { return fontes_do_sistema().sans_medio; }

}  // namespace orvela
