#pragma once
// The desk's own flat icons for its questions and notices, drawn in the theme's
// colours at the screen's density, in place of the platform's bitmaps.
#include <QPixmap>

class QMessageBox;

namespace orvela::ui {

enum class Icone { pergunta, aviso, informacao, perigo };

// A round flat icon of `lado` device-independent pixels.
QPixmap icone_plano(Icone icone, int lado = 40, qreal densidade = 1.0);
// The box shows it instead of the platform's own.
void usar_icone(QMessageBox& caixa, Icone icone);

}  // namespace orvela::ui
