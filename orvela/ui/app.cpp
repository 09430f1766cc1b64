#include "orvela/ui/app.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <memory>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/ui/icones.hpp"
#include "orvela/ui/main_window.hpp"

namespace orvela {

bool instalar_traducoes(const QString& pasta) {
    // Kept here: the application only holds a pointer to it.
    static std::unique_ptr<QTranslator> instalada;
    const QString origem =
        pasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : pasta;
    const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(portugues);
    auto traducao = std::make_unique<QTranslator>();
    const bool carregada =
        traducao->load(portugues, QStringLiteral("qtbase"), QStringLiteral("_"), origem);
    if (instalada) {
        QCoreApplication::removeTranslator(instalada.get());
        instalada.reset();
    }
    if (!carregada || !QCoreApplication::installTranslator(traducao.get())) return false;
    instalada = std::move(traducao);
    return true;
}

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
    // Without Qt's translations the desk still works, in Qt's English.
    instalar_traducoes();
    ui::instalar_estilo_da_mesa();

    // The window deletes itself when closed, so it outlives this call when the
    // loop belongs to someone else.
    QPointer<ui::MainWindow> janela = new ui::MainWindow();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    // The size the photographer left it at; the first time, one that fits the screen.
    if (!janela->restaurar_disposicao()) janela->ajustar_a_tela();
    janela->show();
    ui::ControladorMesa* mesa = janela->controlador();
    // Work a killed desk left unsaved comes first; recovered, it is what opens.
    const bool recuperado = mesa->oferecer_recuperacao();
    if (!abrir.empty() && !recuperado) mesa->abrir(QString::fromStdString(abrir));
    if (!proprio) return 0;

    const int status = proprio->exec();
    delete janela.data();
    return status;
}

}  // namespace orvela
