#include "orvela/ui/rotulo.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace orvela::ui {

RotuloReticenciado::RotuloReticenciado(const QString& texto, QWidget* pai) : QLabel(texto, pai) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize RotuloReticenciado::minimumSizeHint() const {
    // Room for the ellipsis and a letter or two; the rest is given up first.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Mm…")),
            QLabel::minimumSizeHint().height()};
}

void RotuloReticenciado::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const QRect area = contentsRect();
    const QString visivel = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&pintor, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          visivel, foregroundRole());
    // Painted after every change of text or width, so the tooltip follows both.
    const QString dica = visivel == text() ? QString() : text();
    if (toolTip() != dica) setToolTip(dica);
}

}  // namespace orvela::ui
