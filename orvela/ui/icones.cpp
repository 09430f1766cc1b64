/*
 * Draws icons with QPainter instead of loading them. icone_plano paints a coloured disc with a
 * sign for message boxes. For the style, desenho_de picks a drawing for a standard icon,
 * icone_de_linhas renders it at several sizes, and EstiloDaMesa::standardIcon keeps the result; an
 * icon with no drawing falls through to the proxied style. instalar_estilo_da_mesa puts that style
 * on the application.
 */
#include "orvela/ui/icones.hpp"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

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
    // A lado of 40 at density 2.0 takes 80 pixels a side; with the ratio set, the painter below
    // still works in coordinates from 0 to 40.
    QPixmap imagem(QSize(lado, lado) * densidade);
    imagem.setDevicePixelRatio(densidade);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(fundo);
    // One unit in from the edges, so the smoothed rim is not cut off: 1 to 39 for a lado of 40.
    pintor.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    QFont fonte = pintor.font();
    // 24 for a lado of 40; a fraction is dropped, since QFont takes whole pixels.
    fonte.setPixelSize(static_cast<int>(lado * 0.6));
    fonte.setWeight(QFont::Bold);
    pintor.setFont(fonte);
    pintor.setPen(QColor(0xff, 0xff, 0xff));
    pintor.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, sinal);
    return imagem;
}

void usar_icone(QMessageBox& caixa, Icone icone) {
    // Drawn at the box's own density, so a box on a 200 % screen gets 80 pixels for its 40 units.
    caixa.setIconPixmap(icone_plano(icone, 40, caixa.devicePixelRatioF()));
}

