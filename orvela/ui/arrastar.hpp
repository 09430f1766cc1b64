#pragma once
// What a drag inside the desk carries: a photograph (from the strip or from a page
// card) or a page card. Private formats, so a drag from outside the desk (a folder,
// a project file) never reads as one of these, nor these as a path.
#include <QMimeData>
#include <QString>

namespace orvela::ui {

inline const QString FORMATO_FOTO = QStringLiteral("application/x-orvela-foto");
inline const QString FORMATO_PAGINA = QStringLiteral("application/x-orvela-pagina");

inline QMimeData* dados_da_foto(const QString& photo_id) {
    auto* dados = new QMimeData;
    dados->setData(FORMATO_FOTO, photo_id.toUtf8());
    return dados;
}

inline QMimeData* dados_da_pagina(int page_number) {
    auto* dados = new QMimeData;
    dados->setData(FORMATO_PAGINA, QByteArray::number(page_number));
    return dados;
}

// The photograph dragged, or empty.
inline QString foto_arrastada(const QMimeData* dados) {
    return dados && dados->hasFormat(FORMATO_FOTO) ? QString::fromUtf8(dados->data(FORMATO_FOTO))
                                                   : QString();
}

// The page dragged, or 0.
inline int pagina_arrastada(const QMimeData* dados) {
    return dados && dados->hasFormat(FORMATO_PAGINA) ? dados->data(FORMATO_PAGINA).toInt() : 0;
}

}  // namespace orvela::ui
