#include "orvela/base/sistema/arquivo_atomico.hpp"

#include "orvela/base/sistema/resumos.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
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

// The process id of a mark "{pid}-{16 hex digits}", or 0 when it is not one.
pid_t dono_da_marca(std::string_view marca) {
    constexpr std::size_t HEX = 16;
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

std::string marca_propria() { return std::to_string(::getpid()) + "-" + hex_aleatorio(8); }

// The process id in the name of one of our named temporaries
// (".{name}.{pid}-{16 hex digits}.tmp"), or 0 when the name is not one of them.
pid_t dono_do_temporario(std::string_view nome) {
    constexpr std::string_view FIM = ".tmp";
    if (nome.size() < 1 + 1 + 1 + 1 + 1 + 16 + FIM.size() || nome.front() != '.' ||
        nome.substr(nome.size() - FIM.size()) != FIM)
        return 0;
    const std::string_view miolo = nome.substr(0, nome.size() - FIM.size());
    const std::size_t ponto = miolo.rfind('.');
    if (ponto == std::string_view::npos || ponto < 2) return 0;  // a destination name first
    return dono_da_marca(miolo.substr(ponto + 1));
}

// The marker a run leaves in each folder it made until it decides to keep it.
constexpr std::string_view PREFIXO_MARCA = ".orvela-pasta.";

pid_t dono_do_marcador(std::string_view nome) {
    if (nome.substr(0, PREFIXO_MARCA.size()) != PREFIXO_MARCA) return 0;
    return dono_da_marca(nome.substr(PREFIXO_MARCA.size()));
}

// A process that exists, even one we may not signal.
bool processo_vivo(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Opens an entry left by `dono` when it is abandoned: its process is gone and
// (the pid may be one of another PID namespace sharing the folder) its lock is
// free, held now by us. -1 otherwise.
int abrir_abandonado(const fs::path& caminho, pid_t dono, bool pasta) {
    if (dono <= 0 || dono == ::getpid() || processo_vivo(dono)) return -1;
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                               (pasta ? O_DIRECTORY : 0));
    if (fd < 0) return -1;
    struct stat estado {};
    if (::fstat(fd, &estado) == 0 && (pasta ? S_ISDIR(estado.st_mode) : S_ISREG(estado.st_mode)) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// The names directly inside an open folder (not "." nor ".."), with whether each
// is a regular file; the descriptor stays open.
std::vector<std::pair<std::string, bool>> entradas(int fd_pasta) {
    std::vector<std::pair<std::string, bool>> lista;
    const int copia = ::dup(fd_pasta);
    if (copia < 0) return lista;
    DIR* pasta = ::fdopendir(copia);
    if (!pasta) {
        ::close(copia);
        return lista;
    }
    ::rewinddir(pasta);
    while (const dirent* e = ::readdir(pasta)) {
        const std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        struct stat estado {};
        const bool regular = ::fstatat(fd_pasta, e->d_name, &estado, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(estado.st_mode);
        lista.emplace_back(nome, regular);
    }
    ::closedir(pasta);
    return lista;
}

// Whether an open folder holds nothing but regular files, as our temporary folders do.
bool so_arquivos_comuns(int fd_pasta) {
    const auto lista = entradas(fd_pasta);
    return std::all_of(lista.begin(), lista.end(), [](const auto& e) { return e.second; });
}

// Removes the regular files directly inside a folder that `apagar` accepts, then
// the folder itself when that left it empty. Whether the folder went.
bool esvaziar_e_remover(const fs::path& caminho,
                        const std::function<bool(const std::string&)>& apagar) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    for (const auto& [nome, regular] : entradas(fd))
        if (regular && apagar(nome)) ::unlinkat(fd, nome.c_str(), 0);
    ::close(fd);
    return ::rmdir(caminho.c_str()) == 0;
}

// Removes a temporary folder of ours and the files in it.
void remover_pasta_rasa(const fs::path& pasta) {
    esvaziar_e_remover(pasta, [](const std::string&) { return true; });
}

}  // namespace

// ---- folders ----

PastasCriadas::PastasCriadas(const fs::path& pasta) {
    limpar_restos(pasta);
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
        // Each folder is made under a temporary name with its marker already in
        // it, then renamed into place: never is it there without its marker, so a
        // kill at any moment leaves either a temporary the next run sweeps or a
        // marked folder it removes.
        const fs::path provisoria = nome_temporario_irmao(*it);
        if (::mkdir(provisoria.c_str(), 0777) != 0) {
            const int numero = errno;
            desfazer();
            falhar(numero, it->string());
        }
        RestoRegistrado registro_provisorio(provisoria, TipoDeResto::pasta_rasa);
        const std::string nome_marca = std::string(PREFIXO_MARCA) + marca_propria();
        const int fd = ::open((provisoria / nome_marca).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (::rename(provisoria.c_str(), it->c_str()) == 0) {
            criadas_.push_back(*it);
            Marca marca{*it / nome_marca, fd, RestoRegistrado(*it, TipoDeResto::pasta), {}};
            if (fd >= 0)
                marca.registro_marca = RestoRegistrado(marca.caminho, TipoDeResto::arquivo);
            registro_provisorio.esquecer();
            marcas_.push_back(std::move(marca));
            continue;
        }
        const int numero = errno;
        if (fd >= 0) ::close(fd);
        remover_pasta_rasa(provisoria);
        // Made meanwhile by someone else (rename replaces only an empty folder).
        if ((numero == EEXIST || numero == ENOTEMPTY) && e_pasta(*it)) continue;
        desfazer();
        falhar(numero, it->string());
    }
}

PastasCriadas::~PastasCriadas() { desfazer(); }

PastasCriadas::PastasCriadas(PastasCriadas&& outras) noexcept
    : criadas_(std::move(outras.criadas_)), marcas_(std::move(outras.marcas_)) {
    outras.criadas_.clear();
    outras.marcas_.clear();
}

PastasCriadas& PastasCriadas::operator=(PastasCriadas&& outras) noexcept {
    if (this != &outras) {
        desfazer();
        criadas_ = std::move(outras.criadas_);
        marcas_ = std::move(outras.marcas_);
        outras.criadas_.clear();
        outras.marcas_.clear();
    }
    return *this;
}

void PastasCriadas::manter() noexcept {
    for (Marca& marca : marcas_) {
        if (marca.fd >= 0) {
            ::unlink(marca.caminho.c_str());
            ::close(marca.fd);
        }
    }
    marcas_.clear();
    criadas_.clear();
}

void PastasCriadas::desfazer() noexcept {
    // rmdir removes only empty folders: whatever someone else put there stays.
    for (auto it = marcas_.rbegin(); it != marcas_.rend(); ++it) {
        if (it->fd >= 0) {
            ::unlink(it->caminho.c_str());
            ::close(it->fd);
        }
        ::rmdir(it->caminho.parent_path().c_str());
    }
    marcas_.clear();
    criadas_.clear();
}

// ---- the temporary ----

namespace {

// ".{name}.{pid}-{16 hex digits}{fim}" beside `destino`. The destination's name is
// cut where the sibling's would pass NAME_MAX: a destination of any name the file
// system takes still has its temporary. The decoration is "." + "." + up to 10
// digits + "-" + 16 digits + the end (".tmp", ".anterior").
fs::path irmao_de(const fs::path& destino, std::string_view fim) {
    const std::size_t decoracao = 1 + 1 + 10 + 1 + 16 + fim.size();
    const std::string proprio = destino.filename().string();
    // Appended piece by piece: g++ 12 misreads "." + string&& as an overlapping copy.
    std::string nome = ".";
    nome.append(proprio, 0, std::min<std::size_t>(proprio.size(), NAME_MAX - decoracao));
    nome += '.';
    nome += marca_propria();
    nome += fim;
    return destino.parent_path() / nome;
}

}  // namespace

fs::path nome_temporario_irmao(const fs::path& destino) { return irmao_de(destino, ".tmp"); }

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
        caminho_ = nome_temporario_irmao(destino_);
        fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            // Held while this process lives: the lock is what tells a later run
            // that the name is still in use.
            ::flock(fd_, LOCK_EX);
            registro_ = RestoRegistrado(caminho_, TipoDeResto::arquivo);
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
                irmao = nome_temporario_irmao(destino_);
                if (::linkat(AT_FDCWD, caminho_.c_str(), AT_FDCWD, irmao.c_str(),
                             AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || tentativa == 15) falhar(errno, destino_.string());
            }
            RestoRegistrado nome_de_passagem(irmao, TipoDeResto::arquivo);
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
    registro_.esquecer();
    pastas_.manter();
    ::close(fd_);
    fd_ = -1;
    sincronizar_pasta(destino_.parent_path());
}

// ---- the temporary folder ----

fs::path PastaIrma::nome_irmao(std::string_view fim) const { return irmao_de(destino_, fim); }

PastaIrma::PastaIrma(const fs::path& destino, PastasCriadas pastas)
    : pastas_(std::move(pastas)), destino_(fs::absolute(destino).lexically_normal()) {
    while (!destino_.has_filename() && destino_.has_parent_path() &&
           destino_.parent_path() != destino_)
        destino_ = destino_.parent_path();
    if (!destino_.has_filename()) falhar(EISDIR, destino_.string());
    remover_temporarios_abandonados(destino_.parent_path());
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        caminho_ = nome_irmao(".tmp");
        if (::mkdir(caminho_.c_str(), 0777) == 0) {
            fd_ = ::open(caminho_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd_ < 0) {
                const int numero = errno;
                ::rmdir(caminho_.c_str());
                falhar(numero, caminho_.string());
            }
            // Held while this process lives: a later run leaves the folder alone.
            ::flock(fd_, LOCK_EX);
            registro_ = RestoRegistrado(caminho_, TipoDeResto::pasta_rasa);
            return;
        }
        if (errno != EEXIST) falhar(errno, caminho_.string());
    }
    falhar(EEXIST, caminho_.string());
}

