/*
 * Runs the long engine operations away from the interface thread and reports each run through
 * signals. preparar_thread() moves a worker to its own thread, whose start calls run(); run()
 * calls the subclass's execute() and ends in completed, failed or cancelled. The concrete workers
 * hold copies of their input and an operation that can be replaced, and wrap its result in a
 * QVariant. cancel() and run() settle the final state under one lock, so the first outcome stands.
 * A worker runs once.
 */
#include "orvela/ui/workers.hpp"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <new>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"

namespace orvela::ui {

namespace {

QString de_utf8(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

}  // namespace

// Tells apart errors the program raises on purpose, and lack of memory, from the rest, which count
// as internal.
NaturezaFalha natureza_de(const std::exception& erro) {
    if (dynamic_cast<const Erro*>(&erro) || dynamic_cast<const std::bad_alloc*>(&erro))
        return NaturezaFalha::resolvivel;
    return NaturezaFalha::interna;
}

QString texto_do_erro(const std::exception& error) {
    QString texto = de_utf8(mensagem_para_usuario(error));
    // "Veja a lista de erros." comes with the list, a few files of it at most.
    if (const auto* nenhuma = dynamic_cast<const NenhumaFotoLegivel*>(&error)) {
        constexpr std::size_t MOSTRADAS = 5;
        const std::size_t n = nenhuma->falhas.size();
        // With 8 unreadable files the text lists 5 and ends in "… e mais 3"; with 5 or fewer that
        // last line is left out.
        for (std::size_t i = 0; i < std::min(n, MOSTRADAS); ++i)
            texto += QLatin1Char('\n') + QString::fromStdString(nenhuma->falhas[i].first) +
                     QStringLiteral(" (") + QString::fromStdString(nenhuma->falhas[i].second) +
                     QLatin1Char(')');
        if (n > MOSTRADAS) texto += QStringLiteral("\n… e mais %1").arg(n - MOSTRADAS);
    }
    return texto;
}

// ---- base ----

EditorialWorker::EditorialWorker(std::optional<EventoCancelamento> cancel_event)
    : cancel_event_(cancel_event ? *cancel_event : EventoCancelamento()) {}

// Returns true only for the call that turns an active run into a cancelled one. A second call, or
// one after the run has settled, changes nothing and returns false. The event is set under the
// lock, so run() cannot settle on another outcome in between.
bool EditorialWorker::cancel() {
    QMutexLocker trava(&terminal_guard_);
    if (estado_ != Estado::Ativo) return false;
    cancel_event_.set();
    estado_ = Estado::Cancelado;
    return true;
}

bool EditorialWorker::cancellation_requested() const {
    if (cancel_event_.is_set()) return true;
    // The interruption flag belongs to the calling thread, so a request made on the worker's
    // thread is seen only when this is called from there.
    const QThread* atual = QThread::currentThread();
    return atual && atual->isInterruptionRequested();
}

// The function holds a pointer to the worker and must not be called after it is deleted; the same
// goes for progress_callback().
Cancelar EditorialWorker::cancel_token() const {
    return [this] { return cancellation_requested(); };
}

void EditorialWorker::report_progress(int done, int total, const std::string& message) {
    // Throwing here is what stops an operation that only reports progress: the exception passes up
    // through it to run().
    if (cancellation_requested()) throw Cancelado();
    // Halves go to the even neighbour (12.5 -> 12, 37.5 -> 38).
    const double bruto = std::max(0, done) * 100.0 / std::max(1, total);
    // A total of 0 counts as 1 and the clamp holds the rest: 3 of 0 gives 300, shown as 100.
    // andamento still carries the numbers as they came.
    const int percent = std::clamp(static_cast<int>(std::nearbyint(bruto)), 0, 100);
    Q_EMIT andamento(done, total);
    Q_EMIT progress(percent, de_utf8(message));
}

Progresso EditorialWorker::progress_callback() {
    return [this](int done, int total, const std::string& message) {
        report_progress(done, total, message);
    };
}

// A subclass that does not override this ends its run in failed, with this error.
QVariant EditorialWorker::execute() {
    throw ErroContrato("EditorialWorker::execute não foi implementado");
}

QString EditorialWorker::error_message(const std::exception& error) const {
    return texto_do_erro(error);
}

// Settles the state once and returns what stands. If cancel() came while execute() was working,
// the state is already Cancelado and sem_pedido is ignored; if only the event or the thread's
// interruption was set, that is noticed here and also wins.
EditorialWorker::Estado EditorialWorker::encerrar(Estado sem_pedido) {
    QMutexLocker trava(&terminal_guard_);
    if (estado_ == Estado::Ativo)
        estado_ = cancellation_requested() ? Estado::Cancelado : sem_pedido;
    return estado_;
}

void EditorialWorker::run() {
    {
        QMutexLocker trava(&run_guard_);
        // A second call leaves without any signal, so listeners get one ending per worker.
        if (started_) return;
        started_ = true;
    }
    {
        QMutexLocker trava(&terminal_guard_);
        // A cancellation requested before the start ends the run here, and execute() is never
        // called.
        if (estado_ == Estado::Ativo && cancellation_requested()) estado_ = Estado::Cancelado;
        if (estado_ == Estado::Cancelado) {
            // The lock is released before the signal, so a directly connected slot can call
            // cancel() without waiting on a lock this thread holds.
            trava.unlock();
            Q_EMIT cancelled();
            return;
        }
    }

    QVariant resultado;
    QString mensagem;
    NaturezaFalha natureza = NaturezaFalha::interna;
    Estado fim;
    try {
        resultado = execute();
        fim = encerrar(Estado::Concluido);
    } catch (const Cancelado&) {
        // The operation may stop by itself with Cancelado when nobody called cancel(); the run
        // then still ends as cancelled.
        fim = encerrar(Estado::Cancelado);
    } catch (const std::exception& erro) {
        fim = encerrar(Estado::Falhou);
        // The text is built only when the failure stands, as a cancelled run shows none.
        if (fim == Estado::Falhou) mensagem = error_message(erro);
        natureza = natureza_de(erro);
    } catch (...) {
        fim = encerrar(Estado::Falhou);
        // An exception that is no std::exception still fails the run with a text.
        if (fim == Estado::Falhou) mensagem = error_message(std::exception());
    }
    // A cancellation settled before the outcome wins over a result or an error.
    switch (fim) {
        case Estado::Concluido: Q_EMIT completed(resultado); break;
        case Estado::Falhou: Q_EMIT failed(mensagem, natureza); break;
        default: Q_EMIT cancelled(); break;
    }
}

// ---- concrete workers ----

AnalysisWorker::AnalysisWorker(Config config, std::optional<EventoCancelamento> cancel_event,
                               Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      operacao_(operacao ? std::move(operacao)
                         : Operacao([](const Config& c, const Progresso& p, const Cancelar& t) {
                               // Used when no operation was passed in; the other workers choose
                               // their default in the same way.
                               return analisar_plano(c, p, t);
                           })) {}

QVariant AnalysisWorker::execute() {
    // The shared pointer lets copies of the QVariant share one result. The receiver has to ask for
    // this same type to get it back.
    return QVariant::fromValue(std::make_shared<PlanAnalysisResult>(
        operacao_(config_, progress_callback(), cancel_token())));
}

ChoiceWorker::ChoiceWorker(std::filesystem::path arquivo, Config config,
                           std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : AnalysisWorker(std::move(config), std::move(cancel_event), std::move(operacao)),
      arquivo_(std::move(arquivo)) {}

QVariant ChoiceWorker::execute() {
    // The file is read first, so one that cannot be read fails the run before the long analysis
    // begins.
    EscolhasLidas lidas = ler_escolhas(arquivo_);
    // Calls the base's execute() and not run(), so the analysis reports progress and can be
    // cancelled as part of this run, with one ending for both steps.
    const auto analise = resultado_como<PlanAnalysisResult>(AnalysisWorker::execute());
    if (!analise) throw ErroContrato("a análise não retornou um resultado");
    return QVariant::fromValue(
        std::make_shared<EscolhasDaSessao>(EscolhasDaSessao{std::move(lidas), *analise}));
}

PreviewWorker::PreviewWorker(Config config, BookPlan plan, int width,
                             std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      plan_(std::move(plan)),
      width_(width),
      operacao_(operacao
                    ? std::move(operacao)
                    : Operacao([](const Config& c, const BookPlan& p, int w, const Progresso& pr,
                                  const Cancelar& t) { return gerar_preview(c, p, w, pr, t); })) {}

QVariant PreviewWorker::execute() {
    return QVariant::fromValue(std::make_shared<PreviewResult>(
        operacao_(config_, plan_, width_, progress_callback(), cancel_token())));
}

PageCycleWorker::PageCycleWorker(Config config, BookPlan plan, int page_number, int preview_width,
                                 std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      plan_(std::move(plan)),
      page_number_(page_number),
      preview_width_(preview_width),
      operacao_(operacao ? std::move(operacao)
                         : Operacao([](const Config& c, const BookPlan& p, int n, int w,
                                       const Cancelar& t) {
                               return ciclar_preview_pagina(c, p, n, w, t);
                           })) {}

QVariant PageCycleWorker::execute() {
    // This operation takes the token but no progress callback, so cancelling depends on it asking
    // the token.
    return QVariant::fromValue(std::make_shared<PageCycleResult>(
        operacao_(config_, plan_, page_number_, preview_width_, cancel_token())));
}

ExportWorker::ExportWorker(Config config, BookPlan plan,
                           std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      plan_(std::move(plan)),
      operacao_(operacao ? std::move(operacao)
                         : Operacao([](const Config& c, const BookPlan& p, const Progresso& pr,
                                       const Cancelar& t) { return exportar(c, p, pr, t); })) {}

QVariant ExportWorker::execute() {
    return QVariant::fromValue(std::make_shared<Resultado>(
        operacao_(config_, plan_, progress_callback(), cancel_token())));
}

LabWorker::LabWorker(Config config, BookPlan plan, OpcoesLaboratorio opcoes, bool sobrescrever,
                     std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      plan_(std::move(plan)),
      opcoes_(std::move(opcoes)),
      sobrescrever_(sobrescrever),
      operacao_(operacao
                    ? std::move(operacao)
                    : Operacao([](const Config& c, const BookPlan& p, const OpcoesLaboratorio& o,
                                  const Progresso& pr, const Cancelar& t, bool sobrescrever) {
                          return exportar_laboratorio(c, p, o, pr, t, sobrescrever);
                      })) {}

// An existing destination is an answer and not a failure on the first try: the run ends in
// completed with a PastaDoLaboratorioOcupada in place of a Resultado, so the receiver must check
// which one it got. With sobrescrever_ set, the same error is thrown on and the run ends in
// failed.
QVariant LabWorker::execute() {
    try {
        return QVariant::fromValue(std::make_shared<Resultado>(operacao_(
            config_, plan_, opcoes_, progress_callback(), cancel_token(), sobrescrever_)));
    } catch (const Erro& erro) {
        // Asked about once; a second refusal (a folder of other files) is a failure.
        if (erro.codigo() != CodigoErro::destino_existe || sobrescrever_) throw;
        return QVariant::fromValue(std::make_shared<PastaDoLaboratorioOcupada>());
    }
}

ChoiceCatalogWorker::ChoiceCatalogWorker(Config config, std::vector<std::string> codigos,
                                         std::optional<EventoCancelamento> cancel_event,
                                         Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      codigos_(std::move(codigos)),
      operacao_(operacao ? std::move(operacao)
                         : Operacao([](const Config& c, const std::vector<std::string>& codigos,
                                       const Cancelar& t) {
                               const std::vector<Foto> fotos = listar_fotos(c.pasta, c.recursivo);
                               // The last point where a cancellation can stop the work: the
                               // marking that follows is not given the token. An empty token
                               // counts as no request.
                               if (t && t()) throw Cancelado();
                               return marcar_no_catalogo(so_escolhidas(fotos, codigos));
                           })) {}

QVariant ChoiceCatalogWorker::execute() {
    return QVariant::fromValue(
        std::make_shared<MarcacaoCatalogo>(operacao_(config_, codigos_, cancel_token())));
}

ContactSheetWorker::ContactSheetWorker(Config config,
                                       std::optional<EventoCancelamento> cancel_event,
                                       Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      operacao_(operacao ? std::move(operacao)
                         : Operacao([](const Config& c, const Progresso& pr, const Cancelar& t) {
                               return gerar(c, pr, t, true);
                           })) {}

QVariant ContactSheetWorker::execute() {
    return QVariant::fromValue(
        std::make_shared<Resultado>(operacao_(config_, progress_callback(), cancel_token())));
}

CatalogWorker::CatalogWorker(Config config, MarcasDasFotos marcas,
                             std::optional<EventoCancelamento> cancel_event, Operacao operacao)
    : EditorialWorker(std::move(cancel_event)),
      config_(std::move(config)),
      marcas_(std::move(marcas)),
      operacao_(
          operacao ? std::move(operacao) : Operacao([](const Config& c, const MarcasDasFotos& m) {
              return gravar_marcas_no_catalogo(listar_fotos(c.pasta, c.recursivo), m);
          })) {}

QVariant CatalogWorker::execute() {
    // The operation gets neither token nor callback. A cancel() during it is answered only once it
    // returns, so the run ends in cancelled although the operation went through to its end.
    return QVariant::fromValue(std::make_shared<MarcacaoCatalogo>(operacao_(config_, marcas_)));
}

// ---- thread wiring ----

QThread* preparar_thread(EditorialWorker* worker, QObject* dono) {
    auto* thread = new QThread(dono);
    worker->moveToThread(thread);
    // The worker now belongs to the new thread, so run() is carried out there and not on the
    // caller's thread.
    QObject::connect(thread, &QThread::started, worker, &EditorialWorker::run);
    // quit is thread-safe and called at once on the worker's thread, so the thread
    // ends even while the interface thread is busy; the worker's deferred deletion
    // is carried out as its thread finishes.
    const auto terminar = [worker, thread](auto sinal) {
        QObject::connect(worker, sinal, thread, &QThread::quit, Qt::DirectConnection);
        QObject::connect(worker, sinal, worker, &QObject::deleteLater);
    };
    // run() emits one of these three at its end, so each has to stop the thread; one left out
    // would keep it running after that outcome.
    terminar(&EditorialWorker::completed);
    terminar(&EditorialWorker::failed);
    terminar(&EditorialWorker::cancelled);
    // The thread object deletes itself after finishing, so a pointer kept by the caller is no
    // longer valid from then on.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

}  // namespace orvela::ui
