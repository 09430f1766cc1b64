#pragma once
// The desk's file choosers: Qt's own dialog, sized to the screen, with the list in
// detail whose name column takes the free width, so no column is cut short.
#include <QString>

class QFileDialog;
class QWidget;

namespace orvela::ui {

enum class Escolha { abrir, salvar, pasta };

// The chooser itself, for one that must not block (window-modal, `open()`).
QFileDialog* novo_dialogo_de_arquivo(QWidget* pai, Escolha escolha, const QString& titulo,
                                     const QString& inicio, const QString& filtro = {});
// Asks and waits; empty when nothing is chosen. Saving asks before replacing a file.
QString escolher_arquivo(QWidget* pai, Escolha escolha, const QString& titulo,
                         const QString& inicio, const QString& filtro = {});

}  // namespace orvela::ui
