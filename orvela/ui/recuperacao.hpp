#pragma once
// The recovery copy of the open project. While the project has unsaved changes,
// every change is written (atomically, off the interface thread) to a project
// file of this desk's own under the user's state folder; a clean close removes
// it. A desk that was killed leaves its copy behind, and the next desk offers it.
// Each desk holds a lock file beside its copy, so a copy is offered only once its
// desk is gone.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "orvela/projeto/projeto.hpp"

class QLockFile;

namespace orvela::ui {

// $XDG_STATE_HOME/orvela, or ~/.local/state/orvela without it (or with a relative one).
QString pasta_de_estado();

// Reading the desk's own files (its recovery copies, their origins, its settings),
// which anything may have been put in the place of: only a regular file of at
// most `limite` bytes is read, never a FIFO (it would block), a device (it would
// never end) or a folder; a symbolic link only to a file in the same folder.
// Nothing when the file is absent or refused.
std::optional<QByteArray> ler_arquivo_da_mesa(const QString& caminho, qint64 limite);
// Whether the file at `caminho` may be read so, without reading it. An absent file
// may (nothing is there to read).
bool arquivo_da_mesa_legivel(const QString& caminho, qint64 limite);

// Runs `trabalho` on a thread of its own and waits for it at most `prazo`: the
// interface thread never waits longer on the disk. Nothing when it took longer
// (the thread then finishes on its own, its result dropped).
template <class T>
std::optional<T> fora_da_interface(std::function<T()> trabalho, std::chrono::milliseconds prazo);

// A copy left by a desk that ended without closing.
struct CopiaAbandonada {
    QString copia;   // the project file of the copy
    QString origem;  // the project's own file, empty when it was never saved
    QDateTime quando;
    std::optional<ProjectState> estado;  // the copy as read; absent when it cannot be read
};

class CopiaDeRecuperacao {
public:
    // `pasta` empty: pasta_de_estado(). The folder is created when first written.
    explicit CopiaDeRecuperacao(QString pasta = {});
    // Waits for the copy in flight, then removes this desk's files.
    ~CopiaDeRecuperacao();
    CopiaDeRecuperacao(const CopiaDeRecuperacao&) = delete;
    CopiaDeRecuperacao& operator=(const CopiaDeRecuperacao&) = delete;

    // Writes `estado` as this desk's copy, `origem` being its project file. Returns
    // at once; of several requests waiting, only the last is carried out.
    void guardar(const ProjectState& estado, const QString& origem);
    // Removes this desk's copy (nothing left to recover).
    void descartar();
    // Blocks until every request made so far has been carried out.
    void esperar();

    const QString& caminho() const { return copia_; }

    // The most recent copy whose desk is gone, if any, with the project it holds:
    // searched and read off the interface thread (a few seconds at most).
    std::optional<CopiaAbandonada> abandonada() const;
    // Removes an abandoned copy (recovered or declined).
    static void apagar(const CopiaAbandonada& copia);

private:
    struct Pedido {
        std::optional<ProjectState> estado;  // absent: remove the copy
        QString origem;
    };
    void trabalhar();
    void cumprir(const Pedido& pedido);
    void garantir_trava();

    QString pasta_;
    QString copia_;
    QString origem_;
    std::unique_ptr<QLockFile> trava_;
    std::mutex guarda_;
    std::condition_variable aviso_;
    std::optional<Pedido> pendente_;
    bool trabalhando_ = false;
    bool parar_ = false;
    std::thread escritor_;
};

template <class T>
std::optional<T> fora_da_interface(std::function<T()> trabalho, std::chrono::milliseconds prazo) {
    auto promessa = std::make_shared<std::promise<T>>();
    std::future<T> futuro = promessa->get_future();
    std::thread([promessa, trabalho = std::move(trabalho)] {
        try {
            promessa->set_value(trabalho());
        } catch (...) {
            promessa->set_exception(std::current_exception());
        }
    }).detach();
    if (futuro.wait_for(prazo) != std::future_status::ready) return std::nullopt;
    try {
        return futuro.get();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace orvela::ui
