#pragma once
// Drop-downs, spin boxes and sliders take the mouse wheel only once they have
// focus: a wheel over them while the photographer scrolls a panel scrolls the
// panel and changes no setting.
class QAbstractScrollArea;
class QWidget;

namespace orvela::ui {
void roda_so_com_foco(QWidget* controle);
// A scroll of `painel` that has begun goes on scrolling it while a control with
// focus (the drop-down just chosen from) passes under the pointer.
void rolagem_continua_no_painel(QAbstractScrollArea* painel);
}  // namespace orvela::ui
