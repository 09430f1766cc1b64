#pragma once
// The desk's one window: the top bar, the three panels of the desk (workflow
// sidebar, preview grid, diagnostics), the keyboard shortcuts and the wiring of
// every panel's requests to the window's operations.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "orvela/motor/config.hpp"
#include "orvela/projeto/projeto.hpp"
#include "orvela/ui/sidebar.hpp"
#include "orvela/ui/workers.hpp"

class QDialog;
class QFrame;
class QThread;
class QLabel;
class QPushButton;

namespace orvela::ui {

class CoverDialog;
class CropDialog;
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

    // Engine calls of the workers; an empty one is the engine's own. Tests and the
    // bench put their own in place before asking for work.
    struct OperacoesMotor {
        AnalysisWorker::Operacao analise;
        PreviewWorker::Operacao previa;
        PageCycleWorker::Operacao ciclo;
        ExportWorker::Operacao exportacao;
    };
    OperacoesMotor operacoes;

    // ---- desk state (read-only outside) ----
    const std::optional<ProjectState>& project_state() const { return project_state_; }
    const QString& folder_path() const { return folder_path_; }
    bool is_busy() const { return is_busy_; }
    bool is_closing() const { return closing_; }
    bool preview_ready() const { return project_state_.has_value() && previews_ready_; }
    int preview_count() const { return preview_count_; }
    const QString& last_export_path() const { return last_export_path_; }
    const std::vector<Falha>& analysis_failures() const { return analysis_failures_; }
    const std::optional<Config>& draft_config() const { return draft_config_; }
    const std::set<int>& page_cycle_busy() const { return page_cycle_busy_; }
    std::vector<int> page_cycle_queue() const { return {page_cycle_queue_.begin(), page_cycle_queue_.end()}; }
    int live_thread_count() const { return static_cast<int>(threads_.size()); }
    const std::map<std::string, double>& aspect_ratios() const { return page_cycle_aspect_ratios_; }
    const std::optional<IdentidadeCapa>& deferred_cover_identity() const { return deferred_cover_identity_; }
    const std::optional<std::pair<QString, bool>>& deferred_page_appearance() const {
        return deferred_page_appearance_;
    }
    // Preview width: 0.44 of the grid, 320 to 520 pixels.
    int preview_width() const;

    // ---- folder and project ----
    void select_folder(const QString& path);
    void open_project(const QString& path);
    void save_project(const QString& path);

    // ---- general operations ----
    void request_preview();
    void request_export(const QString& path);

    // ---- installing results ----
    void apply_analysis_result(const BookPlan& plan, const std::vector<PhotoInfo>& photos = {},
                               const std::vector<Falha>& failures = {});
    void apply_preview_ready(const PreviewResult& previews);
    void apply_regenerated_plan(const BookPlan& plan);
    void apply_export_success(const Resultado& result);
    void apply_failure(const QString& message);
    void apply_cancelled();

    // ---- lifecycle ----
    void begin_operation(const QString& label,
                         std::optional<EventoCancelamento> token = std::nullopt);
    void update_operation_progress(int percent, const QString& message);
    void request_shutdown();

    // ---- project edits ----
    // Each edit installs a changed project and marks the preview out of date.
    // Refusals (no project, a value or photograph that does not belong) change
    // nothing and raise Erro valor_invalido, or std::out_of_range for a cover position.
    void set_mode(const QString& mode);
    void replace_cover_photo(int slot, const QString& photo_id);
    void set_classic_cover_photo(const QString& photo_id);
    void set_classic_crop(double focus_x, double focus_y, double zoom,
                          const QString& mode = QStringLiteral("manual"),
                          const std::optional<QString>& photo_id = std::nullopt);
    // Whether the image library recognises the file as an undamaged image,
    // without decoding all of it.
    static bool logo_is_readable(const QString& path);
    // The cover and crop dialogs on show, if any.
    CoverDialog* cover_dialog() const;
    CropDialog* crop_dialog() const;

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
    void set_cover_identity(const orvela::ui::IdentidadeCapa& identity) {
        set_cover_identity(identity, true);
    }
    void set_cover_identity(const orvela::ui::IdentidadeCapa& identity, bool request_preview);
    void set_page_appearance(const QString& background, bool shadow);
    void open_cover_dialog();
    void open_crop_dialog();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void mode_selected(const QString& mode);
    void cover_replaced(int slot, const QString& photo_id);
    void classic_photo_chosen(const QString& photo_id);
    void release_cover_dialog(QDialog* dialog);
    void release_crop_dialog(QDialog* dialog);

private:
    void build_layout();
    QFrame* build_top_bar();
    void wire_panels();
    void load_theme();
    void sync_actions();
    void refresh_status_text();

