#pragma once
// The preview grid, the desk's dominant surface: a zoomable, scrolling grid of page
// cards (the cover first, then every page of the plan) showing the engine's
// thumbnails. Screen pixmaps are made only for cards that scroll into view, and a
// bounded cache keeps converted page images so unchanged pages cost nothing.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/cache_lru.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/marcas.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/vista_ampliada.hpp"

class QGridLayout;
class QAction;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMenu;
class QPainter;
class QPixmap;
class QPushButton;
class QScrollArea;

namespace orvela::ui {

class RotuloReticenciado;

// A photograph on a page card: its identifier and its slot, normalised on the page.
struct FotoNoCartao {
    QString id;
    QRectF slot;
};

// The page images of the desk as Qt images. An engine image handed over by its
// owner is copied into RGB888, so nothing depends on the engine's buffer. A QImage
// is shared: its copy-on-write makes that safe across threads, and a deep copy of
// hundreds of pages would cost a frame's time for nothing.
QImage to_qimage(const Imagem& source);
QImage to_qimage(const QImage& source);
QImage to_qimage(const QPixmap& source);
// A read-only engine thumbnail (the thumbnail cache's own, shared) wrapped without
// copying: the QImage keeps the thumbnail alive and never writes to it (a write
// would detach into a copy). Thumbnails that are not RGB are converted.
QImage to_qimage(const Miniatura& source);

// The label of a page role ("opening" -> "Abertura"); unknown roles are shown
// capitalised.
QString role_label(const std::string& role);

// One page card. It paints its own image, placeholder and footer ("Página n" and
// the role) instead of holding labels: a long plan lays out hundreds of cards, and
// each child widget would cost its own style-sheet polish. Only the layout button
// is a real widget (focus, click, accessibility). The sheet styles the card
// through its object name and the properties below (qproperty-roleColor …). The
// button itself is made when the card first comes into view.
class LazyPageThumbnail : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor roleColor MEMBER role_color_)
    Q_PROPERTY(QColor placeholderColor MEMBER placeholder_color_)
    Q_PROPERTY(QColor imageBackground MEMBER image_background_)
    Q_PROPERTY(QColor selectionColor MEMBER selection_color_)
    Q_PROPERTY(QColor warningColor MEMBER warning_color_)
    Q_PROPERTY(QColor warningBackground MEMBER warning_background_)

public:
    static constexpr int PADDING = 8;
    // One compact row over the page: its number, its role and the layout button.
    static constexpr int HEADER_HEIGHT = 24;
    static constexpr int MIN_IMAGE_HEIGHT = 40;

    // Page number 0 is the cover: labelled "Capa", without a layout button.
    LazyPageThumbnail(int page_number, const QString& role, QImage image, int target_width,
                      QWidget* parent = nullptr);

    int page_number() const { return page_number_; }
    bool is_materialized() const { return loaded_; }
    bool reload_available() const { return reload_available_; }
    bool reload_busy() const { return reload_busy_; }
    const QImage& source() const { return source_; }
    // "Capa" or "Página {n}", and the role label.
    QString number_label() const;
    const QString& role() const { return role_; }
    // The text shown while the pixmap does not exist yet; empty once it does.
    QString placeholder_text() const;
    const QPixmap& pixmap() const { return pixmap_; }
    // Where the page image is drawn, in card coordinates.
    QRect image_rect() const;

    void set_target_width(int width);
    int target_width() const { return target_width_; }
    void replace_preview(QImage image);
    // The card shows another page (after an edit the pages behind it moved up or
    // down): its number, role and picture; a picture already on show is kept.
    void redefinir(int page_number, const QString& role, const QImage& image);
    void set_reload_available(bool available);
    void set_reload_busy(bool busy);
    // Drawn faded: the card is a former preview.
    void set_esmaecido(bool esmaecido);
    bool esmaecido() const { return esmaecido_; }
    // Marks a page holding a photograph below print resolution, `detail` (one line
    // per photograph) in its tooltip; empty clears the mark.
    void set_low_resolution(const QString& detail);
    bool low_resolution() const { return !low_resolution_.isEmpty(); }
    // Makes the screen pixmap once; later calls do nothing.
    void materialize();

    // The page's photographs, for pointing at one of them.
    void set_fotos(std::vector<FotoNoCartao> fotos) { fotos_ = std::move(fotos); }
    // The photographer's marks of the page's photographs (and whether the client
    // chose each), drawn over them; and where a photograph's tooltip finds its
    // pixels and resolution.
    void set_marcas(std::map<QString, std::pair<MarcasFoto, bool>> marcas);
    void set_dicas(std::function<QString(const QString&)> dicas) { dicas_ = std::move(dicas); }
    const std::vector<FotoNoCartao>& fotos() const { return fotos_; }
    // The photograph drawn under `ponto` (card coordinates), or empty.
    QString foto_em(QPoint ponto) const;
    // Where a photograph's slot is drawn, in card coordinates (empty when it is not
    // on this page or the page has no image yet).
    QRect area_da_foto(const QString& photo_id) const;
    // Marked as the grid's selection, with one of its photographs or none.
    void set_selecao(bool selecionado, const QString& photo_id = {});
    bool selecionado() const { return selecionado_; }
    // Where a drag over the card would land now, outlined.
    enum class Alvo { nenhum, foto, pagina };
    void set_alvo(Alvo alvo, const QString& photo_id = {});
    Alvo alvo() const { return alvo_; }

    // Null on the cover, and until the card has first come into view.
    QPushButton* reload_button() const { return reload_button_; }

