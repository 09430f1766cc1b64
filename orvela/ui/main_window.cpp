#include "orvela/ui/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "orvela/base/codecs.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/recursos.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"

namespace orvela::ui {

namespace {

// About 230 photographs of 24 megapixels, each as the analysis decoded it.
constexpr std::size_t RETENCAO_DA_MESA = std::size_t{256} << 20;

QString nome_do_produto() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

QString asset(const char* nome) { return QString::fromStdString(caminho(nome).string()); }

}  // namespace

QString pasta_da_mesa() { return QString::fromStdString((pasta_de_dados() / "orvela" / "ui").string()); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(nome_do_produto() + QStringLiteral(" · Mesa de edição"));
    // A missing icon leaves the window without one.
    const QString icone = asset("icone.ico");
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    setMinimumSize(840, 540);
    resize(1366, 768);
    // Every analysis here is followed by a preview of the same photographs: the
    // preview takes the measuring decodes again instead of decoding each file twice.
    reter_decodificacoes(RETENCAO_DA_MESA);

    build_layout();
    wire_panels();
    load_theme();
    sync_actions();
    set_status(status_message_, status_kind_);
}

QString MainWindow::mode() const { return sidebar->mode(); }

// ---- construction ----

QFrame* MainWindow::build_top_bar() {
    auto* barra = new QFrame();
    barra->setObjectName(QStringLiteral("topBar"));
    barra->setFixedHeight(58);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(16, 0, 16, 0);
    linha->setSpacing(12);

    auto* marca = new QLabel(barra);
    marca->setObjectName(QStringLiteral("brandMark"));
    marca->setAlignment(Qt::AlignCenter);
    marca->setStyleSheet(QStringLiteral("background: transparent;"));
    // A missing symbol leaves the bar without its mark.
    const QPixmap simbolo(asset("orvela-symbol.png"));
    if (!simbolo.isNull()) {
        // Scaled at the screen's density so the mark stays crisp at 200 %.
        const qreal densidade = devicePixelRatioF();
        QPixmap escalado = simbolo.scaled(QSize(32, 32) * densidade, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
        escalado.setDevicePixelRatio(densidade);
        marca->setPixmap(escalado);
    }
    linha->addWidget(marca);

    auto* nomes = new QVBoxLayout();
    nomes->setContentsMargins(0, 0, 0, 0);
    nomes->setSpacing(0);
    auto* nome = new QLabel(nome_do_produto(), barra);
    nome->setObjectName(QStringLiteral("brandName"));
    project_label = new QLabel(QStringLiteral("Novo projeto"), barra);
    project_label->setObjectName(QStringLiteral("mutedText"));
    nomes->addStretch(1);
    nomes->addWidget(nome);
    nomes->addWidget(project_label);
    nomes->addStretch(1);
    linha->addLayout(nomes);
    linha->addSpacing(12);

    status_label = new QLabel(status_message_, barra);
    status_label->setObjectName(QStringLiteral("statusBanner"));
    status_label->setProperty("kind", status_kind_);
    status_label->setMinimumWidth(120);
    status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linha->addWidget(status_label, 1, Qt::AlignVCenter);
    // The text is fitted again whenever the banner itself changes width.
    status_label->installEventFilter(this);

    open_project_button = new QPushButton(QStringLiteral("Abrir projeto"), barra);
    open_project_button->setAccessibleName(QStringLiteral("Abrir projeto ") + nome_do_produto());
    open_project_button->setToolTip(QStringLiteral("Abrir um projeto salvo (Ctrl+O)"));
    open_project_button->setFixedWidth(112);
    linha->addWidget(open_project_button);
    save_button = new QPushButton(QStringLiteral("Salvar projeto"), barra);
    save_button->setFixedWidth(116);
    save_button->setEnabled(false);
    linha->addWidget(save_button);
    export_button = new QPushButton(QStringLiteral("Exportar PDF"), barra);
    export_button->setObjectName(QStringLiteral("primaryButton"));
    export_button->setFixedWidth(112);
    export_button->setEnabled(false);
    linha->addWidget(export_button);
    return barra;
}

void MainWindow::build_layout() {
    auto* raiz = new QWidget(this);
    raiz->setObjectName(QStringLiteral("appRoot"));
    auto* vertical = new QVBoxLayout(raiz);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    top_bar = build_top_bar();
    vertical->addWidget(top_bar);

    auto* mesa = new QFrame(raiz);
    mesa->setObjectName(QStringLiteral("desk"));
    auto* horizontal = new QHBoxLayout(mesa);
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);
    sidebar = new WorkflowSidebar(mesa);
    preview_grid = new PreviewGrid(mesa);
    diagnostics = new DiagnosticsPanel(mesa);
    horizontal->addWidget(sidebar);
    horizontal->addWidget(preview_grid, 1);
    horizontal->addWidget(diagnostics);
    vertical->addWidget(mesa, 1);

    setCentralWidget(raiz);
}

void MainWindow::wire_panels() {
    const auto atalho = [this](const char* teclas, void (MainWindow::*operacao)()) {
        auto* a = new QShortcut(QKeySequence(QString::fromLatin1(teclas)), this);
        a->setContext(Qt::WindowShortcut);
        connect(a, &QShortcut::activated, this, operacao);
    };
    atalho("Ctrl+O", &MainWindow::open_project_dialog);
    atalho("Ctrl+Shift+O", &MainWindow::choose_folder);
    atalho("Ctrl+S", &MainWindow::save_project_dialog);
    atalho("Ctrl+E", &MainWindow::export_dialog);
    atalho("Ctrl+Z", &MainWindow::undo_regeneration);

    connect(sidebar, &WorkflowSidebar::folder_requested, this, &MainWindow::choose_folder);
    connect(sidebar, &WorkflowSidebar::analysis_requested, this, &MainWindow::request_analysis);
    connect(sidebar, &WorkflowSidebar::mode_changed, this, &MainWindow::mode_selected);
    connect(sidebar, &WorkflowSidebar::cover_style_changed, this, &MainWindow::set_cover_style);
    connect(sidebar, &WorkflowSidebar::cover_identity_changed, this,
            qOverload<const IdentidadeCapa&>(&MainWindow::set_cover_identity));
    connect(sidebar, &WorkflowSidebar::page_appearance_changed, this,
            &MainWindow::set_page_appearance);
    connect(sidebar, &WorkflowSidebar::cover_requested, this, &MainWindow::open_cover_dialog);
    connect(sidebar, &WorkflowSidebar::crop_requested, this, &MainWindow::open_crop_dialog);
    connect(sidebar, &WorkflowSidebar::cancel_requested, this,
            &MainWindow::cancel_active_operation);
    connect(preview_grid, &PreviewGrid::regenerate_requested, this,
            &MainWindow::request_regeneration);
    connect(preview_grid, &PreviewGrid::undo_requested, this, &MainWindow::undo_regeneration);
    connect(preview_grid, &PreviewGrid::page_layout_requested, this,
            &MainWindow::request_page_cycle);
    connect(open_project_button, &QPushButton::clicked, this, &MainWindow::open_project_dialog);
    connect(save_button, &QPushButton::clicked, this, &MainWindow::save_project_dialog);
    connect(export_button, &QPushButton::clicked, this, &MainWindow::export_dialog);
}

void MainWindow::load_theme() {
    // A missing or unreadable sheet leaves the desk unstyled.
    QFile arquivo(pasta_da_mesa() + QStringLiteral("/theme.qss"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QString folha = QString::fromUtf8(arquivo.readAll());
    arquivo.close();
    // The sheet names its images relative to its own folder.
    static const QRegularExpression relativa(QStringLiteral("url\\((?![:/])"));
    folha.replace(relativa, QStringLiteral("url(") + pasta_da_mesa() + QLatin1Char('/'));
    setStyleSheet(folha);
}

// ---- status and actions ----

void MainWindow::set_status(const QString& message, const QString& kind) {
    status_message_ = message;
    status_kind_ = kind;
    refresh_status_text();
    status_label->setProperty("kind", kind);
    status_label->style()->unpolish(status_label);
    status_label->style()->polish(status_label);
}

void MainWindow::refresh_status_text() {
    const int largura = std::max(80, status_label->width() - 24);
    const QString texto =
        status_label->fontMetrics().elidedText(status_message_, Qt::ElideRight, largura);
    status_label->setText(texto);
    status_label->setToolTip(texto == status_message_ ? QString() : status_message_);
}

void MainWindow::sync_actions() {
    const bool livre = !is_busy_;
    const bool tem_projeto = project_state_.has_value();
    const bool previa_pronta = tem_projeto && previews_ready_;
    open_project_button->setEnabled(livre);
    sidebar->analyze_button->setEnabled(!folder_path_.isEmpty() && livre);
    sidebar->set_cover_ready(previa_pronta);
    sidebar->set_crop_ready(previa_pronta && !classic_preview_photo_id_.isEmpty() &&
                            classic_preview_target_.has_value());
    preview_grid->regenerate_button->setEnabled(previa_pronta && livre);
    preview_grid->undo_button->setEnabled(tem_projeto && project_state_->previous_plan && livre);
    save_button->setEnabled(tem_projeto && livre);
    export_button->setEnabled(previa_pronta && livre);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_label && event->type() == QEvent::Resize) refresh_status_text();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    diagnostics->setVisible(width() >= DIAGNOSTICS_BREAKPOINT);
    refresh_status_text();
}

// ---- helpers of the controller ----

namespace {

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

template <class T>
QString de_nome(T valor) {
    const std::string_view texto = nome(valor);
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

Modo modo_do_texto(const QString& texto) {
    const auto modo = modo_de_nome(texto.toStdString());
    if (!modo) throw Erro(CodigoErro::valor_invalido, "Modo deve ser 'prova' ou 'fotolivro'.");
    return *modo;
}

QString filtro_de_projeto() {
    return QStringLiteral("Projeto ") + nome_do_produto() +
           QStringLiteral(" (*.tessela.json);;JSON (*.json)");
}

}  // namespace

int MainWindow::preview_width() const {
    const double bruto = preview_grid->width() * 0.44;
    return std::clamp(static_cast<int>(std::nearbyint(bruto)), 320, 520);
}

Config MainWindow::engine_config() const { return project_state_->config.to_motor_config(); }

void MainWindow::set_project(ProjectState state) { project_state_ = std::move(state); }

void MainWindow::forget_previews() {
    previews_.reset();
    previews_ready_ = false;
    preview_count_ = 0;
}

void MainWindow::show_plan_in_diagnostics() {
    if (project_state_)
        diagnostics->set_plan(project_state_->plan, static_cast<int>(analysis_failures_.size()),
                              analysis_failures_);
}

// ---- lifecycle of a general operation ----

void MainWindow::begin_operation(const QString& label, std::optional<EventoCancelamento> token) {
    if (previews_ready_)
        preview_grid->pending_scroll_position = preview_grid->scroll_area->verticalScrollBar()->value();
    is_busy_ = true;
    cancel_event_ = token ? *token : EventoCancelamento();
    sidebar->progress_bar->setValue(0);
    sidebar->set_busy(true, label);
    preview_grid->show_loading(label);
    set_status(label, QStringLiteral("loading"));
    sync_actions();
}

void MainWindow::update_operation_progress(int percent, const QString& message) {
    sidebar->progress_bar->setValue(std::clamp(percent, 0, 100));
    sidebar->progress_label->setText(message);
    set_status(message, QStringLiteral("loading"));
}

void MainWindow::end_operation() {
    is_busy_ = false;
    cancel_event_.reset();
    sidebar->set_busy(false);
    // An export, or a preview-less failure, leaves the pages of the preview still
    // valid: they come back instead of the loading placeholders.
    if (previews_ready_ && previews_ && project_state_ &&
        preview_grid->estado() == PreviewGrid::Estado::Carregando) {
        try {
            preview_grid->set_previews(project_state_->plan, *previews_);
            update_page_cycle_availability();
        } catch (const std::exception&) {
            preview_grid->show_empty(QStringLiteral("Atualize a prévia para ver as páginas."));
        }
    }
    sync_actions();
}

void MainWindow::start_worker(EditorialWorker* worker, Conclusao completion) {
    QThread* thread = preparar_thread(worker, this);
    connect(worker, &EditorialWorker::progress, this, &MainWindow::update_operation_progress);
    connect(worker, &EditorialWorker::completed, this, &MainWindow::worker_completed);
    connect(worker, &EditorialWorker::failed, this, &MainWindow::worker_failed);
    connect(worker, &EditorialWorker::cancelled, this, &MainWindow::worker_cancelled);
    connect(thread, &QThread::finished, this,
            [this, thread, worker] { forget_thread(thread, worker); });
    threads_.emplace(thread, QPointer<QThread>(thread));
    workers_.emplace(worker, worker->cancel_event());
    completion_ = std::move(completion);
    thread->start();
}

void MainWindow::worker_completed(const QVariant& result) {
    Conclusao conclusao = std::move(completion_);
    completion_ = nullptr;
    if (!conclusao) return;
    bool concluida = true;
    try {
        conclusao(result);
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro));
        concluida = false;
    }
    after_general_operation(concluida);
}

void MainWindow::worker_failed(const QString& message) {
    completion_ = nullptr;
    apply_failure(message);
    after_general_operation(false);
}

void MainWindow::worker_cancelled() {
    completion_ = nullptr;
    apply_cancelled();
    after_general_operation(false);
}

void MainWindow::forget_thread(QThread* thread, EditorialWorker* worker) {
    threads_.erase(thread);
    workers_.erase(worker);
    if (closing_ && threads_.empty()) QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::cancel_active_operation() {
    if (!cancel_event_) return;
    if (page_cycle_running()) empty_page_cycle_queue();
    for (auto& [worker, token] : workers_) token.set();
    if (workers_.empty()) cancel_event_->set();
    sidebar->cancel_button->setEnabled(false);
    set_status(QStringLiteral("Cancelamento solicitado. Finalizando a etapa atual…"),
               QStringLiteral("loading"));
}

// ---- folder and project ----

void MainWindow::choose_folder() {
    if (is_busy_ || closing_) return;
    const QString pasta = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Escolher pasta de fotografias"), QString());
    if (!pasta.isEmpty()) select_folder(pasta);
}

void MainWindow::select_folder(const QString& path) {
    if (is_busy_ || closing_) return;
    folder_path_ = QDir::cleanPath(QDir(path).absolutePath());
    const QString titulo = ultimo_componente(folder_path_);

    ConfigCampos campos;
    campos.pasta = para_std(folder_path_);
    campos.titulo = para_std(titulo);
    campos.modo = modo_do_texto(sidebar->mode());
    campos.marca_dagua = campos.mostrar_codigos = campos.modo == Modo::prova;
    campos.paisagem = true;
    campos.girar_horizontais = false;
    draft_config_ = Config(campos);

    sidebar->set_cover_style(de_nome(campos.estilo_capa));
    sidebar->set_cover_identity(static_cast<const ConfigCampos&>(*draft_config_));
    sidebar->set_page_appearance(de_std(campos.fundo_paginas), campos.sombra_fotos);
    sidebar->set_page_appearance_ready(false);

    project_state_.reset();
    forget_previews();
    // Cached page images carry the former project's background and watermark.
    preview_grid->clear_image_cache();
    page_cycle_aspect_ratios_.clear();
    analysis_failures_.clear();
    last_export_path_.clear();

    project_label->setText(titulo);
    sidebar->set_folder(folder_path_);
    sidebar->set_project_loaded(false);
    preview_grid->show_empty(QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    diagnostics->summary_label->setText(QStringLiteral("Aguardando análise das fotografias."));
    set_status(QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    sync_actions();
}

void MainWindow::open_project_dialog() {
    if (is_busy_ || closing_) return;
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir projeto"), folder_path_, filtro_de_projeto());
    if (!arquivo.isEmpty()) open_project(arquivo);
}

void MainWindow::open_project(const QString& path) {
    if (is_busy_ || closing_) return;
    ProjectState estado{ProjectConfig(ConfigCampos{.pasta = "."}), BookPlan{}};
    try {
        estado = load_project(para_std(path));
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro));
        return;
    }
    const auto ausentes = estado.missing_paths();
    project_state_ = std::move(estado);
    draft_config_ = project_state_->config.to_motor_config();
    folder_path_ = QDir::cleanPath(QDir(de_std(project_state_->config.pasta)).absolutePath());
    forget_previews();
    preview_grid->clear_image_cache();
    page_cycle_aspect_ratios_.clear();
    last_export_path_.clear();

    analysis_failures_.clear();
    for (const std::string& ausente : ausentes) {
        const std::string nome = std::filesystem::path(ausente).filename().string();
        analysis_failures_.emplace_back(nome.empty() ? ausente : nome, "arquivo de origem ausente");
    }

    QString rotulo = QFileInfo(path).fileName();
    if (rotulo.endsWith(QStringLiteral(".tessela.json")))
        rotulo.chop(static_cast<int>(QStringLiteral(".tessela.json").size()));
    project_label->setText(rotulo);

    const ConfigCampos& campos = project_state_->config;
    sidebar->set_folder(folder_path_);
    sidebar->set_project_loaded(true);
    sidebar->set_mode(de_nome(campos.modo));
    sidebar->set_cover_style(de_nome(campos.estilo_capa));
    sidebar->set_cover_identity(campos);
    sidebar->set_page_appearance(de_std(campos.fundo_paginas), campos.sombra_fotos);
    sidebar->set_page_appearance_ready(true);
    preview_grid->show_empty(QStringLiteral("Carregando a prévia do projeto salvo…"));
    diagnostics->set_plan(project_state_->plan, static_cast<int>(ausentes.size()),
                          analysis_failures_);
    if (!ausentes.empty())
        set_status(QStringLiteral("Projeto aberto, mas há fotografias de origem ausentes."),
                   QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Projeto aberto. Preparando a prévia salva."),
                   QStringLiteral("success"));
    sync_actions();
    request_preview();
}

void MainWindow::save_project_dialog() {
    if (!project_state_ || is_busy_ || closing_) return;
    const QString sugerido = QDir(folder_path_).filePath(nome_do_produto() + QStringLiteral(".tessela.json"));
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar projeto"),
                                                         sugerido, filtro_de_projeto());
    if (!arquivo.isEmpty()) save_project(arquivo);
}

void MainWindow::save_project(const QString& path) {
    if (!project_state_ || is_busy_ || closing_) return;
    try {
        ::orvela::save_project(para_std(path), *project_state_);
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro));
        return;
    }
    set_status(QStringLiteral("Projeto salvo. As fotografias permanecem na pasta original."),
               QStringLiteral("success"));
}

