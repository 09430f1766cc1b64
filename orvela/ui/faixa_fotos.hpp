#pragma once
// The strip of the session's photographs under the pages, a browser of the
// session: each photograph with the page that holds it (or out of the book), its
// marks and the client's ★; sorted by name or by the moment of capture; shown all,
// or only those out of the book, marked, rejected or chosen by the client; at the
// size its slider sets. Its menu and keys open a photograph, put it in the page
// selected or on a page of its own, find it in the book, take it out of the book
// and mark it; a double-click opens it, Delete takes it out. A photograph dragged
// from here onto a photograph of a page takes its place there (the grid decides
// what the drop means). The strip only asks; the controller edits.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "orvela/ui/controlador.hpp"

class QComboBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QSlider;

namespace orvela::ui {

class ListaDaFaixa;

class FaixaDeFotos : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor unusedColor MEMBER cor_fora_)

public:
    enum class Filtro { todas, fora_do_livro, marcadas, rejeitadas, do_cliente };
    // The strip's own keys for the shortcut list: what each does and its keys.
    static QList<std::pair<QString, QString>> teclas();
    enum class Ordem { nome, captura };
    // Smallest and largest thumbnail width of the slider, in pixels.
    static constexpr int TAMANHO_MINIMO = 64;
    static constexpr int TAMANHO_MAXIMO = 176;

    explicit FaixaDeFotos(QWidget* parent = nullptr);

    // The session's photographs with their pages and marks. The same photographs
    // keep their rows and thumbnails; only their marks change.
    void mostrar(const std::vector<FotoDaSessao>& fotos);
    // Exibir → Fotos da sessão (F9): shown while there is a session, unless hidden here.
    void set_mostrada(bool mostrada);
    // Photographs and pages can be edited now.
    void set_edicao_disponivel(bool disponivel);
    // What the grid has selected: a page (0 none) and one of its photographs or
    // none, with the page's photographs: what "Substituir na página selecionada" puts
    // a photograph in place of.
    void set_selecao_do_livro(int pagina, const QString& foto, const QStringList& fotos_da_pagina);
    // Selects the photograph and brings it into view, telling nobody (the book's
    // selection, followed here).
    void selecionar(const QString& photo_id);
    // Selects exactly these photographs, as the photographer's clicks would.
    void selecionar_fotos(const QStringList& photo_ids);
    void set_filtro(Filtro filtro);
    void set_ordem(Ordem ordem);
    void set_tamanho(int largura);
    // The text of a photograph's tooltip beyond its name (pixels, resolution in the
    // book), from whoever knows the engine's measures.
    void set_dicas(std::function<QString(const QString& photo_id)> dicas) {
        dicas_ = std::move(dicas);
    }
    // The photographs chosen in the strip, in the strip's order.
    QStringList escolhidas() const;
    // What the strip shows now: for the tests and the window's menus.
    struct Leitura {
        QStringList visiveis;  // the photographs shown, in order
        QStringList linhas;    // each one's second line ("página 3", "fora do livro")
        QString resumo;
        bool adicionar_pagina = false;  // "Adicionar página" can be used
        Filtro filtro = Filtro::todas;
        Ordem ordem = Ordem::nome;
        int tamanho = 0;
        int miniaturas_carregadas = 0;
        int miniaturas_pendentes = 0;  // being decoded now
    };
    Leitura leitura() const;
    // "Adicionar página" with the photographs chosen.
    void pedir_adicao_de_pagina();
    // The context menu of the photograph (and the others chosen with it); shown by
    // a right click, returned here so that its actions can be used.
    QMenu* menu_de_contexto(const QString& photo_id);
    // What a drag of the photograph from here carries.
    QMimeData* dados_para_arrastar(const QString& photo_id) const;

Q_SIGNALS:
    void adicao_de_pagina_pedida(const QStringList& photo_ids);
    // "Ver", a double-click, Enter: the photo view on this photograph, walking `ordem`.
    void foto_aberta(const QString& photo_id, const QStringList& ordem);
    // In place of `slot` (from 0) of page `pagina`.
    void substituicao_pedida(int pagina, int slot, const QString& photo_id);
    void mostrar_no_livro_pedido(const QString& photo_id);
    // Delete: out of the book, asking first.
    void remocao_pedida(const QString& photo_id);
    void marcacao_pedida(const QStringList& photo_ids, const orvela::Marcacao& marcacao);
    // The photographer selected this photograph here (one, the current).
    void foto_selecionada(const QString& photo_id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montar_lista(const QStringList& caminhos);
    void preencher();
    void filtrar();
    void mostrar_escolha();
    void ordenar();
    QString atual() const;
    int indice_de(const QString& photo_id) const;
    bool passa(const FotoDaSessao& foto) const;

    ListaDaFaixa* lista_ = nullptr;
    QComboBox* filtro_ = nullptr;
    QComboBox* ordem_ = nullptr;
    QSlider* tamanho_ = nullptr;
    QPushButton* adicionar_pagina_ = nullptr;
    QLabel* resumo_ = nullptr;
    // The session's photographs in the strip's order.
    std::vector<FotoDaSessao> fotos_;
    std::function<QString(const QString&)> dicas_;
    int pagina_do_livro_ = 0;
    QString foto_do_livro_;
    QStringList fotos_da_pagina_;
    bool edicao_disponivel_ = false;
    bool mostrada_ = true;
    bool seguindo_ = false;  // a selection from outside: nobody is told
    int pedido_de_ordem_ = 0;
    QColor cor_fora_{0xf2, 0x8a, 0xa2};
};

}  // namespace orvela::ui
