/*
 * Writes new content into a temporary beside the destination and gives it the final name only in
 * publicar. The constructor picks one of two modes, recorded in anonimo_: an unnamed file reached
 * through /proc, or a sibling created under a random name. Content then arrives through gravar, or
 * from another writer using caminho(), with fechar called in between for a named temporary. The
 * destructor reads fd_, anonimo_ and publicado_ to decide what is left to clean up, so each step
 * keeps them in line with what exists on disk.
 */
#include "orvela/base/arquivo_atomico.hpp"

#include "orvela/base/resumos.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace orvela {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void falhar(int numero, const std::string& o_que) {
    throw std::system_error(numero, std::generic_category(), o_que);
}

// The magic link through which an anonymous file is opened again and linked.
fs::path caminho_do_descritor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

fs::path TemporarioIrmao::nome_irmao() const {
    // Appended piece by piece: g++ 12 misreads "." + string&& as an overlapping copy.
    std::string nome = ".";
    // For /fotos/capa.pdf this gives /fotos/.capa.pdf.<hex>.tmp. Staying in the destination's
    // folder keeps both names on one file system, which rename and link need.
    nome += destino_.filename().string();
    nome += '.';
    nome += hex_aleatorio(8);
    nome += ".tmp";
    return destino_.parent_path() / nome;
}

TemporarioIrmao::TemporarioIrmao(const fs::path& destino, bool anonimo)
    : destino_(fs::absolute(destino)) {
    // A path ending in a slash has no file name to publish under.
    if (!destino_.has_filename()) falhar(EISDIR, destino_.string());
    if (anonimo) {
        fd_ = ::open(destino_.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            caminho_ = caminho_do_descritor(fd_);
            // Without /proc the file could never be linked into place.
            if (::access(caminho_.c_str(), F_OK) == 0) {
                anonimo_ = true;
                return;
            }
            ::close(fd_);
            // Back to the closed state, so the named attempt below starts afresh.
            fd_ = -1;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // The three excluded errors mean O_TMPFILE is not supported here and lead to the named
            // file below; anything else, such as a missing folder or no permission, is a real
            // failure.
            falhar(errno, destino_.parent_path().string());
        }
    }
    // O_EXCL makes a taken name fail instead of opening someone else's file; only that case draws
    // another name, 16 times at most.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        caminho_ = nome_irmao();
        fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) return;
        if (errno != EEXIST) falhar(errno, caminho_.string());
    }
    falhar(EEXIST, caminho_.string());
}

TemporarioIrmao::~TemporarioIrmao() {
    if (fd_ >= 0) ::close(fd_);
    // An unpublished anonymous file vanishes with its last descriptor; a named one has to be
    // deleted.
    if (!publicado_ && !anonimo_) ::unlink(caminho_.c_str());
}

// Successive calls append, since the descriptor keeps its position. After fechar on a named
// temporary it fails with EBADF.
void TemporarioIrmao::gravar(std::string_view bytes) {
    if (fd_ < 0) falhar(EBADF, caminho_.string());
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t escritos = ::write(fd_, bytes.data() + feito, bytes.size() - feito);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            falhar(errno, caminho_.string());
        }
        // write may take fewer bytes than asked, so the loop resumes after those accepted.
        feito += static_cast<std::size_t>(escritos);
    }
    sincronizar();
}

void TemporarioIrmao::fechar() {
    if (fd_ < 0 || anonimo_) return;
    const int resultado = ::close(fd_);
    // Cleared before the result is checked, so the destructor can't close the same number again
    // when this throws.
    fd_ = -1;
    if (resultado != 0) falhar(errno, caminho_.string());
}

void TemporarioIrmao::sincronizar() {
    if (fd_ >= 0) {
        if (::fsync(fd_) != 0) falhar(errno, caminho_.string());
        return;
    }
    // Filled by another writer through its name: open it again to force it out.
    const int fd = ::open(caminho_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) falhar(errno, caminho_.string());
    const int resultado = ::fsync(fd);
    // close may overwrite errno, so the fsync error is kept first.
    const int numero = errno;
    ::close(fd);
    if (resultado != 0) falhar(numero, caminho_.string());
}

void TemporarioIrmao::publicar(bool substituir) {
    // After a power loss the destination must never name a file whose data never
    // reached the disk: the data goes first, the name after.
    sincronizar();
    if (anonimo_) {
        if (substituir) {
            // A name of our own first, then the atomic rename over the destination.
            fs::path irmao;
            for (int tentativa = 0;; ++tentativa) {
                irmao = nome_irmao();
                // caminho_ is a symbolic link in /proc; AT_SYMLINK_FOLLOW links the open file
                // itself rather than that link. linkat never replaces an existing name, hence the
                // detour through a sibling.
                if (::linkat(AT_FDCWD, caminho_.c_str(), AT_FDCWD, irmao.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || tentativa == 15) falhar(errno, destino_.string());
            }
            if (::rename(irmao.c_str(), destino_.c_str()) != 0) {
                // Saved before unlink can change errno; the sibling just linked would otherwise
                // stay behind.
                const int numero = errno;
                ::unlink(irmao.c_str());
                falhar(numero, destino_.string());
            }
        } else if (::linkat(AT_FDCWD, caminho_.c_str(), AT_FDCWD, destino_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            falhar(errno, destino_.string());
        }
        ::close(fd_);
        fd_ = -1;
    } else {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (substituir) {
            if (::rename(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
        } else {
            // link refuses an existing destination, where rename would overwrite it.
            if (::link(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
            ::unlink(caminho_.c_str());
        }
    }
    // From here the destructor must not delete anything.
    publicado_ = true;
    sincronizar_pasta(destino_.parent_path());
}

void sincronizar_pasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace orvela