// ---- analysis ----

void MainWindow::request_analysis() {
    if (!draft_config_ || is_busy_ || closing_) return;
    EventoCancelamento token;
    begin_operation(QStringLiteral("Analisando fotografias…"), token);
    start_worker(new AnalysisWorker(*draft_config_, token, operacoes.analise),
                 [this](const QVariant& r) { analysis_completed(r); });
}

void MainWindow::analysis_completed(const QVariant& result) {
    if (const auto analise = resultado_como<PlanAnalysisResult>(result))
        apply_analysis_result(analise->plan, analise->photos, analise->failures);
    else if (const auto plano = resultado_como<BookPlan>(result))
        apply_analysis_result(*plano);
    else
        throw Erro(CodigoErro::valor_invalido, "O motor não retornou um plano editorial.");
    request_preview();
}

void MainWindow::apply_analysis_result(const BookPlan& plan, const std::vector<PhotoInfo>& photos,
                                       const std::vector<Falha>& failures) {
    if (!draft_config_) {
        ConfigCampos campos;
        campos.pasta = folder_path_.isEmpty() ? QDir::currentPath().toStdString() : para_std(folder_path_);
        campos.modo = plan.mode;
        campos.semente = plan.seed;
        campos.paisagem = true;
        campos.girar_horizontais = false;
        draft_config_ = Config(campos);
    }
    Config config = *draft_config_;
    config.modo = plan.mode;
    config.semente = plan.seed;

    std::vector<std::string> caminhos;
    if (!photos.empty()) {
        for (const PhotoInfo& foto : photos) caminhos.push_back(foto.path);
    } else {
        std::set<std::string> vistos;
        for (const PagePlan& pagina : plan.pages)
            for (const std::string& id : pagina.photo_ids)
                if (vistos.insert(id).second) caminhos.push_back(id);
    }
    project_state_ = ProjectState{ProjectConfig::from_motor_config(config), plan, caminhos};

    page_cycle_aspect_ratios_.clear();
    for (const PhotoInfo& foto : photos)
        if (foto.width > 0 && foto.height > 0)
            page_cycle_aspect_ratios_[foto.id] = static_cast<double>(foto.width) / foto.height;

    const ConfigCampos& campos = project_state_->config;
    sidebar->set_cover_style(de_nome(campos.estilo_capa));
    sidebar->set_cover_identity(campos);
    sidebar->set_page_appearance(de_std(campos.fundo_paginas), campos.sombra_fotos);
    sidebar->set_page_appearance_ready(true);
    sidebar->set_project_loaded(true);

    analysis_failures_ = failures;
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Análise concluída. Preparando a prévia editorial."),
               QStringLiteral("success"));
    sync_actions();
}

