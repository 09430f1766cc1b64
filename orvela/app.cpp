/*
 * Shows one empty titled window and returns the status of Qt's event loop when it ends.
 */
#include "orvela/app.hpp"

#include <QApplication>
#include <QMainWindow>

namespace orvela {

int principal(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QString::fromUtf8("Orvela - Fotolivro"));
    janela.show();
    return app.exec();
}

}  // namespace orvela
