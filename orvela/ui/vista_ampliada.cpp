#include "orvela/ui/vista_ampliada.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "orvela/ui/preview_grid.hpp"

namespace orvela::ui {

namespace {

constexpr int MARGEM = 32;
constexpr int RODAPE = 40;

}  // namespace

VistaAmpliada::VistaAmpliada(PreviewGrid* grade, QWidget* janela) : QWidget(janela), grade_(grade) {
    setObjectName(QStringLiteral("largeView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    janela->installEventFilter(this);
    setGeometry(janela->rect());
    hide();
}

void VistaAmpliada::mostrar(int indice) {
    indice_ = std::clamp(indice, 0, std::max(0, grade_->entry_count() - 1));
    setAccessibleName(legenda());
    if (!isVisible()) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    setFocus(Qt::OtherFocusReason);
    update();
}

int VistaAmpliada::page_number() const { return grade_->entry_page_number(indice_); }

QString VistaAmpliada::legenda() const {
    const int numero = page_number();
    if (numero <= 0) return QStringLiteral("Capa");
    const int paginas = grade_->entry_count() - (grade_->entry_page_number(0) == 0 ? 1 : 0);
    return QStringLiteral("Página %1 de %2").arg(numero).arg(paginas);
}

void VistaAmpliada::fechar() {
    const int numero = page_number();
    hide();
    Q_EMIT fechada(numero);
}

void VistaAmpliada::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0x12, 0x12, 0x14));
    // The entry may have gone with a new preview (a page deleted): the nearest one.
    if (indice_ >= grade_->entry_count()) indice_ = std::max(0, grade_->entry_count() - 1);
    const QImage imagem = grade_->entry_image(indice_);
    const QRect area = rect().adjusted(MARGEM, MARGEM, -MARGEM, -MARGEM - RODAPE);
    if (!imagem.isNull() && area.width() > 0 && area.height() > 0) {
        const QSize tamanho = imagem.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect alvo(area.x() + (area.width() - tamanho.width()) / 2,
                         area.y() + (area.height() - tamanho.height()) / 2, tamanho.width(),
                         tamanho.height());
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
        pintor.drawImage(alvo, imagem);
    }
    pintor.setPen(QColor(0xec, 0xeb, 0xe7));
    const QRect rodape(MARGEM, height() - MARGEM - RODAPE, width() - 2 * MARGEM, RODAPE);
    pintor.drawText(rodape, Qt::AlignLeft | Qt::AlignVCenter, legenda());
    pintor.setPen(QColor(0xa3, 0xa2, 0xa9));
    pintor.drawText(rodape, Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("← → páginas · Esc fecha"));
}

void VistaAmpliada::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            if (indice_ > 0) mostrar(indice_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            if (indice_ + 1 < grade_->entry_count()) mostrar(indice_ + 1);
            break;
        case Qt::Key_Home: mostrar(0); break;
        case Qt::Key_End: mostrar(grade_->entry_count() - 1); break;
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: fechar(); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void VistaAmpliada::mousePressEvent(QMouseEvent* event) {
    event->accept();
    fechar();
}

bool VistaAmpliada::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvela::ui
