// The preview grid's page card (LazyPageThumbnail): its image created only once
// on screen, its reload button, its marks and the photographs under the pointer.
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "orvela/paginas/tema.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/preview_grid_interno.hpp"

namespace orvela::ui {

// ---- page card ----

LazyPageThumbnail::LazyPageThumbnail(int page_number, const QString& role, QImage image,
                                     int target_width, QWidget* parent)
    : QFrame(parent), page_number_(page_number), role_(role), source_(std::move(image)) {
    // Only the text and geometry are set up here. set_target_width takes the card's height from
    // the proportions of source_, so the initialiser list has to store the picture first.
    setObjectName(QStringLiteral("pageThumbnail"));
    setAccessibleName(number_label());
    set_target_width(target_width);
}

QString LazyPageThumbnail::number_label() const {
    return page_number_ > 0 ? QStringLiteral("Página %1").arg(page_number_)
                            : QStringLiteral("Capa");
}

QString LazyPageThumbnail::placeholder_text() const {
    return loaded_ ? QString() : QStringLiteral("Carregando página…");
}

// The image area starts below the header and takes its size from image_size_, which
// set_target_width fills in. Painting, photo hit testing and the card's fixed height all start
// from this rectangle.
QRect LazyPageThumbnail::image_rect() const {
    return QRect(QPoint(PADDING, PADDING + HEADER_HEIGHT + PADDING / 2), image_size_);
}

// The image height follows the picture's proportions: a 300 x 200 picture in 150 pixels of image
// width gives 150 * 200 / 300 = 100. A null picture measures 0 x 0; the divisor is held at 1, the
// height comes out as 0, and MIN_IMAGE_HEIGHT takes over.
void LazyPageThumbnail::set_target_width(int width) {
    target_width_ = std::max(PreviewGrid::MIN_CARD_WIDTH, width);
    const int largura_imagem = target_width_ - 2 * PADDING;
    const int altura_imagem = static_cast<int>(std::nearbyint(
        static_cast<double>(largura_imagem) * source_.height() / std::max(1, source_.width())));
    image_size_ = QSize(largura_imagem, std::max(altura_imagem, MIN_IMAGE_HEIGHT));
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the 1 is added back
    // before the lower padding.
    setFixedSize(target_width_, image_rect().bottom() + 1 + PADDING);
    if (reload_button_) reload_button_->move(target_width_ - PADDING - HEADER_HEIGHT, PADDING);
    // A pixmap already made was scaled for the former width. A card not yet loaded is scaled later
    // by materialize.
    if (loaded_) make_pixmap();
}

// The card keeps its size and image_size_, so a picture of other proportions is fitted inside the
// existing area. Before loading, only the source is swapped and nothing is scaled.
void LazyPageThumbnail::replace_preview(QImage image) {
    source_ = std::move(image);
    if (loaded_) make_pixmap();
}

void LazyPageThumbnail::set_reload_available(bool available) {
    if (reload_available_ == available) return;
    reload_available_ = available;
    update_button();
}

// An empty detail takes the mark away, since paintEvent draws the badge only for non-empty text.
void LazyPageThumbnail::set_low_resolution(const QString& detail) {
    if (low_resolution_ == detail) return;
    low_resolution_ = detail;
    setToolTip(detail);
    setAccessibleDescription(detail);
    update();
}

void LazyPageThumbnail::set_reload_busy(bool busy) {
    if (reload_busy_ == busy) return;
    reload_busy_ = busy;
    update_button();
}

// The setters record their flags even while there is no button; make_button calls this at its end
// to apply what was set before then. A busy page keeps its button disabled even when another
// layout is available.
void LazyPageThumbnail::update_button() {
    if (!reload_button_) return;
    reload_button_->setEnabled(reload_available_ && !reload_busy_);
    reload_button_->setText(reload_busy_ ? QStringLiteral("…") : QStringLiteral("↻"));
    reload_button_->setAccessibleDescription(
        reload_busy_ ? QStringLiteral("Atualizando diagramação da página %1").arg(page_number_)
                     : QString());
    // A style sheet rule that selects on a dynamic property is not evaluated again by Qt when the
    // property changes, so the button is polished anew, but only on a real change of state.
    if (reload_button_->property("busy").toBool() != reload_busy_) {
        reload_button_->setProperty("busy", reload_busy_);
        repolir(reload_button_);
    }
}

void LazyPageThumbnail::set_esmaecido(bool esmaecido) {
    if (esmaecido_ == esmaecido) return;
    esmaecido_ = esmaecido;
    update();
}

// Runs its work once per card. From here on loaded_ makes set_target_width and replace_preview
// rebuild the pixmap at once, and paintEvent stops showing the loading text.
void LazyPageThumbnail::materialize() {
    if (loaded_) return;
    loaded_ = true;
    make_button();
    make_pixmap();
}

void LazyPageThumbnail::make_button() {
    // Made with the pixmap, when the card first comes into view: a button per card
    // of a long plan would cost a style-sheet polish each before anything shows.
    if (page_number_ == 0 || reload_button_) return;
    reload_button_ = new QPushButton(QStringLiteral("↻"), this);
    reload_button_->setObjectName(QStringLiteral("pageReloadButton"));
    reload_button_->setFixedSize(HEADER_HEIGHT, HEADER_HEIGHT);
    reload_button_->move(target_width_ - PADDING - HEADER_HEIGHT, PADDING);
    reload_button_->setFocusPolicy(Qt::StrongFocus);
    reload_button_->setAutoDefault(false);
    const QString dica = QStringLiteral("Mudar diagramação da página %1").arg(page_number_);
    reload_button_->setAccessibleName(dica);
    reload_button_->setToolTip(dica);
    // Set before update_button compares it with reload_busy_, so a button born busy is not
    // polished a second time.
    reload_button_->setProperty("busy", reload_busy_);
    // The number is read at the click, not captured, so a card that redefinir has moved to another
    // page asks for its present page.
    connect(reload_button_, &QPushButton::clicked, this,
            [this] { Q_EMIT reload_requested(page_number_); });
    update_button();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    reload_button_->show();
}

void LazyPageThumbnail::make_pixmap() {
    // Drawn at the screen's pixel density so pages stay sharp on high-DPI displays.
    const qreal densidade = devicePixelRatioF();
    // Scaled in device pixels: an image_size_ of 200 x 150 at density 1.5 allows up to 300 x 225
    // pixels.
    pixmap_ = source_.isNull()
                  ? QPixmap()
                  : QPixmap::fromImage(source_.scaled(image_size_ * densidade, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
    // Marks those 300 x 225 pixels as 200 x 150 logical units; without it the page would be drawn
    // half as large again.
    pixmap_.setDevicePixelRatio(densidade);
    update();
}

// Keeping proportions can leave the pixmap smaller than the image area, as when MIN_IMAGE_HEIGHT
// applies, so the page is centred: 150 wide in an area of 200 starts 25 further in. With no pixmap
// the whole area stands for the page.
QRectF LazyPageThumbnail::area_da_pagina() const {
    const QRect area = image_rect();
    if (pixmap_.isNull()) return QRectF(area);
    const QSizeF tamanho = pixmap_.deviceIndependentSize();
    return QRectF(area.x() + (area.width() - static_cast<int>(tamanho.width())) / 2,
                  area.y() + (area.height() - static_cast<int>(tamanho.height())) / 2,
                  tamanho.width(), tamanho.height());
}

// Slots are fractions of the page: with the page at x = 10 and 200 wide, a slot at 0.5 with width
// 0.25 starts at 110 and is 50 wide. toAlignedRect rounds outwards to whole pixels. An unknown id
// or a card without a pixmap gives an empty rectangle, which callers test for.
QRect LazyPageThumbnail::area_da_foto(const QString& photo_id) const {
    if (pixmap_.isNull()) return {};
    const QRectF pagina = area_da_pagina();
    for (const FotoNoCartao& foto : fotos_)
        if (foto.id == photo_id)
            return QRectF(pagina.x() + foto.slot.x() * pagina.width(),
                          pagina.y() + foto.slot.y() * pagina.height(),
                          foto.slot.width() * pagina.width(), foto.slot.height() * pagina.height())
                .toAlignedRect();
    return {};
}

// Where areas overlap, the first photograph in fotos_ wins. An empty id means the point is on no
// photograph, and the mouse signals pass it on like that with the page number.
QString LazyPageThumbnail::foto_em(QPoint ponto) const {
    if (pixmap_.isNull()) return {};
    for (const FotoNoCartao& foto : fotos_)
        if (area_da_foto(foto.id).contains(ponto)) return foto.id;
    return {};
}

void LazyPageThumbnail::set_alvo(Alvo alvo, const QString& photo_id) {
    if (alvo_ == alvo && foto_alvo_ == photo_id) return;
    alvo_ = alvo;
    foto_alvo_ = photo_id;
    update();
}

// A card that is not selected stores an empty id, whatever photo_id says. The grid hands its
// selected photograph to cards of other pages too, and this keeps them from repainting when only
// that id changes.
void LazyPageThumbnail::set_selecao(bool selecionado, const QString& photo_id) {
    const QString foto = selecionado ? photo_id : QString();
    if (selecionado_ == selecionado && foto_selecionada_ == foto) return;
    selecionado_ = selecionado;
    foto_selecionada_ = foto;
    update();
}

// The id is read as a file path, and the code is the name up to its last dot: "a/IMG_12.final.jpg"
// gives "IMG_12.final.jpg" and "IMG_12.final".
QString LazyPageThumbnail::dica_da_foto(const FotoNoCartao& foto) const {
    const QFileInfo arquivo(foto.id);
    QString dica =
        QStringLiteral("%1\nCódigo %2").arg(arquivo.fileName(), arquivo.completeBaseName());
    // Its pixels and its resolution where the book places it, by the engine's measures.
    if (dicas_)
        if (const QString medidas = dicas_(foto.id); !medidas.isEmpty())
            dica += QLatin1Char('\n') + medidas;
    return dica;
}

bool LazyPageThumbnail::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* ajuda = static_cast<QHelpEvent*>(event);
        const QString id = foto_em(ajuda->pos());
        const auto foto = std::find_if(fotos_.begin(), fotos_.end(),
                                       [&](const FotoNoCartao& f) { return f.id == id; });
        // The photograph's rectangle is passed along so that Qt drops the tip once the pointer
        // leaves it.
        if (foto != fotos_.end())
            QToolTip::showText(ajuda->globalPos(), dica_da_foto(*foto), this, area_da_foto(id));
        else
            QToolTip::hideText();
        return true;
    }
    return QFrame::event(event);
}

void LazyPageThumbnail::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        Q_EMIT clicado(page_number_, foto_em(event->position().toPoint()));
    QFrame::mousePressEvent(event);
}