namespace {

// The theme's light grey for the strokes (dimmer on a button that cannot be used),
// its raised grey for the fills.
const QColor TRACO(0xc9, 0xc8, 0xce);
const QColor TRACO_INATIVO(0x6e, 0x6d, 0x75);
const QColor PREENCHIMENTO(0x4a, 0x4b, 0x53);

using Desenho = std::function<void(QPainter&)>;

// An icon drawn on a 24-unit grid, at the sizes and densities Qt asks for most.
QIcon icone_de_linhas(const Desenho& desenhar) {
    // Two modes, four sizes and two densities make 16 pixmaps, so Qt seldom has to scale one. The
    // disabled ones are drawn in their own colour rather than left for Qt to derive from the
    // normal ones.
    QIcon icone;
    for (const auto& [modo, cor] :
         {std::pair{QIcon::Normal, TRACO}, {QIcon::Disabled, TRACO_INATIVO}})
        for (const int lado : {16, 24, 32, 48})
            for (const qreal densidade : {1.0, 2.0}) {
                QPixmap imagem(QSize(lado, lado) * densidade);
                imagem.setDevicePixelRatio(densidade);
                imagem.fill(Qt::transparent);
                QPainter pintor(&imagem);
                pintor.setRenderHint(QPainter::Antialiasing);
                // From here a drawing works in 0 to 24 whatever the size: at 48 the factor is 2,
                // and the 2-unit pen comes out 4 units wide.
                pintor.scale(lado / 24.0, lado / 24.0);
                pintor.setPen(QPen(cor, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                pintor.setBrush(Qt::NoBrush);
                desenhar(pintor);
                // The painter must let go of the pixmap before the icon takes its copy.
                pintor.end();
                icone.addPixmap(imagem, modo);
            }
    return icone;
}

// `de` and `para` must differ, because their distance divides. From (19, 12) to (5, 12), d is (-1,
// 0) and n is (0, -1), so the head's strokes end at (10, 7) and (10, 17).
void seta(QPainter& p, QPointF de, QPointF para) {
    p.drawLine(de, para);
    // the head: two strokes 5 units long at right angles to each other
    const QPointF d = (para - de) / std::hypot(para.x() - de.x(), para.y() - de.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(para, para - 5 * d + 5 * n);
    p.drawLine(para, para - 5 * d - 5 * n);
}

// The brush is taken off again at the end, so what a caller draws over the folder, such as the
// plus of the new-folder icon, is not filled.
void pasta(QPainter& p) {
    p.setBrush(PREENCHIMENTO);
    p.drawPolygon(QPolygonF({{3, 6}, {9, 6}, {11, 9}, {21, 9}, {21, 19}, {3, 19}}));
    p.setBrush(Qt::NoBrush);
}

// Icons that share a case share a drawing. An empty result means there is none here, and
// standardIcon then asks the proxied style.
std::optional<Desenho> desenho_de(QStyle::StandardPixmap icone) {
    switch (icone) {
        case QStyle::SP_ArrowBack:
        case QStyle::SP_ArrowLeft:
        case QStyle::SP_FileDialogBack: return [](QPainter& p) { seta(p, {19, 12}, {5, 12}); };
        case QStyle::SP_ArrowForward:
        case QStyle::SP_ArrowRight: return [](QPainter& p) { seta(p, {5, 12}, {19, 12}); };
        case QStyle::SP_ArrowUp:
        case QStyle::SP_FileDialogToParent: return [](QPainter& p) { seta(p, {12, 19}, {12, 5}); };
        case QStyle::SP_FileDialogNewFolder:
            return [](QPainter& p) {
                pasta(p);
                p.drawLine(QPointF(12, 11), QPointF(12, 17));
                p.drawLine(QPointF(9, 14), QPointF(15, 14));
            };
        case QStyle::SP_FileDialogListView:
            return [](QPainter& p) {
                for (const int y : {6, 12, 18}) {
                    // With the round-capped pen a point comes out as a dot as wide as the stroke:
                    // the bullet of the row.
                    p.drawPoint(QPointF(5, y));
                    p.drawLine(QPointF(9, y), QPointF(19, y));
                }
            };
        case QStyle::SP_FileDialogDetailedView:
            return [](QPainter& p) {
                p.drawRect(QRectF(4, 5, 16, 14));
                p.drawLine(QPointF(4, 10), QPointF(20, 10));
                p.drawLine(QPointF(10, 10), QPointF(10, 19));
            };
        case QStyle::SP_DirIcon:
        case QStyle::SP_DirClosedIcon:
        case QStyle::SP_DirOpenIcon:
        case QStyle::SP_DirHomeIcon:
        case QStyle::SP_DirLinkIcon:
        case QStyle::SP_DirLinkOpenIcon: return pasta;
        case QStyle::SP_FileIcon:
        case QStyle::SP_FileLinkIcon:
            return [](QPainter& p) {
                p.drawPolygon(QPolygonF({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}}));
                p.drawPolyline(QPolygonF({{14, 3}, {14, 8}, {19, 8}}));
            };
        case QStyle::SP_ComputerIcon:
        case QStyle::SP_DesktopIcon:
            return [](QPainter& p) {
                p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
                p.drawLine(QPointF(12, 16), QPointF(12, 20));
                p.drawLine(QPointF(8, 20), QPointF(16, 20));
            };
        case QStyle::SP_DriveHDIcon:
        case QStyle::SP_DriveFDIcon:
        case QStyle::SP_DriveCDIcon:
        case QStyle::SP_DriveDVDIcon:
        case QStyle::SP_DriveNetIcon:
        case QStyle::SP_TrashIcon:
            return [](QPainter& p) {
                p.drawRoundedRect(QRectF(3, 7, 18, 10), 2, 2);
                p.drawPoint(QPointF(17, 12));
            };
        default: return std::nullopt;
    }
}

}  // namespace

// With no base style given, QProxyStyle wraps the platform's default one, which serves the icons
// not drawn here.
EstiloDaMesa::EstiloDaMesa() : QProxyStyle() {}

QIcon EstiloDaMesa::standardIcon(StandardPixmap icone, const QStyleOption* opcao,
                                 const QWidget* widget) const {
    // Drawn once each: the file dialogs ask again for every folder they show.
    if (const auto feito = feitos_.find(icone); feito != feitos_.end()) return feito->second;
    // Drawn icons depend on neither opcao nor widget, so the icon's number is enough as the key.
    // Those of the proxied style may depend on them and are not kept.
    if (const auto desenho = desenho_de(icone))
        return feitos_.emplace(icone, icone_de_linhas(*desenho)).first->second;
    return QProxyStyle::standardIcon(icone, opcao, widget);
}

void instalar_estilo_da_mesa() {
    // A second call would replace the style and lose the icons already drawn; the cast makes it do
    // nothing.
    if (qobject_cast<EstiloDaMesa*>(QApplication::style())) return;
    QApplication::setStyle(new EstiloDaMesa());
}

}  // namespace orvela::ui
