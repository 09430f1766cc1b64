#pragma once
// The desk's one window: the menu bar (menus.hpp), the top bar, the three panels
// of the desk side by side under movable dividers (workflow sidebar, preview grid,
// diagnostics; on a narrow window the diagnostics become a tab beside the
// sidebar's), and the wiring of the menus' and panels' requests to the
// controller and of the controller's news back to the panels. A session folder or
// a project dropped on the window opens. The window remembers its size and its
// dividers. What happens is the controller's business (controlador.hpp).
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

#include "orvela/ui/controlador.hpp"
#include "orvela/ui/menus.hpp"

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMessageBox;
class QMimeData;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;

namespace orvela::ui {

class CoverDialog;
class CropDialog;
class DiagnosticsPanel;
class FaixaDeFotos;
class PerguntasDaJanela;
class PreviewGrid;
class VistaDaFoto;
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
    // The size, maximised state and dividers the window had when it last closed,
    // held to the screen; false the first time (nothing remembered).
    bool restaurar_disposicao();
    void guardar_disposicao() const;
    // The folder or project a drag carries (one local folder, or one file named
    // *.tessela.json or *.json); empty when it carries anything else.
    static QString caminho_arrastado(const QMimeData* dados);

    // The photo view, once a photograph has been opened (main_window_fotos).
    VistaDaFoto* vista_da_foto() const { return vista_foto_; }
    // The cover and crop dialogs, the list of shortcuts and "Sobre" on show, if any.
    CoverDialog* cover_dialog() const;
    CropDialog* crop_dialog() const;
    QDialog* shortcuts_dialog() const;
    QMessageBox* about_dialog() const;

    // The desk's parts, for the tools that drive it (tests, captures, the random-use
    // tool); each keeps its own widgets to itself.
    ControladorMesa* controlador() const { return controlador_; }
    MenusDaMesa* menus() const { return menus_.get(); }
    WorkflowSidebar* sidebar() const { return sidebar_; }
    PreviewGrid* preview_grid() const { return preview_grid_; }
    FaixaDeFotos* faixa() const { return faixa_; }
    DiagnosticsPanel* diagnostics() const { return diagnostics_; }

    // What the top bar shows now.
    struct Leitura {
        QString projeto;                   // the project's name
        QString status;                    // the banner's text (ended in "…" when it did not fit)
        QString status_dica;               // the whole status when it was shortened
        QString status_tipo;               // "idle", "loading", "success", "warning", "error"
        bool diagnostico_ao_lado = false;  // a column of its own, not a tab
    };
    Leitura leitura() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    ControladorMesa* controlador_ = nullptr;
    std::unique_ptr<MenusDaMesa> menus_;
    QFrame* top_bar_ = nullptr;
    QLabel* project_label_ = nullptr;
    QLabel* status_label_ = nullptr;
    QPushButton* open_project_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* export_button_ = nullptr;
    WorkflowSidebar* sidebar_ = nullptr;
    PreviewGrid* preview_grid_ = nullptr;
    FaixaDeFotos* faixa_ = nullptr;
    DiagnosticsPanel* diagnostics_ = nullptr;
    // Sidebar | grid | diagnostics.
    QSplitter* desk_splitter_ = nullptr;
    // The sidebar's tab, and the diagnostics' one below the breakpoint.
    QTabWidget* paineis_laterais_ = nullptr;

    void dispor_diagnostico();
    // Shows where a folder or project held over the window goes; empty hides it.
    void mostrar_alvo(const QString& caminho);
    QLabel* alvo_ = nullptr;
    void mostrar_alertas_na_aba();
    void build_layout();
    void build_menus();
    void wire_menus();
    void show_menu_actions();
    void show_recent(const Recentes& recentes);
    void show_shortcuts();
    void show_about();
    QFrame* build_top_bar();
    void wire_panels();
    void wire_controller();
    // The session's photographs between the strip, the book and the photo view: their
    // selection, menus, marks and views (main_window_fotos).
    void wire_photos();
    void abrir_foto(const QString& photo_id, const QStringList& ordem);
    void load_theme();
    void show_status(const QString& message, const QString& kind);
    void refresh_status_text();
    void show_actions(const Acoes& acoes);
    void guardar_foco();
    void show_title();
    void open_cover_dialog(const QStringList& selected, const QStringList& available, bool classic);
    void open_crop_dialog(const QString& photo, const ClassicCrop& crop, const AlvoCapa& target);

    std::unique_ptr<PerguntasDaJanela> perguntas_;
    QString arquivo_preferencias_;
    QWidget* coluna_diagnostico = nullptr;
    QScrollArea* diagnostico_na_aba = nullptr;
    // The widget that had the focus when work began.
    QPointer<QWidget> foco_do_trabalho_;
    QPointer<CoverDialog> cover_dialog_;
    QPointer<CropDialog> crop_dialog_;
    QPointer<QDialog> shortcuts_dialog_;
    QPointer<QMessageBox> about_dialog_;
    VistaDaFoto* vista_foto_ = nullptr;
    QAction* gravar_marcas_ = nullptr;
};

// The folder that holds the desk's own files (theme.qss).
QString pasta_da_mesa();
// PRODUCT_NAME as the desk shows it.
QString nome_do_produto();

}  // namespace orvela::ui
