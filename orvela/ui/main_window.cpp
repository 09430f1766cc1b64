#include "orvela/ui/main_window.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "orvela/base/recursos.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/perguntas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"

namespace orvela::ui {

namespace {

QString nome_do_produto() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

QString titulo_da_mesa() { return nome_do_produto() + QStringLiteral(" · Mesa de edição"); }

QString asset(const char* nome) { return QString::fromStdString(caminho(nome).string()); }

void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

QString pasta_da_mesa() { return QString::fromStdString((pasta_de_dados() / "orvela" / "ui").string()); }

MainWindow::MainWindow(QWidget* parent, LugaresDaMesa lugares)
    : QMainWindow(parent), perguntas_(std::make_unique<PerguntasDaJanela>(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(titulo_da_mesa());
    // A missing icon leaves the window without one.
    const QString icone = asset("icone.ico");
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    setMinimumSize(840, 540);
    resize(1366, 768);

    controlador = new ControladorMesa(this, std::move(lugares));
    controlador->set_interlocutor(perguntas_.get());

    build_layout();
    wire_panels();
    wire_controller();
    load_theme();
    show_actions(controlador->acoes());
    show_status(controlador->status_message(), controlador->status_kind());
}

MainWindow::~MainWindow() {
    // The controller asks nothing once the window is going.
    controlador->set_interlocutor(nullptr);
}

QString MainWindow::mode() const { return sidebar->mode(); }

void MainWindow::ajustar_a_tela() {
    const QScreen* tela = screen();
    if (!tela) return;
    // Room for the window manager's frame and title bar, which are not known yet.
    const QRect livre = tela->availableGeometry();
    if (livre.width() < 1366 + 16 || livre.height() < 768 + 48)
        setWindowState(windowState() | Qt::WindowMaximized);
}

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

    status_label = new QLabel(barra);
    status_label->setObjectName(QStringLiteral("statusBanner"));
    status_label->setProperty("kind", QStringLiteral("idle"));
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
    const auto atalho = [this](const char* teclas, auto operacao) {
        auto* a = new QShortcut(QKeySequence(QString::fromLatin1(teclas)), this);
        a->setContext(Qt::WindowShortcut);
        connect(a, &QShortcut::activated, controlador, operacao);
    };
    atalho("Ctrl+O", &ControladorMesa::open_project_dialog);
    atalho("Ctrl+Shift+O", &ControladorMesa::choose_folder);
    atalho("Ctrl+S", &ControladorMesa::save_project_dialog);
    atalho("Ctrl+Shift+S", &ControladorMesa::salvar_como);
    atalho("Ctrl+E", &ControladorMesa::export_dialog);

    ControladorMesa* c = controlador;
    desfazer_acao = new QAction(QStringLiteral("Desfazer"), this);
    desfazer_acao->setObjectName(QStringLiteral("undoAction"));
    desfazer_acao->setShortcut(QKeySequence::Undo);
    desfazer_acao->setEnabled(false);
    connect(desfazer_acao, &QAction::triggered, c, &ControladorMesa::desfazer);
    refazer_acao = new QAction(QStringLiteral("Refazer"), this);
    refazer_acao->setObjectName(QStringLiteral("redoAction"));
    refazer_acao->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    refazer_acao->setEnabled(false);
    connect(refazer_acao, &QAction::triggered, c, &ControladorMesa::refazer);
    addAction(desfazer_acao);
    addAction(refazer_acao);
    connect(sidebar, &WorkflowSidebar::folder_requested, c, &ControladorMesa::choose_folder);
    connect(sidebar, &WorkflowSidebar::analysis_requested, c, &ControladorMesa::request_analysis);
    connect(sidebar, &WorkflowSidebar::mode_changed, c, &ControladorMesa::mode_selected);
    connect(sidebar, &WorkflowSidebar::cover_style_changed, c, &ControladorMesa::set_cover_style);
    connect(sidebar, &WorkflowSidebar::cover_identity_changed, c,
            qOverload<const IdentidadeCapa&>(&ControladorMesa::set_cover_identity));
    connect(sidebar, &WorkflowSidebar::page_appearance_changed, c, &ControladorMesa::set_page_appearance);
    connect(sidebar, &WorkflowSidebar::cover_requested, c, &ControladorMesa::open_cover_dialog);
    connect(sidebar, &WorkflowSidebar::crop_requested, c, &ControladorMesa::open_crop_dialog);
    connect(sidebar, &WorkflowSidebar::cancel_requested, c, &ControladorMesa::cancel_active_operation);
    connect(preview_grid, &PreviewGrid::regenerate_requested, c, &ControladorMesa::request_regeneration);
    connect(preview_grid, &PreviewGrid::undo_requested, c, &ControladorMesa::desfazer);
    connect(preview_grid, &PreviewGrid::remocao_da_foto_pedida, c, [c](const QString& foto, bool confirmar) {
        if (confirmar)
            c->pedir_remocao_da_foto(foto);
        else
            c->remover_foto(foto);
    });
    connect(preview_grid, &PreviewGrid::exclusao_da_pagina_pedida, c, [c](int pagina, bool confirmar) {
        if (confirmar)
            c->pedir_exclusao_da_pagina(pagina);
        else
            c->excluir_pagina(pagina);
    });
    connect(preview_grid, &PreviewGrid::destino_da_pagina_pedido, c, &ControladorMesa::pedir_destino_da_pagina);
    connect(preview_grid, &PreviewGrid::mover_pagina_pedido, c, &ControladorMesa::mover_pagina);
    connect(preview_grid, &PreviewGrid::substituicao_pedida, c, &ControladorMesa::substituir_foto);
    connect(preview_grid, &PreviewGrid::retry_requested, c, &ControladorMesa::request_preview);
    connect(preview_grid, &PreviewGrid::page_layout_requested, c, &ControladorMesa::request_page_cycle);
    connect(open_project_button, &QPushButton::clicked, c, &ControladorMesa::open_project_dialog);
    connect(save_button, &QPushButton::clicked, c, &ControladorMesa::save_project_dialog);
    connect(export_button, &QPushButton::clicked, c, &ControladorMesa::export_dialog);
    // The previews are rendered at a share of the grid's width.
    preview_grid->installEventFilter(this);
}

void MainWindow::wire_controller() {
    ControladorMesa* c = controlador;
    connect(c, &ControladorMesa::status_changed, this, &MainWindow::show_status);
    connect(c, &ControladorMesa::acoes_changed, this, &MainWindow::show_actions);
    connect(c, &ControladorMesa::ocupacao_changed, this, [this](bool ocupado, const QString& rotulo) {
        if (ocupado) sidebar->progress_bar->setValue(0);
        sidebar->set_busy(ocupado, rotulo);
    });
    connect(c, &ControladorMesa::progresso, this, [this](int percent, const QString& mensagem) {
        sidebar->progress_bar->setValue(percent);
        sidebar->progress_label->setText(mensagem);
    });
    connect(c, &ControladorMesa::cancelamento_pedido, sidebar->cancel_button,
            [this] { sidebar->cancel_button->setEnabled(false); });
    connect(c, &ControladorMesa::projeto_nomeado, this, [this](const QString& nome) {
        project_label->setText(nome);
        show_title();
    });
    connect(c, &ControladorMesa::modificado_changed, this, [this] { show_title(); });
    connect(c, &ControladorMesa::pasta_mostrada, this, [this](const QString& pasta, bool carregado) {
        sidebar->set_folder(pasta);
        sidebar->set_project_loaded(carregado);
    });
    connect(c, &ControladorMesa::configuracao_mostrada, this, [this](const ConfigCampos& campos) {
        const auto texto = [](auto valor) {
            const std::string_view t = nome(valor);
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        };
        sidebar->set_mode(texto(campos.modo));
        sidebar->set_cover_style(texto(campos.estilo_capa));
        sidebar->set_cover_identity(campos);
        sidebar->set_page_appearance(QString::fromStdString(campos.fundo_paginas), campos.sombra_fotos);
    });
    connect(c, &ControladorMesa::grade_vazia, preview_grid, &PreviewGrid::show_empty);
    connect(c, &ControladorMesa::grade_carregando, preview_grid,
            [this](const QString& rotulo) { preview_grid->show_loading(rotulo); });
    connect(c, &ControladorMesa::cartoes_changed, preview_grid, [this](EstadoDosCartoes estado) {
        preview_grid->set_esmaecida(estado != EstadoDosCartoes::atuais, estado == EstadoDosCartoes::atualizando);
    });
    connect(c, &ControladorMesa::previas_prontas, preview_grid,
            [this](const BookPlan& plano, const PreviewResult& previas) {
                preview_grid->set_fotos_fora_do_livro(controlador->fotos_fora_do_livro());
                preview_grid->set_previews(plano, previas);
            });
    connect(c, &ControladorMesa::paginas_alternativas_changed, preview_grid, &PreviewGrid::set_page_alternatives);
    connect(c, &ControladorMesa::pagina_ocupada, preview_grid, &PreviewGrid::set_page_busy);
    connect(c, &ControladorMesa::pagina_substituida, preview_grid,
            [this](const BookPlan& plano, int numero, const Miniatura& miniatura) {
                preview_grid->replace_page_plan(plano, numero);
                preview_grid->replace_page_preview(numero, to_qimage(miniatura));
            });
    connect(c, &ControladorMesa::paginas_invalidas, preview_grid, &PreviewGrid::clear_image_cache);
    connect(c, &ControladorMesa::diagnostico, diagnostics, &DiagnosticsPanel::set_plan);
    connect(c, &ControladorMesa::diagnostico_aguardando, diagnostics, [this] {
        diagnostics->summary_label->setText(QStringLiteral("Aguardando análise das fotografias."));
    });
    connect(c, &ControladorMesa::dialogo_da_capa, this, &MainWindow::open_cover_dialog);
    connect(c, &ControladorMesa::dialogo_do_recorte, this, &MainWindow::open_crop_dialog);
    connect(c, &ControladorMesa::concluir_edicoes, sidebar, &WorkflowSidebar::flush_identity);
    connect(c, &ControladorMesa::fechando, this, [this] { setEnabled(false); });
    connect(c, &ControladorMesa::fechamento_liberado, this, &QWidget::close);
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

// ---- status, actions and title ----

void MainWindow::show_status(const QString& message, const QString& kind) {
    refresh_status_text();
    status_label->setProperty("kind", kind);
    repolir(status_label);
    (void)message;
}

void MainWindow::refresh_status_text() {
    const QString& mensagem = controlador->status_message();
    const int largura = std::max(80, status_label->width() - 24);
    const QString texto = status_label->fontMetrics().elidedText(mensagem, Qt::ElideRight, largura);
    status_label->setText(texto);
    status_label->setToolTip(texto == mensagem ? QString() : mensagem);
}

void MainWindow::show_actions(const Acoes& a) {
    open_project_button->setEnabled(a.abrir_projeto);
    sidebar->set_mode_enabled(a.mudar_modo);
    sidebar->set_page_appearance_ready(a.aparencia);
    sidebar->set_cover_ready(a.trocar_capa);
    sidebar->set_crop_ready(a.ajustar_recorte);
    preview_grid->regenerate_button->setEnabled(a.regenerar);
    preview_grid->undo_button->setEnabled(a.desfazer);
    preview_grid->undo_button->setToolTip(a.texto_desfazer);
    preview_grid->set_edicao_disponivel(a.editar_plano);
    desfazer_acao->setEnabled(a.desfazer);
    desfazer_acao->setText(a.texto_desfazer);
    refazer_acao->setEnabled(a.refazer);
    refazer_acao->setText(a.texto_refazer);
    preview_grid->set_retry_available(a.gerar_previa_de_novo);
    save_button->setEnabled(a.salvar);
    export_button->setEnabled(a.exportar);
}

void MainWindow::show_title() {
    // "[*]" shows the unsaved mark while the window is modified.
    setWindowTitle(controlador->project_state()
                       ? controlador->nome_do_projeto() + QStringLiteral("[*] · ") + titulo_da_mesa()
                       : titulo_da_mesa());
    setWindowModified(controlador->modificado());
}

// ---- dialogs ----

CoverDialog* MainWindow::cover_dialog() const { return cover_dialog_.data(); }
CropDialog* MainWindow::crop_dialog() const { return crop_dialog_.data(); }

void MainWindow::open_cover_dialog(const QStringList& selected, const QStringList& available, bool classic) {
    if (cover_dialog_) {
        cover_dialog_->raise();
        return;
    }
    auto* dialogo = new CoverDialog(selected, available, this, classic);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &CoverDialog::replacement_requested, controlador, &ControladorMesa::cover_replaced);
    connect(dialogo, &CoverDialog::single_photo_selected, controlador, &ControladorMesa::classic_photo_chosen);
    connect(dialogo, &QDialog::finished, this, [this, dialogo] {
        if (cover_dialog_ == dialogo) cover_dialog_.clear();
    });
    cover_dialog_ = dialogo;
    dialogo->open();
}

void MainWindow::open_crop_dialog(const QString& photo, const ClassicCrop& crop, const AlvoCapa& target) {
    if (crop_dialog_) {
        crop_dialog_->raise();
        return;
    }
    // The photograph is read and searched for faces off this thread; the dialog
    // shows that it is opening meanwhile, and closes itself if it cannot.
    auto* dialogo = new CropDialog(photo, crop, target, this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &CropDialog::applied, this, [this, dialogo](double fx, double fy, double zoom) {
        controlador->crop_applied(fx, fy, zoom, QString::fromStdString(dialogo->value().mode),
                                  dialogo->photo_path());
    });
    connect(dialogo, &CropDialog::read_failed, controlador, &ControladorMesa::crop_unreadable);
    connect(dialogo, &QDialog::finished, this, [this, dialogo] {
        if (crop_dialog_ == dialogo) crop_dialog_.clear();
    });
    crop_dialog_ = dialogo;
    dialogo->open();
}

// ---- window events ----

void MainWindow::closeEvent(QCloseEvent* event) {
    if (controlador->pedir_fechamento())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == status_label) refresh_status_text();
        if (watched == preview_grid) controlador->set_grid_width(preview_grid->width());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    diagnostics->setVisible(width() >= DIAGNOSTICS_BREAKPOINT);
    refresh_status_text();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    controlador->set_visible(true);
    controlador->set_grid_width(preview_grid->width());
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    controlador->set_visible(false);
}

}  // namespace orvela::ui
