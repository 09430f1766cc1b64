#include "orvela/ui/controlador.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/recuperacao.hpp"

namespace orvela::ui {

namespace {

// About 230 photographs of 24 megapixels, each as the analysis decoded it.
constexpr std::size_t RETENCAO_DA_MESA = std::size_t{256} << 20;
const QString EXTENSAO_DE_PROJETO = QStringLiteral(".tessela.json");

QString nome_do_produto() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

QString de_std(const std::string& texto) { return QString::fromStdString(texto); }
std::string para_std(const QString& texto) { return texto.toStdString(); }

// The detail of a failure sentence: no surrounding blanks, no trailing periods.
QString detalhe_da_falha(const QString& mensagem) {
    QString detalhe = mensagem.trimmed();
    while (detalhe.endsWith(QLatin1Char('.'))) detalhe.chop(1);
    detalhe = detalhe.trimmed();
    return detalhe.isEmpty() ? QStringLiteral("ocorreu um erro inesperado") : detalhe;
}

QString ultimo_componente(const QString& caminho) {
    QString sem_barras = caminho;
    while (sem_barras.endsWith(QLatin1Char('/')) || sem_barras.endsWith(QLatin1Char('\\')))
        sem_barras.chop(1);
    const qsizetype corte = std::max(sem_barras.lastIndexOf(QLatin1Char('/')),
                                     sem_barras.lastIndexOf(QLatin1Char('\\')));
    const QString nome = sem_barras.mid(corte + 1);
    return nome.isEmpty() ? caminho : nome;
}

// A project file's name without ".tessela.json".
QString nome_de_arquivo(const QString& caminho) {
    QString nome = QFileInfo(caminho).fileName();
    if (nome.endsWith(EXTENSAO_DE_PROJETO)) nome.chop(EXTENSAO_DE_PROJETO.size());
    return nome;
}

Modo modo_do_texto(const QString& texto) {
    const auto modo = modo_de_nome(texto.toStdString());
    if (!modo) throw Erro(CodigoErro::valor_invalido, "Modo deve ser 'prova' ou 'fotolivro'.");
    return *modo;
}

// The photograph as the photographer reads it: its file name without extension.
QString codigo_da_foto(const QString& photo_id) {
    const QString nome = QFileInfo(photo_id).completeBaseName();
    return nome.isEmpty() ? photo_id : nome;
}

// One step of the history: the project before and after an edit. The edit is
// already installed when the step is pushed, so its first redo does nothing.
class PassoDoHistorico : public QUndoCommand {
public:
    PassoDoHistorico(ControladorMesa* mesa, ProjectState antes, ProjectState depois,
                     const QString& texto)
        : QUndoCommand(texto), mesa_(mesa), antes_(std::move(antes)), depois_(std::move(depois)) {}

    void undo() override {
        mesa_->restaurar_estado(antes_, QStringLiteral("Desfeito: %1.").arg(text()));
    }
    void redo() override {
        if (std::exchange(instalado_, false)) return;
        mesa_->restaurar_estado(depois_, QStringLiteral("Refeito: %1.").arg(text()));
    }

private:
    ControladorMesa* mesa_;
    ProjectState antes_;
    ProjectState depois_;
    bool instalado_ = true;
};

// The four identity keys are the cover's whole identity: one left out is empty.
// The cover's other texts change only when given.
IdentidadeCapa identidade_aparada(const IdentidadeCapa& identity) {
    IdentidadeCapa aparada;
    for (const char* chave : {"titulo", "estudio", "site", "logo"}) {
        const QString nome = QString::fromLatin1(chave);
        aparada[nome] = identity.value(nome).trimmed();
    }
    for (const char* chave : {"subtitulo", "chamada", "nota"}) {
        const QString nome = QString::fromLatin1(chave);
        if (identity.contains(nome)) aparada[nome] = identity.value(nome).trimmed();
    }
    return aparada;
}

}  // namespace

ControladorMesa::ControladorMesa(QObject* parent, LugaresDaMesa lugares)
    : QObject(parent),
      arquivo_preferencias_(lugares.preferencias),
      preferencias_(ler_preferencias(lugares.preferencias)),
      recentes_(ler_recentes(lugares.preferencias)),
      recuperacao_(std::make_unique<CopiaDeRecuperacao>(lugares.recuperacao)) {
    historico_ = new QUndoStack(this);
    connect(historico_, &QUndoStack::indexChanged, this, [this] { sync_actions(); });
    // Every analysis here is followed by a preview of the same photographs: the
    // preview takes the measuring decodes again instead of decoding each file twice.
    caches_->fotos.retidas.limitar(RETENCAO_DA_MESA);
    sync_actions();
}

ControladorMesa::~ControladorMesa() {
    // Threads are children of this object: none may outlive it still running.
    request_shutdown();
    for (auto& [bruto, thread] : threads_) thread->wait();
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
    return o;
}

QString ControladorMesa::copia_de_recuperacao() const { return recuperacao_->caminho(); }

int ControladorMesa::preview_width() const {
    const double bruto = largura_da_grade_ * 0.44;
    return std::clamp(static_cast<int>(std::nearbyint(bruto)), 320, 520);
}

Config ControladorMesa::engine_config() const { return project_state_->config.to_motor_config(); }

Config ControladorMesa::config_atual() const {
    return project_state_ ? engine_config() : *draft_config_;
}

void ControladorMesa::lembrar_recente(TipoRecente tipo, const QString& caminho) {
    recentes_ = ::orvela::ui::lembrar_recente(tipo, caminho, arquivo_preferencias_);
    Q_EMIT recentes_changed(recentes_);
}

void ControladorMesa::esquecer_recentes() {
    ::orvela::ui::esquecer_recentes(arquivo_preferencias_);
    recentes_ = {};
    Q_EMIT recentes_changed(recentes_);
}

void ControladorMesa::definir_ultimo_pdf(const QString& caminho) {
    if (caminho == last_export_path_) return;
    last_export_path_ = caminho;
    Q_EMIT ultimo_pdf_changed(last_export_path_);
}

// ---- status and actions ----

void ControladorMesa::set_status(const QString& message, const QString& kind) {
    status_message_ = message;
    status_kind_ = kind;
    Q_EMIT status_changed(message, kind);
}

EstadoDosCartoes ControladorMesa::estado_dos_cartoes() const {
    if (preview_ready()) return EstadoDosCartoes::atuais;
    const bool renderizando = trabalho_ == Trabalho::previa || trabalho_ == Trabalho::analise ||
                              trabalho_ == Trabalho::regeneracao;
    return renderizando ? EstadoDosCartoes::atualizando : EstadoDosCartoes::desatualizados;
}

void ControladorMesa::mostrar_cartoes() {
    if (cartoes_) Q_EMIT cartoes_changed(estado_dos_cartoes());
}

void ControladorMesa::sync_actions() {
    const bool livre = !is_busy() && !closing_;
    const bool projeto = project_state_.has_value();
    const bool pronta = preview_ready();
    Acoes a;
    a.abrir_projeto = livre;
    a.escolher_pasta = livre;
    a.analisar = !folder_path_.isEmpty() && livre;
    // A page cycled while the mode changes would keep the former one's watermark.
    a.mudar_modo = trabalho_ != Trabalho::ciclos && !closing_;
    a.aparencia = projeto && !closing_;
    a.salvar = projeto && !closing_;
    a.exportar = projeto && livre;
    a.regenerar = projeto && livre;
    const bool restauravel = pode_restaurar();
    const bool anterior = projeto && project_state_->previous_plan.has_value();
    a.desfazer = restauravel && (historico_->canUndo() || anterior);
    a.refazer = restauravel && historico_->canRedo();
    if (historico_->canUndo())
        a.texto_desfazer = QStringLiteral("Desfazer: %1").arg(historico_->undoText());
    else if (anterior)
        a.texto_desfazer = QStringLiteral("Desfazer: voltar à diagramação anterior");
    if (historico_->canRedo())
        a.texto_refazer = QStringLiteral("Refazer: %1").arg(historico_->redoText());
    a.editar_plano = restauravel && pronta;
    a.trocar_capa = pronta;
    a.ajustar_recorte = pronta && !classic_preview_photo_id_.isEmpty() && classic_preview_target_;
    a.gerar_previa_de_novo = projeto && !pronta && livre;
    a.exportar_folha = (projeto || draft_config_) && livre;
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
    project_state_ = std::move(novo);
    atualizar_modificacao();
    conferir_avisos_de_resolucao();
}

void ControladorMesa::conferir_avisos_de_resolucao() {
    if (avisos_resolucao_.empty()) return;
    if (project_state_ && project_state_->plan == plano_dos_avisos_ &&
        project_state_->config.qualidade == qualidade_dos_avisos_)
        return;
    avisos_resolucao_.clear();
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
}

void ControladorMesa::editar(ProjectState novo, const QString& descricao) {
    ProjectState antes = *project_state_;
    trocar_projeto(std::move(novo));
    Q_EMIT edicao(antes, *project_state_, descricao);
    historico_->push(new PassoDoHistorico(this, std::move(antes), *project_state_, descricao));
}

bool ControladorMesa::pode_restaurar() const {
    // A preview in flight gives way to the state restored; anything else would
    // install its result over it.
    const bool livre = trabalho_ == Trabalho::nenhum || trabalho_ == Trabalho::previa;
    return project_state_.has_value() && livre && !closing_;
}

void ControladorMesa::recomecar_historico() {
    historico_->clear();
    escolhidas_.clear();
}

void ControladorMesa::atualizar_modificacao() {
    const bool modificado = project_state_ && (!estado_salvo_ || *project_state_ != *estado_salvo_);
    if (modificado != modificado_) {
        modificado_ = modificado;
        Q_EMIT modificado_changed(modificado_);
    }
    if (modificado_)
        recuperacao_->guardar(*project_state_, arquivo_);
    else
        recuperacao_->descartar();
}

void ControladorMesa::marcar_como_salvo(const QString& arquivo) {
    arquivo_ = arquivo;
    estado_salvo_ = project_state_;
    nome_ = nome_de_arquivo(arquivo);
    Q_EMIT projeto_nomeado(nome_);
    atualizar_modificacao();
    lembrar_recente(TipoRecente::projeto, arquivo);
}

QString ControladorMesa::sugestao_de_projeto() const {
    if (!arquivo_.isEmpty()) return arquivo_;
    return QDir(folder_path_).filePath(nome_do_produto() + EXTENSAO_DE_PROJETO);
}

bool ControladorMesa::salvar_antes(const QString& destino_sugerido) {
    QString destino = arquivo_;
    if (destino.isEmpty()) {
        if (!interlocutor_) return false;
        destino = interlocutor_->destino_do_projeto(destino_sugerido);
        if (destino.isEmpty()) return false;
    }
    return save_project(destino);
}

bool ControladorMesa::confirmar_descarte(const QString& acao) {
    if (!project_state_ || !modificado_ || !interlocutor_) return true;
    switch (interlocutor_->alteracoes_nao_salvas(nome_, acao)) {
        case Interlocutor::Resposta::salvar: return salvar_antes(sugestao_de_projeto());
        case Interlocutor::Resposta::descartar: return true;
        case Interlocutor::Resposta::cancelar: break;
    }
    return false;
}

bool ControladorMesa::save_project(const QString& path) {
    concluir_pendentes();
    if (!project_state_) return false;
    const QString destino = QFileInfo(path).absoluteFilePath();
    try {
        ::orvela::save_project(para_std(destino), *project_state_);
    } catch (const std::exception& erro) {
        // Saving may happen while a preview renders: the work goes on.
        set_status(QStringLiteral("Não foi possível salvar o projeto: %1.")
                       .arg(detalhe_da_falha(texto_do_erro(erro))),
                   QStringLiteral("error"));
        return false;
    }
    marcar_como_salvo(destino);
    set_status(QStringLiteral("Projeto salvo. As fotografias permanecem na pasta original."),
               QStringLiteral("success"));
    sync_actions();
    // The edit handed over just before saving still wants its preview.
    if (previa_pendente_ && !is_busy()) request_preview();
    return true;
}

void ControladorMesa::save_project_dialog() {
    if (!project_state_ || closing_) return;
    if (!arquivo_.isEmpty())
        save_project(arquivo_);
    else
        salvar_como();
}

void ControladorMesa::salvar_como() {
    if (!project_state_ || closing_ || !interlocutor_) return;
    concluir_pendentes();
    const QString destino = interlocutor_->destino_do_projeto(sugestao_de_projeto());
    if (!destino.isEmpty()) save_project(destino);
}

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
}

