/*
 * Covers a window with one entry of the grid at a time, enlarged on a dark ground. mostrar() picks
 * the entry and pedir_desenho() asks for a large drawing; until one that matches arrives,
 * paintEvent() scales the grid's thumbnail. The drawing counts as current only while its page
 * number and the thumbnail's buffer address both match the entry shown, and a rising request
 * number discards answers that come too late. Keys and mouse turn pages, switch to 1:1, drag and
 * close.
 */
#include "orvela/ui/vista_ampliada.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

namespace {

constexpr int MARGEM = 32;
constexpr int RODAPE = 40;

}  // namespace

VistaAmpliada::VistaAmpliada(PreviewGrid* grade, QWidget* janela) : QWidget(janela), grade_(grade) {
    setObjectName(QStringLiteral("largeView"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent() has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    janela->installEventFilter(this);
    setGeometry(janela->rect());
    hide();
}

void VistaAmpliada::mostrar(int indice) {
    // An empty grid gives an upper bound of 0, not -1, which std::clamp needs to stay valid.
    indice_ = std::clamp(indice, 0, std::max(0, grade_->entry_count() - 1));
    setAccessibleName(legenda());
    // Shown before the drawing is requested, because pedir_desenho() does nothing for a hidden
    // view.
    if (!isVisible()) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    setFocus(Qt::OtherFocusReason);
    centro_ = {0.5, 0.5};
    pedir_desenho();
    update();
}

int VistaAmpliada::page_number() const { return grade_->entry_page_number(indice_); }

QString VistaAmpliada::legenda() const {
    const int numero = page_number();
    if (numero <= 0) return QStringLiteral("Capa");
    // A first entry numbered 0 is the cover and is not counted: 21 entries with a cover make 20
    // pages.
    const int paginas = grade_->entry_count() - (grade_->entry_page_number(0) == 0 ? 1 : 0);
    return QStringLiteral("Página %1 de %2").arg(numero).arg(paginas);
}

// Room for the page, above the footer: a view of 1000 x 700 leaves 936 x 596.
QRect VistaAmpliada::area() const {
    return rect().adjusted(MARGEM, MARGEM, -MARGEM, -MARGEM - RODAPE);
}

// Compares the thumbnail's address, not its pixels, so a replaced thumbnail makes the drawing
// stale even if it looks the same.
bool VistaAmpliada::atual() const {
    const QImage miniatura = grade_->entry_image(indice_);
    return pagina_do_grande_ == page_number() &&
           miniatura_do_grande_ == (miniatura.isNull() ? nullptr : miniatura.constBits());
}

void VistaAmpliada::pedir_desenho() {
    const int numero = page_number();
    // The cover too is drawn by the engine; until it comes, the grid's picture.
    if (!desenho_ || numero < 0 || !isVisible()) return;
    // Measured in device pixels, with the thumbnail giving only the proportions. At ratio 2 an
    // area of 936 x 596 becomes 1872 x 1192, and a 300 x 400 thumbnail gives min(1872, 1192 * 300
    // / 400) = 894.
    const QSize alvo = area().size() * devicePixelRatioF();
    const QSizeF pagina = grade_->entry_image(indice_).size();
    if (alvo.isEmpty() || pagina.isEmpty()) return;
    // As wide as the page fits in the view; 0 asks for the PDF's own size.
    const int largura = um_para_um_ ? 0
                                    : static_cast<int>(std::floor(std::min(
                                          static_cast<double>(alvo.width()),
                                          alvo.height() * pagina.width() / pagina.height())));
    if (atual() && largura_do_grande_ == largura && !grande_.isNull()) return;
    const QImage miniatura = grade_->entry_image(indice_);
    const uchar* origem = miniatura.isNull() ? nullptr : miniatura.constBits();
    // The same drawing on its way already.
    if (pedido_ == pedido_em_curso_ && pedida_ == std::tuple(numero, origem, largura)) return;
    pedida_ = std::tuple(numero, origem, largura);
    const int pedido = ++pedido_;
    pedido_em_curso_ = pedido;
    // desenho_ itself is called here, as the capture is made; only the function it returns is left
    // for the background.
    em_segundo_plano<QImage>(
        this,
        [trabalho = desenho_(numero, largura)]() noexcept {
            // The lambda is noexcept, so the drawing may throw only types derived from
            // std::exception; others would end the program.
            try {
                return trabalho ? trabalho() : QImage();
            } catch (const std::exception&) {
                return QImage();  // the thumbnail stays
            }
        },
        [this, pedido, numero, origem, largura](QImage imagem) {
            // A newer request or fechar() has moved the number on.
            if (pedido != pedido_) return;
            // Cleared before the null test, so a drawing that failed can be requested again.
            pedido_em_curso_ = 0;
            if (imagem.isNull()) return;
            grande_ = std::move(imagem);
            pagina_do_grande_ = numero;
            miniatura_do_grande_ = origem;
            largura_do_grande_ = largura;
            update();
        });
}

void VistaAmpliada::set_um_para_um(bool sim) {
    if (um_para_um_ == sim) return;
    um_para_um_ = sim;
    centro_ = {0.5, 0.5};
    // The fitted drawing has the wrong width for 1:1, and the reverse; the thumbnail stands in
    // until the new one comes.
    grande_ = QImage();
    pagina_do_grande_ = -1;
    pedir_desenho();
    update();
}

void VistaAmpliada::fechar() {
    const int numero = page_number();
    hide();
    // Makes a drawing still on its way be dropped when it arrives, instead of filling a closed
    // view.
    ++pedido_;
    grande_ = QImage();
    pagina_do_grande_ = -1;
    um_para_um_ = false;
    Q_EMIT fechada(numero);
}

void VistaAmpliada::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0x12, 0x12, 0x14));
    // The entry may have gone with a new preview (a page deleted): the nearest one.
    if (indice_ >= grade_->entry_count()) indice_ = std::max(0, grade_->entry_count() - 1);
    // A new preview changed the page: drawn again, the thumbnail meanwhile.
    if (!grande_.isNull() && !atual()) pedir_desenho();
    const bool grande = !grande_.isNull() && atual();
    const QImage imagem = grande ? grande_ : grade_->entry_image(indice_);
    const QRect a = area();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!imagem.isNull() && a.width() > 0 && a.height() > 0) {
        if (um_para_um_ && grande) {
            // Dividing by the ratio gives one image pixel per device pixel. centro_ is the
            // fraction of the page held at the middle of the area: with the middle at x 500, a
            // page 2000 wide and centro_ at 0.5, the left edge falls at -500.
            const QSizeF t = QSizeF(imagem.size()) / devicePixelRatioF();
            const QRectF onde(a.center().x() - centro_.x() * t.width(),
                              a.center().y() - centro_.y() * t.height(), t.width(), t.height());
            // A page larger than the area would otherwise run into the margins and footer.
            pintor.setClipRect(a);
            pintor.drawImage(onde, imagem);
            pintor.setClipping(false);
        } else {
            const QSize tamanho = imagem.size().scaled(a.size(), Qt::KeepAspectRatio);
            const QRect alvo(a.x() + (a.width() - tamanho.width()) / 2,
                             a.y() + (a.height() - tamanho.height()) / 2, tamanho.width(),
                             tamanho.height());
            pintor.drawImage(alvo, imagem);
        }
    }
    pintor.setPen(QColor(0xec, 0xeb, 0xe7));
    const QRect rodape(MARGEM, height() - MARGEM - RODAPE, width() - 2 * MARGEM, RODAPE);
    QString texto = legenda();
    if (page_number() >= 0 && desenho_)
        texto += grande ? (um_para_um_ ? QStringLiteral(" · 1:1") : QString())
                        : QStringLiteral(" · desenhando…");
    pintor.drawText(rodape, Qt::AlignLeft | Qt::AlignVCenter, texto);
    pintor.setPen(QColor(0xa3, 0xa2, 0xa9));
    pintor.drawText(rodape, Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("← → páginas · Z 1:1 · Esc fecha"));
}

