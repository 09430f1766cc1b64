#pragma once
// The application's own name and files: where the asset folder is.
#include <filesystem>
#include <optional>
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

// The folder that holds "assets", the first of: the program's folder when an
// "assets" folder sits beside it (a portable copy); "../share/orvela" from the
// program's folder when that holds "assets" (an installed program); otherwise the
// root of the source tree (a program run from its build folder).
// `pasta_executavel` empty means the program's folder could not be found.
std::filesystem::path _pasta_base(const std::optional<std::filesystem::path>& pasta_executavel);

// The running program's folder, read from /proc/self/exe; empty when unknown.
std::optional<std::filesystem::path> _pasta_do_executavel();

}  // namespace orvela
