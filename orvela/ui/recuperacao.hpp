#pragma once
// The recovery copy of the open project. While the project has unsaved changes,
// every change is written (atomically, off the interface thread) to a project
// file of this desk's own under the user's state folder; a clean close removes
// it. A desk that was killed leaves its copy behind, and the next desk offers it.
// Each desk holds a lock file beside its copy, so a copy is offered only once its
// desk is gone.
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "orvela/projeto/projeto.hpp"

class QLockFile;

namespace orvela::ui {

// $XDG_STATE_HOME/orvela, or ~/.local/state/orvela without it (or with a relative one).
QString pasta_de_estado();

// A copy left by a desk that ended without closing.
struct CopiaAbandonada {
    QString copia;   // the project file of the copy
    QString origem;  // the project's own file, empty when it was never saved
    QDateTime quando;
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

    // The most recent copy whose desk is gone, if any.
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

}  // namespace orvela::ui