void ControladorMesa::show_plan_in_diagnostics() {
    if (project_state_)
        Q_EMIT diagnostico(project_state_->plan, static_cast<int>(analysis_failures_.size()),
                           analysis_failures_);
}

void ControladorMesa::lembrar_preferencias() {
    gravar_preferencias(preferencias_, arquivo_preferencias_);
}

// ---- lifecycle of a general operation ----

void ControladorMesa::begin_operation(Trabalho trabalho, const QString& label) {
    trabalho_ = trabalho;
    cancel_event_ = EventoCancelamento();
    estimativa_.reiniciar();
    relogio_.start();
    Q_EMIT ocupacao_changed(true, label);
    // Cards on show stay, dimmed, until the new ones arrive; an export leaves them.
    const bool exporta = trabalho == Trabalho::exportacao || trabalho == Trabalho::folha;
    if (!cartoes_ && !exporta) Q_EMIT grade_carregando(label);
    set_status(label, QStringLiteral("loading"));
    sync_actions();
}

void ControladorMesa::update_operation_progress(int percent, const QString& message) {
    QString texto = message;
    if (const auto restante = estimativa_.restante_ms())
        texto += QStringLiteral(" · ") + texto_restante(*restante);
    Q_EMIT progresso(std::clamp(percent, 0, 100), texto);
    set_status(texto, QStringLiteral("loading"));
}

void ControladorMesa::end_operation() {
    trabalho_ = Trabalho::nenhum;
    cancel_event_.reset();
    Q_EMIT ocupacao_changed(false, QString());
    sync_actions();
}

void ControladorMesa::start_worker(EditorialWorker* worker, Conclusao completion) {
    QThread* thread = preparar_thread(worker, this);
    connect(worker, &EditorialWorker::andamento, this, [this](int feito, int total) {
        estimativa_.relatar(feito, total, relogio_.elapsed());
    });
    connect(worker, &EditorialWorker::progress, this, &ControladorMesa::update_operation_progress);
    connect(worker, &EditorialWorker::completed, this, &ControladorMesa::worker_completed);
    connect(worker, &EditorialWorker::failed, this, &ControladorMesa::worker_failed);
    connect(worker, &EditorialWorker::cancelled, this, &ControladorMesa::worker_cancelled);
    connect(thread, &QThread::finished, this,
            [this, thread, worker] { forget_thread(thread, worker); });
    threads_.emplace(thread, thread);
    workers_.emplace(worker, worker->cancel_event());
    completion_ = std::move(completion);
    thread->start();
}

void ControladorMesa::worker_completed(const QVariant& result) {
    Conclusao conclusao = std::exchange(completion_, nullptr);
    if (!conclusao) return;
    // A preview overtaken by an edit shows nothing: the newer one starts instead.
    if (trabalho_ == Trabalho::previa && previa_pendente_) {
        end_operation();
        request_preview();
        return;
    }
    bool concluida = true;
    try {
        conclusao(result);
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro));
        concluida = false;
    }
    after_general_operation(concluida);
}

void ControladorMesa::worker_failed(const QString& message) {
    completion_ = nullptr;
    if (trabalho_ == Trabalho::previa && previa_pendente_) {
        end_operation();
        request_preview();
        return;
    }
    apply_failure(message);
    after_general_operation(false);
}

void ControladorMesa::worker_cancelled() {
    completion_ = nullptr;
    if (trabalho_ == Trabalho::previa && previa_pendente_) {
        end_operation();
        request_preview();
        return;
    }
    apply_cancelled();
    after_general_operation(false);
}

void ControladorMesa::forget_thread(QThread* thread, EditorialWorker* worker) {
    threads_.erase(thread);
    workers_.erase(worker);
    if (closing_ && threads_.empty())
        QTimer::singleShot(0, this, [this] { Q_EMIT fechamento_liberado(); });
}

void ControladorMesa::cancel_active_operation() {
    if (!cancel_event_) return;
    // The photographer's cancel also drops the preview an edit was waiting for.
    previa_pendente_ = false;
    if (page_cycle_running()) empty_page_cycle_queue();
    for (auto& [worker, token] : workers_) token.set();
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
    if (std::exchange(previa_pendente_, false) && succeeded) request_preview();
    sync_actions();
}

void ControladorMesa::preview_after_edit() {
    if (page_cycle_running()) {
        if (!closing_) previa_pendente_ = true;
        return;
    }
    request_preview();
}

// ---- folder and project ----

void ControladorMesa::choose_folder() {
    if (is_busy() || closing_ || !interlocutor_) return;
    const QString pasta = interlocutor_->escolher_pasta();
    if (!pasta.isEmpty()) select_folder(pasta);
}

void ControladorMesa::mostrar_projeto_instalado() {
    const ConfigCampos& campos = project_state_->config;
    modo_ = campos.modo;
    Q_EMIT projeto_nomeado(nome_);
    Q_EMIT pasta_mostrada(folder_path_, true);
    Q_EMIT configuracao_mostrada(campos);
    Q_EMIT paginas_invalidas();
    paginas_alternativas_.clear();
    Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
}

