#pragma once
// The visual identity of the PDF: palettes derived from one background colour
// (light backgrounds give dark text and vice versa), the three page backgrounds
// with secondary tones pushed to a guaranteed WCAG contrast, the four font roles
// with the system font files that serve them, and the page measures in points.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvela {

// An RGB colour, each component in 0..1.
struct Cor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    bool operator==(const Cor&) const = default;
};

inline constexpr std::string_view FUNDO_PADRAO = "#16161A";
inline constexpr Cor ACENTO_PADRAO{0.847, 0.251, 0.376};

// The page backgrounds a user may choose, as a typed value. Text exists only where
// one enters or leaves the engine (project file, desk settings).
enum class FundoPaginas { branco, cinza, preto };

// A page background: its name in files, its label in the desk, its colour.
struct FundoDePagina {
    FundoPaginas fundo;
    std::string_view nome;
    std::string_view rotulo;
    std::string_view hex;
};

// The page backgrounds in their order of presentation: the one list of them.
inline constexpr std::array<FundoDePagina, 3> PAGE_BACKGROUNDS{{
    {FundoPaginas::branco, "branco", "Branco", "#FFFFFF"},
    {FundoPaginas::cinza, "cinza", "Cinza", "#D2D2D2"},
    {FundoPaginas::preto, "preto", "Preto", "#111215"},
}};

constexpr const FundoDePagina& fundo_de(FundoPaginas fundo) {
    return PAGE_BACKGROUNDS[static_cast<std::size_t>(fundo)];
}
constexpr std::string_view nome(FundoPaginas fundo) { return fundo_de(fundo).nome; }
// The background of exactly that name.
constexpr std::optional<FundoPaginas> fundo_de_nome(std::string_view texto) {
    for (const FundoDePagina& f : PAGE_BACKGROUNDS)
        if (f.nome == texto) return f.fundo;
    return std::nullopt;
}

struct Paleta {
    Cor fundo;
    Cor texto;
    Cor apagado;  // captions, page numbers, running title, cover subtitle lines
    Cor filete;   // thin rules
    Cor moldura;  // hairline frame around photographs
    Cor acento;   // short rules, site address, cover label

    // Simple luminance of the background above 0.5.
    bool claro() const;
    // The background as three bytes, round(c × 255) with halves to even.
    std::array<int, 3> fundo_rgb() const;
    bool operator==(const Paleta&) const = default;
};

// "#RRGGBB" or "#RGB", surrounding white space and leading "#"s ignored; anything
// unusable (or an absent value) gives the colour of FUNDO_PADRAO. Never fails.
Cor ler_hex(std::optional<std::string_view> texto);
// The colour of a "#RRGGBB" or "#RGB" text (surrounding white space and leading
// "#"s ignored); nothing when the text is no such colour.
std::optional<Cor> cor_hex(std::string_view texto);
// "#" and six upper-case hexadecimal digits.
std::string escrever_hex(const Cor& cor);

// The cover palette: plain mixes of the background toward the text colour.
Paleta paleta(std::string_view fundo_hex = FUNDO_PADRAO, const Cor& acento = ACENTO_PADRAO);
// The page palette of a background, with contrast-guaranteed tones.
Paleta paleta_paginas(FundoPaginas fundo);

// ---------------------------------------------------------------------------
// Page measures, in PDF points.

struct TamanhoPagina {
    double largura;
    double altura;
};
inline constexpr TamanhoPagina A4{595.28, 841.89};
inline constexpr TamanhoPagina A4_PAISAGEM{841.89, 595.28};
inline constexpr double MARGEM_LATERAL = 40.0;
inline constexpr double TOPO_CABECALHO = 28.0;
inline constexpr double ALTURA_CABECALHO = 17.0;
inline constexpr double Y_FILETE_TOPO = 60.0;
inline constexpr double Y_CONTEUDO = 76.0;
inline constexpr double ALTURA_RODAPE = 40.0;
inline constexpr double VAO_X = 14.0;
inline constexpr double VAO_Y = 16.0;
inline constexpr double ALTURA_LEGENDA = 19.0;
inline constexpr double RESPIRO_CARTAO = 7.0;

// ---------------------------------------------------------------------------
// Fonts.

// A font role as found on this system: the file, when one exists, and the PDF
// base-14 font ("tiro", "tiit", "helv", "hebo") that stands in otherwise.
struct Fonte {
    std::optional<std::filesystem::path> arquivo;
    std::string embutida;
    bool operator==(const Fonte&) const = default;
};

// What a role looks for: file names in order of preference and its base-14 font.
struct PapelFonte {
    std::vector<std::string_view> arquivos;
    std::string_view embutida;
};
const PapelFonte& papel_serif();
const PapelFonte& papel_serif_italico();
const PapelFonte& papel_sans();
const PapelFonte& papel_sans_medio();

// This platform's font folders, in search order (WINDIR\Fonts on Windows; the
// macOS or Linux folders elsewhere, with the home folder expanded).
std::vector<std::filesystem::path> pastas_de_fontes();
// The first existing file: folders outrank names, and only files directly inside a
// folder count.
Fonte procurar_fonte(const PapelFonte& papel, const std::vector<std::filesystem::path>& pastas);

// The four roles, looked up once per process on first use.
const Fonte& SERIF();
const Fonte& SERIF_ITALICO();
const Fonte& SANS();
const Fonte& SANS_MEDIO();

}  // namespace orvela
