#pragma once
// The desk's background work: the threads of its workers and their cancellation,
// the one general job (an analysis, a preview, a regeneration, an export, a contact
// sheet, the client's choice) with its progress and the time left, and the wait
// for every thread when the desk closes. It decides nothing: the general job's
// outcome leaves through its signals, and the page cycles follow their own workers
// (fila_ciclos).
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "orvela/base/sistema/progresso.hpp"
#include "orvela/ui/estimativa.hpp"
#include "orvela/ui/workers.hpp"

class QThread;

namespace orvela::ui {

class TrabalhosDaMesa : public QObject {
    Q_OBJECT

public:
    // What the general job's result is handed to.
    using Conclusao = std::function<void(const QVariant&)>;

    explicit TrabalhosDaMesa(QObject* parent = nullptr);
    // Threads must not outlive their owner still running: asks each to stop and
    // waits for it.
    ~TrabalhosDaMesa() override;

    // The general job: `worker` on a thread of its own, its progress reported with
    // the time left, its result for `conclusao` (tomar_conclusao).
    void iniciar(EditorialWorker* worker, Conclusao conclusao);
    // Any other worker (a page cycle): only its thread is followed here; the
    // caller connects its terminal signals before calling.
    void acompanhar(EditorialWorker* worker);
    // The conclusion of the general job that ended, once.
    Conclusao tomar_conclusao();

    // Sets the token of every live worker (the work is cancelled, not abandoned).
    void cancelar_todos();
    // Closing: cancels every worker and asks every thread to stop; once the last
    // one has finished, `todas_terminaram` follows.
    void encerrar();
    int vivas() const { return static_cast<int>(threads_.size()); }
    // Blocks until every thread has finished (the owner is going).
    void esperar();

Q_SIGNALS:
    void progresso(int percent, const QString& message);
    void concluido(const QVariant& result);
    void falhou(const QString& message, orvela::ui::NaturezaFalha natureza);
    void cancelado();
    void todas_terminaram();

private:
    void seguir(EditorialWorker* worker);

    EstimativaRestante estimativa_;
    QElapsedTimer relogio_;
    // Workers by their token: a finished worker deletes itself on its own thread,
    // so cancelling goes through the shared token, never through the object.
    std::map<EditorialWorker*, EventoCancelamento> workers_;
    std::map<QThread*, QThread*> threads_;
    Conclusao conclusao_;
    bool encerrando_ = false;
    // The general job under way, and its latest report not yet told.
    int geracao_ = 0;
    std::optional<std::pair<int, QString>> relato_pendente_;
};

}  // namespace orvela::ui
