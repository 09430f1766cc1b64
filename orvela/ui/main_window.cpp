#include "orvela/ui/main_window.hpp"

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
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "orvela/base/recursos.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"

namespace orvela::ui {

namespace {

QString nome_do_produto() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

QString asset(const char* nome) { return QString::fromStdString(caminho(nome).string()); }

}  // namespace

QString _pasta_da_mesa() { return QString::fromStdString((pasta_de_dados() / "orvela" / "ui").string()); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(nome_do_produto() + QStringLiteral(" · Mesa de edição"));
    // A missing icon leaves the window without one.
    const QString icone = asset("icone.ico");
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    setMinimumSize(840, 540);
    resize(1366, 768);

    _build();
    _connect();
    _load_theme();
    _sync_actions();
    set_status(status_message_, status_kind_);
}

QString MainWindow::mode() const { return sidebar->mode(); }

// ---- construction ----

QFrame* MainWindow::_build_top_bar() {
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

void MainWindow::_build() {
    auto* raiz = new QWidget(this);
    raiz->setObjectName(QStringLiteral("appRoot"));
    auto* vertical = new QVBoxLayout(raiz);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    top_bar = _build_top_bar();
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

void MainWindow::_connect() {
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
    connect(sidebar, &WorkflowSidebar::mode_changed, this, &MainWindow::_mode_selected);
    connect(sidebar, &WorkflowSidebar::cover_style_changed, this, &MainWindow::set_cover_style);
    connect(sidebar, &WorkflowSidebar::cover_identity_changed, this,
            &MainWindow::set_cover_identity);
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

void MainWindow::_load_theme() {
    // A missing or unreadable sheet leaves the desk unstyled.
    QFile arquivo(_pasta_da_mesa() + QStringLiteral("/theme.qss"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QString folha = QString::fromUtf8(arquivo.readAll());
    arquivo.close();
    // The sheet names its images relative to its own folder.
    static const QRegularExpression relativa(QStringLiteral("url\\((?![:/])"));
    folha.replace(relativa, QStringLiteral("url(") + _pasta_da_mesa() + QLatin1Char('/'));
    setStyleSheet(folha);
}

// ---- status and actions ----

void MainWindow::set_status(const QString& message, const QString& kind) {
    status_message_ = message;
    status_kind_ = kind;
    _refresh_status_text();
    status_label->setProperty("kind", kind);
    status_label->style()->unpolish(status_label);
    status_label->style()->polish(status_label);
}

void MainWindow::_refresh_status_text() {
    const int largura = std::max(80, status_label->width() - 24);
    const QString texto =
        status_label->fontMetrics().elidedText(status_message_, Qt::ElideRight, largura);
    status_label->setText(texto);
    status_label->setToolTip(texto == status_message_ ? QString() : status_message_);
}

void MainWindow::_sync_actions() {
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
    if (watched == status_label && event->type() == QEvent::Resize) _refresh_status_text();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    diagnostics->setVisible(width() >= DIAGNOSTICS_BREAKPOINT);
    _refresh_status_text();
}

// ---- controller operations (served by the desk's controller) ----

void MainWindow::choose_folder() {}
void MainWindow::request_analysis() {}
void MainWindow::request_regeneration() {}
void MainWindow::undo_regeneration() {}
void MainWindow::request_page_cycle(int) {}
void MainWindow::cancel_active_operation() {}
void MainWindow::open_project_dialog() {}
void MainWindow::save_project_dialog() {}
void MainWindow::export_dialog() {}
void MainWindow::set_cover_style(const QString&) {}
void MainWindow::set_cover_identity(const IdentidadeCapa&) {}
void MainWindow::set_page_appearance(const QString&, bool) {}
void MainWindow::open_cover_dialog() {}
void MainWindow::open_crop_dialog() {}
void MainWindow::_mode_selected(const QString&) {}

}  // namespace orvela::ui
