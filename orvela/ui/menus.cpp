// The window's menu bar (MainWindow's part that builds, wires and enables it), the
// list of shortcuts and the "Sobre" box.
#include "orvela/ui/menus.hpp"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/marcas.hpp"
#include "orvela/ui/perguntas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "orvela/ui/tela.hpp"
#include "orvela/ui/vista_foto.hpp"

namespace orvela::ui {

namespace {

// A menu's title without its mnemonic mark.
QString sem_mnemonico(QString texto) {
    // Removes an ampersand not followed by another, so "E&xibir" becomes "Exibir". In a doubled
    // one the first stays and the second goes, which turns "A && B" into "A & B" as the menu shows
    // it.
    texto.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return texto;
}

// The menu owns the action it returns. With several shortcuts all of them work, and the first is
// the one the menu prints beside the text.
QAction* acao(QMenu* menu, const QString& texto, const QList<QKeySequence>& atalhos = {}) {
    QAction* a = menu->addAction(texto);
    a->setShortcuts(atalhos);
    return a;
}

QKeySequence teclas(const char* texto) { return QKeySequence(QString::fromLatin1(texto)); }

}  // namespace

// Flattens the menus into one list in the order they show, going down into submenus and leaving
// out separators and untitled entries. The actions are borrowed, so the list is good only while
// the menus stand; show_recent, for one, deletes the entries it replaces.
QList<ComandoDoMenu> comandos_dos_menus(const QList<QMenu*>& menus_) {
    QList<ComandoDoMenu> comandos;
    for (QMenu* menu : menus_) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty()) continue;
            if (QMenu* sub = a->menu()) {
                // The submenu is walked as a list of one and its result gets this menu's title in
                // front: "Prova para seleção" comes back under "Tipo de saída" and is stored under
                // "Editar › Tipo de saída". The submenu's own entry is no command and is not
                // listed.
                for (const ComandoDoMenu& c : comandos_dos_menus({sub}))
                    comandos.push_back(
                        {sem_mnemonico(menu->title()) + QStringLiteral(" › ") + c.menu, c.acao});
                continue;
            }
            comandos.push_back({sem_mnemonico(menu->title()), a});
        }
    }
    return comandos;
}

