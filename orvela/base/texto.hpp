#pragma once
// Small text helpers shared by the whole system: trimming and UTF-8.
#include <string>
#include <string_view>

namespace orvela {

// The text without surrounding white space.
std::string aparado(std::string_view texto);

// UTF-8 → code points. A malformed, overlong or surrogate sequence becomes one
// U+FFFD, so hostile text never stops the drawing of a page.
std::u32string decodificar_utf8(std::string_view texto);

// Appends one code point as UTF-8.
void anexar_utf8(std::string& destino, char32_t c);
// Code points → UTF-8.
std::string para_utf8(std::u32string_view texto);

}  // namespace orvela
