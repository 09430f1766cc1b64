#pragma once
// The application's own name and files: where the asset folder is.
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvela {

// The application's own name, shown in the command line's usage and errors, as
// the application name and in the window title.
inline constexpr std::string_view PRODUCT_NAME = "Orvela - Fotolivro";

// The file `nome` (a file name or a relative path) inside the asset folder. The
// file itself is never checked for existence.
std::filesystem::path caminho(const std::filesystem::path& nome);

// The folder that holds "assets": the executable's folder when an "assets" folder
// sits beside it (the installed layout), otherwise the root of the source tree.
// `pasta_executavel` empty means the program's folder could not be found.
std::filesystem::path _pasta_base(const std::optional<std::filesystem::path>& pasta_executavel);

// The running program's folder, read from /proc/self/exe; empty when unknown.
std::optional<std::filesystem::path> _pasta_do_executavel();

}  // namespace orvela
