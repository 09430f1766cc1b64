/*
 * Shows the session's photographs as one row of thumbnails with filter, order and size controls,
 * and turns clicks, keys and menu choices into signals. The state rests on one pairing: list row i
 * is fotos_[i]. mostrar takes new data; a changed set goes through ordenar, which rebuilds the
 * vector and the list together, and preencher then writes the rows and calls filtrar. Filtering
 * hides rows without removing them, so the pairing holds. The delegate paints straight from
 * fotos_, and seguindo_ keeps a selection made by selecionar from being announced as the user's.
 */
#include "orvela/ui/faixa_fotos.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "orvela/fotos/catalogo.hpp"
#include "orvela/ui/arrastar.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/marcas.hpp"
#include "orvela/ui/rotulo.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

namespace {

// The row's page (0: out of the book).
constexpr int PAGINA_ROLE = Qt::UserRole + 2;
constexpr int TAMANHO_PADRAO = 100;
// Two lines of text under the photograph and the row's padding.
constexpr int ALTURA_DO_TEXTO = 42;

// Zero or less reads as out of the book. The painted line, the tooltip and leitura share this
// wording.
QString marca(int pagina) {
    return pagina > 0 ? QStringLiteral("página %1").arg(pagina) : QStringLiteral("fora do livro");
}

// Drops the folder and the last suffix alone: "a/IMG_12.edit.jpg" gives "IMG_12.edit".
QString codigo(const QString& caminho) { return QFileInfo(caminho).completeBaseName(); }

// A rejection by itself does not count as a mark here, but a rejected photograph with two stars
// does.
bool marcada(const MarcasFoto& m) {
    return m.bandeira == Bandeira::escolhida || m.estrelas > 0 || m.rotulo != RotuloCor::nenhum;
}

// A photograph of the strip: its thumbnail with its marks, its code and, under
// it, its page in the row's own colour (the accent when it is out of the book). A
// rejected photograph is drawn faded.
class DesenhoDaFoto : public QStyledItemDelegate {
public:
    // Keeps a pointer to the strip's own vector, not a copy, so new contents are painted without
    // telling the delegate. The vector must stay at the same address as long as the delegate
    // paints.
    DesenhoDaFoto(const std::vector<FotoDaSessao>* fotos, QObject* parent)
        : QStyledItemDelegate(parent), fotos_(fotos) {}

    // Follows the grid that dimensionar sets, so a new thumbnail size needs no change here; the
    // fixed size serves a view that is not a QListView.
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex&) const override {
        const QListView* lista = qobject_cast<const QListView*>(opcao.widget);
        return lista ? lista->gridSize() : QSize(116, 106);
    }

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override {
        QStyleOptionViewItem fundo = opcao;
        initStyleOption(&fundo, indice);
        // Text and icon are emptied so that the style draws just the row's background and
        // selection; the rest is painted by hand below.
        fundo.text.clear();
        fundo.icon = QIcon();
        const QWidget* lista = opcao.widget;
        QStyle* estilo = lista ? lista->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &fundo, pintor, lista);

        const int linha = indice.row();
        // A row beyond the vector gets no photograph: its background and icon are still drawn,
        // with no marks and empty text lines.
        const FotoDaSessao* foto =
            linha >= 0 && linha < static_cast<int>(fotos_->size()) ? &(*fotos_)[linha] : nullptr;
        const QRect caixa = opcao.rect.adjusted(4, 4, -4, -4);
        const QSize icone = opcao.decorationSize;
        // Centres the icon across the padded cell: 116 wide less 4 on each side is 108, so an icon
        // 100 wide starts 4 further in.
        const QRect area_icone(caixa.x() + (caixa.width() - icone.width()) / 2, caixa.y(),
                               icone.width(), icone.height());
        const QIcon imagem = indice.data(Qt::DecorationRole).value<QIcon>();
        pintor->save();
        // The fading lasts until the restore below, so the marks and the text of a rejected
        // photograph keep their full strength.
        if (foto && foto->marcas.bandeira == Bandeira::rejeitada) pintor->setOpacity(0.45);
        if (!imagem.isNull()) imagem.paint(pintor, area_icone);
        pintor->restore();
        // An image whose actual size is 40 by 60 in an area of 100 by 60 has its centre moved from
        // x 19 to x 49, so its marks start 30 pixels in rather than at the area's edge.
        if (foto) {
            // Over the photograph itself, not over the transparent room around it.
            const QRect dentro =
                imagem.isNull()
                    ? area_icone
                    : QRect(QPoint(), imagem.actualSize(icone))
                          .translated(area_icone.center() -
                                      QRect(QPoint(), imagem.actualSize(icone)).center());
            pintar_marcas(*pintor, dentro, foto->marcas, foto->escolhida);
        }

