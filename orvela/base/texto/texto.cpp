/*
 * Trims, joins, checks, decodes and cleans UTF-8 text. There are two ways of reading it: ler_utf8
 * takes one character strictly and reports failure, leaving its callers to stop, split or keep the
 * byte, while decodificar_utf8 has its own loop and puts U+FFFD in place of what it cannot read.
 * Control characters are recognised by one test, applied to code points in both functions that
 * remove them.
 */
#include "orvela/base/texto/texto.hpp"

#include <algorithm>

namespace orvela {

// The result points into the caller's text and is valid only as long as that is; aparado below
// makes a copy.
std::string_view aparar(std::string_view texto) {
    constexpr std::string_view brancos = " \t\n\r\f\v";
    const auto inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    const auto fim = texto.find_last_not_of(brancos);
    return texto.substr(inicio, fim - inicio + 1);
}

std::string aparado(std::string_view texto) { return std::string(aparar(texto)); }

std::string juntar(const std::vector<std::string>& partes, std::string_view separador) {
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        // Empty parts keep their separators: "a", "" and "b" joined with "-" give "a--b".
        if (i) texto += separador;
        texto += partes[i];
    }
    return texto;
}

// Returns the number of bytes read, or 0 when no valid character starts at `i`, which must lie
// inside the text. After a 0, `ponto` may hold a partial value and must not be used.
std::size_t ler_utf8(std::string_view texto, std::size_t i, char32_t& ponto) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ponto = b0;
        return 1;
    }
    std::size_t extra = 0;
    unsigned char minimo = 0x80, maximo = 0xBF;  // range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        ponto = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        ponto = b0 & 0x0F;
        if (b0 == 0xE0) minimo = 0xA0;  // overlong
        if (b0 == 0xED) maximo = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        ponto = b0 & 0x07;
        if (b0 == 0xF0) minimo = 0x90;  // overlong
        if (b0 == 0xF4) maximo = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // fails before any of it is read.
    if (i + extra >= texto.size()) return 0;
    if (byte(i + 1) < minimo || byte(i + 1) > maximo) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Six bits per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        ponto = (ponto << 6) | (byte(i + k) & 0x3F);
    }
    return extra + 1;
}

std::size_t primeiro_byte_invalido_utf8(std::string_view texto) {
    char32_t ponto = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = ler_utf8(texto, i, ponto);
        // Stopping here also keeps the loop from standing still on a length of 0.
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::u32string decodificar_utf8(std::string_view texto) {
    std::u32string saida;
    saida.reserve(texto.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
    while (i < texto.size()) {
        const unsigned char b0 = byte(i);
        int extra = 0;
        char32_t c = 0;
        // Guards against overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and should
        // have taken one byte.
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
            // After F0 9F 41 reading resumes at 41, which survives as "A". ED A0 80 is complete
            // but a surrogate, so its three bytes give one U+FFFD.
            i = valido ? j : std::max(j, i + 1);
            continue;
        }
        saida += c;
        i = j;
    }
    return saida;
}

// Ranges are tried from the shortest form up, so the shortest encoding is written: U+20AC becomes
// E2 82 AC.
void anexar_utf8(std::string& s, char32_t c) {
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
    s.reserve(texto.size());
    for (char32_t c : texto) anexar_utf8(s, c);
    return s;
}

std::vector<std::string_view> caracteres_utf8(std::string_view texto) {
    std::vector<std::string_view> pedacos;
    char32_t ponto = 0;
    for (std::size_t i = 0; i < texto.size();) {
        // An invalid byte becomes a piece of its own, so the pieces put end to end always give
        // back the original text. They are views into it, not copies.
        const std::size_t n = std::max<std::size_t>(1, ler_utf8(texto, i, ponto));
        pedacos.push_back(texto.substr(i, n));
        i += n;
    }
    return pedacos;
}

// Tab and line breaks count as controls too, along with DEL and the range 0x80 to 0x9F.
bool e_controle(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::u32string decodificar_impresso(std::string_view texto) {
    std::u32string pontos = decodificar_utf8(texto);
    // Done after decoding, because bytes 0x80 to 0x9F are also ordinary continuation bytes inside
    // other characters.
    std::erase_if(pontos, e_controle);
    return pontos;
}

std::string sem_controles(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        char32_t c = 0;
        const std::size_t n = ler_utf8(texto, i, c);
        if (n == 0) {
            // Invalid bytes are copied unchanged, so the result is valid UTF-8 only if the input
            // was.
            limpo += texto[i++];
            continue;
        }
        if (!e_controle(c)) limpo.append(texto, i, n);
        i += n;
    }
    return limpo;
}

}  // namespace orvela
