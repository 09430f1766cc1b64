#include "orvela/ui/controlador.hpp"

#include <malloc.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/laboratorio.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/fila_ciclos.hpp"
#include "orvela/ui/historico.hpp"
#include "orvela/ui/projeto_aberto.hpp"
#include "orvela/ui/segundo_plano.hpp"
#include "orvela/ui/trabalhos.hpp"

namespace orvela::ui {

namespace {

// About 115 photographs of 24 megapixels, each as the analysis decoded it: a
// session's first pages, or the whole of a small one.
constexpr std::size_t RETENCAO_DA_MESA = std::size_t{128} << 20;
// Pages drawn before the last edits, kept beside the book's own for their undo.
constexpr std::size_t MINIATURAS_DE_FOLGA = 64;

}  // namespace

ControladorMesa::ControladorMesa(QObject* parent, LugaresDaMesa lugares)
    : QObject(parent),
      arquivo_preferencias_(lugares.preferencias),
      preferencias_(ler_preferencias(lugares.preferencias)) {
    trabalhos_ = new TrabalhosDaMesa(this);
    projeto_ = new ProjetoAberto(lugares.preferencias, lugares.recuperacao, this);
    ciclos_ = new FilaDeCiclos(*trabalhos_, this);
    historico_ = new HistoricoDaMesa(
        [this](const ProjectState& estado, const QString& status) {
            return restaurar_estado(estado, status);
        },
        this);
    connect(historico_, &HistoricoDaMesa::mudou, this, [this] { sync_actions(); });
    connect(projeto_, &ProjetoAberto::modificado_changed, this,
            &ControladorMesa::modificado_changed);
    connect(projeto_, &ProjetoAberto::nomeado, this, &ControladorMesa::projeto_nomeado);
    connect(projeto_, &ProjetoAberto::recentes_changed, this, &ControladorMesa::recentes_changed);
    connect(trabalhos_, &TrabalhosDaMesa::progresso, this,
            &ControladorMesa::update_operation_progress);
    connect(trabalhos_, &TrabalhosDaMesa::concluido, this, &ControladorMesa::worker_completed);
    connect(trabalhos_, &TrabalhosDaMesa::falhou, this, &ControladorMesa::worker_failed);
    connect(trabalhos_, &TrabalhosDaMesa::cancelado, this, &ControladorMesa::worker_cancelled);
    connect(trabalhos_, &TrabalhosDaMesa::todas_terminaram, this,
            &ControladorMesa::fechamento_liberado);
    connect(ciclos_, &FilaDeCiclos::pagina_ocupada, this, &ControladorMesa::pagina_ocupada);
    connect(ciclos_, &FilaDeCiclos::concluido, this, &ControladorMesa::page_cycle_completed);
    connect(ciclos_, &FilaDeCiclos::falhou, this,
            [this](const QString& message) { page_cycle_failed(message); });
    connect(ciclos_, &FilaDeCiclos::cancelado, this, &ControladorMesa::page_cycle_cancelled);
    sync_actions();
}

ControladorMesa::~ControladorMesa() {
    // No worker may report to a controller that is going.
    request_shutdown();
    trabalhos_->esperar();
}

ControladorMesa::OperacoesMotor ControladorMesa::operacoes_do_motor() const {
    OperacoesMotor o = operacoes;
    const std::shared_ptr<Caches> caches = caches_;
    if (!o.analise)
        o.analise = [caches](const Config& c, const Progresso& p, const Cancelar& t) {
            return analisar_plano(c, p, t, caches.get());
        };
    if (!o.previa)
        o.previa = [caches](const Config& c, const BookPlan& p, int w, const Progresso& pr,
                            const Cancelar& t) {
            return gerar_preview(c, p, w, pr, t, caches.get());
        };
    if (!o.ciclo)
        o.ciclo = [caches](const Config& c, const BookPlan& p, int n, int w, const Cancelar& t) {
            return ciclar_preview_pagina(c, p, n, w, t, caches.get());
        };
    if (!o.exportacao)
        o.exportacao = [caches](const Config& c, const BookPlan& p, const Progresso& pr,
                                const Cancelar& t) {
            return exportar(c, p, pr, t, true, caches.get());
        };
    if (!o.folha)
        o.folha = [caches](const Config& c, const Progresso& pr, const Cancelar& t) {
            return gerar(c, pr, t, true, caches.get());
        };
    if (!o.laboratorio)
        o.laboratorio = [caches](const Config& c, const BookPlan& p, const OpcoesLaboratorio& op,
                                 const Progresso& pr, const Cancelar& t, bool sobrescrever) {
            return exportar_laboratorio(c, p, op, pr, t, sobrescrever, caches.get());
        };
    return o;
}

// ---- the parts, read through ----

const std::optional<ProjectState>& ControladorMesa::project_state() const {
    return projeto_->estado();
}
const std::set<int>& ControladorMesa::page_cycle_busy() const { return ciclos_->ocupadas(); }
std::vector<int> ControladorMesa::page_cycle_queue() const { return ciclos_->fila(); }
int ControladorMesa::live_thread_count() const { return trabalhos_->vivas(); }
const std::optional<IdentidadeDaCapa>& ControladorMesa::deferred_cover_identity() const {
    return ciclos_->identidade_adiada;
}
const std::optional<std::pair<FundoPaginas, bool>>& ControladorMesa::deferred_page_appearance()
    const {
    return ciclos_->aparencia_adiada;
}
bool ControladorMesa::modificado() const { return projeto_->modificado(); }
const QString& ControladorMesa::arquivo_do_projeto() const { return projeto_->arquivo(); }
const QString& ControladorMesa::nome_do_projeto() const { return projeto_->nome(); }
const Recentes& ControladorMesa::recentes() const { return projeto_->recentes(); }
QString ControladorMesa::copia_de_recuperacao() const { return projeto_->copia_de_recuperacao(); }
QUndoStack* ControladorMesa::historico() const { return historico_->pilha(); }
void ControladorMesa::esquecer_recentes() { projeto_->esquecer_recentes(); }

int ControladorMesa::preview_width() const {
    // Cards are rendered at 44% of the grid's width, within bounds: 1000 gives 440, 600 gives 264
    // and is raised to 320, 1400 gives 616 and is lowered to 520. The value is read when a worker
    // is created, so a resize affects only later renders.
    const double bruto = largura_da_grade_ * 0.44;
    return std::clamp(static_cast<int>(std::nearbyint(bruto)), 320, 520);
}

Config ControladorMesa::engine_config() const { return project_state()->config.to_motor_config(); }

Config ControladorMesa::config_atual() const {
    return project_state() ? engine_config() : *draft_config_;
}

// An empty path means there is no exported PDF to open. The method does not refresh the actions
// itself: its callers do so afterwards, either with sync_actions or through end_operation.
void ControladorMesa::definir_ultimo_pdf(const QString& caminho) {
    if (caminho == last_export_path_) return;
    last_export_path_ = caminho;
    Q_EMIT ultimo_pdf_changed(last_export_path_);
}

// ---- status and actions ----

void ControladorMesa::set_status(const QString& message, const QString& kind) {
    // Stored before the signal goes out, so a receiver that reads the desk's status during the
    // signal finds the new one.
    status_message_ = message;
    status_kind_ = kind;
    Q_EMIT status_changed(message, kind);
}

EstadoDosCartoes ControladorMesa::estado_dos_cartoes() const {
    // Cards are current while the preview is ready. Otherwise they count as updating only during
    // work that leads to a new preview, which a regeneration and an analysis both do when they
    // succeed. During an export with a stale preview they remain marked as out of date.
    if (preview_ready()) return EstadoDosCartoes::atuais;
    const bool renderizando = trabalho_ == Trabalho::previa || trabalho_ == Trabalho::analise ||
                              trabalho_ == Trabalho::regeneracao;
    return renderizando ? EstadoDosCartoes::atualizando : EstadoDosCartoes::desatualizados;
}

void ControladorMesa::mostrar_cartoes() {
    // With no cards on show there is no state to report; the grid then has its own messages for
    // being empty or loading.
    if (cartoes_) Q_EMIT cartoes_changed(estado_dos_cartoes());
}

void ControladorMesa::sync_actions() {
    const bool livre = !is_busy() && !closing_;
    const bool projeto = project_state().has_value();
    const bool pronta = preview_ready();
    Acoes a;
    a.abrir_projeto = livre;
    a.escolher_pasta = livre;
    a.analisar = !folder_path_.isEmpty() && livre;
    // A page cycled while the mode changes would keep the former one's watermark.
    a.mudar_modo = trabalho_ != Trabalho::ciclos && !closing_;
    a.aparencia = projeto && !closing_;
    a.salvar = projeto && !closing_;
    // A preview renewing gives way to an export (it comes back after it).
    a.exportar =
        projeto && !closing_ && (trabalho_ == Trabalho::nenhum || trabalho_ == Trabalho::previa);
    a.regenerar = projeto && livre;
    const bool restauravel = pode_restaurar();
    const bool anterior = projeto && project_state()->previous_plan.has_value();
    a.desfazer = restauravel && (historico_->pode_desfazer() || anterior);
    a.refazer = restauravel && historico_->pode_refazer();
    if (historico_->pode_desfazer())
        a.texto_desfazer = QStringLiteral("Desfazer: %1").arg(historico_->texto_desfazer());
    else if (anterior)
        a.texto_desfazer = QStringLiteral("Desfazer: voltar à diagramação anterior");
    if (historico_->pode_refazer())
        a.texto_refazer = QStringLiteral("Refazer: %1").arg(historico_->texto_refazer());
    a.editar_plano = restauravel && pronta;
    a.trocar_capa = pronta;
    a.ajustar_recorte = pronta && !classic_preview_photo_id_.isEmpty() && classic_preview_target_;
    a.gerar_previa_de_novo = projeto && !pronta && livre;
    a.exportar_folha = (projeto || draft_config_) && livre;
    // A proof carries a watermark and codes: labs print photobooks.
    a.exportar_laboratorio = projeto && livre && project_state()->plan.mode == Modo::fotolivro;
    a.abrir_pdf = !last_export_path_.isEmpty();
    a.cancelar = is_busy() && !closing_;
    if (a != acoes_) {
        acoes_ = a;
        Q_EMIT acoes_changed(acoes_);
    }
    mostrar_cartoes();
}

// ---- project, file and recovery ----

void ControladorMesa::trocar_projeto(std::optional<ProjectState> novo) {
    projeto_->instalar(std::move(novo));
    conferir_avisos_de_resolucao();
}

void ControladorMesa::conferir_avisos_de_resolucao() {
    if (avisos_resolucao_.empty()) return;
    if (project_state() && project_state()->plan == plano_dos_avisos_ &&
        project_state()->config.qualidade == qualidade_dos_avisos_)
        return;
    avisos_resolucao_.clear();
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
}

void ControladorMesa::editar(ProjectState novo, const QString& descricao, bool composicao) {
    ProjectState antes = *project_state();
    trocar_projeto(std::move(novo));
    Q_EMIT edicao(antes, *project_state(), descricao);
    const ControleDaEdicao controle = controle_editado(antes, *project_state());
    historico_->registrar(std::move(antes), *project_state(), descricao, controle, composicao);
}

void ControladorMesa::editado(const QString& status, const QString& kind) {
    forget_previews();
    set_status(status, kind);
    sync_actions();
}

bool ControladorMesa::pode_restaurar() const {
    // A preview in flight gives way to the state restored; anything else would
    // install its result over it.
    const bool livre = trabalho_ == Trabalho::nenhum || trabalho_ == Trabalho::previa;
    return project_state().has_value() && livre && !closing_;
}

void ControladorMesa::recomecar_historico() { historico_->limpar(); }

void ControladorMesa::concluir_pendentes() {
    // What arrives now is only recorded: the work that asked goes first, and the
    // preview follows it.
    adiar_previa_ = true;
    Q_EMIT concluir_edicoes();
    adiar_previa_ = false;
}

void ControladorMesa::forget_previews() {
    previews_.reset();
    classic_preview_photo_id_.clear();
    classic_preview_target_.reset();
    // Cards out of date offer no other layout: a cycle needs the preview on show.
    if (!paginas_alternativas_.empty()) {
        paginas_alternativas_.clear();
        Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
    }
}

void ControladorMesa::show_plan_in_diagnostics() {
    if (project_state())
        Q_EMIT diagnostico(project_state()->plan, static_cast<int>(analysis_failures_.size()),
                           analysis_failures_);
}

void ControladorMesa::reservar_miniaturas() {
    // Every page of the book and the pages an undo would bring back stay drawn: an
    // edit renders only the pages it changed. The limit follows the book, never
    // below the engine's own.
    const std::size_t paginas = project_state() ? project_state()->plan.pages.size() : 0;
    caches_->paginas.miniaturas.limitar(std::max(LIMITE_MINIATURAS, paginas + MINIATURAS_DE_FOLGA));
}

void ControladorMesa::reter_decodificacoes(bool reter) {
    // An analysis here is followed by a preview of the same photographs: the preview
    // takes the measuring decodes again instead of decoding each file twice. Once it
    // has them prepared, the decodes only weigh.
    caches_->fotos.retidas.limitar(reter ? RETENCAO_DA_MESA : 0);
    // The pixels freed by the work that ended stay with the threads that held them
    // (the allocator's arenas) until they are handed back; off this thread, it takes
    // a while on a large book.
    if (!reter) pool_da_mesa().start([] { malloc_trim(0); });
}

void ControladorMesa::lembrar_preferencias() {
    gravar_preferencias(preferencias_, arquivo_preferencias_);
}

// ---- lifecycle of a general operation ----

void ControladorMesa::begin_operation(Trabalho trabalho, const QString& label) {
    trabalho_ = trabalho;
    cancel_event_ = EventoCancelamento();
    Q_EMIT ocupacao_changed(true, label);
    // Cards on show stay, dimmed, until the new ones arrive; an export leaves them.
    if (!cartoes_ && !exportando()) Q_EMIT grade_carregando(label);
    set_status(label, QStringLiteral("loading"));
    sync_actions();
}

void ControladorMesa::update_operation_progress(int percent, const QString& message) {
    Q_EMIT progresso(percent, message);
    set_status(message, QStringLiteral("loading"));
}

void ControladorMesa::end_operation() {
    // Completions call this before they set their final status or ask for a preview: while the
    // desk still counts as busy, request_preview would only record the wish. A waiting preview is
    // left recorded here, for after_general_operation or the caller to deal with.
    trabalho_ = Trabalho::nenhum;
    cancel_event_.reset();
    Q_EMIT ocupacao_changed(false, QString());
    sync_actions();
}

void ControladorMesa::start_worker(EditorialWorker* worker,
                                   std::function<void(const QVariant&)> completion) {
    trabalhos_->iniciar(worker, std::move(completion));
}

bool ControladorMesa::previa_superada() {
    if (trabalho_ != Trabalho::previa) return false;
    // An export asked for while the preview renewed goes first; the preview follows.
    if (!exportacao_pendente_.isEmpty()) {
        end_operation();
        const QString destino = std::exchange(exportacao_pendente_, QString());
        previa_pendente_ = true;
        preview_after_export_ = true;
        request_export(destino);
        return true;
    }
    if (!previa_pendente_) return false;
    end_operation();
    request_preview();
    return true;
}

void ControladorMesa::worker_completed(const QVariant& result) {
    const auto conclusao = trabalhos_->tomar_conclusao();
    if (!conclusao || previa_superada()) return;
    bool concluida = true;
    try {
        conclusao(result);
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro), natureza_de(erro));
        concluida = false;
    }
    after_general_operation(concluida);
}

