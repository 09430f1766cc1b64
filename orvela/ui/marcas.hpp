#pragma once
// The photographer's marks on the desk: the keys that give them (P picks, X
// rejects, U takes the flag off, 0 to 5 give stars, 6 to 9 the red, yellow, green
// and blue labels), their words, their colours, and one way of drawing them over a
// photograph wherever the desk shows one (the strip, the page cards, the photo
// view). What a mark means is the engine's (projeto/marcas).
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "orvela/projeto/marcas.hpp"

class QKeyEvent;
class QMenu;
class QPainter;

namespace orvela::ui {

// The mark a key gives, or none for any other key (or with Ctrl or Alt held).
std::optional<Marcacao> marcacao_da_tecla(const QKeyEvent& tecla);
// The keys above for the shortcut list: what each does and its keys.
QList<std::pair<QString, QString>> teclas_das_marcas();

// "escolhida", "★★★", "rótulo verde", "sem bandeira", "sem estrelas", "sem rótulo".
QString texto_da_marcacao(const Marcacao& marcacao);
// A photograph's marks in one line ("Escolhida · ★★★ · verde"); empty without any.
QString texto_das_marcas(const MarcasFoto& marcas, bool escolhida_pelo_cliente = false);
QString nome_do_rotulo(RotuloCor rotulo);  // "vermelho" …
QColor cor_do_rotulo(RotuloCor rotulo);

// The marks drawn in a corner of `area` (a photograph on screen): the flag, the
// stars, the label's dot and the client's ★, on a dark pill that reads over any
// photograph. Nothing when there is nothing to show.
void pintar_marcas(QPainter& pintor, const QRect& area, const MarcasFoto& marcas,
                   bool escolhida_pelo_cliente = false);

// "Marcar" with its entries (Escolhida P, Rejeitada X, Sem bandeira U, 0 to 5 estrelas,
// the labels 6 to 9), each calling `marcar` with its mark; built under `menu`.
void menu_de_marcas(QMenu* menu, const std::function<void(const Marcacao&)>& marcar);

}  // namespace orvela::ui
