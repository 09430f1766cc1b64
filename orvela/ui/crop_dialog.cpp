/*
 * Lets the user frame the cover photograph in a window of fixed proportions, by dragging, arrow
 * keys and zoom, or by an automatic frame that takes faces into account. The dialog opens at once
 * with its controls disabled while a background job decodes the photograph; the canvas is created
 * when that job answers. The canvas holds the crop being edited as a focus in shares of the
 * photograph plus a zoom, and its changes pass through one setter whose signal keeps the slider in
 * step. Faces are cached by file and, for a manual crop, searched after the photograph shows. The
 * dialog's own copy of the crop changes on applying.
 */
#include "orvela/ui/crop_dialog.hpp"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

namespace {

// Longest side of the copy the canvas paints from: sharp at the largest zoom in a
// large dialog, without scaling a full-size photograph at every repaint.
constexpr int LADO_DE_PINTURA = 2400;
// The least canvas (and the "opening" placeholder in its place).
constexpr QSize MENOR_AREA(400, 245);

// The product may fall just under the whole number: 1.15 * 100 gives 114.99999999999999, which a
// plain cast would turn into 114.
int percentual(double zoom) { return arredondar(zoom * 100.0); }

}  // namespace

// Brings any crop into range, so the rest of the canvas need not check it: a focus of 1.3 becomes
// 1.0, an infinite zoom the largest, and an unknown mode automatic.
ClassicCrop normalizar_recorte(ClassicCrop crop) {
    // NaN compares false with both limits, so std::clamp would hand it back unchanged; it takes
    // the default instead.
    const auto limitar = [](double valor, double minimo, double maximo, double padrao) {
        return std::isnan(valor) ? padrao : std::clamp(valor, minimo, maximo);
    };
    crop.focus_x = limitar(crop.focus_x, 0.0, 1.0, 0.5);
    crop.focus_y = limitar(crop.focus_y, 0.0, 1.0, 0.5);
    crop.zoom = limitar(crop.zoom, ZOOM_MINIMO, ZOOM_MAXIMO, ZOOM_MINIMO);
    if (crop.mode != MODO_MANUAL && crop.mode != MODO_AUTOMATICO)
        crop.mode = std::string(MODO_AUTOMATICO);
    return crop;
}

// ---- canvas ----

QImage reduzir_para_pintura(const QImage& image) {
    // A photograph of 6000 x 4000 becomes 2400 x 1600. A smaller one comes back as it is, sharing
    // its pixels with the argument, which matters when those pixels belong to someone else.
    return std::max(image.width(), image.height()) > LADO_DE_PINTURA
               ? image.scaled(LADO_DE_PINTURA, LADO_DE_PINTURA, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation)
               : image;
}

// The size is taken from the image before its reduction, because crops are computed in the
// photograph's own pixels.
CropCanvas::CropCanvas(const QImage& image, const ClassicCrop& crop,
                       std::pair<int, int> target_size, std::vector<FaceBox> faces, QWidget* parent)
    : CropCanvas(reduzir_para_pintura(image), {image.width(), image.height()}, crop, target_size,
                 std::move(faces), parent) {}