// Creates the actions and leaves their pointers in menus_, which wire_menus and show_recent use
// without a check, so this has to run before them. controlador_ must exist already, because the
// last step reads its recent list.
void MainWindow::build_menus() {
    menus_ = std::make_unique<MenusDaMesa>();
    MenusDaMesa& m = *menus_;
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("menuBar"));

    m.arquivo = barra->addMenu(QStringLiteral("&Arquivo"));
    m.escolher_pasta = acao(m.arquivo, QStringLiteral("Escolher pasta…"), {teclas("Ctrl+Shift+O")});
    m.abrir_projeto = acao(m.arquivo, QStringLiteral("Abrir projeto…"), {teclas("Ctrl+O")});
    m.recentes = m.arquivo->addMenu(QStringLiteral("Recentes"));
    // A QMenu hides its entries' tooltips unless told otherwise, and show_recent puts the full
    // path there.
    m.recentes->setToolTipsVisible(true);
    // Its parent is the window and not the menu, so QMenu::clear() takes it out of the list
    // without deleting it and show_recent can add the same action, still connected, again.
    m.esquecer_recentes = new QAction(QStringLiteral("Limpar lista"), this);
    m.arquivo->addSeparator();
    m.salvar = acao(m.arquivo, QStringLiteral("Salvar projeto"), {teclas("Ctrl+S")});
    m.salvar_como =
        acao(m.arquivo, QStringLiteral("Salvar projeto como…"), {teclas("Ctrl+Shift+S")});
    m.arquivo->addSeparator();
    m.exportar_pdf = acao(m.arquivo, QStringLiteral("Exportar PDF…"), {teclas("Ctrl+E")});
    m.exportar_folha =
        acao(m.arquivo, QStringLiteral("Exportar folha de contato…"), {teclas("Ctrl+Shift+E")});
    m.exportar_laboratorio =
        acao(m.arquivo, QStringLiteral("Exportar para o laboratório…"), {teclas("Ctrl+Shift+L")});
    m.exportar_laboratorio->setObjectName(QStringLiteral("labExportAction"));
    m.exportar_laboratorio->setToolTip(
        QStringLiteral("Uma imagem JPEG por página ou por lâmina, para o laboratório (fotolivro)"));
    m.abrir_pdf = acao(m.arquivo, QStringLiteral("Abrir PDF exportado"));
    m.mostrar_pdf = acao(m.arquivo, QStringLiteral("Mostrar PDF exportado na pasta"));
    m.arquivo->addSeparator();
    m.importar_escolhas =
        acao(m.arquivo, QStringLiteral("Importar escolhas do cliente…"), {teclas("Ctrl+I")});
    m.importar_escolhas->setObjectName(QStringLiteral("importChoiceAction"));
    m.arquivo->addSeparator();
    m.sair = acao(m.arquivo, QStringLiteral("Sair"), {teclas("Ctrl+Q")});

    m.editar = barra->addMenu(QStringLiteral("&Editar"));
    // Named by the edit they undo or redo ("Desfazer: remover IMG_0042").
    m.desfazer = acao(m.editar, QStringLiteral("Desfazer"), {teclas("Ctrl+Z")});
    m.desfazer->setObjectName(QStringLiteral("undoAction"));
    m.refazer =
        acao(m.editar, QStringLiteral("Refazer"), {teclas("Ctrl+Shift+Z"), teclas("Ctrl+Y")});
    m.refazer->setObjectName(QStringLiteral("redoAction"));
    m.editar->addSeparator();
    m.analisar = acao(m.editar, QStringLiteral("Analisar fotografias"), {teclas("Ctrl+R")});
    m.regenerar = acao(m.editar, QStringLiteral("Gerar outra diagramação"), {teclas("Ctrl+G")});
    m.gerar_previa = acao(m.editar, QStringLiteral("Gerar prévia novamente"), {teclas("F5")});
    // show_menu_actions enables this according to a.cancelar. A disabled action does not answer
    // its shortcut, which leaves Esc to the rest of the window in the meantime.
    m.cancelar = acao(m.editar, QStringLiteral("Cancelar operação"), {teclas("Esc")});
    m.editar->addSeparator();
    QMenu* tipo = m.editar->addMenu(QStringLiteral("Tipo de saída"));
    // An action group is exclusive by default: checking one mode unchecks the other, and disabling
    // the group disables both.
    m.modos = new QActionGroup(this);
    m.prova = acao(tipo, QStringLiteral("Prova para seleção"), {teclas("Ctrl+Alt+P")});
    m.fotolivro = acao(tipo, QStringLiteral("Fotolivro limpo"), {teclas("Ctrl+Alt+F")});
    for (QAction* a : {m.prova, m.fotolivro}) {
        a->setCheckable(true);
        m.modos->addAction(a);
    }
    m.prova->setChecked(true);

    m.exibir = barra->addMenu(QStringLiteral("E&xibir"));
    // The second sequence serves keyboards where the plus sign shares a key with the equals sign
    // and would need Shift.
    m.aumentar_zoom =
        acao(m.exibir, QStringLiteral("Aumentar zoom"), {teclas("Ctrl++"), teclas("Ctrl+=")});
    m.diminuir_zoom = acao(m.exibir, QStringLiteral("Diminuir zoom"), {teclas("Ctrl+-")});
    m.zoom_normal = acao(m.exibir, QStringLiteral("Tamanho normal"), {teclas("Ctrl+0")});
    m.exibir->addSeparator();
    m.fotos_da_sessao = acao(m.exibir, QStringLiteral("Fotos da sessão"), {teclas("F9")});
    m.fotos_da_sessao->setCheckable(true);
    // Checked before wire_menus connects toggled, so this first value does not reach the strip
    // through the signal.
    m.fotos_da_sessao->setChecked(true);
    m.tela_cheia = acao(m.exibir, QStringLiteral("Tela cheia"), {teclas("F11")});
    m.tela_cheia->setCheckable(true);

    m.capa = barra->addMenu(QStringLiteral("&Capa"));
    QMenu* estilo = m.capa->addMenu(QStringLiteral("Estilo"));
    m.estilos = new QActionGroup(this);
    m.estilo_classica = acao(estilo, QStringLiteral("Clássica"));
    m.estilo_mosaico = acao(estilo, QStringLiteral("Mosaico editorial"));
    m.estilo_curvas = acao(estilo, QStringLiteral("Curvas editoriais"));
    // The style travels in the action's data as an int. wire_menus casts it back to EstiloCapa and
    // show_menu_actions compares it with the sidebar's style, so a new style needs its data set
    // here as well as a place in the group.
    m.estilo_classica->setData(static_cast<int>(EstiloCapa::classica));
    m.estilo_mosaico->setData(static_cast<int>(EstiloCapa::mosaico));
    m.estilo_curvas->setData(static_cast<int>(EstiloCapa::curvas_editoriais));
    for (QAction* a : {m.estilo_classica, m.estilo_mosaico, m.estilo_curvas}) {
        a->setCheckable(true);
        m.estilos->addAction(a);
    }
    m.estilo_classica->setChecked(true);
    m.trocar_fotos =
        acao(m.capa, QStringLiteral("Trocar fotos da capa…"), {teclas("Ctrl+Shift+C")});
    m.ajustar_enquadramento =
        acao(m.capa, QStringLiteral("Ajustar enquadramento…"), {teclas("Ctrl+Shift+J")});
    m.capa->addSeparator();
    m.escolher_logo = acao(m.capa, QStringLiteral("Escolher logotipo…"));
    m.remover_logo = acao(m.capa, QStringLiteral("Remover logotipo"));

    m.ajuda = barra->addMenu(QStringLiteral("A&juda"));
    m.atalhos = acao(m.ajuda, QStringLiteral("Atalhos de teclado"), {teclas("F1")});
    m.sobre = acao(m.ajuda, QStringLiteral("Sobre o ") + nome_do_produto());

    // Fills the submenu once now; wire_menus arranges for it to be rebuilt when the list changes
    // and each time it opens.
    show_recent(controlador_->recentes());
}

