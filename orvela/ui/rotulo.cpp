#include "orvela/ui/rotulo.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace orvela::ui {

RotuloReticenciado::RotuloReticenciado(const QString& texto, QWidget* pai, Qt::TextElideMode corte)
    : QLabel(texto, pai), corte_(corte) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize RotuloReticenciado::minimumSizeHint() const {
    // Room for the ellipsis and a letter or two; the rest is given up first. One
    // line high even while empty, so a panel measured before its text keeps room.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Mm…")), altura_de_uma_linha()};
}

QSize RotuloReticenciado::sizeHint() const {
    return {QLabel::sizeHint().width(), altura_de_uma_linha()};
}

int RotuloReticenciado::altura_de_uma_linha() const {
    const QMargins m = contentsMargins();
    return std::max(QLabel::minimumSizeHint().height(),
                    fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
}

void RotuloReticenciado::set_dica(const QString& dica) {
    dica_ = dica;
    setToolTip(dica);
    update();
}

void RotuloReticenciado::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const QRect area = contentsRect();
    const QString visivel = fontMetrics().elidedText(text(), corte_, area.width());
    style()->drawItemText(&pintor, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          visivel, foregroundRole());
    // Painted after every change of text or width, so the tooltip follows both.
    const QString dica = !dica_.isEmpty() ? dica_ : visivel == text() ? QString() : text();
    if (toolTip() != dica) setToolTip(dica);
}

}  // namespace orvela::ui