        const QString texto_codigo = foto ? codigo(foto->id) : QString();
        QFont fonte = opcao.font;
        const QFontMetrics medida(fonte);
        // Two lines of the font's height go here, one below the other. Together with the gap and
        // the padding they have to fit in ALTURA_DO_TEXTO, so a third line or a larger font means
        // raising that constant.
        QRect texto(caixa.x(), area_icone.bottom() + 4, caixa.width(), medida.height());
        pintor->save();
        pintor->setFont(fonte);
        pintor->setPen(opcao.palette.color(QPalette::Text));
        pintor->drawText(texto, Qt::AlignHCenter | Qt::AlignTop,
                         medida.elidedText(texto_codigo, Qt::ElideMiddle, texto.width()));
        // preencher sets this role for photographs out of the book and clears it for the others,
        // so an invalid value means the secondary colour.
        const QVariant cor = indice.data(Qt::ForegroundRole);
        // The page line is secondary, not faint: the text's colour at 70 % keeps it
        // above 4.5:1 on the strip (a styled list's placeholder colour is half alpha).
        QColor secundaria = opcao.palette.color(QPalette::Text);
        secundaria.setAlphaF(0.7);
        pintor->setPen(cor.isValid() ? cor.value<QBrush>().color() : secundaria);
        texto.translate(0, medida.height());
        pintor->drawText(texto, Qt::AlignHCenter | Qt::AlignTop,
                         medida.elidedText(foto ? marca(foto->pagina) : QString(), Qt::ElideRight,
                                           texto.width()));
        pintor->restore();
    }

private:
    const std::vector<FotoDaSessao>* fotos_;
};

}  // namespace

// One row of photographs, dragged one at a time: the photograph pressed on.
class ListaDaFaixa : public ThumbnailListWidget {
public:
    ListaDaFaixa(const QStringList& caminhos, const std::vector<FotoDaSessao>* fotos, int tamanho,
                 QWidget* parent)
        : ThumbnailListWidget(caminhos, false, parent) {
        setObjectName(QStringLiteral("photoStripList"));
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        // Static movement, drag only and a copy as the drop action let a photograph be dragged out
        // while its row stays where it is. Rows moved by hand would no longer match fotos_ by
        // index.
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setItemDelegate(new DesenhoDaFoto(fotos, this));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDefaultDropAction(Qt::CopyAction);
        // Holds because the delegate gives the same grid size for each row; a size that varied by
        // photograph would have to turn this off.
        setUniformItemSizes(true);
        dimensionar(tamanho);
    }

    // Thumbnails `largura` wide; the row as tall as they and their two lines need.
    void dimensionar(int largura) {
        // A width of 100 gives an icon of 100 by 60, a cell of 116 by 102 and a strip list 128
        // tall.
        const QSize icone(largura, largura * 3 / 5);
        setIconSize(icone);
        setGridSize(QSize(largura + 16, icone.height() + ALTURA_DO_TEXTO));
        // and room for the scroll bar under the row
        setFixedHeight(icone.height() + ALTURA_DO_TEXTO + 26);
        // Smaller cells bring more photographs into view, so loading is asked for after each
        // change of size.
        load_visible_thumbnails();
    }

protected:
    QStringList mimeTypes() const override { return {FORMATO_FOTO}; }
    // However many rows are chosen, one path travels: the current row's if it is among those
    // dragged, otherwise the first one's. With A, B and C chosen and B current, B goes. Null for
    // an empty list means that Qt starts no drag.
    QMimeData* mimeData(const QList<QListWidgetItem*>& linhas) const override {
        if (linhas.isEmpty()) return nullptr;
        QListWidgetItem* linha =
            currentItem() && linhas.contains(currentItem()) ? currentItem() : linhas.front();
        return dados_da_foto(linha->data(PATH_ROLE).toString());
    }
};