void LazyPageThumbnail::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class is not called: QWidget's default handler forwards a double click to
    // mousePressEvent, which would emit clicado again.
    if (event->button() == Qt::LeftButton)
        Q_EMIT duplo_clique(page_number_, foto_em(event->position().toPoint()));
}

void LazyPageThumbnail::contextMenuEvent(QContextMenuEvent* event) {
    // The card's own coordinates find the photograph; the global ones let the receiver place a
    // menu on the screen.
    Q_EMIT menu_pedido(page_number_, foto_em(event->pos()), event->globalPos());
}

// Later layers cover earlier ones: background, picture, header, photo marks, selection, drag
// target and finally the low resolution badge.
void LazyPageThumbnail::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    // The sheet's background, border and radius of #pageThumbnail.
    QStyleOption opcao;
    opcao.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opcao, &pintor, this);

    const QRect area = image_rect();
    if (!pixmap_.isNull()) {
        const QSize tamanho = pixmap_.deviceIndependentSize().toSize();
        const QPoint canto(area.x() + (area.width() - tamanho.width()) / 2,
                           area.y() + (area.height() - tamanho.height()) / 2);
        if (esmaecido_) pintor.setOpacity(0.4);
        pintor.drawPixmap(canto, pixmap_);
        // Full opacity returns here so that only the picture is faded, not the header or the
        // marks.
        pintor.setOpacity(1.0);
    } else {
        pintor.fillRect(area, image_background_);
        // A loaded card whose picture is null shows just the plain background, as nothing more is
        // on its way.
        if (!loaded_) {
            pintor.setPen(placeholder_color_);
            pintor.drawText(area, Qt::AlignCenter, placeholder_text());
        }
    }

    // The header: the number, then the role as long as there is room for it, left
    // of the layout button (the cover has none).
    const int botao = page_number_ > 0 ? HEADER_HEIGHT + 6 : 0;
    const QRect cabecalho(PADDING, PADDING, width() - 2 * PADDING - botao, HEADER_HEIGHT);
    QFont negrito = font();
    negrito.setWeight(QFont::DemiBold);
    QFont menor = font();
    // pixelSize() is -1 for a font sized in points, and such a font is left as it is.
    if (menor.pixelSize() > 0) menor.setPixelSize(std::max(9, menor.pixelSize() - 1));
    const QFontMetrics medida_numero(negrito), medida_papel(menor);
    QString numero = number_label();
    // A narrow card (the overview) keeps the number alone.
    if (medida_numero.horizontalAdvance(numero) > cabecalho.width() && page_number_ > 0)
        numero = QString::number(page_number_);
    pintor.setFont(negrito);
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.drawText(cabecalho, Qt::AlignLeft | Qt::AlignVCenter, numero);
    const int depois_do_numero = medida_numero.horizontalAdvance(numero) + 8;
    const QRect lugar_do_papel = cabecalho.adjusted(depois_do_numero, 0, 0, 0);
    // The role is drawn whole or not at all. The cover is left out because its number label
    // already says what it is.
    if (!role_.isEmpty() && page_number_ > 0 &&
        medida_papel.horizontalAdvance(role_) <= lugar_do_papel.width()) {
        pintor.setFont(menor);
        pintor.setPen(role_color_);
        pintor.drawText(lugar_do_papel, Qt::AlignLeft | Qt::AlignVCenter, role_);
    }

    pintar_marcas_das_fotos(pintor);
    if (selecionado_) {
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(selection_color_, 2));
        pintor.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        // The area is empty when no photograph is selected or the pixmap is not made yet; then
        // only the page outline shows.
        if (const QRect foto = area_da_foto(foto_selecionada_); !foto.isEmpty())
            pintor.drawRect(QRectF(foto).adjusted(1, 1, -1, -1));
    }
    // Where a drag in progress would land: a photograph, or the whole page.
    if (alvo_ != Alvo::nenhum) {
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(selection_color_, 3, Qt::DashLine));
        const QRect foto = area_da_foto(foto_alvo_);
        // A photograph target whose area cannot be found falls back to the outline of the whole
        // page.
        if (alvo_ == Alvo::foto && !foto.isEmpty())
            pintor.drawRect(QRectF(foto).adjusted(1.5, 1.5, -1.5, -1.5));
        else
            pintor.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }

    // The mark sits on the page's top left corner, over the image.
    if (!low_resolution_.isEmpty()) {
        QFont selo_fonte = negrito;
        if (selo_fonte.pixelSize() > 0)
            selo_fonte.setPixelSize(std::max(9, selo_fonte.pixelSize() - 2));
        pintor.setFont(selo_fonte);
        const QString texto = QStringLiteral("Baixa resolução");
        const int largura = QFontMetrics(selo_fonte).horizontalAdvance(texto) + 16;
        // The badge keeps 6 pixels free on either side: in an area 100 wide, a text of 90 asks for
        // 106 and gets 88.
        const QRect selo(area.x() + 6, area.y() + 6, std::min(largura, area.width() - 12), 20);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(warning_background_);
        pintor.drawRoundedRect(selo, selo.height() / 2.0, selo.height() / 2.0);
        pintor.setPen(warning_color_);
        pintor.drawText(selo, Qt::AlignCenter, texto);
    }
}

}  // namespace orvela::ui
