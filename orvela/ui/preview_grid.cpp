/*
 * Shows a book's pages as cards under a toolbar and an optional notice, and turns clicks, keys,
 * drags and menu choices into signals; it never edits the plan on its own. New previews enter
 * through show_previews, which fills plan_, entries_ and images_; reflow then lays out one card
 * per entry, and materialize_visible_cards lets a card build its picture only once it comes into
 * view. While pages are laid out, entries_, images_ and cards_ share one index, with the cover,
 * when there is one, first and numbered 0. Scroll positions and card geometry are only right after
 * a layout pass, so work that depends on them waits for a zero-delay timer.
 */
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/preview_grid_interno.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/ui/arrastar.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/marcas.hpp"
#include "orvela/ui/rotulo.hpp"
#include "orvela/ui/segundo_plano.hpp"
#include "orvela/ui/vista_ampliada.hpp"

namespace orvela::ui {

namespace {

// The side margins serve both the grid layout and columns_for_viewport, so the column count stays
// true only while both use these same values. ESPACO_VERTICAL is also the gap set_zoom leaves
// above the page it brings back to the top.
constexpr int MARGEM_ESQUERDA = 24;
constexpr int MARGEM_DIREITA = 24;
constexpr int ESPACO_VERTICAL = 24;

// A menu whose icons are pictures: drawn large enough to tell one photograph from
// another (the sheet sets no icon size for menus).
class EstiloDeMiniaturas : public QProxyStyle {
public:
    // QWidget::setStyle does not take ownership, so the style is made a child of the menu it
    // serves and is destroyed with it.
    explicit EstiloDeMiniaturas(QObject* dono) : QProxyStyle() { setParent(dono); }
    int pixelMetric(PixelMetric metrica, const QStyleOption* opcao,
                    const QWidget* widget) const override {
        // The same 56 is the side of the placeholder in mostrar_miniatura; if the two differed, a
        // menu would shift when its pictures arrive. Other metrics go through unchanged.
        if (metrica == PM_SmallIconSize) return 56;
        return QProxyStyle::pixelMetric(metrica, opcao, widget);
    }
};

// The wording shared by the exceptions of replace_page_preview, replace_page_plan and card.
QString mensagem_pagina_ausente(int numero) {
    return QStringLiteral("Página %1 não está visível na prévia.").arg(numero);
}

}  // namespace

// ---- grid ----

PreviewGrid::PreviewGrid(QWidget* parent) : QFrame(parent) {
    // From top to bottom: toolbar, notice, scrolling surface. Only the last gets a stretch factor,
    // so it takes the height the other two leave.
    setObjectName(QStringLiteral("previewSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("previewToolbar"));
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(16, 8, 16, 8);
    linha->setSpacing(8);
    // The title takes all the free width (it sits on the left) and, on a narrow
    // window, ends in "…" rather than being cut.
    titulo_ = new RotuloReticenciado(QStringLiteral("Prévia"), barra);
    titulo_->setObjectName(QStringLiteral("panelTitle"));
    linha->addWidget(titulo_, 1);

    undo_button = new QPushButton(QStringLiteral("Desfazer"), barra);
    undo_button->setObjectName(QStringLiteral("undoButton"));
    undo_button->setFixedWidth(76);
    // Disabled until set_undo_available says there is something to go back to; the tooltip is
    // replaced at the same time.
    undo_button->setEnabled(false);
    undo_button->setToolTip(QStringLiteral("Voltar à diagramação anterior"));
    connect(undo_button, &QPushButton::clicked, this, &PreviewGrid::undo_requested);
    linha->addWidget(undo_button);

    regenerate_button = new QPushButton(QStringLiteral("Gerar outra diagramação"), barra);
    regenerate_button->setObjectName(QStringLiteral("regenerateButton"));
    regenerate_button->setFixedWidth(176);
    regenerate_button->setEnabled(false);
    connect(regenerate_button, &QPushButton::clicked, this, &PreviewGrid::regenerate_requested);
    linha->addWidget(regenerate_button);

    zoom_out_ = new QPushButton(QStringLiteral("−"), barra);
    zoom_out_->setObjectName(QStringLiteral("squareButton"));
    zoom_out_->setAccessibleName(QStringLiteral("Diminuir zoom"));
    connect(zoom_out_, &QPushButton::clicked, this, &PreviewGrid::diminuir_zoom);
    linha->addWidget(zoom_out_);
    zoom_label_ = new QLabel(QStringLiteral("100%"), barra);
    zoom_label_->setObjectName(QStringLiteral("zoomLabel"));
    zoom_label_->setFixedWidth(44);
    zoom_label_->setAlignment(Qt::AlignCenter);
    linha->addWidget(zoom_label_);
    zoom_in_ = new QPushButton(QStringLiteral("+"), barra);
    zoom_in_->setObjectName(QStringLiteral("squareButton"));
    zoom_in_->setAccessibleName(QStringLiteral("Aumentar zoom"));
    connect(zoom_in_, &QPushButton::clicked, this, &PreviewGrid::aumentar_zoom);
    linha->addWidget(zoom_in_);
    layout->addWidget(barra);

    notice = new QFrame(this);
    notice->setObjectName(QStringLiteral("previewNotice"));
    auto* aviso = new QHBoxLayout(notice);
    aviso->setContentsMargins(16, 6, 16, 6);
    aviso->setSpacing(10);
    notice_label = new QLabel(notice);
    notice_label->setObjectName(QStringLiteral("mutedText"));
    // With its width hint ignored, a long message cannot force a minimum width on the window.
    notice_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    retry_button = new QPushButton(QStringLiteral("Gerar prévia novamente"), notice);
    retry_button->setObjectName(QStringLiteral("retryButton"));
    connect(retry_button, &QPushButton::clicked, this, &PreviewGrid::retry_requested);
    aviso->addWidget(notice_label, 1);
    aviso->addWidget(retry_button);
    // An explicit hide, so showing the parent does not reveal the notice; from here on
    // update_notice decides.
    notice->hide();
    layout->addWidget(notice);

    scroll_area = new QScrollArea(this);
    scroll_area->setObjectName(QStringLiteral("previewScroll"));
    // The grid takes the keys: arrows move the selection instead of scrolling.
    scroll_area->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    // The content follows the viewport's width and there is no horizontal bar, so
    // columns_for_viewport has to choose a number of columns that fits.
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("previewContent"));
    grid_ = new QGridLayout(content_);
    grid_->setContentsMargins(MARGEM_ESQUERDA, 24, MARGEM_DIREITA, 32);
    grid_->setHorizontalSpacing(GRID_GAP);
    grid_->setVerticalSpacing(ESPACO_VERTICAL);
    // Keeps the cards together at the top centre; without an alignment the grid would spread them
    // over the spare room.
    grid_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll_area->setWidget(content_);
    layout->addWidget(scroll_area, 1);
    // The viewport also narrows when the vertical scroll bar appears.
    scroll_area->viewport()->installEventFilter(this);
    // Scrolling brings new cards into view; a burst of changes ends in a single pass, since
    // schedule_materialization joins the requests.
    connect(scroll_area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { schedule_materialization(); });

    // Comes last because show_empty reaches grid_, content_, the notice, its button and the scroll
    // area, which must all exist by then.
    show_empty(empty_message_);
}

// -- display states --

void PreviewGrid::clear_surface() {
    // takeAt hands over the layout item, which is deleted here, while its widget is only hidden
    // now and deleted later: that is allowed even when one of the widget's own events or signals
    // is still running.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These pointers own nothing. They are dropped along with the widgets so that neither the card
    // list nor a half-begun drag keeps a card that is about to go.
    cards_.clear();
    arrasto_cartao_ = nullptr;
}

// Changes only what is on display: plan_, entries_, images_ and the pending scroll position are
// kept, so code that reads entries_ still sees the last book.
void PreviewGrid::show_empty(const QString& message) {
    empty_message_ = message;
    clear_surface();
    // Set before update_notice, whose text and scroll correction depend on whether cards are
    // showing.
    estado_ = Estado::Vazio;
    update_notice();
    auto* vazio = new QFrame(content_);
    vazio->setObjectName(QStringLiteral("emptyState"));
    vazio->setMaximumWidth(460);  // a readable line, not the whole surface
    auto* layout = new QVBoxLayout(vazio);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Sua mesa está pronta"), vazio);
    titulo->setObjectName(QStringLiteral("emptyTitle"));
    titulo->setAlignment(Qt::AlignCenter);
    auto* texto = new QLabel(message, vazio);
    texto->setObjectName(QStringLiteral("mutedText"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    layout->addWidget(titulo);
    layout->addWidget(texto);
    grid_->addWidget(vazio, 0, 0, Qt::AlignCenter);
    // A child created under a parent already on screen stays hidden until it is shown.
    vazio->show();
}

// Puts four grey pages in two rows of two while previews are made. The frames have no text, so the
// message goes into their accessible name. Emptying the surface can send the scroll bar to 0,
// which is why show_previews also looks at pending_scroll_position_.
void PreviewGrid::show_loading(const QString& message) {
    clear_surface();
    estado_ = Estado::Carregando;
    update_notice();
    for (int i = 0; i < 4; ++i) {
        auto* esqueleto = new QFrame(content_);
        esqueleto->setObjectName(QStringLiteral("skeletonPage"));
        esqueleto->setAccessibleName(message);
        esqueleto->setFixedSize(270, 191);
        // Row and column from the index: 3 goes to row 1, column 1.
        grid_->addWidget(esqueleto, i / 2, i % 2);
        esqueleto->show();
    }
}

// -- previews and the image cache --

void PreviewGrid::set_previews(const BookPlan& plan, const PreviewResult& images) {
    // The callback holds the images by reference, which works because show_previews calls it
    // before returning. It is asked only for pages the cache lacks and for the cover, so unchanged
    // pages are not converted again.
    show_previews(plan, static_cast<int>(images.size()), [&images](int i) {
        return to_qimage(images.miniatura(static_cast<std::size_t>(i)));
    });
}

void PreviewGrid::set_previews(const BookPlan& plan, const QList<QImage>& images) {
    show_previews(plan, static_cast<int>(images.size()),
                  [&images](int i) { return to_qimage(images[i]); });
}

std::string PreviewGrid::cache_key(const PagePlan& page) const {
    // each piece after its length: no photograph's path can run into the next piece
    std::string chave;
    // Writes each piece as length, colon, text: "ab" then "c" gives 2:ab1:c, while "a" then "bc"
    // gives 1:a2:bc.
    const auto juntar = [&chave](const std::string& pedaco) {
        chave += std::to_string(pedaco.size()) + ":" + pedaco;
    };
    // Reads plan_, so a plan must be set first. Only seed, mode, page number, template and
    // photographs take part; when anything else changes how a page is drawn, clear_image_cache has
    // to be called or the old picture is found again.
    juntar(std::to_string(plan_->seed));
    juntar(std::string(nome(plan_->mode)));
    juntar(std::to_string(page.number));
    juntar(page.template_id);
    for (const std::string& id : page.photo_ids) juntar(id);
    return chave;
}

void PreviewGrid::show_previews(const BookPlan& plan, int count,
                                const std::function<QImage(int)>& converter) {
    // The title says which book the cards are: a proof is not the clean photobook.
    titulo_->setText(plan.mode == Modo::prova ? QStringLiteral("Prévia da prova")
                                              : QStringLiteral("Prévia do fotolivro"));
    // A plan of 20 pages accepts 20 images, or 21 when the first one is the cover. Other counts
    // are refused before the stored plan, entries and images change, since a wrong count would
    // pair pictures with the wrong pages.
    const int paginas = static_cast<int>(plan.pages.size());
    const bool com_capa = count == paginas + 1;
    if (!com_capa && count != paginas)
        throw Erro(CodigoErro::valor_invalido,
                   "A quantidade de prévias não corresponde às páginas do plano.");

    // After the loading state the bar may read 0 although the reader was further down; the pending
    // position is then used. With the bar at 350, 350 wins whatever was pending.
    const int atual = scroll_value();
    const int alvo = atual == 0 && pending_scroll_position_ > 0 ? pending_scroll_position_ : atual;
    pending_scroll_position_ = alvo;

    // Assigned before the loop below, because cache_key takes the seed and the mode from plan_.
    plan_ = plan;
    entries_.clear();
    // The plan's page list does not include the cover, so an entry numbered 0 is made for it. That
    // number is what the rest of the class tests to leave the cover out of page operations.
    if (com_capa) entries_.push_back(PagePlan{0, "cover", plan.cover_photo_ids, PapelPagina::capa});
    entries_.insert(entries_.end(), plan.pages.begin(), plan.pages.end());
    // The alternatives belonged to the previous plan; set_page_alternatives must be called again
    // after this for the new one.
    alternative_page_numbers_.clear();

    // Filled in the order of entries_, so that position i means the same page in both vectors.
    std::vector<QImage> imagens;
    imagens.reserve(entries_.size());
    for (int i = 0; i < count; ++i) {
        const PagePlan& entrada = entries_[static_cast<std::size_t>(i)];
        if (entrada.number == 0) {  // covers are never cached
            imagens.push_back(converter(i));
            continue;
        }
        const std::string chave = cache_key(entrada);
        const auto guardada = cache_.buscar(chave);
        // On a miss the picture just converted is stored from the vector, so the conversion runs
        // once.
        imagens.push_back(guardada ? *guardada : converter(i));
        if (!guardada) cache_.guardar(chave, imagens.back(), 1);
    }
    images_ = std::move(imagens);
    // Fresh pictures are neither dimmed nor waiting; cleared before update_notice so that it does
    // not go on announcing an update.
    esmaecida_ = false;
    ocupada_ = false;
    // The selection stays on its page while the page exists, and on its
    // photograph while the photograph is still there.
    if (entry_index(pagina_selecionada_) < 0) {
        pagina_selecionada_ = -1;
        foto_selecionada_.clear();
    } else if (!foto_selecionada_.isEmpty()) {
        const PagePlan& pagina =
            entries_[static_cast<std::size_t>(entry_index(pagina_selecionada_))];
        if (std::find(pagina.photo_ids.begin(), pagina.photo_ids.end(),
                      foto_selecionada_.toStdString()) == pagina.photo_ids.end())
            foto_selecionada_.clear();
    }

    // A full rebuild happens only when atualizar_cartoes returns false. reflow then sets estado_
    // to Paginas, which update_notice needs to choose its text and to correct the scroll position.
    if (!atualizar_cartoes()) reflow();
    update_notice();
    // The saved position, as the note above the cards may have shifted it since.
    QTimer::singleShot(0, this, [this] { restore_scroll(pending_scroll_position_); });
    schedule_materialization();
}

// Dimming and being busy are separate: cards dimmed without ocupada bring no notice, and both
// together announce the update, unless the retry notice takes precedence.
void PreviewGrid::set_esmaecida(bool esmaecida, bool ocupada) {
    esmaecida_ = esmaecida;
    ocupada_ = ocupada;
    for (LazyPageThumbnail* card : cards_) card->set_esmaecido(esmaecida);
    update_notice();
}

void PreviewGrid::set_regenerate_available(bool available) {
    regenerate_button->setEnabled(available);
}

void PreviewGrid::set_undo_available(bool available, const QString& what) {
    undo_button->setEnabled(available);
    undo_button->setToolTip(what);
}

// While this is set, the retry notice wins over the one about an update in progress.
void PreviewGrid::set_retry_available(bool available) {
    retry_available_ = available;
    update_notice();
}

// Picks one of three outcomes, in this order: retry text with its button, update text without it,
// or no notice. The callers change the state fields first and then call this, so the choice is
// made in one place.
void PreviewGrid::update_notice() {
    const bool com_cartoes = estado_ == Estado::Paginas;
    // isHidden reflects the notice's own setting, so the comparison works even while the whole
    // grid is off screen, when isVisible would be false.
    const bool antes = !notice->isHidden();
    if (retry_available_) {
        notice_label->setText(
            com_cartoes ? QStringLiteral("As páginas abaixo não mostram as últimas mudanças.")
                        : QStringLiteral("A prévia ainda não foi gerada."));
        retry_button->show();
        notice->show();
    } else if (com_cartoes && esmaecida_ && ocupada_) {
        notice_label->setText(QStringLiteral("Atualizando a prévia…"));
        retry_button->hide();
        notice->show();
    } else {
        notice->hide();
    }
    // One height with or without its button, so a change of text moves nothing.
    const QMargins margens = notice->layout()->contentsMargins();
    // The taller of label and button plus the margins: 18 and 30 with margins of 6 and 6 give 42.
    const int altura =
        std::max(notice_label->sizeHint().height(), retry_button->sizeHint().height()) +
        margens.top() + margens.bottom();
    notice->setFixedHeight(altura);
    // The note takes its room from the top of the view, not from under the pointer:
    // the cards stay where they are on screen while it comes and goes.
    const bool agora = !notice->isHidden();
    // With no change of visibility, or with no cards to hold in place, the scroll position is left
    // alone.
    if (antes == agora || !com_cartoes) return;
    const int deslocamento = agora ? altura : -altura;
    // The bar limits a value to its range, and that range depends on the view's height. Without
    // the layout pass, a view scrolled to the end would be held at the old maximum when the notice
    // appears.
    if (isVisible()) layout()->activate();  // the view takes its new height now
    QScrollBar* barra = scroll_area->verticalScrollBar();
    // With a height of 42, a view at 300 goes to 342 when the notice appears and back to 300 when
    // it leaves. The pending position shifts equally, so a restore still waiting on its timer
    // lands in the same place.
    barra->setValue(barra->value() + deslocamento);
    pending_scroll_position_ = std::max(0, pending_scroll_position_ + deslocamento);
}

// Empties the page pictures only; the small ones used by the menus live in miniaturas_ and stay.
void PreviewGrid::clear_image_cache() { cache_.limpar(); }

// Built from isHidden, so it tells what the notice would show even before the grid is on screen.
PreviewGrid::Aviso PreviewGrid::aviso() const {
    return {!notice->isHidden(), notice_label->text(), !retry_button->isHidden()};
}

QSize PreviewGrid::area_visivel() const { return scroll_area->viewport()->size(); }

int PreviewGrid::rolagem_maxima() const { return scroll_area->verticalScrollBar()->maximum(); }

// The bar limits the position to its range, and a change of value also schedules the cards that
// come into view.
void PreviewGrid::rolar(int posicao) { scroll_area->verticalScrollBar()->setValue(posicao); }

// -- layout of pages --

int PreviewGrid::card_width() const {
    // Dividing by 100.0 keeps the fraction until the rounding; MIN_CARD_WIDTH is the floor for
    // small zooms.
    return std::max(MIN_CARD_WIDTH,
                    static_cast<int>(std::nearbyint(BASE_CARD_WIDTH * zoom_ / 100.0)));
}

int PreviewGrid::columns_for_viewport() const {
    // Kept at 1 or more, so a view narrower than its margins does not give a negative width.
    const int disponivel =
        std::max(1, scroll_area->viewport()->width() - MARGEM_ESQUERDA - MARGEM_DIREITA);
    // n cards need n widths and n - 1 gaps, hence the extra gap added to the room. With cards of
    // 270, gaps of 24 and 1152 free, (1152 + 24) / (270 + 24) = 4, exactly 4 × 270 + 3 × 24. A
    // card wider than the view still gets one column.
    return std::max(1, (disponivel + GRID_GAP) / (card_width() + GRID_GAP));
}

int PreviewGrid::scroll_value() const { return scroll_area->verticalScrollBar()->value(); }

// Throws away the cards and builds one for each entry at the current zoom and width. Without a
// plan or images it leaves the surface as it is, so an empty or loading display survives. Card
// pointers taken before the call must not be used after it.
void PreviewGrid::reflow() {
    if (!plan_ || images_.empty()) return;
    clear_surface();
    estado_ = Estado::Paginas;
    const int largura = card_width();
    const int colunas = columns_for_viewport();
    // Remembered for after_viewport_change, which rebuilds only when this number changes, and for
    // the Up and Down keys, which jump by it.
    laid_out_columns_ = colunas;

    // Hidden while it fills, the surface is laid out once instead of repainting
    // and re-clipping for every card added.
    const bool visivel = content_->isVisible();
    // Hidden and shown again only if it was visible, so a surface that was not on screen is not
    // given an explicit hide.
    if (visivel) content_->hide();
    cards_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        LazyPageThumbnail* card = montar_cartao(i, largura);
        const int indice = static_cast<int>(i);
        // Index 4 in three columns goes to row 1, column 1. Cards are appended in the order of
        // entries_, which keeps the shared index.
        grid_->addWidget(card, indice / colunas, indice % colunas);
        cards_.push_back(card);
    }
    cartoes_refeitos_ = static_cast<int>(cards_.size());
    // Positions and content size are settled here instead of at the next event, at least as tall
    // as the view, so that the cards have geometry and the bar a range when the scroll is
    // restored.
    grid_->activate();
    content_->resize(scroll_area->viewport()->width(),
                     std::max(scroll_area->viewport()->height(), grid_->sizeHint().height()));
    if (visivel) content_->show();
    schedule_materialization();
}

void PreviewGrid::aumentar_zoom() {
    // ZOOM_LEVELS must be in ascending order for both searches. This one finds the first level
    // strictly above the current; at the last level there is none and nothing happens.
    const auto proximo = std::upper_bound(ZOOM_LEVELS.begin(), ZOOM_LEVELS.end(), zoom_);
    if (proximo != ZOOM_LEVELS.end()) set_zoom(*proximo);
}

void PreviewGrid::diminuir_zoom() {
    // lower_bound gives the current level or the first above it, so the one before is strictly
    // smaller; at the first level nothing happens.
    const auto atual = std::lower_bound(ZOOM_LEVELS.begin(), ZOOM_LEVELS.end(), zoom_);
    if (atual != ZOOM_LEVELS.begin()) set_zoom(*std::prev(atual));
}

// Text only: the behaviour is in keyPressEvent, in the wheel branch of eventFilter and in the
// enlarged view, so a changed shortcut has to be changed here as well.
QList<std::pair<QString, QString>> PreviewGrid::teclas() {
    return {{QStringLiteral("Andar entre as páginas"), QStringLiteral("← → ↑ ↓")},
            {QStringLiteral("Primeira ou última página"), QStringLiteral("Home  ou  End")},
            {QStringLiteral("Mudar a página de lugar"), QStringLiteral("Alt+←  ou  Alt+→")},
            {QStringLiteral("Ver a página grande"), QStringLiteral("Enter  ou  Espaço")},
            {QStringLiteral("Outra diagramação da página"), QStringLiteral("R")},
            {QStringLiteral("Tirar do livro a foto ou a página"), QStringLiteral("Delete")},
            {QStringLiteral("Zoom"), QStringLiteral("Ctrl+roda do mouse")},
            {QStringLiteral("Página grande: anterior ou seguinte"), QStringLiteral("←  ou  →")},
            {QStringLiteral("Página grande: 1:1 ou do tamanho da janela"), QStringLiteral("Z")},
            {QStringLiteral("Página grande: fechar"), QStringLiteral("Esc")}};
}

void PreviewGrid::set_zoom(int percent) {
    // The nearest step; between two, the one whose tens are even (55 goes to 60,
    // 65 to 60 too).
    int valor = ZOOM_LEVELS.front();
    // A request beyond either end settles on the end level, the nearest there is.
    for (const int nivel : ZOOM_LEVELS) {
        const int distancia = std::abs(nivel - percent), melhor = std::abs(valor - percent);
        if (distancia < melhor || (distancia == melhor && (nivel / 10) % 2 == 0)) valor = nivel;
    }
    // An unchanged level returns before the reflow, which would recreate the cards for nothing.
    if (valor == zoom_) return;
    // Stored before the reflow, since card_width reads it.
    zoom_ = valor;
    zoom_label_->setText(QStringLiteral("%1%").arg(valor));
    zoom_out_->setEnabled(valor > MIN_ZOOM);
    zoom_in_->setEnabled(valor < MAX_ZOOM);
    // Empty or loading: the zoom applies to the next layout, and the position saved
    // for the preview that is on its way stays.
    if (estado_ != Estado::Paginas) return;
    // The page at the top of the view stays there: a position in pixels means
    // another page at another size.
    const int topo = scroll_value();
    const auto primeiro = std::find_if(cards_.begin(), cards_.end(), [topo](const auto* c) {
        return c->geometry().bottom() >= topo;
    });
    // The page number is kept rather than the card, because reflow replaces the cards.
    const int pagina = primeiro == cards_.end() ? -1 : (*primeiro)->page_number();
    pending_scroll_position_ = topo;
    reflow();
    // Looks the page up again once the new layout is in place: a card at y 600 gives a scroll of
    // 576, leaving the usual gap above it. If the page is gone by then, the old pixel position is
    // used.
    QTimer::singleShot(0, this, [this, pagina, topo] {
        const int indice = entry_index(pagina);
        const int alvo =
            indice >= 0 && indice < static_cast<int>(cards_.size())
                ? std::max(0, cards_[static_cast<std::size_t>(indice)]->y() - ESPACO_VERTICAL)
                : topo;
        restore_scroll(alvo);
    });
}

// Reached from both the grid's own resize and the viewport's. After one of them has rebuilt the
// cards, the other finds the same column count and only checks which cards came into view.
void PreviewGrid::after_viewport_change() {
    if (estado_ == Estado::Paginas && columns_for_viewport() != laid_out_columns_) {
        // Read before reflow empties the surface, and restored once the new cards have given the
        // bar its range.
        const int lembrada = scroll_value();
        reflow();
        QTimer::singleShot(0, this, [this, lembrada] { restore_scroll(lembrada); });
    } else {
        schedule_materialization();
    }
}

void PreviewGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    after_viewport_change();
}

// Watches two kinds of object: the viewport, for size and wheel, and each card, for drags.
// Returning true keeps the event from its target; presses, releases and resizes are only observed,
// so the card still handles its clicks.
bool PreviewGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_area->viewport() && event->type() == QEvent::Resize)
        after_viewport_change();
    // Ctrl+wheel zooms the grid, a step per notch (a touchpad's small deltas add up).
    if (watched == scroll_area->viewport() && event->type() == QEvent::Wheel) {
        auto* roda = static_cast<QWheelEvent*>(event);
        if (roda->modifiers() & Qt::ControlModifier) {
            // A wheel notch is 120 units. Three touchpad deltas of 40 make one step, and 150 makes
            // one step with 30 carried to the next event.
            roda_acumulada_ += roda->angleDelta().y();
            while (roda_acumulada_ >= 120) {
                roda_acumulada_ -= 120;
                aumentar_zoom();
            }
            while (roda_acumulada_ <= -120) {
                roda_acumulada_ += 120;
                diminuir_zoom();
            }
            // Consumed, so that the same turn of the wheel does not scroll as well.
            roda->accept();
            return true;
        }
    }
    if (auto* card = qobject_cast<LazyPageThumbnail*>(watched)) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) {
                    // Only remembered here: the press becomes a drag when the pointer has moved
                    // far enough, and stays a click otherwise.
                    arrasto_inicio_ = mouse->position().toPoint();
                    arrasto_cartao_ = card;
                }
                break;
            }
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (arrasto_cartao_ == card && (mouse->buttons() & Qt::LeftButton) &&
                    (mouse->position().toPoint() - arrasto_inicio_).manhattanLength() >=
                        QApplication::startDragDistance()) {
                    // Cleared first because the drag runs its own event loop until the drop, and
                    // more moves must not start a second one. The drag begins from the press
                    // point, where the photograph was grabbed.
                    arrasto_cartao_ = nullptr;
                    arrastar(card, arrasto_inicio_);
                    return true;
                }
                break;
            }
            case QEvent::MouseButtonRelease: arrasto_cartao_ = nullptr; break;
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // A drag-enter event is also a drag-move event in Qt, so one cast serves both
                // cases.
                auto* arrasto = static_cast<QDragMoveEvent*>(event);
                const QMimeData* dados = arrasto->mimeData();
                // Called with false, soltar only answers whether this point would take the drag;
                // no signal is sent until the drop.
                if (soltar(card, arrasto->position().toPoint(), dados, false)) {
                    card->set_alvo(pagina_arrastada(dados) > 0 ? LazyPageThumbnail::Alvo::pagina
                                                               : LazyPageThumbnail::Alvo::foto,
                                   card->foto_em(arrasto->position().toPoint()));
                    aceitar(arrasto);
                } else {
                    card->set_alvo(LazyPageThumbnail::Alvo::nenhum);
                    // A card that refused the entry would see no more of the drag:
                    // it takes every drag of the desk, and the moves say where it lands.
                    const bool da_mesa =
                        !foto_arrastada(dados).isEmpty() || pagina_arrastada(dados) > 0;
                    if (event->type() == QEvent::DragEnter && da_mesa && edicao_disponivel_)
                        arrasto->accept(QRect());
                    else
                        arrasto->ignore();
                }
                return true;
            }
            case QEvent::DragLeave: card->set_alvo(LazyPageThumbnail::Alvo::nenhum); break;
            case QEvent::Drop: {
                auto* arrasto = static_cast<QDropEvent*>(event);
                // The highlight comes off whether or not the drop is taken.
                card->set_alvo(LazyPageThumbnail::Alvo::nenhum);
                if (soltar(card, arrasto->position().toPoint(), arrasto->mimeData(), true)) {
                    aceitar(arrasto);
                } else {
                    arrasto->ignore();
                }
                return true;
            }
            default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Uses the source's proposed action only when it offers no copy. accept keeps the action chosen