// The display image may be smaller than source_size. Boxes and focus are worked out against
// source_size, and paintEvent alone converts to the display's pixels.
CropCanvas::CropCanvas(QImage display, std::pair<int, int> source_size, const ClassicCrop& crop,
                       std::pair<int, int> target_size, std::vector<FaceBox> faces, QWidget* parent)
    : QWidget(parent),
      display_(std::move(display)),
      source_size_(source_size),
      target_size_(target_size),
      faces_(std::move(faces)),
      crop_(normalizar_recorte(crop)) {
    // The argument has been moved from by now, so the member is the one to test. The sizes are
    // checked because they later serve as divisors.
    if (display_.isNull() || source_size.first <= 0 || source_size.second <= 0)
        throw Erro(CodigoErro::imagem_invalida, "A fotografia da capa não pôde ser lida.");
    if (target_size.first <= 0 || target_size.second <= 0)
        throw Erro(CodigoErro::valor_invalido, "O tamanho do recorte da capa é inválido.");

    setObjectName(QStringLiteral("cropCanvas"));
    setAccessibleName(QStringLiteral("Prévia do enquadramento da capa"));
    setAccessibleDescription(
        QStringLiteral("Arraste a fotografia ou use as setas para ajustar o enquadramento."));
    // Arrow keys reach the canvas when it has focus, which this policy lets it take by click or by
    // Tab.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    // Small enough for the dialog to fit a 1366 x 768 screen at 150 %.
    setMinimumSize(MENOR_AREA);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The visible part of the photograph, in its own pixels, computed anew at each call. Faces count
// in automatic mode alone; a manual crop gives the same box whatever they are.
Retangulo CropCanvas::source_box() const {
    return crop_.mode == MODO_AUTOMATICO
               ? resolve_classic_crop_box(source_size_, target_size_, crop_, faces_)
               : crop_box(source_size_, target_size_, crop_);
}

// The largest rectangle of the target's proportions that fits inside the inset area, centred. For
// a 4:3 target in an area of 720 x 400, the full width would need a height of 540, so the height
// rules: 533.3 x 400, starting 93.3 from the area's left. With no area left it is empty, and
// callers stop there.
QRectF CropCanvas::frame_rect() const {
    const QRectF area =
        QRectF(rect()).adjusted(FRAME_INSET, FRAME_INSET, -FRAME_INSET, -FRAME_INSET);
    if (area.width() <= 0 || area.height() <= 0) return {};
    const double razao = static_cast<double>(target_size_.first) / target_size_.second;
    double largura = area.width();
    double altura = largura / razao;
    if (altura > area.height()) {
        altura = area.height();
        largura = altura * razao;
    }
    return {area.x() + (area.width() - largura) / 2, area.y() + (area.height() - altura) / 2,
            largura, altura};
}

// Rewrites what is on screen as a manual crop, so that a drag or zoom begun in automatic mode
// starts from the frame the user sees. The focus is the centre of the box: from 1000 to 4000 in a
// width of 6000, it is 5000 / 12000, about 0.417.
ClassicCrop CropCanvas::effective_manual_crop() const {
    const Retangulo caixa = source_box();
    return ClassicCrop{(caixa.x0 + caixa.x1) / (2.0 * source_size_.first),
                       (caixa.y0 + caixa.y1) / (2.0 * source_size_.second), crop_.zoom,
                       std::string(MODO_MANUAL)};
}

// Keeps the window inside the photograph by holding its centre at least half a window from each
// edge. A window half as wide as the photograph allows 0.25 to 0.75, so 0.9 becomes 0.75; one of
// full width allows just 0.5.
std::pair<double, double> CropCanvas::bounded_focus(double focus_x, double focus_y,
                                                    double zoom) const {
    const Retangulo centrada =
        crop_box(source_size_, target_size_, ClassicCrop{0.5, 0.5, zoom, std::string(MODO_MANUAL)});
    const double mx = centrada.largura() / (2.0 * source_size_.first);
    const double my = centrada.altura() / (2.0 * source_size_.second);
    // Should rounding push mx slightly above 0.5, the limits cross. This nesting then settles on
    // mx, where std::clamp would be undefined.
    return {std::max(mx, std::min(1.0 - mx, focus_x)), std::max(my, std::min(1.0 - my, focus_y))};
}

// The crop is replaced here and nowhere else after construction. An equal crop stops early, with
// no signal and no repaint; otherwise the new one is stored before the signal, so that receivers
// reading the canvas find it.
void CropCanvas::set_crop(const ClassicCrop& crop) {
    const ClassicCrop novo = normalizar_recorte(crop);
    if (novo == crop_) return;
    crop_ = novo;
    Q_EMIT crop_changed(crop_);
    update();
}

void CropCanvas::set_zoom(double zoom) {
    // Left to normalizar_recorte, NaN would become the smallest zoom and lose the user's framing.
    if (std::isnan(zoom)) return;
    const ClassicCrop atual = effective_manual_crop();
    const double novo = std::clamp(zoom, ZOOM_MINIMO, ZOOM_MAXIMO);
    // The focus is bounded again for the new zoom: when the window grows from half the width to
    // all of it, a focus of 0.75 has to return to 0.5.
    const auto [fx, fy] = bounded_focus(atual.focus_x, atual.focus_y, novo);
    set_crop(ClassicCrop{fx, fy, novo, std::string(MODO_MANUAL)});
}

void CropCanvas::reset_automatic() { set_crop(ClassicCrop{}); }

// The stored crop does not change, so no crop_changed leaves. In automatic mode the box shown can
// still move, hence the repaint.
void CropCanvas::set_faces(std::vector<FaceBox> faces) {
    faces_ = std::move(faces);
    update();
}

// Turns a movement in widget pixels into a change of focus and leaves the crop manual. With a box
// 3000 wide shown in a frame of 600, on a photograph 6000 wide, 20 pixels are 100 of the
// photograph, or 0.0167. The sign is negative because pulling the photograph right reveals what
// lies to its left.
void CropCanvas::drag_by(double dx, double dy) {
    const QRectF moldura = frame_rect();
    // The frame's sides are divisors below, and a canvas too small to hold a frame has none.
    if (!(moldura.width() > 0 && moldura.height() > 0)) return;
    const ClassicCrop atual = effective_manual_crop();
    const Retangulo caixa = crop_box(source_size_, target_size_, atual);
    // The photograph follows the pointer one to one.
    const double fx = atual.focus_x - dx * caixa.largura() / (moldura.width() * source_size_.first);
    const double fy =
        atual.focus_y - dy * caixa.altura() / (moldura.height() * source_size_.second);
    const auto [bx, by] = bounded_focus(fx, fy, atual.zoom);
    set_crop(ClassicCrop{bx, by, atual.zoom, std::string(MODO_MANUAL)});
}

void CropCanvas::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(QStringLiteral("#111215")));
    const QRectF moldura = frame_rect();
    if (moldura.isEmpty()) return;
    const Retangulo caixa = source_box();
    // From the photograph's pixels to those of the reduced copy: at 6000 to 2400 the factor is
    // 0.4, and a box starting at 1000 is read from 400.
    const double sx = static_cast<double>(display_.width()) / source_size_.first;
    const double sy = static_cast<double>(display_.height()) / source_size_.second;
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(
        moldura, display_,
        QRectF(caixa.x0 * sx, caixa.y0 * sy, caixa.largura() * sx, caixa.altura() * sy));
    // The thicker, coloured border tells keyboard users that the arrows act here.
    const bool foco = hasFocus();
    QPen caneta(QColor(foco ? QStringLiteral("#E04C6B") : QStringLiteral("#4A4B55")));
    caneta.setWidthF(foco ? 2.0 : 1.0);
    pintor.setPen(caneta);
    pintor.setBrush(Qt::NoBrush);
    pintor.drawRect(moldura);
}

