#pragma once
// Publishing files atomically. The content goes into a temporary file in the
// destination's folder, is forced to stable storage and then moved into place in
// one step, so the destination is either untouched or replaced whole by a file
// that is already on disk. The temporary is anonymous where the system allows it
// (O_TMPFILE): it has no name until it is linked as the destination, so a killed
// run leaves nothing behind. Elsewhere it is a named sibling, "." + destination
// name + "." + random part + ".tmp", deleted when it is not published.
#include <filesystem>
#include <string>
#include <string_view>

#include "orvela/base/arquivos.hpp"

namespace orvela {

class TemporarioIrmao {
public:
    // Reserves the temporary beside `destino` (made absolute; its folder must
    // exist), anonymous when `anonimo` and the file system supports it. Failures
    // throw std::system_error with the system's error number.
    explicit TemporarioIrmao(const std::filesystem::path& destino, bool anonimo = true);
    ~TemporarioIrmao();
    TemporarioIrmao(const TemporarioIrmao&) = delete;
    TemporarioIrmao& operator=(const TemporarioIrmao&) = delete;

    // A path that opens the temporary for reading or writing: its name, or
    // /proc/self/fd/N for an anonymous one (valid while it is open).
    const std::filesystem::path& caminho() const { return caminho_; }
    const std::filesystem::path& destino() const { return destino_; }
    bool anonimo() const { return anonimo_; }
    // The descriptor open for writing, or -1 once closed.
    int descritor() const { return fd_; }

    // Writes all bytes through the descriptor and forces them to stable storage.
    void gravar(std::string_view bytes);
    // Closes a named temporary so that another writer can fill it by path; an
    // anonymous one must stay open until it is published, so this does nothing.
    void fechar();
    // Forces the content to stable storage, then moves the temporary into place.
    // Replacing: an atomic rename over whatever is there. Not replacing: a hard
    // link that fails with EEXIST when the destination exists (then the
    // temporary's name, if it has one, is removed).
    void publicar(bool substituir);
    bool publicado() const { return publicado_; }

private:
    void sincronizar();
    std::filesystem::path nome_irmao() const;

    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    int fd_ = -1;
    bool anonimo_ = false;
    bool publicado_ = false;
};

// Makes a rename inside `pasta` durable; a folder that cannot be synced is no failure.
void sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace orvela
