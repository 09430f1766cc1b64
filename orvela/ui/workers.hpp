#pragma once
// Background workers: each engine operation of the desk runs inside one of these
// objects on a thread of its own, and reports through one uniform set of signals.
// A run ends with exactly one terminal signal: completed, failed or cancelled.
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orvela/base/sistema/progresso.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/laboratorio.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/marcas.hpp"

class QThread;

namespace orvela::ui {

// The results carried by `completed` travel as shared pointers inside the QVariant
// (a page-cycle result holds a move-only image). Returns null when `valor` holds
// another kind of result.
template <class T>
std::shared_ptr<T> resultado_como(const QVariant& valor) {
    if (valor.metaType() != QMetaType::fromType<std::shared_ptr<T>>()) return nullptr;
    return valor.value<std::shared_ptr<T>>();
}

// Whether a failure is one the photographer can act on (the error convention's
// Erro, a shortage of memory) or an internal one (a broken contract between units,
// an unexpected exception), which the desk reports as such instead of blaming the
// folder.
enum class NaturezaFalha { resolvivel, interna };
NaturezaFalha natureza_de(const std::exception& erro);

class EditorialWorker : public QObject {
    Q_OBJECT

public:
    // Without a token the worker makes its own.
    explicit EditorialWorker(std::optional<EventoCancelamento> cancel_event = std::nullopt);

    // Asks the run to stop. True when this call requested it; false once the run
    // has reached a terminal state. Any thread; never emits.
    bool cancel();
    const EventoCancelamento& cancel_event() const { return cancel_event_; }

public Q_SLOTS:
    // Runs the engine call once; a second call does nothing.
    void run();

Q_SIGNALS:
    // Each report as the engine gave it (done of total in the current step),
    // just before its `progress`.
    void andamento(int done, int total);
    void progress(int percent, const QString& message);
    void completed(const QVariant& result);
    void failed(const QString& message, orvela::ui::NaturezaFalha natureza);
    void cancelled();

protected:
    // The engine call of the concrete worker.
    virtual QVariant execute();
    // The text carried by `failed`.
    virtual QString error_message(const std::exception& error) const;
    // The progress callback handed to the engine; a cancellation point.
    void report_progress(int done, int total, const std::string& message);
    Progresso progress_callback();
    // The token as the engine polls it: the flag, or the thread's interruption.
    Cancelar cancel_token() const;
    bool cancellation_requested() const;

private:
    enum class Estado { Ativo, Cancelado, Concluido, Falhou };
    // Settles a still active run: cancelled when asked, otherwise `sem_pedido`.
    Estado encerrar(Estado sem_pedido);

    EventoCancelamento cancel_event_;
    QMutex run_guard_;
    bool started_ = false;
    QRecursiveMutex terminal_guard_;
    Estado estado_ = Estado::Ativo;
};

// The text the desk shows for a failure (mensagem_para_usuario).
QString texto_do_erro(const std::exception& error);

class AnalysisWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao =
        std::function<PlanAnalysisResult(const Config&, const Progresso&, const Cancelar&)>;
    explicit AnalysisWorker(Config config, std::optional<EventoCancelamento> cancel_event = {},
                            Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    Operacao operacao_;
};

class PreviewWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao = std::function<PreviewResult(const Config&, const BookPlan&, int,
                                                 const Progresso&, const Cancelar&)>;
    PreviewWorker(Config config, BookPlan plan, int width = 420,
                  std::optional<EventoCancelamento> cancel_event = {}, Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    BookPlan plan_;
    int width_;
    Operacao operacao_;
};

class PageCycleWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao =
        std::function<PageCycleResult(const Config&, const BookPlan&, int, int, const Cancelar&)>;
    PageCycleWorker(Config config, BookPlan plan, int page_number, int preview_width,
                    std::optional<EventoCancelamento> cancel_event = {}, Operacao operacao = {});

    int page_number() const { return page_number_; }

protected:
    QVariant execute() override;

private:
    Config config_;
    BookPlan plan_;
    int page_number_;
    int preview_width_;
    Operacao operacao_;
};

class ExportWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao =
        std::function<Resultado(const Config&, const BookPlan&, const Progresso&, const Cancelar&)>;
    ExportWorker(Config config, BookPlan plan, std::optional<EventoCancelamento> cancel_event = {},
                 Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    BookPlan plan_;
    Operacao operacao_;
};

// The client's choice read from `arquivo` (a returned proof or a list of codes),
// then the folder measured again, so that the codes meet the photographs there now.
struct EscolhasDaSessao {
    EscolhasLidas lidas;
    PlanAnalysisResult analise;
};

class ChoiceWorker : public AnalysisWorker {
    Q_OBJECT
public:
    ChoiceWorker(std::filesystem::path arquivo, Config config,
                 std::optional<EventoCancelamento> cancel_event = {}, Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    std::filesystem::path arquivo_;
};

// The photobook as a photo lab's upload (motor/laboratorio), into `opcoes.pasta`.
// A folder that already holds a lab export is no failure of the run: the result
// says so (PastaDoLaboratorioOcupada) and the desk asks before trying again with
// overwriting allowed; the engine still refuses a folder that holds other files.
struct PastaDoLaboratorioOcupada {};

class LabWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao =
        std::function<Resultado(const Config&, const BookPlan&, const OpcoesLaboratorio&,
                                const Progresso&, const Cancelar&, bool sobrescrever)>;
    LabWorker(Config config, BookPlan plan, OpcoesLaboratorio opcoes, bool sobrescrever,
              std::optional<EventoCancelamento> cancel_event = {}, Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    BookPlan plan_;
    OpcoesLaboratorio opcoes_;
    bool sobrescrever_;
    Operacao operacao_;
};

// The client's choice written into the photographer's catalogue: the sidecars of
// the chosen photographs (codes) of the folder, listed again with their twins.
class ChoiceCatalogWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao = std::function<MarcacaoCatalogo(const Config&, const std::vector<std::string>&,
                                                    const Cancelar&)>;
    ChoiceCatalogWorker(Config config, std::vector<std::string> codigos,
                        std::optional<EventoCancelamento> cancel_event = {},
                        Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    std::vector<std::string> codigos_;
    Operacao operacao_;
};

// The contact sheet of the folder (no plan): `por_pagina` and `saida` come with
// the configuration; the file dialog has asked before replacing a file.
class ContactSheetWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao = std::function<Resultado(const Config&, const Progresso&, const Cancelar&)>;
    explicit ContactSheetWorker(Config config, std::optional<EventoCancelamento> cancel_event = {},
                                Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    Operacao operacao_;
};

// The photographer's marks written into the XMP sidecars of the session's
// photographs (the folder of the configuration, listed now); its result is the
// engine's MarcacaoCatalogo.
class CatalogWorker : public EditorialWorker {
    Q_OBJECT
public:
    using Operacao = std::function<MarcacaoCatalogo(const Config&, const MarcasDasFotos&)>;
    CatalogWorker(Config config, MarcasDasFotos marcas,
                  std::optional<EventoCancelamento> cancel_event = {}, Operacao operacao = {});

protected:
    QVariant execute() override;

private:
    Config config_;
    MarcasDasFotos marcas_;
    Operacao operacao_;
};

// Moves `worker` to a new thread parented to `dono` and wires it so that the worker
// runs when the thread starts, is deleted and ends its thread right after its
// terminal signal, and the thread is deleted once finished. The thread comes back
// unstarted: connect the owner's handlers, then start it.
QThread* preparar_thread(EditorialWorker* worker, QObject* dono);

}  // namespace orvela::ui
