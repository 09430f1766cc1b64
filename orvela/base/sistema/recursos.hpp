#pragma once
// The application's own name and files: where the asset folder is.
#include <filesystem>
#include <string_view>

namespace orvela {

// The application's own name, shown in the command line's usage and errors, as
// the application name and in the window title.
inline constexpr std::string_view PRODUCT_NAME = "Orvela - Fotolivro";

// The file `nome` (a file name or a relative path) inside the asset folder,
// pasta_de_dados() / "assets" / nome. The file itself is never checked for existence.
std::filesystem::path caminho(const std::filesystem::path& nome);

// The folder that holds "assets" (and the desk's files under orvela/ui, laid out
// as in the source tree), found from the running program's folder.
std::filesystem::path pasta_de_dados();

}  // namespace orvela
