#pragma once
// Pieces of the typography, seen by the document and the tests.
#include "orvela/paginas/tipografia.hpp"

namespace orvela {

// Trailing characters of a photo code that stay visible in a shortened code:
// sessions are renamed with a common prefix, and the end tells the photos apart.
inline constexpr int FINAL_IDENTIFICAVEL = 8;

// Code point → WinAnsiEncoding byte, or nothing when WinAnsi lacks the character.
std::optional<unsigned char> codigo_winansi(char32_t codigo);
struct LegendaEncaixada {
    std::string texto;
    double tamanho;
    double entreletra;
    bool operator==(const LegendaEncaixada&) const = default;
};

// The text whole when it fits `limite` (no tracking); otherwise its start and end
// around "…", the end keeping half of the visible characters and never fewer than
// its last FINAL_IDENTIFICAVEL (kept even when they alone overflow).
std::string encurtar_no_meio(const Tipografia& tipo, std::string_view texto, PapelTipografico fonte,
                             double tamanho, double limite);

// Fits a photo code under its photograph: the first of the base size, 6.2, 5.4 and
// 4.8 pt (tracking 0.25, 0.2, 0.1, 0) at which the whole code fits; failing all,
// 4.8 pt shortened in the middle, so that codes of one session stay distinct.
LegendaEncaixada encaixar_legenda_na_foto(const Tipografia& tipo, std::string_view texto,
                                          double largura, double tamanho_base);

}  // namespace orvela
