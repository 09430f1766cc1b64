#pragma once
// A one-line label that yields its width: when the panel narrows, it ends in "…"
// instead of being cut in the middle of a word (a path gives up its middle, so its
// file name stays), and text() keeps the whole text (shown in full in its tooltip
// while it is shortened).
#include <QLabel>

namespace orvela::ui {

class RotuloReticenciado : public QLabel {
public:
    explicit RotuloReticenciado(const QString& texto, QWidget* pai = nullptr,
                                Qt::TextElideMode corte = Qt::ElideRight);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // A tooltip of its own (a path's whole form), shown whether or not the text is
    // shortened; empty gives the tooltip back to the shortening.
    void set_dica(const QString& dica);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    int altura_de_uma_linha() const;
    Qt::TextElideMode corte_;
    QString dica_;
};

}  // namespace orvela::ui
