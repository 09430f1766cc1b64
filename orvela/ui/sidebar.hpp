#pragma once
// The desk's left panel: the workflow (folder, analysis), the output mode, the page
// appearance, the cover style and identity, the cover actions and the progress of
// background work. It decides nothing: every choice leaves as a signal, and the
// window sets the controls back through setters that never emit unless asked.
#include <QFrame>
#include <QMap>
#include <QString>

#include "orvela/motor/config.hpp"
#include "orvela/ui/preferencias.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

namespace orvela::ui {

class WorkflowSidebar : public QFrame {
    Q_OBJECT

public:
    static constexpr int WIDTH = 265;
    static constexpr int IDENTITY_DEBOUNCE_MS = 800;

    explicit WorkflowSidebar(QWidget* parent = nullptr);

    // "prova" while the proof button is checked, otherwise "fotolivro".
    QString mode() const;
    QString cover_style_value() const;
    QString page_background_value() const;
    QString logo_path() const { return logo_path_; }
    bool page_appearance_ready() const { return appearance_ready_; }
    bool is_busy() const { return busy_; }

    // Unknown values are input errors and change nothing.
    void set_mode(const QString& mode, bool emit_signal = false);
    void set_cover_style(const QString& style, bool emit_signal = false);
    void set_page_appearance(const QString& background, bool shadow, bool emit_signal = false);
    // Shows a configuration's identity; drops an edit still waiting for its
    // debounce; never emits.
    void set_cover_identity(const ConfigCampos& configuration);
    void set_cover_identity(const IdentidadeCapa& identity);
    void set_page_appearance_ready(bool ready);
    void set_folder(const QString& path);
    void set_project_loaded(bool loaded);
    // Shows work in progress (progress and "Cancelar") and takes the actions that
    // would start other work; every setting stays editable.
    void set_busy(bool busy, const QString& label = QString());
    void set_mode_enabled(bool enabled);
    void set_cover_ready(bool ready);
    void set_crop_ready(bool ready);

    // The identity now shown (texts trimmed).
    IdentidadeCapa current_identity() const;
    bool identity_pending() const;
    // An identity edit still waiting for its debounce is emitted now.
    void flush_identity();

    QPushButton* folder_button = nullptr;
    QLabel* folder_label = nullptr;
    QPushButton* analyze_button = nullptr;
    QRadioButton* proof_radio = nullptr;
    QRadioButton* book_radio = nullptr;
    QLabel* mode_description = nullptr;
    QComboBox* page_background = nullptr;
    QCheckBox* photo_shadow = nullptr;
    QComboBox* cover_style = nullptr;
    QLineEdit* title_edit = nullptr;
    QLineEdit* studio_edit = nullptr;
    QLineEdit* site_edit = nullptr;
    QPushButton* logo_choose_button = nullptr;
    QPushButton* logo_remove_button = nullptr;
    QLabel* logo_name = nullptr;
    QPushButton* cover_button = nullptr;
    QPushButton* crop_button = nullptr;
    QWidget* progress_panel = nullptr;
    QLabel* progress_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* cancel_button = nullptr;

public Q_SLOTS:
    // The logo file dialog; a chosen file goes to choose_logo.
    void open_logo_dialog();
    void choose_logo(const QString& path);
    void remove_logo();

Q_SIGNALS:
    void folder_requested();
    void analysis_requested();
    void mode_changed(const QString& mode);
    void page_appearance_changed(const QString& background, bool shadow);
    void cover_style_changed(const QString& style);
    void cover_identity_changed(const orvela::ui::IdentidadeCapa& identity);
    void cover_requested();
    void crop_requested();
    void cancel_requested();

private:
    void show_mode_description(const QString& mode);
    void show_logo(const QString& path);
    void update_cover_actions();
    void update_page_appearance_controls();
    bool has_folder() const;

    QString logo_path_;
    bool appearance_ready_ = false;
    bool busy_ = false;
    QTimer* identity_timer_ = nullptr;
    QButtonGroup* mode_group_ = nullptr;
};

}  // namespace orvela::ui
