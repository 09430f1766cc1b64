#pragma once
// What the two files of the sidebar share (sidebar.cpp, its state; sidebar_secoes.cpp,
// its sections).
#include <QLabel>
#include <QString>
#include <string>

namespace orvela::ui {

inline QString texto_qt(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// A label of one of the sheet's style classes ("mutedText", "fieldLabel", …).
QLabel* rotulo_de_papel(const QString& texto, const char* papel, QWidget* pai);

}  // namespace orvela::ui
