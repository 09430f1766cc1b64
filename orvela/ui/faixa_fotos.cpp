#include "orvela/ui/faixa_fotos.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "orvela/ui/arrastar.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/rotulo.hpp"

namespace orvela::ui {

namespace {

// A row of thumbnails with two lines of text, and the scroll bar under it.
constexpr QSize TAMANHO_DA_FOTO(116, 106);
constexpr int ALTURA_DA_LISTA = 128;

// A photograph of the strip: its thumbnail, its code and, under it, its mark in
// the row's own colour (the accent when it is out of the book).
class DesenhoDaFoto : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return TAMANHO_DA_FOTO;
    }

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override {
        QStyleOptionViewItem fundo = opcao;
        initStyleOption(&fundo, indice);
        fundo.text.clear();
        fundo.icon = QIcon();
        const QWidget* lista = opcao.widget;
        QStyle* estilo = lista ? lista->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &fundo, pintor, lista);

        const QRect caixa = opcao.rect.adjusted(4, 4, -4, -4);
        const QSize icone = opcao.decorationSize;
        const QRect area_icone(caixa.x() + (caixa.width() - icone.width()) / 2, caixa.y(),
                               icone.width(), icone.height());
        const QIcon imagem = indice.data(Qt::DecorationRole).value<QIcon>();
        if (!imagem.isNull()) imagem.paint(pintor, area_icone);

        const QStringList linhas = indice.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        QFont fonte = opcao.font;
        const QFontMetrics medida(fonte);
        QRect texto(caixa.x(), area_icone.bottom() + 4, caixa.width(), medida.height());
        pintor->save();
        pintor->setFont(fonte);
        pintor->setPen(opcao.palette.color(QPalette::Text));
        pintor->drawText(texto, Qt::AlignHCenter | Qt::AlignTop,
                         medida.elidedText(linhas.value(0), Qt::ElideMiddle, texto.width()));
        const QVariant cor = indice.data(Qt::ForegroundRole);
        // The page line is secondary, not faint: the text's colour at 70 % keeps it
        // above 4.5:1 on the strip (a styled list's placeholder colour is half alpha).
        QColor secundaria = opcao.palette.color(QPalette::Text);
        secundaria.setAlphaF(0.7);
        pintor->setPen(cor.isValid() ? cor.value<QBrush>().color() : secundaria);
        texto.translate(0, medida.height());
        pintor->drawText(texto, Qt::AlignHCenter | Qt::AlignTop,
                         medida.elidedText(linhas.value(1), Qt::ElideRight, texto.width()));
        pintor->restore();
    }
};

// One row of photographs, dragged one at a time: the photograph pressed on.
class ListaDaFaixa : public ThumbnailListWidget {
public:
    ListaDaFaixa(const QStringList& caminhos, QWidget* parent)
        : ThumbnailListWidget(caminhos, false, parent) {
        setObjectName(QStringLiteral("photoStripList"));
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        // The code and its mark ("página 3", "fora do livro") on two lines under the photograph.
        setIconSize(QSize(100, 60));
        setGridSize(TAMANHO_DA_FOTO);
        setItemDelegate(new DesenhoDaFoto(this));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDefaultDropAction(Qt::CopyAction);
    }

protected:
    QStringList mimeTypes() const override { return {FORMATO_FOTO}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& linhas) const override {
        if (linhas.isEmpty()) return nullptr;
        QListWidgetItem* linha =
            currentItem() && linhas.contains(currentItem()) ? currentItem() : linhas.front();
        return dados_da_foto(linha->data(PATH_ROLE).toString());
    }
};

QString marca(int pagina) {
    return pagina > 0 ? QStringLiteral("página %1").arg(pagina) : QStringLiteral("fora do livro");
}

}  // namespace

