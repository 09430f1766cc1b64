/*
 * Runs each worker on its own thread and relays one general job's progress and outcome as signals.
 * iniciar() resets the estimate, connects the worker, keeps the conclusion and leaves the start to
 * seguir(), so no signal is sent before its connection exists. A generation number ties progress
 * reports to their job, while seguir() keeps two maps that cancelling, closing and waiting walk
 * through.
 */
#include "orvela/ui/trabalhos.hpp"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace orvela::ui {

TrabalhosDaMesa::TrabalhosDaMesa(QObject* parent) : QObject(parent) {}

TrabalhosDaMesa::~TrabalhosDaMesa() {
    // The order matters: waiting first would last as long as the uncancelled work.
    encerrar();
    esperar();
}

void TrabalhosDaMesa::seguir(EditorialWorker* worker) {
    QThread* thread = preparar_thread(worker, this);
    // With `this` as context the handler runs on this object's thread, so the maps need no lock
    // and cannot change while esperar() blocks there.
    connect(thread, &QThread::finished, this, [this, thread, worker] {
        threads_.erase(thread);
        workers_.erase(worker);
        if (encerrando_ && threads_.empty())
            QTimer::singleShot(0, this, [this] { Q_EMIT todas_terminaram(); });
    });
    threads_.emplace(thread, thread);
    workers_.emplace(worker, worker->cancel_event());
    thread->start();
}

void TrabalhosDaMesa::iniciar(EditorialWorker* worker, Conclusao conclusao) {
    estimativa_.reiniciar();
    relogio_.start();
    connect(worker, &EditorialWorker::andamento, this, [this](int feito, int total) {
        estimativa_.relatar(feito, total, relogio_.elapsed());
    });
    // Reports come by the hundred on a large book (every photograph, every page): the
    // ones that arrived together are told once, the latest, when they have all been
    // taken; none is told once the job has ended.
    const int geracao = ++geracao_;
    connect(worker, &EditorialWorker::progress, this,
            [this, geracao](int percent, const QString& message) {
                // The first report of a burst sets the timer and later ones overwrite it: 10, 11
                // and 12 arriving together tell only 12.
                const bool agendado = relato_pendente_.has_value();
                relato_pendente_ = std::pair(std::clamp(percent, 0, 100), message);
                if (agendado) return;
                QTimer::singleShot(0, this, [this, geracao] {
                    // Emptied even when the report is dropped, so that the next one sets a timer
                    // again.
                    const auto relato = std::exchange(relato_pendente_, std::nullopt);
                    if (!relato || geracao != geracao_) return;
                    QString texto = relato->second;
                    if (const auto restante = estimativa_.restante_ms())
                        texto += QStringLiteral(" · ") + texto_restante(*restante);
                    Q_EMIT progresso(relato->first, texto);
                });
            });
    connect(worker, &EditorialWorker::completed, this, [this](const QVariant& result) {
        // A report still waiting holds the old number and is dropped.
        ++geracao_;
        Q_EMIT concluido(result);
    });
    connect(worker, &EditorialWorker::failed, this,
            [this](const QString& message, NaturezaFalha natureza) {
                ++geracao_;
                Q_EMIT falhou(message, natureza);
            });
    connect(worker, &EditorialWorker::cancelled, this, [this] {
        ++geracao_;
        Q_EMIT cancelado();
    });
    conclusao_ = std::move(conclusao);
    seguir(worker);
}

void TrabalhosDaMesa::esperar() {
    for (auto& [bruto, thread] : threads_) thread->wait();
}

void TrabalhosDaMesa::acompanhar(EditorialWorker* worker) { seguir(worker); }

TrabalhosDaMesa::Conclusao TrabalhosDaMesa::tomar_conclusao() {
    // A second call gets an empty function.
    return std::exchange(conclusao_, nullptr);
}

void TrabalhosDaMesa::cancelar_todos() {
    for (auto& [worker, token] : workers_) token.set();
}

void TrabalhosDaMesa::encerrar() {
    encerrando_ = true;
    cancelar_todos();
    for (auto& [bruto, thread] : threads_) thread->requestInterruption();
}

}  // namespace orvela::ui
