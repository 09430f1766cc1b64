#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "orvela/ui/app.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/menus.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/processo.hpp"
#include "tests/ui/filhos.hpp"
#include "tests/ui/mesa_apoio.hpp"

using orvela::ui::MainWindow;
namespace fs = std::filesystem;

// The window is never shown here, so whatever is checked must already be in place when the
// constructor returns.
TEST(MainWindow, PropriedadesDaJanela) {
    MainWindow janela;
    EXPECT_EQ(janela.objectName(), QStringLiteral("mainWindow"));
    EXPECT_EQ(janela.windowTitle(), QString::fromUtf8("Orvela - Fotolivro · Mesa de edição"));
    EXPECT_EQ(janela.minimumSize(), QSize(840, 540));
    EXPECT_EQ(janela.size(), QSize(1366, 768));
    EXPECT_EQ(MainWindow::DIAGNOSTICS_BREAKPOINT, 1180);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_FALSE(janela.styleSheet().isEmpty());  // theme.qss is read at construction
    EXPECT_FALSE(janela.styleSheet().contains(QStringLiteral("url(seta")));  // images resolved
    EXPECT_EQ(filho<QFrame>(janela, "topBar")->objectName(), QStringLiteral("topBar"));
    EXPECT_EQ(filho<QFrame>(janela, "topBar")->height(), 58);
    EXPECT_EQ(filho<QLabel>(janela, "projectLabel")->text(), QStringLiteral("Novo projeto"));
    EXPECT_EQ(janela.controlador()->status_message(),
              QStringLiteral("Escolha a pasta da sessão para começar."));
    EXPECT_EQ(filho<QLabel>(janela, "statusBanner")->property("kind").toString(),
              QStringLiteral("idle"));
    EXPECT_EQ(filho<QPushButton>(janela, "exportButton")->property("papel").toString(),
              QStringLiteral("primaryButton"));
    EXPECT_EQ(filho<QPushButton>(janela, "openProjectButton")->accessibleName(),
              QStringLiteral("Abrir projeto Orvela - Fotolivro"));
    EXPECT_EQ(janela.property("mode").toString(), QStringLiteral("prova"));
    for (const char* nome : {"appRoot", "desk", "brandMark", "brandName", "statusBanner",
                             "workflowSidebar", "previewSurface", "diagnosticsPanel"})
        EXPECT_NE(janela.findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
}

TEST(MainWindow, SoAbrirProjetoEEscolherPastaComecamHabilitados) {
    MainWindow janela;
    EXPECT_TRUE(filho<QPushButton>(janela, "openProjectButton")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(janela.sidebar(), "folderButton")->isEnabled());
    // The element type is spelled out so that buttons, a combo box and a check box can share one
    // list as QWidget pointers. The two grid buttons come from findChild, which returns null for
    // an unknown name, so renaming either one would crash the loop rather than fail an
    // expectation.
    for (QWidget* w : std::initializer_list<QWidget*>{
             filho<QPushButton>(janela, "saveButton"), filho<QPushButton>(janela, "exportButton"),
             filho<QPushButton>(janela.sidebar(), "analyzeButton"),
             janela.preview_grid()->findChild<QPushButton*>(QStringLiteral("regenerateButton")),
             janela.preview_grid()->findChild<QPushButton*>(QStringLiteral("undoButton")),
             filho<QPushButton>(janela.sidebar(), "coverButton"),
             filho<QPushButton>(janela.sidebar(), "cropButton"),
             filho<QComboBox>(janela.sidebar(), "backgroundCombo"),
             filho<QCheckBox>(janela.sidebar(), "shadowCheck")})
        EXPECT_FALSE(w->isEnabled())
            << w->metaObject()->className() << " " << w->property("text").toString().toStdString();
    // These choices do not depend on a loaded session, so they can be made before any folder is
    // picked.
    for (QWidget* w :
         std::initializer_list<QWidget*>{filho<QRadioButton>(janela.sidebar(), "proofRadio"),
                                         filho<QRadioButton>(janela.sidebar(), "bookRadio"),
                                         filho<QComboBox>(janela.sidebar(), "coverStyleCombo"),
                                         filho<QLineEdit>(janela.sidebar(), "titleEdit"),
                                         filho<QLineEdit>(janela.sidebar(), "studioEdit"),
                                         filho<QLineEdit>(janela.sidebar(), "siteEdit"),
                                         filho<QPushButton>(janela.sidebar(), "logoChooseButton")})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
}

TEST(MainWindow, PaineisLateraisComSuasLargurasEDivisoresMoveis) {
    MainWindow janela;
    janela.show();
    // Widths are settled by the layout once the window is shown; the short wait lets those events
    // run before anything is measured.
    QTest::qWait(10);
    EXPECT_EQ(janela.sidebar()->width(), orvela::ui::WorkflowSidebar::WIDTH);
    EXPECT_EQ(janela.diagnostics()->width(), orvela::ui::DiagnosticsPanel::WIDTH);
    // The three sizes add up to 1280 in a window 1366 wide. The sidebar must still get exactly
    // 380, so the surplus has to go to the other panels.
    filho<QSplitter>(janela, "deskSplitter")->setSizes({380, 600, 300});
    EXPECT_EQ(janela.sidebar()->width(), 380);
    // Never narrower than designed.
    filho<QSplitter>(janela, "deskSplitter")->setSizes({100, 1000, 100});
    // Asking for 100 on each side gives WIDTH back, so WIDTH is the lower limit of both panels as
    // well as their starting width.
    EXPECT_EQ(janela.sidebar()->width(), orvela::ui::WorkflowSidebar::WIDTH);
    EXPECT_EQ(janela.diagnostics()->width(), orvela::ui::DiagnosticsPanel::WIDTH);
}

// Narrower, the diagnostics become a tab beside the sidebar's: still one click away.
TEST(MainWindow, DiagnosticoAoLadoAPartirDe1180PixelsENumaAbaAbaixo) {
    MainWindow janela;
    janela.show();
    QTest::qWait(10);
    EXPECT_TRUE(janela.diagnostics()->isVisible());  // shown at 1366 x 768
    // The order matters: starting from 1366, each width crosses the 1180 breakpoint again (down to
    // 1179, up to 1180, down to 900, up to 1920), so the panel is moved out and back twice in the
    // same window.
    const std::vector<std::pair<int, bool>> casos{
        {1179, false}, {1180, true}, {900, false}, {1920, true}};
    for (const auto& [largura, ao_lado] : casos) {
        janela.resize(largura, 768);
        QTest::qWait(10);
        EXPECT_EQ(janela.diagnostics()->isVisible(), ao_lado) << largura;
        EXPECT_EQ(filho<QTabWidget>(janela, "sidePanels")->count(), ao_lado ? 1 : 2) << largura;
        EXPECT_TRUE(janela.sidebar()->isVisible()) << largura;
        if (ao_lado) continue;
        // The new tab opens behind the sidebar's, which is why the panel counted as not visible
        // above. It has to be brought forward for the visibility check further down to hold.
        filho<QTabWidget>(janela, "sidePanels")->setCurrentIndex(1);
        EXPECT_EQ(filho<QTabWidget>(janela, "sidePanels")->tabText(1),
                  QString::fromUtf8("Diagnóstico"));
        // Unreadable files and photographs too small for print are counted on the tab.
        janela.diagnostics()->set_plan({}, 2,
                                       {{"IMG_0101.JPG", "corrompido"}, {"IMG_0102.JPG", "vazio"}});
        janela.diagnostics()->set_resolution_warnings({{"/s/IMG_0001.JPG", "IMG_0001", 96, 2}});
        // Two unreadable files plus one low-resolution photograph make 3.
        EXPECT_EQ(filho<QTabWidget>(janela, "sidePanels")->tabText(1),
                  QString::fromUtf8("Diagnóstico (3)"));
        // Both sources are emptied, because the count is their sum. At zero the tab goes back to
        // its bare title instead of showing a 0.
        janela.diagnostics()->set_plan({});
        janela.diagnostics()->set_resolution_warnings({});
        EXPECT_EQ(filho<QTabWidget>(janela, "sidePanels")->tabText(1),
                  QString::fromUtf8("Diagnóstico"));
        EXPECT_TRUE(janela.diagnostics()->isVisible()) << largura;
        // Puts the sidebar in front again before the next resize, since the loop expects it to be
        // visible at every width.
        filho<QTabWidget>(janela, "sidePanels")->setCurrentIndex(0);
    }
}

// 1366 x 768 at 150 % offers 910 x 512 points; the offscreen screen, 800 x 600, is
// narrower still. The window's least size fits it, and so do the panels' own:
// none is squeezed under what it needs, none pushed out of the window.
TEST(MainWindow, CabeNumaTelaPequenaSemApertarNenhumPainel) {
    MainWindow janela;
    janela.ajustar_a_tela();
    const QSize livre = janela.screen()->availableGeometry().size();
    // The window starts with a minimum of 840 x 540, wider than an 800-pixel screen, so on that
    // screen this holds only if ajustar_a_tela has lowered the minimum width.
    EXPECT_LE(janela.minimumSize().width(), livre.width());
    EXPECT_LT(janela.minimumSize().height(), livre.height());
    janela.show();
    // Leaves any maximised state, in which the resize below would not decide the real size. The
    // ASSERT after the wait confirms that the window is at its minimum before the panels are
    // measured.
    janela.showNormal();
    janela.resize(janela.minimumSize());
    QTest::qWait(10);
    ASSERT_EQ(janela.size(), janela.minimumSize());
    // What the panels need now (the window's own hint keeps the wider start's).
    const QSize mesa = filho<QSplitter>(janela, "deskSplitter")->minimumSizeHint();
    // The top bar and the desk are stacked, so the wider of the two sets the width needed, while
    // their heights add up together with the menu bar's.
    EXPECT_LE(std::max(mesa.width(), filho<QFrame>(janela, "topBar")->minimumSizeHint().width()),
              janela.width());
    EXPECT_LE(
        janela.menuBar()->height() + filho<QFrame>(janela, "topBar")->height() + mesa.height(),
        janela.height());
    const QRect dentro = janela.rect();
    // A panel's own geometry is relative to its parent, so its corner is mapped to window
    // coordinates first. The whole rectangle must lie inside, not just the corner.
    for (QWidget* painel : std::initializer_list<QWidget*>{filho<QTabWidget>(janela, "sidePanels"),
                                                           janela.preview_grid()})
        EXPECT_TRUE(dentro.contains(QRect(painel->mapTo(&janela, QPoint(0, 0)), painel->size())))
            << painel->objectName().toStdString();
}

TEST(MainWindow, StatusLongoEReticenciadoComOTextoCompletoNaDica) {
    MainWindow janela;
    janela.show();
    QTest::qWait(10);
    // Twenty copies of a 27-character phrase make 540 characters, far more than the banner can
    // show on one line.
    const QString longo = QString(QStringLiteral("Não foi possível concluir: ")).repeated(20);
    janela.controlador()->set_status(longo, QStringLiteral("error"));
    EXPECT_TRUE(filho<QLabel>(janela, "statusBanner")->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(filho<QLabel>(janela, "statusBanner")->toolTip(), longo);
    EXPECT_EQ(filho<QLabel>(janela, "statusBanner")->property("kind").toString(),
              QStringLiteral("error"));
    // A short text fits whole, so the tooltip must be cleared as well; otherwise it would go on
    // showing the earlier error.
    janela.controlador()->set_status(QStringLiteral("Prévia pronta para revisão."),
                                     QStringLiteral("success"));
    EXPECT_EQ(filho<QLabel>(janela, "statusBanner")->text(),
              QStringLiteral("Prévia pronta para revisão."));
    EXPECT_TRUE(filho<QLabel>(janela, "statusBanner")->toolTip().isEmpty());
}

TEST(MainWindow, PrincipalComAplicacaoExistenteMostraJanelaERetornaJa) {
    char nome[] = "orvela";
    char* argv[] = {nome, nullptr};
    // With a QApplication already running, principal returns 0 straight away instead of blocking
    // in an event loop, which is what lets the test carry on.
    EXPECT_EQ(orvela::principal(1, argv), 0);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Orvela - Fotolivro"));
    EXPECT_EQ(QApplication::organizationName(), QStringLiteral("Tessela"));
    // principal hands back no pointer, so the window it opened is searched for among the top-level
    // widgets. The visibility check skips windows that exist but were never shown.
    MainWindow* mostrada = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* j = qobject_cast<MainWindow*>(w); j && j->isVisible()) mostrada = j;
    ASSERT_NE(mostrada, nullptr);
    mostrada->close();  // deletes itself
    QApplication::processEvents();
}

// The real program with an argument, without any display: starting Qt there would
// abort for want of a platform, so a clean exit proves the command line never
// creates the application object.
TEST(LinhaDeComando, NuncaCriaAAplicacaoQt) {
    orvela::teste::PastaTemporaria pasta;
    for (const char* argumentos : {"-h", "/pasta/que/nao/existe"}) {
        const auto processo = orvela::teste::rodar_orvela(argumentos, pasta.caminho());
        // Asking for help and naming a folder that does not exist may end differently, so either
        // ordinary exit status is accepted.
        EXPECT_TRUE(processo.status == 0 || processo.status == 1)
            << argumentos << ": " << processo.status;
        // Qt's platform plugin messages carry a category such as "qt.qpa.plugin", so any trace of
        // "qt." in the error output would mean that Qt had been started.
        EXPECT_EQ(processo.erro.find("qt."), std::string::npos) << processo.erro;
        EXPECT_EQ(processo.erro.find("QApplication"), std::string::npos) << processo.erro;
    }
}

namespace orvela {
namespace {

using teste::demo;
using teste::esperar;
using teste::JanelaRapida;

// Condition for esperar: there is a preview and no work is running, so the next step acts on a
// settled controller.
bool livre_e_pronta(const ui::ControladorMesa& m) { return m.preview_ready() && !m.is_busy(); }

// A drop of `caminhos` (local files or folders) on `alvo`; true when it was taken.
bool soltar(QWidget* alvo, const QStringList& caminhos) {
    QMimeData dados;
    QList<QUrl> urls;
    for (const QString& c : caminhos) urls << QUrl::fromLocalFile(c);
    dados.setUrls(urls);
    // Qt offers a drag to a widget first and delivers the drop only if the offer was accepted.
    // sendEvent skips that protocol, so it is repeated here by hand: a refused enter event ends
    // the function before any drop is sent.
    QDragEnterEvent entrada(QPoint(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alvo, &entrada);
    if (!entrada.isAccepted()) return false;
    QDropEvent soltura(QPointF(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alvo, &soltura);
    QTest::qWait(20);  // the desk opens it once the drop has ended
    // This tells only that the drop was taken, not that loading has finished, so callers still
    // wait for the controller.
    return soltura.isAccepted();
}

// Follows one window through a folder drop, a save, an unsaved edit and two drops of the saved
// project, the first cancelled and the second confirmed.
TEST(Arrastar, PastaEProjetoSoltosAbremComAPerguntaDoNaoSalvo) {
    JanelaRapida r;
    r.janela.show();
    // Only one folder, or one project file, is taken.
    EXPECT_FALSE(soltar(&r.janela, {demo() + QStringLiteral("/IMG_0001.JPG")}));
    EXPECT_FALSE(soltar(&r.janela, {demo(), demo()}));

    // A folder dropped on the title field opens, and the field keeps its text.
    ASSERT_TRUE(soltar(filho<QLineEdit>(r.janela.sidebar(), "titleEdit"), {demo()}));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.folder_path(), demo());
    // Had the field handled the drop itself, its text would have changed.
    EXPECT_EQ(filho<QLineEdit>(r.janela.sidebar(), "titleEdit")->text(),
              QStringLiteral("ensaio-demo"));

    const QString projeto = QString::fromStdString((r.lugar / "album.tessela.json").string());
    // Saved before the title is edited, so the file holds "ensaio-demo" while memory holds "Ana e
    // João". That difference is what shows later whether the project was really reloaded.
    ASSERT_TRUE(r.mesa.save_project(projeto));
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana e João")}}, false);
    ASSERT_TRUE(r.mesa.modificado());

    // Unsaved work: "Cancelar" keeps everything as it is.
    r.roteiro.respostas = {ui::Interlocutor::Resposta::cancelar};
    // The drop counts as taken even though the answer is cancelar: the question comes after
    // acceptance and decides only whether the project is opened.
    ASSERT_TRUE(soltar(&r.janela, {projeto}));
    EXPECT_EQ(r.roteiro.acoes_perguntadas, QStringList{QStringLiteral("abrir outro projeto")});
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "Ana e João");

    // Same drop, other answer: the edit is thrown away, the title read from the file returns and
    // nothing is left unsaved.
    r.roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    ASSERT_TRUE(soltar(&r.janela, {projeto}));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.arquivo_do_projeto(), projeto);
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "ensaio-demo");
    EXPECT_FALSE(r.mesa.modificado());
}

// The offscreen screen is 800 x 600: the sizes here fit it.
TEST(Disposicao, TamanhoEDivisoresVoltamNaProximaJanela) {
    teste::PastaTemporaria lugar;
    // All three windows below share these places, which is how one finds what an earlier one
    // remembered.
    const ui::LugaresDaMesa lugares = teste::lugares_em(lugar);
    QList<int> divisores;
    {
        MainWindow janela(nullptr, lugares);
        EXPECT_FALSE(janela.restaurar_disposicao());  // nothing remembered yet
        janela.show();
        janela.resize(800, 556);
        QTest::qWait(10);
        // At 800 pixels the window is below the 1180 breakpoint, so the diagnostics sit in a tab
        // and the third slot gets 0. The sizes are read back because the splitter may adjust what
        // it is given, and the next window must match the real values.
        filho<QSplitter>(janela, "deskSplitter")->setSizes({300, 496, 0});
        divisores = filho<QSplitter>(janela, "deskSplitter")->sizes();
        janela.faixa()->set_ordem(ui::FaixaDeFotos::Ordem::captura);
        janela.faixa()->set_tamanho(140);
        janela.faixa()->set_filtro(ui::FaixaDeFotos::Filtro::rejeitadas);
        // The close has to succeed before the next window reads the same preferences.
        ASSERT_TRUE(janela.close());
    }
    {
        MainWindow outra(nullptr, lugares);
        ASSERT_TRUE(outra.restaurar_disposicao());
        outra.show();
        QTest::qWait(10);
        EXPECT_EQ(outra.size(), QSize(800, 556));
        EXPECT_EQ(filho<QSplitter>(outra, "deskSplitter")->sizes(), divisores);
        // The strip's order and size come back; its filter starts at every photograph.
        const ui::FaixaDeFotos::Leitura faixa = outra.faixa()->leitura();
        EXPECT_EQ(faixa.ordem, ui::FaixaDeFotos::Ordem::captura);
        EXPECT_EQ(faixa.tamanho, 140);
        EXPECT_EQ(faixa.filtro, ui::FaixaDeFotos::Filtro::todas);
    }
    // Left on a larger screen: held to this one.
    ui::lembrar(QStringLiteral("janela/tamanho"), QSize(2560, 1440), lugares.preferencias);
    MainWindow menor(nullptr, lugares);
    ASSERT_TRUE(menor.restaurar_disposicao());
    // The remembered 2560 x 1440 exceeds the screen both ways. The width must come down to exactly
    // the available width, while the height only has to stay within it.
    EXPECT_LE(menor.height(), menor.screen()->availableGeometry().height());
    EXPECT_EQ(menor.width(), menor.screen()->availableGeometry().width());
}

TEST(Traducao, BotoesPadraoDoQtEmPortugues) {
    const auto texto_de_cancelar = [] {
        QDialogButtonBox caixa(QDialogButtonBox::Cancel);
        // Button texts may carry an ampersand marking the keyboard shortcut; it is removed so that
        // only the word is compared.
        return caixa.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    };
    // Without Qt's translations the desk still works, in Qt's own words.
    teste::PastaTemporaria vazia;
    EXPECT_FALSE(instalar_traducoes(QString::fromStdString(vazia.caminho().string())));
    // Checked before the successful install, because translators act on the whole application and
    // the English word would no longer appear afterwards.
    EXPECT_EQ(texto_de_cancelar(), QStringLiteral("Cancel"));
    ASSERT_TRUE(instalar_traducoes()) << "qt6-translations-l10n não está instalado";
    EXPECT_EQ(texto_de_cancelar(), QStringLiteral("Cancelar"));
    MainWindow janela;  // builds with them
}

// Receives the addresses the desk asks the system to open, instead of a viewer.
class Abertos : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name, given as a string, so the class needs Q_OBJECT
    // and a rename must be repeated where the handler is set.
    void abrir(const QUrl& url) { urls << url; }
};

