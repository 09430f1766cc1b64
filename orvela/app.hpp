#pragma once
// Starts the editing desk: the Qt application, its settings and the main window.
namespace orvela {
// Runs the desk's event loop until the window closes; returns its status.
int principal(int argc, char** argv);
}  // namespace orvela
