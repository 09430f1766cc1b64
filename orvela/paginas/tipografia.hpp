#pragma once
// All PDF text goes through one Tipografia: it serves the four font roles, each
// with the system font file found for it or, failing that, the matching PDF
// base-14 font; it measures text, shortens it with "…" to fit a width, and writes
// it with tracking and left, centred or right alignment.
//
// Text stays extractable: file fonts are embedded as Type0/Identity-H CID fonts
// with a ToUnicode map and written as glyph ids (the document keeps only the
// glyphs written when it saves); base-14 fonts are WinAnsi-encoded and written as
// WinAnsi bytes.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/texto/modelagem.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// The four font roles, in the order a Tipografia is given their fonts.
enum class PapelTipografico { serif, serif_italico, sans, sans_medio };

inline constexpr std::array<PapelTipografico, 4> PAPEIS_TIPOGRAFICOS{
    PapelTipografico::serif, PapelTipografico::serif_italico, PapelTipografico::sans,
    PapelTipografico::sans_medio};

// The resource name of a role's font in each page. It is written into every PDF,
// so these names must never change.
constexpr std::string_view nome_recurso(PapelTipografico papel) {
    switch (papel) {
        case PapelTipografico::serif: return "orvSerif";
        case PapelTipografico::serif_italico: return "orvSerifIt";
        case PapelTipografico::sans: return "orvSans";
        case PapelTipografico::sans_medio: return "orvSansM";
    }
    return "orvSans";
}

// Where a written line stands relative to its x: starting, centred or ending there.
enum class Alinhamento { esquerda, centro, direita };

class Tipografia {
public:
    // The four roles of this system (SERIF, SERIF_ITALICO, SANS, SANS_MEDIO). Without a
    // context, the Tipografia makes its own; documents it writes into must share it.
    explicit Tipografia(pdf::ContextoPtr ctx = nullptr);
    // The roles given, in the order serif, serif italic, sans, sans medium.
    explicit Tipografia(const std::array<Fonte, 4>& papeis, pdf::ContextoPtr ctx = nullptr);

    Tipografia(const Tipografia&) = delete;
    Tipografia& operator=(const Tipografia&) = delete;
    Tipografia(Tipografia&&) = default;
    Tipografia& operator=(Tipografia&&) = default;

    const pdf::ContextoPtr& contexto() const { return ctx_; }

    // True when at least one role is served by a font file.
    bool usando_fontes_do_sistema() const;
    // The file serving a role, or nothing when it falls back to base-14.
    std::optional<std::filesystem::path> arquivo(PapelTipografico fonte) const;
    // The font name text refers to: the resource name for a file-served role, the
    // base-14 short name ("tiro", "tiit", "helv", "hebo") otherwise.
    const std::string& nome_escrita(PapelTipografico fonte) const;

    // Width in points: advances at the size plus `entreletra` between characters
    // (never after the last one).
    double largura(std::string_view texto_, PapelTipografico fonte, double tamanho,
                   double entreletra = 0.0) const;
    // The text, or as much of it as fits followed by "…" ("…" alone at worst).
    std::string encaixar(std::string_view texto_, PapelTipografico fonte, double tamanho,
                         double limite, double entreletra = 0.0) const;
    // Writes the text with its baseline at y (top-down points), aligned on x. A role's
    // font joins a page's resources with the first text written in it; text whose
    // box (width by size, up from the baseline) leaves the page is not written.
    // Tracked text is one text object with character spacing, marked with its
    // actual text so that readers extract words.
    void escrever(pdf::PaginaPdf& pagina, double x, double y, std::string_view texto_,
                  PapelTipografico fonte, double tamanho, const Cor& cor, double entreletra = 0.0,
                  Alinhamento alinhamento = Alinhamento::esquerda) const;
    // Cover text, set in a font file of its own (a cover style's, or a role's) and
    // shaped with HarfBuzz: right-to-left runs in reading order, joined scripts
    // joined; what the file lacks comes from the reserve fonts (fontes_de_reserva).
    // Each font is embedded under a resource name of its own, and the line carries
    // its actual text for copy and search. Returns the characters no font could
    // draw (left out). `entreletra` goes between characters.
    std::u32string escrever_modelado(pdf::PaginaPdf& pagina, double x, double y,
                                     std::string_view texto_, const std::filesystem::path& arquivo,
                                     double tamanho, const Cor& cor, double entreletra = 0.0,
                                     Alinhamento alinhamento = Alinhamento::esquerda) const;
    // Width of that text, shaped, in points.
    double largura_modelada(std::string_view texto_, const std::filesystem::path& arquivo,
                            double tamanho, double entreletra = 0.0) const;
    // The characters of that text that no font could draw.
    std::u32string sem_desenho(std::string_view texto_, const std::filesystem::path& arquivo) const;

private:
    struct Glifo {
        int id;         // glyph id in the font
        double avanco;  // advance in units of the font size
    };
    struct Papel {
        std::string nome_recurso;
        std::string nome_escrita;
        std::optional<std::filesystem::path> arquivo;
        pdf::Fonte fonte;
        bool do_arquivo = false;
        std::unordered_map<char32_t, Glifo> glifos;  // measuring cache
    };

    Papel& papel(PapelTipografico fonte) const;
    Papel* papel_do_arquivo(const std::filesystem::path& arquivo) const;
    const Modelador& modelador(const std::filesystem::path& arquivo) const;
    double largura(Papel& p, const std::u32string& texto, double tamanho, double entreletra) const;
    void escrever_em(pdf::PaginaPdf& pagina, Papel& p, double inicio, double y,
                     const std::u32string& texto, double tamanho, const Cor& cor,
                     double entreletra) const;
    const Glifo& glifo(Papel& p, char32_t codigo) const;
    // The character a role actually draws for a code point (base-14 roles draw "?"
    // for what WinAnsi lacks).
    char32_t desenhado(const Papel& p, char32_t codigo) const;
    void garantir_fonte(pdf::PaginaPdf& pagina, const Papel& p) const;

    pdf::ContextoPtr ctx_;
    mutable std::array<Papel, 4> papeis_;
    // Font files beyond the roles, by path; an unloadable one is remembered as absent.
    mutable std::map<std::filesystem::path, std::optional<Papel>> extras_;
    // Shapers by font file, each with the reserve fonts behind it.
    mutable std::map<std::filesystem::path, Modelador> modeladores_;
};

// Fonts of wide coverage that cover text falls back to, character by character,
// for what its own font lacks (Arabic, Hebrew, Greek, symbols): those found in the
// font folders, in order, looked up once per process.
const std::vector<std::filesystem::path>& fontes_de_reserva();

}  // namespace orvela
