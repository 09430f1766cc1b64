#pragma once
// Helpers shared by the tests: temporary folders and the sample session.
#include <filesystem>
#include <string>

namespace orvela::teste {

// A fresh folder under the system's temporary folder, removed when destroyed.
class PastaTemporaria {
public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

private:
    std::filesystem::path caminho_;
};

// The sample session shipped in exemplos/.
std::filesystem::path pasta_amostras();
// tests/ in the source tree (fixtures).
std::filesystem::path pasta_testes();

}  // namespace orvela::teste
