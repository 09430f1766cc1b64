/*
 * Shows one photograph over its window, fitted or at 100 %, and turns keys and mouse into moves
 * along a list. abrir() and andar() set the photograph and hand over to carregar(), which starts
 * two background reads, reduced and whole; each stores its image and asks for a repaint. A request
 * number ties a result to the photograph on show, so late results are dropped. Painting and clicks
 * share the geometry of encaixe(), while a centre kept as a fraction of the photograph places it
 * at 100 %.
 */
#include "orvela/ui/vista_foto.hpp"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/marcas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

namespace {

constexpr int MARGEM = 24;
constexpr int RODAPE = 40;
constexpr int RAIO_DA_LUPA = 120;

Foto foto_de(const QString& caminho) {
    const std::string id = caminho.toStdString();
    return Foto{id, std::filesystem::path(id).stem().string()};
}

}  // namespace

VistaDaFoto::VistaDaFoto(QWidget* janela) : QWidget(janela) {
    setObjectName(QStringLiteral("photoView"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() fills the whole rectangle before anything else, which this attribute relies on.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and the loupe would not follow
    // the pointer.
    setMouseTracking(true);
    janela->installEventFilter(this);
    setGeometry(janela->rect());
    hide();
}

void VistaDaFoto::abrir(const QString& photo_id, const QStringList& ordem) {
    ordem_ = ordem;
    if (!ordem_.contains(photo_id)) ordem_.prepend(photo_id);
    foto_ = photo_id;
    em_100_ = false;
    centro_ = {0.5, 0.5};
    if (!isVisible()) {
        // The size has to be set before carregar(), which reads width() and height() to choose how
        // large the reduced picture is decoded.
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    setFocus(Qt::OtherFocusReason);
    carregar();
}

void VistaDaFoto::set_escolha(const QString& rotulo) {
    escolha_ = rotulo;
    update();
}

void VistaDaFoto::carregar() {
    reduzida_ = QImage();
    inteira_ = QImage();
    setAccessibleName(legenda());
    update();
    // Both results compare this number with pedido_. Walking on from request 7 makes it 8, so a
    // slow read of 7 no longer matches and leaves the new photograph alone.
    const int pedido = ++pedido_;
    const QString caminho = foto_;
    // The screen's worth first, decoded at a reduced scale; then every pixel.
    const int lado = static_cast<int>(std::max(width(), height()) * devicePixelRatioF());
    em_segundo_plano<QImage>(
        this,
        [caminho, lado]() noexcept {
            try {
                return to_qimage(abrir_reduzida(foto_de(caminho), std::max(lado, 640)));
            } catch (const std::exception&) {
                return QImage();
            }
        },
        [this, pedido](QImage imagem) {
            if (pedido != pedido_) return;
            reduzida_ = std::move(imagem);
            update();
        });
    // Neither read waits for the other here: encaixe() and tamanho_logico() each take whichever
    // image exists, so the view works in either order of arrival.
    em_segundo_plano<QImage>(
        this,
        [caminho]() noexcept {
            try {
                return to_qimage(::orvela::abrir(foto_de(caminho)));
            } catch (const std::exception&) {
                return QImage();
            }
        },
        [this, pedido](QImage imagem) {
            if (pedido != pedido_) return;
            inteira_ = std::move(imagem);
            setAccessibleName(legenda());
            update();
        });
}

QSize VistaDaFoto::pixels() const { return inteira_.isNull() ? QSize() : inteira_.size(); }

QString VistaDaFoto::legenda() const {
    QStringList partes{QFileInfo(foto_).completeBaseName(),
                       QStringLiteral("%1 de %2").arg(posicao() + 1).arg(ordem_.size())};
    if (!inteira_.isNull())
        partes << QStringLiteral("%1 × %2 px").arg(inteira_.width()).arg(inteira_.height());
    partes << (em_100_ ? QStringLiteral("100 %") : QStringLiteral("ajustada"));
    return partes.join(QStringLiteral(" · "));
}

// Counting pedido_ up makes reads still running fail their check, so none refills the images after
// closing. foto_ is kept, since the signal reports it.
void VistaDaFoto::fechar() {
    hide();
    // The pixels go with the view: a 24-megapixel photograph weighs 72 MB.
    ++pedido_;
    reduzida_ = QImage();
    inteira_ = QImage();
    Q_EMIT fechada(foto_);
}

// Stops at both ends without wrapping: with 24 photographs, a step of 1 from position 23 gives 24
// and nothing changes.
void VistaDaFoto::andar(int passo) {
    const int i = posicao() + passo;
    if (i < 0 || i >= ordem_.size()) return;
    foto_ = ordem_[i];
    // The next photograph opens as the last was seen (fitted or at 100 %), from its centre.
    centro_ = {0.5, 0.5};
    carregar();
}

void VistaDaFoto::set_em_100(bool em_100, QPointF centro) {
    em_100_ = em_100;
    centro_ = centro;
    // Needs the new centro_ in place. With no image read yet there is no size to limit against,
    // and the centre stays as given.
    limitar_centro();
    setAccessibleName(legenda());
    update();
}

void VistaDaFoto::set_lupa(bool lupa) {
    lupa_ = lupa;
    update();
}

// The part left for the photograph above the footer: a view of 1000 × 800 gives 952 × 712,
// starting at (24, 24).
QRect VistaDaFoto::area() const {
    return rect().adjusted(MARGEM, MARGEM, -MARGEM, -MARGEM - RODAPE);
}

QSizeF VistaDaFoto::tamanho_logico() const {
    // One pixel of the photograph on each pixel of the screen.
    // The reduced picture stands in for it, at its own size, until it arrives.
    const QImage& base = inteira_.isNull() ? reduzida_ : inteira_;
    if (base.isNull()) return {};
    // With a device pixel ratio of 2, a photograph 6000 pixels wide takes 3000 logical units, so
    // each of its pixels lands on one of the screen.
    return QSizeF(base.size()) / devicePixelRatioF();
}

// Scales the picture to touch two opposite sides of the area, enlarging a small one too, and
// centres it. A 3:2 picture in 952 × 712 becomes about 952 × 634.7, with some 38.7 units free
// above and below. With no picture it returns the area itself.
QRectF VistaDaFoto::encaixe() const {
    const QImage& base = reduzida_.isNull() ? inteira_ : reduzida_;
    const QRect a = area();
    if (base.isNull() || a.isEmpty()) return QRectF(a);
    const QSizeF tamanho = QSizeF(base.size()).scaled(QSizeF(a.size()), Qt::KeepAspectRatio);
    return QRectF(a.x() + (a.width() - tamanho.width()) / 2,
                  a.y() + (a.height() - tamanho.height()) / 2, tamanho.width(), tamanho.height());
}

void VistaDaFoto::limitar_centro() {
    const QSizeF t = tamanho_logico();
    const QRect a = area();
    if (t.isEmpty()) return;
    // The photograph never leaves an edge of it inside the view while it is larger.
    const auto limitar = [](double c, double visivel, double total) {
        // This case also protects the clamp below, whose lower bound would otherwise pass the
        // upper one.
        if (visivel >= total) return 0.5;
        // Half of the visible share: 952 units in view of 3000 give about 0.159, so the centre may
        // run from 0.159 to 0.841.
        const double meio = visivel / (2 * total);
        return std::clamp(c, meio, 1.0 - meio);
    };
    centro_ = {limitar(centro_.x(), a.width(), t.width()),
               limitar(centro_.y(), a.height(), t.height())};
}

void VistaDaFoto::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0x0e, 0x0e, 0x10));
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect a = area();
    QRectF onde;
    if (em_100_ && (!inteira_.isNull() || !reduzida_.isNull())) {
        // Only the part in view is drawn, from the whole photograph when it is there.
        const QImage& base = inteira_.isNull() ? reduzida_ : inteira_;
        const QSizeF t = tamanho_logico();
        // Pixels of the image per logical unit: 6000 pixels over 3000 units give 2. The floor of
        // 1.0 keeps the division defined.
        const double escala_base = base.width() / std::max(1.0, t.width());
        // Places the whole photograph so that the point centro_ falls on the middle of the area.
        // With the middle at 499, a width of 3000 and a centre of 0.5, the left edge is at -1001;
        // the part in view then starts 1025 units in, pixel 2050 at a ratio of 2.
        onde = QRectF(a.center().x() - centro_.x() * t.width(),
                      a.center().y() - centro_.y() * t.height(), t.width(), t.height());
        const QRectF visivel = onde.intersected(QRectF(a));
        const QRectF fonte((visivel.x() - onde.x()) * escala_base,
                           (visivel.y() - onde.y()) * escala_base, visivel.width() * escala_base,
                           visivel.height() * escala_base);
        pintor.setClipRect(a);
        pintor.drawImage(visivel, base, fonte);
        pintor.setClipping(false);
    } else if (!reduzida_.isNull() || !inteira_.isNull()) {
        onde = encaixe();
        pintor.drawImage(onde, reduzida_.isNull() ? inteira_ : reduzida_);
    }
    // onde stays empty until a picture is there, so no marks appear before it. Cutting it to the
    // area keeps them in view when the photograph is larger at 100 %.
    if (!onde.isEmpty() && marcas_)
        pintar_marcas(pintor, onde.intersected(QRectF(a)).toAlignedRect(), marcas_(foto_));

    // The loupe: the whole photograph at 100 % around the pointer, over the fitted view.
    if (lupa_ && !em_100_ && !inteira_.isNull() && onde.contains(mouse_)) {
        const double densidade = devicePixelRatioF();
        // Carries the pointer from the fitted picture to the whole photograph: 476 units into a
        // width of 952 is pixel 3000 of 6000.
        const QPointF no_original((mouse_.x() - onde.x()) / onde.width() * inteira_.width(),
                                  (mouse_.y() - onde.y()) / onde.height() * inteira_.height());
        const double raio = RAIO_DA_LUPA;
        const QRectF circulo(mouse_.x() - raio, mouse_.y() - raio, 2 * raio, 2 * raio);
        // The circle is 240 logical units across, so at a ratio of 2 it takes 480 pixels of the
        // photograph, one for each pixel of the screen.
        const QRectF fonte(no_original.x() - raio * densidade, no_original.y() - raio * densidade,
                           2 * raio * densidade, 2 * raio * densidade);
        QPainterPath caminho;
        caminho.addEllipse(circulo);
        pintor.save();
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setClipPath(caminho);
        // Near an edge the source runs past the photograph; the fill shows there instead of the
        // fitted picture underneath.
        pintor.fillRect(circulo, QColor(0x0e, 0x0e, 0x10));
        pintor.drawImage(circulo, inteira_, fonte);
        // The clip goes first, or it would cut off the outer half of the ring's line.
        pintor.setClipping(false);
        pintor.setPen(QPen(QColor(0xec, 0xeb, 0xe7), 2));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawEllipse(circulo);
        pintor.restore();
    }

    pintor.setPen(QColor(0xec, 0xeb, 0xe7));
    const QRect rodape(MARGEM, height() - MARGEM - RODAPE + 8, width() - 2 * MARGEM, RODAPE - 8);
    QString esquerda = legenda();
    if (reduzida_.isNull() && inteira_.isNull())
        esquerda += QStringLiteral(" · carregando…");
    else if (inteira_.isNull() && (em_100_ || lupa_))
        esquerda += QStringLiteral(" · carregando a foto inteira…");
    pintor.drawText(rodape, Qt::AlignLeft | Qt::AlignVCenter, esquerda);
    pintor.setPen(QColor(0xa3, 0xa2, 0xa9));
    QString ajuda = QStringLiteral("← → fotos · Z 100 % · L lupa · P X 0–5 6–9 marcas · Esc volta");
    if (!escolha_.isEmpty())
        ajuda = QStringLiteral("Enter: ") + escolha_ + QStringLiteral(" · ") + ajuda;
    pintor.drawText(rodape, Qt::AlignRight | Qt::AlignVCenter, ajuda);
}

