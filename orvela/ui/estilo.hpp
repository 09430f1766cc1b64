#pragma once
// The hooks the desk's style sheet (theme.qss) styles by beside object names.
class QWidget;

namespace orvela::ui {

// The sheet's style class of a widget (the `papel` property): "mutedText",
// "importantButton", … as the object names of the desk's one-of-a-kind widgets.
void definir_papel(QWidget* widget, const char* papel);
// The sheet applied again after a dynamic property changed.
void repolir(QWidget* widget);

}  // namespace orvela::ui
