#pragma once
// The large view: one page of the grid at the size of the window, over the desk.
// ←/→ (or Page Up/Down) walk the pages, Esc or Space closes it; a click anywhere
// closes it too. It shows the grid's own page images, so it follows every new
// preview while it is open.
#include <QWidget>

namespace orvela::ui {

class PreviewGrid;

class VistaAmpliada : public QWidget {
    Q_OBJECT

public:
    // Covers `janela` (the grid's window) and follows its size.
    VistaAmpliada(PreviewGrid* grade, QWidget* janela);

    // Shows the grid's entry `indice` (0 is the cover when there is one).
    void mostrar(int indice);
    int indice() const { return indice_; }
    int page_number() const;
    // "Capa" or "Página 3 de 12".
    QString legenda() const;

Q_SIGNALS:
    // Closed on the page it showed last.
    void fechada(int page_number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fechar();

    PreviewGrid* grade_;
    int indice_ = 0;
};

}  // namespace orvela::ui