    // General operations.
    using Conclusao = std::function<void(const QVariant&)>;
    void end_operation();
    void start_worker(EditorialWorker* worker, Conclusao completion);
    void worker_completed(const QVariant& result);
    void worker_failed(const QString& message);
    void worker_cancelled();
    void forget_thread(QThread* thread, EditorialWorker* worker);
    void analysis_completed(const QVariant& result);
    void regeneration_completed(const QVariant& result);
    void warn_shutdown_delay();
    void set_project(ProjectState state);
    void show_plan_in_diagnostics();
    void forget_previews();
    Config engine_config() const;

    // Page-cycle queue.
    void start_next_page_cycle();
    void start_page_cycle_worker(int page_number);
    std::optional<int> active_page_cycle_number() const;
    void release_page_cycle_page(std::optional<int> page_number);
    void page_cycle_completed(const QVariant& result);
    void page_cycle_failed(const QString& message);
    void page_cycle_cancelled();
    void finish_page_cycle_queue();
    void forget_page_cycle_thread(QThread* thread, EditorialWorker* worker);
    void empty_page_cycle_queue();
    bool page_cycle_running() const;
    std::map<std::string, double> page_cycle_ratios_for(const BookPlan& plan,
                                                        const std::vector<int>& page_numbers = {});
    void update_page_cycle_availability(const std::vector<int>& page_numbers = {});
    void apply_page_appearance(const QString& background, bool shadow);
    // After a general operation: the identity edit that waited for it, and the
    // preview an edit asked for while it ran. A failed or cancelled operation
    // stores the identity and starts nothing.
    void after_general_operation(bool succeeded);
    // The preview after an edit, now or when the work in progress ends.
    void preview_after_edit();
    // A request from a dialog: a refusal becomes an error status.
    template <class F>
    void from_dialog(F&& edit);
    bool belongs_to_project(const std::string& photo_id, bool on_pages_only) const;

    // Desk state read by the action rules.
    std::optional<ProjectState> project_state_;
    QString folder_path_;
    bool previews_ready_ = false;
    int preview_count_ = 0;
    std::optional<PreviewResult> previews_;
    bool is_busy_ = false;
    QString last_export_path_;
    std::optional<Config> draft_config_;
    std::optional<EventoCancelamento> cancel_event_;
    // Workers by their token: a finished worker deletes itself on its own thread,
    // so cancelling goes through the shared token, never through the object.
    std::map<EditorialWorker*, EventoCancelamento> workers_;
    std::map<QThread*, QPointer<QThread>> threads_;
    Conclusao completion_;
    bool closing_ = false;
    std::vector<Falha> analysis_failures_;

    std::deque<int> page_cycle_queue_;
    PageCycleWorker* page_cycle_worker_ = nullptr;
    std::optional<int> page_cycle_running_page_;
    QThread* page_cycle_thread_ = nullptr;
    std::set<int> page_cycle_busy_;
    std::map<std::string, double> page_cycle_aspect_ratios_;
    std::optional<IdentidadeCapa> deferred_cover_identity_;
    std::optional<std::pair<QString, bool>> deferred_page_appearance_;
    bool preview_after_work_ = false;
    QPointer<CoverDialog> cover_dialog_;
    QPointer<CropDialog> crop_dialog_;
    QString classic_preview_photo_id_;
    std::optional<AlvoCapa> classic_preview_target_;
    QString status_message_ = QStringLiteral("Escolha a pasta da sessão para começar.");
    QString status_kind_ = QStringLiteral("idle");
};

// The folder that holds the desk's own files (theme.qss).
QString pasta_da_mesa();

}  // namespace orvela::ui