// here, whereas acceptProposedAction would put the proposed one back.
void PreviewGrid::aceitar(QDropEvent* arrasto) {
    // A copy, never a move: the strip whose photograph it is must not take its row away.
    arrasto->setDropAction(arrasto->possibleActions() & Qt::CopyAction ? Qt::CopyAction
                                                                       : arrasto->proposedAction());
    arrasto->accept();
}

// Drags the photograph under the press point, or else the whole page when the point is on its
// picture. The cover's number is 0, so it cannot be dragged as a page. The drag data is created
// only on the two paths that go on to start a drag.
void PreviewGrid::arrastar(LazyPageThumbnail* card, QPoint inicio) {
    if (!edicao_disponivel_) return;
    const QString foto = card->foto_em(inicio);
    QMimeData* dados = nullptr;
    QPixmap imagem;
    if (!foto.isEmpty()) {
        dados = dados_da_foto(foto);
        imagem = card->grab(card->area_da_foto(foto));
    } else if (card->page_number() > 0 && card->image_rect().contains(inicio)) {
        dados = dados_da_pagina(card->page_number());
        imagem = card->pixmap();
    } else {
        return;
    }
    // setMimeData gives the data to the drag object, which Qt disposes of once the drag is over.
    auto* arrasto = new QDrag(this);
    arrasto->setMimeData(dados);
    if (!imagem.isNull()) {
        // Fits the picture in 120 by 120 logical pixels: at a device ratio of 2 that is 240 real
        // ones, and it stays sharp.
        imagem = imagem.scaled(QSize(120, 120) * imagem.devicePixelRatio(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        arrasto->setPixmap(imagem);
        // The hot spot is in logical pixels, so the real size is divided by the ratio as well as
        // by two: 240 at a ratio of 2 gives 60, the middle.
        arrasto->setHotSpot(QPoint(imagem.width(), imagem.height()) /
                            (2 * imagem.devicePixelRatio()));
    }
    // Returns only when the drag has ended. Both actions are offered, with move as the default; a
    // card of this grid answers with a copy (aceitar).
    arrasto->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

bool PreviewGrid::soltar(LazyPageThumbnail* card, QPoint ponto, const QMimeData* dados,
                         bool fazer) {
    // Decides what a drop at this point means, and with fazer set also sends the signal. Nothing
    // is changed here: the plan and the cards change when new previews or a new page plan are
    // handed in.
    if (!edicao_disponivel_ || !plan_) return false;
    if (const int origem = pagina_arrastada(dados); origem > 0) {
        // A page dropped on another takes its place; the pages between shift by one.
        const int destino = card->page_number();
        // The cover, numbered 0, is no destination, and a page dropped on itself asks for nothing.
        if (destino <= 0 || destino == origem) return false;
        // The selection goes with the page once it has moved (pagina_movida).
        if (fazer) Q_EMIT mover_pagina_pedido(origem, destino);
        return true;
    }
    const QString foto = foto_arrastada(dados);
    const QString alvo = card->foto_em(ponto);
    // A photograph needs another one beneath it: the empty parts of a page and the photograph
    // itself refuse the drop.
    if (foto.isEmpty() || alvo.isEmpty() || foto == alvo) return false;
    // A dry run ends here, before the slot is looked up and a signal chosen.
    if (!fazer) return true;
    // A photograph of the book trades places with the one it lands on; one out of
    // the book takes that one's slot.
    if (pagina_da_foto(*plan_, foto.toStdString()) > 0) {
        Q_EMIT troca_pedida(foto, alvo);
        return true;
    }
    const int indice = entry_index(card->page_number());
    if (indice < 0) return false;
    const auto& ids = entries_[static_cast<std::size_t>(indice)].photo_ids;
    // The slot is the position in the page's photo_ids: with a, b, c on the page, dropping on b
    // asks for slot 1.
    const auto slot = std::find(ids.begin(), ids.end(), alvo.toStdString());
    if (slot == ids.end()) return false;
    Q_EMIT substituicao_pedida(card->page_number(), static_cast<int>(slot - ids.begin()), foto);
    return true;
}

// Also records the value as pending, so the next previews return to it, and fills the visible
// cards at once instead of waiting for another timer.
void PreviewGrid::restore_scroll(int value) {
    pending_scroll_position_ = value;
    scroll_area->verticalScrollBar()->setValue(value);
    materialize_visible_cards();
}

// Many requests in one turn of the event loop share a single pass; the flag is lowered when that
// pass begins.
void PreviewGrid::schedule_materialization() {
    if (materializacao_agendada_) return;
    materializacao_agendada_ = true;
    QTimer::singleShot(0, this, [this] { materialize_visible_cards(); });
}

void PreviewGrid::materialize_visible_cards() {
    materializacao_agendada_ = false;
    // Hidden, the cards have no real geometry yet: nothing can be "in view".
    if (cards_.empty() || !isVisible()) return;
    const QWidget* viewport = scroll_area->viewport();
    // The visible part in content coordinates: scrolled to 500 in a view 800 high, it covers 500
    // to 1299. A card already materialized is skipped, so repeated passes cost little.
    const QRect visivel(0, scroll_value(), viewport->width(), viewport->height());
    for (LazyPageThumbnail* card : cards_)
        if (!card->is_materialized() && card->geometry().intersects(visivel)) card->materialize();
}

// -- per-page operations --

void PreviewGrid::set_page_alternatives(const std::set<int>& page_numbers) {
    // Keeps only the numbers of pages in the current entries, cover excluded, so it must run after
    // show_previews, which clears the set. The menu and the R key consult the same set as the
    // cards' reload button.
    alternative_page_numbers_.clear();
    for (const PagePlan& entrada : entries_)
        if (entrada.number > 0 && page_numbers.count(entrada.number))
            alternative_page_numbers_.insert(entrada.number);
    for (LazyPageThumbnail* card : cards_)
        if (card->page_number() > 0)
            card->set_reload_available(alternative_page_numbers_.count(card->page_number()));
}

// Groups the warnings by page, one line per photograph, such as "F012: 140 ppi (abaixo de 200)".
// The list replaces the previous one as a whole.
void PreviewGrid::set_low_resolution(const std::vector<AvisoResolucao>& warnings) {
    low_resolution_pages_.clear();
    for (const AvisoResolucao& aviso : warnings) {
        // The first warning of a page creates an empty text here, which is how the line break is
        // left out before the first line.
        QString& linhas = low_resolution_pages_[aviso.pagina];
        if (!linhas.isEmpty()) linhas += QLatin1Char('\n');
        linhas += QStringLiteral("%1: %2 ppi (abaixo de %3)")
                      .arg(QString::fromUtf8(aviso.codigo.data(),
                                             static_cast<qsizetype>(aviso.codigo.size())))
                      .arg(aviso.ppi)
                      .arg(aviso.limite);
    }
    for (LazyPageThumbnail* card : cards_) {
        const auto marca = low_resolution_pages_.find(card->page_number());
        // An empty text takes the mark off a card whose page no longer has warnings.
        card->set_low_resolution(marca == low_resolution_pages_.end() ? QString() : marca->second);
    }
}

void PreviewGrid::set_page_busy(int page_number, bool busy) {
    // Remembered, so a page still being laid out again stays marked when a zoom
    // step or a resize recreates the cards.
    if (busy)
        busy_pages_.insert(page_number);
    else
        busy_pages_.erase(page_number);
    // Besides the card, the remembered set blocks the R key and the menu's "Nova diagramação" for
    // that page until it is released.
    for (LazyPageThumbnail* card : cards_)
        if (card->page_number() == page_number) card->set_reload_busy(busy);
}

void PreviewGrid::replace_page_preview(int page_number, const Imagem& image) {
    replace_page_preview(page_number, to_qimage(image));
}

// Puts the picture in images_, in the cache and on the card, so that entry_image, the next
// show_previews and the grid agree. A page that is not among the entries throws, and nothing is
// changed.
void PreviewGrid::replace_page_preview(int page_number, const QImage& image) {
    const auto entrada = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const PagePlan& p) { return p.number == page_number; });
    if (entrada == entries_.end())
        throw Erro(CodigoErro::valor_invalido, mensagem_pagina_ausente(page_number).toStdString());
    const QImage convertida = to_qimage(image);
    images_[static_cast<std::size_t>(entrada - entries_.begin())] = convertida;
    // The key comes from the current entry. After a page is laid out anew, replace_page_plan must
    // therefore run first, or the new picture would be filed under the old layout. The cover is
    // not cached.
    if (page_number > 0 && plan_) cache_.guardar(cache_key(*entrada), convertida, 1);
    for (LazyPageThumbnail* card : cards_)
        if (card->page_number() == page_number) card->replace_preview(convertida);
}

// Takes the whole new plan but refreshes the entry of one page, and leaves its picture to
// replace_page_preview.
void PreviewGrid::replace_page_plan(const BookPlan& plan, int page_number) {
    const auto nova = std::find_if(plan.pages.begin(), plan.pages.end(),
                                   [&](const PagePlan& p) { return p.number == page_number; });
    const auto entrada = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const PagePlan& p) { return p.number == page_number; });
    // Both lookups are checked before anything is written, so a page missing from either side, or
    // the cover, leaves the grid as it was.
    if (nova == plan.pages.end() || entrada == entries_.end() || page_number == 0)
        throw Erro(CodigoErro::valor_invalido, mensagem_pagina_ausente(page_number).toStdString());
    plan_ = plan;
    *entrada = *nova;
    // The page's photographs are drawn elsewhere now.
    for (LazyPageThumbnail* card : cards_)
        if (card->page_number() == page_number) card->set_fotos(fotos_da_entrada(*entrada));
}

