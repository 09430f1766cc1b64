/*
 * Fills lists of photographs with thumbnails decoded off the interface thread, and offers them in
 * a dialog that sends out one choice. A list starts with names alone; showing, resizing or
 * scrolling it schedules a pass that decodes the rows in view, and each result comes back to its
 * row as an icon. The dialog builds two such lists over one decoder, so both draw on the same kept
 * decodes. Changes of row decide whether the action button is enabled, and submit reads the rows,
 * emits one signal and closes. Row numbers carry meaning throughout: they mark decodes in progress
 * and name the cover position to replace.
 */
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/estilo.hpp"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

QImage miniatura_da_foto(const QString& caminho, DecodificacoesRetidas* retidas) {
    // The full path is the photograph's id; its file name without the extension goes beside it, so
    // /a/b.jpg gives "b".
    const std::string id = caminho.toStdString();
    // Reduced while decoding: the interface thread never holds a full-size photograph.
    const Imagem imagem = abrir_reduzida(Foto{id, std::filesystem::path(id).stem().string()},
                                         ThumbnailListWidget::THUMBNAIL_SIDE, retidas);
    return to_qimage(imagem);
}

namespace {

// Every row keeps the room of its thumbnail, loaded or not: the rows in view are
// the rows that will be shown, and nothing moves when a thumbnail arrives.
class ReservaDeMiniatura : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base announces a decoration only for rows that already have an icon. Adding the flag to
    // the others makes the style set aside the icon's width before any image exists.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// The thumbnail centred on a transparent icon of the list's size, drawn at twice
// that size: names line up whatever the photograph's shape, and stay sharp at 200 %.
QIcon icone_centrado(const QImage& imagem, const QSize& tamanho) {
    // For an 88 x 64 icon the canvas is 176 x 128. A portrait of 117 x 176 is too tall and shrinks
    // to 85 x 128, drawn at x = 45; a landscape of 176 x 117 fits as it is and is drawn at y = 5.
    // Small images are not enlarged.
    const QSize caixa = tamanho * 2;
    const QImage reduzida =
        imagem.width() > caixa.width() || imagem.height() > caixa.height()
            ? imagem.scaled(caixa, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : imagem;
    QPixmap tela(caixa);
    // A new pixmap's pixels are undefined until filled, and the margins around the photograph stay
    // visible.
    tela.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is altered and copied into the icon.
        QPainter pintor(&tela);
        pintor.drawImage((caixa.width() - reduzida.width()) / 2,
                         (caixa.height() - reduzida.height()) / 2, reduzida);
    }
    // Set after painting, so that the coordinates above count real pixels; from here on 176 x 128
    // pixels stand for 88 x 64.
    tela.setDevicePixelRatio(2.0);
    return QIcon(tela);
}

}  // namespace

// ---- lazy thumbnail list ----

ThumbnailListWidget::ThumbnailListWidget(const QStringList& paths, bool prefix_positions,
                                         QWidget* parent, Decodificador decodificador)
    : QListWidget(parent),
      decodificador_(decodificador ? std::move(decodificador)
                                   : Decodificador([](const QString& caminho) {
                                         return miniatura_da_foto(caminho);
                                     })) {
    // Tied to THUMBNAIL_SIDE, which is twice this width: a larger icon needs a larger decode to
    // stay sharp at double density.
    setIconSize(QSize(88, 64));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; its parent, the list, deletes it.
    setItemDelegate(new ReservaDeMiniatura(this));
    int posicao = 0;
    for (const QString& caminho : paths) {
        ++posicao;
        const QString nome = QFileInfo(caminho).fileName();
        // Giving the list as parent appends the item, so rows follow the order of the paths. The
        // name is filled in last, which leaves a "%1" inside a file name untouched.
        auto* item = new QListWidgetItem(
            prefix_positions ? QStringLiteral("%1. %2").arg(posicao).arg(nome) : nome, this);
        item->setData(PATH_ROLE, caminho);
        item->setData(LOADED_ROLE, false);
        item->setToolTip(caminho);
    }
    // Scrolling sends many values in a row; schedule_load gathers them into one pass.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule_load(); });
    // A list laid out in one row (the desk's photo strip) scrolls sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule_load(); });
}

