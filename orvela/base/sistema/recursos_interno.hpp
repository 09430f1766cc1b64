#pragma once
// The asset lookup's pieces, seen by its tests.
#include <filesystem>
#include <optional>

#include "orvela/base/sistema/recursos.hpp"

namespace orvela {

// The folder that holds "assets", the first of: the program's folder when an
// "assets" folder sits beside it (a portable copy); "../share/orvela" from the
// program's folder when that holds "assets" (an installed program); otherwise the
// root of the source tree (a program run from its build folder).
// `pasta_executavel` empty means the program's folder could not be found.
std::filesystem::path pasta_base(const std::optional<std::filesystem::path>& pasta_executavel);

// The running program's folder, read from /proc/self/exe; empty when unknown.
std::optional<std::filesystem::path> pasta_do_executavel();

}  // namespace orvela
