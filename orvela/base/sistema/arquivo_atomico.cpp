#include "orvela/base/sistema/arquivo_atomico.hpp"

#include "orvela/base/sistema/resumos.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvela {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void falhar(int numero, const std::string& o_que) {
    throw std::system_error(numero, std::generic_category(), o_que);
}

// The magic link through which an anonymous file is opened again and linked.
fs::path caminho_do_descritor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool e_pasta(const fs::path& caminho) {
    struct stat estado {};
    return ::stat(caminho.c_str(), &estado) == 0 && S_ISDIR(estado.st_mode);
}

// The process id in the name of one of our named temporaries
// (".{name}.{pid}-{16 hex digits}.tmp"), or 0 when the name is not one of them.
pid_t dono_do_temporario(std::string_view nome) {
    constexpr std::string_view FIM = ".tmp";
    constexpr std::size_t HEX = 16;
    if (nome.size() < 1 + 1 + 1 + 1 + 1 + HEX + FIM.size() || nome.front() != '.' ||
        nome.substr(nome.size() - FIM.size()) != FIM)
        return 0;
    const std::string_view miolo = nome.substr(0, nome.size() - FIM.size());
    const std::size_t ponto = miolo.rfind('.');
    if (ponto == std::string_view::npos || ponto < 2) return 0;  // a destination name first
    const std::string_view marca = miolo.substr(ponto + 1);
    const std::size_t traco = marca.find('-');
    if (traco == std::string_view::npos || traco == 0 || traco > 9 ||
        marca.size() - traco - 1 != HEX)
        return 0;
    for (const char c : marca.substr(traco + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    pid_t pid = 0;
    for (const char c : marca.substr(0, traco)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// A process that exists, even one we may not signal.
bool processo_vivo(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

// ---- folders ----

PastasCriadas::PastasCriadas(const fs::path& pasta) {
    // The missing folders, deepest first, up to the first one that exists.
    std::vector<fs::path> faltando;
    for (fs::path p = pasta; !p.empty();) {
        struct stat estado {};
        if (::stat(p.c_str(), &estado) == 0) {
            if (!S_ISDIR(estado.st_mode)) falhar(ENOTDIR, p.string());
            break;
        }
        faltando.push_back(p);
        if (errno != ENOENT) break;  // mkdir will say why
        const fs::path acima = p.parent_path();
        if (acima == p) break;
        p = acima;
    }
    for (auto it = faltando.rbegin(); it != faltando.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) == 0) {
            criadas_.push_back(*it);
            continue;
        }
        const int numero = errno;
        if (numero == EEXIST && e_pasta(*it)) continue;  // made meanwhile by someone else
        desfazer();
        falhar(numero, it->string());
    }
}

PastasCriadas::~PastasCriadas() { desfazer(); }

PastasCriadas::PastasCriadas(PastasCriadas&& outras) noexcept
    : criadas_(std::move(outras.criadas_)) {
    outras.criadas_.clear();
}

PastasCriadas& PastasCriadas::operator=(PastasCriadas&& outras) noexcept {
    if (this != &outras) {
        desfazer();
        criadas_ = std::move(outras.criadas_);
        outras.criadas_.clear();
    }
    return *this;
}

void PastasCriadas::desfazer() noexcept {
    // rmdir removes only empty folders: whatever someone else put there stays.
    for (auto it = criadas_.rbegin(); it != criadas_.rend(); ++it) ::rmdir(it->c_str());
    criadas_.clear();
}

// ---- the temporary ----

fs::path TemporarioIrmao::nome_irmao() const {
    // The destination's name is cut where the temporary's would pass NAME_MAX: a
    // destination of any name the file system takes still has its temporary. The
    // decoration is "." + "." + up to 10 digits + "-" + 16 digits + ".tmp".
    constexpr std::size_t DECORACAO = 1 + 1 + 10 + 1 + 16 + 4;
    const std::string proprio = destino_.filename().string();
    // Appended piece by piece: g++ 12 misreads "." + string&& as an overlapping copy.
    std::string nome = ".";
    nome.append(proprio, 0, std::min<std::size_t>(proprio.size(), NAME_MAX - DECORACAO));
    nome += '.';
    nome += std::to_string(::getpid());
    nome += '-';
    nome += hex_aleatorio(8);
    nome += ".tmp";
    return destino_.parent_path() / nome;
}

TemporarioIrmao::TemporarioIrmao(const fs::path& destino, PastasCriadas pastas, bool anonimo)
    : pastas_(std::move(pastas)), destino_(fs::absolute(destino)) {
    if (!destino_.has_filename()) falhar(EISDIR, destino_.string());
    const fs::path pasta = destino_.parent_path();
    remover_temporarios_abandonados(pasta);
    if (anonimo) {
        fd_ = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            caminho_ = caminho_do_descritor(fd_);
            // Without /proc the file could never be linked into place.
            if (::access(caminho_.c_str(), F_OK) == 0) {
                anonimo_ = true;
                ::flock(fd_, LOCK_EX);
                return;
            }
            ::close(fd_);
            fd_ = -1;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            falhar(errno, pasta.string());
        }
    }
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        caminho_ = nome_irmao();
        fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            // Held while this process lives: the lock is what tells a later run
            // that the name is still in use.
            ::flock(fd_, LOCK_EX);
            return;
        }
        if (errno != EEXIST) falhar(errno, caminho_.string());
    }
    falhar(EEXIST, caminho_.string());
}