FaixaDeFotos::FaixaDeFotos(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("photoStrip"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(12, 6, 12, 8);
    vertical->setSpacing(4);

    auto* topo = new QHBoxLayout;
    topo->setSpacing(12);
    auto* titulo = new QLabel(QStringLiteral("Fotos da sessão"), this);
    titulo->setObjectName(QStringLiteral("photoStripTitle"));
    // The counts give way first when the pages column is narrow.
    resumo = new RotuloReticenciado(QString(), this);
    resumo->setObjectName(QStringLiteral("photoStripSummary"));
    so_fora_do_livro = new QCheckBox(QStringLiteral("Só as fora do livro"), this);
    so_fora_do_livro->setObjectName(QStringLiteral("unusedOnlyCheck"));
    adicionar_pagina = new QPushButton(QStringLiteral("Adicionar página"), this);
    adicionar_pagina->setObjectName(QStringLiteral("addPageButton"));
    adicionar_pagina->setAutoDefault(false);
    adicionar_pagina->setEnabled(false);
    topo->addWidget(titulo);
    topo->addWidget(resumo, 1);
    topo->addWidget(so_fora_do_livro);
    topo->addWidget(adicionar_pagina);
    vertical->addLayout(topo);

    lista = new ListaDaFaixa({}, this);
    lista->setFixedHeight(ALTURA_DA_LISTA);
    vertical->addWidget(lista);

    connect(so_fora_do_livro, &QCheckBox::toggled, this, [this] { filtrar(); });
    connect(lista, &QListWidget::itemSelectionChanged, this, [this] { mostrar_escolha(); });
    connect(adicionar_pagina, &QPushButton::clicked, this, [this] {
        const QStringList fotos = escolhidas();
        if (!fotos.isEmpty()) Q_EMIT adicao_de_pagina_pedida(fotos);
    });
    mostrar_escolha();
    setVisible(false);  // until there is a session
}

void FaixaDeFotos::mostrar(const std::vector<FotoDaSessao>& fotos) {
    const bool mesmas =
        fotos.size() == fotos_.size() &&
        std::equal(fotos.begin(), fotos.end(), fotos_.begin(),
                   [](const FotoDaSessao& a, const FotoDaSessao& b) { return a.id == b.id; });
    fotos_ = fotos;
    // Nothing to show before a session is analysed: the pages take the room.
    setVisible(mostrada_ && !fotos.empty());
    if (!mesmas) {
        // Another session: new rows, whose thumbnails load as they come into view.
        QStringList caminhos;
        for (const FotoDaSessao& foto : fotos) caminhos << foto.id;
        auto* nova = new ListaDaFaixa(caminhos, this);
        nova->setFixedHeight(ALTURA_DA_LISTA);
        layout()->replaceWidget(lista, nova);
        delete lista;
        lista = nova;
        connect(lista, &QListWidget::itemSelectionChanged, this, [this] { mostrar_escolha(); });
    }
    int fora = 0;
    int escolhidas = 0;
    for (int i = 0; i < static_cast<int>(fotos.size()); ++i) {
        const FotoDaSessao& foto = fotos[static_cast<std::size_t>(i)];
        QListWidgetItem* linha = lista->item(i);
        const QString codigo = QFileInfo(foto.id).completeBaseName();
        // The client's chosen ones carry a star before their code.
        linha->setText((foto.escolhida ? QStringLiteral("★ ") : QString()) + codigo +
                       QLatin1Char('\n') + marca(foto.pagina));
        linha->setToolTip(QStringLiteral("%1\n%2").arg(foto.id, marca(foto.pagina)));
        linha->setData(PAGINA_ROLE, foto.pagina);
        // Out of the book: in the accent colour, the ones a new page can take.
        if (foto.pagina == 0)
            linha->setForeground(cor_fora_);
        else
            linha->setData(Qt::ForegroundRole, QVariant());
        if (foto.pagina == 0) ++fora;
        if (foto.escolhida) ++escolhidas;
    }
    QString texto = fotos.empty()
                        ? QString()
                        : QStringLiteral("%1 fotos · %2 fora do livro").arg(fotos.size()).arg(fora);
    if (escolhidas > 0) texto += QStringLiteral(" · ★ %1 do cliente").arg(escolhidas);
    resumo->setText(texto);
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

QStringList FaixaDeFotos::escolhidas() const {
    QStringList fotos;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->isSelected() && !lista->isRowHidden(i))
            fotos << lista->item(i)->data(ThumbnailListWidget::PATH_ROLE).toString();
    return fotos;
}

void FaixaDeFotos::filtrar() {
    const bool so_fora = so_fora_do_livro->isChecked();
    for (int i = 0; i < lista->count(); ++i)
        lista->setRowHidden(i, so_fora && lista->item(i)->data(PAGINA_ROLE).toInt() > 0);
    lista->load_visible_thumbnails();
    mostrar_escolha();
}

void FaixaDeFotos::mostrar_escolha() {
    // A new page holds one, two or four photographs, all out of the book.
    int escolhidas_fora = 0;
    int escolhidas_total = 0;
    for (int i = 0; i < lista->count(); ++i) {
        if (!lista->item(i)->isSelected() || lista->isRowHidden(i)) continue;
        ++escolhidas_total;
        if (lista->item(i)->data(PAGINA_ROLE).toInt() == 0) ++escolhidas_fora;
    }
    const bool cabe = escolhidas_fora == escolhidas_total &&
                      (escolhidas_total == 1 || escolhidas_total == 2 || escolhidas_total == 4);
    adicionar_pagina->setEnabled(edicao_disponivel_ && cabe);
    adicionar_pagina->setToolTip(
        cabe ? QStringLiteral("Nova página com as fotos escolhidas, depois da página selecionada")
             : QStringLiteral(
                   "Escolha uma, duas ou quatro fotos fora do livro (Ctrl+clique para várias)"));
}

}  // namespace orvela::ui
