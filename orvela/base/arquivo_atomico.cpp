#include "orvela/base/arquivo_atomico.hpp"

#include "orvela/base/resumos.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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
        default: return std::strerror(numero);
    }
}

namespace {

[[noreturn]] void falhar(int numero, const std::string& o_que) {
    throw std::system_error(numero, std::generic_category(), o_que);
}

}  // namespace

TemporarioIrmao::TemporarioIrmao(const fs::path& destino) : destino_(fs::absolute(destino)) {
    if (!destino_.has_filename()) falhar(EISDIR, destino_.string());
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        // Appended piece by piece: g++ 12 misreads "." + string&& as an overlapping copy.
        std::string nome = ".";
        nome += destino_.filename().string();
        nome += '.';
        nome += hex_aleatorio(8);
        nome += ".tmp";
        caminho_ = destino_.parent_path() / nome;
        fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) return;
        if (errno != EEXIST) falhar(errno, caminho_.string());
    }
    falhar(EEXIST, caminho_.string());
}

TemporarioIrmao::~TemporarioIrmao() {
    if (fd_ >= 0) ::close(fd_);
    if (!publicado_) ::unlink(caminho_.c_str());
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
    if (::fsync(fd_) != 0) falhar(errno, caminho_.string());
    fechar();
}

void TemporarioIrmao::fechar() {
    if (fd_ < 0) return;
    const int resultado = ::close(fd_);
    fd_ = -1;
    if (resultado != 0) falhar(errno, caminho_.string());
}

void TemporarioIrmao::publicar(bool substituir) {
    fechar();
    if (substituir) {
        if (::rename(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
    } else {
        if (::link(caminho_.c_str(), destino_.c_str()) != 0) falhar(errno, destino_.string());
        ::unlink(caminho_.c_str());
    }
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