// -- selection, menus, keys and the large view --

std::vector<FotoNoCartao> PreviewGrid::fotos_da_entrada(const PagePlan& entrada) const {
    // An empty list means the card is given no photograph areas. That is the result for the cover,
    // for an unknown template, and when the template's slots and the page's photographs differ in
    // number.
    std::vector<FotoNoCartao> fotos;
    if (entrada.number == 0 || !plan_) return fotos;
    const Template* modelo = buscar_template(entrada.template_id);
    if (!modelo || modelo->slots().size() != entrada.photo_ids.size()) return fotos;
    // Where each photograph is drawn: fitted to its page's photographs, or contained
    // in its catalogue slot, in points, as a share of the page.
    std::vector<double> proporcoes;
    for (const std::string& id : entrada.photo_ids) {
        const auto medida = geometria_.proporcoes.find(id);
        // A photograph with no known proportion counts as 1.5, so that the list stays in step with
        // photo_ids.
        proporcoes.push_back(medida == geometria_.proporcoes.end() ? 1.5 : medida->second);
    }
    // The catalogue's slots take the whole page (A4 landscape when the book says none).
    AjusteDoLivro ajuste = geometria_.ajuste;
    if (ajuste.area.largura <= 0.0 || ajuste.area.altura <= 0.0)
        ajuste.area = {.largura = A4_PAISAGEM.largura, .altura = A4_PAISAGEM.altura};
    if (ajuste.modo != ModoDiagramacao::ajustada)
        ajuste.area = {.largura = ajuste.area.largura, .altura = ajuste.area.altura};
    const std::vector<Slot> lugares = diagramar_pagina(*modelo, plan_->mode, proporcoes, ajuste);
    for (std::size_t i = 0; i < entrada.photo_ids.size() && i < lugares.size(); ++i) {
        const Rect& r = lugares[i].rect;
        // Stored as fractions of the page, which hold at any zoom: an x of 210 on a page 840 wide
        // becomes 0.25.
        fotos.push_back({de_utf8(entrada.photo_ids[i]),
                         QRectF(r.x() / ajuste.area.largura, r.y() / ajuste.area.altura,
                                r.width() / ajuste.area.largura, r.height() / ajuste.area.altura)});
    }
    return fotos;
}

