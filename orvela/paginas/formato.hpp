#pragma once
// The book's format: the shape and size of its pages. A4 landscape is the default
// and the book every layout was drawn for; photo labs print a few fixed formats
// (square, landscape, portrait, in centimetres), and a photographer may name any
// other width × height within what albums are made in. Inside the program a format
// is whole millimetres; text exists only where it enters or leaves (`nome`,
// `formato_de_nome`).
//
// Every page size of the book comes from `tamanho_da_pagina` of its format.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orvela/paginas/tema.hpp"

namespace orvela {

struct FormatoLivro {
    int largura_mm = 297;
    int altura_mm = 210;
    bool operator==(const FormatoLivro&) const = default;
};

inline constexpr FormatoLivro FORMATO_A4_PAISAGEM{297, 210};
inline constexpr std::string_view NOME_A4_PAISAGEM = "a4-paisagem";

// The formats offered by name, in the order they are presented: A4 landscape, then
// the album formats labs print (squares, landscapes, portrait).
inline constexpr std::array<std::pair<std::string_view, FormatoLivro>, 7> FORMATOS_LIVRO{{
    {NOME_A4_PAISAGEM, FORMATO_A4_PAISAGEM},
    {"30x30", {300, 300}},
    {"25x25", {250, 250}},
    {"20x20", {200, 200}},
    {"30x20", {300, 200}},
    {"40x30", {400, 300}},
    {"20x30", {200, 300}},
}};

// A custom format's sides: from a pocket album (10 cm) to the largest lay-flat
// books (45 cm); no side more than twice the other, since no page layout reads on a
// strip. At 300 ppi the largest spread is then some 10 700 × 5 400 pixels.
inline constexpr int LADO_MINIMO_FORMATO_MM = 100;
inline constexpr int LADO_MAXIMO_FORMATO_MM = 450;

// "a4-paisagem" for A4 landscape; otherwise width "x" height in centimetres, with a
// decimal comma when a side is not whole ("30x30", "21x29,7").
std::string nome(FormatoLivro formato);

// The format a text names: one of FORMATOS_LIVRO's names, or "LxA" in centimetres
// (at most one decimal, "." or ","; "x", "X" or "×" between the sides; spaces
// around them ignored) within the limits above. Absent for anything else.
std::optional<FormatoLivro> formato_de_nome(std::string_view texto);

// Whether a format is A4 landscape or within the limits above.
bool formato_valido(FormatoLivro formato);

// What a format may be, for messages: "a4-paisagem, 30x30, …, 20x30 ou LxA em
// centímetros (cada lado de 10 a 45, um no máximo o dobro do outro)".
std::string formatos_aceitos();

// The page of a format in PDF points (A4 landscape is exactly A4_PAISAGEM).
TamanhoPagina tamanho_da_pagina(FormatoLivro formato);

}  // namespace orvela
