#pragma once
// Starts the editing desk: the Qt application, its settings and the main window.
#include <QString>
#include <string>

namespace orvela {
// Shows the main window and runs the event loop until it closes, returning the
// loop's status. When an application object already exists, the window is shown
// and 0 is returned at once: the loop belongs to that object's owner.
// With `abrir`, the desk then selects that folder and analyses it, or opens that
// project; a path that does not exist is reported in the desk's status.
int principal(int argc, char** argv, const std::string& abrir = {});

// Qt's own texts (file dialogs, standard buttons, the context menus of text
// fields) in Brazilian Portuguese, from Qt's translations in `pasta` (Qt's own
// translations folder when empty). Without them the desk works with Qt's
// English; false then. A later call replaces the translation installed before.
bool instalar_traducoes(const QString& pasta = {});
}  // namespace orvela