bool ControladorMesa::select_folder(const QString& path) {
    if (is_busy() || closing_) return false;
    concluir_pendentes();
    if (!confirmar_descarte(QStringLiteral("escolher outra pasta"))) return false;
    previa_pendente_ = false;

    ConfigCampos campos;
    campos.pasta = para_std(path);
    campos.modo = modo_;
    campos.marca_dagua = campos.mostrar_codigos = campos.modo == Modo::prova;
    campos.paisagem = true;
    campos.girar_horizontais = false;
    // The studio's own settings go with it from folder to folder.
    aplicar_preferencias(preferencias_, campos);
    // Folder, title, date line and destination by the command line's own rules.
    draft_config_ = Config(campos).com_padroes();
    campos = *draft_config_;
    folder_path_ = de_std(campos.pasta);
    const QString titulo = de_std(campos.titulo);

    arquivo_.clear();
    estado_salvo_.reset();
    trocar_projeto(std::nullopt);
    recomecar_historico();
    forget_previews();
    cartoes_ = false;
    page_cycle_aspect_ratios_.clear();
    paginas_alternativas_.clear();
    analysis_failures_.clear();
    definir_ultimo_pdf(QString());
    nome_ = titulo;

    Q_EMIT projeto_nomeado(titulo);
    Q_EMIT configuracao_mostrada(campos);
    Q_EMIT pasta_mostrada(folder_path_, false);
    // Cached page images carry the former project's background and watermark.
    Q_EMIT paginas_invalidas();
    Q_EMIT grade_vazia(QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    Q_EMIT diagnostico_aguardando();
    set_status(QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    lembrar_recente(TipoRecente::pasta, folder_path_);
    sync_actions();
    return true;
}

void ControladorMesa::abrir(const QString& caminho) {
    if (closing_) return;
    if (is_busy()) {
        set_status(
            QStringLiteral("Aguarde o trabalho em andamento terminar, ou cancele-o, antes de abrir "
                           "outra pasta ou projeto."),
            QStringLiteral("warning"));
        return;
    }
    const QFileInfo info(caminho);
    if (info.isDir()) {
        if (select_folder(caminho)) request_analysis();
    } else if (info.isFile()) {
        open_project(caminho);
    } else {
        apply_failure(QStringLiteral("caminho não encontrado: ") + caminho);
    }
}

void ControladorMesa::open_project_dialog() {
    if (is_busy() || closing_ || !interlocutor_) return;
    const QString arquivo = interlocutor_->escolher_projeto(folder_path_);
    if (!arquivo.isEmpty()) open_project(arquivo);
}

void ControladorMesa::open_project(const QString& path) {
    if (is_busy() || closing_) return;
    concluir_pendentes();
    if (!confirmar_descarte(QStringLiteral("abrir outro projeto"))) return;
    std::optional<ProjectState> estado;
    try {
        estado = load_project(para_std(path));
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro));
        return;
    }
    const auto ausentes = estado->missing_paths();
    previa_pendente_ = false;
    arquivo_ = QFileInfo(path).absoluteFilePath();
    estado_salvo_ = estado;
    nome_ = nome_de_arquivo(path);
    trocar_projeto(std::move(estado));
    recomecar_historico();
    draft_config_ = project_state_->config.to_motor_config();
    folder_path_ = QDir::cleanPath(QDir(de_std(project_state_->config.pasta)).absolutePath());
    forget_previews();
    cartoes_ = false;
    page_cycle_aspect_ratios_.clear();
    definir_ultimo_pdf(QString());
    analysis_failures_.clear();
    for (const std::string& ausente : ausentes) {
        const std::string nome = std::filesystem::path(ausente).filename().string();
        analysis_failures_.emplace_back(nome.empty() ? ausente : nome, "arquivo de origem ausente");
    }

    mostrar_projeto_instalado();
    Q_EMIT grade_vazia(QStringLiteral("Carregando a prévia do projeto salvo…"));
    Q_EMIT diagnostico(project_state_->plan, static_cast<int>(ausentes.size()), analysis_failures_);
    if (!ausentes.empty())
        set_status(QStringLiteral("Projeto aberto, mas há fotografias de origem ausentes."),
                   QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Projeto aberto. Preparando a prévia salva."),
                   QStringLiteral("success"));
    lembrar_recente(TipoRecente::projeto, arquivo_);
    sync_actions();
    request_preview();
}

bool ControladorMesa::oferecer_recuperacao() {
    if (project_state_ || is_busy() || closing_) return false;
    const std::optional<CopiaAbandonada> copia = recuperacao_->abandonada();
    if (!copia) return false;
    std::optional<ProjectState> estado = copia->estado;  // read off the interface thread
    if (!estado) {
        // A copy this version cannot read is of no use to anyone.
        CopiaDeRecuperacao::apagar(*copia);
        return false;
    }
    const QString nome = copia->origem.isEmpty() ? ultimo_componente(de_std(estado->config.pasta))
                                                 : nome_de_arquivo(copia->origem);
    const QString quando = copia->quando.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm"));
    if (!interlocutor_ || !interlocutor_->recuperar(nome, quando)) {
        CopiaDeRecuperacao::apagar(*copia);
        return false;
    }

    // The project's own file, when it still reads, is what the recovered changes
    // are unsaved against.
    arquivo_ = copia->origem;
    estado_salvo_.reset();
    if (!arquivo_.isEmpty()) {
        try {
            estado_salvo_ = load_project(para_std(arquivo_));
        } catch (const std::exception&) {
        }
    }
    nome_ = nome;
    trocar_projeto(std::move(estado));
    recomecar_historico();
    CopiaDeRecuperacao::apagar(*copia);
    draft_config_ = project_state_->config.to_motor_config();
    folder_path_ = QDir::cleanPath(QDir(de_std(project_state_->config.pasta)).absolutePath());
    forget_previews();
    cartoes_ = false;
    analysis_failures_.clear();
    for (const std::string& ausente : project_state_->missing_paths())
        analysis_failures_.emplace_back(std::filesystem::path(ausente).filename().string(),
                                        "arquivo de origem ausente");
    mostrar_projeto_instalado();
    Q_EMIT grade_vazia(QStringLiteral("Carregando a prévia do projeto recuperado…"));
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Projeto recuperado. Salve-o para manter as alterações."),
               QStringLiteral("warning"));
    sync_actions();
    request_preview();
    return true;
}

bool ControladorMesa::restaurar_estado(const ProjectState& estado, const QString& status) {
    if (!pode_restaurar()) return false;
    // The grid keeps page images by plan alone: a background, shadow or
    // watermark put back must not show the images of the other one.
    // The PDF's destination is no edit: it stays what the last export chose.
    ProjectState instalado = estado;
    if (instalado.config.saida != project_state_->config.saida) {
        ConfigCampos campos = instalado.config;
        campos.saida = project_state_->config.saida;
        instalado.config = ProjectConfig(campos);
    }
    if (instalado.config != project_state_->config) Q_EMIT paginas_invalidas();
    trocar_projeto(std::move(instalado));
    if (draft_config_) {
        ConfigCampos campos = project_state_->config;
        draft_config_ = Config(campos);
    }
    Q_EMIT configuracao_mostrada(project_state_->config);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(status);
    sync_actions();
    request_preview();
    return true;
}

// ---- analysis ----

void ControladorMesa::request_analysis() {
    if (!draft_config_ || is_busy() || closing_) return;
    concluir_pendentes();
    // A new analysis replaces the plan, and cannot be undone.
    if (!confirmar_descarte(QStringLiteral("analisar as fotografias de novo"))) return;
    begin_operation(Trabalho::analise, QStringLiteral("Analisando fotografias…"));
    start_worker(new AnalysisWorker(*draft_config_, *cancel_event_, operacoes_do_motor().analise),
                 [this](const QVariant& r) { analysis_completed(r); });
}

void ControladorMesa::analysis_completed(const QVariant& result) {
    if (const auto analise = resultado_como<PlanAnalysisResult>(result))
        apply_analysis_result(analise->plan, analise->photos, analise->failures);
    else if (const auto plano = resultado_como<BookPlan>(result))
        apply_analysis_result(*plano);
    else
        throw Erro(CodigoErro::valor_invalido, "O motor não retornou um plano editorial.");
    request_preview();
}

void ControladorMesa::apply_analysis_result(const BookPlan& plan,
                                            const std::vector<PhotoInfo>& photos,
                                            const std::vector<Falha>& failures) {
    if (!draft_config_) {
        ConfigCampos campos;
        campos.pasta =
            folder_path_.isEmpty() ? QDir::currentPath().toStdString() : para_std(folder_path_);
        campos.modo = plan.mode;
        campos.semente = plan.seed;
        campos.paisagem = true;
        campos.girar_horizontais = false;
        draft_config_ = Config(campos);
    }
    // Edits made while the analysis ran are in the draft; a mode chosen meanwhile
    // only retags the plan, as a mode change always does.
    Config config = *draft_config_;
    BookPlan plano = plan;
    plano.mode = config.modo;
    config.semente = plan.seed;

    std::vector<std::string> caminhos;
    if (!photos.empty()) {
        for (const PhotoInfo& foto : photos) caminhos.push_back(foto.path);
    } else {
        std::set<std::string> vistos;
        for (const PagePlan& pagina : plano.pages)
            for (const std::string& id : pagina.photo_ids)
                if (vistos.insert(id).second) caminhos.push_back(id);
    }
    trocar_projeto(ProjectState{ProjectConfig::from_motor_config(config), plano, caminhos});
    // A new analysis cannot be undone.
    recomecar_historico();

    page_cycle_aspect_ratios_.clear();
    for (const PhotoInfo& foto : photos)
        if (foto.width > 0 && foto.height > 0)
            page_cycle_aspect_ratios_[foto.id] = static_cast<double>(foto.width) / foto.height;

    Q_EMIT pasta_mostrada(folder_path_, true);
    analysis_failures_ = failures;
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Análise concluída. Preparando a prévia editorial."),
               QStringLiteral("success"));
    sync_actions();
}

// ---- preview ----

void ControladorMesa::request_preview() {
    if (!project_state_ || closing_) return;
    if (adiar_previa_) {
        previa_pendente_ = true;
        return;
    }
    if (trabalho_ == Trabalho::previa) {
        // A newer edit supersedes the preview in flight: it is cancelled quietly and
        // the new one starts once its worker has stopped.
        previa_pendente_ = true;
        for (auto& [worker, token] : workers_) token.set();
        return;
    }
    if (is_busy()) {
        previa_pendente_ = true;
        return;
    }
    // This preview shows every edit made so far.
    previa_pendente_ = false;
    classic_preview_photo_id_.clear();
    classic_preview_target_.reset();
    begin_operation(Trabalho::previa, QStringLiteral("Preparando a prévia…"));
    start_worker(new PreviewWorker(engine_config(), project_state_->plan, preview_width(),
                                   *cancel_event_, operacoes_do_motor().previa),
                 [this](const QVariant& r) {
                     const auto previa = resultado_como<PreviewResult>(r);
                     if (!previa)
                         throw Erro(CodigoErro::valor_invalido, "O motor não retornou a prévia.");
                     apply_preview_ready(*previa);
                 });
}