void PreviewGrid::wire_card(LazyPageThumbnail* card) {
    // Photographs and pages are dragged from the card and dropped on it (eventFilter).
    card->installEventFilter(this);
    card->setAcceptDrops(true);
    connect(card, &LazyPageThumbnail::reload_requested, this, &PreviewGrid::page_layout_requested);
    // The click also brings the keyboard focus to the grid, so the arrow keys go on from the page
    // just chosen.
    connect(card, &LazyPageThumbnail::clicado, this, [this](int numero, const QString& foto) {
        setFocus(Qt::MouseFocusReason);
        selecionar(numero, foto);
    });
    connect(card, &LazyPageThumbnail::duplo_clique, this,
            [this](int numero, const QString&) { abrir_vista_ampliada(numero); });
    connect(card, &LazyPageThumbnail::menu_pedido, this,
            [this](int numero, const QString& foto, const QPoint& global) {
                QMenu* menu = menu_de_contexto(numero, foto);
                // The menu is a child of the grid and would otherwise stay until the grid is
                // destroyed. popup returns at once, so it cannot simply be deleted after the call.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(global);
            });
}

// A page not among the entries clears the selection, stored as -1 with no photograph. The signal
// goes out on each call, even when the selection is the same as before.
void PreviewGrid::selecionar(int page_number, const QString& photo_id) {
    if (entry_index(page_number) < 0) {
        page_number = -1;
    }
    pagina_selecionada_ = page_number;
    foto_selecionada_ = page_number >= 0 ? photo_id : QString();
    mostrar_selecao();
    Q_EMIT selecao_mudou(pagina_selecionada_, foto_selecionada_);
}