// ---- preview ----

void MainWindow::request_preview() {
    if (!project_state_ || is_busy_ || closing_) return;
    classic_preview_photo_id_.clear();
    classic_preview_target_.reset();
    // This preview shows every edit made so far.
    preview_after_work_ = false;
    EventoCancelamento token;
    begin_operation(QStringLiteral("Preparando a prévia…"), token);
    start_worker(new PreviewWorker(engine_config(), project_state_->plan, preview_width(), token,
                                   operacoes.previa),
                 [this](const QVariant& r) {
                     const auto previa = resultado_como<PreviewResult>(r);
                     if (!previa)
                         throw Erro(CodigoErro::valor_invalido, "O motor não retornou a prévia.");
                     apply_preview_ready(*previa);
                 });
}

void MainWindow::apply_preview_ready(const PreviewResult& previews) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Não há projeto para receber a prévia.");
    const std::vector<CoverWarning> avisos = previews.warnings();
    classic_preview_photo_id_.clear();
    classic_preview_target_.reset();
    if (project_state_->config.estilo_capa == EstiloCapa::classica) {
        const QString id = de_std(previews.classic_photo_id());
        const auto& alvo = previews.classic_photo_target();
        if (!id.isEmpty() && alvo && alvo->first > 0 && alvo->second > 0) {
            classic_preview_photo_id_ = id;
            classic_preview_target_ = alvo;
        }
    }
    // The grid refuses images that do not match the plan before the desk calls
    // the preview ready.
    preview_grid->set_previews(project_state_->plan, previews);
    previews_ = previews;
    previews_ready_ = !previews.empty();
    preview_count_ = static_cast<int>(previews.size());
    update_page_cycle_availability();
    end_operation();
    if (!avisos.empty())
        set_status(de_std(avisos.front().message), QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Prévia pronta para revisão."), QStringLiteral("success"));
    sync_actions();
}

