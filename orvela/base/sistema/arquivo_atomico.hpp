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
#include <filesystem>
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

// A temporary folder beside `destino` (the same naming rule as the temporary
// files, locked while it lives), which receives files one by one and is then
// moved into place whole: renamed to `destino` when nothing is there, or its files
// linked one by one into a folder that is (never over an existing name). Removed,
// with what it holds, when it goes without being published; one left by a run that
// was killed goes at the next run in that folder.
class PastaTemporariaIrma {
public:
    // `pastas`: the folders made for `destino`'s parent. Throws std::system_error.
    explicit PastaTemporariaIrma(const std::filesystem::path& destino, PastasCriadas pastas = {});
    ~PastaTemporariaIrma();
    PastaTemporariaIrma(const PastaTemporariaIrma&) = delete;
    PastaTemporariaIrma& operator=(const PastaTemporariaIrma&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    const std::filesystem::path& destino() const { return destino_; }

    // Forces the folder's entries to disk, then moves them into place. A name
    // already taken in an existing destination folder fails with EEXIST (as a
    // std::system_error), after taking back the names linked so far.
    void publicar();

private:
    PastasCriadas pastas_;
    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    RestoRegistrado registro_;
    int fd_ = -1;  // the folder, open and locked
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
