// The desk's menu bar: the shortcuts reach the same operations as the buttons,
// the menus follow the desk's state, the help lists every shortcut, and the recent
// folders and projects open again.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "orvela/ui/main_window.hpp"
#include "orvela/ui/menus.hpp"
#include "orvela/ui/preferencias.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/filhos.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace fs = std::filesystem;

namespace orvela {
namespace {

using teste::demo;
using teste::esperar;
using teste::JanelaRapida;
using teste::Trava;

// The text is taken by value because remove changes it in place; "&Arquivo" gives "Arquivo" and
// the action keeps its own text.
QString sem_mnemonico(QString texto) { return texto.remove(QLatin1Char('&')); }

bool livre_e_pronta(const ui::ControladorMesa& m) { return m.preview_ready() && !m.is_busy(); }

// The window on screen and active, so that its shortcuts are live.
void ativar(ui::MainWindow& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Out of the text fields, which keep some keys for themselves (Ctrl+E, Ctrl+Z).
    janela.preview_grid()->setFocus();
}

void teclar(ui::MainWindow& janela, const QKeySequence& teclas) {
    // Keys go where a keyboard would send them, to the widget with the focus, and to the window
    // itself when none has it. The events they queue are handled before the function returns, so
    // callers can check at once.
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &janela;
    QTest::keySequence(alvo, teclas);
    QApplication::processEvents();
}

TEST(Menus, CincoMenusComAtalhosSemRepeticao) {
    ui::MainWindow janela;
    QStringList titulos;
    QList<QMenu*> menus;
    for (QAction* a : janela.menuBar()->actions()) {
        titulos << sem_mnemonico(a->text());
        menus << a->menu();
    }
    EXPECT_EQ(titulos, (QStringList{"Arquivo", "Editar", "Exibir", "Capa", "Ajuda"}));
    // A key given to two commands would do neither (Qt calls it ambiguous).
    QSet<QString> vistas;
    // Counts key sequences, not commands: a command with two shortcuts adds two.
    int com_atalho = 0;
    for (const ui::ComandoDoMenu& c : ui::comandos_dos_menus(menus))
        for (const QKeySequence& k : c.acao->shortcuts()) {
            ++com_atalho;
            EXPECT_FALSE(vistas.contains(k.toString())) << k.toString().toStdString();
            vistas.insert(k.toString());
        }
    // Without a least number the test would pass on an empty list, where no key can be repeated.
    EXPECT_GT(com_atalho, 15);
}

// Each shortcut does what its button does: the question that operation asks, or
// the change it makes.
TEST(Menus, AtalhosChegamAsOperacoesDaMesa) {
    JanelaRapida r;
    ativar(r.janela);
    // Before any folder only the folder and the project can be chosen.
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+S")));
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_TRUE(r.roteiro.perguntas.isEmpty()) << r.roteiro.perguntas.join(' ').toStdString();
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+O")));
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(r.roteiro.perguntas, (QStringList{"escolher_projeto", "escolher_pasta"}));

    r.ate_a_previa();
    r.roteiro.perguntas.clear();
    const struct {
        const char* teclas;
        const char* pergunta;
    } perguntas[] = {{"Ctrl+S", "destino_do_projeto"},
                     {"Ctrl+Shift+S", "destino_do_projeto"},
                     {"Ctrl+E", "destino_do_pdf"},
                     {"Ctrl+Shift+E", "opcoes_da_folha 4"}};
    for (const auto& caso : perguntas) {
        teclar(r.janela, QKeySequence(QString::fromLatin1(caso.teclas)));
        ASSERT_FALSE(r.roteiro.perguntas.isEmpty()) << caso.teclas;
        EXPECT_EQ(r.roteiro.perguntas.takeLast(), QString::fromLatin1(caso.pergunta))
            << caso.teclas;
    }

    // Zoom, by steps of ten and back.
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl++")));
    EXPECT_EQ(r.janela.preview_grid()->zoom(), 110);
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+-")));
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+-")));
    EXPECT_EQ(r.janela.preview_grid()->zoom(), 90);
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(r.janela.preview_grid()->zoom(), 100);

    // Another layout, then undone.
    const BookPlan antes = r.mesa.project_state()->plan;
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+G")));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_TRUE(r.mesa.project_state()->previous_plan.has_value());
    teclar(r.janela, QKeySequence(QStringLiteral("Ctrl+Z")));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.project_state()->plan, antes);
}

TEST(Menus, EscCancelaOTrabalhoEmAndamento) {
    JanelaRapida r;
    Trava trava;
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& t) {
        trava.segurar(p, t);
        return teste::analise_demo();
    };
    ativar(r.janela);
    r.mesa.select_folder(demo());
    EXPECT_FALSE(r.janela.menus()->cancelar->isEnabled());
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    EXPECT_TRUE(r.janela.menus()->cancelar->isEnabled());
    EXPECT_FALSE(r.janela.menus()->analisar->isEnabled());
    teclar(r.janela, QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Operação cancelada. Você pode tentar novamente."));
}

TEST(Menus, HabilitadosSeguemOEstadoDaMesa) {
    JanelaRapida r;
    ui::MenusDaMesa& m = *r.janela.menus();
    const auto habilitados = [&] {
        QStringList nomes;
        for (QAction* a : {m.escolher_pasta, m.abrir_projeto, m.salvar, m.salvar_como,
                           m.exportar_pdf, m.exportar_folha, m.abrir_pdf, m.desfazer, m.analisar,
                           m.regenerar, m.gerar_previa, m.cancelar, m.trocar_fotos})
            if (a->isEnabled()) nomes << a->text();
        return nomes;
    };
    EXPECT_EQ(habilitados(), (QStringList{"Escolher pasta…", "Abrir projeto…"}));
    r.mesa.select_folder(demo());
    EXPECT_EQ(habilitados(), (QStringList{"Escolher pasta…", "Abrir projeto…",
                                          "Exportar folha de contato…", "Analisar fotografias"}));
    r.ate_a_previa();
    EXPECT_EQ(habilitados(), (QStringList{"Escolher pasta…", "Abrir projeto…", "Salvar projeto",
                                          "Salvar projeto como…", "Exportar PDF…",
                                          "Exportar folha de contato…", "Analisar fotografias",
                                          "Gerar outra diagramação", "Trocar fotos da capa…"}));
}

// The mode and the style chosen in the menus are the sidebar's choices: the
// project follows, and the menus show what the sidebar shows.
TEST(Menus, TipoDeSaidaEEstiloPelaBarraLateral) {
    JanelaRapida r;
    r.ate_a_previa();
    ui::MenusDaMesa& m = *r.janela.menus();
    m.fotolivro->trigger();
    EXPECT_EQ(r.janela.sidebar()->mode(), Modo::fotolivro);
    EXPECT_EQ(r.mesa.project_state()->plan.mode, Modo::fotolivro);
    m.estilo_mosaico->trigger();
    EXPECT_EQ(r.mesa.project_state()->config.estilo_capa, EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));

