#pragma once
// A one-line label that yields its width: when the panel narrows, it ends in "…"
// instead of being cut in the middle of a word, and text() keeps the whole text
// (shown in full in its tooltip while it is shortened).
#include <QLabel>

namespace orvela::ui {

class RotuloReticenciado : public QLabel {
public:
    explicit RotuloReticenciado(const QString& texto, QWidget* pai = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
};

}  // namespace orvela::ui
