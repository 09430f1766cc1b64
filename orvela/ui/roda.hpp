#pragma once
// Drop-downs, spin boxes and sliders take the mouse wheel only once they have
// focus: a wheel over them while the photographer scrolls a panel scrolls the
// panel and changes no setting.
class QWidget;

namespace orvela::ui {
void roda_so_com_foco(QWidget* controle);
}  // namespace orvela::ui
