#pragma once
// Pieces of the watermark, seen by its tests.
#include "orvela/paginas/marca_dagua.hpp"

namespace orvela {

// Trimmed, upper-cased, white-space runs reduced to one space; empty → the default.
std::string rotulo_marca_dagua(std::string_view texto);
// Compatibility decomposition, then every non-ASCII character dropped.
std::string reduzir_ascii(std::string_view texto);

// A bare font file name looked up in each folder in turn, each walked top-down
// (the folder's own files first, then its sub-folders by name; links to folders
// are not followed).
std::optional<std::filesystem::path> procurar_fonte_recursiva(
    std::string_view nome, const std::vector<std::filesystem::path>& pastas);

// The watermark font: the first of FONTES_MARCA_DAGUA that loads, with its file; the
// built-in font with no file when none does.
struct FonteMarcaDagua {
    FonteRaster fonte;
    std::optional<std::filesystem::path> arquivo;
};
FonteMarcaDagua fonte_marca_dagua(const std::vector<std::filesystem::path>& pastas);

}  // namespace orvela
