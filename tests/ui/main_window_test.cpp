#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "orvela/ui/app.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/processo.hpp"

using orvela::ui::MainWindow;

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
    EXPECT_EQ(janela.top_bar->objectName(), QStringLiteral("topBar"));
    EXPECT_EQ(janela.top_bar->height(), 58);
    EXPECT_EQ(janela.project_label->text(), QStringLiteral("Novo projeto"));
    EXPECT_EQ(janela.controlador->status_message(), QStringLiteral("Escolha a pasta da sessão para começar."));
    EXPECT_EQ(janela.status_label->property("kind").toString(), QStringLiteral("idle"));
    EXPECT_EQ(janela.export_button->objectName(), QStringLiteral("primaryButton"));
    EXPECT_EQ(janela.open_project_button->accessibleName(),
              QStringLiteral("Abrir projeto Orvela - Fotolivro"));
    EXPECT_EQ(janela.property("mode").toString(), QStringLiteral("prova"));
    for (const char* nome : {"appRoot", "desk", "brandMark", "brandName", "statusBanner",
                             "workflowSidebar", "previewSurface", "diagnosticsPanel"})
        EXPECT_NE(janela.findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
}

TEST(MainWindow, SoAbrirProjetoEEscolherPastaComecamHabilitados) {
    MainWindow janela;
    EXPECT_TRUE(janela.open_project_button->isEnabled());
    EXPECT_TRUE(janela.sidebar->folder_button->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{
             janela.save_button, janela.export_button, janela.sidebar->analyze_button,
             janela.preview_grid->regenerate_button, janela.preview_grid->undo_button,
             janela.sidebar->cover_button, janela.sidebar->crop_button,
             janela.sidebar->page_background, janela.sidebar->photo_shadow})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " "
                                     << w->property("text").toString().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{
             janela.sidebar->proof_radio, janela.sidebar->book_radio, janela.sidebar->cover_style,
             janela.sidebar->title_edit, janela.sidebar->studio_edit, janela.sidebar->site_edit,
             janela.sidebar->logo_choose_button})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
}

TEST(MainWindow, DiagnosticoApareceAPartirDe1180Pixels) {
    MainWindow janela;
    janela.show();
    QTest::qWait(10);
    EXPECT_TRUE(janela.diagnostics->isVisible());  // shown at 1366 x 768
    const std::vector<std::pair<int, bool>> casos{{1179, false}, {1180, true}, {900, false}, {1920, true}};
    for (const auto& [largura, visivel] : casos) {
        janela.resize(largura, 768);
        QTest::qWait(10);
        EXPECT_EQ(janela.diagnostics->isVisible(), visivel) << largura;
    }
}

TEST(MainWindow, StatusLongoEReticenciadoComOTextoCompletoNaDica) {
    MainWindow janela;
    janela.show();
    QTest::qWait(10);
    const QString longo = QString(QStringLiteral("Não foi possível concluir: ")).repeated(20);
    janela.controlador->set_status(longo, QStringLiteral("error"));
    EXPECT_TRUE(janela.status_label->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(janela.status_label->toolTip(), longo);
    EXPECT_EQ(janela.status_label->property("kind").toString(), QStringLiteral("error"));
    janela.controlador->set_status(QStringLiteral("Prévia pronta para revisão."), QStringLiteral("success"));
    EXPECT_EQ(janela.status_label->text(), QStringLiteral("Prévia pronta para revisão."));
    EXPECT_TRUE(janela.status_label->toolTip().isEmpty());
}

TEST(MainWindow, PrincipalComAplicacaoExistenteMostraJanelaERetornaJa) {
    char nome[] = "orvela";
    char* argv[] = {nome, nullptr};
    EXPECT_EQ(orvela::principal(1, argv), 0);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Orvela - Fotolivro"));
    EXPECT_EQ(QApplication::organizationName(), QStringLiteral("Tessela"));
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
        EXPECT_TRUE(processo.status == 0 || processo.status == 1) << argumentos << ": " << processo.status;
        EXPECT_EQ(processo.erro.find("qt."), std::string::npos) << processo.erro;
        EXPECT_EQ(processo.erro.find("QApplication"), std::string::npos) << processo.erro;
    }
}
