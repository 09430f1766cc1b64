/*
 * Finds the folder that holds `assets` from the running executable's own location, not the working
 * directory, and builds resource paths under it. The search runs again on each call.
 */
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/sistema/recursos_interno.hpp"

#include <system_error>

namespace orvela {

namespace fs = std::filesystem;

std::optional<fs::path> pasta_do_executavel() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

fs::path pasta_base(const std::optional<fs::path>& pasta_executavel) {
    if (pasta_executavel && !pasta_executavel->empty()) {
        // An executable in /opt/x/bin tries /opt/x/bin, then /opt/x/share/orvela.
        const fs::path candidatas[] = {*pasta_executavel,
                                       pasta_executavel->parent_path() / "share" / "orvela"};
        for (const fs::path& pasta : candidatas) {
            // With an error code, a candidate that cannot be examined is passed over instead of
            // throwing.
            std::error_code ec;
            if (fs::is_directory(pasta / "assets", ec)) return pasta;
        }
    }
    // Development fallback only: an installed or copied program never needs it.
    return fs::path(ORVELA_SOURCE_DIR);
}

fs::path pasta_de_dados() { return pasta_base(pasta_do_executavel()); }

fs::path caminho(const fs::path& nome) { return pasta_de_dados() / "assets" / nome; }

}  // namespace orvela
