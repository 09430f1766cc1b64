/*
 * Locates asset files beside the running program when an "assets" folder is there, and otherwise
 * under the source root fixed at build time.
 */
#include "orvela/base/recursos.hpp"

#include <system_error>

namespace orvela {

namespace fs = std::filesystem;

std::optional<fs::path> _pasta_do_executavel() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

fs::path _pasta_base(const std::optional<fs::path>& pasta_executavel) {
    if (pasta_executavel && !pasta_executavel->empty()) {
        std::error_code ec;
        // With `ec`, a folder that cannot be examined counts as absent instead of throwing.
        if (fs::is_directory(*pasta_executavel / "assets", ec)) return *pasta_executavel;
    }
    return fs::path(ORVELA_SOURCE_DIR);
}

fs::path caminho(const fs::path& nome) {
    return _pasta_base(_pasta_do_executavel()) / "assets" / nome;
}

}  // namespace orvela