// Connects what build_menus made. The sidebar, the grid and the strip must exist by now, since
// their pointers are handed to connect or used by the lambdas. Run it once: a second run would
// double the connections, and one click would act twice.
void MainWindow::wire_menus() {
    MenusDaMesa& m = *menus_;
    ControladorMesa* c = controlador_;
    connect(m.escolher_pasta, &QAction::triggered, c, &ControladorMesa::choose_folder);
    connect(m.abrir_projeto, &QAction::triggered, c, &ControladorMesa::open_project_dialog);
    connect(m.esquecer_recentes, &QAction::triggered, c, &ControladorMesa::esquecer_recentes);
    connect(m.salvar, &QAction::triggered, c, &ControladorMesa::save_project_dialog);
    connect(m.salvar_como, &QAction::triggered, c, &ControladorMesa::salvar_como);
    connect(m.exportar_pdf, &QAction::triggered, c, &ControladorMesa::export_dialog);
    connect(m.exportar_folha, &QAction::triggered, c,
            &ControladorMesa::export_contact_sheet_dialog);
    connect(m.exportar_laboratorio, &QAction::triggered, c, &ControladorMesa::export_lab_dialog);
    connect(m.importar_escolhas, &QAction::triggered, c, &ControladorMesa::importar_escolhas);
    connect(m.abrir_pdf, &QAction::triggered, c, &ControladorMesa::abrir_pdf);
    connect(m.mostrar_pdf, &QAction::triggered, c, &ControladorMesa::mostrar_pdf_na_pasta);
    // Leaves through the window's close(), so quitting from the menu passes through the same close
    // event as the title bar's button.
    connect(m.sair, &QAction::triggered, this, &QWidget::close);

    connect(m.desfazer, &QAction::triggered, c, &ControladorMesa::desfazer);
    connect(m.refazer, &QAction::triggered, c, &ControladorMesa::refazer);
    connect(m.analisar, &QAction::triggered, c, &ControladorMesa::request_analysis);
    connect(m.regenerar, &QAction::triggered, c, &ControladorMesa::request_regeneration);
    connect(m.gerar_previa, &QAction::triggered, c, &ControladorMesa::request_preview);
    connect(m.cancelar, &QAction::triggered, c, &ControladorMesa::cancel_active_operation);
    // The sidebar_ shows the mode and the style: the menus_ choose through it.
    connect(m.prova, &QAction::triggered, this, [this] {
        // An exclusive group still emits triggered when its checked entry is clicked again; the
        // comparison makes that click do nothing.
        if (sidebar_->mode() != Modo::prova) sidebar_->set_mode(Modo::prova, true);
    });
    connect(m.fotolivro, &QAction::triggered, this, [this] {
        if (sidebar_->mode() != Modo::fotolivro) sidebar_->set_mode(Modo::fotolivro, true);
    });
    // triggered comes from the user's choice and not from setChecked, so show_menu_actions can
    // tick a style without coming back through here.
    connect(m.estilos, &QActionGroup::triggered, this, [this](QAction* a) {
        const auto estilo = static_cast<EstiloCapa>(a->data().toInt());
        if (sidebar_->cover_style_value() != estilo) sidebar_->set_cover_style(estilo, true);
    });

    connect(m.aumentar_zoom, &QAction::triggered, this, [this] { preview_grid_->aumentar_zoom(); });
    connect(m.diminuir_zoom, &QAction::triggered, this, [this] { preview_grid_->diminuir_zoom(); });
    connect(m.zoom_normal, &QAction::triggered, this, [this] { preview_grid_->set_zoom(100); });
    // toggled, unlike triggered, also fires when code changes the check, so the strip follows the
    // entry either way.
    connect(m.fotos_da_sessao, &QAction::toggled, faixa_, &FaixaDeFotos::set_mostrada);
    connect(m.tela_cheia, &QAction::toggled, this, [this](bool cheia) {
        // Changes the full screen bit alone. A window that was maximized keeps that bit and is
        // maximized again when full screen ends.
        setWindowState(cheia ? windowState() | Qt::WindowFullScreen
                             : windowState() & ~Qt::WindowFullScreen);
    });

    connect(m.trocar_fotos, &QAction::triggered, c, &ControladorMesa::open_cover_dialog);
    connect(m.ajustar_enquadramento, &QAction::triggered, c, &ControladorMesa::open_crop_dialog);
    connect(m.escolher_logo, &QAction::triggered, sidebar_, &WorkflowSidebar::logo_requested);
    connect(m.remover_logo, &QAction::triggered, sidebar_, &WorkflowSidebar::remove_logo);

    connect(m.atalhos, &QAction::triggered, this, &MainWindow::show_shortcuts);
    connect(m.sobre, &QAction::triggered, this, &MainWindow::show_about);

    // Queued: the entry that changed the list may be the one still being triggered.
    connect(c, &ControladorMesa::recentes_changed, this, &MainWindow::show_recent,
            Qt::QueuedConnection);
    // Entries whose folder or file went away since are left out when the menu opens.
    connect(m.recentes, &QMenu::aboutToShow, this,
            [this] { show_recent(controlador_->recentes()); });
}