// ---- regeneration and undo ----

void MainWindow::request_regeneration() {
    if (!project_state_ || is_busy_ || closing_) return;
    Config config = engine_config();
    config.semente = project_state_->plan.seed + 1;
    EventoCancelamento token;
    begin_operation(QStringLiteral("Gerando outra diagramação…"), token);
    start_worker(new AnalysisWorker(config, token, operacoes.analise),
                 [this](const QVariant& r) { regeneration_completed(r); });
}

void MainWindow::regeneration_completed(const QVariant& result) {
    BookPlan plano;
    if (const auto analise = resultado_como<PlanAnalysisResult>(result)) {
        analysis_failures_ = analise->failures;
        plano = analise->plan;
    } else if (const auto so_plano = resultado_como<BookPlan>(result)) {
        plano = *so_plano;
    } else {
        throw Erro(CodigoErro::valor_invalido, "O motor não retornou uma nova diagramação.");
    }
    apply_regenerated_plan(plano);
    request_preview();
}

void MainWindow::apply_regenerated_plan(const BookPlan& plan) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Não há diagramação anterior para substituir.");
    BookPlan novo = plan;
    ConfigCampos campos = project_state_->config;
    if (!campos.cover_ids.empty()) novo.cover_photo_ids = campos.cover_ids;
    campos.semente = novo.seed;
    project_state_ = ProjectState{ProjectConfig(campos), novo, project_state_->photo_paths,
                                  project_state_->cache_keys, project_state_->plan};

    const int atual = preview_grid->scroll_area->verticalScrollBar()->value();
    if (atual > 0 || preview_grid->pending_scroll_position == 0)
        preview_grid->pending_scroll_position = atual;
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Nova diagramação criada. A anterior pode ser desfeita."),
               QStringLiteral("success"));
    sync_actions();
}

