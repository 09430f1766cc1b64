#pragma once
// The desk's left panel: the workflow (folder, subfolders, the session's order and
// lowest rating, analysis), the output mode with the proofs' watermark and package,
// the pages (layout, gutter, background, shadow), the cover style, identity and
// texts, the cover actions, the export (format, quality, bleed, print PDF), and at
// its foot the work in progress or the PDF just exported, in one place that keeps
// its height. It decides nothing: every choice leaves as a signal, and the window
// sets the controls back through setters that never emit unless asked. Its
// controls are its own; each has an object name (what tests and the random-use tool
// find them by), and the sheet styles them by the `papel` property.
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
class QSpinBox;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace orvela::ui {

class RotuloReticenciado;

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
    // Shows the book's and the output's settings (subfolders, order, rating,
    // watermark, package, layout, gutter, format, quality, bleed, print PDF); never
    // emits.
    void set_output_settings(const ConfigCampos& configuration);
    // The print PDF's ICC profile chosen in the window's file dialog: shown and told.
    void set_print_profile(const QString& path);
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

    // What the sidebar shows now, as text and state.
    struct Leitura {
        QString pasta;       // the folder's name
        QString pasta_dica;  // its whole path
        QString descricao_modo;
        QString logotipo;          // the logo's file name, or "Nenhum logotipo"
        QString logotipo_dica;     // its whole path
        QString perfil;            // the print profile's file name, or the standard press
        bool trabalhando = false;  // the foot shows work in progress
        QString progresso;         // its text
        int progresso_valor = 0;
        bool cancelar = false;  // "Cancelar" can be pressed
        bool pdf_visivel = false;
        QString pdf;                        // "PDF exportado: nome.pdf"
        bool marca_visivel = false;         // the proofs' watermark, package and cover texts
        bool impressao_disponivel = false;  // the print PDF can be asked for (photobooks)
    };
    Leitura leitura() const;
    // The height of the foot, the same whatever it shows.
    int altura_do_rodape() const;

    // The identity now shown (texts trimmed).
    IdentidadeCapa current_identity() const;
    bool identity_pending() const;
    // An identity edit still waiting for its debounce is emitted now.
    void flush_identity();
    // So is a watermark change.
    void flush_opacity();
    bool opacity_pending() const;

public Q_SLOTS:
    void choose_logo(const QString& path);
    void remove_logo();

Q_SIGNALS:
    void folder_requested();
    void subfolders_changed(bool include);
    void order_changed(orvela::OrdemFotos order);
    void min_rating_changed(int rating);
    void analysis_requested();
    void mode_changed(orvela::Modo mode);
    void package_changed(int photographs);
    void layout_mode_changed(orvela::ModoDiagramacao layout);
    void gutter_changed(double millimetres);
    void page_appearance_changed(orvela::FundoPaginas background, bool shadow);
    void cover_style_changed(orvela::EstiloCapa style);
    // Keys "titulo", "subtitulo", "estudio", "site", "logo", "chamada", "nota".
    void cover_identity_changed(const orvela::ui::IdentidadeCapa& identity);
    void watermark_opacity_changed(double opacity);
    void format_changed(orvela::FormatoLivro format);
    void quality_changed(orvela::NivelQualidade quality);
    void bleed_changed(double millimetres);
    // The print PDF asked for or not, with its ICC profile (empty: the standard press).
    void print_pdf_changed(bool print, const QString& profile);
    // "Escolher perfil…": the window asks for the file (set_print_profile).
    void print_profile_requested();
    // "Escolher…" of the logo: the window asks for the file (choose_logo).
    void logo_requested();
    void cover_requested();
    void crop_requested();
    void cancel_requested();
    void open_pdf_requested();
    void show_pdf_folder_requested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The foot as tall as its tallest page, by the sheet's sizes.
    void medir_rodape();
    // The sections, top to bottom, into `layout` of the scrolling `conteudo`.
    void montar_fluxo(QVBoxLayout* layout, QWidget* conteudo);
    void montar_saida(QVBoxLayout* layout, QWidget* conteudo);
    void montar_paginas(QVBoxLayout* layout, QWidget* conteudo);
    void montar_capa(QVBoxLayout* layout, QWidget* conteudo);
    void montar_exportacao(QVBoxLayout* layout, QWidget* conteudo);
    QWidget* montar_rodape();

    void show_mode_description(Modo mode);
    void show_logo(const QString& path);
    void show_print_profile(const QString& path);
    void update_cover_actions();
    void update_page_appearance_controls();
    void update_print_controls();
    void update_foot();
    void show_watermark_value();
    bool has_folder() const;

    QString logo_path_;
    QString pasta_;
    QString print_profile_;
    bool appearance_ready_ = false;
    bool busy_ = false;
    QTimer* identity_timer_ = nullptr;
    QTimer* opacity_timer_ = nullptr;
    QString last_pdf_;
    QButtonGroup* mode_group_ = nullptr;

    QPushButton* folder_button = nullptr;
    RotuloReticenciado* folder_label = nullptr;
    QCheckBox* subfolders_check = nullptr;
    QComboBox* order_combo = nullptr;
    QComboBox* rating_combo = nullptr;
    QPushButton* analyze_button = nullptr;
    QRadioButton* proof_radio = nullptr;
    QRadioButton* book_radio = nullptr;
    QLabel* mode_description = nullptr;
    // Shown for proofs only: the watermark and the package, and the cover's call
    // and note.
    QWidget* watermark_box = nullptr;
    QSlider* watermark_slider = nullptr;
    QLabel* watermark_value = nullptr;
    QSpinBox* package_spin = nullptr;
    QComboBox* layout_combo = nullptr;
    QDoubleSpinBox* gutter_spin = nullptr;
    QComboBox* page_background = nullptr;
    QCheckBox* photo_shadow = nullptr;
    QComboBox* cover_style = nullptr;
    QLineEdit* title_edit = nullptr;
    QLineEdit* date_edit = nullptr;
    QLineEdit* studio_edit = nullptr;
    QLineEdit* site_edit = nullptr;
    QPushButton* logo_choose_button = nullptr;
    QPushButton* logo_remove_button = nullptr;
    RotuloReticenciado* logo_name = nullptr;
    QWidget* cover_texts_box = nullptr;
    QLineEdit* call_edit = nullptr;
    QLineEdit* note_edit = nullptr;
    QPushButton* cover_button = nullptr;
    QPushButton* crop_button = nullptr;
    QComboBox* format_combo = nullptr;
    QComboBox* quality_combo = nullptr;
    QDoubleSpinBox* bleed_spin = nullptr;
    QCheckBox* print_check = nullptr;
    QPushButton* print_profile_button = nullptr;
    QPushButton* print_profile_reset = nullptr;
    RotuloReticenciado* print_profile_label = nullptr;
    // The foot: work in progress, the PDF exported, or nothing, always as tall.
    QStackedWidget* foot_ = nullptr;
    QWidget* idle_page_ = nullptr;
    QWidget* progress_panel = nullptr;
    RotuloReticenciado* progress_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* cancel_button = nullptr;
    QWidget* export_panel = nullptr;
    RotuloReticenciado* export_label = nullptr;
};

}  // namespace orvela::ui
