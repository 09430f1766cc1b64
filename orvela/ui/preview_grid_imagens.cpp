// The preview grid's pictures: the page images of the engine as Qt images, and the
// labels of the page roles.
#include <QPixmap>
#include <map>

#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/preview_grid_interno.hpp"

namespace orvela::ui {

// Turns the engine's images into QImages and role codes into display labels. An Imagem is always
// copied into a fresh RGB buffer, while an RGB Miniatura lends its pixels and is kept alive by the
// QImage. Empty input gives a null QImage.
QImage to_qimage(const Imagem& source) {
    if (source.vazia()) return QImage();
    const int largura = source.largura();
    const int altura = source.altura();
    switch (source.canais()) {
        case Canais::RGB:
            // This QImage only borrows the buffer, hence the copy. The row length is given because
            // Qt otherwise assumes rows padded to 4 bytes: 101 pixels take 303 bytes, not 304.
            return QImage(source.dados(), largura, altura, largura * 3, QImage::Format_RGB888)
                .copy();
        case Canais::RGBA:
            return QImage(source.dados(), largura, altura, largura * 4, QImage::Format_RGBA8888)
                .convertToFormat(QImage::Format_RGB888);
        case Canais::Cinza:
            return QImage(source.dados(), largura, altura, largura, QImage::Format_Grayscale8)
                .convertToFormat(QImage::Format_RGB888);
    }
    return QImage();
}

QImage to_qimage(const QImage& source) { return source; }

QImage to_qimage(const Miniatura& source) {
    if (!source || source->vazia()) return QImage();
    // Other layouts get a new buffer on each call, so atualizar_cartoes sees a changed picture
    // each time.
    if (source->canais() != Canais::RGB) return to_qimage(*source);
    // The cleanup releases this QImage's hold on the thumbnail.
    auto* dono = new Miniatura(source);
    return QImage(
        source->dados(), source->largura(), source->altura(),
        static_cast<qsizetype>(source->passo()), QImage::Format_RGB888,
        [](void* info) { delete static_cast<Miniatura*>(info); }, dono);
}

QImage to_qimage(const QPixmap& source) { return source.toImage(); }

QString role_label(const std::string& role) {
    static const std::map<std::string, QString> rotulos{
        {"cover", QStringLiteral("Capa")},         {"opening", QStringLiteral("Abertura")},
        {"bridge", QStringLiteral("Transição")},   {"narrative", QStringLiteral("Sequência")},
        {"sequence", QStringLiteral("Sequência")}, {"detail", QStringLiteral("Detalhe")},
        {"pause", QStringLiteral("Pausa")},        {"ending", QStringLiteral("Encerramento")},
    };
    if (const auto it = rotulos.find(role); it != rotulos.end()) return it->second;
    // An unlisted role is shown as its own text with one capital: "back_cover" becomes
    // "Back_cover".
    const QString texto = de_utf8(role);
    return texto.left(1).toUpper() + texto.mid(1).toLower();
}

}  // namespace orvela::ui
