#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "orvela/ui/app.hpp"
#include "orvela/ui/main_window.hpp"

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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