Q_SIGNALS:
    void reload_requested(int page_number);
    void clicado(int page_number, const QString& photo_id);
    void duplo_clique(int page_number, const QString& photo_id);
    void menu_pedido(int page_number, const QString& photo_id, const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void make_pixmap();
    void pintar_marcas_das_fotos(QPainter& pintor) const;
    void update_button();
    void make_button();
    // The rectangle the page image is drawn in (its pixmap, else the whole area).
    QRectF area_da_pagina() const;
    QString dica_da_foto(const FotoNoCartao& foto) const;

    int page_number_;
    QString role_;
    QImage source_;
    QPixmap pixmap_;
    bool loaded_ = false;
    int target_width_ = 0;
    QSize image_size_;
    bool reload_available_ = false;
    bool reload_busy_ = false;
    bool esmaecido_ = false;
    QString low_resolution_;
    QPushButton* reload_button_ = nullptr;
    QColor role_color_{0xa3, 0xa2, 0xa9};
    QColor placeholder_color_{0x8c, 0x8b, 0x93};
    QColor image_background_{0x1e, 0x1f, 0x22};
    QColor selection_color_{0xda, 0x42, 0x65};
    std::vector<FotoNoCartao> fotos_;
    bool selecionado_ = false;
    QString foto_selecionada_;
    Alvo alvo_ = Alvo::nenhum;
    QString foto_alvo_;
    QColor warning_color_{0xf0, 0xdf, 0xbd};
    QColor warning_background_{0x4a, 0x3a, 0x1f};
    std::map<QString, std::pair<MarcasFoto, bool>> marcas_;
    std::function<QString(const QString&)> dicas_;
};

class PreviewGrid : public QFrame {
    Q_OBJECT

public:
    static constexpr int BASE_CARD_WIDTH = 300;
    // At the smallest zoom a card shows its page and its number only: an overview.
    static constexpr int MIN_CARD_WIDTH = 75;
    static constexpr int GRID_GAP = 20;
    static constexpr int CACHE_CAPACITY = 128;
    static constexpr int MIN_ZOOM = 25;
    static constexpr int MAX_ZOOM = 150;
    // The zoom's steps: a quarter for an overview of many pages a row, then tens.
    static constexpr std::array<int, 14> ZOOM_LEVELS{25, 30,  40,  50,  60,  70,  80,
                                                     90, 100, 110, 120, 130, 140, 150};

    enum class Estado { Vazio, Carregando, Paginas };

    explicit PreviewGrid(QWidget* parent = nullptr);

    // Shows a plan's images: one per page, or the cover's first and then one per
    // page. Any other count is an input error.
    void set_previews(const BookPlan& plan, const PreviewResult& images);
    void set_previews(const BookPlan& plan, const QList<QImage>& images);
    void show_empty(const QString& message);
    void show_loading(const QString& message = QStringLiteral("Preparando as páginas…"));

    void set_page_alternatives(const std::set<int>& page_numbers);
    void set_page_busy(int page_number, bool busy);
    // The pages holding photographs placed below print resolution get a mark.
    void set_low_resolution(const std::vector<AvisoResolucao>& warnings);
    void replace_page_preview(int page_number, const Imagem& image);
    void replace_page_preview(int page_number, const QImage& image);
    // After a page cycle: the plan changes and so does that one page's entry;
    // cards, images and the scroll position stay.
    void replace_page_plan(const BookPlan& plan, int page_number);
    void clear_image_cache();
    // The cards on show are a former preview: faded while the new one renders
    // (`ocupada`, with a note saying so) or faded and out of date.
    void set_esmaecida(bool esmaecida, bool ocupada);
    bool esmaecida() const { return esmaecida_; }
    // Offers "Gerar prévia novamente" (after a cancelled or failed preview, or an
    // edit whose preview did not start).
    void set_retry_available(bool available);
    // The toolbar's "Gerar outra diagramação" and "Desfazer" (with what it undoes).
    void set_regenerate_available(bool available);
    void set_undo_available(bool available, const QString& what);

