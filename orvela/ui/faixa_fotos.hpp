#pragma once
// The strip of the session's photographs under the pages: each one marked with
// the page that holds it or as out of the book, a filter that shows only the ones
// out of it, and "Adicionar página" with the ones chosen. A photograph dragged
// from here onto a photograph of a page takes its place there (the grid decides
// what the drop means). The strip only asks; the controller edits.
#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

#include "orvela/ui/controlador.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvela::ui {

class ThumbnailListWidget;

class FaixaDeFotos : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor unusedColor MEMBER cor_fora_)

public:
    // The row's page (0: out of the book).
    static constexpr int PAGINA_ROLE = Qt::UserRole + 2;

    explicit FaixaDeFotos(QWidget* parent = nullptr);

    // The session's photographs with their pages. The same photographs keep their
    // rows and thumbnails; only the marks change.
    void mostrar(const std::vector<FotoDaSessao>& fotos);
    // Exibir → Fotos da sessão (F9): shown while there is a session, unless hidden here.
    void set_mostrada(bool mostrada);
    // Pages can be added now.
    void set_edicao_disponivel(bool disponivel);
    // The photographs chosen in the strip, in the session's order.
    QStringList escolhidas() const;

    ThumbnailListWidget* lista = nullptr;
    QCheckBox* so_fora_do_livro = nullptr;
    QPushButton* adicionar_pagina = nullptr;
    QLabel* resumo = nullptr;

Q_SIGNALS:
    void adicao_de_pagina_pedida(const QStringList& photo_ids);

private:
    void filtrar();
    void mostrar_escolha();

    std::vector<FotoDaSessao> fotos_;
    bool edicao_disponivel_ = false;
    bool mostrada_ = true;
    QColor cor_fora_{0xe6, 0x5a, 0x7b};
};

}  // namespace orvela::ui