void CropCanvas::mousePressEvent(QMouseEvent* event) {
    // A drag begins inside the frame alone; a press on the margin goes to the base class and
    // leaves no anchor.
    if (event->button() == Qt::LeftButton && frame_rect().contains(event->position())) {
        drag_anchor_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    // In a move event button() names no button, so the held ones are read from buttons(). The
    // anchor rules out a press that began elsewhere.
    if (drag_anchor_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint agora = event->position().toPoint();
        const QPoint antes = *drag_anchor_;
        // The anchor advances with each move, so drag_by receives the step since the last event
        // and not the whole distance.
        drag_anchor_ = agora;
        drag_by(agora.x() - antes.x(), agora.y() - antes.y());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_anchor_) {
        drag_anchor_.reset();
        setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Arrows move the window over the photograph, which is the reverse of dragging it: Left acts as a
// drag to the right. Shift makes the step four times as long.
void CropCanvas::keyPressEvent(QKeyEvent* event) {
    const int passo = (event->modifiers() & Qt::ShiftModifier) ? 4 * KEY_STEP : KEY_STEP;
    switch (event->key()) {
        case Qt::Key_Left: drag_by(passo, 0); break;
        case Qt::Key_Right: drag_by(-passo, 0); break;
        case Qt::Key_Up: drag_by(0, passo); break;
        case Qt::Key_Down: drag_by(0, -passo); break;
        // Keys not used here are left to the base class, which lets them go on to the dialog,
        // Escape among them.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Focus changes the border's colour and width, so gaining or losing it needs a repaint.
void CropCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CropCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- dialog ----

namespace {

// Size and modification time are part of the key, so a file edited in place is searched again and
// does not receive the faces of its former content.
std::string chave_do_arquivo(const QString& caminho) {
    const QFileInfo arquivo(caminho);
    return (arquivo.absoluteFilePath() + QLatin1Char('|') + QString::number(arquivo.size()) +
            QLatin1Char('|') + QString::number(arquivo.lastModified().toMSecsSinceEpoch()))
        .toStdString();
}

// Looks in the cache without searching. No value means the file was not searched or its entry is
// gone; an empty list means the outcome was no faces.
std::optional<std::vector<FaceBox>> rostos_conhecidos(CacheLru<std::vector<FaceBox>>& procurados,
                                                      const QString& caminho) {
    return procurados.buscar(chave_do_arquivo(caminho));
}

// Without face detection the photograph is framed as one without faces.
std::vector<FaceBox> procurar_rostos(CacheLru<std::vector<FaceBox>>& procurados,
                                     const QString& caminho, const Imagem& foto) {
    if (auto conhecidos = rostos_conhecidos(procurados, caminho)) return *conhecidos;
    std::vector<FaceBox> rostos;
    // An error of type execucao leaves the list empty, and that result is cached too, so the
    // search is not repeated while the entry lasts. Other errors go up to the caller and nothing
    // is stored.
    try {
        rostos = detect_faces(foto);
    } catch (const Erro& e) {
        if (e.tipo() != TipoErro::execucao) throw;
    }
    procurados.guardar(chave_do_arquivo(caminho), rostos, 1);
    return rostos;
}

Imagem abrir_foto(const QString& caminho) {
    const std::string id = caminho.toStdString();
    return abrir(Foto{id, std::filesystem::path(id).stem().string()});
}

}  // namespace

// The photograph as read off the interface thread.
struct CropDialog::FotoLida {
    bool lida = false;
    QImage exibicao;
    // The size of the photograph as decoded, which exibicao no longer tells once it has been
    // reduced.
    std::pair<int, int> tamanho{0, 0};
    // No value means the faces are still to be searched; an empty list means there are none to
    // follow.
    std::optional<std::vector<FaceBox>> rostos;
};

// Keeps the crop exactly as given until the user applies another. Without caches from the caller
// it makes its own, so the jobs can count on having one.
CropDialog::CropDialog(const QString& photo_path, const ClassicCrop& crop,
                       std::pair<int, int> target_size, QWidget* parent,
                       std::shared_ptr<Caches> caches)
    : QDialog(parent),
      photo_path_(photo_path),
      caches_(caches ? std::move(caches) : std::make_shared<Caches>()),
      committed_(crop),
      target_size_(target_size) {
    setObjectName(QStringLiteral("cropDialog"));
    setWindowTitle(QStringLiteral("Ajustar enquadramento"));
    setModal(true);
    resize(760, 570);
    setMinimumSize(620, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto* titulo = new QLabel(QStringLiteral("Ajuste a fotografia dentro da área da capa"), this);
    titulo->setObjectName(QStringLiteral("panelTitle"));
    layout->addWidget(titulo);
    auto* ajuda =
        new QLabel(QStringLiteral("Arraste para reposicionar. O recorte sempre cobre toda a "
                                  "moldura e só será salvo ao aplicar."),
                   this);
    ajuda->setObjectName(QStringLiteral("mutedText"));
    ajuda->setWordWrap(true);
    layout->addWidget(ajuda);
    // Where the canvas goes once the photograph is read.
    loading_ = new QLabel(QStringLiteral("Abrindo a fotografia…"), this);
    loading_->setObjectName(QStringLiteral("cropLoading"));
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setMinimumSize(MENOR_AREA);
    loading_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(loading_, 1);

    auto* linha_zoom = new QHBoxLayout();
    linha_zoom->setSpacing(10);
    auto* rotulo = new QLabel(QStringLiteral("Zoom"), this);
    rotulo->setObjectName(QStringLiteral("fieldLabel"));
    zoom_slider = new QSlider(Qt::Horizontal, this);
    zoom_slider->setObjectName(QStringLiteral("cropZoom"));
    zoom_slider->setAccessibleName(QStringLiteral("Zoom do enquadramento"));
    // The slider counts hundredths of zoom, so 100 to 250 stands for 1.0 to 2.5.
    zoom_slider->setRange(100, 250);
    zoom_slider->setSingleStep(5);
    zoom_slider->setPageStep(10);
    zoom_slider->setValue(percentual(normalizar_recorte(crop).zoom));
    zoom_label = new QLabel(this);
    zoom_label->setObjectName(QStringLiteral("zoomLabel"));
    zoom_label->setMinimumWidth(44);
    zoom_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The slider has no connections until the photograph is shown, so its first value is written
    // to the label by hand.
    show_zoom(zoom_slider->value());
    linha_zoom->addWidget(rotulo);
    linha_zoom->addWidget(zoom_slider, 1);
    linha_zoom->addWidget(zoom_label);
    layout->addLayout(linha_zoom);

    auto* acoes = new QHBoxLayout();
    acoes->setSpacing(10);
    automatic_button = new QPushButton(QStringLiteral("Enquadramento automático"), this);
    automatic_button->setAccessibleName(QStringLiteral("Restaurar enquadramento automático"));
    automatic_button->setObjectName(QStringLiteral("automaticButton"));
    // Push buttons in a dialog are auto-default: with focus they would take Enter away from the
    // apply button.
    automatic_button->setAutoDefault(false);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel_button->setObjectName(QStringLiteral("cancelButton"));
    cancel_button->setAutoDefault(false);
    apply_button = new QPushButton(QStringLiteral("Aplicar"), this);
    apply_button->setObjectName(QStringLiteral("dialogApplyButton"));
    apply_button->setDefault(true);
    acoes->addWidget(automatic_button);
    acoes->addStretch(1);
    acoes->addWidget(cancel_button);
    acoes->addWidget(apply_button);
    layout->addLayout(acoes);
    // Nothing to adjust until the photograph is on the canvas.
    for (QWidget* w : std::initializer_list<QWidget*>{zoom_slider, automatic_button, apply_button})
        w->setEnabled(false);

    connect(automatic_button, &QPushButton::clicked, this, &CropDialog::restore_automatic);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_button, &QPushButton::clicked, this, &CropDialog::apply);

    // A manual crop ignores faces: they are searched once the photograph shows.
    const bool com_rostos = normalizar_recorte(crop).mode == MODO_AUTOMATICO;
    // The job captures copies of the path and of the shared caches, and not the dialog, so it has
    // what it needs even if the dialog closes first.
    em_segundo_plano<FotoLida>(
        this,
        [caminho = photo_path, com_rostos, caches = caches_]() noexcept {
            FotoLida lida;
            try {
                const Imagem foto = abrir_foto(caminho);
                lida.tamanho = {foto.largura(), foto.altura()};
                // An automatic frame depends on the faces and waits for them. A manual one takes
                // those already cached, if any, so the photograph appears sooner.
                lida.rostos = com_rostos
                                  ? std::optional(procurar_rostos(caches->rostos, caminho, foto))
                                  : rostos_conhecidos(caches->rostos, caminho);
                // The row length is given explicitly because the pixels are packed at three bytes
                // each: a width of 1001 makes rows of 3003 bytes, while QImage would otherwise
                // assume 3004.
                if (foto.canais() == Canais::RGB) {
                    // Reduced straight from the decode: no full-size copy.
                    const QImage vista(foto.dados(), foto.largura(), foto.altura(),
                                       foto.largura() * 3, QImage::Format_RGB888);
                    lida.exibicao = reduzir_para_pintura(vista);
                    // The view borrows foto's memory. When no reduction was needed, the result
                    // still points there and would dangle once foto is destroyed, so equal
                    // addresses call for a real copy.
                    if (lida.exibicao.constBits() == vista.constBits())
                        lida.exibicao = vista.copy();
                } else {
                    lida.exibicao = reduzir_para_pintura(to_qimage(foto));
                }
                // Set last: an exception on the way leaves the photograph marked as unread.
                lida.lida = !lida.exibicao.isNull();
            } catch (const std::exception&) {
                lida.lida = false;
            }
            return lida;
        },
        [this](FotoLida lida) { show_photo(std::move(lida)); });
}

// Receives the background read and makes the canvas. On failure it reports and rejects, and
// canvas_ stays null, the state that value, apply and restore_automatic check for.
void CropDialog::show_photo(FotoLida foto) {
    if (!foto.lida) {
        Q_EMIT read_failed(QStringLiteral(
            "A fotografia da capa não pôde ser lida. Escolha outra fotografia e tente novamente."));
        reject();
        return;
    }
    faces_known_ = foto.rostos.has_value();
    canvas_ = new CropCanvas(std::move(foto.exibicao), foto.tamanho, committed_, target_size_,
                             foto.rostos.value_or(std::vector<FaceBox>{}), this);
    layout()->replaceWidget(loading_, canvas_);
    loading_->deleteLater();
    loading_ = nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{zoom_slider, automatic_button, apply_button})
        w->setEnabled(!applied_);

    // Connected here and not in the constructor, because the slot uses the canvas.
    connect(zoom_slider, &QSlider::valueChanged, this, [this](int p) {
        show_zoom(p);
        canvas_->set_zoom(p / 100.0);
    });
    // The slider follows the canvas_ without setting the zoom again.
    connect(canvas_, &CropCanvas::crop_changed, this, [this](const ClassicCrop& atual) {
        const int p = percentual(atual.zoom);
        // Without the blocker the rounded value would return through set_zoom: 1.234 would become
        // 1.23, and a reset to automatic would turn manual again at once.
        const QSignalBlocker bloqueio(zoom_slider);
        zoom_slider->setValue(p);
        // The blocked slider does not update the label. Its own value is shown, since it may have
        // been held to the slider's range.
        show_zoom(zoom_slider->value());
    });
    canvas_->setFocus(Qt::OtherFocusReason);
    Q_EMIT loaded_changed();
    // Reached with a manual crop whose file had no cached faces; the automatic button needs them.
    if (!faces_known_) search_faces();
}

void CropDialog::search_faces() {
    em_segundo_plano<std::vector<FaceBox>>(
        this,
        [caminho = photo_path_, caches = caches_]() noexcept {
            try {
                // The photograph is decoded again because just the reduced copy was kept from the
                // first read.
                return procurar_rostos(caches->rostos, caminho, abrir_foto(caminho));
            } catch (const std::exception&) {
                // Read once already: a photograph gone since frames as one without faces.
                return std::vector<FaceBox>{};
            }
        },
        [this](std::vector<FaceBox> rostos) {
            // The faces go in before any pending reset, so that the automatic box is computed with
            // them.
            canvas_->set_faces(std::move(rostos));
            faces_known_ = true;
            // Reads and clears the waiting request in one step, then carries out the reset the
            // user asked for earlier.
            if (std::exchange(automatic_waiting_, false)) {
                automatic_button->setText(QStringLiteral("Enquadramento automático"));
                automatic_button->setEnabled(!applied_);
                canvas_->reset_automatic();
            }
        });
}

// Before the photograph shows, this is the crop as given to the constructor; afterwards it is the
// canvas's current one, applied or not.
const ClassicCrop& CropDialog::value() const { return canvas_ ? canvas_->crop() : committed_; }

void CropDialog::restore_automatic() {
    if (!canvas_) return;
    // Resetting now would frame without faces and shift when they arrived. The request is noted,
    // the button says what is going on, and search_faces completes it.
    if (!faces_known_) {
        // The faces arrive in a moment; the automatic crop follows them.
        automatic_waiting_ = true;
        automatic_button->setEnabled(false);
        automatic_button->setText(QStringLiteral("Procurando rostos…"));
        return;
    }
    canvas_->reset_automatic();
}

// The second percent sign has no digit after it, so arg leaves it in place: 125 reads "125%".
void CropDialog::show_zoom(int percent) { zoom_label->setText(QStringLiteral("%1%").arg(percent)); }

// Works once, and not before there is a canvas. The flag and the committed crop are set before the
// signal, so receivers find the new value and a repeated call does nothing.
void CropDialog::apply() {
    if (applied_ || !canvas_) return;
    applied_ = true;
    committed_ = canvas_->crop();
    apply_button->setEnabled(false);
    Q_EMIT applied(committed_.focus_x, committed_.focus_y, committed_.zoom);
    accept();
}

}  // namespace orvela::ui
