#include "orvela/ui/roda.hpp"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace orvela::ui {

namespace {

// Wheel turns this close together are one gesture: the pause a hand makes
// before turning the wheel again over something else is longer.
constexpr qint64 GESTO_MS = 800;

// When a panel last scrolled under the wheel.
QElapsedTimer& ultima_rolagem_do_painel() {
    static QElapsedTimer relogio;
    return relogio;
}

bool painel_rolando() {
    const QElapsedTimer& relogio = ultima_rolagem_do_painel();
    return relogio.isValid() && relogio.elapsed() < GESTO_MS;
}

class SoComFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::Wheel) return false;
        const auto* controle = qobject_cast<QWidget*>(alvo);
        if (!controle || (controle->hasFocus() && !painel_rolando())) return false;
        // Ignored and filtered: the control never sees it, and the wheel goes on
        // to the parent that scrolls.
        evento->ignore();
        return true;
    }
};

// Sees the wheel turns that reach the panel's viewport (over labels and empty
// space, or passed on by the controls above).
class PainelRola : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Wheel) ultima_rolagem_do_painel().restart();
        return false;
    }
};

}  // namespace

void roda_so_com_foco(QWidget* controle) {
    static SoComFoco* filtro = new SoComFoco();
    // A click or Tab gives focus; the wheel alone does not.
    controle->setFocusPolicy(Qt::StrongFocus);
    controle->installEventFilter(filtro);
}

void rolagem_continua_no_painel(QAbstractScrollArea* painel) {
    static PainelRola* filtro = new PainelRola();
    painel->viewport()->installEventFilter(filtro);
}

}  // namespace orvela::ui
