#pragma once
// The typed values of a plan: the document mode and a page's narrative role.
// Text exists only where a value enters or leaves the engine (command line,
// project file, desk): `nome` gives the stored text, `*_de_nome` reads it back.
#include <array>
#include <optional>
#include <string_view>

namespace orvela {

// A proof carries the burnt-in watermark and the photo codes; a photobook is clean.
enum class Modo { prova, fotolivro };

inline constexpr std::array<Modo, 2> MODOS{Modo::prova, Modo::fotolivro};

// "prova" or "fotolivro".
constexpr std::string_view nome(Modo modo) { return modo == Modo::prova ? "prova" : "fotolivro"; }
constexpr std::optional<Modo> modo_de_nome(std::string_view texto) {
    for (const Modo modo : MODOS)
        if (nome(modo) == texto) return modo;
    return std::nullopt;
}

// The narrative role of a page. `narrativa` is the older name of a sequence beat,
// still read from saved plans; `capa` marks the desk's cover entry, never a page
// of a plan.
enum class PapelPagina { abertura, sequencia, narrativa, pausa, fechamento, capa };

inline constexpr std::array<PapelPagina, 6> PAPEIS_DE_PAGINA{
    PapelPagina::abertura, PapelPagina::sequencia,  PapelPagina::narrativa,
    PapelPagina::pausa,    PapelPagina::fechamento, PapelPagina::capa};

// The stored text: "opening", "sequence", "narrative", "pause", "ending", "cover".
constexpr std::string_view nome(PapelPagina papel) {
    switch (papel) {
        case PapelPagina::abertura: return "opening";
        case PapelPagina::sequencia: return "sequence";
        case PapelPagina::narrativa: return "narrative";
        case PapelPagina::pausa: return "pause";
        case PapelPagina::fechamento: return "ending";
        case PapelPagina::capa: return "cover";
    }
    return "";
}
constexpr std::optional<PapelPagina> papel_de_nome(std::string_view texto) {
    for (const PapelPagina papel : PAPEIS_DE_PAGINA)
        if (nome(papel) == texto) return papel;
    return std::nullopt;
}

}  // namespace orvela