TEST(DepoisDeExportar, AbrirPDFEMostrarNaPastaSemAbrirNenhumPrograma) {
    JanelaRapida r;
    Abertos abertos;
    // The handler applies to the whole process, so it is taken off again once the last opening has
    // been checked.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abertos, "abrir");
    const fs::path pdf = r.lugar / "saida" / "album.pdf";
    // Stands in for the real export: it writes a tiny file, because the later steps depend on the
    // PDF being there, and reports fixed totals. The folder is created first since ofstream does
    // not create missing directories.
    r.mesa.operacoes.exportacao = [&](const Config& c, const BookPlan&, const Progresso&,
                                      const Cancelar&) {
        fs::create_directories(fs::path(c.saida).parent_path());
        std::ofstream(c.saida) << "%PDF-1.7";
        return Resultado{.saida = c.saida, .fotos = 11, .paginas = 6};
    };
    r.ate_a_previa();
    // isHidden reads the widget's own flag, so it gives a useful answer whether or not the window
    // is on screen, unlike isVisible.
    EXPECT_TRUE(filho<QWidget>(r.janela.sidebar(), "exportPanel")->isHidden());
    EXPECT_FALSE(r.janela.menus()->abrir_pdf->isEnabled());
    r.mesa.request_export(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_FALSE(filho<QWidget>(r.janela.sidebar(), "exportPanel")->isHidden());
    EXPECT_TRUE(r.janela.menus()->abrir_pdf->isEnabled());

    filho<QPushButton>(r.janela.sidebar(), "openPdfButton")->click();
    filho<QPushButton>(r.janela.sidebar(), "showFolderButton")->click();
    EXPECT_EQ(
        abertos.urls,
        (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(pdf.string())),
                     QUrl::fromLocalFile(QString::fromStdString((r.lugar / "saida").string()))}));

    // Moved away since: told, nothing opened.
    fs::remove(pdf);
    r.janela.menus()->abrir_pdf->trigger();
    // Still the two addresses from the clicks above. Triggering a disabled action does nothing, so
    // the error status also shows that the action stayed enabled and noticed the missing file when
    // used.
    EXPECT_EQ(abertos.urls.size(), 2);
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // Another folder has no PDF of its own yet.
    r.roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    ASSERT_TRUE(r.mesa.select_folder(demo()));
    // Checked without waiting for the new session to load: the panel must go as soon as the folder
    // is accepted.
    EXPECT_TRUE(filho<QWidget>(r.janela.sidebar(), "exportPanel")->isHidden());
}