    filho<QRadioButton>(r.janela.sidebar(), "proofRadio")->click();
    r.janela.sidebar()->set_cover_style(EstiloCapa::curvas_editoriais, true);
    EXPECT_TRUE(m.prova->isChecked());
    EXPECT_TRUE(m.estilo_curvas->isChecked());
}

// "Escolher logotipo…" opens its file dialog without holding the desk in a loop of
// its own: the choice reaches the sidebar when made, and a window that closes
// meanwhile takes the dialog with it.
TEST(Menus, EscolherLogotipoNaoPrendeAMesa) {
    const QString logo =
        QString::fromStdString((fs::path(ORVELA_SOURCE_DIR) / "assets" / "logo.png").string());
    auto janela = std::make_unique<JanelaRapida>();
    janela->ate_a_previa();
    ui::MenusDaMesa& m = *janela->janela.menus();
    ASSERT_TRUE(m.escolher_logo->isEnabled());
    const auto dialogo = [&] {
        return janela->janela.findChild<QFileDialog*>(QStringLiteral("logoDialog"));
    };
    m.escolher_logo->trigger();  // returns at once
    ASSERT_NE(dialogo(), nullptr);
    dialogo()->selectFile(logo);
    static_cast<QDialog*>(dialogo())->accept();  // the dialog's own "Abrir"
    EXPECT_EQ(janela->janela.sidebar()->logo_path(), logo);

    m.escolher_logo->trigger();
    ASSERT_NE(dialogo(), nullptr);
    janela.reset();  // the window goes with its dialog open
}