void ControladorMesa::apply_preview_ready(const PreviewResult& previews) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Não há projeto para receber a prévia.");
    const std::size_t paginas = project_state_->plan.pages.size();
    if (previews.size() != paginas && previews.size() != paginas + 1)
        throw Erro(CodigoErro::valor_invalido,
                   "A quantidade de prévias não corresponde às páginas do plano.");
    const std::vector<CoverWarning> avisos = previews.warnings();
    forget_previews();
    if (project_state_->config.estilo_capa == EstiloCapa::classica) {
        const QString id = de_std(previews.classic_photo_id());
        const auto& alvo = previews.classic_photo_target();
        if (!id.isEmpty() && alvo && alvo->first > 0 && alvo->second > 0) {
            classic_preview_photo_id_ = id;
            classic_preview_target_ = alvo;
        }
    }
    if (!previews.empty()) previews_ = previews;
    cartoes_ = true;
    Q_EMIT previas_prontas(project_state_->plan, previews);
    update_page_cycle_availability();
    end_operation();
    if (!avisos.empty())
        set_status(de_std(avisos.front().message), QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Prévia pronta para revisão."), QStringLiteral("success"));
    sync_actions();
}

// ---- regeneration and undo ----

void ControladorMesa::request_regeneration() {
    if (!project_state_ || is_busy() || closing_) return;
    // The folder is measured again; the plan comes from the engine's regeneration.
    begin_operation(Trabalho::regeneracao, QStringLiteral("Gerando outra diagramação…"));
    start_worker(new AnalysisWorker(engine_config(), *cancel_event_, operacoes_do_motor().analise),
                 [this](const QVariant& r) { regeneration_completed(r); });
}

void ControladorMesa::regeneration_completed(const QVariant& result) {
    const auto analise = resultado_como<PlanAnalysisResult>(result);
    if (!analise)
        throw Erro(CodigoErro::valor_invalido, "O motor não retornou uma nova diagramação.");
    // Edits made while the folder was measured are in the project already.
    ProjectState novo = regenerate(*project_state_, analise->photos);
    // The folder may have changed since: the project lists the photographs measured
    // now, then those only the previous plan still names, so both plans load again.
    std::vector<std::string> caminhos;
    for (const PhotoInfo& foto : analise->photos) caminhos.push_back(foto.path);
    for (const std::string& antigo : novo.photo_paths)
        if (std::find(caminhos.begin(), caminhos.end(), antigo) == caminhos.end())
            caminhos.push_back(antigo);
    novo.photo_paths = std::move(caminhos);
    analysis_failures_ = analise->failures;
    for (const PhotoInfo& foto : analise->photos)
        if (foto.width > 0 && foto.height > 0)
            page_cycle_aspect_ratios_[foto.id] = static_cast<double>(foto.width) / foto.height;
    editar(std::move(novo), QStringLiteral("gerar outra diagramação"));
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Nova diagramação criada. A anterior pode ser desfeita."),
               QStringLiteral("success"));
    sync_actions();
    request_preview();
}

void ControladorMesa::undo_regeneration() {
    if (!project_state_ || !project_state_->previous_plan || is_busy() || closing_) return;
    editar(::orvela::undo_regeneration(*project_state_),
           QStringLiteral("voltar à diagramação anterior"));
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Diagramação anterior restaurada. Atualizando a prévia…"),
               QStringLiteral("success"));
    sync_actions();
    if (visivel_) request_preview();
}

void ControladorMesa::desfazer() {
    if (!pode_restaurar()) return;
    if (historico_->canUndo())
        historico_->undo();
    else
        undo_regeneration();
}

void ControladorMesa::refazer() {
    if (pode_restaurar() && historico_->canRedo()) historico_->redo();
}

// ---- photographs and pages ----

std::map<std::string, double> ControladorMesa::proporcoes_da_sessao() {
    // The photographs on pages and those left out of the book, as analysed, or
    // from their headers for a project opened from a file.
    std::map<std::string, double> razoes = page_cycle_ratios_for(project_state_->plan);
    for (const std::string& caminho : project_state_->photo_paths) {
        if (razoes.contains(caminho)) continue;
        // A photograph that cannot be read cannot go into the book.
        if (const auto razao = proporcao_conhecida(caminho)) razoes[caminho] = *razao;
    }
    return razoes;
}

template <class F>
bool ControladorMesa::aplicar_edicao(const QString& descricao, F&& edicao) {
    if (!pode_restaurar() || !preview_ready()) return false;
    BookPlan plano;
    try {
        plano = edicao(proporcoes_da_sessao());
    } catch (const std::exception& erro) {
        // The engine's refusal as it says it; anything else as what went wrong, never
        // out of a drop or a menu where nothing would catch it.
        set_status(de_std(mensagem_para_usuario(erro)), QStringLiteral("error"));
        return false;
    }
    ProjectState novo = *project_state_;
    novo.plan = std::move(plano);
    editar(std::move(novo), descricao);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Feito: %1. Atualizando a prévia…").arg(descricao));
    sync_actions();
    request_preview();
    return true;
}

bool ControladorMesa::remover_foto(const QString& photo_id) {
    return aplicar_edicao(
        QStringLiteral("remover %1").arg(codigo_da_foto(photo_id)), [&](const auto& razoes) {
            return ::orvela::remover_foto(project_state_->plan, para_std(photo_id), razoes);
        });
}

bool ControladorMesa::substituir_foto(int page_number, int slot, const QString& photo_id) {
    QString antiga = QStringLiteral("a foto");
    if (project_state_)
        for (const PagePlan& pagina : project_state_->plan.pages)
            if (pagina.number == page_number && slot >= 0 &&
                slot < static_cast<int>(pagina.photo_ids.size()))
                antiga = codigo_da_foto(de_std(pagina.photo_ids[static_cast<std::size_t>(slot)]));
    return aplicar_edicao(
        QStringLiteral("substituir %1 por %2").arg(antiga, codigo_da_foto(photo_id)),
        [&](const auto& razoes) {
            return ::orvela::substituir_foto(project_state_->plan, page_number, slot,
                                             para_std(photo_id), razoes);
        });
}

bool ControladorMesa::trocar_fotos(const QString& photo_a, const QString& photo_b) {
    return aplicar_edicao(
        QStringLiteral("trocar %1 e %2").arg(codigo_da_foto(photo_a), codigo_da_foto(photo_b)),
        [&](const auto& razoes) {
            return ::orvela::trocar_fotos(project_state_->plan, para_std(photo_a),
                                          para_std(photo_b), razoes);
        });
}

bool ControladorMesa::mover_pagina(int page_number, int destino) {
    return aplicar_edicao(
        QStringLiteral("mover a página %1 para a posição %2").arg(page_number).arg(destino),
        [&](const auto& razoes) {
            return ::orvela::mover_pagina(project_state_->plan, page_number, destino, razoes);
        });
}

bool ControladorMesa::excluir_pagina(int page_number) {
    return aplicar_edicao(
        QStringLiteral("excluir a página %1").arg(page_number), [&](const auto& razoes) {
            return ::orvela::excluir_pagina(project_state_->plan, page_number, razoes);
        });
}

bool ControladorMesa::adicionar_pagina(const QStringList& photo_ids, int depois_de) {
    std::vector<std::string> ids;
    for (const QString& id : photo_ids) ids.push_back(para_std(id));
    return aplicar_edicao(QStringLiteral("adicionar uma página"), [&](const auto& razoes) {
        return ::orvela::adicionar_pagina(project_state_->plan, ids, depois_de, razoes);
    });
}

QStringList ControladorMesa::fotos_fora_do_livro() const {
    QStringList fora;
    for (const FotoDaSessao& foto : fotos_da_sessao())
        if (foto.pagina == 0) fora.push_back(foto.id);
    return fora;
}

std::vector<FotoDaSessao> ControladorMesa::fotos_da_sessao() const {
    std::vector<FotoDaSessao> fotos;
    if (!project_state_) return fotos;
    for (const std::string& caminho : project_state_->photo_paths)
        fotos.push_back({de_std(caminho), pagina_da_foto(project_state_->plan, caminho),
                         escolhidas_.contains(de_std(caminho))});
    return fotos;
}

void ControladorMesa::pedir_destino_da_pagina(int page_number) {
    if (!interlocutor_ || !project_state_ || !acoes_.editar_plano) return;
    const int paginas = static_cast<int>(project_state_->plan.pages.size());
    const int destino = interlocutor_->destino_da_pagina(page_number, paginas);
    if (destino > 0 && destino != page_number) mover_pagina(page_number, destino);
}

void ControladorMesa::pedir_exclusao_da_pagina(int page_number) {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    if (interlocutor_->confirmar_exclusao(QStringLiteral("a página %1").arg(page_number)))
        excluir_pagina(page_number);
}

void ControladorMesa::pedir_remocao_da_foto(const QString& photo_id) {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    if (interlocutor_->confirmar_exclusao(codigo_da_foto(photo_id))) remover_foto(photo_id);
}

// ---- export ----

