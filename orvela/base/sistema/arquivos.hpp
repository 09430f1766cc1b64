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

// A short Portuguese description of a system error number.
std::string causa_do_erro(int numero);

// Why a whole-file read failed: errno of the failure (EISDIR for a folder) and
// whether the file had been opened by then. Each caller words its own message.
class FalhaDeLeitura : public std::runtime_error {
public:
    FalhaDeLeitura(int numero, bool ao_abrir)
        : std::runtime_error("file read failed"), numero(numero), ao_abrir(ao_abrir) {}
    int numero;
    bool ao_abrir;
};

// The most bytes read from one file: no photograph or project comes near it, and a
// file that grows without end (a link to a device, a log) stops here.
inline constexpr std::uint64_t LIMITE_BYTES_ARQUIVO = std::uint64_t{1} << 30;  // 1 GiB

// An open file descriptor, closed when destroyed.
class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    ~Descritor();
    Descritor(Descritor&& outro) noexcept : fd_(outro.fd_) { outro.fd_ = -1; }
    Descritor& operator=(Descritor&& outro) noexcept;
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }
    // Hands the descriptor over (to a FILE*, say); this one closes nothing then.
    int soltar() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens a regular file (or a link to one) for reading. Anything else (a folder, a
// FIFO, a device, a socket) is refused without blocking: FalhaDeLeitura with EISDIR
// for a folder and EINVAL for the rest. `tamanho` receives the file's size.
Descritor abrir_arquivo_regular(const std::filesystem::path& caminho, std::uint64_t& tamanho);

// Why a file could not be opened, in the words a list of skipped files shows: "não
// é um arquivo comum", "é um link simbólico que não aponta para nada", "o arquivo
// não existe (foi apagado ou movido?)" or "não foi possível abrir o arquivo".
std::string por_que_nao_abriu(const std::filesystem::path& caminho, const FalhaDeLeitura& falha);

// The whole content of a regular file, at most `limite` bytes (EFBIG past it).
// Throws FalhaDeLeitura.
std::vector<std::uint8_t> ler_arquivo(const std::filesystem::path& caminho,
                                      std::uint64_t limite = LIMITE_BYTES_ARQUIVO);
// The same, with the failure as Erro arquivo_ilegivel "{nome}: {por_que_nao_abriu}",
// "{nome}: arquivo grande demais" or "{nome}: erro de leitura do arquivo".
std::vector<std::uint8_t> ler_arquivo(const std::filesystem::path& caminho,
                                      const std::string& nome);

// Size in bytes and modification time in nanoseconds of a file.
struct ImpressaoArquivo {
    std::uintmax_t tamanho = 0;
    std::int64_t modificado_ns = 0;
    bool operator==(const ImpressaoArquivo&) const = default;
};
// Nothing when the file cannot be examined.
std::optional<ImpressaoArquivo> impressao_arquivo(const std::filesystem::path& caminho);

}  // namespace orvela
