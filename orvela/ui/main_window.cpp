/*
 * Builds the desk's window and ties its panels to one ControladorMesa. What the user does in the
 * sidebar, the grid, the strip and the top bar goes to the controller through wire_panels; its
 * signals come back through wire_controller and set what the panels show. The panels must exist
 * before they are wired, and the controller before both. The window itself looks after its size
 * and remembered layout, the place of the diagnostics panel, the keyboard focus during work, the
 * two cover dialogs and whatever is dropped on it.
 */
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/estilo.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/perguntas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "orvela/ui/tela.hpp"

namespace orvela::ui {

// Built from pointer and length, since a string view need not end in a zero.
QString nome_do_produto() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

namespace {

QString titulo_da_mesa() { return nome_do_produto() + QStringLiteral(" · Mesa de edição"); }

QString asset(const char* nome) { return QString::fromStdString(caminho(nome).string()); }

}  // namespace

QString pasta_da_mesa() {
    return QString::fromStdString((pasta_de_dados() / "orvela" / "ui").string());
}

// The two members that need lugares.preferencias are set in the initialiser list, because
// `lugares` is moved into the controller in the body and must not be read after that.
MainWindow::MainWindow(QWidget* parent, LugaresDaMesa lugares)
    : QMainWindow(parent),
      perguntas_(std::make_unique<PerguntasDaJanela>(this, lugares.preferencias)),
      arquivo_preferencias_(lugares.preferencias) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(titulo_da_mesa());
    // A missing icon leaves the window without one.
    const QString icone = asset("icone.ico");
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    setMinimumSize(840, 540);
    resize(1366, 768);

    controlador_ = new ControladorMesa(this, std::move(lugares));
    // The controller gets a plain pointer; perguntas_ stays the window's, and the destructor takes
    // it back from the controller.
    controlador_->set_interlocutor(perguntas_.get());

    // The order matters: the wiring functions use widgets that build_layout creates, and
    // show_actions and show_status at the end write to them. The last two calls bring in the state
    // the controller already had before its signals were connected.
    build_layout();
    build_menus();
    wire_panels();
    wire_menus();
    wire_controller();
    wire_photos();
    load_theme();
    show_actions(controlador_->acoes());
    show_status(controlador_->status_message(), controlador_->status_kind());

    // A session folder or a project dropped anywhere on the window opens, the
    // text fields included (they would otherwise take the path as text).
    setAcceptDrops(true);
    // findChildren sees the fields that exist now; a text field created later needs the filter
    // installed for itself.
    for (QLineEdit* campo : findChildren<QLineEdit*>()) campo->installEventFilter(this);
    // A child of the window that sits in no layout, so it can cover the central area; mostrar_alvo
    // gives it its place.
    alvo_ = new QLabel(this);
    alvo_->setObjectName(QStringLiteral("dropTarget"));
    alvo_->setAlignment(Qt::AlignCenter);
    alvo_->setWordWrap(true);
    // The drop goes to the window under it, not to this note.
    alvo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    alvo_->hide();
}

// The member perguntas_ is destroyed before the window's child objects, and the controller is one
// of these. Without this call it would hold a dangling pointer while it is being destroyed.
MainWindow::~MainWindow() {
    // The controller asks nothing once the window is going.
    controlador_->set_interlocutor(nullptr);
}