void MainWindow::undo_regeneration() {
    if (!project_state_ || !project_state_->previous_plan || is_busy_ || closing_) return;
    const int lembrada = preview_grid->scroll_area->verticalScrollBar()->value();
    project_state_ = ::orvela::undo_regeneration(*project_state_);
    preview_grid->pending_scroll_position = lembrada;
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Diagramação anterior restaurada. Atualizando a prévia…"),
               QStringLiteral("success"));
    sync_actions();
    if (isVisible()) request_preview();
}

// ---- export ----

void MainWindow::export_dialog() {
    if (!preview_ready() || is_busy_ || closing_) return;
    const QString sugerido = de_std(engine_config().com_padroes().saida);
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"), sugerido,
                                                         QStringLiteral("Documento PDF (*.pdf)"));
    if (!arquivo.isEmpty()) request_export(arquivo);
}

void MainWindow::request_export(const QString& path) {
    if (!project_state_ || is_busy_ || closing_) return;
    ConfigCampos campos = project_state_->config;
    campos.saida = para_std(path);
    project_state_->config = ProjectConfig(campos);
    EventoCancelamento token;
    begin_operation(QStringLiteral("Exportando PDF…"), token);
    start_worker(new ExportWorker(engine_config(), project_state_->plan, token, operacoes.exportacao),
                 [this](const QVariant& r) {
                     const auto resultado = resultado_como<Resultado>(r);
                     if (!resultado)
                         throw Erro(CodigoErro::valor_invalido,
                                    "O motor não retornou o PDF exportado.");
                     apply_export_success(*resultado);
                 });
}

void MainWindow::apply_export_success(const Resultado& result) {
    last_export_path_ = de_std(result.saida);
    end_operation();
    set_status(QStringLiteral("PDF exportado com sucesso: ") + ultimo_componente(last_export_path_),
               QStringLiteral("success"));
    sync_actions();
}

// ---- failure and cancellation ----

void MainWindow::apply_failure(const QString& message) {
    const QString detalhe = detalhe_da_falha(message);
    end_operation();
    set_status(QStringLiteral("Não foi possível concluir: %1. Verifique a pasta e tente novamente.")
                   .arg(detalhe),
               QStringLiteral("error"));
    if (!project_state_)
        preview_grid->show_empty(
            QStringLiteral("A análise não terminou. Confira a pasta e use Analisar fotografias novamente."));
}