PastaIrma::~PastaIrma() {
    if (!publicado_) esvaziar_e_remover(caminho_, [](const std::string&) { return true; });
    if (fd_ >= 0) ::close(fd_);
}

void PastaIrma::gravar(const std::string& nome, const std::vector<std::uint8_t>& bytes) {
    if (fd_ < 0 || publicado_) falhar(EBADF, caminho_.string());
    if (nome.empty() || nome.find('/') != std::string::npos || nome == "." || nome == "..")
        falhar(EINVAL, nome);
    const int fd = ::openat(fd_, nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) falhar(errno, (caminho_ / nome).string());
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t escritos = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            const int numero = errno;
            ::close(fd);
            falhar(numero, (caminho_ / nome).string());
        }
        feito += static_cast<std::size_t>(escritos);
    }
    if (::fsync(fd) != 0) {
        const int numero = errno;
        ::close(fd);
        falhar(numero, (caminho_ / nome).string());
    }
    if (::close(fd) != 0) falhar(errno, (caminho_ / nome).string());
}

void PastaIrma::publicar(bool substituir,
                         const std::function<bool(const std::string&)>& substituivel) {
    if (fd_ < 0 || publicado_) falhar(EBADF, caminho_.string());
    // The names inside go to disk before the folder takes its final name.
    if (::fsync(fd_) != 0) falhar(errno, caminho_.string());
    if (::rename(caminho_.c_str(), destino_.c_str()) != 0) {
        const int numero = errno;
        if (numero != ENOTEMPTY && numero != EEXIST) falhar(numero, destino_.string());
        if (!substituir) falhar(EEXIST, destino_.string());
        // Swapped in one step: the destination is the old folder, then the new one.
        fs::path antiga = caminho_;
        if (::renameat2(AT_FDCWD, caminho_.c_str(), AT_FDCWD, destino_.c_str(), RENAME_EXCHANGE) !=
            0) {
            if (errno != EINVAL && errno != ENOSYS) falhar(errno, destino_.string());
            // No exchange on this file system: the old folder moves aside first.
            antiga = nome_irmao(".anterior");
            if (::rename(destino_.c_str(), antiga.c_str()) != 0) falhar(errno, destino_.string());
            if (::rename(caminho_.c_str(), destino_.c_str()) != 0) {
                const int falha = errno;
                ::rename(antiga.c_str(), destino_.c_str());
                falhar(falha, destino_.string());
            }
        }
        publicado_ = true;
        registro_.esquecer();
        if (!esvaziar_e_remover(antiga, substituivel) && antiga == caminho_)
            ::rename(antiga.c_str(), nome_irmao(".anterior").c_str());
    }
    publicado_ = true;
    registro_.esquecer();
    pastas_.manter();
    ::close(fd_);
    fd_ = -1;
    sincronizar_pasta(destino_.parent_path());
}

