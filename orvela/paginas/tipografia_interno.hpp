#pragma once
// Pieces of the typography, seen by the document and the tests.
#include "orvela/paginas/tipografia.hpp"

namespace orvela {

// Leading characters of a photo code that must stay visible in a shortened code.
inline constexpr int PREFIXO_IDENTIFICAVEL = 18;

// Code point → WinAnsiEncoding byte, or nothing when WinAnsi lacks the character.
std::optional<unsigned char> codigo_winansi(char32_t codigo);
struct LegendaEncaixada {
    std::string texto;
    double tamanho;
    double entreletra;
    bool operator==(const LegendaEncaixada&) const = default;
};

// Fits a photo code under its photograph: smaller, tighter type before any of the
// code's first 18 characters is lost.
LegendaEncaixada encaixar_legenda_na_foto(const Tipografia& tipo, std::string_view texto,
                                           double largura, double tamanho_base);

}  // namespace orvela
