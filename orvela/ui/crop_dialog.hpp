#pragma once
// The dialog in which the photographer adjusts the classic cover's crop by hand:
// drag the photograph (or nudge it with the arrow keys) inside a frame of the
// cover band's proportions, zoom with a slider, or go back to the automatic crop.
// The frame shows exactly the box the export uses, because it is computed by the
// classic cover's own crop functions. Nothing leaves the dialog until Apply.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/motor/caches.hpp"

class QLabel;
class QPushButton;
class QSlider;

namespace orvela::ui {

// Focus clamped to 0..1 (the centre when not a number), zoom to 1..2.5, and any
// mode other than manual or automatic taken as automatic.
ClassicCrop normalizar_recorte(ClassicCrop crop);

class CropCanvas : public QWidget {
    Q_OBJECT

public:
    // Pixels between the widget's edge and the frame.
    static constexpr int FRAME_INSET = 12;
    // Pixels one arrow press moves the photograph; four times as far with Shift.
    static constexpr int KEY_STEP = 8;

    // Erro imagem_invalida "A fotografia da capa não pôde ser lida." for a null image and
    // "O tamanho do recorte da capa é inválido." for a target that is not positive.
    CropCanvas(const QImage& image, const ClassicCrop& crop, std::pair<int, int> target_size,
               std::vector<FaceBox> faces = {}, QWidget* parent = nullptr);
    // From a copy already reduced for painting (made off the interface thread) of
    // a photograph of `source_size` pixels.
    CropCanvas(QImage display, std::pair<int, int> source_size, const ClassicCrop& crop,
               std::pair<int, int> target_size, std::vector<FaceBox> faces = {},
               QWidget* parent = nullptr);

    const ClassicCrop& crop() const { return crop_; }
    std::pair<int, int> source_size() const { return source_size_; }
    std::pair<int, int> target_size() const { return target_size_; }
    const std::vector<FaceBox>& faces() const { return faces_; }
    // The part of the photograph now in the frame, in the photograph's pixels.
    Retangulo source_box() const;
    // The widget inset by FRAME_INSET, holding the largest centred rectangle of the
    // target's shape.
    QRectF frame_rect() const;

    void set_zoom(double zoom);
    void reset_automatic();
    // The faces that steer the automatic crop.
    void set_faces(std::vector<FaceBox> faces);
    // Moves the photograph by (dx, dy) widget pixels, as a drag does.
    void drag_by(double dx, double dy);

Q_SIGNALS:
    void crop_changed(const orvela::ClassicCrop& crop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The visible box as a manual crop: an automatic or edge-clamped crop becomes
    // the focus that reproduces exactly what is shown.
    ClassicCrop effective_manual_crop() const;
    std::pair<double, double> bounded_focus(double focus_x, double focus_y, double zoom) const;
    void set_crop(const ClassicCrop& crop);

    QImage display_;  // the photograph, reduced for painting
    std::pair<int, int> source_size_;
    std::pair<int, int> target_size_;
    std::vector<FaceBox> faces_;
    ClassicCrop crop_;
    std::optional<QPoint> drag_anchor_;
};

// The longest side of the copy the canvas paints from.
QImage reduzir_para_pintura(const QImage& image);

class CropDialog : public QDialog {
    Q_OBJECT

public:
    // Opens at once, showing that the photograph is being read: it is decoded and
    // searched for faces (none when face detection is unavailable) off the
    // interface thread. When it cannot be read, `read_failed` carries "A fotografia
    // da capa não pôde ser lida. Escolha outra fotografia e tente novamente." and
    // the dialog closes itself. Faces are looked up in `caches` first and kept
    // there (none: the dialog's own).
    CropDialog(const QString& photo_path, const ClassicCrop& crop, std::pair<int, int> target_size,
               QWidget* parent = nullptr, std::shared_ptr<Caches> caches = nullptr);

    const QString& photo_path() const { return photo_path_; }
    // The canvas is in place (until then `canvas` is null and only Cancel works).
    bool loaded() const { return canvas_ != nullptr; }
    // The faces of the photograph are known (searched, or not needed yet).
    bool faces_known() const { return faces_known_; }
    // The working crop, mode included (the given crop until the photograph is read).
    const ClassicCrop& value() const;
    // The crop given at construction until Apply, then the applied one.
    const ClassicCrop& committed_value() const { return committed_; }

    // The canvas once the photograph is read; null before.
    CropCanvas* canvas() const { return canvas_; }

Q_SIGNALS:
    void applied(double focus_x, double focus_y, double zoom);
    void loaded_changed();
    void read_failed(const QString& message);

private:
    struct FotoLida;
    void show_photo(FotoLida foto);
    void apply();
    void show_zoom(int percent);
    // "Enquadramento automático": waits for the faces when they are still searched.
    void restore_automatic();
    void search_faces();

    CropCanvas* canvas_ = nullptr;
    // Found by their object names: "cropZoom", "zoomLabel", "automaticButton",
    // "cancelButton", "dialogApplyButton".
    QSlider* zoom_slider = nullptr;
    QLabel* zoom_label = nullptr;
    QPushButton* automatic_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* apply_button = nullptr;
    QString photo_path_;
    // shared with the searches in flight, which may end after the dialog
    std::shared_ptr<Caches> caches_;
    ClassicCrop committed_;
    std::pair<int, int> target_size_;
    QLabel* loading_ = nullptr;
    bool applied_ = false;
    bool faces_known_ = false;
    bool automatic_waiting_ = false;
};

}  // namespace orvela::ui
