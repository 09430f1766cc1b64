#pragma once
// The desk's left panel: the workflow (folder, subfolders, analysis), the output
// mode and the proofs' watermark, the page appearance, the cover style, identity
// and texts, the cover actions, the PDF's quality and bleed, the progress of background work
// and the PDF just exported. It decides nothing: every choice leaves as a signal,
// and the window sets the controls back through setters that never emit unless
// asked.
#include <QFrame>
#include <QMap>
#include <QString>

#include "orvela/projeto/config.hpp"
#include "orvela/ui/preferencias.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QWidget;

namespace orvela::ui {

class WorkflowSidebar : public QFrame {
    Q_OBJECT

public:
    static constexpr int WIDTH = 265;
    static constexpr int MAX_WIDTH = 420;
    static constexpr int IDENTITY_DEBOUNCE_MS = 800;
    // The watermark's preview follows the slider this long after it stops.
    static constexpr int OPACITY_DEBOUNCE_MS = 250;

    explicit WorkflowSidebar(QWidget* parent = nullptr);

    // Modo::prova while the proof button is checked, otherwise Modo::fotolivro.
    Modo mode() const;
    EstiloCapa cover_style_value() const;
    FundoPaginas page_background_value() const;
    NivelQualidade quality_value() const;
    // The slider's opacity, 0 to 1.
    double watermark_opacity() const;
    QString logo_path() const { return logo_path_; }
    bool page_appearance_ready() const { return appearance_ready_; }
    bool is_busy() const { return busy_; }

    void set_mode(Modo mode, bool emit_signal = false);
    void set_cover_style(EstiloCapa style, bool emit_signal = false);
    void set_page_appearance(FundoPaginas background, bool shadow, bool emit_signal = false);
    // Shows a configuration's identity and cover texts; drops an edit still
    // waiting for its debounce; never emits.
    void set_cover_identity(const ConfigCampos& configuration);
    void set_cover_identity(const IdentidadeCapa& identity);
    // Shows the output settings (subfolders, watermark, quality, bleed); never emits.
    void set_output_settings(const ConfigCampos& configuration);
    // The PDF just exported, with its actions; empty hides them.
    void set_last_pdf(const QString& path);
    void set_page_appearance_ready(bool ready);
    void set_folder(const QString& path);
    void set_project_loaded(bool loaded);
    // Shows work in progress (progress and "Cancelar") and takes the actions that
    // would start other work; every setting stays editable.
    void set_busy(bool busy, const QString& label = QString());
    void set_mode_enabled(bool enabled);
    // The work in progress's report, percent 0 to 100.
    void set_progress(int percent, const QString& message);
    // The cancel was asked for: "Cancelar" waits for the work to stop.
    void set_cancel_requested();
    void set_cover_ready(bool ready);
    void set_crop_ready(bool ready);

    // Which of the sidebar's own actions can be used now (the menus offer them too).
    struct AcoesDaBarra {
        bool trocar_capa = false;
        bool ajustar_recorte = false;
        bool escolher_logo = false;
        bool remover_logo = false;
    };
    AcoesDaBarra acoes_disponiveis() const;

    // The identity now shown (texts trimmed).
    IdentidadeCapa current_identity() const;
    bool identity_pending() const;
    // An identity edit still waiting for its debounce is emitted now.
    void flush_identity();
    // So is a watermark change.
    void flush_opacity();
    bool opacity_pending() const;

    QPushButton* folder_button = nullptr;
    QLabel* folder_label = nullptr;
    QCheckBox* subfolders_check = nullptr;
    QPushButton* analyze_button = nullptr;
    QRadioButton* proof_radio = nullptr;
    QRadioButton* book_radio = nullptr;
    QLabel* mode_description = nullptr;
    // Shown for proofs only: the watermark, and the cover's call and note.
    QWidget* watermark_box = nullptr;
    QSlider* watermark_slider = nullptr;
    QLabel* watermark_value = nullptr;
    QComboBox* page_background = nullptr;
    QCheckBox* photo_shadow = nullptr;
    QComboBox* cover_style = nullptr;
    QLineEdit* title_edit = nullptr;
    QLineEdit* date_edit = nullptr;
    QLineEdit* studio_edit = nullptr;
    QLineEdit* site_edit = nullptr;
    QPushButton* logo_choose_button = nullptr;
    QPushButton* logo_remove_button = nullptr;
    QLabel* logo_name = nullptr;
    QWidget* cover_texts_box = nullptr;
    QLineEdit* call_edit = nullptr;
    QLineEdit* note_edit = nullptr;
    QPushButton* cover_button = nullptr;
    QPushButton* crop_button = nullptr;
    QComboBox* quality_combo = nullptr;
    QDoubleSpinBox* bleed_spin = nullptr;
    QWidget* progress_panel = nullptr;
    QLabel* progress_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* cancel_button = nullptr;
    QWidget* export_panel = nullptr;
    QLabel* export_label = nullptr;
    QPushButton* open_pdf_button = nullptr;
    QPushButton* show_folder_button = nullptr;

public Q_SLOTS:
    void choose_logo(const QString& path);
    void remove_logo();

Q_SIGNALS:
    void folder_requested();
    void subfolders_changed(bool include);
    void analysis_requested();
    void mode_changed(orvela::Modo mode);
    void page_appearance_changed(orvela::FundoPaginas background, bool shadow);
    void cover_style_changed(orvela::EstiloCapa style);
    // Keys "titulo", "subtitulo", "estudio", "site", "logo", "chamada", "nota".
    void cover_identity_changed(const orvela::ui::IdentidadeCapa& identity);
    void watermark_opacity_changed(double opacity);
    void quality_changed(orvela::NivelQualidade quality);
    void bleed_changed(double millimetres);
    // "Escolher…" of the logo: the window asks for the file (choose_logo).
    void logo_requested();
    void cover_requested();
    void crop_requested();
    void cancel_requested();
    void open_pdf_requested();
    void show_pdf_folder_requested();

private:
    void show_mode_description(Modo mode);
    void show_logo(const QString& path);
    void update_cover_actions();
    void update_page_appearance_controls();
    void update_export_panel();
    void show_watermark_value();
    bool has_folder() const;

    QString logo_path_;
    bool appearance_ready_ = false;
    bool busy_ = false;
    QTimer* identity_timer_ = nullptr;
    QTimer* opacity_timer_ = nullptr;
    QString last_pdf_;
    QButtonGroup* mode_group_ = nullptr;
};

}  // namespace orvela::ui