void PastaIrma::publicar_juntando() {
    if (fd_ < 0 || publicado_) falhar(EBADF, caminho_.string());
    if (::fsync(fd_) != 0) falhar(errno, caminho_.string());
    if (::rename(caminho_.c_str(), destino_.c_str()) != 0) {
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR)
            falhar(errno, destino_.string());
        // A folder is there (rename takes only an empty one's place, and never a
        // folder of the photographer's is replaced): the files go in one by one,
        // each refused when its name is taken, and those linked so far taken back.
        std::vector<fs::path> ligados;
        const auto desfazer = [&] {
            for (const fs::path& ligado : ligados) ::unlink(ligado.c_str());
        };
        for (const auto& [nome, regular] : entradas(fd_)) {
            const fs::path alvo = destino_ / nome;
            if (!regular || ::link((caminho_ / nome).c_str(), alvo.c_str()) != 0) {
                const int numero = regular ? errno : EINVAL;
                desfazer();
                falhar(numero, alvo.string());
            }
            ligados.push_back(alvo);
        }
        remover_pasta_rasa(caminho_);
    }
    publicado_ = true;
    registro_.esquecer();
    pastas_.manter();
    ::close(fd_);
    fd_ = -1;
    sincronizar_pasta(destino_);
    sincronizar_pasta(destino_.parent_path());
}

