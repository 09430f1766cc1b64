/*
 * Converts book formats between text, whole millimetres and PDF points. Text is trimmed, matched
 * against the fixed names, then split at a separator into two sides that are parsed and checked
 * against the limits. Bad text gives an absent value, not an exception. For a valid format,
 * reading back the text that nome writes gives the same format.
 */
#include "orvela/paginas/formato.hpp"

#include <cctype>

namespace orvela {

namespace {

// A side in tenths of a centimetre (millimetres): digits, then at most one decimal
// after "." or ",". Absent for anything else.
std::optional<int> lado_em_mm(std::string_view texto) {
    // Six characters at most also keep the arithmetic far from overflow: 999999 becomes 9999990.
    if (texto.empty() || texto.size() > 6) return std::nullopt;
    int inteiros = 0, decimos = 0, casas = 0, digitos = 0;
    bool virgula = false;
    for (const char c : texto) {
        if (c == '.' || c == ',') {
            // Rejects a second separator and one with no digit before it, such as ",5".
            if (virgula || digitos == 0) return std::nullopt;
            virgula = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (virgula) {
                // A second decimal is refused even when it is zero: "30,0" is read, "30,00" is
                // not.
                if (++casas > 1) return std::nullopt;
                decimos = c - '0';
            } else {
                inteiros = inteiros * 10 + (c - '0');
                ++digitos;
            }
        } else {
            return std::nullopt;
        }
    }
    // A separator must be followed by its decimal, so "30." is refused.
    if (virgula && casas == 0) return std::nullopt;
    // "29,7" gives 29 × 10 + 7 = 297.
    return inteiros * 10 + decimos;
}

std::string_view aparar(std::string_view texto) {
    // The cast matters: isspace is undefined for negative char values, which UTF-8 bytes can be.
    // The result is a view into the caller's text.
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.front())))
        texto.remove_prefix(1);
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back())))
        texto.remove_suffix(1);
    return texto;
}

std::string centimetros(int mm) {
    std::string texto = std::to_string(mm / 10);
    // 300 is written "30" and 297 "29,7", both forms that lado_em_mm reads.
    if (mm % 10 != 0) {
        texto += ',';
        texto += static_cast<char>('0' + mm % 10);
    }
    return texto;
}

bool dentro_dos_limites(FormatoLivro f) {
    if (f == FORMATO_A4_PAISAGEM) return true;
    const auto lado_valido = [](int mm) {
        return mm >= LADO_MINIMO_FORMATO_MM && mm <= LADO_MAXIMO_FORMATO_MM;
    };
    // The ratio test is inclusive and works both ways: 100 × 200 mm passes, 100 × 210 does not.
    return lado_valido(f.largura_mm) && lado_valido(f.altura_mm) &&
           f.largura_mm <= 2 * f.altura_mm && f.altura_mm <= 2 * f.largura_mm;
}

}  // namespace

std::string nome(FormatoLivro formato) {
    // Equality is by size, so a format entered as "29,7x21" is also named this way.
    if (formato == FORMATO_A4_PAISAGEM) return std::string(NOME_A4_PAISAGEM);
    return centimetros(formato.largura_mm) + "x" + centimetros(formato.altura_mm);
}

std::optional<FormatoLivro> formato_de_nome(std::string_view texto) {
    texto = aparar(texto);
    // Fixed names match exactly, case included; "30X30" misses here but is still read as two sides
    // below.
    for (const auto& [nome_fixo, formato] : FORMATOS_LIVRO)
        if (texto == nome_fixo) return formato;
    // the separator: "x", "X" or the multiplication sign (U+00D7, two bytes in UTF-8)
    std::size_t separador = std::string_view::npos, largura_separador = 1;
    // The first separator wins; a second one stays in the height's text and makes lado_em_mm
    // refuse it.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == 'x' || texto[i] == 'X') {
            separador = i;
            break;
        }
        if (texto.substr(i, 2) == "\xC3\x97") {
            separador = i;
            largura_separador = 2;
            break;
        }
    }
    if (separador == std::string_view::npos) return std::nullopt;
    const auto largura = lado_em_mm(aparar(texto.substr(0, separador)));
    const auto altura = lado_em_mm(aparar(texto.substr(separador + largura_separador)));
    if (!largura || !altura) return std::nullopt;
    const FormatoLivro formato{*largura, *altura};
    if (!dentro_dos_limites(formato)) return std::nullopt;
    return formato;
}

bool formato_valido(FormatoLivro formato) { return dentro_dos_limites(formato); }

std::string formatos_aceitos() {
    std::string lista;
    // Built from the table and the limit constants, so the message follows any change to them.
    for (std::size_t i = 0; i < FORMATOS_LIVRO.size(); ++i) {
        if (i > 0) lista += ", ";
        lista += FORMATOS_LIVRO[i].first;
    }
    return lista + " ou LxA em centímetros (cada lado de " + centimetros(LADO_MINIMO_FORMATO_MM) +
           " a " + centimetros(LADO_MAXIMO_FORMATO_MM) + ", um no máximo o dobro do outro)";
}

TamanhoPagina tamanho_da_pagina(FormatoLivro formato) {
    // Returns the constant itself, so no rounding from the conversion below can make the page
    // differ from it.
    if (formato == FORMATO_A4_PAISAGEM) return A4_PAISAGEM;
    // Millimetres to inches to 72 points each: 300 mm is about 850.4 points.
    return {formato.largura_mm / 25.4 * 72.0, formato.altura_mm / 25.4 * 72.0};
}

}  // namespace orvela