TEST(Ajuda, AtalhosListaCadaComandoComAtalhoESobreMostraAVersao) {
    ui::MainWindow janela;
    ativar(janela);
    teclar(janela, QKeySequence(Qt::Key_F1));
    QDialog* dialogo = janela.shortcuts_dialog();
    ASSERT_NE(dialogo, nullptr);
    auto* lista = dialogo->findChild<QTreeWidget*>(QStringLiteral("shortcutsList"));
    ASSERT_NE(lista, nullptr);
    QSet<QObject*> listadas;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        listadas.insert(lista->topLevelItem(i)->data(0, Qt::UserRole).value<QObject*>());
    QList<QMenu*> menus;
    for (QAction* a : janela.menuBar()->actions()) menus << a->menu();
    for (const ui::ComandoDoMenu& c : ui::comandos_dos_menus(menus))
        EXPECT_EQ(listadas.contains(c.acao), !c.acao->shortcuts().isEmpty())
            << c.acao->text().toStdString();
    // The keys that are no menu command: the grid's, the strip's, the photo view's and
    // the marks, each with the place it works in.
    QStringList linhas;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        linhas << lista->topLevelItem(i)->text(0) + QStringLiteral(" = ") +
                      lista->topLevelItem(i)->text(1);
    for (const char* linha :
         {"Prévia › Mudar a página de lugar = Alt+←  ou  Alt+→",
          "Prévia › Zoom = Ctrl+roda do mouse",
          "Fotos da sessão › Ver a foto grande = Enter  ou  Espaço", "Foto grande › Lupa = L",
          "Marcar a foto › Escolhida, rejeitada ou sem bandeira = P,  X  ou  U",
          "Marcar a foto › Rótulo vermelho, amarelo, verde ou azul = 6,  7,  8  ou  9"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(linha))) << linha;
    dialogo->reject();

    janela.menus()->sobre->trigger();
    QMessageBox* sobre = janela.about_dialog();
    ASSERT_NE(sobre, nullptr);
    EXPECT_TRUE(sobre->text().contains(QStringLiteral("Orvela - Fotolivro")));
    EXPECT_TRUE(sobre->text().contains(QStringLiteral("Versão " ORVELA_VERSAO)));
    sobre->reject();
}

TEST(Recentes, ListaSemRepeticaoLimitadaEGuardada) {
    teste::PastaTemporaria lugar;
    const QString arquivo = QString::fromStdString((lugar / "p.ini").string());
    for (int i = 0; i < ui::MAXIMO_RECENTES + 2; ++i)
        ui::lembrar_recente(ui::TipoRecente::pasta, QStringLiteral("/sessoes/%1").arg(i), arquivo);
    ui::lembrar_recente(ui::TipoRecente::pasta, QStringLiteral("/sessoes/5"), arquivo);
    ui::lembrar_recente(ui::TipoRecente::projeto, QStringLiteral("/sessoes/a.tessela.json"),
                        arquivo);
    const ui::Recentes r = ui::ler_recentes(arquivo);
    ASSERT_EQ(r.pastas.size(), ui::MAXIMO_RECENTES);
    EXPECT_EQ(r.pastas.front(), QStringLiteral("/sessoes/5"));
    EXPECT_EQ(r.pastas.count(QStringLiteral("/sessoes/5")), 1);
    EXPECT_EQ(r.pastas.at(1), QStringLiteral("/sessoes/9"));
    EXPECT_FALSE(r.pastas.contains(QStringLiteral("/sessoes/0")));
    EXPECT_EQ(r.projetos, QStringList{QStringLiteral("/sessoes/a.tessela.json")});
    // One place however it was spelt: a trailing separator, "..", a link.
    const fs::path sessao = lugar / "casamento";
    fs::create_directories(sessao);
    fs::create_directory_symlink(sessao, lugar / "atalho");
    const QString forma = QString::fromStdString(sessao.string());
    for (const QString& grafia :
         {forma + QStringLiteral("/"), forma + QStringLiteral("/../casamento"),
          QString::fromStdString((lugar / "atalho").string()), forma})
        ui::lembrar_recente(ui::TipoRecente::pasta, grafia, arquivo);
    EXPECT_EQ(ui::ler_recentes(arquivo).pastas.count(QFileInfo(forma).canonicalFilePath()), 1);
    EXPECT_EQ(ui::ler_recentes(arquivo).pastas.size(), ui::MAXIMO_RECENTES);
    ui::esquecer_recentes(arquivo);
    EXPECT_EQ(ui::ler_recentes(arquivo), ui::Recentes{});
}

