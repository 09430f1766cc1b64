#pragma once
// The desk's one window: the top bar, the three panels of the desk (workflow
// sidebar, preview grid, diagnostics), the keyboard shortcuts, and the wiring of
// the panels' requests to the controller and of the controller's news back to
// the panels. What happens is the controller's business (controlador.hpp).
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

#include "orvela/ui/controlador.hpp"

class QAction;
class QFrame;
class QLabel;
class QPushButton;

namespace orvela::ui {

class CoverDialog;
class CropDialog;
class DiagnosticsPanel;
class PerguntasDaJanela;
class PreviewGrid;
class WorkflowSidebar;

class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode)

public:
    // Window width in pixels from which the diagnostics panel is visible.
    static constexpr int DIAGNOSTICS_BREAKPOINT = 1180;

    explicit MainWindow(QWidget* parent = nullptr, LugaresDaMesa lugares = {});
    ~MainWindow() override;

    // The sidebar's output mode: "prova" or "fotolivro".
    QString mode() const;
    // 1366 x 768, or maximised on a screen whose free area is smaller (at 150 %,
    // a 1920 x 1080 screen offers 1280 x 720).
    void ajustar_a_tela();

    // The cover and crop dialogs on show, if any.
    CoverDialog* cover_dialog() const;
    CropDialog* crop_dialog() const;

    ControladorMesa* controlador = nullptr;
    QFrame* top_bar = nullptr;
    QLabel* project_label = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* open_project_button = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* export_button = nullptr;
    WorkflowSidebar* sidebar = nullptr;
    PreviewGrid* preview_grid = nullptr;
    DiagnosticsPanel* diagnostics = nullptr;
    // Ctrl+Z and Ctrl+Shift+Z, named by the edit they undo or redo.
    QAction* desfazer_acao = nullptr;
    QAction* refazer_acao = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_layout();
    QFrame* build_top_bar();
    void wire_panels();
    void wire_controller();
    void load_theme();
    void show_status(const QString& message, const QString& kind);
    void refresh_status_text();
    void show_actions(const Acoes& acoes);
    void show_title();
    void open_cover_dialog(const QStringList& selected, const QStringList& available, bool classic);
    void open_crop_dialog(const QString& photo, const ClassicCrop& crop, const AlvoCapa& target);

    std::unique_ptr<PerguntasDaJanela> perguntas_;
    QPointer<CoverDialog> cover_dialog_;
    QPointer<CropDialog> crop_dialog_;
};

// The folder that holds the desk's own files (theme.qss).
QString pasta_da_mesa();

}  // namespace orvela::ui
