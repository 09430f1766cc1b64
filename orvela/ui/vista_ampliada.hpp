#pragma once
// The large view: one page of the grid over the desk. The engine draws the page
// at the view's size in the background (the grid's thumbnail shows until it
// arrives), or at the size the PDF's photographs are embedded at for 1:1 (Z), where
// a drag moves the page. ←/→ (or Page Up/Down) walk the pages, Esc or Space closes
// it; a click closes it too. It follows every new preview while it is open.
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <tuple>

namespace orvela::ui {

class PreviewGrid;

class VistaAmpliada : public QWidget {
    Q_OBJECT

public:
    // The work that draws page `page_number` `width` pixels wide (`width` 0: at 1:1),
    // made on the interface thread and run off it. Empty: the view shows the
    // grid's thumbnails only.
    using Desenho = std::function<std::function<QImage()>(int page_number, int width)>;

    // Covers `janela` (the grid's window) and follows its size.
    VistaAmpliada(PreviewGrid* grade, QWidget* janela);

    void set_desenho(Desenho desenho) { desenho_ = std::move(desenho); }
    // Shows the grid's entry `indice` (0 is the cover when there is one).
    void mostrar(int indice);
    int indice() const { return indice_; }
    int page_number() const;
    // "Capa" or "Página 3 de 12".
    QString legenda() const;
    // The page drawn by the engine for the view is on show (not the thumbnail).
    bool desenhada() const { return !grande_.isNull() && atual(); }
    bool um_para_um() const { return um_para_um_; }
    void set_um_para_um(bool sim);
    QSize tamanho_desenhado() const { return grande_.size(); }

Q_SIGNALS:
    // Closed on the page it showed last.
    void fechada(int page_number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fechar();
    void pedir_desenho();
    // The drawing on show is of the page as the grid shows it now.
    bool atual() const;
    QRect area() const;

    PreviewGrid* grade_;
    Desenho desenho_;
    int indice_ = 0;
    QImage grande_;
    // What the drawing was asked for: the page, the thumbnail it stands for, its width.
    int pagina_do_grande_ = -1;
    const uchar* miniatura_do_grande_ = nullptr;
    int largura_do_grande_ = 0;
    int pedido_ = 0;
    // The drawing on its way (page, thumbnail, width), while pedido_em_curso_ is pedido_.
    int pedido_em_curso_ = 0;
    std::tuple<int, const uchar*, int> pedida_{-1, nullptr, -1};
    bool um_para_um_ = false;
    QPointF centro_{0.5, 0.5};
    QPoint arrasto_;
    bool arrastou_ = false;
};

}  // namespace orvela::ui