void ControladorMesa::export_dialog() {
    if (!project_state_ || is_busy() || closing_ || !interlocutor_) return;
    const QString sugerido = de_std(engine_config().com_padroes().saida);
    const QString arquivo = interlocutor_->destino_do_pdf(sugerido);
    if (!arquivo.isEmpty()) request_export(arquivo);
}

void ControladorMesa::request_export(const QString& path) {
    if (!project_state_ || is_busy() || closing_) return;
    concluir_pendentes();
    // The destination is part of the project, saved with it.
    ConfigCampos campos = project_state_->config;
    campos.saida = para_std(path);
    ProjectState novo = *project_state_;
    novo.config = ProjectConfig(campos);
    trocar_projeto(std::move(novo));
    begin_operation(Trabalho::exportacao, QStringLiteral("Exportando PDF…"));
    start_worker(new ExportWorker(engine_config(), project_state_->plan, *cancel_event_,
                                  operacoes_do_motor().exportacao),
                 [this](const QVariant& r) {
                     const auto resultado = resultado_como<Resultado>(r);
                     if (!resultado)
                         throw Erro(CodigoErro::valor_invalido,
                                    "O motor não retornou o PDF exportado.");
                     apply_export_success(*resultado);
                 });
}

void ControladorMesa::apply_export_success(const Resultado& result) {
    definir_ultimo_pdf(de_std(result.saida));
    end_operation();
    avisos_resolucao_ = result.resolucao;
    plano_dos_avisos_ = project_state_->plan;
    qualidade_dos_avisos_ = project_state_->config.qualidade;
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
    if (avisos_resolucao_.empty())
        set_status(
            QStringLiteral("PDF exportado com sucesso: ") + ultimo_componente(last_export_path_),
            QStringLiteral("success"));
    else
        set_status(QStringLiteral(
                       "PDF exportado: %1. %2 fotografia(s) abaixo de %3 ppi; veja o diagnóstico.")
                       .arg(ultimo_componente(last_export_path_))
                       .arg(avisos_resolucao_.size())
                       .arg(PPI_MINIMO),
                   QStringLiteral("warning"));
    sync_actions();
}

// ---- failure and cancellation ----

void ControladorMesa::apply_failure(const QString& message) {
    // An export never touched the grid: what it shows stays.
    const bool exportava = trabalho_ == Trabalho::exportacao || trabalho_ == Trabalho::folha;
    end_operation();
    set_status(QStringLiteral("Não foi possível concluir: %1. Verifique a pasta e tente novamente.")
                   .arg(detalhe_da_falha(message)),
               QStringLiteral("error"));
    if (exportava) return;
    if (!project_state_)
        Q_EMIT grade_vazia(QStringLiteral(
            "A análise não terminou. Confira a pasta e use Analisar fotografias novamente."));
    else if (!cartoes_)
        Q_EMIT grade_vazia(
            QStringLiteral("A prévia não pôde ser gerada. Use “Gerar prévia novamente”."));
}

