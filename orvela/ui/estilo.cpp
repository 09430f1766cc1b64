/*
 * Names a widget's style class and reapplies its style: definir_papel does not repolish, so
 * repolir follows it on a widget already shown.
 */
#include "orvela/ui/estilo.hpp"

#include <QStyle>
#include <QWidget>

namespace orvela::ui {

void definir_papel(QWidget* widget, const char* papel) {
    widget->setProperty("papel", QString::fromLatin1(papel));
}

void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace orvela::ui