void ControladorMesa::worker_failed(const QString& message, NaturezaFalha natureza) {
    trabalhos_->tomar_conclusao();
    if (previa_superada()) return;
    apply_failure(message, natureza);
    after_general_operation(false);
}

void ControladorMesa::worker_cancelled() {
    trabalhos_->tomar_conclusao();
    if (previa_superada()) return;
    apply_cancelled();
    after_general_operation(false);
}

void ControladorMesa::cancel_active_operation() {
    if (!cancel_event_) return;
    // The photographer's cancel also drops the preview an edit was waiting for,
    // and an export that waited for the preview to stop.
    previa_pendente_ = false;
    exportacao_pendente_.clear();
    if (page_cycle_running()) ciclos_->esvaziar();
    trabalhos_->cancelar_todos();
    cancel_event_->set();
    Q_EMIT cancelamento_pedido();
    set_status(QStringLiteral("Cancelamento solicitado. Finalizando a etapa atual…"),
               QStringLiteral("loading"));
    sync_actions();
}

void ControladorMesa::after_general_operation(bool succeeded) {
    if (closing_) {
        previa_pendente_ = false;
        return;
    }
    // A completion that started more work (the preview after an analysis) keeps
    // what waits until that work ends too.
    if (is_busy()) return;
    // The preview an export interrupted comes back whatever the export's outcome.
    const bool depois_de_exportar = std::exchange(preview_after_export_, false);
    if (std::exchange(previa_pendente_, false) && (succeeded || depois_de_exportar))
        request_preview();
    sync_actions();
}

