#include "orvela/ui/roda.hpp"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace orvela::ui {

namespace {

class SoComFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::Wheel) return false;
        const auto* controle = qobject_cast<QWidget*>(alvo);
        if (!controle || controle->hasFocus()) return false;
        // Ignored and filtered: the control never sees it, and the wheel goes on
        // to the parent that scrolls.
        evento->ignore();
        return true;
    }
};

}  // namespace

void roda_so_com_foco(QWidget* controle) {
    static SoComFoco* filtro = new SoComFoco();
    // A click or Tab gives focus; the wheel alone does not.
    controle->setFocusPolicy(Qt::StrongFocus);
    controle->installEventFilter(filtro);
}

}  // namespace orvela::ui
