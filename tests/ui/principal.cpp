// The desk's tests run with a QApplication on the offscreen platform. The desk's
// own files (studio settings, recovery copies) go to a folder of this run, never
// to the user's; a child run started by a test keeps the folder it was given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "orvela/ui/icones.hpp"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir lugar;
    if (qEnvironmentVariableIsEmpty("ORVELA_TESTE_FILHO")) {
        qputenv("XDG_CONFIG_HOME", (lugar.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_STATE_HOME", (lugar.path() + QStringLiteral("/estado")).toUtf8());
    }
    QApplication app(argc, argv);
    orvela::ui::instalar_estilo_da_mesa();  // as the desk starts
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