void PreviewGrid::mostrar_selecao() {
    for (LazyPageThumbnail* card : cards_) {
        const bool selecionado = card->page_number() == pagina_selecionada_;
        card->set_selecao(selecionado, foto_selecionada_);
        // Scrolls only as far as needed, leaving one gap above or below the card.
        if (selecionado) scroll_area->ensureWidgetVisible(card, 0, GRID_GAP);
    }
    schedule_materialization();
}

// Builds a new menu on each call and leaves its disposal to the caller. Photograph actions appear
// only with a photo_id, and page actions only for numbered pages, so the cover gets neither moving
// nor deletion. The lambdas copy the page, slot and photograph, as they run after this method has
// returned.
QMenu* PreviewGrid::menu_de_contexto(int page_number, const QString& photo_id) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pageMenu"));
    const bool pagina = page_number > 0;
    if (!photo_id.isEmpty()) {
        // Replaced in its own slot by a photograph the book does not show.
        QMenu* substituir = menu->addMenu(QStringLiteral("Substituir por"));
        const int indice = entry_index(page_number);
        // An unknown page borrows the first entry to keep the index valid, which needs entries_ to
        // hold at least one; the replace menu is then disabled below.
        const auto& ids = entries_[static_cast<std::size_t>(std::max(0, indice))].photo_ids;
        // When the photograph is not on the page this equals the number of photographs, which also
        // disables the replace menu.
        const int slot = static_cast<int>(
            std::find(ids.begin(), ids.end(), photo_id.toStdString()) - ids.begin());
        // Each with its picture, not a bare code: decoded off the interface thread
        // as the menu opens, and kept for the next time.
        substituir->setStyle(new EstiloDeMiniaturas(substituir));
        for (const QString& nova : fora_do_livro_) {
            QAction* opcao = substituir->addAction(QFileInfo(nova).completeBaseName());
            opcao->setToolTip(nova);
            mostrar_miniatura(opcao, nova);
            connect(opcao, &QAction::triggered, this, [this, page_number, slot, nova] {
                Q_EMIT substituicao_pedida(page_number, slot, nova);
            });
        }
        substituir->setEnabled(edicao_disponivel_ && !fora_do_livro_.isEmpty() && indice >= 0 &&
                               slot < static_cast<int>(ids.size()));
        QAction* foto = menu->addAction(QStringLiteral("Ver foto"));
        // Although ids is a reference, the capture copies the list, so the order shown is the one
        // from when the menu was built.
        connect(foto, &QAction::triggered, this, [this, photo_id, ids] {
            QStringList ordem;
            for (const std::string& id : ids) ordem << de_utf8(id);
            Q_EMIT foto_aberta_pedida(photo_id, ordem);
        });
        if (!fora_do_livro_.isEmpty()) {
            substituir->addSeparator();
            QAction* escolher =
                substituir->addAction(QStringLiteral("Ver as fotos fora do livro…"));
            connect(escolher, &QAction::triggered, this, [this, page_number, slot] {
                // The list is read when the action is chosen, unlike the entries above, which were
                // fixed when the menu was built.
                Q_EMIT escolha_de_substituta_pedida(page_number, slot, fora_do_livro_);
            });
        }
        QMenu* marcar = menu->addMenu(QStringLiteral("Marcar"));
        menu_de_marcas(
            marcar, [this, photo_id](const Marcacao& m) { Q_EMIT marcacao_pedida({photo_id}, m); });
        QAction* remover = menu->addAction(QStringLiteral("Remover do livro"));
        remover->setEnabled(edicao_disponivel_);
        // The menu sends false where the Delete key sends true, which lets the receiver tell the
        // two requests apart; the page deletion below does the same.
        connect(remover, &QAction::triggered, this,
                [this, photo_id] { Q_EMIT remocao_da_foto_pedida(photo_id, false); });
    }
    QAction* ver = menu->addAction(QStringLiteral("Ver grande"));
    connect(ver, &QAction::triggered, this,
            [this, page_number] { abrir_vista_ampliada(page_number); });
    if (pagina) {
        menu->addSeparator();
        QAction* mover = menu->addAction(QStringLiteral("Mover para…"));
        // With the cover among the entries, more than two of them means at least two pages, so
        // there is another place to go.
        mover->setEnabled(edicao_disponivel_ && entries_.size() > 2);
        connect(mover, &QAction::triggered, this,
                [this, page_number] { Q_EMIT destino_da_pagina_pedido(page_number); });
        QAction* excluir = menu->addAction(QStringLiteral("Excluir página"));
        excluir->setEnabled(edicao_disponivel_);
        connect(excluir, &QAction::triggered, this,
                [this, page_number] { Q_EMIT exclusao_da_pagina_pedida(page_number, false); });
        QAction* outra = menu->addAction(QStringLiteral("Nova diagramação"));
        // The same two conditions as the R key: the page has an alternative and is not already
        // being laid out.
        outra->setEnabled(alternative_page_numbers_.count(page_number) &&
                          !busy_pages_.count(page_number));
        connect(outra, &QAction::triggered, this,
                [this, page_number] { Q_EMIT page_layout_requested(page_number); });
    }
    return menu;
}

