#pragma once
// Small text helpers shared by the whole system: trimming, joining and UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

// The text without surrounding white space (as a view of it, or as a copy).
std::string_view aparar(std::string_view texto);
std::string aparado(std::string_view texto);

// The parts with `separador` between them.
std::string juntar(const std::vector<std::string>& partes, std::string_view separador);

// Reads one code point of strict UTF-8 at `i` (no overlong forms, no surrogates,
// nothing above U+10FFFF); returns its length in bytes, or 0 when the bytes there
// are not such a code point.
std::size_t ler_utf8(std::string_view texto, std::size_t i, char32_t& ponto);
// The text cut into one piece per code point; a byte that is not strict UTF-8 is a
// piece of its own, so nothing is ever dropped.
std::vector<std::string_view> caracteres_utf8(std::string_view texto);
// Offset of the first byte that breaks strict UTF-8, or npos when the text is valid.
std::size_t primeiro_byte_invalido_utf8(std::string_view texto);

// UTF-8 → code points. A malformed, overlong or surrogate sequence becomes one
// U+FFFD, so hostile text never stops the drawing of a page.
std::u32string decodificar_utf8(std::string_view texto);

// Control characters: C0 (U+0000–U+001F, tab and line breaks among them), DEL and
// C1 (U+0080–U+009F). They draw nothing and drive terminals (ESC, BEL): no text
// that reaches a PDF keeps them.
bool e_controle(char32_t c);
// The text without its control characters (bytes that are not UTF-8 stay).
std::string sem_controles(std::string_view texto);
// decodificar_utf8 of the text as it is printed: without control characters.
std::u32string decodificar_impresso(std::string_view texto);

// Appends one code point as UTF-8.
void anexar_utf8(std::string& destino, char32_t c);
// Code points → UTF-8.
std::string para_utf8(std::u32string_view texto);

}  // namespace orvela
