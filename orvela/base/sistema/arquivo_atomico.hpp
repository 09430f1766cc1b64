#pragma once
// Publishing files atomically. The content goes into a temporary file in the
// destination's folder, is forced to stable storage and then moved into place in
// one step, so the destination is either untouched or replaced whole by a file
// that is already on disk. The temporary is anonymous where the system allows it
// (O_TMPFILE): it has no name until it is linked into place. Elsewhere, and for
// the moment between taking a name and the rename over an existing destination,
// it is a named sibling, "." + destination name + "." + pid + "-" + random part +
// ".tmp", locked by its owner while it lives. A run killed in that moment leaves
// the name behind; the next temporary reserved in that folder removes it once its
// process is gone and its lock is free.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/limpeza.hpp"

namespace orvela {

// The folders made on the way to a file: each missing one created in turn, from
// the outermost, and removed again (deepest first, and only while empty) when
// this goes without manter(). A failed or cancelled run leaves no folder of its
// own behind, and never touches one that existed before it. Each folder holds a
// marker while its fate is open (".orvela-pasta.{pid}-{random}", locked by its
// owner): a run killed before it decided leaves folder and marker, and the next
// run toward that path (limpar_restos below, which every PastasCriadas calls
// first) removes them.
class PastasCriadas {
public:
    PastasCriadas() = default;
    // Creates `pasta` and its missing parents. A failure throws std::system_error
    // with the system's error number, after removing what it had created.
    explicit PastasCriadas(const std::filesystem::path& pasta);
    ~PastasCriadas();
    PastasCriadas(PastasCriadas&& outras) noexcept;
    PastasCriadas& operator=(PastasCriadas&& outras) noexcept;
    PastasCriadas(const PastasCriadas&) = delete;
    PastasCriadas& operator=(const PastasCriadas&) = delete;

    // The folders stay: what they were made for is in place. Their markers go.
    void manter() noexcept;
    const std::vector<std::filesystem::path>& criadas() const { return criadas_; }

private:
    struct Marca {
        std::filesystem::path caminho;  // inside the folder it marks
        int fd = -1;                    // open and locked while the folder's fate is open
        RestoRegistrado registro_pasta, registro_marca;
    };
    void desfazer() noexcept;
    std::vector<std::filesystem::path> criadas_;  // outermost first
    std::vector<Marca> marcas_;                   // one per folder, in the same order
};

class TemporarioIrmao {
public:
    // Reserves the temporary beside `destino` (made absolute; its folder exists).
    // `pastas`, the folders made for it, go again with the temporary unless it is
    // published. Anonymous when `anonimo` and the file system supports it.
    // Failures throw std::system_error with the system's error number.
    explicit TemporarioIrmao(const std::filesystem::path& destino, PastasCriadas pastas = {},
                             bool anonimo = true);
    ~TemporarioIrmao();
    TemporarioIrmao(const TemporarioIrmao&) = delete;
    TemporarioIrmao& operator=(const TemporarioIrmao&) = delete;

    // A path that opens the temporary for reading: its name, or /proc/self/fd/N
    // for an anonymous one (valid while it is open).
    const std::filesystem::path& caminho() const { return caminho_; }
    const std::filesystem::path& destino() const { return destino_; }
    bool anonimo() const { return anonimo_; }
    // The descriptor open for writing until the temporary is published.
    int descritor() const { return fd_; }
    // The folders this temporary created for its destination.
    const std::vector<std::filesystem::path>& pastas_criadas() const { return pastas_.criadas(); }

    // Writes all bytes through the descriptor and forces them to stable storage.
    void gravar(std::string_view bytes);
    // Forces the content to stable storage, then moves the temporary into place.
    // Replacing: an atomic rename over whatever is there. Not replacing: a hard
    // link that fails with EEXIST when the destination exists (then the
    // temporary's name, if it has one, is removed).
    void publicar(bool substituir);
    bool publicado() const { return publicado_; }

private:
    void sincronizar();

    PastasCriadas pastas_;  // destroyed after the temporary is gone
    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    RestoRegistrado registro_;  // the named temporary, for a process ended at once
    int fd_ = -1;
    bool anonimo_ = false;
    bool publicado_ = false;
};

// A folder published whole. Its files are written into a temporary sibling folder
// (named as the temporary files above, locked by its owner while it lives), each
// forced to stable storage as it is written, and the folder is moved into place in
// one rename: the destination never shows a folder half written. A run killed
// before that leaves only the hidden temporary, which the next temporary reserved
// beside it removes once its process is gone.
class PastaIrma {
public:
    // Reserves the temporary folder beside `destino` (made absolute; its parent
    // exists); `pastas`, the folders made for it, go again unless it is published.
    // Failures throw std::system_error with the system's error number.
    explicit PastaIrma(const std::filesystem::path& destino, PastasCriadas pastas = {});
    // Removes the temporary folder with everything written into it, unless published.
    ~PastaIrma();
    PastaIrma(const PastaIrma&) = delete;
    PastaIrma& operator=(const PastaIrma&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    const std::filesystem::path& destino() const { return destino_; }

    // Writes one file (a plain name, new in the folder) and forces it to disk. Safe
    // to call from several threads at once for different names.
    void gravar(const std::string& nome, const std::vector<std::uint8_t>& bytes);
    // Moves the folder into place. An absent or empty destination folder is
    // taken in one rename. Otherwise, without `substituir`, std::system_error
    // EEXIST; with it, the folder there is swapped for this one in one step (where
    // the file system allows; elsewhere moved aside first), and of the folder that
    // left only the files `substituivel` accepts are removed: if anything else is
    // in it, it stays beside the destination under a hidden name ending in
    // ".anterior". Deciding what may be replaced is the caller's.
    void publicar(bool substituir, const std::function<bool(const std::string&)>& substituivel);
    // Moves the files into place without replacing anything: the folder is taken
    // in one rename when the destination is absent (or an empty folder); into an
    // existing folder the files are linked one by one, and a name taken there fails
    // with std::system_error EEXIST after the names linked so far are taken back.
    void publicar_juntando();
    bool publicado() const { return publicado_; }

private:
    std::filesystem::path nome_irmao(std::string_view fim) const;

    PastasCriadas pastas_;
    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    RestoRegistrado registro_;  // for a process ended at once
    int fd_ = -1;               // the temporary folder, locked
    bool publicado_ = false;
};

// The name of a sibling temporary of `destino` (file or folder):
// "." + its name (cut to fit NAME_MAX) + "." + pid + "-" + random part + ".tmp".
std::filesystem::path nome_temporario_irmao(const std::filesystem::path& destino);

// Removes the named temporaries in `pasta` (files, and temporary folders with what
// they hold) left by runs that died before publishing: those whose process no
// longer exists and whose lock is free. Returns how many went. Anything else in
// the folder is never touched.
int remover_temporarios_abandonados(const std::filesystem::path& pasta);

// What runs killed on their way to a file under `pasta` left behind: from `pasta`
// (or its nearest existing folder) up, the abandoned temporaries of each folder,
// and each folder still marked as made by a dead run, which goes when nothing
// else is in it. Stops at the first folder that no dead run made.
void limpar_restos(const std::filesystem::path& pasta);

// Makes a rename inside `pasta` durable; a folder that cannot be synced is no failure.
void sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace orvela
