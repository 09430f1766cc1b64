#pragma once
// What the two files of the preview grid share (preview_grid.cpp, the grid;
// preview_grid_cartao.cpp, its page cards).
#include <QString>
#include <QStyle>
#include <QWidget>
#include <string>

namespace orvela::ui {

inline QString de_utf8(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// The style sheet applied again after a dynamic property changed.
inline void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace orvela::ui