FaixaDeFotos::FaixaDeFotos(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("photoStrip"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(12, 6, 12, 8);
    vertical->setSpacing(4);

    auto* topo = new QHBoxLayout;
    topo->setSpacing(10);
    auto* titulo = new QLabel(QStringLiteral("Fotos da sessão"), this);
    titulo->setObjectName(QStringLiteral("photoStripTitle"));
    // The counts give way first when the pages column is narrow.
    resumo_ = new RotuloReticenciado(QString(), this);
    resumo_->setObjectName(QStringLiteral("photoStripSummary"));
    filtro_ = new QComboBox(this);
    filtro_->setObjectName(QStringLiteral("photoStripFilter"));
    filtro_->setAccessibleName(QStringLiteral("Mostrar na faixa"));
    // Each entry carries its enum value as item data. passa and leitura read that value and
    // set_filtro searches for it, so the entries can change places without breaking them; the
    // order box works the same way.
    filtro_->addItem(QStringLiteral("Todas"), static_cast<int>(Filtro::todas));
    filtro_->addItem(QStringLiteral("Fora do livro"), static_cast<int>(Filtro::fora_do_livro));
    filtro_->addItem(QStringLiteral("Marcadas"), static_cast<int>(Filtro::marcadas));
    filtro_->addItem(QStringLiteral("Rejeitadas"), static_cast<int>(Filtro::rejeitadas));
    filtro_->addItem(QStringLiteral("Escolhidas pelo cliente"),
                     static_cast<int>(Filtro::do_cliente));
    // As wide as its usual entries, not its longest: the strip's count keeps its room
    // on a small or scaled screen; the open list shows every entry whole.
    filtro_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    filtro_->setMinimumContentsLength(7);
    filtro_->view()->setMinimumWidth(filtro_->view()->sizeHintForColumn(0) + 32);
    ordem_ = new QComboBox(this);
    ordem_->setObjectName(QStringLiteral("photoStripOrder"));
    ordem_->setAccessibleName(QStringLiteral("Ordem da faixa"));
    ordem_->addItem(QStringLiteral("Por nome"), static_cast<int>(Ordem::nome));
    ordem_->addItem(QStringLiteral("Por captura"), static_cast<int>(Ordem::captura));
    tamanho_ = new QSlider(Qt::Horizontal, this);
    tamanho_->setObjectName(QStringLiteral("photoStripSize"));
    tamanho_->setAccessibleName(QStringLiteral("Tamanho das miniaturas"));
    tamanho_->setToolTip(QStringLiteral("Tamanho das miniaturas"));
    tamanho_->setRange(TAMANHO_MINIMO, TAMANHO_MAXIMO);
    tamanho_->setValue(TAMANHO_PADRAO);
    tamanho_->setFixedWidth(80);
    adicionar_pagina_ = new QPushButton(QStringLiteral("Adicionar página"), this);
    adicionar_pagina_->setObjectName(QStringLiteral("addPageButton"));
    // In a dialog an auto-default button could be pressed by Enter, a key the list uses to open a
    // photograph.
    adicionar_pagina_->setAutoDefault(false);
    adicionar_pagina_->setEnabled(false);
    topo->addWidget(titulo);
    topo->addWidget(resumo_, 1);
    topo->addWidget(filtro_);
    topo->addWidget(ordem_);
    topo->addWidget(tamanho_);
    topo->addWidget(adicionar_pagina_);
    vertical->addLayout(topo);

    // Comes after the controls, since montar_lista reads the slider's value, and before the
    // connections, since their slots use lista_. Filling the combo boxes already changes their
    // index, which would reach filtrar with no list if they were connected earlier.
    montar_lista({});

    connect(filtro_, &QComboBox::currentIndexChanged, this, [this] { filtrar(); });
    connect(ordem_, &QComboBox::currentIndexChanged, this, [this] { ordenar(); });
    connect(tamanho_, &QSlider::valueChanged, this, [this](int largura) {
        lista_->dimensionar(largura);
        lista_->doItemsLayout();
    });
    connect(adicionar_pagina_, &QPushButton::clicked, this, [this] { pedir_adicao_de_pagina(); });
    // Gives the button its first tooltip; with nothing chosen it stays disabled.
    mostrar_escolha();
    setVisible(false);  // until there is a session
}

// Makes a whole new list whose rows follow caminhos, and drops the old one with its selection,
// which ordenar has to put back. Event filters and connections belong to the list widget, so they
// are made again here for each new one. On the first call there is no list to replace.
void FaixaDeFotos::montar_lista(const QStringList& caminhos) {
    auto* nova = new ListaDaFaixa(caminhos, &fotos_, tamanho_->value(), this);
    if (lista_) {
        layout()->replaceWidget(lista_, nova);
        delete lista_;
    } else {
        layout()->addWidget(nova);
    }
    lista_ = nova;
    // Keys and the tooltip come to the strip first; right click and double-click too.
    lista_->installEventFilter(this);
    // Key presses arrive at the list but help events at its viewport, so the filter has to sit on
    // both.
    lista_->viewport()->installEventFilter(this);
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area this point is in viewport coordinates, which is what itemAt expects and
    // why the viewport maps it to the screen. A click beside the photographs opens no menu.
    connect(lista_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        QListWidgetItem* linha = lista_->itemAt(ponto);
        if (!linha) return;
        QMenu* menu = menu_de_contexto(linha->data(ThumbnailListWidget::PATH_ROLE).toString());
        // popup returns at once, so the menu cannot be deleted here. Without this attribute one
        // menu for each right click would stay with the strip, its parent.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(lista_->viewport()->mapToGlobal(ponto));
    });
    connect(lista_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* linha) {
        Q_EMIT foto_aberta(linha->data(ThumbnailListWidget::PATH_ROLE).toString(),
                           leitura().visiveis);
    });
    // The button's state follows each change, but foto_selecionada goes out just for a choice made
    // while seguindo_ is off, and not when the selection has become empty. Otherwise selecionar
    // would echo back to whoever asked for it.
    connect(lista_, &QListWidget::itemSelectionChanged, this, [this] {
        mostrar_escolha();
        if (!seguindo_ && !atual().isEmpty()) Q_EMIT foto_selecionada(atual());
    });
}

