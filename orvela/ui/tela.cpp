/*
 * Shrinks a window to its screen's free area, so 910 x 512 free leaves it at most 910 x 472.
 */
#include "orvela/ui/tela.hpp"

#include <QScreen>
#include <QWidget>

namespace orvela::ui {

void caber_na_tela(QWidget* janela) {
    const QScreen* tela = janela->screen();
    if (!tela) return;
    const QSize livre = tela->availableGeometry().size() - QSize(0, MOLDURA_ESTIMADA);
    // The minimum drops first, since Qt does not resize a widget below it.
    janela->setMinimumSize(janela->minimumSize().boundedTo(livre));
    if (janela->width() > livre.width() || janela->height() > livre.height())
        janela->resize(janela->size().boundedTo(livre));
}

}  // namespace orvela::ui
