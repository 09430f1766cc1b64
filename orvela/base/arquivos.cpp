/*
 * Reads whole files into memory and takes the size and time that identify a file's state. The
 * one-argument ler_arquivo does the reading and reports failures as an errno plus the stage
 * reached; the two-argument one calls it and turns that into a message for the user.
 * impressao_arquivo works apart from them and reports failure as an empty optional instead of
 * throwing.
 */
#include "orvela/base/arquivos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "orvela/base/erros.hpp"

namespace orvela {

namespace fs = std::filesystem;

// A path ending in a slash gives an empty name.
std::string nome_arquivo(const std::string& caminho) { return fs::path(caminho).filename().string(); }

namespace {

// Closes the descriptor on every way out of ler_arquivo, exceptions included. Copying is barred
// because two owners would close the same number twice.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> ler_arquivo(const fs::path& caminho) {
    Descritor arquivo(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0) throw FalhaDeLeitura(errno, true);
    struct stat estado {};
    if (::fstat(arquivo.fd(), &estado) != 0) throw FalhaDeLeitura(errno, true);
    // open succeeds on a folder in read-only mode, so it is caught here and reported as an opening
    // failure.
    if (S_ISDIR(estado.st_mode)) throw FalhaDeLeitura(EISDIR, true);

    // The known size at once, then whatever is left (a file that grew, a pipe).
    std::vector<std::uint8_t> bytes(estado.st_size > 0 ? static_cast<std::size_t>(estado.st_size) : 0);
    std::size_t lidos = 0;
    std::uint8_t bloco[1 << 16];
    for (;;) {
        // With st_size 100 and a file grown to 130, the first 100 bytes go straight into the
        // vector and the other 30 pass through bloco and are appended. A pipe reports size 0 and
        // goes wholly through bloco.
        const bool no_vetor = lidos < bytes.size();
        std::uint8_t* destino = no_vetor ? bytes.data() + lidos : bloco;
        const std::size_t espaco = no_vetor ? bytes.size() - lidos : sizeof bloco;
        const ssize_t n = ::read(arquivo.fd(), destino, espaco);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FalhaDeLeitura(errno, false);
        }
        if (n == 0) break;
        if (!no_vetor) bytes.insert(bytes.end(), bloco, bloco + n);
        lidos += static_cast<std::size_t>(n);
    }
    // Cuts the zero-filled tail when the file turned out shorter than st_size.
    bytes.resize(lidos);
    return bytes;
}

std::vector<std::uint8_t> ler_arquivo(const fs::path& caminho, const std::string& nome) {
    try {
        return ler_arquivo(caminho);
    } catch (const FalhaDeLeitura& falha) {
        // Tested before the general opening failure, which would also match a folder.
        if (falha.ao_abrir && falha.numero == EISDIR) throw ErroArquivo(nome + ": não é um arquivo");
        if (falha.ao_abrir) throw ErroArquivo(nome + ": não foi possível abrir o arquivo");
        throw ErroArquivo(nome + ": erro de leitura do arquivo");
    }
}

std::optional<ImpressaoArquivo> impressao_arquivo(const fs::path& caminho) {
    std::error_code erro;
    const auto tamanho = fs::file_size(caminho, erro);
    if (erro) return std::nullopt;
    const auto modificado = fs::last_write_time(caminho, erro);
    if (erro) return std::nullopt;
    // The count starts at the file clock's own epoch, so it serves for comparing with other
    // results of this function, not as a calendar time.
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modificado.time_since_epoch()).count();
    return ImpressaoArquivo{tamanho, static_cast<std::int64_t>(ns)};
}

}  // namespace orvela
