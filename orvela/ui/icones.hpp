#pragma once
// The desk's own flat icons for its questions and notices, drawn in the theme's
// colours at the screen's density, in place of the platform's bitmaps; and the
// desk's style, which gives the file dialogs' tool buttons, folders, files and
// places flat line icons in the theme's greys.
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <map>

class QMessageBox;

namespace orvela::ui {

enum class Icone { pergunta, aviso, informacao, perigo };

// A round flat icon of `lado` device-independent pixels.
QPixmap icone_plano(Icone icone, int lado = 40, qreal densidade = 1.0);
// The box shows it instead of the platform's own.
void usar_icone(QMessageBox& caixa, Icone icone);

class EstiloDaMesa : public QProxyStyle {
    Q_OBJECT

public:
    EstiloDaMesa();
    QIcon standardIcon(StandardPixmap icone, const QStyleOption* opcao = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable std::map<StandardPixmap, QIcon> feitos_;  // on the interface thread only
};

// Installs the desk's style on the application (which owns it), once; the desk,
// its tests and its tools call it before their first window.
void instalar_estilo_da_mesa();

}  // namespace orvela::ui
