#include "orvela/ui/main_window.hpp"

#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include "orvela/base/recursos.hpp"

namespace orvela::ui {

namespace {

// An asset of the application.
QString asset(const char* nome) { return QString::fromStdString(caminho(nome).string()); }

}  // namespace

QString _pasta_da_mesa() { return QString::fromStdString((pasta_de_dados() / "orvela" / "ui").string()); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(PRODUCT_NAME.data(), static_cast<int>(PRODUCT_NAME.size())) +
                   QString::fromUtf8(" · Mesa de edição"));
    // A missing icon leaves the window without one.
    const QString icone = asset("icone.ico");
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    setMinimumSize(840, 540);
    resize(1366, 768);
    _load_theme();
}

void MainWindow::_load_theme() {
    // A missing or unreadable sheet leaves the desk unstyled.
    QFile arquivo(_pasta_da_mesa() + QStringLiteral("/theme.qss"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    setStyleSheet(QString::fromUtf8(arquivo.readAll()));
    arquivo.close();
}

}  // namespace orvela::ui