TEST(Recentes, PastaEProjetoNoMenuAbremDeNovo) {
    JanelaRapida r;
    r.ate_a_previa();
    const fs::path projeto = r.lugar / "album.tessela.json";
    ASSERT_TRUE(r.mesa.save_project(QString::fromStdString(projeto.string())));
    ui::MenusDaMesa& m = *r.janela.menus();
    Q_EMIT m.recentes->aboutToShow();
    QStringList entradas;
    QAction* do_projeto = nullptr;
    QAction* da_pasta = nullptr;
    for (QAction* a : m.recentes->actions()) {
        if (a->isSeparator() && a->text().isEmpty()) continue;
        entradas << a->text();
        if (a->data().toString() == QString::fromStdString(projeto.string())) do_projeto = a;
        if (a->data().toString() == demo()) da_pasta = a;
    }
    // Each by its name and the folder it is in: two sessions of one name stay apart.
    const QString pai_da_pasta = QFileInfo(demo()).absolutePath();
    const QString pai_do_projeto = QString::fromStdString(r.lugar.caminho().string());
    EXPECT_EQ(entradas, (QStringList{"Pastas", "&1  ensaio-demo — " + pai_da_pasta, "Projetos",
                                     "&2  album — " + pai_do_projeto, "Limpar lista"}));
    ASSERT_NE(do_projeto, nullptr);
    ASSERT_NE(da_pasta, nullptr);

    // The folder again: chosen and analysed.
    da_pasta->trigger();
    ASSERT_TRUE(
        esperar([&] { return r.mesa.arquivo_do_projeto().isEmpty() && livre_e_pronta(r.mesa); }));
    EXPECT_TRUE(r.mesa.arquivo_do_projeto().isEmpty());
    // The project again, as saved (the new analysis let go).
    r.roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    Q_EMIT m.recentes->aboutToShow();
    do_projeto = nullptr;
    for (QAction* a : m.recentes->actions())
        if (a->data().toString() == QString::fromStdString(projeto.string())) do_projeto = a;
    ASSERT_NE(do_projeto, nullptr);
    do_projeto->trigger();
    ASSERT_TRUE(
        esperar([&] { return !r.mesa.arquivo_do_projeto().isEmpty() && livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.arquivo_do_projeto(), QString::fromStdString(projeto.string()));

    // A file gone since is left out; "Limpar lista" empties the menu.
    fs::remove(projeto);
    Q_EMIT m.recentes->aboutToShow();
    for (QAction* a : m.recentes->actions()) EXPECT_NE(a->text(), QStringLiteral("Projetos"));
    m.esquecer_recentes->trigger();
    Q_EMIT m.recentes->aboutToShow();
    ASSERT_EQ(m.recentes->actions().size(), 1);
    EXPECT_FALSE(m.recentes->actions().front()->isEnabled());

    // Another desk of the same user finds the list.
    r.mesa.select_folder(demo());
    ui::MainWindow outra(nullptr, teste::lugares_em(r.lugar));
    EXPECT_EQ(outra.controlador()->recentes().pastas, QStringList{demo()});
}

}  // namespace
}  // namespace orvela
