/*
 * Turns paths into file contents, size-and-time prints and Portuguese messages for what went
 * wrong. A whole-file read opens the path through a check that lets only regular files pass, takes
 * the size found there as a first guess and reads on until end of file or the limit. Failures
 * travel as FalhaDeLeitura with the errno value, and the overload that takes a display name turns
 * them into Erro. The descriptor has a single owner throughout, so an exception on the way closes
 * it.
 */
#include "orvela/base/sistema/arquivos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace fs = std::filesystem;

std::string causa_do_erro(int numero) {
    switch (numero) {
        case ENOENT: return "arquivo ou pasta não encontrado";
        case EACCES:
        case EPERM: return "permissão negada";
        case EISDIR: return "é uma pasta";
        case ENOTDIR: return "um componente do caminho não é uma pasta";
        case ENOSPC: return "não há espaço no disco";
        case EINVAL: return "caminho inválido";
        case EROFS: return "sistema de arquivos somente leitura";
        case EEXIST: return "o arquivo já existe";
        case EFBIG: return "arquivo grande demais";
        case EDQUOT: return "cota de disco esgotada";
        case EIO: return "erro de entrada e saída no disco";
        case ENAMETOOLONG: return "nome longo demais";
        case ELOOP: return "links simbólicos demais no caminho";
        case EMFILE:
        case ENFILE: return "arquivos abertos demais";
        case ENOMEM: return "memória insuficiente";
        case EBUSY: return "recurso ocupado";
        case EXDEV: return "o destino está em outro disco";
        // strerror speaks the C locale's English; the number lets support look it up.
        default: return "erro do sistema nº " + std::to_string(numero);
    }
}

// A path ending in a slash gives an empty name: "fotos/" yields "".
std::string nome_arquivo(const std::string& caminho) {
    return fs::path(caminho).filename().string();
}

Descritor::~Descritor() {
    if (fd_ >= 0) ::close(fd_);
}

Descritor& Descritor::operator=(Descritor&& outro) noexcept {
    // Without this test, assigning an object to itself would close its descriptor and then lose
    // the number.
    if (this != &outro) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = outro.fd_;
        outro.fd_ = -1;
    }
    return *this;
}

Descritor abrir_arquivo_regular(const fs::path& caminho, std::uint64_t& tamanho) {
    // A device is refused before it is opened: opening some (a tape, a modem) acts.
    struct stat antes {};
    if (::stat(caminho.c_str(), &antes) == 0 && !S_ISREG(antes.st_mode))
        throw FalhaDeLeitura(S_ISDIR(antes.st_mode) ? EISDIR : EINVAL, true);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
    // forever. Regular files ignore the flag, so it stays on for the reads.
    Descritor arquivo(::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (arquivo.fd() < 0) throw FalhaDeLeitura(errno, true);
    // Examined again through the descriptor, because the path may have come to name something else
    // between stat and open. This answer is about the very file that will be read.
    struct stat estado {};
    if (::fstat(arquivo.fd(), &estado) != 0) throw FalhaDeLeitura(errno, true);
    if (S_ISDIR(estado.st_mode)) throw FalhaDeLeitura(EISDIR, true);
    if (!S_ISREG(estado.st_mode)) throw FalhaDeLeitura(EINVAL, true);
    tamanho = estado.st_size > 0 ? static_cast<std::uint64_t>(estado.st_size) : 0;
    return arquivo;
}

std::vector<std::uint8_t> ler_arquivo(const fs::path& caminho, std::uint64_t limite) {
    std::uint64_t tamanho = 0;
    const Descritor arquivo = abrir_arquivo_regular(caminho, tamanho);
    // Refused before the vector is allocated, so a huge file costs no memory.
    if (tamanho > limite) throw FalhaDeLeitura(EFBIG, true);

    // The known size at once, then whatever is left (a file that grew), up to the limit.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tamanho));
    std::size_t lidos = 0;
    std::uint8_t bloco[1 << 16];
    for (;;) {
        // Reads go straight into the vector while it has room, then through the block. With a size
        // of 10 and a file that grew to 15, 10 bytes land in place and 5 are appended; a file
        // reporting size 0 comes entirely through the block.
        const bool no_vetor = lidos < bytes.size();
        std::uint8_t* destino = no_vetor ? bytes.data() + lidos : bloco;
        const std::size_t espaco = no_vetor ? bytes.size() - lidos : sizeof bloco;
        const ssize_t n = ::read(arquivo.fd(), destino, espaco);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FalhaDeLeitura(errno, false);
        }
        if (n == 0) break;
        // Checked before appending, so growth never takes the vector past the limit. With a limit
        // of 100 and 90 bytes read, 20 more make 110 and fail; exactly 100 is accepted.
        if (lidos + static_cast<std::uint64_t>(n) > limite) throw FalhaDeLeitura(EFBIG, false);
        if (!no_vetor) bytes.insert(bytes.end(), bloco, bloco + n);
        lidos += static_cast<std::size_t>(n);
    }
    // Drops the zero-filled tail when the file shrank after its size was taken.
    bytes.resize(lidos);
    return bytes;
}

std::string por_que_nao_abriu(const fs::path& caminho, const FalhaDeLeitura& falha) {
    if (falha.numero == EISDIR || falha.numero == EINVAL) return "não é um arquivo comum";
    if (falha.numero == ENOENT) {
        // ENOENT also comes from a link whose target is missing; lstat looks at the link itself
        // and tells the two apart.
        struct stat estado {};
        if (::lstat(caminho.c_str(), &estado) == 0 && S_ISLNK(estado.st_mode))
            return "é um link simbólico que não aponta para nada";
        return "o arquivo não existe (foi apagado ou movido?)";
    }
    return "não foi possível abrir o arquivo";
}

std::vector<std::uint8_t> ler_arquivo(const fs::path& caminho, const std::string& nome) {
    try {
        return ler_arquivo(caminho);
    } catch (const FalhaDeLeitura& falha) {
        const CodigoErro codigo = CodigoErro::arquivo_ilegivel;
        // Tested before ao_abrir, since EFBIG arrives with either value of it.
        if (falha.numero == EFBIG) throw Erro(codigo, nome + ": arquivo grande demais");
        if (falha.ao_abrir) throw Erro(codigo, nome + ": " + por_que_nao_abriu(caminho, falha));
        throw Erro(codigo, nome + ": erro de leitura do arquivo");
    }
}

std::optional<ImpressaoArquivo> impressao_arquivo(const fs::path& caminho) {
    std::error_code erro;
    const auto tamanho = fs::file_size(caminho, erro);
    if (erro) return std::nullopt;
    const auto modificado = fs::last_write_time(caminho, erro);
    if (erro) return std::nullopt;
    // Counted from the file clock's own epoch, which need not be 1970: fit for comparing prints,
    // not for showing as a date.
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modificado.time_since_epoch()).count();
    return ImpressaoArquivo{tamanho, static_cast<std::int64_t>(ns)};
}

}  // namespace orvela