// A picture decoded before is set at once. Otherwise the action gets a blank square and the
// picture follows from the background; without a decoder it keeps its text alone.
void PreviewGrid::mostrar_miniatura(QAction* acao, const QString& foto) {
    if (const auto guardada = miniaturas_.buscar(foto.toStdString())) {
        acao->setIcon(QIcon(QPixmap::fromImage(*guardada)));
        return;
    }
    if (!decodificar_miniatura_) return;
    // A transparent square keeps the room, so the menu does not widen as they arrive.
    QPixmap vazia(56, 56);
    vazia.fill(Qt::transparent);
    acao->setIcon(QIcon(vazia));
    // The callback uses acao directly, so it must not run once the action has been destroyed with
    // its menu; acao is handed over as the task's owner for that purpose. The decoder is copied,
    // so the work does not read the grid from another thread.
    em_segundo_plano<QImage>(
        acao,
        [decodificar = decodificar_miniatura_, foto]() -> QImage {
            try {
                return decodificar(foto);
            } catch (const std::exception&) {
                // A failed decoding becomes a null image: the blank square stays and nothing is
                // stored, so the next menu tries again.
                return QImage();
            }
        },
        [this, acao, foto](QImage imagem) {
            if (imagem.isNull()) return;
            miniaturas_.guardar(foto.toStdString(), imagem, 1);
            acao->setIcon(QIcon(QPixmap::fromImage(imagem)));
        });
}

