#pragma once
// Starts the editing desk: the Qt application, its settings and the main window.
namespace orvela {
// Shows the main window and runs the event loop until it closes, returning the
// loop's status. When an application object already exists, the window is shown
// and 0 is returned at once: the loop belongs to that object's owner.
int principal(int argc, char** argv);
}  // namespace orvela