// Rebuilds the whole submenu from the list given, so calling it again never doubles an entry. It
// checks each path on disk, numbers those still there and closes with the clear command, or with a
// disabled line when none is left.
void MainWindow::show_recent(const Recentes& recentes) {
    QMenu* menu = menus_->recentes;
    // The entries and sections belong to the menu and go with it; "Limpar lista" stays.
    menu->clear();
    // Shared by both sections, so the count runs on: after three folders the first project is
    // number 4.
    int numero = 0;
    const QFontMetrics medida(menu->font());
    const QString casa = QDir::homePath();
    const auto secao = [&](const QString& titulo, const QStringList& caminhos, bool pastas) {
        bool primeira = true;
        for (const QString& caminho : caminhos) {
            const QFileInfo info(caminho);
            // A path that is gone, or is now of the other kind, uses up no number. If a whole
            // section is skipped its heading is never made, because that waits for the first entry
            // that passes.
            if (pastas ? !info.isDir() : !info.isFile()) continue;
            // A heading of its own: a styled menu draws a section as a bare line.
            if (primeira) {
                if (!menu->isEmpty()) menu->addSeparator();
                QAction* cabecalho = menu->addAction(titulo);
                // Disabled so that the heading cannot be chosen like a path.
                cabecalho->setEnabled(false);
                QFont negrito = cabecalho->font();
                negrito.setBold(true);
                cabecalho->setFont(negrito);
            }
            primeira = false;
            // The name, then the folder it is in: the whole path, so two sessions of
            // one name stay apart; the home folder as "~", and a long folder gives up
            // its middle.
            QString nome =
                pastas ? info.fileName() : info.fileName().remove(QStringLiteral(".tessela.json"));
            // QFileInfo gives no file name for a root folder or a path ending in a slash; the path
            // itself then serves as the name.
            if (nome.isEmpty()) nome = caminho;
            const QString pai = info.absolutePath();
            QString dentro = QDir::toNativeSeparators(pai);
            // The slash is part of the test so that a home of /home/x does not claim /home/xy.
            // With that home, /home/x/fotos keeps what follows the first seven characters and
            // reads ~/fotos.
            if (!casa.isEmpty() && (pai == casa || pai.startsWith(casa + QLatin1Char('/'))))
                dentro = QStringLiteral("~") + QDir::toNativeSeparators(pai.mid(casa.size()));
            // The limit is a width in pixels, 48 average characters of the menu's font, so the
            // number of letters that fit varies.
            dentro = medida.elidedText(dentro, Qt::ElideMiddle, medida.averageCharWidth() * 48);
            // Both values go in through one arg call, so a "%2" inside a folder's name is not
            // taken for the second placeholder.
            QString onde = QStringLiteral("%1 — %2").arg(nome, dentro);
            ++numero;
            // The first nine open from the keyboard: Alt+A, R, then the number.
            onde.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The path's own ampersands are doubled before this point, leaving the one before the
            // number as the only mnemonic. The path also goes in last, so a percent sign in it is
            // not filled in. Entry 3 starts with "&3", and from the tenth on there is no number.
            const QString rotulo =
                numero <= 9 ? QStringLiteral("&%1  %2").arg(numero).arg(onde) : onde;
            QAction* a = menu->addAction(rotulo);
            // The label may have lost the middle of its folder, so the full path stays readable
            // here.
            a->setToolTip(caminho);
            a->setData(caminho);
            // Opened once the menu has closed: what it opens may ask a question first.
            connect(a, &QAction::triggered, controlador_, [c = controlador_, caminho] {
                // The path is captured by value because the list it came from may be replaced
                // before the timer runs. With c as the timer's context, the call is dropped if the
                // controller is destroyed first.
                QTimer::singleShot(0, c, [c, caminho] { c->abrir(caminho); });
            });
        }
    };
    secao(QStringLiteral("Pastas"), recentes.pastas, true);
    secao(QStringLiteral("Projetos"), recentes.projetos, false);
    // Zero can also mean that the list has paths but none of them is on disk now; the clear
    // command is left out in that case too.
    if (numero == 0) {
        menu->addAction(QStringLiteral("Nenhuma pasta ou projeto recente"))->setEnabled(false);
    } else {
        menu->addSeparator();
        menu->addAction(menus_->esquecer_recentes);
    }
}