int remover_temporarios_abandonados(const fs::path& pasta) {
    int removidos = 0;
    std::error_code erro;
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        const fs::path caminho = it->path();
        const pid_t dono = dono_do_temporario(caminho.filename().string());
        if (dono <= 0) continue;
        std::error_code tipo;
        const bool pasta_temporaria = it->is_directory(tipo) && !it->is_symlink(tipo);
        const int fd = abrir_abandonado(caminho, dono, pasta_temporaria);
        if (fd < 0) continue;
        // a dead run's temporary file, or its whole temporary folder of plain files
        const bool removido =
            pasta_temporaria
                ? so_arquivos_comuns(fd) &&
                      esvaziar_e_remover(caminho, [](const std::string&) { return true; })
                : ::unlink(caminho.c_str()) == 0;
        if (removido) ++removidos;
        ::close(fd);
    }
    return removidos;
}

void limpar_restos(const fs::path& pasta) {
    fs::path p = pasta;
    // The nearest folder that exists: the ones below it were never made.
    while (!p.empty() && !e_pasta(p)) {
        const fs::path acima = p.parent_path();
        if (acima == p) return;
        p = acima;
    }
    for (; !p.empty(); p = p.parent_path()) {
        remover_temporarios_abandonados(p);
        bool de_um_morto = false;
        std::error_code erro;
        for (fs::directory_iterator it(p, erro), fim; !erro && it != fim; it.increment(erro)) {
            const fs::path marca = it->path();
            const int fd =
                abrir_abandonado(marca, dono_do_marcador(marca.filename().string()), false);
            if (fd < 0) continue;
            ::unlink(marca.c_str());
            ::close(fd);
            de_um_morto = true;
        }
        if (!de_um_morto) return;
        ::rmdir(p.c_str());  // only when nothing else is in it
        if (p.parent_path() == p) return;
    }
}

void sincronizar_pasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace orvela