void FaixaDeFotos::mostrar(const std::vector<FotoDaSessao>& fotos) {
    // Points into the caller's vector, so it is of use during this call alone.
    std::map<QString, const FotoDaSessao*> novas;
    for (const FotoDaSessao& foto : fotos) novas.emplace(foto.id, &foto);
    // Same count and each held id found means the same set, whatever its order: with A, B, C held,
    // a call with C, A, B keeps the rows, the selection and the thumbnails already loaded.
    const bool mesmas = novas.size() == fotos_.size() &&
                        std::all_of(fotos_.begin(), fotos_.end(),
                                    [&](const FotoDaSessao& f) { return novas.contains(f.id); });
    // Nothing to show before a session is analysed: the pages take the room.
    setVisible(mostrada_ && !fotos.empty());
    if (mesmas) {
        // The same photographs in the strip's order: only their pages and marks change.
        for (FotoDaSessao& foto : fotos_) foto = *novas.at(foto.id);
        preencher();
        return;
    }
    fotos_ = fotos;
    ordenar();
}

// Puts fotos_ and the list in the chosen order. By name it is done at once; by capture the rows
// are first rebuilt in their present order, then again when the background read returns. aplicar
// does the work for both, and a photograph missing from the order it is given leaves the strip.
void FaixaDeFotos::ordenar() {
    const Ordem ordem = static_cast<Ordem>(ordem_->currentData().toInt());
    std::vector<std::string> caminhos;
    for (const FotoDaSessao& foto : fotos_) caminhos.push_back(foto.id.toStdString());
    const auto aplicar = [this](const std::vector<std::string>& ordenados) {
        std::map<QString, FotoDaSessao> por_id;
        for (const FotoDaSessao& foto : fotos_) por_id.emplace(foto.id, foto);
        // Read before montar_lista deletes the list that holds it. A selection of several
        // photographs shrinks to this one.
        const QString selecionada = atual();
        std::vector<FotoDaSessao> em_ordem;
        QStringList ids;
        for (const std::string& caminho : ordenados) {
            const QString id = QString::fromStdString(caminho);
            // A late result may name a photograph that the strip no longer has; it is skipped, and
            // ids and em_ordem grow together so that rows and vector still match.
            if (!por_id.contains(id)) continue;
            em_ordem.push_back(por_id.at(id));
            ids << id;
        }
        fotos_ = std::move(em_ordem);
        // New rows, whose thumbnails load as they come into view.
        montar_lista(ids);
        preencher();
        if (!selecionada.isEmpty()) selecionar(selecionada);
    };
    // Each request takes a new number, by name as well. If capture order is request 1 and the user
    // turns to name order, request 2, the result of 1 arrives, differs from the counter and is
    // dropped.
    const int pedido = ++pedido_de_ordem_;
    if (ordem == Ordem::nome) {
        aplicar(em_ordem_da_sessao(caminhos, OrdemFotos::nome));
        return;
    }
    // The moments of capture are in the catalogue: read off this thread. The strip
    // keeps its order meanwhile.
    aplicar(caminhos);
    // List and fotos_ already agree when this starts, so the strip can be used meanwhile. The task
    // works on its own copy of the paths, while aplicar reads fotos_ on return and so keeps pages
    // and marks that changed during the read.
    em_segundo_plano<std::vector<std::string>>(
        this,
        [caminhos]() noexcept {
            // The task is noexcept, so an exception leaving it would end the program. A failed
            // read gives the paths back in the order they had.
            try {
                return em_ordem_da_sessao(caminhos, OrdemFotos::captura);
            } catch (const std::exception&) {
                return caminhos;
            }
        },
        [this, pedido, aplicar](std::vector<std::string> ordenados) {
            if (pedido == pedido_de_ordem_) aplicar(ordenados);
        });
}