void ControladorMesa::apply_cancelled() {
    const bool exportava = trabalho_ == Trabalho::exportacao || trabalho_ == Trabalho::folha;
    end_operation();
    set_status(QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    if (exportava) return;
    if (!project_state_)
        Q_EMIT grade_vazia(QStringLiteral("Escolha ou analise uma pasta quando quiser continuar."));
    else if (!cartoes_)
        Q_EMIT grade_vazia(
            QStringLiteral("A prévia foi interrompida. Use “Gerar prévia novamente”."));
}

// ---- closing ----

void ControladorMesa::request_shutdown() {
    closing_ = true;
    previa_pendente_ = false;
    empty_page_cycle_queue();
    for (auto& [worker, token] : workers_) token.set();
    if (workers_.empty() && cancel_event_) cancel_event_->set();
    for (auto& [bruto, thread] : threads_) thread->requestInterruption();
}

bool ControladorMesa::pedir_fechamento() {
    if (!fechamento_confirmado_) {
        concluir_pendentes();
        if (!confirmar_descarte(QStringLiteral("fechar a mesa"))) return false;
        fechamento_confirmado_ = true;
        request_shutdown();
        sync_actions();
        if (!threads_.empty()) {
            set_status(QStringLiteral("Fechando após cancelar a operação em andamento…"),
                       QStringLiteral("loading"));
            QTimer::singleShot(5000, this, [this] { warn_shutdown_delay(); });
            Q_EMIT fechando();
        }
    }
    if (!threads_.empty()) return false;
    // A clean close leaves nothing to recover.
    recuperacao_->descartar();
    return true;
}

void ControladorMesa::warn_shutdown_delay() {
    if (closing_ && !threads_.empty())
        set_status(
            QStringLiteral(
                "A operação ainda está finalizando com segurança. A janela continua responsiva."),
            QStringLiteral("loading"));
}

// ---- page-cycle queue ----

bool ControladorMesa::page_cycle_running() const {
    return page_cycle_worker_ != nullptr || !page_cycle_queue_.empty();
}

void ControladorMesa::request_page_cycle(int page_number) {
    if (!project_state_ || !preview_ready() || closing_) return;
    if (is_busy() && !page_cycle_worker_) return;
    if (page_cycle_busy_.count(page_number)) return;
    const auto& paginas = project_state_->plan.pages;
    const auto pagina = std::find_if(paginas.begin(), paginas.end(),
                                     [&](const PagePlan& p) { return p.number == page_number; });
    if (pagina == paginas.end() || pagina->role == PapelPagina::capa) return;

    page_cycle_busy_.insert(page_number);
    Q_EMIT pagina_ocupada(page_number, true);
    page_cycle_queue_.push_back(page_number);
    if (!is_busy()) {
        trabalho_ = Trabalho::ciclos;
        cancel_event_ = EventoCancelamento();
        Q_EMIT ocupacao_changed(true, QStringLiteral("Atualizando diagramações…"));
        set_status(QStringLiteral("Atualizando diagramações selecionadas…"),
                   QStringLiteral("loading"));
        sync_actions();
    }
    start_next_page_cycle();
}

void ControladorMesa::start_next_page_cycle() {
    if (page_cycle_worker_ || page_cycle_queue_.empty() || closing_) return;
    const int pagina = page_cycle_queue_.front();
    page_cycle_queue_.pop_front();
    start_page_cycle_worker(pagina);
}

void ControladorMesa::start_page_cycle_worker(int page_number) {
    if (!project_state_ || !cancel_event_) {
        page_cycle_busy_.erase(page_number);
        Q_EMIT pagina_ocupada(page_number, false);
        finish_page_cycle_queue();
        return;
    }
    // Each worker starts from the plan current now, so queued cycles build on one another.
    auto* worker = new PageCycleWorker(engine_config(), project_state_->plan, page_number,
                                       preview_width(), *cancel_event_, operacoes_do_motor().ciclo);
    QThread* thread = preparar_thread(worker, this);
    page_cycle_worker_ = worker;
    page_cycle_running_page_ = page_number;
    page_cycle_thread_ = thread;
    threads_.emplace(thread, thread);
    workers_.emplace(worker, worker->cancel_event());
    connect(worker, &EditorialWorker::completed, this, &ControladorMesa::page_cycle_completed);
    connect(worker, &EditorialWorker::failed, this, &ControladorMesa::page_cycle_failed);
    connect(worker, &EditorialWorker::cancelled, this, &ControladorMesa::page_cycle_cancelled);
    connect(thread, &QThread::finished, this,
            [this, thread, worker] { forget_page_cycle_thread(thread, worker); });
    thread->start();
}

void ControladorMesa::release_page_cycle_page(std::optional<int> page_number) {
    if (page_number) {
        page_cycle_busy_.erase(*page_number);
        Q_EMIT pagina_ocupada(*page_number, false);
    }
    page_cycle_worker_ = nullptr;
    page_cycle_running_page_.reset();
}

void ControladorMesa::empty_page_cycle_queue() {
    for (int pagina : page_cycle_queue_) {
        page_cycle_busy_.erase(pagina);
        Q_EMIT pagina_ocupada(pagina, false);
    }
    page_cycle_queue_.clear();
}

void ControladorMesa::page_cycle_completed(const QVariant& result) {
    release_page_cycle_page(page_cycle_running_page_);
    const auto ciclo = resultado_como<PageCycleResult>(result);
    if (!ciclo || !project_state_) {
        page_cycle_failed(QStringLiteral("o motor não retornou a página atualizada"));
        return;
    }
    try {
        // Only the cycled page comes from the worker: an edit made while it ran
        // (the cover photographs) stays in the plan.
        ProjectState novo = *project_state_;
        const auto numero = [&](const PagePlan& p) { return p.number == ciclo->page_number; };
        const auto nova = std::find_if(ciclo->plan.pages.begin(), ciclo->plan.pages.end(), numero);
        const auto atual = std::find_if(novo.plan.pages.begin(), novo.plan.pages.end(), numero);
        if (nova == ciclo->plan.pages.end() || atual == novo.plan.pages.end())
            throw Erro(CodigoErro::valor_invalido, "a página atualizada não está no plano");
        *atual = *nova;
        // The thumbnail was made for this result alone; the grid takes it over.
        const Miniatura miniatura = std::make_shared<const Imagem>(std::move(ciclo->thumbnail));
        editar(std::move(novo),
               QStringLiteral("nova diagramação da página %1").arg(ciclo->page_number));
        Q_EMIT pagina_substituida(project_state_->plan, ciclo->page_number, miniatura);
        update_page_cycle_availability({ciclo->page_number});
        show_plan_in_diagnostics();
        set_status(QStringLiteral("Página %1 atualizada.").arg(ciclo->page_number),
                   QStringLiteral("success"));
    } catch (const std::exception& erro) {
        ciclo->thumbnail = Imagem();
        page_cycle_failed(texto_do_erro(erro));
        return;
    }
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void ControladorMesa::page_cycle_failed(const QString& message) {
    release_page_cycle_page(page_cycle_running_page_);
    const QString prefixo = QStringLiteral("Não foi possível atualizar a página:");
    QString detalhe = detalhe_da_falha(message);
    if (detalhe.startsWith(prefixo)) detalhe = detalhe_da_falha(detalhe.mid(prefixo.size()));
    set_status(
        QStringLiteral("Não foi possível atualizar a página: %1. A fila continuará.").arg(detalhe),
        QStringLiteral("error"));
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void ControladorMesa::page_cycle_cancelled() {
    release_page_cycle_page(page_cycle_running_page_);
    empty_page_cycle_queue();
    finish_page_cycle_queue();
    set_status(QStringLiteral("Atualização de páginas cancelada. Você pode tentar novamente."));
}

void ControladorMesa::finish_page_cycle_queue() {
    if (page_cycle_running()) return;
    trabalho_ = Trabalho::nenhum;
    cancel_event_.reset();
    Q_EMIT ocupacao_changed(false, QString());
    sync_actions();
    auto identidade = std::exchange(deferred_cover_identity_, std::nullopt);
    auto aparencia = std::exchange(deferred_page_appearance_, std::nullopt);
    const bool previa = std::exchange(previa_pendente_, false);
    if (closing_ || (!identidade && !aparencia && !previa)) return;
    if (aparencia) apply_page_appearance(aparencia->first, aparencia->second);
    if (identidade) set_cover_identity(*identidade, false);
    request_preview();
}

void ControladorMesa::forget_page_cycle_thread(QThread* thread, EditorialWorker* worker) {
    if (thread == page_cycle_thread_) page_cycle_thread_ = nullptr;
    forget_thread(thread, worker);
}

std::optional<double> ControladorMesa::proporcao_conhecida(const std::string& photo_id) {
    auto conhecida = page_cycle_aspect_ratios_.find(photo_id);
    if (conhecida == page_cycle_aspect_ratios_.end()) {
        // Only the header is read, turned upright as the EXIF orientation says;
        // files the image library cannot open get no ratio.
        QImageReader leitor(de_std(photo_id));
        QSize tamanho = leitor.size();
        if (leitor.transformation() & QImageIOHandler::TransformationRotate90) tamanho.transpose();
        if (tamanho.width() <= 0 || tamanho.height() <= 0) {
            // What the image library has no reader for (WebP, RAW without one), the
            // engine reads: a thumbnail-sized decode, upright, once per photograph.
            try {
                const Imagem pequena =
                    abrir_reduzida(Foto{photo_id, std::filesystem::path(photo_id).stem().string()},
                                   64, &caches_->fotos.retidas);
                tamanho = QSize(pequena.largura(), pequena.altura());
            } catch (const std::exception&) {
                return std::nullopt;
            }
            if (tamanho.width() <= 0 || tamanho.height() <= 0) return std::nullopt;
        }
        conhecida = page_cycle_aspect_ratios_
                        .emplace(photo_id, static_cast<double>(tamanho.width()) / tamanho.height())
                        .first;
    }
    return conhecida->second;
}

std::map<std::string, double> ControladorMesa::page_cycle_ratios_for(
    const BookPlan& plan, const std::vector<int>& page_numbers) {
    std::map<std::string, double> razoes;
    for (const PagePlan& pagina : plan.pages) {
        if (!page_numbers.empty() && std::find(page_numbers.begin(), page_numbers.end(),
                                               pagina.number) == page_numbers.end())
            continue;
        for (const std::string& id : pagina.photo_ids)
            if (const auto razao = proporcao_conhecida(id)) razoes[id] = *razao;
    }
    return razoes;
}

void ControladorMesa::update_page_cycle_availability(const std::vector<int>& page_numbers) {
    if (!project_state_) {
        paginas_alternativas_.clear();
        Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
        return;
    }
    const BookPlan& plano = project_state_->plan;
    std::vector<int> candidatas = page_numbers;
    if (candidatas.empty())
        for (const PagePlan& pagina : plano.pages)
            if (pagina.role != PapelPagina::capa) candidatas.push_back(pagina.number);
    if (page_numbers.empty()) paginas_alternativas_.clear();
    for (int numero : candidatas) {
        bool tem = false;
        try {
            tem = tem_alternativa(plano, numero, page_cycle_ratios_for(plano, {numero}));
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::entrada) throw;
            tem = false;
        }
        if (tem)
            paginas_alternativas_.insert(numero);
        else
            paginas_alternativas_.erase(numero);
    }
    Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
}

// ---- project edits ----

void ControladorMesa::set_mode(const QString& mode) {
    const Modo modo = modo_do_texto(mode);
    const bool prova = modo == Modo::prova;
    modo_ = modo;
    if (draft_config_) {
        draft_config_->modo = modo;
        draft_config_->marca_dagua = draft_config_->mostrar_codigos = prova;
    }
    if (project_state_) {
        ProjectState novo = *project_state_;
        ConfigCampos campos = novo.config;
        campos.modo = modo;
        campos.marca_dagua = campos.mostrar_codigos = prova;
        novo.config = ProjectConfig(campos);
        novo.plan.mode = modo;
        if (novo.previous_plan) novo.previous_plan->mode = modo;
        if (novo != *project_state_) {
            editar(std::move(novo), QStringLiteral("tipo de saída"));
            forget_previews();
            show_plan_in_diagnostics();
            set_status(
                QStringLiteral("Tipo de saída alterado. Atualize a prévia antes de exportar."));
        }
    }
    sync_actions();
}

void ControladorMesa::mode_selected(const QString& mode) {
    // A preview on show or on its way follows the mode; otherwise the change
    // waits for the next preview.
    const bool previa = preview_ready() || trabalho_ == Trabalho::previa;
    set_mode(mode);
    if (previa) request_preview();
}

void ControladorMesa::set_cover_style(const QString& style) {
    // An unknown style is refused before anything changes.
    const EstiloCapa estilo = validate_cover_style(para_std(style));
    if (draft_config_) draft_config_->estilo_capa = estilo;
    if (!project_state_ || project_state_->config.estilo_capa == estilo) return;
    ProjectState novo = *project_state_;
    ConfigCampos campos = novo.config;
    campos.estilo_capa = estilo;
    novo.config = ProjectConfig(campos);
    editar(std::move(novo), QStringLiteral("estilo da capa"));
    forget_previews();
    set_status(QStringLiteral("Estilo da capa alterado. Atualizando somente a prévia."));
    sync_actions();
    preview_after_edit();
}

void ControladorMesa::set_page_appearance(const QString& background, bool shadow) {
    static const QStringList fundos{QStringLiteral("cinza"), QStringLiteral("preto"),
                                    QStringLiteral("branco")};
    if (!fundos.contains(background))
        throw Erro(CodigoErro::valor_invalido, "Fundo das páginas inválido.");
    if (!project_state_) return;
    const bool igual = de_std(project_state_->config.fundo_paginas) == background &&
                       project_state_->config.sombra_fotos == shadow;
    if (page_cycle_running()) {
        if (igual)
            deferred_page_appearance_.reset();
        else
            deferred_page_appearance_ = std::make_pair(background, shadow);
        return;
    }
    if (igual) return;
    apply_page_appearance(background, shadow);
    request_preview();
}

void ControladorMesa::apply_page_appearance(const QString& background, bool shadow) {
    if (!project_state_) return;
    ProjectState novo = *project_state_;
    ConfigCampos campos = novo.config;
    campos.fundo_paginas = para_std(background);
    campos.sombra_fotos = shadow;
    novo.config = ProjectConfig(campos);
    if (draft_config_) {
        draft_config_->fundo_paginas = campos.fundo_paginas;
        draft_config_->sombra_fotos = shadow;
    }
    preferencias_.fundo_paginas = campos.fundo_paginas;
    preferencias_.sombra_fotos = shadow;
    lembrar_preferencias();
    editar(std::move(novo), QStringLiteral("aparência das páginas"));
    Q_EMIT paginas_invalidas();
    forget_previews();
    set_status(QStringLiteral("Aparência das páginas atualizada. Preparando a prévia."));
    sync_actions();
}

void ControladorMesa::set_cover_identity(const IdentidadeCapa& identity, bool request_preview) {
    const IdentidadeCapa identidade = identidade_aparada(identity);
    const auto valor = [&](const char* chave) {
        return para_std(identidade.value(QString::fromLatin1(chave)));
    };
    const std::string titulo = valor("titulo"), estudio = valor("estudio"), site = valor("site"),
                      logo = valor("logo");
    const auto escrever = [&](ConfigCampos& campos) {
        campos.titulo = titulo;
        campos.estudio = estudio;
        campos.site = site;
        campos.logo = logo;
        if (identidade.contains(QStringLiteral("subtitulo"))) campos.subtitulo = valor("subtitulo");
        if (identidade.contains(QStringLiteral("chamada"))) campos.chamada = valor("chamada");
        if (identidade.contains(QStringLiteral("nota"))) campos.nota_capa = valor("nota");
    };
    // A page laid out again renders with the project as it was: the edit waits.
    if (page_cycle_running()) {
        deferred_cover_identity_ = identidade;
        return;
    }
    // The studio's signature is remembered when the photographer changes it.
    const PreferenciasEstudio antes = preferencias_;
    const ConfigCampos* atual = project_state_
                                    ? static_cast<const ConfigCampos*>(&project_state_->config)
                                : draft_config_ ? static_cast<const ConfigCampos*>(&*draft_config_)
                                                : nullptr;
    if (!atual || atual->estudio != estudio) preferencias_.estudio = estudio;
    if (!atual || atual->site != site) preferencias_.site = site;
    if (!atual || atual->logo != logo) preferencias_.logo = logo;
    if (preferencias_ != antes) lembrar_preferencias();

    if (draft_config_) escrever(*draft_config_);
    if (!project_state_) return;
    ConfigCampos campos = project_state_->config;
    ConfigCampos editados = campos;
    escrever(editados);
    if (editados == campos) return;
    // In proofs the watermark is made from the logo, or from the studio without
    // one; the grid's cached pages would show the former watermark.
    if (campos.estudio != estudio || campos.logo != logo) Q_EMIT paginas_invalidas();
    ProjectState novo = *project_state_;
    novo.config = ProjectConfig(editados);
    editar(std::move(novo), QStringLiteral("identidade da capa"));
    forget_previews();
    if (!logo.empty() && !QFileInfo(de_std(logo)).isFile())
        set_status(QStringLiteral("O logotipo não foi encontrado. A capa será criada sem ele."),
                   QStringLiteral("warning"));
    else if (!logo.empty() && !logo_is_readable(de_std(logo)))
        set_status(QStringLiteral("O logotipo não pôde ser lido. A capa será criada sem ele."),
                   QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Identidade da capa atualizada. Preparando a prévia."));
    sync_actions();
    if (request_preview) this->request_preview();
}

bool ControladorMesa::logo_is_readable(const QString& path) {
    // The engine's own header reader: what it cannot recognise, the cover cannot use.
    try {
        const TamanhoImagem tamanho = ler_tamanho(para_std(path));
        return tamanho.largura > 0 && tamanho.altura > 0;
    } catch (const std::exception&) {
        return false;
    }
}

template <class F>
void ControladorMesa::from_dialog(F&& edit) {
    try {
        edit();
    } catch (const std::exception& erro) {
        set_status(texto_do_erro(erro), QStringLiteral("error"));
    }
}

bool ControladorMesa::belongs_to_project(const std::string& photo_id, bool on_pages_only) const {
    if (!project_state_) return false;
    if (!on_pages_only) {
        const auto& caminhos = project_state_->photo_paths;
        if (std::find(caminhos.begin(), caminhos.end(), photo_id) != caminhos.end()) return true;
    }
    for (const PagePlan& pagina : project_state_->plan.pages)
        if (std::find(pagina.photo_ids.begin(), pagina.photo_ids.end(), photo_id) !=
            pagina.photo_ids.end())
            return true;
    return false;
}

// ---- cover photographs ----

void ControladorMesa::open_cover_dialog() {
    if (!project_state_ || is_busy() || closing_) return;
    QStringList candidatas;
    const auto acrescentar = [&](const std::string& id) {
        const QString texto = de_std(id);
        if (!candidatas.contains(texto)) candidatas.push_back(texto);
    };
    for (const std::string& caminho : project_state_->photo_paths) acrescentar(caminho);
    for (const PagePlan& pagina : project_state_->plan.pages)
        for (const std::string& id : pagina.photo_ids) acrescentar(id);

    const ConfigCampos& campos = project_state_->config;
    const bool classica = campos.estilo_capa == EstiloCapa::classica;
    QStringList selecionadas;
    if (classica && !campos.foto_capa_id.empty())
        selecionadas.push_back(de_std(campos.foto_capa_id));
    else
        for (const std::string& id : project_state_->plan.cover_photo_ids)
            selecionadas.push_back(de_std(id));
    QStringList restantes;
    for (const QString& id : candidatas)
        if (!selecionadas.contains(id)) restantes.push_back(id);
    Q_EMIT dialogo_da_capa(selecionadas, restantes, classica);
}

void ControladorMesa::cover_replaced(int slot, const QString& photo_id) {
    from_dialog([&] {
        replace_cover_photo(slot, photo_id);
        preview_after_edit();
    });
}

void ControladorMesa::classic_photo_chosen(const QString& photo_id) {
    from_dialog([&] { set_classic_cover_photo(photo_id); });
}

void ControladorMesa::replace_cover_photo(int slot, const QString& photo_id) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de alterar a capa.");
    std::vector<std::string> capa = project_state_->plan.cover_photo_ids;
    if (slot < 0 || slot >= static_cast<int>(capa.size()))
        throw std::out_of_range("Posição de capa inválida.");
    const std::string id = para_std(photo_id);
    if (!belongs_to_project(id, true))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    for (int i = 0; i < static_cast<int>(capa.size()); ++i)
        if (i != slot && capa[static_cast<std::size_t>(i)] == id)
            throw Erro(CodigoErro::valor_invalido, "Essa fotografia já está na capa.");
    capa[static_cast<std::size_t>(slot)] = id;

    // Kept in the configuration too, so that a regeneration keeps the choice.
    ProjectState novo = *project_state_;
    ConfigCampos campos = novo.config;
    campos.cover_ids = capa;
    novo.config = ProjectConfig(campos);
    novo.plan.cover_photo_ids = capa;
    editar(std::move(novo), QStringLiteral("trocar foto da capa"));
    forget_previews();
    set_status(QStringLiteral("Foto da capa substituída. A posição foi preservada."),
               QStringLiteral("success"));
    sync_actions();
}

void ControladorMesa::set_classic_cover_photo(const QString& photo_id) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de alterar a capa.");
    const std::string id = para_std(photo_id);
    if (!belongs_to_project(id, false))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    // A crop made for another photograph means nothing for this one.
    ProjectState novo = *project_state_;
    ConfigCampos campos = novo.config;
    campos.foto_capa_id = id;
    campos.capa_foco_x = 0.5;
    campos.capa_foco_y = 0.5;
    campos.capa_zoom = 1.0;
    campos.capa_enquadramento = std::string(MODO_AUTOMATICO);
    novo.config = ProjectConfig(campos);
    editar(std::move(novo), QStringLiteral("foto da Capa Clássica"));
    forget_previews();
    set_status(QStringLiteral("Fotografia da Capa Clássica escolhida. Preparando a prévia."),
               QStringLiteral("success"));
    sync_actions();
    preview_after_edit();
}

// ---- classic crop ----

void ControladorMesa::open_crop_dialog() {
    if (!project_state_ || is_busy() || closing_) return;
    if (project_state_->config.estilo_capa != EstiloCapa::classica) return;
    if (!preview_ready() || classic_preview_photo_id_.isEmpty() || !classic_preview_target_) {
        // Told after the preview starts, so that its own first status does not hide it.
        request_preview();
        set_status(
            QStringLiteral("Prepare a prévia da Capa Clássica antes de ajustar o enquadramento."));
        return;
    }
    // The photograph the cover really shows, chosen by hand or automatically.
    const QString foto = classic_preview_photo_id_;
    if (!QFileInfo(foto).isFile()) {
        set_status(
            QStringLiteral(
                "A fotografia exibida na prévia não está mais disponível. Atualize a prévia."),
            QStringLiteral("error"));
        return;
    }
    const ConfigCampos& campos = project_state_->config;
    Q_EMIT dialogo_do_recorte(foto,
                              ClassicCrop{campos.capa_foco_x, campos.capa_foco_y, campos.capa_zoom,
                                          campos.capa_enquadramento},
                              *classic_preview_target_);
}

void ControladorMesa::crop_applied(double focus_x, double focus_y, double zoom, const QString& mode,
                                   const QString& photo_id) {
    from_dialog([&] { set_classic_crop(focus_x, focus_y, zoom, mode, photo_id); });
}

void ControladorMesa::crop_unreadable(const QString& message) {
    set_status(message, QStringLiteral("error"));
}

void ControladorMesa::set_classic_crop(double focus_x, double focus_y, double zoom,
                                       const QString& mode,
                                       const std::optional<QString>& photo_id) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de ajustar a capa.");
    const std::string modo = para_std(mode);
    if (modo != MODO_MANUAL && modo != MODO_AUTOMATICO)
        throw Erro(CodigoErro::valor_invalido, "Enquadramento da capa inválido.");
    const std::string foto = photo_id ? para_std(*photo_id) : project_state_->config.foto_capa_id;
    if (!foto.empty() && !belongs_to_project(foto, false))
        throw Erro(CodigoErro::valor_invalido, "A fotografia exibida não pertence a este projeto.");
    // The configuration clamps the focus and the zoom to their ranges.
    ProjectState novo = *project_state_;
    ConfigCampos campos = novo.config;
    campos.foto_capa_id = foto;
    campos.capa_foco_x = focus_x;
    campos.capa_foco_y = focus_y;
    campos.capa_zoom = zoom;
    campos.capa_enquadramento = modo;
    novo.config = ProjectConfig(campos);
    editar(std::move(novo), QStringLiteral("enquadramento da capa"));
    forget_previews();
    set_status(QStringLiteral("Enquadramento da Capa Clássica atualizado."),
               QStringLiteral("success"));
    sync_actions();
    preview_after_edit();
}