void ControladorMesa::preview_after_edit() {
    // While pages are being laid out again the preview is only recorded, and
    // finish_page_cycle_queue starts one after the last page. With other work running,
    // request_preview makes the same choice itself.
    if (page_cycle_running()) {
        if (!closing_) previa_pendente_ = true;
        return;
    }
    request_preview();
}

// ---- failure and cancellation ----

bool ControladorMesa::exportando() const {
    return trabalho_ == Trabalho::exportacao || trabalho_ == Trabalho::folha ||
           trabalho_ == Trabalho::laboratorio;
}

void ControladorMesa::apply_failure(const QString& message, NaturezaFalha natureza) {
    // An export never touched the grid: what it shows stays.
    const bool exportava = exportando();
    end_operation();
    // An internal failure is nobody's folder: it says what it is, and only that.
    if (natureza == NaturezaFalha::interna)
        set_status(detalhe_da_falha(message) + QLatin1Char('.'), QStringLiteral("error"));
    else
        set_status(
            QStringLiteral("Não foi possível concluir: %1. Verifique a pasta e tente novamente.")
                .arg(detalhe_da_falha(message)),
            QStringLiteral("error"));
    if (exportava) return;
    if (!project_state()) {
        Q_EMIT grade_vazia(QStringLiteral(
            "A análise não terminou. Confira a pasta e use Analisar fotografias novamente."));
        Q_EMIT diagnostico_aguardando();
    } else if (!cartoes_)
        Q_EMIT grade_vazia(
            QStringLiteral("A prévia não pôde ser gerada. Use “Gerar prévia novamente”."));
}