// Writes pages, colours and counts from fotos_ into the rows that exist, without rebuilding them.
// It ends in filtrar, because a new page or mark can change which photographs pass the filter.
void FaixaDeFotos::preencher() {
    int fora = 0, escolhidas = 0;
    for (int i = 0; i < static_cast<int>(fotos_.size()) && i < lista_->count(); ++i) {
        const FotoDaSessao& foto = fotos_[static_cast<std::size_t>(i)];
        QListWidgetItem* linha = lista_->item(i);
        // The text is what readers and the keyboard's search find; the delegate draws.
        linha->setText(codigo(foto.id));
        // The tip is put together in eventFilter when asked for, so no text is kept in the row.
        linha->setToolTip(QString());
        // mostrar_escolha reads this role to tell whether a chosen photograph is out of the book.
        linha->setData(PAGINA_ROLE, foto.pagina);
        // Out of the book: in the accent colour, the ones a new page can take.
        if (foto.pagina == 0)
            linha->setForeground(cor_fora_);
        else
            linha->setData(Qt::ForegroundRole, QVariant());
        if (foto.pagina == 0) ++fora;
        if (foto.escolhida) ++escolhidas;
    }
    // The counts cover the whole session, whatever the filter hides: "120 fotos · 30 fora do
    // livro", then "· ★ 5 do cliente" if there are any of those.
    QString texto =
        fotos_.empty() ? QString()
                       : QStringLiteral("%1 fotos · %2 fora do livro").arg(fotos_.size()).arg(fora);
    if (escolhidas > 0) texto += QStringLiteral(" · ★ %1 do cliente").arg(escolhidas);
    resumo_->setText(texto);
    // Marks are read from fotos_ by the delegate and changing them sends no signal from the model,
    // so the repaint is asked for here.
    lista_->viewport()->update();
    filtrar();
}

void FaixaDeFotos::set_mostrada(bool mostrada) {
    mostrada_ = mostrada;
    setVisible(mostrada_ && !fotos_.empty());
}

void FaixaDeFotos::set_edicao_disponivel(bool disponivel) {
    edicao_disponivel_ = disponivel;
    mostrar_escolha();
}

// Stored for the next context menu, with nothing redrawn. The order of fotos_da_pagina matters: a
// photograph's index in it is the slot sent with substituicao_pedida.
void FaixaDeFotos::set_selecao_do_livro(int pagina, const QString& foto,
                                        const QStringList& fotos_da_pagina) {
    pagina_do_livro_ = pagina;
    foto_do_livro_ = foto;
    fotos_da_pagina_ = fotos_da_pagina;
}

// Gives the row as well as the index in fotos_, or -1 for an unknown id, which callers check
// before using it.
int FaixaDeFotos::indice_de(const QString& photo_id) const {
    for (int i = 0; i < static_cast<int>(fotos_.size()); ++i)
        if (fotos_[static_cast<std::size_t>(i)].id == photo_id) return i;
    return -1;
}

