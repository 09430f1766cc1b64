/*
 * Trims text and converts it between UTF-8 and code points. Decoding never fails: what cannot be
 * read becomes a replacement character and reading goes on. Encoding is built on anexar_utf8,
 * which para_utf8 calls for each code point.
 */
#include "orvela/base/texto.hpp"

#include <algorithm>

namespace orvela {

std::string aparado(std::string_view texto) {
    constexpr std::string_view brancos = " \t\n\r\f\v";
    const auto inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    const auto fim = texto.find_last_not_of(brancos);
    // `fim` is the index of the last character kept, hence the + 1: "  a b " gives inicio 2, fim 4
    // and three characters.
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

std::u32string decodificar_utf8(std::string_view texto) {
    std::u32string saida;
    // Enough for any input, as a code point takes at least one byte.
    saida.reserve(texto.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
    while (i < texto.size()) {
        const unsigned char b0 = byte(i);
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and
        // so is rejected as overlong.
        char32_t minimo = 0;
        if (b0 < 0x80) {
            saida += b0;
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, minimo = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, minimo = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, minimo = 0x10000;
        } else {
            saida += U'\uFFFD';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool valido = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= texto.size() || (byte(j) & 0xC0) != 0x80) {
                valido = false;
                break;
            }
            c = (c << 6) | (byte(j) & 0x3F);
        }
        if (!valido || c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            saida += U'\uFFFD';
            // A broken sequence resumes at the byte that broke it, so that byte is read on its
            // own: E2 41 gives U+FFFD and then "A". A well-formed one with a forbidden value is
            // skipped whole.
            i = valido ? j : std::max(j, i + 1);
            continue;
        }
        saida += c;
        i = j;
    }
    return saida;
}

void anexar_utf8(std::string& s, char32_t c) {
    // The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3 A9.
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string para_utf8(std::u32string_view texto) {
    std::string s;
    // Exact for ASCII only; other characters make the string grow.
    s.reserve(texto.size());
    for (char32_t c : texto) anexar_utf8(s, c);
    return s;
}

}  // namespace orvela