void MainWindow::apply_cancelled() {
    end_operation();
    set_status(QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    if (!project_state_)
        preview_grid->show_empty(QStringLiteral("Escolha ou analise uma pasta quando quiser continuar."));
}

// ---- closing ----

void MainWindow::request_shutdown() {
    closing_ = true;
    empty_page_cycle_queue();
    for (auto& [worker, token] : workers_) token.set();
    if (workers_.empty() && cancel_event_) cancel_event_->set();
    for (auto& [bruto, thread] : threads_)
        if (thread) thread->requestInterruption();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    request_shutdown();
    if (!threads_.empty()) {
        event->ignore();
        setEnabled(false);
        set_status(QStringLiteral("Fechando após cancelar a operação em andamento…"),
                   QStringLiteral("loading"));
        QTimer::singleShot(5000, this, [this] { warn_shutdown_delay(); });
        return;
    }
    event->accept();
}

void MainWindow::warn_shutdown_delay() {
    if (closing_ && !threads_.empty())
        set_status(QStringLiteral("A operação ainda está finalizando com segurança. A janela continua responsiva."),
                   QStringLiteral("loading"));
}

// ---- page-cycle queue ----

bool MainWindow::page_cycle_running() const {
    return page_cycle_worker_ != nullptr || !page_cycle_queue_.empty();
}

std::optional<int> MainWindow::active_page_cycle_number() const { return page_cycle_running_page_; }

void MainWindow::request_page_cycle(int page_number) {
    if (!project_state_ || !previews_ready_ || closing_) return;
    if (is_busy_ && !page_cycle_worker_) return;
    if (page_cycle_busy_.count(page_number)) return;
    const auto& paginas = project_state_->plan.pages;
    const auto pagina = std::find_if(paginas.begin(), paginas.end(),
                                     [&](const PagePlan& p) { return p.number == page_number; });
    if (pagina == paginas.end() || pagina->role == PapelPagina::capa) return;

    page_cycle_busy_.insert(page_number);
    preview_grid->set_page_busy(page_number, true);
    page_cycle_queue_.push_back(page_number);
    if (!is_busy_) {
        is_busy_ = true;
        cancel_event_ = EventoCancelamento();
        sidebar->set_busy(true, QStringLiteral("Atualizando diagramações…"));
        set_status(QStringLiteral("Atualizando diagramações selecionadas…"), QStringLiteral("loading"));
        sync_actions();
    }
    start_next_page_cycle();
}

void MainWindow::start_next_page_cycle() {
    if (page_cycle_worker_ || page_cycle_queue_.empty() || closing_) return;
    const int pagina = page_cycle_queue_.front();
    page_cycle_queue_.pop_front();
    start_page_cycle_worker(pagina);
}

void MainWindow::start_page_cycle_worker(int page_number) {
    if (!project_state_ || !cancel_event_) {
        page_cycle_busy_.erase(page_number);
        preview_grid->set_page_busy(page_number, false);
        finish_page_cycle_queue();
        return;
    }
    // Each worker starts from the plan current now, so queued cycles build on one another.
    auto* worker = new PageCycleWorker(engine_config(), project_state_->plan, page_number,
                                       preview_width(), *cancel_event_, operacoes.ciclo);
    QThread* thread = preparar_thread(worker, this);
    page_cycle_worker_ = worker;
    page_cycle_running_page_ = page_number;
    page_cycle_thread_ = thread;
    threads_.emplace(thread, QPointer<QThread>(thread));
    workers_.emplace(worker, worker->cancel_event());
    connect(worker, &EditorialWorker::completed, this, &MainWindow::page_cycle_completed);
    connect(worker, &EditorialWorker::failed, this, &MainWindow::page_cycle_failed);
    connect(worker, &EditorialWorker::cancelled, this, &MainWindow::page_cycle_cancelled);
    connect(thread, &QThread::finished, this,
            [this, thread, worker] { forget_page_cycle_thread(thread, worker); });
    thread->start();
}

void MainWindow::release_page_cycle_page(std::optional<int> page_number) {
    if (page_number) {
        page_cycle_busy_.erase(*page_number);
        preview_grid->set_page_busy(*page_number, false);
    }
    page_cycle_worker_ = nullptr;
    page_cycle_running_page_.reset();
}

void MainWindow::empty_page_cycle_queue() {
    for (int pagina : page_cycle_queue_) {
        page_cycle_busy_.erase(pagina);
        preview_grid->set_page_busy(pagina, false);
    }
    page_cycle_queue_.clear();
}

void MainWindow::page_cycle_completed(const QVariant& result) {
    release_page_cycle_page(active_page_cycle_number());
    const auto ciclo = resultado_como<PageCycleResult>(result);
    if (!ciclo || !project_state_) {
        page_cycle_failed(QStringLiteral("o motor não retornou a página atualizada"));
        return;
    }
    try {
        // Only the cycled page comes from the worker: an edit made while it ran
        // (the cover photographs, the mode) stays in the plan.
        BookPlan plano = project_state_->plan;
        const auto numero = [&](const PagePlan& p) { return p.number == ciclo->page_number; };
        const auto nova = std::find_if(ciclo->plan.pages.begin(), ciclo->plan.pages.end(), numero);
        const auto atual = std::find_if(plano.pages.begin(), plano.pages.end(), numero);
        if (nova == ciclo->plan.pages.end() || atual == plano.pages.end())
            throw Erro(CodigoErro::valor_invalido, "a página atualizada não está no plano");
        *atual = *nova;
        project_state_->plan = plano;
        preview_grid->replace_page_plan(plano, ciclo->page_number);
        preview_grid->replace_page_preview(ciclo->page_number, ciclo->thumbnail);
        update_page_cycle_availability({ciclo->page_number});
        show_plan_in_diagnostics();
        set_status(QStringLiteral("Página %1 atualizada.").arg(ciclo->page_number),
                   QStringLiteral("success"));
    } catch (const std::exception& erro) {
        ciclo->thumbnail = Imagem();
        page_cycle_failed(texto_do_erro(erro));
        return;
    }
    // The thumbnail was made for this result alone; the grid holds its own copy.
    ciclo->thumbnail = Imagem();
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void MainWindow::page_cycle_failed(const QString& message) {
    release_page_cycle_page(active_page_cycle_number());
    const QString prefixo = QStringLiteral("Não foi possível atualizar a página:");
    QString detalhe = detalhe_da_falha(message);
    if (detalhe.startsWith(prefixo)) detalhe = detalhe_da_falha(detalhe.mid(prefixo.size()));
    set_status(QStringLiteral("Não foi possível atualizar a página: %1. A fila continuará.").arg(detalhe),
               QStringLiteral("error"));
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void MainWindow::page_cycle_cancelled() {
    release_page_cycle_page(active_page_cycle_number());
    empty_page_cycle_queue();
    finish_page_cycle_queue();
    set_status(QStringLiteral("Atualização de páginas cancelada. Você pode tentar novamente."));
}

void MainWindow::finish_page_cycle_queue() {
    if (page_cycle_running()) return;
    is_busy_ = false;
    cancel_event_.reset();
    sidebar->set_busy(false);
    sync_actions();
    auto identidade = std::exchange(deferred_cover_identity_, std::nullopt);
    auto aparencia = std::exchange(deferred_page_appearance_, std::nullopt);
    const bool previa = std::exchange(preview_after_work_, false);
    if (closing_ || (!identidade && !aparencia && !previa)) return;
    if (aparencia) apply_page_appearance(aparencia->first, aparencia->second);
    if (identidade) set_cover_identity(*identidade, false);
    request_preview();
}

void MainWindow::forget_page_cycle_thread(QThread* thread, EditorialWorker* worker) {
    if (thread == page_cycle_thread_) page_cycle_thread_ = nullptr;
    forget_thread(thread, worker);
}

std::map<std::string, double> MainWindow::page_cycle_ratios_for(const BookPlan& plan,
                                                                const std::vector<int>& page_numbers) {
    std::map<std::string, double> razoes;
    for (const PagePlan& pagina : plan.pages) {
        if (!page_numbers.empty() &&
            std::find(page_numbers.begin(), page_numbers.end(), pagina.number) == page_numbers.end())
            continue;
        for (const std::string& id : pagina.photo_ids) {
            auto conhecida = page_cycle_aspect_ratios_.find(id);
            if (conhecida == page_cycle_aspect_ratios_.end()) {
                // Only the header is read; files the image library cannot open get no ratio.
                QImageReader leitor(de_std(id));
                const QSize tamanho = leitor.size();
                if (tamanho.width() <= 0 || tamanho.height() <= 0) continue;
                conhecida = page_cycle_aspect_ratios_
                                .emplace(id, static_cast<double>(tamanho.width()) / tamanho.height())
                                .first;
            }
            razoes[id] = conhecida->second;
        }
    }
    return razoes;
}

void MainWindow::update_page_cycle_availability(const std::vector<int>& page_numbers) {
    if (!project_state_) {
        preview_grid->set_page_alternatives({});
        return;
    }
    const BookPlan& plano = project_state_->plan;
    std::vector<int> candidatas = page_numbers;
    if (candidatas.empty())
        for (const PagePlan& pagina : plano.pages)
            if (pagina.role != PapelPagina::capa) candidatas.push_back(pagina.number);
    std::set<int> disponiveis;
    if (!page_numbers.empty()) disponiveis = preview_grid->alternative_page_numbers();
    for (int numero : candidatas) {
        bool tem = false;
        try {
            tem = tem_alternativa(plano, numero, page_cycle_ratios_for(plano, {numero}));
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::entrada) throw;
            tem = false;
        }
        if (tem) disponiveis.insert(numero);
        else disponiveis.erase(numero);
    }
    preview_grid->set_page_alternatives(disponiveis);
}

// ---- project edits ----

void MainWindow::set_mode(const QString& mode) {
    sidebar->set_mode(mode);
    const Modo modo = modo_do_texto(mode);
    const bool prova = modo == Modo::prova;
    if (draft_config_) {
        draft_config_->modo = modo;
        draft_config_->marca_dagua = draft_config_->mostrar_codigos = prova;
    }
    if (project_state_) {
        ConfigCampos campos = project_state_->config;
        campos.modo = modo;
        campos.marca_dagua = campos.mostrar_codigos = prova;
        project_state_->config = ProjectConfig(campos);
        project_state_->plan.mode = campos.modo;
        if (project_state_->previous_plan) project_state_->previous_plan->mode = campos.modo;
        forget_previews();
        show_plan_in_diagnostics();
        set_status(QStringLiteral("Tipo de saída alterado. Atualize a prévia antes de exportar."));
    }
    sync_actions();
}

void MainWindow::mode_selected(const QString& mode) {
    const bool estava_pronta = preview_ready();
    set_mode(mode);
    if (estava_pronta && !is_busy_) request_preview();
}

void MainWindow::set_cover_style(const QString& style) {
    // An unknown style is refused before anything changes.
    const EstiloCapa estilo = validate_cover_style(para_std(style));
    sidebar->set_cover_style(style);
    if (draft_config_) draft_config_->estilo_capa = estilo;
    if (!project_state_) return;
    ConfigCampos campos = project_state_->config;
    campos.estilo_capa = estilo;
    project_state_->config = ProjectConfig(campos);
    forget_previews();
    set_status(QStringLiteral("Estilo da capa alterado. Atualizando somente a prévia."));
    sync_actions();
    preview_after_edit();
}

void MainWindow::set_page_appearance(const QString& background, bool shadow) {
    static const QStringList fundos{QStringLiteral("cinza"), QStringLiteral("preto"),
                                    QStringLiteral("branco")};
    if (!fundos.contains(background))
        throw Erro(CodigoErro::valor_invalido, "Fundo das páginas inválido.");
    if (!project_state_) return;
    const bool igual = de_std(project_state_->config.fundo_paginas) == background &&
                       project_state_->config.sombra_fotos == shadow;
    if (page_cycle_running()) {
        if (igual) deferred_page_appearance_.reset();
        else deferred_page_appearance_ = std::make_pair(background, shadow);
        return;
    }
    if (igual || is_busy_) return;
    apply_page_appearance(background, shadow);
    request_preview();
}

void MainWindow::apply_page_appearance(const QString& background, bool shadow) {
    if (!project_state_) return;
    if (previews_ready_)
        preview_grid->pending_scroll_position = preview_grid->scroll_area->verticalScrollBar()->value();
    ConfigCampos campos = project_state_->config;
    campos.fundo_paginas = para_std(background);
    campos.sombra_fotos = shadow;
    project_state_->config = ProjectConfig(campos);
    if (draft_config_) {
        draft_config_->fundo_paginas = campos.fundo_paginas;
        draft_config_->sombra_fotos = shadow;
    }
    sidebar->set_page_appearance(background, shadow);
    preview_grid->clear_image_cache();
    forget_previews();
    set_status(QStringLiteral("Aparência das páginas atualizada. Preparando a prévia."));
    sync_actions();
}

namespace {

IdentidadeCapa identidade_aparada(const IdentidadeCapa& identity) {
    IdentidadeCapa aparada;
    for (const char* chave : {"titulo", "estudio", "site", "logo"}) {
        const QString nome = QString::fromLatin1(chave);
        aparada[nome] = identity.value(nome).trimmed();
    }
    return aparada;
}

bool mesma_identidade(const ConfigCampos& campos, const IdentidadeCapa& identidade) {
    return identidade.value(QStringLiteral("titulo")) == de_std(campos.titulo) &&
           identidade.value(QStringLiteral("estudio")) == de_std(campos.estudio) &&
           identidade.value(QStringLiteral("site")) == de_std(campos.site) &&
           identidade.value(QStringLiteral("logo")) == de_std(campos.logo);
}

}  // namespace

void MainWindow::set_cover_identity(const IdentidadeCapa& identity, bool request_preview) {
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
    };
    // Work in progress renders from the project as it was: the edit waits for it.
    if (page_cycle_running() || is_busy_) {
        deferred_cover_identity_ = identidade;
        // A first analysis builds its project from the draft, which no worker reads.
        if (!page_cycle_running() && draft_config_) escrever(*draft_config_);
        return;
    }
    if (draft_config_) escrever(*draft_config_);
    if (!project_state_) return;
    ConfigCampos campos = project_state_->config;
    // In proofs the watermark is made from the logo, or from the studio without
    // one; the grid's cached pages would show the former watermark.
    if (campos.estudio != estudio || campos.logo != logo) preview_grid->clear_image_cache();
    escrever(campos);
    project_state_->config = ProjectConfig(campos);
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

bool MainWindow::logo_is_readable(const QString& path) {
    // The engine's own header reader: what it cannot recognise, the cover cannot use.
    try {
        const TamanhoImagem tamanho = ler_tamanho(para_std(path));
        return tamanho.largura > 0 && tamanho.altura > 0;
    } catch (const std::exception&) {
        return false;
    }
}

void MainWindow::after_general_operation(bool succeeded) {
    if (closing_) {
        deferred_cover_identity_.reset();
        preview_after_work_ = false;
        return;
    }
    // A completion that started more work (the preview after an analysis) keeps
    // what waits until that work ends too.
    if (is_busy_) return;
    bool previa = std::exchange(preview_after_work_, false) && succeeded;
    if (auto identidade = std::exchange(deferred_cover_identity_, std::nullopt)) {
        if (!project_state_ || !mesma_identidade(project_state_->config, *identidade)) {
            if (succeeded) {
                set_cover_identity(*identidade, false);
                previa = true;
            } else {
                // Stored, but the failure or cancellation stays the news.
                const QString mensagem = status_message_, tipo = status_kind_;
                set_cover_identity(*identidade, false);
                set_status(mensagem, tipo);
            }
        }
    }
    if (previa) request_preview();
}

void MainWindow::preview_after_edit() {
    if (is_busy_ || page_cycle_running()) {
        if (!closing_) preview_after_work_ = true;
        return;
    }
    request_preview();
}

template <class F>
void MainWindow::from_dialog(F&& edit) {
    try {
        edit();
    } catch (const std::exception& erro) {
        set_status(texto_do_erro(erro), QStringLiteral("error"));
    }
}

bool MainWindow::belongs_to_project(const std::string& photo_id, bool on_pages_only) const {
    if (!project_state_) return false;
    if (!on_pages_only) {
        const auto& caminhos = project_state_->photo_paths;
        if (std::find(caminhos.begin(), caminhos.end(), photo_id) != caminhos.end()) return true;
    }
    for (const PagePlan& pagina : project_state_->plan.pages)
        if (std::find(pagina.photo_ids.begin(), pagina.photo_ids.end(), photo_id) != pagina.photo_ids.end())
            return true;
    return false;
}

// ---- cover photographs ----

void MainWindow::open_cover_dialog() {
    if (!project_state_ || is_busy_ || closing_) return;
    if (cover_dialog_) {
        cover_dialog_->raise();
        return;
    }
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
        for (const std::string& id : project_state_->plan.cover_photo_ids) selecionadas.push_back(de_std(id));
    QStringList restantes;
    for (const QString& id : candidatas)
        if (!selecionadas.contains(id)) restantes.push_back(id);

    auto* dialogo = new CoverDialog(selecionadas, restantes, this, classica);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &CoverDialog::replacement_requested, this, &MainWindow::cover_replaced);
    connect(dialogo, &CoverDialog::single_photo_selected, this, &MainWindow::classic_photo_chosen);
    connect(dialogo, &QDialog::finished, this, [this, dialogo] { release_cover_dialog(dialogo); });
    cover_dialog_ = dialogo;
    dialogo->open();
}

CoverDialog* MainWindow::cover_dialog() const { return cover_dialog_.data(); }
CropDialog* MainWindow::crop_dialog() const { return crop_dialog_.data(); }

void MainWindow::release_cover_dialog(QDialog* dialog) {
    if (dialog == cover_dialog_.data()) cover_dialog_.clear();
}

void MainWindow::release_crop_dialog(QDialog* dialog) {
    if (dialog == crop_dialog_.data()) crop_dialog_.clear();
}

void MainWindow::cover_replaced(int slot, const QString& photo_id) {
    from_dialog([&] {
        replace_cover_photo(slot, photo_id);
        preview_after_edit();
    });
}

void MainWindow::classic_photo_chosen(const QString& photo_id) {
    from_dialog([&] { set_classic_cover_photo(photo_id); });
}

void MainWindow::replace_cover_photo(int slot, const QString& photo_id) {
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
    ConfigCampos campos = project_state_->config;
    campos.cover_ids = capa;
    project_state_->config = ProjectConfig(campos);
    project_state_->plan.cover_photo_ids = capa;
    forget_previews();
    set_status(QStringLiteral("Foto da capa substituída. A posição foi preservada."),
               QStringLiteral("success"));
    sync_actions();
}

void MainWindow::set_classic_cover_photo(const QString& photo_id) {
    if (!project_state_)
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de alterar a capa.");
    const std::string id = para_std(photo_id);
    if (!belongs_to_project(id, false))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    // A crop made for another photograph means nothing for this one.
    ConfigCampos campos = project_state_->config;
    campos.foto_capa_id = id;
    campos.capa_foco_x = 0.5;
    campos.capa_foco_y = 0.5;
    campos.capa_zoom = 1.0;
    campos.capa_enquadramento = std::string(MODO_AUTOMATICO);
    project_state_->config = ProjectConfig(campos);
    forget_previews();
    set_status(QStringLiteral("Fotografia da Capa Clássica escolhida. Preparando a prévia."),
               QStringLiteral("success"));
    sync_actions();
    preview_after_edit();
}

// ---- classic crop ----

void MainWindow::open_crop_dialog() {
    if (!project_state_ || is_busy_ || closing_) return;
    if (project_state_->config.estilo_capa != EstiloCapa::classica) return;
    if (crop_dialog_) {
        crop_dialog_->raise();
        return;
    }
    if (!preview_ready() || classic_preview_photo_id_.isEmpty() || !classic_preview_target_) {
        // Told after the preview starts, so that its own first status does not hide it.
        request_preview();
        set_status(QStringLiteral("Prepare a prévia da Capa Clássica antes de ajustar o enquadramento."));
        return;
    }
    // The photograph the cover really shows, chosen by hand or automatically.
    const QString foto = classic_preview_photo_id_;
    if (!QFileInfo(foto).isFile()) {
        set_status(QStringLiteral("A fotografia exibida na prévia não está mais disponível. Atualize a prévia."),
                   QStringLiteral("error"));
        return;
    }
    const ConfigCampos& campos = project_state_->config;
    const ClassicCrop atual{campos.capa_foco_x, campos.capa_foco_y, campos.capa_zoom,
                            campos.capa_enquadramento};
    CropDialog* dialogo = nullptr;
    // The photograph is decoded and searched for faces here, on this thread.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dialogo = new CropDialog(foto, atual, *classic_preview_target_, this);
    } catch (const Erro& erro) {
        QApplication::restoreOverrideCursor();
        set_status(texto_do_erro(erro), QStringLiteral("error"));
        return;
    }
    QApplication::restoreOverrideCursor();
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &CropDialog::applied, this, [this, dialogo](double fx, double fy, double zoom) {
        from_dialog([&] {
            set_classic_crop(fx, fy, zoom, de_std(dialogo->value().mode), dialogo->photo_path());
        });
    });
    connect(dialogo, &QDialog::finished, this, [this, dialogo] { release_crop_dialog(dialogo); });
    crop_dialog_ = dialogo;
    dialogo->open();
}

void MainWindow::set_classic_crop(double focus_x, double focus_y, double zoom, const QString& mode,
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
    ConfigCampos campos = project_state_->config;
    campos.foto_capa_id = foto;
    campos.capa_foco_x = focus_x;
    campos.capa_foco_y = focus_y;
    campos.capa_zoom = zoom;
    campos.capa_enquadramento = modo;
    project_state_->config = ProjectConfig(campos);
    forget_previews();
    set_status(QStringLiteral("Enquadramento da Capa Clássica atualizado."), QStringLiteral("success"));
    sync_actions();
    preview_after_edit();
}

}  // namespace orvela::ui
