#pragma once
// The photo view: one photograph of the session over the whole window, fitted to
// it or at 100 % (one pixel of the photograph on each pixel of the screen), with a
// loupe over the fitted view. The photograph is read on a worker, upright and
// colour managed as the engine reads every photograph: a reduced picture first,
// the whole one after it. ←/→ walk the photographs it was opened with, Esc goes
// back; the mark keys mark the photograph on show; Z or a click switches between
// fit and 100 % (where a drag moves the photograph), L shows the loupe. Opened
// to choose a photograph (the replace menu), Enter uses the one on show.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "orvela/projeto/marcas.hpp"

namespace orvela::ui {

class VistaDaFoto : public QWidget {
    Q_OBJECT

public:
    // Covers `janela` and follows its size.
    explicit VistaDaFoto(QWidget* janela);
    // The view's own keys for the shortcut list: what each does and its keys.
    static QList<std::pair<QString, QString>> teclas();

    // Shows `photo_id`; ←/→ walk `ordem` (it is added when missing).
    void abrir(const QString& photo_id, const QStringList& ordem);
    // Opened to choose: `rotulo` ("Usar no lugar de IMG_0003") and Enter ask for the
    // photograph on show (`escolhida`); empty: a view only.
    void set_escolha(const QString& rotulo);
    // The marks of a photograph, as the desk knows them now (drawn over it).
    void set_marcas(std::function<MarcasFoto(const QString&)> marcas) {
        marcas_ = std::move(marcas);
    }
    void fechar();

    const QString& foto() const { return foto_; }
    int posicao() const { return static_cast<int>(ordem_.indexOf(foto_)); }
    bool em_100() const { return em_100_; }
    bool lupa() const { return lupa_; }
    // The whole photograph has been read (100 % shows its own pixels).
    bool inteira() const { return !inteira_.isNull(); }
    // The photograph's pixels, upright, once read.
    QSize pixels() const;
    void set_em_100(bool em_100, QPointF centro = {0.5, 0.5});
    void set_lupa(bool lupa);
    // "IMG_0042 · 3 de 24 · 6000 × 4000 px · 100 %".
    QString legenda() const;

Q_SIGNALS:
    void fechada(const QString& photo_id);
    void marcacao_pedida(const QStringList& photo_ids, const orvela::Marcacao& marcacao);
    void escolhida(const QString& photo_id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void carregar();
    void andar(int passo);
    QRect area() const;
    // Where the fitted photograph is drawn, in widget coordinates.
    QRectF encaixe() const;
    QSizeF tamanho_logico() const;
    void limitar_centro();

    QStringList ordem_;
    QString foto_;
    QString escolha_;
    QImage reduzida_;
    QImage inteira_;
    int pedido_ = 0;
    bool em_100_ = false;
    bool lupa_ = false;
    // The point of the photograph (0..1 of its width and height) at the view's
    // centre at 100 %.
    QPointF centro_{0.5, 0.5};
    QPoint arrasto_;
    bool arrastou_ = false;
    QPoint mouse_;
    std::function<MarcasFoto(const QString&)> marcas_;
};

}  // namespace orvela::ui