void ControladorMesa::apply_cancelled() {
    const bool exportava = exportando();
    end_operation();
    set_status(QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    if (exportava) return;
    if (!project_state()) {
        Q_EMIT grade_vazia(QStringLiteral("Escolha ou analise uma pasta quando quiser continuar."));
        // Nothing of an earlier session may pass for this folder's.
        Q_EMIT diagnostico_aguardando();
    } else if (!cartoes_)
        Q_EMIT grade_vazia(
            QStringLiteral("A prévia foi interrompida. Use “Gerar prévia novamente”."));
}

// ---- closing ----

void ControladorMesa::request_shutdown() {
    closing_ = true;
    previa_pendente_ = false;
    exportacao_pendente_.clear();
    ciclos_->esvaziar();
    if (trabalhos_->vivas() == 0 && cancel_event_) cancel_event_->set();
    trabalhos_->encerrar();
}

bool ControladorMesa::pedir_fechamento() {
    if (!fechamento_confirmado_) {
        concluir_pendentes();
        if (!confirmar_descarte(QStringLiteral("fechar a mesa"))) return false;
        fechamento_confirmado_ = true;
        request_shutdown();
        sync_actions();
        if (trabalhos_->vivas() > 0) {
            set_status(QStringLiteral("Fechando após cancelar a operação em andamento…"),
                       QStringLiteral("loading"));
            QTimer::singleShot(5000, this, [this] { warn_shutdown_delay(); });
            Q_EMIT fechando();
        }
    }
    if (trabalhos_->vivas() > 0) return false;
    projeto_->fechar();
    return true;
}

void ControladorMesa::warn_shutdown_delay() {
    if (closing_ && trabalhos_->vivas() > 0)
        set_status(
            QStringLiteral(
                "A operação ainda está finalizando com segurança. A janela continua responsiva."),
            QStringLiteral("loading"));
}

}  // namespace orvela::ui