void PreviewGrid::keyPressEvent(QKeyEvent* event) {
    // With no cards, as when empty or loading, the keys go on to the base class.
    if (cards_.empty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int atual = entry_index(pagina_selecionada_);
    const int ultimo = entry_count() - 1;
    const auto ir = [&](int indice) {
        // Clamped to the first and last entry, so an arrow at either end stays there.
        selecionar(entry_page_number(std::clamp(indice, 0, ultimo)));
    };
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int pagina = pagina_selecionada_;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int passo = event->key() == Qt::Key_Left ? -1 : 1;
            if (alt) {
                // The selected page one place earlier or later.
                const int paginas = static_cast<int>(plan_ ? plan_->pages.size() : 0);
                // Page numbers run from 1 to the page count: Alt+← on page 1 would give 0 and is
                // ignored, and the cover does not move.
                if (pagina > 0 && edicao_disponivel_ && pagina + passo >= 1 &&
                    pagina + passo <= paginas)
                    Q_EMIT mover_pagina_pedido(pagina, pagina + passo);
            } else {
                ir(atual < 0 ? 0 : atual + passo);
            }
            break;
        }
        // A row is as many entries as there are columns: with three, index 5 goes up to 2, and
        // index 1 would give -2 and ends at 0.
        case Qt::Key_Up: ir(atual < 0 ? 0 : atual - std::max(1, laid_out_columns_)); break;
        case Qt::Key_Down: ir(atual < 0 ? 0 : atual + std::max(1, laid_out_columns_)); break;
        case Qt::Key_Home: ir(0); break;
        case Qt::Key_End: ir(ultimo); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Zero is allowed here, so the cover can be enlarged too.
            if (pagina >= 0) abrir_vista_ampliada(pagina);
            break;
        case Qt::Key_R:
            if (pagina > 0 && alternative_page_numbers_.count(pagina) && !busy_pages_.count(pagina))
                Q_EMIT page_layout_requested(pagina);
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (!edicao_disponivel_) break;
            // A selected photograph takes precedence over its page; the page itself is asked to go
            // only when no photograph is selected.
            if (!foto_selecionada_.isEmpty())
                Q_EMIT remocao_da_foto_pedida(foto_selecionada_, true);
            else if (pagina > 0)
                Q_EMIT exclusao_da_pagina_pedida(pagina, true);
            break;
        default:
            // Remaining keys are offered to pedir_marcacao; those it declines go to the base class
            // and are not accepted here.
            if (!pedir_marcacao(*event)) {
                QFrame::keyPressEvent(event);
                return;
            }
    }
    // Keys handled above are accepted even when they had nothing to do, so they do not pass to the
    // parent widget.
    event->accept();
}