// Copies the controller's current Acoes onto the menu bar in one pass. It keeps nothing of its
// own, so it can run again after any change, and it returns at once if build_menus has not run
// yet.
void MainWindow::show_menu_actions() {
    if (!menus_) return;
    MenusDaMesa& m = *menus_;
    const Acoes& a = controlador_->acoes();
    m.escolher_pasta->setEnabled(a.escolher_pasta);
    m.abrir_projeto->setEnabled(a.abrir_projeto);
    // Disables the submenu as a whole; its entries open folders and projects, so it shares the
    // condition of the open command.
    m.recentes->setEnabled(a.abrir_projeto);
    m.salvar->setEnabled(a.salvar);
    m.salvar_como->setEnabled(a.salvar);
    m.exportar_pdf->setEnabled(a.exportar);
    m.exportar_folha->setEnabled(a.exportar_folha);
    m.exportar_laboratorio->setEnabled(a.exportar_laboratorio);
    m.importar_escolhas->setEnabled(a.editar_plano);
    m.abrir_pdf->setEnabled(a.abrir_pdf);
    m.mostrar_pdf->setEnabled(a.abrir_pdf);
    m.desfazer->setEnabled(a.desfazer);
    // An empty text means there is no edit to name, and the plain word returns. Without that
    // fallback the entry would go blank.
    m.desfazer->setText(a.texto_desfazer.isEmpty() ? QStringLiteral("Desfazer") : a.texto_desfazer);
    m.refazer->setEnabled(a.refazer);
    m.refazer->setText(a.texto_refazer.isEmpty() ? QStringLiteral("Refazer") : a.texto_refazer);
    m.analisar->setEnabled(a.analisar);
    m.regenerar->setEnabled(a.regenerar);
    m.gerar_previa->setEnabled(a.gerar_previa_de_novo);
    m.cancelar->setEnabled(a.cancelar);
    m.modos->setEnabled(a.mudar_modo);
    // The cover's actions follow the sidebar_'s buttons, which know the style too.
    const auto disponiveis = sidebar_->acoes_disponiveis();
    m.trocar_fotos->setEnabled(disponiveis.trocar_capa);
    m.ajustar_enquadramento->setEnabled(disponiveis.ajustar_recorte);
    m.escolher_logo->setEnabled(disponiveis.escolher_logo);
    m.remover_logo->setEnabled(disponiveis.remover_logo);
    (sidebar_->mode() == Modo::prova ? m.prova : m.fotolivro)->setChecked(true);
    // setChecked emits toggled but not triggered, and the mode and style entries are wired to
    // triggered, so matching the sidebar here does not write back to it. The group unchecks the
    // style that was ticked before.
    for (QAction* e : m.estilos->actions())
        if (e->data().toInt() == static_cast<int>(sidebar_->cover_style_value()))
            e->setChecked(true);
}

