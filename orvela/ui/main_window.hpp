#pragma once
// The desk's one window: the top bar, the three panels of the desk (workflow
// sidebar, preview grid, diagnostics), the keyboard shortcuts and the wiring of
// every panel's requests to the window's operations.
#include <QMainWindow>
#include <QString>
#include <optional>

#include "orvela/motor/config.hpp"
#include "orvela/projeto/projeto.hpp"
#include "orvela/ui/sidebar.hpp"

class QFrame;
class QLabel;
class QPushButton;

namespace orvela::ui {

class DiagnosticsPanel;
class PreviewGrid;
class WorkflowSidebar;

class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode)

public:
    // Window width in pixels from which the diagnostics panel is visible.
    static constexpr int DIAGNOSTICS_BREAKPOINT = 1180;

    explicit MainWindow(QWidget* parent = nullptr);

    // The sidebar's output mode: "prova" or "fotolivro".
    QString mode() const;

    // The banner's message and kind ("idle", "loading", "success", "warning", "error").
    void set_status(const QString& message, const QString& kind = QStringLiteral("idle"));
    const QString& status_message() const { return status_message_; }
    const QString& status_kind() const { return status_kind_; }

    QFrame* top_bar = nullptr;
    QLabel* project_label = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* open_project_button = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* export_button = nullptr;
    WorkflowSidebar* sidebar = nullptr;
    PreviewGrid* preview_grid = nullptr;
    DiagnosticsPanel* diagnostics = nullptr;

public Q_SLOTS:
    // The controller's operations; each guards itself and ignores a request that
    // cannot be served now.
    void choose_folder();
    void request_analysis();
    void request_regeneration();
    void undo_regeneration();
    void request_page_cycle(int page_number);
    void cancel_active_operation();
    void open_project_dialog();
    void save_project_dialog();
    void export_dialog();
    void set_cover_style(const QString& style);
    void set_cover_identity(const orvela::ui::IdentidadeCapa& identity);
    void set_page_appearance(const QString& background, bool shadow);
    void open_cover_dialog();
    void open_crop_dialog();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void _mode_selected(const QString& mode);

private:
    void _build();
    QFrame* _build_top_bar();
    void _connect();
    void _load_theme();
    void _sync_actions();
    void _refresh_status_text();

    // Desk state read by the action rules.
    std::optional<ProjectState> project_state_;
    QString folder_path_;
    bool previews_ready_ = false;
    bool is_busy_ = false;
    QString classic_preview_photo_id_;
    std::optional<AlvoCapa> classic_preview_target_;
    QString status_message_ = QStringLiteral("Escolha a pasta da sessão para começar.");
    QString status_kind_ = QStringLiteral("idle");
};

// The folder that holds the desk's own files (theme.qss).
QString _pasta_da_mesa();

}  // namespace orvela::ui