    // The nearest step (a tie goes to the even ten).
    void set_zoom(int percent);
    int zoom() const { return zoom_; }
    // One step up or down (the buttons, Ctrl++ and Ctrl+-, Ctrl+wheel).
    void aumentar_zoom();
    void diminuir_zoom();
    // The grid's own keys, as the list of shortcuts shows them: (what, keys).
    static QList<std::pair<QString, QString>> teclas();

    // Photographs and pages can be edited now (the menus' and keys' edits).
    void set_edicao_disponivel(bool disponivel) { edicao_disponivel_ = disponivel; }
    bool edicao_disponivel() const { return edicao_disponivel_; }
    // The session's photographs on no page: what a photograph can be replaced by.
    void set_fotos_fora_do_livro(const QStringList& fotos) { fora_do_livro_ = fotos; }
    // How a photograph's small picture is made for the menus (off the interface
    // thread): "Substituir por" shows each candidate.
    void set_miniaturas(std::function<QImage(const QString& photo_id)> decodificar) {
        decodificar_miniatura_ = std::move(decodificar);
    }

    // The selection the keyboard moves: a page (0 = the cover, -1 = none) and one
    // of its photographs or none. It follows its page across new previews.
    void selecionar(int page_number, const QString& photo_id = {});
    int pagina_selecionada() const { return pagina_selecionada_; }
    const QString& foto_selecionada() const { return foto_selecionada_; }
    // The context menu of a card, built for the page and the photograph pointed
    // at; shown by a right click, returned here so that its actions can be used.
    QMenu* menu_de_contexto(int page_number, const QString& photo_id = {});

    // The photographer's marks and the client's choice, drawn on the cards' photographs.
    void set_marcas(const std::vector<FotoDaSessao>& fotos);
    // How the book's pages are laid out, so that a photograph is found where it is
    // drawn (fitted pages included).
    void set_geometria(const GeometriaDoPlano& geometria) { geometria_ = geometria; }
    // A photograph's pixels and resolution, for its tooltip (the engine's measures).
    void set_dicas(std::function<QString(const QString&)> dicas);
    // Who draws a page at the large view's size.
    void set_desenho_grande(VistaAmpliada::Desenho desenho);

    // The large view: the page at the window's size, ←/→ through the pages.
    void abrir_vista_ampliada(int page_number);
    VistaAmpliada* vista_ampliada() const;
    // The entries on show (the cover first when there is one), as the large view
    // walks them.
    int entry_count() const { return static_cast<int>(entries_.size()); }
    int entry_index(int page_number) const;
    int entry_page_number(int index) const;
    QImage entry_image(int index) const;

    // The card of a page; std::out_of_range when it is not on show.
    LazyPageThumbnail* card(int page_number) const;
    int thumbnail_count() const { return static_cast<int>(cards_.size()); }
    QStringList page_roles() const;
    QStringList page_labels() const;
    int materialized_thumbnail_count() const;
    // Cards made or given another picture by the last preview installed: the others
    // were kept as they were (moved, when pages before them came or went).
    int cartoes_refeitos() const { return cartoes_refeitos_; }
    int laid_out_columns() const { return laid_out_columns_; }
    Estado estado() const { return estado_; }
    const std::optional<BookPlan>& plan() const { return plan_; }
    const std::set<int>& alternative_page_numbers() const { return alternative_page_numbers_; }
    int cached_image_count() const { return static_cast<int>(cache_.estatisticas().entradas); }