void FaixaDeFotos::selecionar(const QString& photo_id) {
    const int i = indice_de(photo_id);
    if (i < 0 || i >= lista_->count()) return;
    // Already the one chosen (the photographer's own click): nothing moves.
    if (lista_->currentRow() == i && lista_->item(i)->isSelected()) return;
    // Stays on until the row is current, because itemSelectionChanged is delivered inside
    // setCurrentRow and would otherwise announce this as the user's own choice.
    seguindo_ = true;
    // A photograph the filter hides is shown with the others again.
    if (lista_->isRowHidden(i)) set_filtro(Filtro::todas);
    // Resetting the filter above has already run filtrar through the box's signal, so the row is
    // visible by now and can be scrolled to.
    lista_->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    lista_->scrollToItem(lista_->item(i), QAbstractItemView::PositionAtCenter);
    seguindo_ = false;
}

// Replaces the selection, skipping unknown ids; the last one found becomes current. Unlike
// selecionar it leaves seguindo_ alone, so the choice is announced by foto_selecionada.
void FaixaDeFotos::selecionar_fotos(const QStringList& photo_ids) {
    lista_->clearSelection();
    for (const QString& id : photo_ids) {
        const int i = indice_de(id);
        if (i < 0) continue;
        lista_->setCurrentRow(i, QItemSelectionModel::Select);
    }
}

// Goes through the box, whose signal runs filtrar; asking for the filter already on therefore does
// nothing. set_ordem reaches ordenar in the same way.
void FaixaDeFotos::set_filtro(Filtro filtro) {
    filtro_->setCurrentIndex(filtro_->findData(static_cast<int>(filtro)));
}

void FaixaDeFotos::set_ordem(Ordem ordem) {
    ordem_->setCurrentIndex(ordem_->findData(static_cast<int>(ordem)));
}

// The slider holds the value within its range and its signal resizes the list.
void FaixaDeFotos::set_tamanho(int largura) { tamanho_->setValue(largura); }

// Hiding a row does not deselect it, so hidden rows are left out here: marks and new pages then
// touch what the user can see. The order is the strip's, not that of the clicks.
QStringList FaixaDeFotos::escolhidas() const {
    QStringList fotos;
    for (int i = 0; i < lista_->count(); ++i)
        if (lista_->item(i)->isSelected() && !lista_->isRowHidden(i))
            fotos << lista_->item(i)->data(ThumbnailListWidget::PATH_ROLE).toString();
    return fotos;
}

// Ctrl+click can leave the current row deselected; then the first visible chosen photograph stands
// in, or an empty string if there is none.
QString FaixaDeFotos::atual() const {
    QListWidgetItem* linha = lista_->currentItem();
    if (!linha || !linha->isSelected()) {
        const QStringList fotos = escolhidas();
        return fotos.isEmpty() ? QString() : fotos.front();
    }
    return linha->data(ThumbnailListWidget::PATH_ROLE).toString();
}

bool FaixaDeFotos::passa(const FotoDaSessao& foto) const {
    switch (static_cast<Filtro>(filtro_->currentData().toInt())) {
        case Filtro::todas: return true;
        case Filtro::fora_do_livro: return foto.pagina == 0;
        case Filtro::marcadas: return marcada(foto.marcas);
        case Filtro::rejeitadas: return foto.marcas.bandeira == Bandeira::rejeitada;
        // This is the photograph's own escolhida field, apart from the escolhida flag among its
        // marks, which counts for marcadas.
        case Filtro::do_cliente: return foto.escolhida;
    }
    return true;
}

// After hiding, other rows may have come into view and need thumbnails, and hidden rows no longer
// count for the button, so both are brought up to date.
void FaixaDeFotos::filtrar() {
    for (int i = 0; i < lista_->count() && i < static_cast<int>(fotos_.size()); ++i)
        lista_->setRowHidden(i, !passa(fotos_[static_cast<std::size_t>(i)]));
    lista_->load_visible_thumbnails();
    mostrar_escolha();
}

void FaixaDeFotos::mostrar_escolha() {
    // A new page holds one, two or four photographs, all out of the book.
    int escolhidas_fora = 0;
    int escolhidas_total = 0;
    for (int i = 0; i < lista_->count(); ++i) {
        if (!lista_->item(i)->isSelected() || lista_->isRowHidden(i)) continue;
        ++escolhidas_total;
        if (lista_->item(i)->data(PAGINA_ROLE).toInt() == 0) ++escolhidas_fora;
    }
    // Two chosen and both out of the book fit. Three do not, nor do two with one already on a page
    // (1 against 2), nor none at all, since zero is not an accepted total.
    const bool cabe = escolhidas_fora == escolhidas_total &&
                      (escolhidas_total == 1 || escolhidas_total == 2 || escolhidas_total == 4);
    adicionar_pagina_->setEnabled(edicao_disponivel_ && cabe);
    adicionar_pagina_->setToolTip(
        cabe ? QStringLiteral("Nova página com as fotos escolhidas, depois da página selecionada")
             : QStringLiteral(
                   "Escolha uma, duas ou quatro fotos fora do livro (Ctrl+clique para várias)"));
}