// ---- output settings ----

template <class F>
bool ControladorMesa::editar_config(F&& mudanca, const QString& descricao) {
    if (draft_config_) {
        ConfigCampos rascunho = *draft_config_;
        mudanca(rascunho);
        draft_config_ = Config(rascunho);
    }
    if (!project_state_) return false;
    ConfigCampos campos = project_state_->config;
    const ConfigCampos antes = campos;
    mudanca(campos);
    if (campos == antes) return false;
    ProjectState novo = *project_state_;
    novo.config = ProjectConfig(campos);
    editar(std::move(novo), descricao);
    return true;
}

void ControladorMesa::set_watermark_opacity(double opacity) {
    if (!std::isfinite(opacity)) return;
    const double valor = std::clamp(opacity, 0.0, 1.0);
    if (!editar_config([&](ConfigCampos& c) { c.marca_opacidade = valor; },
                       QStringLiteral("Marca d’água")))
        return;
    // A clean photobook carries no watermark: nothing on show changes.
    if (project_state_->plan.mode != Modo::prova) {
        set_status(QStringLiteral("Marca d’água das provas ajustada."));
        sync_actions();
        return;
    }
    Q_EMIT paginas_invalidas();
    forget_previews();
    set_status(valor <= 0.0 ? QStringLiteral("Provas sem marca d’água. Preparando a prévia.")
                            : QStringLiteral("Marca d’água ajustada. Preparando a prévia."));
    sync_actions();
    preview_after_edit();
}