int ThumbnailListWidget::loaded_thumbnail_count() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(LOADED_ROLE).toBool()) ++n;
    return n;
}

// Nothing is decoded at construction. The first pass is asked for here, so a list that is not
// shown costs no decoding.
void ThumbnailListWidget::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    schedule_load();
}

void ThumbnailListWidget::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    // A taller list shows rows that no scroll has revealed.
    if (isVisible()) schedule_load();
}

// Gathers any number of requests into one pass, run when control returns to the event loop. The
// flag falls before the pass, so a request made during it schedules another. With the list as the
// timer's context, a list destroyed meanwhile gets no call.
void ThumbnailListWidget::schedule_load() {
    if (load_scheduled_) return;
    load_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        load_scheduled_ = false;
        load_visible_thumbnails();
    });
}

// Walks all the rows but starts work just for those that touch the viewport and are neither loaded
// nor in progress. Calling it again is therefore cheap and does not decode a row twice at once.
void ThumbnailListWidget::load_visible_thumbnails() {
    const QRect vista = viewport()->rect();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* linha = item(i);
        if (linha->data(LOADED_ROLE).toBool() || em_andamento_.contains(i)) continue;
        if (!visualItemRect(linha).intersects(vista)) continue;
        ++decode_count_;
        // Marked before the decode starts, so that a pass running before the answer arrives skips
        // this row.
        em_andamento_.insert(i);
        // Decoded on the thread pool; the row takes its icon when it arrives. A
        // photograph that cannot be decoded keeps its name without an icon and is
        // tried again at the next load; the other rows go on.
        em_segundo_plano<QImage>(
            this,
            [decodificador = decodificador_,
             caminho = linha->data(PATH_ROLE).toString()]() noexcept {
                // The job is noexcept, so an exception leaving it would end the program. A failed
                // decode becomes a null image instead, which the answer below takes as failure.
                try {
                    return decodificador(caminho);
                } catch (const std::exception&) {
                    return QImage();
                }
            },
            [this, i](QImage imagem) {
                // Cleared ahead of the failure check: a row left marked would be skipped by later
                // passes and not tried again. The bound on i covers a list that has become shorter
                // during the decode.
                em_andamento_.remove(i);
                if (imagem.isNull() || i >= count()) return;
                item(i)->setIcon(icone_centrado(imagem, iconSize()));
                item(i)->setData(LOADED_ROLE, true);
            });
    }
}

// ---- dialog ----