// The menu calls this too, with an action enabled when the menu was built, so the button's present
// state is checked again before the signal goes out.
void FaixaDeFotos::pedir_adicao_de_pagina() {
    const QStringList fotos = escolhidas();
    if (!fotos.isEmpty() && adicionar_pagina_->isEnabled()) Q_EMIT adicao_de_pagina_pedida(fotos);
}

// A snapshot of what the strip shows now. visiveis and linhas have the same length and match by
// index; hidden photographs are in neither. Opening a photograph sends visiveis along, so the
// receiver gets the filtered set in the strip's order.
FaixaDeFotos::Leitura FaixaDeFotos::leitura() const {
    Leitura l;
    for (int i = 0; i < lista_->count() && i < static_cast<int>(fotos_.size()); ++i) {
        if (lista_->isRowHidden(i)) continue;
        const FotoDaSessao& foto = fotos_[static_cast<std::size_t>(i)];
        l.visiveis << foto.id;
        l.linhas << marca(foto.pagina);
    }
    l.resumo = resumo_->text();
    l.adicionar_pagina = adicionar_pagina_->isEnabled();
    l.filtro = static_cast<Filtro>(filtro_->currentData().toInt());
    l.ordem = static_cast<Ordem>(ordem_->currentData().toInt());
    l.tamanho = tamanho_->value();
    l.miniaturas_carregadas = lista_->loaded_thumbnail_count();
    l.miniaturas_pendentes = lista_->pending_thumbnail_count();
    return l;
}

QMimeData* FaixaDeFotos::dados_para_arrastar(const QString& photo_id) const {
    const int i = indice_de(photo_id);
    if (i < 0 || i >= lista_->count()) return nullptr;
    // Goes through the model to the same mimeData override that a drag by mouse uses, so both
    // carry the same data. With one index given, the selection makes no difference.
    return lista_->model()->mimeData({lista_->model()->index(i, 0)});
}

// Builds a new menu from the state at this moment and leaves showing it to the caller. Marks go to
// the whole of alvo, while viewing, replacing, finding in the book and removing concern photo_id
// alone; replacing and removing are therefore offered only when alvo is a single photograph.
QMenu* FaixaDeFotos::menu_de_contexto(const QString& photo_id) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("photoStripMenu"));
    // The photograph pressed on goes with the others chosen, or alone.
    QStringList alvo = escolhidas();
    if (!alvo.contains(photo_id)) {
        selecionar_fotos({photo_id});
        alvo = {photo_id};
    }
    const int i = indice_de(photo_id);
    const int pagina = i >= 0 ? fotos_[static_cast<std::size_t>(i)].pagina : 0;

    // What follows the tab is text for the shortcut column; the key itself is handled in
    // eventFilter.
    QAction* ver = menu->addAction(QStringLiteral("Ver\tEnter"));
    connect(ver, &QAction::triggered, this,
            [this, photo_id] { Q_EMIT foto_aberta(photo_id, leitura().visiveis); });

    // In place of the photograph selected in the book, or of one of the selected
    // page's photographs.
    QMenu* substituir = menu->addMenu(QStringLiteral("Substituir na página selecionada"));
    // Needs a photograph out of the book to put in and a selected page with photographs to
    // replace. The entries are added even if this is false, and the submenu is then disabled as a
    // whole.
    const bool pode_substituir = edicao_disponivel_ && pagina == 0 && pagina_do_livro_ > 0 &&
                                 !fotos_da_pagina_.isEmpty() && alvo.size() == 1;
    for (int slot = 0; slot < fotos_da_pagina_.size(); ++slot) {
        const QString antiga = fotos_da_pagina_[slot];
        QAction* lugar = substituir->addAction(
            QStringLiteral("No lugar de %1 (página %2)").arg(codigo(antiga)).arg(pagina_do_livro_));
        connect(lugar, &QAction::triggered, this, [this, slot, photo_id] {
            Q_EMIT substituicao_pedida(pagina_do_livro_, slot, photo_id);
        });
        // The default action stands out in the menu, pointing at the photograph selected in the
        // book.
        if (antiga == foto_do_livro_) substituir->setDefaultAction(lugar);
    }
    substituir->setEnabled(pode_substituir);

    QAction* adicionar = menu->addAction(QStringLiteral("Adicionar página"));
    // Takes the button's state, so the rule of one, two or four stays in mostrar_escolha.
    adicionar->setEnabled(adicionar_pagina_->isEnabled());
    connect(adicionar, &QAction::triggered, this, [this] { pedir_adicao_de_pagina(); });
    QAction* no_livro =
        menu->addAction(pagina > 0 ? QStringLiteral("Mostrar no livro (página %1)").arg(pagina)
                                   : QStringLiteral("Mostrar no livro"));
    no_livro->setEnabled(pagina > 0);
    connect(no_livro, &QAction::triggered, this,
            [this, photo_id] { Q_EMIT mostrar_no_livro_pedido(photo_id); });
    QAction* tirar = menu->addAction(QStringLiteral("Tirar do livro\tDelete"));
    tirar->setEnabled(edicao_disponivel_ && pagina > 0 && alvo.size() == 1);
    connect(tirar, &QAction::triggered, this,
            [this, photo_id] { Q_EMIT remocao_pedida(photo_id); });
    menu->addSeparator();
    QMenu* marcar = menu->addMenu(QStringLiteral("Marcar"));
    // alvo is copied into the callback, so the marks go to the photographs chosen when the menu
    // was built, even if the selection changes later.
    menu_de_marcas(marcar, [this, alvo](const Marcacao& m) { Q_EMIT marcacao_pedida(alvo, m); });
    return menu;
}