QList<std::pair<QString, QString>> VistaDaFoto::teclas() {
    return {{QStringLiteral("Foto anterior ou seguinte"), QStringLiteral("←  ou  →")},
            {QStringLiteral("100 % ou inteira na tela"), QStringLiteral("Z")},
            {QStringLiteral("Lupa"), QStringLiteral("L")},
            {QStringLiteral("Fechar"), QStringLiteral("Esc  ou  Espaço")}};
}

void VistaDaFoto::keyPressEvent(QKeyEvent* event) {
    // Mark keys are tried before the view's own keys, so a key that marks never reaches the
    // switch.
    if (const auto marcacao = marcacao_da_tecla(*event)) {
        Q_EMIT marcacao_pedida({foto_}, *marcacao);
        // The marks are asked for again through marcas_ at each painting, so a repaint is enough
        // to show a change.
        update();
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_PageUp: andar(-1); break;
        case Qt::Key_Right:
        case Qt::Key_PageDown: andar(1); break;
        case Qt::Key_Home: andar(-posicao()); break;
        case Qt::Key_End: andar(static_cast<int>(ordem_.size()) - 1 - posicao()); break;
        case Qt::Key_Z: set_em_100(!em_100_); break;
        case Qt::Key_L: set_lupa(!lupa_); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!escolha_.isEmpty()) {
                // fechar() emits fechada, and a slot on it could open another photograph; the copy
                // keeps the choice as it was when Enter was pressed.
                const QString escolhida_agora = foto_;
                fechar();
                Q_EMIT escolhida(escolhida_agora);
            }
            break;
        case Qt::Key_Escape:
        case Qt::Key_Space: fechar(); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void VistaDaFoto::mousePressEvent(QMouseEvent* event) {
    arrasto_ = event->position().toPoint();
    arrastou_ = false;
    event->accept();
}

void VistaDaFoto::mouseMoveEvent(QMouseEvent* event) {
    const QPoint agora = event->position().toPoint();
    if (em_100_ && (event->buttons() & Qt::LeftButton)) {
        const QSizeF t = tamanho_logico();
        if (!t.isEmpty()) {
            const QPoint passo = agora - arrasto_;
            if (passo.manhattanLength() > 2) arrastou_ = true;
            // The centre moves against the drag: 30 units to the right on a width of 3000 take
            // 0.01 off it, and the photograph follows the hand.
            centro_ -= QPointF(passo.x() / t.width(), passo.y() / t.height());
            limitar_centro();
            arrasto_ = agora;
        }
    }
    mouse_ = agora;
    if (lupa_ || em_100_) update();
}

void VistaDaFoto::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (arrastou_ || event->button() != Qt::LeftButton) return;
    // A click switches: to 100 % on the point clicked, or back to the fitted view.
    const QRectF onde = encaixe();
    // A click 238 units into a fitted width of 952 centres 100 % on 0.25 of the photograph, before
    // set_em_100() limits it at the edges.
    if (!em_100_ && onde.contains(event->position()))
        set_em_100(true, {(event->position().x() - onde.x()) / onde.width(),
                          (event->position().y() - onde.y()) / onde.height()});
    else
        set_em_100(false);
}

bool VistaDaFoto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvela::ui