CoverDialog::CoverDialog(const QStringList& selected, const QStringList& available, QWidget* parent,
                         bool single_selection, std::shared_ptr<Caches> caches)
    : QDialog(parent), single_selection_(single_selection), selected_(selected) {
    // the caches travel with each decode, which may end after the dialog
    ThumbnailListWidget::Decodificador decodificador;
    // Without caches the decoder stays empty, and the lists fall back to their default one.
    if (caches)
        decodificador = [caches](const QString& caminho) {
            return miniatura_da_foto(caminho, &caches->fotos.retidas);
        };
    if (single_selection_) {
        // The selected come first and repeats are dropped: selected {b} with available {a, b, c}
        // lists b, a, c.
        QSet<QString> vistos;
        for (const QStringList* origem : {&selected, &available})
            for (const QString& id : *origem)
                if (!vistos.contains(id)) {
                    vistos.insert(id);
                    listed_.push_back(id);
                }
    } else {
        listed_ = available;
    }

    setObjectName(QStringLiteral("coverDialog"));
    setWindowTitle(single_selection_ ? QStringLiteral("Escolher foto da capa")
                                     : QStringLiteral("Trocar fotos da capa"));
    setModal(true);
    resize(760, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* introducao = new QLabel(
        single_selection_
            ? QStringLiteral(
                  "Escolha a fotografia da capa. A seleção é independente dos outros estilos.")
            : QStringLiteral(
                  "Escolha uma posição da capa e uma fotografia disponível. A substituição "
                  "mantém a ordem dos demais espaços."),
        this);
    introducao->setWordWrap(true);
    layout->addWidget(introducao);

    const auto coluna = [this](const QString& titulo, QWidget* lista) {
        auto* vertical = new QVBoxLayout();
        vertical->setSpacing(8);
        auto* rotulo = new QLabel(titulo, this);
        definir_papel(rotulo, "sectionTitle");
        vertical->addWidget(rotulo);
        vertical->addWidget(lista, 1);
        return vertical;
    };

    auto* colunas = new QHBoxLayout();
    colunas->setSpacing(16);
    // Both lists exist in both modes, since update_action and submit read the current row of each.
    selected_list = new ThumbnailListWidget(selected_, true, this, decodificador);
    selected_list->setObjectName(QStringLiteral("coverPositions"));
    selected_list->setAccessibleName(QStringLiteral("Fotografias selecionadas para a capa"));
    remaining_list = new ThumbnailListWidget(listed_, false, this, decodificador);
    remaining_list->setObjectName(QStringLiteral("coverChoices"));
    remaining_list->setAccessibleName(
        single_selection_ ? QStringLiteral("Fotografias disponíveis para a capa")
                          : QStringLiteral("Fotografias disponíveis para substituição"));
    if (single_selection_) {
        // Hidden and left out of the layout, it gets no show event and so decodes nothing.
        selected_list->hide();
    } else {
        colunas->addLayout(coluna(QStringLiteral("Na capa"), selected_list), 1);
    }
    colunas->addLayout(coluna(single_selection_ ? QStringLiteral("Fotografias do projeto")
                                                : QStringLiteral("Fotografias disponíveis"),
                              remaining_list),
                       1);
    layout->addLayout(colunas, 1);

    auto* acoes = new QHBoxLayout();
    acoes->setSpacing(10);
    auto* caixa = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Qt's own button texts are English without a translation installed.
    caixa->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // The close button has the reject role, so closing this way emits neither selection signal.
    connect(caixa, &QDialogButtonBox::rejected, this, &QDialog::reject);
    replace_button = new QPushButton(single_selection_ ? QStringLiteral("Escolher fotografia")
                                                       : QStringLiteral("Substituir fotografia"),
                                     this);
    replace_button->setObjectName(QStringLiteral("replaceButton"));
    definir_papel(replace_button, "primaryButton");
    replace_button->setEnabled(false);
    acoes->addStretch(1);
    acoes->addWidget(caixa);
    acoes->addWidget(replace_button);
    layout->addLayout(acoes);

    connect(selected_list, &QListWidget::currentRowChanged, this, [this] { update_action(); });
    connect(remaining_list, &QListWidget::currentRowChanged, this, [this] { update_action(); });
    connect(replace_button, &QPushButton::clicked, this, &CoverDialog::submit);
    // A double-click bypasses the button and its enabled state; submit makes the same checks
    // itself, so without a chosen position it does nothing in multi mode.
    connect(remaining_list, &QListWidget::itemDoubleClicked, this, [this] { submit(); });
}

// A current row of -1 means no choice. Replacing needs a row in both lists, the single selection
// just one from the choices.
void CoverDialog::update_action() {
    replace_button->setEnabled(!submitted_ && remaining_list->currentRow() >= 0 &&
                               (single_selection_ || selected_list->currentRow() >= 0));
}

void CoverDialog::submit() {
    const int disponivel = remaining_list->currentRow();
    // Zero-based, and equal to the index in the selected list given to the constructor: the row
    // labelled "3. " sends position 2.
    const int posicao = selected_list->currentRow();
    if (submitted_ || disponivel < 0 || (!single_selection_ && posicao < 0)) return;
    // Set before the signal, so that a receiver that leads back here cannot cause a second
    // request.
    submitted_ = true;
    replace_button->setEnabled(false);
    const QString id =
        remaining_list->item(disponivel)->data(ThumbnailListWidget::PATH_ROLE).toString();
    if (single_selection_)
        Q_EMIT single_photo_selected(id);
    else
        Q_EMIT replacement_requested(posicao, id);
    // Comes after the signal, whose receivers therefore run before the dialog finishes.
    accept();
}

}  // namespace orvela::ui