void VistaAmpliada::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            // At either end the key is still accepted but does nothing. Turning a page recentres
            // it and keeps the 1:1 mode.
            if (indice_ > 0) mostrar(indice_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            if (indice_ + 1 < grade_->entry_count()) mostrar(indice_ + 1);
            break;
        case Qt::Key_Home: mostrar(0); break;
        case Qt::Key_End: mostrar(grade_->entry_count() - 1); break;
        case Qt::Key_Z: set_um_para_um(!um_para_um_); break;
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: fechar(); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void VistaAmpliada::mousePressEvent(QMouseEvent* event) {
    arrasto_ = event->position().toPoint();
    arrastou_ = false;
    event->accept();
}

void VistaAmpliada::mouseMoveEvent(QMouseEvent* event) {
    // Fitted pages do not move, so there arrastou_ stays false and the release closes the view.
    if (!um_para_um_ || grande_.isNull() || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint agora = event->position().toPoint();
    const QSizeF t = QSizeF(grande_.size()) / devicePixelRatioF();
    const QPoint passo = agora - arrasto_;
    if (passo.manhattanLength() > 2) arrastou_ = true;
    // The centre moves against the pointer so that the page follows it: 100 points to the right on
    // a page 2000 wide take 0.5 to 0.45.
    centro_ -= QPointF(passo.x() / t.width(), passo.y() / t.height());
    centro_ = {std::clamp(centro_.x(), 0.0, 1.0), std::clamp(centro_.y(), 0.0, 1.0)};
    arrasto_ = agora;
    update();
}

void VistaAmpliada::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A press and release without a drag closes the view.
    if (!arrastou_) fechar();
}

bool VistaAmpliada::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // At 1:1 the requested width does not depend on the window, so the drawing stays good
        // after a resize.
        if (isVisible() && !um_para_um_) pedir_desenho();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvela::ui