// The dialog deletes itself on close, so use the pointer at once and do not keep it; it is null if
// the dialog was never opened.
QDialog* MainWindow::shortcuts_dialog() const { return shortcuts_dialog_.data(); }
QMessageBox* MainWindow::about_dialog() const { return about_dialog_.data(); }

// Builds the list from the live menu bar each time it opens, so a command given a shortcut in
// build_menus appears here without further work. Keys handled by the widgets themselves are added
// afterwards from their own lists.
void MainWindow::show_shortcuts() {
    // One dialog at a time: while it is open, asking again brings it to the front and its rows
    // stay as they were built.
    if (shortcuts_dialog_) {
        shortcuts_dialog_->raise();
        return;
    }
    auto* dialogo = new QDialog(this);
    dialogo->setObjectName(QStringLiteral("shortcutsDialog"));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(QStringLiteral("Atalhos de teclado"));
    auto* layout = new QVBoxLayout(dialogo);
    auto* lista = new QTreeWidget(dialogo);
    lista->setObjectName(QStringLiteral("shortcutsList"));
    lista->setColumnCount(2);
    lista->setHeaderLabels({QStringLiteral("Comando"), QStringLiteral("Atalho")});
    lista->setRootIsDecorated(false);
    lista->setSelectionMode(QAbstractItemView::NoSelection);
    // Each command whole: the column takes its longest name, the keys the rest.
    lista->header()->setStretchLastSection(true);
    lista->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lista->setTextElideMode(Qt::ElideNone);
    QList<QMenu*> barra;
    for (QAction* a : menuBar()->actions())
        if (a->menu()) barra.push_back(a->menu());
    for (const ComandoDoMenu& c : comandos_dos_menus(barra)) {
        // This also drops the recent folders and projects, which have a mnemonic but no shortcut.
        if (c.acao->shortcuts().isEmpty()) continue;
        QStringList teclas;
        // Written the way the platform names its keys. An action with two sequences gets one row,
        // such as "Ctrl+Shift+Z  ou  Ctrl+Y" for redo.
        for (const QKeySequence& k : c.acao->shortcuts())
            teclas << k.toString(QKeySequence::NativeText);
        auto* item = new QTreeWidgetItem(
            lista, {c.menu + QStringLiteral(" › ") + sem_mnemonico(c.acao->text()),
                    teclas.join(QStringLiteral("  ou  "))});
        // Ties the row to its action, stored as a plain QObject pointer so that a reader can take
        // it out without another type. The rows grupo adds carry no such data.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(c.acao)));
    }
    // The grid's own keys, which are no menu commands.
    // The grid's, the strip's and the photo view's own keys, which are no menu commands;
    // the marks answer on all three.
    const auto grupo = [&](const QString& onde, const QList<std::pair<QString, QString>>& teclas) {
        for (const auto& [o_que, quais] : teclas)
            new QTreeWidgetItem(lista, {onde + QStringLiteral(" › ") + o_que, quais});
    };
    grupo(QStringLiteral("Prévia"), PreviewGrid::teclas());
    grupo(QStringLiteral("Fotos da sessão"), FaixaDeFotos::teclas());
    grupo(QStringLiteral("Foto grande"), VistaDaFoto::teclas());
    grupo(QStringLiteral("Marcar a foto"), teclas_das_marcas());
    layout->addWidget(lista);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, dialogo);
    // The Close button has the reject role, so it emits rejected and never accepted.
    connect(botoes, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    // Measured after all rows are in, since the width comes from the contents.
    lista->resizeColumnToContents(0);
    lista->resizeColumnToContents(1);
    // Columns of 420 and 160 pixels ask for 676 with the spare 96; narrower ones fall back to 560
    // below.
    const int largura = lista->columnWidth(0) + lista->columnWidth(1) + 96;
    dialogo->resize(std::max(560, largura), 600);
    caber_na_tela(dialogo);
    // Remembered before it opens, so the check at the top finds it. open() returns at once and
    // does not wait for an answer, which is why the dialog lives on the heap and is deleted by its
    // own close.
    shortcuts_dialog_ = dialogo;
    dialogo->open();
}

