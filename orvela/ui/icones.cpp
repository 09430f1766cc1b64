#include "orvela/ui/icones.hpp"

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

namespace orvela::ui {

QPixmap icone_plano(Icone icone, int lado, qreal densidade) {
    // The sheet's accent for a question, amber for a warning, a calm blue for a
    // notice, the accent's deep red for what cannot be taken back.
    QColor fundo;
    QString sinal;
    switch (icone) {
        case Icone::pergunta:
            fundo = QColor(0xda, 0x42, 0x65);
            sinal = QStringLiteral("?");
            break;
        case Icone::aviso:
            fundo = QColor(0xd9, 0x9a, 0x2b);
            sinal = QStringLiteral("!");
            break;
        case Icone::informacao:
            fundo = QColor(0x4a, 0x7f, 0xc1);
            sinal = QStringLiteral("i");
            break;
        case Icone::perigo:
            fundo = QColor(0xb8, 0x2e, 0x4c);
            sinal = QStringLiteral("!");
            break;
    }
    QPixmap imagem(QSize(lado, lado) * densidade);
    imagem.setDevicePixelRatio(densidade);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(fundo);
    pintor.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    QFont fonte = pintor.font();
    fonte.setPixelSize(static_cast<int>(lado * 0.6));
    fonte.setWeight(QFont::Bold);
    pintor.setFont(fonte);
    pintor.setPen(QColor(0xff, 0xff, 0xff));
    pintor.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, sinal);
    return imagem;
}

void usar_icone(QMessageBox& caixa, Icone icone) {
    caixa.setIconPixmap(icone_plano(icone, 40, caixa.devicePixelRatioF()));
}

}  // namespace orvela::ui
