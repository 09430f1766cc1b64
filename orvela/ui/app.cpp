#include "orvela/ui/app.hpp"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <memory>

#include "orvela/base/recursos.hpp"
#include "orvela/ui/main_window.hpp"

namespace orvela {

int principal(int argc, char** argv, const std::string& abrir) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    // An application object that already exists (a host, a test) is used as it is,
    // and its owner runs the event loop.
    const bool ja_existia = QApplication::instance() != nullptr;
    std::unique_ptr<QApplication> proprio;
    if (!ja_existia) proprio = std::make_unique<QApplication>(argc, argv);

    QApplication::setApplicationName(
        QString::fromUtf8(PRODUCT_NAME.data(), static_cast<int>(PRODUCT_NAME.size())));
    QApplication::setOrganizationName(QStringLiteral("Tessela"));

    // The window deletes itself when closed, so it outlives this call when the
    // loop belongs to someone else.
    QPointer<ui::MainWindow> janela = new ui::MainWindow();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->ajustar_a_tela();
    janela->show();
    ui::ControladorMesa* mesa = janela->controlador;
    // Work a killed desk left unsaved comes first; recovered, it is what opens.
    const bool recuperado = mesa->oferecer_recuperacao();
    if (!abrir.empty() && !recuperado) {
        const QString caminho = QString::fromStdString(abrir);
        const QFileInfo info(caminho);
        if (info.isDir()) {
            mesa->select_folder(caminho);
            mesa->request_analysis();
        } else if (info.isFile()) {
            mesa->open_project(caminho);
        } else {
            mesa->apply_failure(QStringLiteral("caminho não encontrado: ") + caminho);
        }
    }
    if (!proprio) return 0;

    const int status = proprio->exec();
    delete janela.data();
    return status;
}

}  // namespace orvela
