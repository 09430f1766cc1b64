#pragma once
// Files as the whole system reads them: a name for messages, the whole content
// at once, and the size and modification time that tell whether a file changed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvela {

// The file name of a path, for messages ("IMG_0001.jpg").
std::string nome_arquivo(const std::string& caminho);

// Why a whole-file read failed: errno of the failure (EISDIR for a folder) and
// whether the file had been opened by then. Each caller words its own message.
class FalhaDeLeitura : public std::runtime_error {
public:
    FalhaDeLeitura(int numero, bool ao_abrir)
        : std::runtime_error("file read failed"), numero(numero), ao_abrir(ao_abrir) {}
    int numero;
    bool ao_abrir;
};

// The whole content of a regular file. Throws FalhaDeLeitura.
std::vector<std::uint8_t> ler_arquivo(const std::filesystem::path& caminho);
// The same, with the failure as ErroArquivo "{nome}: não é um arquivo",
// "{nome}: não foi possível abrir o arquivo" or "{nome}: erro de leitura do arquivo".
std::vector<std::uint8_t> ler_arquivo(const std::filesystem::path& caminho, const std::string& nome);

// Size in bytes and modification time in nanoseconds of a file.
struct ImpressaoArquivo {
    std::uintmax_t tamanho = 0;
    std::int64_t modificado_ns = 0;
    bool operator==(const ImpressaoArquivo&) const = default;
};
// Nothing when the file cannot be examined.
std::optional<ImpressaoArquivo> impressao_arquivo(const std::filesystem::path& caminho);

}  // namespace orvela
