#pragma once
// The desk's one window: its frame, title, icon, sizes and style sheet. The
// panels and the controller join it as the desk grows.
#include <QMainWindow>
#include <QString>

namespace orvela::ui {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Window width in pixels from which the diagnostics panel is visible.
    static constexpr int DIAGNOSTICS_BREAKPOINT = 1180;

    explicit MainWindow(QWidget* parent = nullptr);

private:
    void _load_theme();
};

// The folder that holds the desk's own files (theme.qss).
QString _pasta_da_mesa();

}  // namespace orvela::ui
