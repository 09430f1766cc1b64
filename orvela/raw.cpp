/*
 * Recognises camera raw files by the extension of their path alone, without opening them.
 */
#include "orvela/raw.hpp"

#include <algorithm>
#include <cctype>

namespace orvela::raw {

// Entries are lower case and begin with the dot, because e_raw looks up exactly that form.
const std::set<std::string> EXTENSOES = {".3fr", ".arw", ".cr2", ".dng", ".iiq", ".nef", ".nrw",
                                         ".orf", ".pef", ".raf", ".rw2", ".sr2", ".srf", ".srw"};

bool e_raw(const std::string& caminho) {
    const auto ponto = caminho.rfind('.');
    if (ponto == std::string::npos) return false;
    std::string extensao = caminho.substr(ponto);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of accented names can be where char is signed.
    std::transform(extensao.begin(), extensao.end(), extensao.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return EXTENSOES.count(extensao) > 0;
}

// Placeholder until the container reader lands: no preview found.
std::pair<std::optional<std::vector<std::uint8_t>>, int> extrair_previa(const std::string&) {
    return {std::nullopt, 1};
}

}  // namespace orvela::raw