// Follows the same pattern as show_shortcuts: one box at a time, raised if it is already open,
// deleted when closed.
void MainWindow::show_about() {
    if (about_dialog_) {
        about_dialog_->raise();
        return;
    }
    auto* caixa = new QMessageBox(this);
    caixa->setObjectName(QStringLiteral("aboutDialog"));
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    caixa->setWindowTitle(QStringLiteral("Sobre o ") + nome_do_produto());
    caixa->setIconPixmap(windowIcon().pixmap(64, 64));
    // ORVELA_VERSAO has to be a quoted string literal, because QStringLiteral builds its text at
    // compile time. The tags make the message box read the text as rich text.
    caixa->setText(QStringLiteral("<b>%1</b><br>Versão %2")
                       .arg(nome_do_produto(), QStringLiteral(ORVELA_VERSAO)));
    caixa->setInformativeText(
        QStringLiteral("Transforma a pasta de uma sessão de fotos em um PDF editorial para o "
                       "cliente: provas com marca "
                       "d’água e códigos, ou o fotolivro limpo. Tudo é medido e montado neste "
                       "computador; as fotografias "
                       "nunca são alteradas nem copiadas."));
    caixa->setStandardButtons(QMessageBox::Close);
    about_dialog_ = caixa;
    caixa->open();
}

}  // namespace orvela::ui