// Text for display, which eventFilter does not read: a key changed there has to be changed here as
// well.
QList<std::pair<QString, QString>> FaixaDeFotos::teclas() {
    return {{QStringLiteral("Ver a foto grande"), QStringLiteral("Enter  ou  Espaço")},
            {QStringLiteral("Tirar a foto do livro"), QStringLiteral("Delete")}};
}

bool FaixaDeFotos::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lista_ && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const QString foto = atual();
        // With nothing chosen the strip has no use for the key, and the list handles it as usual.
        if (foto.isEmpty()) return QFrame::eventFilter(watched, event);
        // Marking keys are tried first and apply to each visible chosen photograph, while the keys
        // below act on one, the photograph from atual.
        if (const auto marcacao = marcacao_da_tecla(*tecla)) {
            Q_EMIT marcacao_pedida(escolhidas(), *marcacao);
            return true;
        }
        switch (tecla->key()) {
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
                // The index is used unchecked: it rests on atual taking its path from a row, and
                // on rows being built from the same ids as fotos_. The key is consumed even if the
                // photograph is in no page.
                if (edicao_disponivel_ &&
                    fotos_[static_cast<std::size_t>(indice_de(foto))].pagina > 0)
                    Q_EMIT remocao_pedida(foto);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            // Returning true keeps Enter and Space from the list, which has its own use for them.
            case Qt::Key_Space: Q_EMIT foto_aberta(foto, leitura().visiveis); return true;
            default: break;
        }
    }
    if (watched == lista_->viewport() && event->type() == QEvent::ToolTip) {
        auto* ajuda = static_cast<QHelpEvent*>(event);
        QListWidgetItem* linha = lista_->itemAt(ajuda->pos());
        const int i = linha ? lista_->row(linha) : -1;
        // Over the empty part of the strip any tip still showing is taken away.
        if (i < 0 || i >= static_cast<int>(fotos_.size())) {
            QToolTip::hideText();
            return true;
        }
        const FotoDaSessao& foto = fotos_[static_cast<std::size_t>(i)];
        QStringList partes{QFileInfo(foto.id).fileName(), marca(foto.pagina)};
        // The extra hint is optional twice over: no function may be set, and an empty answer adds
        // no line.
        if (dicas_)
            if (const QString dica = dicas_(foto.id); !dica.isEmpty()) partes << dica;
        if (const QString marcas = texto_das_marcas(foto.marcas, foto.escolhida); !marcas.isEmpty())
            partes << marcas;
        // Given the row's rectangle, Qt hides the tip once the pointer leaves that photograph.
        QToolTip::showText(ajuda->globalPos(), partes.join(QLatin1Char('\n')), lista_->viewport(),
                           lista_->visualItemRect(linha));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace orvela::ui
