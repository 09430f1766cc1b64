#pragma once
// A window or dialog no larger than its screen: at 150 % a 1366 x 768 screen offers
// 910 x 512 points, less than some of the desk's designed sizes.
class QWidget;

namespace orvela::ui {

// Title bar and frame of the window manager, not known before the window shows.
inline constexpr int MOLDURA_ESTIMADA = 40;

// Holds `janela`'s least size and size to the free area of its screen, less the
// frame; a window that already fits is left as it is.
void caber_na_tela(QWidget* janela);

}  // namespace orvela::ui