TemporarioIrmao::~TemporarioIrmao() {
    if (!publicado_ && !anonimo_) ::unlink(caminho_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

void TemporarioIrmao::gravar(std::string_view bytes) {
    if (fd_ < 0) falhar(EBADF, caminho_.string());
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t escritos = ::write(fd_, bytes.data() + feito, bytes.size() - feito);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            falhar(errno, caminho_.string());
        }
        feito += static_cast<std::size_t>(escritos);
    }
    sincronizar();
}

void TemporarioIrmao::sincronizar() {
    if (fd_ < 0) falhar(EBADF, caminho_.string());
    if (::fsync(fd_) != 0) falhar(errno, caminho_.string());
}

void TemporarioIrmao::publicar(bool substituir) {
    // After a power loss the destination must never name a file whose data never
    // reached the disk: the data goes first, the name after.
    sincronizar();
    if (anonimo_) {
        if (substituir) {
            // A name of our own first, then the atomic rename over the destination.
            // Killed in between, the name stays; a later run removes it.
            fs::path irmao;
            for (int tentativa = 0;; ++tentativa) {
                irmao = nome_irmao();
                if (::linkat(AT_FDCWD, caminho_.c_str(), AT_FDCWD, irmao.c_str(),
                             AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || tentativa == 15) falhar(errno, destino_.string());
            }
            if (::rename(irmao.c_str(), destino_.c_str()) != 0) {
                const int numero = errno;
                ::unlink(irmao.c_str());
                falhar(numero, destino_.string());
            }
        } else if (::linkat(AT_FDCWD, caminho_.c_str(), AT_FDCWD, destino_.c_str(),
                            AT_SYMLINK_FOLLOW) != 0) {
            falhar(errno, destino_.string());
        }
    } else if (substituir) {
        if (::rename(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
    } else {
        if (::link(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
        ::unlink(caminho_.c_str());
    }
    publicado_ = true;
    pastas_.manter();
    ::close(fd_);
    fd_ = -1;
    sincronizar_pasta(destino_.parent_path());
}

int remover_temporarios_abandonados(const fs::path& pasta) {
    int removidos = 0;
    std::error_code erro;
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        const fs::path caminho = it->path();
        const pid_t dono = dono_do_temporario(caminho.filename().string());
        if (dono <= 0 || dono == ::getpid() || processo_vivo(dono)) continue;
        // The pid may be one of another PID namespace sharing the folder: the lock
        // tells. Its owner holds it as long as it lives.
        const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat estado {};
        if (::fstat(fd, &estado) == 0 && S_ISREG(estado.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(caminho.c_str()) == 0)
            ++removidos;
        ::close(fd);
    }
    return removidos;
}

void sincronizar_pasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace orvela