    // The note above the cards, and whether it offers "Gerar prévia novamente".
    struct Aviso {
        bool visivel = false;
        QString texto;
        bool gerar_de_novo = false;
    };
    Aviso aviso() const;
    // The scrolled surface: its visible size and its vertical position.
    QSize area_visivel() const;
    int rolagem() const { return scroll_value(); }
    int rolagem_maxima() const;
    void rolar(int posicao);
    // The vertical position to return to after the next layout of pages.
    int posicao_pendente() const { return pending_scroll_position_; }
    void set_posicao_pendente(int posicao) { pending_scroll_position_ = posicao; }
    const QString& mensagem_vazia() const { return empty_message_; }

Q_SIGNALS:
    void regenerate_requested();
    void undo_requested();
    void retry_requested();
    void page_layout_requested(int page_number);
    // Edits asked for from the menus and keys; `confirmar` when the photographer
    // has not said it twice yet (the Delete key).
    void remocao_da_foto_pedida(const QString& photo_id, bool confirmar);
    void exclusao_da_pagina_pedida(int page_number, bool confirmar);
    void destino_da_pagina_pedido(int page_number);
    void substituicao_pedida(int page_number, int slot, const QString& photo_id);
    void mover_pagina_pedido(int page_number, int destino);
    // A photograph of the book dropped on another one.
    void troca_pedida(const QString& photo_a, const QString& photo_b);
    // The selection moved: a page (-1 none) and one of its photographs or none.
    void selecao_mudou(int page_number, const QString& photo_id);
    // A mark key over the selection (its photograph, or every photograph of its page).
    void marcacao_pedida(const QStringList& photo_ids, const orvela::Marcacao& marcacao);
    // "Ver foto": the photo view on the photograph, walking its page's photographs.
    void foto_aberta_pedida(const QString& photo_id, const QStringList& ordem);
    // "Ver as fotos fora do livro…" of "Substituir por": the photo view to choose
    // among `candidatas` the one that takes `slot` of the page.
    void escolha_de_substituta_pedida(int page_number, int slot, const QStringList& candidatas);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* notice = nullptr;
    QLabel* notice_label = nullptr;
    QPushButton* retry_button = nullptr;
    QScrollArea* scroll_area = nullptr;
    int pending_scroll_position_ = 0;
    QString empty_message_ = QStringLiteral("Escolher pasta para começar a montar o fotolivro.");
    // The toolbar's "Desfazer" (object name "undoButton") and "Gerar outra diagramação"
    // ("regenerateButton").
    RotuloReticenciado* titulo_ = nullptr;
    QPushButton* undo_button = nullptr;
    QPushButton* regenerate_button = nullptr;
    void show_previews(const BookPlan& plan, int count,
                       const std::function<QImage(int)>& converter);
    std::string cache_key(const PagePlan& page) const;
    void clear_surface();
    void reflow();
    // A new preview over the cards on show: each card whose picture is among the new
    // ones shows it where its page now is; only the others are made or redrawn.
    // False when the cards cannot be kept (none on show, another width or columns).
    bool atualizar_cartoes();
    LazyPageThumbnail* montar_cartao(std::size_t indice, int largura);
    void preparar_cartao(LazyPageThumbnail* card, const PagePlan& entrada);
    int columns_for_viewport() const;
    int card_width() const;
    int scroll_value() const;
    void after_viewport_change();
    void restore_scroll(int value);
    void schedule_materialization();
    void materialize_visible_cards();
    void update_notice();
    void mostrar_selecao();
    void wire_card(LazyPageThumbnail* card);
    std::vector<FotoNoCartao> fotos_da_entrada(const PagePlan& entrada) const;
    // A mark key over the selection: true when it was one.
    bool pedir_marcacao(const QKeyEvent& tecla);
    // Drags start from a photograph of a card (the photograph) or from the rest of
    // its page (the page); what a drop on a card means, done when `fazer`.
    void arrastar(LazyPageThumbnail* card, QPoint inicio);
    bool soltar(LazyPageThumbnail* card, QPoint ponto, const QMimeData* dados, bool fazer);
    static void aceitar(QDropEvent* arrasto);

    std::optional<BookPlan> plan_;
    std::vector<PagePlan> entries_;
    std::vector<QImage> images_;
    std::vector<LazyPageThumbnail*> cards_;
    int zoom_ = 100;
    int roda_acumulada_ = 0;
    int laid_out_columns_ = 0;
    Estado estado_ = Estado::Vazio;
    // The pictures shown, by plan seed, mode and page: a preview that brings the
    // same page again keeps the picture already converted. Counted as one each.
    mutable CacheLru<QImage> cache_{CACHE_CAPACITY};
    std::set<int> alternative_page_numbers_;
    std::set<int> busy_pages_;
    // Page number -> the lines of its low-resolution mark.
    std::map<int, QString> low_resolution_pages_;
    bool materializacao_agendada_ = false;
    int cartoes_refeitos_ = 0;
    bool esmaecida_ = false;
    bool ocupada_ = false;
    bool retry_available_ = false;
    bool edicao_disponivel_ = false;
    QStringList fora_do_livro_;
    std::map<QString, std::pair<MarcasFoto, bool>> marcas_;
    GeometriaDoPlano geometria_;
    std::function<QString(const QString&)> dicas_;
    VistaAmpliada::Desenho desenho_grande_;
    std::function<QImage(const QString&)> decodificar_miniatura_;
    // The menus' pictures, by photograph: reopening a menu decodes nothing again.
    CacheLru<QImage> miniaturas_{300};
    void mostrar_miniatura(QAction* acao, const QString& foto);
    int pagina_selecionada_ = -1;
    QString foto_selecionada_;
    VistaAmpliada* vista_ = nullptr;
    LazyPageThumbnail* arrasto_cartao_ = nullptr;
    QPoint arrasto_inicio_;

    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QPushButton* zoom_out_ = nullptr;
    QPushButton* zoom_in_ = nullptr;
};

}  // namespace orvela::ui