// The photographs an export placed below print resolution are listed in the
// diagnostics and marked on their pages while the plan and quality are those exported.
TEST(DepoisDeExportar, ResolucaoBaixaNoDiagnosticoENosCartoesAteOPlanoOuAQualidadeMudar) {
    JanelaRapida r;
    r.ate_a_previa();
    // A copy, not a reference: pagina points into it and must stay valid after the controller
    // replaces its plan, and the old plan is compared with the new one at the end.
    const BookPlan plano = r.mesa.project_state()->plan;
    ASSERT_GE(plano.pages.size(), 2u);
    const PagePlan& pagina = plano.pages[1];
    r.mesa.operacoes.exportacao = [&](const Config& c, const BookPlan&, const Progresso&,
                                      const Cancelar&) {
        std::ofstream(c.saida) << "%PDF-1.7";
        return Resultado{.saida = c.saida,
                         .resolucao = {{pagina.photo_ids.front(), "IMG_0002", 97, pagina.number,
                                        pagina.number + 1, 150}}};
    };
    // An ASSERT inside a lambda leaves only the lambda, so a timeout here is recorded as a failure
    // but does not stop the test.
    const auto exportar = [&] {
        r.mesa.request_export(QString::fromStdString((r.lugar / "album.pdf").string()));
        ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    };
    exportar();
    const ui::DiagnosticsPanel& diagnostico = *r.janela.diagnostics();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    EXPECT_TRUE(diagnostico.leitura().resolucao_visivel);
    // The warning carries two page values: pagina.number, which matches the card, and that number
    // plus one, which the text shows. For a page numbered 1, the line reads "IMG_0002: 97 ppi na
    // página 2 (abaixo de 150)".
    EXPECT_TRUE(diagnostico.leitura().resolucao.contains(
        QStringLiteral("IMG_0002: 97 ppi na página %1 (abaixo de 150)").arg(pagina.number + 1)));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("warning"));
    const auto marcadas = [&] {
        std::vector<int> paginas;
        // Every page of the current plan is asked, so a mark on a wrong card would show up too.
        for (const PagePlan& p : r.mesa.project_state()->plan.pages)
            if (grade.card(p.number)->low_resolution()) paginas.push_back(p.number);
        return paginas;
    };
    EXPECT_EQ(marcadas(), std::vector<int>{pagina.number});
    // A mark kept only in the old cards would be lost here, so it must be applied again to the new
    // ones.
    grade.set_zoom(grade.zoom() + 10);  // the cards are made again
    EXPECT_EQ(marcadas(), std::vector<int>{pagina.number});

    r.mesa.set_bleed(3.0);  // no page changes
    EXPECT_TRUE(diagnostico.leitura().resolucao_visivel);
    // Quality affects the resolution of the exported photographs, so the earlier warnings no
    // longer apply and disappear at once, without a new export.
    r.mesa.set_quality(NivelQualidade::alta);
    EXPECT_FALSE(diagnostico.leitura().resolucao_visivel);
    EXPECT_TRUE(marcadas().empty());

    // Exporting again at the new quality brings the marks back, so the regeneration below starts
    // with something to clear.
    exportar();
    EXPECT_EQ(marcadas(), std::vector<int>{pagina.number});
    r.mesa.request_regeneration();
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    // If regeneration gave the same plan, the warnings could rightly remain, so the two checks
    // below make sense only once the plan differs.
    ASSERT_NE(r.mesa.project_state()->plan, plano);
    EXPECT_FALSE(diagnostico.leitura().resolucao_visivel);
    EXPECT_TRUE(marcadas().empty());
}

}  // namespace
}  // namespace orvela

#include "main_window_test.moc"
