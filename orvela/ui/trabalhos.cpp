#include "orvela/ui/trabalhos.hpp"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace orvela::ui {

TrabalhosDaMesa::TrabalhosDaMesa(QObject* parent) : QObject(parent) {}

TrabalhosDaMesa::~TrabalhosDaMesa() {
    encerrar();
    esperar();
}

void TrabalhosDaMesa::seguir(EditorialWorker* worker) {
    QThread* thread = preparar_thread(worker, this);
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
    connect(worker, &EditorialWorker::progress, this, [this](int percent, const QString& message) {
        QString texto = message;
        if (const auto restante = estimativa_.restante_ms())
            texto += QStringLiteral(" · ") + texto_restante(*restante);
        Q_EMIT progresso(std::clamp(percent, 0, 100), texto);
    });
    connect(worker, &EditorialWorker::completed, this, &TrabalhosDaMesa::concluido);
    connect(worker, &EditorialWorker::failed, this, &TrabalhosDaMesa::falhou);
    connect(worker, &EditorialWorker::cancelled, this, &TrabalhosDaMesa::cancelado);
    conclusao_ = std::move(conclusao);
    seguir(worker);
}

void TrabalhosDaMesa::esperar() {
    for (auto& [bruto, thread] : threads_) thread->wait();
}

void TrabalhosDaMesa::acompanhar(EditorialWorker* worker) { seguir(worker); }

TrabalhosDaMesa::Conclusao TrabalhosDaMesa::tomar_conclusao() {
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
