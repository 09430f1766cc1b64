#pragma once
// Publishing files atomically: a temporary file created exclusively beside the
// destination, named "." + destination name + "." + random part + ".tmp", written,
// forced to stable storage and moved into place in one step. Until it is
// published the destination is untouched; a temporary that is never published is
// deleted.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvela {

// A short Portuguese description of a system error number.
std::string causa_do_erro(int numero);

class TemporarioIrmao {
public:
    // Reserves the temporary beside `destino` (made absolute; its folder must
    // exist). Failures throw std::system_error with the system's error number.
    explicit TemporarioIrmao(const std::filesystem::path& destino);
    ~TemporarioIrmao();
    TemporarioIrmao(const TemporarioIrmao&) = delete;
    TemporarioIrmao& operator=(const TemporarioIrmao&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    const std::filesystem::path& destino() const { return destino_; }

    // Writes all bytes, forces them to stable storage and closes the file.
    void gravar(std::string_view bytes);
    // Closes the (empty) file so that another writer can fill it by path.
    void fechar();
    // Moves the temporary into place. Replacing: an atomic rename over whatever is
    // there. Not replacing: a hard link that fails with EEXIST when the
    // destination exists, then the temporary name is removed.
    void publicar(bool substituir);
    bool publicado() const { return publicado_; }

private:
    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    int fd_ = -1;
    bool publicado_ = false;
};

// Makes a rename inside `pasta` durable; a folder that cannot be synced is no failure.
void sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace orvela