void PreviewGrid::abrir_vista_ampliada(int page_number) {
    const int indice = entry_index(page_number);
    if (indice < 0) return;
    // Created on first use and kept for later. When it closes, the selection moves to the page it
    // was showing and the grid takes the keys back.
    if (!vista_) {
        vista_ = new VistaAmpliada(this, window());
        vista_->set_desenho(desenho_grande_);
        connect(vista_, &VistaAmpliada::fechada, this, [this](int numero) {
            selecionar(numero);
            setFocus(Qt::OtherFocusReason);
        });
    }
    vista_->mostrar(indice);
}

VistaAmpliada* PreviewGrid::vista_ampliada() const {
    // Null while the view is closed, even though the object is kept.
    return vista_ && vista_->isVisible() ? vista_ : nullptr;
}

// Gives -1 for a page that is not shown; the "nothing selected" value of -1 falls in the same
// case, as no entry carries it.
int PreviewGrid::entry_index(int page_number) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].number == page_number) return static_cast<int>(i);
    return -1;
}

int PreviewGrid::entry_page_number(int index) const {
    return index >= 0 && index < entry_count() ? entries_[static_cast<std::size_t>(index)].number
                                               : -1;
}

// Outside the range it gives a null image instead of failing.
QImage PreviewGrid::entry_image(int index) const {
    return index >= 0 && index < static_cast<int>(images_.size())
               ? images_[static_cast<std::size_t>(index)]
               : QImage();
}

// -- accessors --

LazyPageThumbnail* PreviewGrid::card(int page_number) const {
    // Searches the cards, not the entries: in the empty and loading states there are none, so any
    // page throws.
    for (LazyPageThumbnail* card : cards_)
        if (card->page_number() == page_number) return card;
    throw std::out_of_range(mensagem_pagina_ausente(page_number).toStdString());
}

QStringList PreviewGrid::page_roles() const {
    QStringList papeis;
    for (const PagePlan& entrada : entries_) papeis << role_label(std::string(nome(entrada.role)));
    return papeis;
}

// Taken from the entries, so the labels are available even when no cards are laid out.
QStringList PreviewGrid::page_labels() const {
    QStringList rotulos;
    for (const PagePlan& entrada : entries_)
        rotulos << (entrada.number == 0 ? QStringLiteral("Capa")
                                        : QStringLiteral("Página %1").arg(entrada.number));
    return rotulos;
}

int PreviewGrid::materialized_thumbnail_count() const {
    return static_cast<int>(
        std::count_if(cards_.begin(), cards_.end(),
                      [](const LazyPageThumbnail* c) { return c->is_materialized(); }));
}

}  // namespace orvela::ui
