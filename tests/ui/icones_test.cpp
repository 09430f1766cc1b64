/*
 * Renders icons to pixels and measures how much is drawn and how saturated it gets, to check that
 * file dialogs wear the theme's greys. One test asks the application's style for ten standard
 * icons, then repeats the saturation check on the tool buttons of a real QFileDialog. It needs
 * ui::EstiloDaMesa already installed as the application style and stops at once otherwise.
 */
#include "orvela/ui/icones.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QToolButton>

namespace orvela {
namespace {

// How much of the icon is drawn, and its most saturated colour: the theme's
// greys, never the platform's green arrow or yellow folder.
std::pair<int, int> tinta_e_saturacao(const QIcon& icone) {
    const QImage imagem = icone.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    int tinta = 0, saturacao = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QColor cor = imagem.pixelColor(x, y);
            // Pixels less than half opaque are left out, so soft edges count neither as ink nor as
            // colour.
            if (cor.alpha() < 128) continue;
            ++tinta;
            saturacao = std::max(saturacao, cor.hsvSaturation());
        }
    return {tinta, saturacao};
}

TEST(EstiloDaMesa, IconesDosDialogosDeArquivoNosCinzasDoTema) {
    ASSERT_NE(qobject_cast<ui::EstiloDaMesa*>(QApplication::style()), nullptr);
    for (const QStyle::StandardPixmap icone :
         {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent,
          QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,
          QStyle::SP_FileDialogDetailedView, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
          QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon}) {
        const auto [tinta, saturacao] =
            tinta_e_saturacao(QApplication::style()->standardIcon(icone));
        EXPECT_GT(tinta, 20) << icone;
        EXPECT_LT(saturacao, 40) << icone;
    }
    // The dialog's own tool buttons take them.
    QFileDialog dialogo;
    // Forces Qt's widget-based dialog, whose tool buttons can be found as children.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    int botoes = 0;
    for (const QToolButton* botao : dialogo.findChildren<QToolButton*>()) {
        if (botao->icon().isNull()) continue;
        ++botoes;
        EXPECT_LT(tinta_e_saturacao(botao->icon()).second, 40) << botao->objectName().toStdString();
    }
    // Without this floor, a search that found no buttons would pass unnoticed.
    EXPECT_GE(botoes, 5);
}

}  // namespace
}  // namespace orvela