void ControladorMesa::set_quality(const QString& quality) {
    const auto nivel = qualidade_de_nome(para_std(quality));
    if (!nivel) throw Erro(CodigoErro::valor_invalido, "Qualidade deve ser leve, normal ou alta.");
    // The preview is drawn at its own size whatever the quality: it stays.
    if (!editar_config([&](ConfigCampos& c) { c.qualidade = *nivel; },
                       QStringLiteral("Qualidade do PDF")))
        return;
    const Qualidade& q = qualidade_de(*nivel);
    set_status(QStringLiteral("Qualidade do PDF: %1, %2 dpi.")
                   .arg(de_std(std::string(q.nome)))
                   .arg(q.dpi));
    sync_actions();
}

void ControladorMesa::set_bleed(double millimetres) {
    if (!std::isfinite(millimetres)) return;
    const double valor = std::clamp(millimetres, 0.0, SANGRIA_MAXIMA_MM);
    // The preview shows the trimmed page: the bleed only widens the exported one.
    if (!editar_config([&](ConfigCampos& c) { c.sangria_mm = valor; }, QStringLiteral("Sangria")))
        return;
    set_status(valor <= 0.0
                   ? QStringLiteral("PDF sem sangria.")
                   : QStringLiteral("Sangria de %1 mm em cada lado das páginas exportadas.")
                         .arg(QLocale().toString(valor, 'f', valor == std::floor(valor) ? 0 : 1)));
    sync_actions();
}

void ControladorMesa::set_subfolders(bool include) {
    // The photographs of a project are those its analysis found: subfolders enter
    // with the next analysis.
    if (!editar_config([&](ConfigCampos& c) { c.recursivo = include; },
                       QStringLiteral("Subpastas")))
        return;
    set_status(
        include
            ? QStringLiteral("As subpastas entram na próxima análise. Use “Analisar fotografias” "
                             "para incluí-las.")
            : QStringLiteral("As subpastas ficam de fora da próxima análise. Use “Analisar "
                             "fotografias” para aplicar."));
    sync_actions();
}

// ---- contact sheet ----

void ControladorMesa::export_contact_sheet_dialog() {
    if ((!project_state_ && !draft_config_) || is_busy() || closing_ || !interlocutor_) return;
    concluir_pendentes();
    const Config config = config_atual();
    const auto opcoes =
        interlocutor_->opcoes_da_folha(de_std(saida_da_folha(config)), config.por_pagina);
    if (opcoes) request_contact_sheet(opcoes->destino, opcoes->por_pagina);
}

void ControladorMesa::request_contact_sheet(const QString& path, int por_pagina) {
    if ((!project_state_ && !draft_config_) || is_busy() || closing_ || path.isEmpty()) return;
    concluir_pendentes();
    const int n = std::clamp(por_pagina, 1, 48);
    editar_config([&](ConfigCampos& c) { c.por_pagina = n; },
                  QStringLiteral("Fotos por página da folha de contato"));
    Config config = config_atual();
    config.saida = para_std(path);
    begin_operation(Trabalho::folha, QStringLiteral("Exportando a folha de contato…"));
    start_worker(new ContactSheetWorker(config, *cancel_event_, operacoes_do_motor().folha),
                 [this](const QVariant& r) {
                     const auto resultado = resultado_como<Resultado>(r);
                     if (!resultado) throw ErroContrato("o motor não retornou a folha de contato");
                     definir_ultimo_pdf(de_std(resultado->saida));
                     end_operation();
                     set_status(QStringLiteral("Folha de contato exportada: %1 (%2 fotos).")
                                    .arg(ultimo_componente(last_export_path_))
                                    .arg(resultado->fotos),
                                QStringLiteral("success"));
                     sync_actions();
                 });
}

// ---- the client's choice ----

void ControladorMesa::importar_escolhas() {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    const QString arquivo = interlocutor_->arquivo_de_escolhas(folder_path_);
    if (arquivo.isEmpty() || !acoes_.editar_plano) return;
    concluir_pendentes();
    begin_operation(Trabalho::escolhas, QStringLiteral("Lendo as escolhas do cliente…"));
    start_worker(new ChoiceWorker(para_std(arquivo), engine_config(), *cancel_event_,
                                  operacoes_do_motor().analise),
                 [this](const QVariant& r) { escolhas_lidas(r); });
}

void ControladorMesa::escolhas_lidas(const QVariant& result) {
    const auto escolhas = resultado_como<EscolhasDaSessao>(result);
    if (!escolhas) throw ErroContrato("a leitura não retornou as escolhas do cliente");
    const std::vector<PhotoInfo>& fotos = escolhas->analise.photos;
    std::vector<std::string> codigos;
    for (const PhotoInfo& foto : fotos) codigos.push_back(foto.label);
    const Conferencia conferencia = conferir(escolhas->lidas.entradas, codigos);
    end_operation();
    if (conferencia.escolhidos.empty()) {
        set_status(
            escolhas->lidas.da_prova
                ? QStringLiteral("Nenhuma favorita foi marcada nessa prova.")
                : QStringLiteral("Nenhum código da lista corresponde a uma foto desta sessão."),
            QStringLiteral("error"));
        sync_actions();
        return;
    }
    const std::set<std::string> escolhidos(conferencia.escolhidos.begin(),
                                           conferencia.escolhidos.end());
    escolhidas_.clear();
    for (const PhotoInfo& foto : fotos)
        if (escolhidos.contains(foto.label)) escolhidas_.push_back(de_std(foto.id));
    Q_EMIT escolhidas_changed();
    QStringList desconhecidos;
    for (const std::string& d : conferencia.desconhecidos) desconhecidos.push_back(de_std(d));
    const int n = static_cast<int>(conferencia.escolhidos.size());
    set_status(
        QStringLiteral("Escolhas do cliente lidas: %1 de %2 fotos.").arg(n).arg(fotos.size()));
    const bool montar =
        interlocutor_ && acoes_.editar_plano &&
        interlocutor_->montar_com_escolhidas(n, static_cast<int>(fotos.size()), desconhecidos);
    // The question's own event loop may have let the window close or work start.
    if (!montar || !acoes_.editar_plano) {
        set_status(QStringLiteral("%1 %2 pelo cliente, marcadas com ★ na faixa de fotos.")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("foto escolhida")
                                   : QStringLiteral("fotos escolhidas")),
                   QStringLiteral("success"));
        sync_actions();
        return;
    }
    for (const PhotoInfo& foto : fotos)
        if (foto.width > 0 && foto.height > 0)
            page_cycle_aspect_ratios_[foto.id] = static_cast<double>(foto.width) / foto.height;
    modo_ = Modo::fotolivro;
    if (draft_config_) {
        draft_config_->modo = Modo::fotolivro;
        draft_config_->marca_dagua = draft_config_->mostrar_codigos = false;
    }
    editar(livro_das_escolhidas(*project_state_, fotos, conferencia.escolhidos),
           QStringLiteral("montar o fotolivro com as escolhas do cliente"));
    Q_EMIT configuracao_mostrada(project_state_->config);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Fotolivro montado com as %1 fotos escolhidas pelo cliente.").arg(n),
               QStringLiteral("success"));
    sync_actions();
    request_preview();
}

// ---- the exported PDF ----

void ControladorMesa::abrir_pdf() {
    if (last_export_path_.isEmpty()) return;
    if (!QFileInfo(last_export_path_).isFile()) {
        set_status(QStringLiteral("O PDF exportado não está mais em %1.").arg(last_export_path_),
                   QStringLiteral("error"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(last_export_path_)))
        set_status(
            QStringLiteral("Nenhum programa abriu o PDF. Ele está em %1.").arg(last_export_path_),
            QStringLiteral("warning"));
}

void ControladorMesa::mostrar_pdf_na_pasta() {
    if (last_export_path_.isEmpty()) return;
    const QString pasta = QFileInfo(last_export_path_).absolutePath();
    if (!QFileInfo(pasta).isDir()) {
        set_status(QStringLiteral("A pasta do PDF exportado não existe mais: %1.").arg(pasta),
                   QStringLiteral("error"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)))
        set_status(QStringLiteral("Nenhum programa abriu a pasta %1.").arg(pasta),
                   QStringLiteral("warning"));
}

}  // namespace orvela::ui