QString MainWindow::mode() const {
    const std::string_view texto = nome(sidebar_->mode());
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

void MainWindow::ajustar_a_tela() {
    caber_na_tela(this);
    const QScreen* tela = screen();
    if (!tela) return;
    // Room for the window manager's frame and title bar, which are not known yet.
    const QRect livre = tela->availableGeometry();
    // The default size plus an allowance for the frame needs 1382 by 816 free. A screen with 1366
    // by 728 available starts maximised, one with 1920 by 1040 does not.
    if (livre.width() < 1366 + 16 || livre.height() < 768 + 48)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Returns false when no window size is remembered. The strip's size and order have been applied by
// then, so false says nothing about them.
bool MainWindow::restaurar_disposicao() {
    caber_na_tela(this);
    // The strip's order and size are the photographer's habit; its filter is about
    // one session and starts at all the photographs.
    const int tamanho_faixa =
        lembranca(QStringLiteral("faixa/tamanho"), 0, arquivo_preferencias_).toInt();
    // Zero stands for nothing remembered, and the strip keeps the size it has.
    if (tamanho_faixa > 0) faixa_->set_tamanho(tamanho_faixa);
    if (lembranca(QStringLiteral("faixa/ordem"), {}, arquivo_preferencias_).toString() ==
        QStringLiteral("captura"))
        faixa_->set_ordem(FaixaDeFotos::Ordem::captura);
    const QSize tamanho =
        lembranca(QStringLiteral("janela/tamanho"), {}, arquivo_preferencias_).toSize();
    // A missing value reads as an invalid QSize.
    if (!tamanho.isValid()) return false;
    // A screen smaller than the one it was left on: the window fits this one.
    QSize cabe = tamanho;
    if (const QScreen* tela = screen()) cabe = cabe.boundedTo(tela->availableGeometry().size());
    // The minimum is applied after the screen's limit, so it wins when they conflict: 1600 by 900
    // on a screen with 800 by 600 available becomes 800 by 600, then 840 by 600.
    resize(cabe.expandedTo(minimumSize()));
    const QByteArray divisores =
        lembranca(QStringLiteral("janela/divisores"), {}, arquivo_preferencias_).toByteArray();
    if (!divisores.isEmpty()) desk_splitter_->restoreState(divisores);
    // Maximised after the resize, so the remembered size is the one the window returns to when it
    // leaves that state.
    if (lembranca(QStringLiteral("janela/maximizada"), false, arquivo_preferencias_).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void MainWindow::guardar_disposicao() const {
    // The size it has when not maximised, so that leaving maximised restores it.
    const bool maximizada = isMaximized() || isFullScreen();
    const QSize tamanho = maximizada ? normalGeometry().size() : size();
    lembrar(QStringLiteral("janela/tamanho"), tamanho.isValid() ? tamanho : size(),
            arquivo_preferencias_);
    // Full screen is not remembered as maximised: a window closed in full screen opens next time
    // at its normal size.
    lembrar(QStringLiteral("janela/maximizada"), isMaximized(), arquivo_preferencias_);
    lembrar(QStringLiteral("janela/divisores"), desk_splitter_->saveState(), arquivo_preferencias_);
    const FaixaDeFotos::Leitura faixa = faixa_->leitura();
    // The strip's filter is left out on purpose, as restaurar_disposicao explains; a key added
    // here needs its counterpart there.
    lembrar(QStringLiteral("faixa/tamanho"), faixa.tamanho, arquivo_preferencias_);
    lembrar(QStringLiteral("faixa/ordem"),
            faixa.ordem == FaixaDeFotos::Ordem::captura ? QStringLiteral("captura")
                                                        : QStringLiteral("nome"),
            arquivo_preferencias_);
}

MainWindow::Leitura MainWindow::leitura() const {
    // The status text may be the shortened one; the tooltip then carries the whole message and is
    // empty otherwise. isHidden, unlike isVisible, gives the right answer for the column even
    // before the window is shown.
    return {project_label_->text(), status_label_->text(), status_label_->toolTip(),
            status_label_->property("kind").toString(), !coluna_diagnostico->isHidden()};
}

// ---- construction ----

QFrame* MainWindow::build_top_bar() {
    // Created without a parent: build_layout adds it to the root's layout, which takes it over.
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
        // At density 2.0 the symbol is scaled to fit 64 by 64 pixels and, with the ratio set
        // below, takes 32 by 32 on screen.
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
    project_label_ = new QLabel(QStringLiteral("Novo projeto"), barra);
    project_label_->setObjectName(QStringLiteral("projectLabel"));
    definir_papel(project_label_, "mutedText");
    nomes->addStretch(1);
    nomes->addWidget(nome);
    nomes->addWidget(project_label_);
    nomes->addStretch(1);
    linha->addLayout(nomes);
    linha->addSpacing(12);

    status_label_ = new QLabel(barra);
    status_label_->setObjectName(QStringLiteral("statusBanner"));
    // A starting value; show_status replaces it with the kind the controller gives.
    status_label_->setProperty("kind", QStringLiteral("idle"));
    status_label_->setMinimumWidth(120);
    // Ignored keeps the text from deciding the width. Otherwise a long message would push the bar
    // wider, and each fitting of the text would change the very width it was fitted to.
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linha->addWidget(status_label_, 1, Qt::AlignVCenter);
    // The text is fitted again whenever the banner itself changes width.
    status_label_->installEventFilter(this);

    open_project_button_ = new QPushButton(QStringLiteral("Abrir projeto"), barra);
    open_project_button_->setObjectName(QStringLiteral("openProjectButton"));
    open_project_button_->setAccessibleName(QStringLiteral("Abrir projeto ") + nome_do_produto());
    open_project_button_->setToolTip(QStringLiteral("Abrir um projeto salvo (Ctrl+O)"));
    open_project_button_->setFixedWidth(112);
    linha->addWidget(open_project_button_);
    save_button_ = new QPushButton(QStringLiteral("Salvar projeto"), barra);
    save_button_->setObjectName(QStringLiteral("saveButton"));
    save_button_->setFixedWidth(116);
    // Disabled, like the export button, until show_actions reads the controller's Acoes.
    save_button_->setEnabled(false);
    linha->addWidget(save_button_);
    export_button_ = new QPushButton(QStringLiteral("Exportar PDF"), barra);
    export_button_->setObjectName(QStringLiteral("exportButton"));
    definir_papel(export_button_, "primaryButton");
    export_button_->setFixedWidth(112);
    export_button_->setEnabled(false);
    linha->addWidget(export_button_);
    return barra;
}

void MainWindow::build_layout() {
    auto* raiz = new QWidget(this);
    raiz->setObjectName(QStringLiteral("appRoot"));
    // Where the focus waits while work runs (guardar_foco); never reached by Tab.
    raiz->setFocusPolicy(Qt::ClickFocus);
    auto* vertical = new QVBoxLayout(raiz);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    top_bar_ = build_top_bar();
    vertical->addWidget(top_bar_);

    auto* mesa = new QFrame(raiz);
    mesa->setObjectName(QStringLiteral("desk"));
    auto* horizontal = new QHBoxLayout(mesa);
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);
    // The side panels can be widened (long folder names, long failure lists);
    // the pages take the rest.
    desk_splitter_ = new QSplitter(Qt::Horizontal, mesa);
    desk_splitter_->setObjectName(QStringLiteral("deskSplitter"));
    // A panel dragged to its narrowest keeps its minimum width instead of vanishing.
    desk_splitter_->setChildrenCollapsible(false);
    desk_splitter_->setHandleWidth(4);
    // The sidebar_ sits in a tab of its own: below the breakpoint the diagnostics_
    // leave their column for a second tab there, so a narrow window (1366 x 768
    // at 150 %) still shows every panel.
    paineis_laterais_ = new QTabWidget(desk_splitter_);
    paineis_laterais_->setObjectName(QStringLiteral("sidePanels"));
    paineis_laterais_->setDocumentMode(true);
    // With the single "Ajustes" tab the tab bar stays hidden; it appears when dispor_diagnostico
    // adds the second.
    paineis_laterais_->setTabBarAutoHide(true);
    paineis_laterais_->tabBar()->setDrawBase(false);
    paineis_laterais_->tabBar()->setExpanding(true);
    sidebar_ = new WorkflowSidebar();
    paineis_laterais_->addTab(sidebar_, QStringLiteral("Ajustes"));
    // As wide as the sidebar_ allows: the style would add a frame it does not draw.
    paineis_laterais_->setMinimumWidth(WorkflowSidebar::WIDTH);
    // The limits sit on the tab widget because that is what the splitter resizes.
    paineis_laterais_->setMaximumWidth(WorkflowSidebar::MAX_WIDTH);
    // The pages over the strip of the session's photographs.
    auto* paginas = new QWidget(desk_splitter_);
    paginas->setObjectName(QStringLiteral("pagesColumn"));
    auto* coluna = new QVBoxLayout(paginas);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    preview_grid_ = new PreviewGrid(paginas);
    faixa_ = new FaixaDeFotos(paginas);
    // The stretch gives the grid whatever height the strip does not take.
    coluna->addWidget(preview_grid_, 1);
    coluna->addWidget(faixa_);
    coluna_diagnostico = new QWidget(desk_splitter_);
    coluna_diagnostico->setObjectName(QStringLiteral("diagnosticsColumn"));
    auto* direita = new QVBoxLayout(coluna_diagnostico);
    direita->setContentsMargins(0, 0, 0, 0);
    diagnostics_ = new DiagnosticsPanel(coluna_diagnostico);
    direita->addWidget(diagnostics_);
    // In the tab the panel scrolls: a short window cannot hold its metrics and notes.
    diagnostico_na_aba = new QScrollArea(this);
    diagnostico_na_aba->setObjectName(QStringLiteral("diagnosticsScroll"));
    diagnostico_na_aba->setWidgetResizable(true);
    diagnostico_na_aba->setFrameShape(QFrame::NoFrame);
    diagnostico_na_aba->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Until it becomes a tab it is a child of the window in no layout, and would otherwise be
    // painted over the window's corner.
    diagnostico_na_aba->hide();
    // This order gives the indexes that the stretch factors, the sizes and the remembered divider
    // state rely on: 0 for the side panels, 1 for the pages, 2 for the diagnostics. Changing it
    // would apply old remembered widths to the wrong columns.
    desk_splitter_->addWidget(paineis_laterais_);
    desk_splitter_->addWidget(paginas);
    desk_splitter_->addWidget(coluna_diagnostico);
    desk_splitter_->setStretchFactor(0, 0);
    // The one factor above zero: when the window widens, the pages get the extra width.
    desk_splitter_->setStretchFactor(1, 1);
    desk_splitter_->setStretchFactor(2, 0);
    desk_splitter_->setSizes({WorkflowSidebar::WIDTH,
                              1366 - WorkflowSidebar::WIDTH - DiagnosticsPanel::WIDTH,
                              DiagnosticsPanel::WIDTH});
    horizontal->addWidget(desk_splitter_);
    vertical->addWidget(mesa, 1);

    setCentralWidget(raiz);
}

// Connections that go straight to a controller method pass the signal's values on unchanged. The
// lambdas are there where a value must become an adjustment, where a choice has to be made, or
// where the window supplies something the panel lacks.
void MainWindow::wire_panels() {
    // The keyboard shortcuts are the menus_' (menus_.cpp).
    ControladorMesa* c = controlador_;
    connect(diagnostics_, &DiagnosticsPanel::alerts_changed, this,
            &MainWindow::mostrar_alertas_na_aba);
    connect(sidebar_, &WorkflowSidebar::folder_requested, c, &ControladorMesa::choose_folder);
    connect(sidebar_, &WorkflowSidebar::subfolders_changed, c, &ControladorMesa::set_subfolders);
    connect(sidebar_, &WorkflowSidebar::watermark_opacity_changed, c,
            &ControladorMesa::set_watermark_opacity);
    connect(sidebar_, &WorkflowSidebar::quality_changed, c, &ControladorMesa::set_quality);
    connect(sidebar_, &WorkflowSidebar::bleed_changed, c, &ControladorMesa::set_bleed);
    // From here on several settings take one road: a function turns the value into an adjustment,
    // and ajustar applies it. A new setting of this kind needs a signal and such a function, not
    // another controller slot.
    connect(sidebar_, &WorkflowSidebar::gutter_changed, c,
            [c](double mm) { c->ajustar(ajuste_de_medianiz(mm)); });
    connect(sidebar_, &WorkflowSidebar::layout_mode_changed, c,
            [c](ModoDiagramacao modo) { c->ajustar(ajuste_de_diagramacao(modo)); });
    connect(sidebar_, &WorkflowSidebar::format_changed, c,
            [c](FormatoLivro formato) { c->ajustar(ajuste_de_formato(formato)); });
    connect(sidebar_, &WorkflowSidebar::package_changed, c,
            [c](int fotos) { c->ajustar(ajuste_de_pacote(fotos)); });
    connect(sidebar_, &WorkflowSidebar::order_changed, c,
            [c](OrdemFotos ordem) { c->ajustar(ajuste_de_ordem(ordem)); });
    connect(sidebar_, &WorkflowSidebar::min_rating_changed, c,
            [c](int avaliacao) { c->ajustar(ajuste_de_avaliacao_minima(avaliacao)); });
    connect(sidebar_, &WorkflowSidebar::print_pdf_changed, c,
            [c](bool impressao, const QString& perfil) {
                c->ajustar(ajuste_de_impressao(impressao, perfil));
            });
    // The answer comes back through a callback and goes to the sidebar, not straight to the
    // controller, so the field shows what was chosen. The logo below works the same way.
    connect(sidebar_, &WorkflowSidebar::print_profile_requested, this, [this] {
        perguntas_->escolher_perfil_icc(
            [this](const QString& perfil) { sidebar_->set_print_profile(perfil); });
    });
    connect(sidebar_, &WorkflowSidebar::logo_requested, this, [this] {
        perguntas_->escolher_logotipo(
            [this](const QString& arquivo) { sidebar_->choose_logo(arquivo); });
    });
    connect(sidebar_, &WorkflowSidebar::open_pdf_requested, c, &ControladorMesa::abrir_pdf);
    connect(sidebar_, &WorkflowSidebar::show_pdf_folder_requested, c,
            &ControladorMesa::mostrar_pdf_na_pasta);
    // The menus_ show the mode and the style the sidebar_ shows.
    connect(sidebar_, &WorkflowSidebar::mode_changed, this, &MainWindow::show_menu_actions);
    connect(sidebar_, &WorkflowSidebar::cover_style_changed, this, &MainWindow::show_menu_actions);
    connect(sidebar_, &WorkflowSidebar::analysis_requested, c, &ControladorMesa::request_analysis);
    // Connected after show_menu_actions on the same signal. Qt calls slots in the order of
    // connection, so the menus are refreshed before the controller reacts.
    connect(sidebar_, &WorkflowSidebar::mode_changed, c, &ControladorMesa::mode_selected);
    connect(sidebar_, &WorkflowSidebar::cover_style_changed, c, &ControladorMesa::set_cover_style);
    // set_cover_identity is overloaded; qOverload names the version that takes an IdentidadeCapa.
    connect(sidebar_, &WorkflowSidebar::cover_identity_changed, c,
            qOverload<const IdentidadeCapa&>(&ControladorMesa::set_cover_identity));
    connect(sidebar_, &WorkflowSidebar::page_appearance_changed, c,
            &ControladorMesa::set_page_appearance);
    connect(sidebar_, &WorkflowSidebar::cover_requested, c, &ControladorMesa::open_cover_dialog);
    connect(sidebar_, &WorkflowSidebar::crop_requested, c, &ControladorMesa::open_crop_dialog);
    connect(sidebar_, &WorkflowSidebar::cancel_requested, c,
            &ControladorMesa::cancel_active_operation);
    connect(preview_grid_, &PreviewGrid::regenerate_requested, c,
            &ControladorMesa::request_regeneration);
    connect(preview_grid_, &PreviewGrid::undo_requested, c, &ControladorMesa::desfazer);
    // The grid says whether to ask first: with confirmar the controller's asking method is called,
    // without it the photograph is removed directly. Pages are handled alike below.
    connect(preview_grid_, &PreviewGrid::remocao_da_foto_pedida, c,
            [c](const QString& foto, bool confirmar) {
                if (confirmar)
                    c->pedir_remocao_da_foto(foto);
                else
                    c->remover_foto(foto);
            });
    connect(preview_grid_, &PreviewGrid::exclusao_da_pagina_pedida, c,
            [c](int pagina, bool confirmar) {
                if (confirmar)
                    c->pedir_exclusao_da_pagina(pagina);
                else
                    c->excluir_pagina(pagina);
            });
    connect(preview_grid_, &PreviewGrid::destino_da_pagina_pedido, c,
            &ControladorMesa::pedir_destino_da_pagina);
    connect(preview_grid_, &PreviewGrid::mover_pagina_pedido, c, &ControladorMesa::mover_pagina);
    connect(preview_grid_, &PreviewGrid::substituicao_pedida, c, &ControladorMesa::substituir_foto);
    connect(preview_grid_, &PreviewGrid::troca_pedida, c, &ControladorMesa::trocar_fotos);
    // A new page goes after the page selected in the grid, else at the end.
    connect(faixa_, &FaixaDeFotos::adicao_de_pagina_pedida, c, [this, c](const QStringList& fotos) {
        const int selecionada = preview_grid_->pagina_selecionada();
        // With page 3 selected the new page goes after 3. With none selected and a project of 12
        // pages it goes after 12, and with no project the place is 0. std::max keeps a negative
        // number from getting through.
        const int depois_de = selecionada > 0 || !c->project_state()
                                  ? std::max(0, selecionada)
                                  : static_cast<int>(c->project_state()->plan.pages.size());
        c->adicionar_pagina(fotos, depois_de);
    });
    connect(preview_grid_, &PreviewGrid::retry_requested, c, &ControladorMesa::request_preview);
    connect(preview_grid_, &PreviewGrid::page_layout_requested, c,
            &ControladorMesa::request_page_cycle);
    connect(open_project_button_, &QPushButton::clicked, c, &ControladorMesa::open_project_dialog);
    connect(save_button_, &QPushButton::clicked, c, &ControladorMesa::save_project_dialog);
    connect(export_button_, &QPushButton::clicked, c, &ControladorMesa::export_dialog);
    // The previews are rendered at a share of the grid's width.
    preview_grid_->installEventFilter(this);
    const std::shared_ptr<Caches> caches = c->caches();
    // The lambda holds its own share of the caches, so the address of fotos.retidas stays valid
    // for as long as the grid keeps the function.
    preview_grid_->set_miniaturas(
        [caches](const QString& foto) { return miniatura_da_foto(foto, &caches->fotos.retidas); });
}

// Receivers run in the order they are connected here when one signal has several, as with
// grade_vazia, avisos_de_resolucao and concluir_edicoes.
void MainWindow::wire_controller() {
    ControladorMesa* c = controlador_;
    connect(c, &ControladorMesa::status_changed, this, &MainWindow::show_status);
    connect(c, &ControladorMesa::acoes_changed, this, &MainWindow::show_actions);
    connect(c, &ControladorMesa::ocupacao_changed, this,
            [this](bool ocupado, const QString& rotulo) {
                // Taken before set_busy disables anything, while the focus is still where the user
                // left it. If the signal comes again during the same work, with a new label for
                // example, the first widget is kept.
                if (ocupado && !foco_do_trabalho_) foco_do_trabalho_ = focusWidget();
                // Each announcement of work starts the progress again from zero, so the last run's
                // value does not show under the new label.
                if (ocupado) sidebar_->set_progress(0, rotulo);
                sidebar_->set_busy(ocupado, rotulo);
                show_menu_actions();
                // After set_busy, because guardar_foco looks at whether the remembered widget has
                // been disabled.
                guardar_foco();
            });
    connect(c, &ControladorMesa::ultimo_pdf_changed, sidebar_, &WorkflowSidebar::set_last_pdf);
    connect(c, &ControladorMesa::progresso, sidebar_, &WorkflowSidebar::set_progress);
    connect(c, &ControladorMesa::cancelamento_pedido, sidebar_,
            &WorkflowSidebar::set_cancel_requested);
    connect(c, &ControladorMesa::projeto_nomeado, this, [this](const QString& nome) {
        project_label_->setText(nome);
        show_title();
    });
    connect(c, &ControladorMesa::modificado_changed, this, [this] { show_title(); });
    connect(c, &ControladorMesa::pasta_mostrada, this,
            [this](const QString& pasta, bool carregado) {
                sidebar_->set_folder(pasta);
                sidebar_->set_project_loaded(carregado);
                show_title();
            });
    connect(c, &ControladorMesa::configuracao_mostrada, this, [this](const ConfigCampos& campos) {
        sidebar_->set_mode(campos.modo);
        sidebar_->set_cover_style(campos.estilo_capa);
        sidebar_->set_cover_identity(campos);
        sidebar_->set_page_appearance(campos.fundo_paginas, campos.sombra_fotos);
        sidebar_->set_output_settings(campos);
        // Last, because the menus show the mode and the style the sidebar has just been given.
        show_menu_actions();
    });
    connect(c, &ControladorMesa::grade_vazia, preview_grid_, &PreviewGrid::show_empty);
    // An empty grid does not mean an empty strip: the session may have photographs before there is
    // a book, so the strip is filled from the controller again.
    connect(c, &ControladorMesa::grade_vazia, faixa_,
            [this] { faixa_->mostrar(controlador_->fotos_da_sessao()); });
    connect(c, &ControladorMesa::escolhidas_changed, faixa_,
            [this] { faixa_->mostrar(controlador_->fotos_da_sessao()); });
    connect(c, &ControladorMesa::grade_carregando, preview_grid_,
            [this](const QString& rotulo) { preview_grid_->show_loading(rotulo); });
    connect(c, &ControladorMesa::cartoes_changed, preview_grid_, [this](EstadoDosCartoes estado) {
        // Two flags from the state: atuais gives false and false, atualizando gives true and true,
        // and any other state dims the cards without the second flag.
        preview_grid_->set_esmaecida(estado != EstadoDosCartoes::atuais,
                                     estado == EstadoDosCartoes::atualizando);
    });
    connect(c, &ControladorMesa::previas_prontas, preview_grid_,
            [this](const BookPlan& plano, const PreviewResult& previas) {
                // The photographs out of the book, the geometry and the marks are handed over
                // first, so the grid has them when set_previews gives it the pages.
                preview_grid_->set_fotos_fora_do_livro(controlador_->fotos_fora_do_livro());
                preview_grid_->set_geometria(controlador_->geometria_do_livro());
                preview_grid_->set_marcas(controlador_->fotos_da_sessao());
                preview_grid_->set_previews(plano, previas);
                faixa_->mostrar(controlador_->fotos_da_sessao());
            });
    connect(c, &ControladorMesa::paginas_alternativas_changed, preview_grid_,
            &PreviewGrid::set_page_alternatives);
    connect(c, &ControladorMesa::pagina_ocupada, preview_grid_, &PreviewGrid::set_page_busy);
    connect(c, &ControladorMesa::pagina_substituida, preview_grid_,
            [this](const BookPlan& plano, int numero, const Miniatura& miniatura) {
                // The same order for a single page: geometry, then the plan, then the image that
                // belongs to it.
                preview_grid_->set_geometria(controlador_->geometria_do_livro());
                preview_grid_->replace_page_plan(plano, numero);
                preview_grid_->replace_page_preview(numero, to_qimage(miniatura));
            });
    connect(c, &ControladorMesa::paginas_invalidas, preview_grid_, &PreviewGrid::clear_image_cache);
    // The selection follows the page to its new place instead of staying on the old number.
    connect(c, &ControladorMesa::pagina_movida, preview_grid_,
            [this](int destino) { preview_grid_->selecionar(destino); });
    connect(c, &ControladorMesa::diagnostico, diagnostics_, &DiagnosticsPanel::set_plan);
    // The warnings have two receivers: the panel here and the grid just below.
    connect(c, &ControladorMesa::avisos_de_resolucao, diagnostics_,
            &DiagnosticsPanel::set_resolution_warnings);
    connect(c, &ControladorMesa::avisos_de_resolucao, preview_grid_,
            &PreviewGrid::set_low_resolution);
    connect(c, &ControladorMesa::diagnostico_aguardando, diagnostics_,
            &DiagnosticsPanel::show_waiting);
    connect(c, &ControladorMesa::dialogo_da_capa, this, &MainWindow::open_cover_dialog);
    connect(c, &ControladorMesa::dialogo_do_recorte, this, &MainWindow::open_crop_dialog);
    // These are direct calls on the interface thread, so edits the sidebar still holds back are
    // delivered before the controller's emit returns: identity first, then opacity.
    connect(c, &ControladorMesa::concluir_edicoes, sidebar_, &WorkflowSidebar::flush_identity);
    connect(c, &ControladorMesa::concluir_edicoes, sidebar_, &WorkflowSidebar::flush_opacity);
    // While the controller is finishing, the whole window stops taking input.
    connect(c, &ControladorMesa::fechando, this, [this] { setEnabled(false); });
    // close() leads to closeEvent again, which asks pedir_fechamento a second time; the window
    // goes when that call agrees.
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
    // url(seta.svg) gets the sheet's folder put in front, while url(:/seta.svg) and url(/seta.svg)
    // stay as they are, because the pattern refuses a colon or a slash after the bracket.
    folha.replace(relativa, QStringLiteral("url(") + pasta_da_mesa() + QLatin1Char('/'));
    setStyleSheet(folha);
}

// ---- status, actions and title ----

void MainWindow::show_status(const QString& message, const QString& kind) {
    // The text is read from the controller, not from `message`, so that a later resize can fit the
    // same full message again. The controller must therefore hold the new message before it emits
    // status_changed.
    refresh_status_text();
    status_label_->setProperty("kind", kind);
    // Qt does not look at a style sheet's property selectors again when a property changes, so the
    // label has to be styled anew.
    repolir(status_label_);
    (void)message;
}

void MainWindow::refresh_status_text() {
    const QString& mensagem = controlador_->status_message();
    // A label 300 pixels wide leaves 276 for the text. At 90 the difference would be 66, and the
    // floor of 80 applies, which also covers a label not laid out yet.
    const int largura = std::max(80, status_label_->width() - 24);
    const QString texto =
        status_label_->fontMetrics().elidedText(mensagem, Qt::ElideRight, largura);
    status_label_->setText(texto);
    // The tooltip holds the whole message when it was shortened, and is cleared when it fits so
    // that an old one does not linger.
    status_label_->setToolTip(texto == mensagem ? QString() : mensagem);
}

// Applies one whole set of permissions, so no control keeps its state from an earlier set. A new
// action has to be carried to its widget here.
void MainWindow::show_actions(const Acoes& a) {
    open_project_button_->setEnabled(a.abrir_projeto);
    sidebar_->set_mode_enabled(a.mudar_modo);
    sidebar_->set_page_appearance_ready(a.aparencia);
    sidebar_->set_cover_ready(a.trocar_capa);
    sidebar_->set_crop_ready(a.ajustar_recorte);
    preview_grid_->set_regenerate_available(a.regenerar);
    preview_grid_->set_undo_available(a.desfazer, a.texto_desfazer);
    preview_grid_->set_edicao_disponivel(a.editar_plano);
    faixa_->set_edicao_disponivel(a.editar_plano);
    preview_grid_->set_retry_available(a.gerar_previa_de_novo);
    save_button_->setEnabled(a.salvar);
    export_button_->setEnabled(a.exportar);
    show_menu_actions();
    // After the changes above: a button just disabled may have held the focus, and one just
    // enabled may be waiting to get it back.
    guardar_foco();
}

void MainWindow::guardar_foco() {
    // A button disabled under the focus would hand it to its neighbour (the zoom's
    // "−" after "Gerar outra diagramação"), and the next Space would press that.
    // While work runs the focus waits on the window itself; it goes back where it
    // was once the work ends, unless the photographer put it elsewhere meanwhile.
    QWidget* raiz = centralWidget();
    if (controlador_->is_busy()) {
        // The focus moves to the root only if the remembered widget was disabled. If it can still
        // be used, or the root already has the focus, nothing changes.
        if (foco_do_trabalho_ && !foco_do_trabalho_->isEnabled() && focusWidget() != raiz)
            raiz->setFocus(Qt::OtherFocusReason);
        // The widget stays remembered for the whole run; the part below is for when the work is
        // over.
        return;
    }
    if (!foco_do_trabalho_) return;
    const QWidget* agora = focusWidget();
    // Focus on the root, on nothing or on the remembered widget itself means the user has not
    // chosen another place.
    if (agora != raiz && agora != nullptr && agora != foco_do_trabalho_) {
        // The photographer went elsewhere meanwhile: that is where it stays.
        foco_do_trabalho_.clear();
        return;
    }
    // Not enabled yet (the actions come back a moment after the work ends): tried
    // again then.
    if (!foco_do_trabalho_->isEnabled() || !foco_do_trabalho_->isVisible()) return;
    // Forgotten before the focus moves, so anything setFocus sets off finds nothing left to
    // restore.
    std::exchange(foco_do_trabalho_, nullptr)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::show_title() {
    // "[*]" shows the unsaved mark while the window is modified.
    setWindowTitle(controlador_->project_state() ? controlador_->nome_do_projeto() +
                                                       QStringLiteral("[*] · ") + titulo_da_mesa()
                                                 : titulo_da_mesa());
    // Set after the title, since Qt warns when a window becomes modified while its title has no
    // "[*]".
    setWindowModified(controlador_->modificado());
}

// ---- dialogs ----

CoverDialog* MainWindow::cover_dialog() const { return cover_dialog_.data(); }
CropDialog* MainWindow::crop_dialog() const { return crop_dialog_.data(); }

// One cover dialog at a time. A request while it is open brings it to the front and drops the new
// photographs and `classic`.
void MainWindow::open_cover_dialog(const QStringList& selected, const QStringList& available,
                                   bool classic) {
    if (cover_dialog_) {
        cover_dialog_->raise();
        return;
    }
    auto* dialogo = new CoverDialog(selected, available, this, classic, controlador_->caches());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &CoverDialog::replacement_requested, controlador_,
            &ControladorMesa::cover_replaced);
    connect(dialogo, &CoverDialog::single_photo_selected, controlador_,
            &ControladorMesa::classic_photo_chosen);
    connect(dialogo, &QDialog::finished, this, [this, dialogo] {
        // The comparison keeps the end of one dialog from clearing the pointer to another opened
        // since. Clearing it here, rather than on deletion, lets a new dialog open while the
        // closed one still waits to be deleted.
        if (cover_dialog_ == dialogo) cover_dialog_.clear();
    });
    cover_dialog_ = dialogo;
    caber_na_tela(dialogo);
    // open() returns at once and blocks only this window, so the result arrives through the
    // signals connected above.
    dialogo->open();
}

// Follows open_cover_dialog: a second request only raises the dialog already open, and its
// photograph, crop and target are not used.
void MainWindow::open_crop_dialog(const QString& photo, const ClassicCrop& crop,
                                  const AlvoCapa& target) {
    if (crop_dialog_) {
        crop_dialog_->raise();
        return;
    }
    // The photograph is read and searched for faces off this thread; the dialog
    // shows that it is opening meanwhile, and closes itself if it cannot.
    auto* dialogo = new CropDialog(photo, crop, target, this, controlador_->caches());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(
        dialogo, &CropDialog::applied, this, [this, dialogo](double fx, double fy, double zoom) {
            // The signal carries the position and the zoom; the mode and the photograph's path are
            // read from the dialog, so the crop goes with the photograph it was made on.
            controlador_->crop_applied(fx, fy, zoom, QString::fromStdString(dialogo->value().mode),
                                       dialogo->photo_path());
        });
    connect(dialogo, &CropDialog::read_failed, controlador_, &ControladorMesa::crop_unreadable);
    connect(dialogo, &QDialog::finished, this, [this, dialogo] {
        if (crop_dialog_ == dialogo) crop_dialog_.clear();
    });
    crop_dialog_ = dialogo;
    caber_na_tela(dialogo);
    dialogo->open();
}

// ---- window events ----

void MainWindow::closeEvent(QCloseEvent* event) {
    // A refusal leaves the window open. When the controller is ready later, fechamento_liberado
    // brings the request back here.
    if (controlador_->pedir_fechamento()) {
        // Saved once closing is agreed, while the window still has its size and its dividers; a
        // refused close writes nothing.
        guardar_disposicao();
        event->accept();
    } else {
        event->ignore();
    }
}

namespace {

QString nome_do_projeto_arrastado(const QFileInfo& info) {
    QString nome = info.fileName();
    // ".tessela.json" has 13 characters, so "casa.tessela.json" becomes "casa". The test respects
    // case, and a name such as "casa.json" is shown whole.
    if (nome.endsWith(QStringLiteral(".tessela.json"))) nome.chop(13);
    return nome;
}

}  // namespace

// Gives the absolute path of what can be opened, or an empty string, which the drag handlers take
// as a refusal. It accepts exactly one local item: two folders dragged together are refused.
QString MainWindow::caminho_arrastado(const QMimeData* dados) {
    if (!dados || !dados->hasUrls() || dados->urls().size() != 1) return {};
    const QUrl url = dados->urls().front();
    if (!url.isLocalFile()) return {};
    const QFileInfo info(url.toLocalFile());
    if (info.isDir()) return info.absoluteFilePath();
    const QString nome = info.fileName().toLower();
    // Just the ending is checked, in either case, since this also runs on each move of the drag;
    // the file is not read here.
    if (info.isFile() && nome.endsWith(QStringLiteral(".json"))) return info.absoluteFilePath();
    return {};
}

void MainWindow::mostrar_alvo(const QString& caminho) {
    // The whole window takes the drop: it says so, over everything, while the
    // folder or project is held over it.
    if (caminho.isEmpty()) {
        alvo_->hide();
        return;
    }
    const QFileInfo info(caminho);
    // The root of a disk has no file name, so its whole path is shown instead.
    alvo_->setText(info.isDir() ? QStringLiteral("Solte para escolher e analisar a pasta “%1”")
                                      .arg(info.fileName().isEmpty() ? caminho : info.fileName())
                                : QStringLiteral("Solte para abrir o projeto “%1”")
                                      .arg(nome_do_projeto_arrastado(info)));
    // Measured anew each time the note appears, 12 pixels inside the central area. raise() is
    // needed because widgets created later would lie over it.
    alvo_->setGeometry(centralWidget()->geometry().adjusted(12, 12, -12, -12));
    alvo_->raise();
    alvo_->show();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QString caminho = caminho_arrastado(event->mimeData());
    mostrar_alvo(caminho);
    // Qt sends no drop for a drag nobody accepted. An event left unaccepted shows the user that
    // the item cannot be dropped.
    if (!caminho.isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // The path is checked again but the note is left alone, since dragEnterEvent has already put
    // it up.
    if (!caminho_arrastado(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    mostrar_alvo(QString());
    QMainWindow::dragLeaveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the note is taken down here, before the path is
    // checked, and goes even if nothing opens.
    mostrar_alvo(QString());
    const QString caminho = caminho_arrastado(event->mimeData());
    if (caminho.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop has ended: the unsaved-changes question must not run
    // inside the drag's own event.
    QTimer::singleShot(0, controlador_, [c = controlador_, caminho] { c->abrir(caminho); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A folder or project dragged over a text field is the window's, not the text's.
    const QEvent::Type tipo = event->type();
    if ((tipo == QEvent::DragEnter || tipo == QEvent::DragMove || tipo == QEvent::Drop) &&
        qobject_cast<QLineEdit*>(watched)) {
        // The enter and move events derive from QDropEvent in Qt, so one cast serves the three
        // types.
        auto* arrasto = static_cast<QDropEvent*>(event);
        const QString caminho = caminho_arrastado(arrasto->mimeData());
        if (!caminho.isEmpty()) {
            if (tipo == QEvent::Drop) {
                // The window's own handler does the rest, so a drop on a field and one beside it
                // behave alike.
                dropEvent(arrasto);
            } else {
                if (tipo == QEvent::DragEnter) mostrar_alvo(caminho);
                arrasto->acceptProposedAction();
            }
            // True keeps the event from the field. A drag with no usable path, such as plain text,
            // goes on below and reaches the field as usual.
            return true;
        }
    }
    if (event->type() == QEvent::Resize) {
        // Setting the text here cannot start a loop of resizes, because the label's width ignores
        // its text.
        if (watched == status_label_) refresh_status_text();
        // The controller is told on each change of the grid's width, dragging a divider included,
        // and not just when the window is resized.
        if (watched == preview_grid_) controlador_->set_grid_width(preview_grid_->width());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Before the text is fitted, in case the new width moves the diagnostics between the column
    // and the tab.
    dispor_diagnostico();
    refresh_status_text();
}

// Whether the tab exists is the only record of where the panel is. Each branch needs both the
// width and the tab to disagree, so the panel moves when the breakpoint is crossed and the many
// other resizes leave it alone.
void MainWindow::dispor_diagnostico() {
    const bool ao_lado = width() >= DIAGNOSTICS_BREAKPOINT;
    const int aba = paineis_laterais_->indexOf(diagnostico_na_aba);
    if (ao_lado && aba >= 0) {
        paineis_laterais_->removeTab(aba);
        diagnostico_na_aba->hide();
        // takeWidget gives the panel up without deleting it, and the column's layout becomes its
        // new home.
        coluna_diagnostico->layout()->addWidget(diagnostico_na_aba->takeWidget());
        // Qt hides a widget when its parent changes, so it has to be shown again; the same holds
        // in the other branch.
        diagnostics_->show();
    } else if (!ao_lado && aba < 0) {
        diagnostico_na_aba->setWidget(diagnostics_);
        diagnostics_->show();
        paineis_laterais_->addTab(diagnostico_na_aba, QString());
        // The tab was added without a label; this gives it one with the current number of alerts.
        mostrar_alertas_na_aba();
    }
    // With the panel in the tab the column is empty, and hiding it returns its width to the pages.
    coluna_diagnostico->setVisible(ao_lado);
}

void MainWindow::mostrar_alertas_na_aba() {
    // Out of sight behind the sidebar_, the alerts show in the tab's label.
    const int aba = paineis_laterais_->indexOf(diagnostico_na_aba);
    // No tab means the panel stands in its own column, where it shows its alerts itself.
    if (aba < 0) return;
    const int alertas = diagnostics_->alerts();
    // Three alerts give "Diagnóstico (3)"; none gives the bare word.
    paineis_laterais_->setTabText(aba, alertas > 0 ? QStringLiteral("Diagnóstico (%1)").arg(alertas)
                                                   : QStringLiteral("Diagnóstico"));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    controlador_->set_visible(true);
    // Sent again on showing, so the controller has the grid's present width even if no resize
    // reached the filter.
    controlador_->set_grid_width(preview_grid_->width());
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // The counterpart of showEvent: the controller learns that the window is out of sight, until
    // the next showing sets it back to true.
    controlador_->set_visible(false);
}

}  // namespace orvela::ui
