/*
 * Drives CoverDialog through its widgets, found by object name with filho, and watches its signals
 * with QSignalSpy. The tests cover choosing a single photograph, replacing one cover position, a
 * file that does not decode and a list of 500 photographs. Thumbnails load from the event loop
 * after show(), so tests that look at icons or decode counts first call assentar, which lets the
 * loads start and then waits for pending decodes. linhas_visiveis and linhas_carregadas reduce the
 * list to row numbers, so what is in view can be compared with what was decoded.
 */
#include "orvela/ui/cover_dialog.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "tests/apoio/apoio.hpp"
#include "tests/ui/filhos.hpp"

using namespace orvela;
using namespace orvela::ui;
namespace fs = std::filesystem;

namespace {

QString amostra(const char* nome) {
    return QString::fromStdString((teste::pasta_amostras() / nome).string());
}

// Lets the scheduled thumbnail loads run, and the decodes they started arrive.
void assentar(const ThumbnailListWidget* lista = nullptr) {
    // Several turns of the event loop pass before the pending count is read. Read sooner, it could
    // be zero merely because no load has begun, and the loop below would end at once.
    for (int i = 0; i < 5; ++i) QTest::qWait(10);
    QElapsedTimer relogio;
    relogio.start();
    // Without a list only the fixed waits run. After 20 s the function returns silently and leaves
    // it to the caller's expectations to notice.
    while (lista && lista->pending_thumbnail_count() > 0 && relogio.elapsed() < 20000)
        QTest::qWait(5);
}

// The rows whose rectangle meets the list's viewport.
std::vector<int> linhas_visiveis(const ThumbnailListWidget& lista) {
    // Rows come out in ascending order, which lets callers take front() and back() as the first
    // and last row in view. A row cut by the edge counts, since an overlap is enough.
    std::vector<int> linhas;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.visualItemRect(lista.item(i)).intersects(lista.viewport()->rect()))
            linhas.push_back(i);
    return linhas;
}

// Ascending like linhas_visiveis, so the two vectors are equal exactly when the loaded rows are
// the visible ones.
std::vector<int> linhas_carregadas(const ThumbnailListWidget& lista) {
    std::vector<int> linhas;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->data(ThumbnailListWidget::LOADED_ROLE).toBool()) linhas.push_back(i);
    return linhas;
}

}  // namespace

TEST(CoverDialog, SelecaoUnicaListaAEscolhidaPrimeiroEEmiteUmaVez) {
    const QString a = amostra("IMG_0001.JPG"), b = amostra("IMG_0002.JPG"),
                  c = amostra("IMG_0003.JPG");
    // b is both the chosen photograph and one of the available ones. It must be listed once, in
    // front, with the others in their given order: {b} and {a, b, c} become b, a, c.
    CoverDialog dialogo({b}, {a, b, c}, nullptr, true);
    EXPECT_EQ(dialogo.objectName(), QStringLiteral("coverDialog"));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Escolher foto da capa"));
    EXPECT_EQ(dialogo.listed_ids(), (QStringList{b, a, c}));
    ASSERT_EQ(filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->count(), 3);
    EXPECT_EQ(filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->item(0)->text(),
              QStringLiteral("IMG_0002.JPG"));
    EXPECT_EQ(filho<QPushButton>(dialogo, "replaceButton")->text(),
              QStringLiteral("Escolher fotografia"));

    QSignalSpy escolhas(&dialogo, &CoverDialog::single_photo_selected);
    QSignalSpy trocas(&dialogo, &CoverDialog::replacement_requested);
    dialogo.show();
    // A child widget reports itself invisible until its window is shown, so this check means
    // something only after show().
    EXPECT_FALSE(filho<ui::ThumbnailListWidget>(dialogo, "coverPositions")->isVisible());
    EXPECT_FALSE(filho<QPushButton>(dialogo, "replaceButton")->isEnabled());
    // Row 2 of the list b, a, c is c, the path expected from the signal.
    filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->setCurrentRow(2);
    EXPECT_TRUE(filho<QPushButton>(dialogo, "replaceButton")->isEnabled());
    // Two clicks and a direct submit() make three attempts to confirm, and only one may emit.
    // submit() bypasses the button, so disabling the button would not be enough.
    QTest::mouseClick(filho<QPushButton>(dialogo, "replaceButton"), Qt::LeftButton);
    QTest::mouseClick(filho<QPushButton>(dialogo, "replaceButton"), Qt::LeftButton);
    dialogo.submit();
    ASSERT_EQ(escolhas.count(), 1);
    EXPECT_EQ(escolhas.at(0).at(0).toString(), c);
    EXPECT_EQ(trocas.count(), 0);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(filho<QPushButton>(dialogo, "replaceButton")->isEnabled());
}

TEST(CoverDialog, TrocaPedePosicaoEFotoEFecharNaoEmite) {
    const QString a = amostra("IMG_0001.JPG"), b = amostra("IMG_0002.JPG"),
                  c = amostra("IMG_0003.JPG"), d = amostra("IMG_0004.JPG");
    // Here the first list is the current cover in position order and the second holds the
    // photographs that can go in.
    CoverDialog dialogo({a, b, c}, {d}, nullptr);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Trocar fotos da capa"));
    // Labels count positions from 1 while rows count from 0, so row 1 reads "2.".
    EXPECT_EQ(filho<ui::ThumbnailListWidget>(dialogo, "coverPositions")->item(1)->text(),
              QStringLiteral("2. IMG_0002.JPG"));
    QSignalSpy trocas(&dialogo, &CoverDialog::replacement_requested);
    dialogo.show();
    EXPECT_TRUE(filho<ui::ThumbnailListWidget>(dialogo, "coverPositions")->isVisible());

    // An available photograph alone is not enough, not even double-clicked.
    filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->setCurrentRow(0);
    EXPECT_FALSE(filho<QPushButton>(dialogo, "replaceButton")->isEnabled());
    // Item rectangles are in viewport coordinates, which is why the double clicks below are sent
    // to viewport() and not to the list.
    const QRect linha =
        filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")
            ->visualItemRect(filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->item(0));
    QTest::mouseDClick(filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->viewport(),
                       Qt::LeftButton, {}, linha.center());
    EXPECT_EQ(trocas.count(), 0);
    EXPECT_TRUE(dialogo.isVisible());

    // With a position chosen, the same double click now confirms. The button click after it is a
    // repeat and must not add a second signal.
    filho<ui::ThumbnailListWidget>(dialogo, "coverPositions")->setCurrentRow(1);
    EXPECT_TRUE(filho<QPushButton>(dialogo, "replaceButton")->isEnabled());
    QTest::mouseDClick(filho<ui::ThumbnailListWidget>(dialogo, "coverChoices")->viewport(),
                       Qt::LeftButton, {}, linha.center());
    QTest::mouseClick(filho<QPushButton>(dialogo, "replaceButton"), Qt::LeftButton);
    ASSERT_EQ(trocas.count(), 1);
    // The signal carries the zero-based position, 1 for the label "2.", and then the path of the
    // new photograph.
    EXPECT_EQ(trocas.at(0).at(0).toInt(), 1);
    EXPECT_EQ(trocas.at(0).at(1).toString(), d);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);

    CoverDialog fechado({a}, {d}, nullptr);
    QSignalSpy nada(&fechado, &CoverDialog::replacement_requested);
    fechado.show();
    // Both rows are selected so that the dialog could confirm; reject() must still emit nothing.
    filho<ui::ThumbnailListWidget>(fechado, "coverPositions")->setCurrentRow(0);
    filho<ui::ThumbnailListWidget>(fechado, "coverChoices")->setCurrentRow(0);
    fechado.reject();
    EXPECT_EQ(nada.count(), 0);
    EXPECT_EQ(fechado.result(), QDialog::Rejected);
}

TEST(CoverDialog, ArquivoIlegivelFicaSemIconeETentaDeNovo) {
    teste::PastaTemporaria tmp;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog reads it.
    std::ofstream(tmp / "quebrada.jpg") << "isto não é uma fotografia";
    const QString quebrada = QString::fromStdString((tmp / "quebrada.jpg").string());
    const QString boa = amostra("IMG_0001.JPG");
    CoverDialog dialogo({}, {quebrada, boa}, nullptr, true);
    QSignalSpy escolhas(&dialogo, &CoverDialog::single_photo_selected);
    dialogo.show();
    auto* lista = filho<ui::ThumbnailListWidget>(dialogo, "coverChoices");
    assentar(lista);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("quebrada.jpg"));
    EXPECT_TRUE(lista->item(0)->icon().isNull());
    EXPECT_FALSE(lista->item(1)->icon().isNull());
    EXPECT_EQ(lista->loaded_thumbnail_count(), 1);
    // Both rows were tried and one succeeded: two decodes, one loaded thumbnail.
    EXPECT_EQ(lista->decode_count(), 2);
    lista->load_visible_thumbnails();  // the failed row is tried again, the loaded one is not
    // The count rises when the decode starts, without waiting for its result: 2 plus the retry of
    // row 0 is 3.
    EXPECT_EQ(lista->decode_count(), 3);
    assentar(lista);

    // A photograph without a thumbnail can still be chosen, and its path is emitted as usual.
    lista->setCurrentRow(0);
    dialogo.submit();
    ASSERT_EQ(escolhas.count(), 1);
    EXPECT_EQ(escolhas.at(0).at(0).toString(), quebrada);
}

// A session of 500 photographs: the dialog opens at once and decodes only the rows
// in view, each once, as they scroll in.
TEST(CoverDialog, QuinhentasFotosDecodificaSoAsLinhasVisiveis) {
    teste::PastaTemporaria tmp;
    const std::vector<fs::path> originais{teste::pasta_amostras() / "IMG_0001.JPG",
                                          teste::pasta_amostras() / "IMG_0002.JPG",
                                          teste::pasta_amostras() / "IMG_0003.JPG"};
    QStringList caminhos;
    for (int i = 0; i < 500; ++i) {
        const fs::path destino = tmp / ("IMG_" + std::to_string(1000 + i) + ".JPG");
        // Links give 500 distinct paths over three files, in turn: i = 4 gives 4 % 3 = 1, which is
        // IMG_0002.JPG.
        fs::create_symlink(originais[static_cast<std::size_t>(i) % originais.size()], destino);
        caminhos.push_back(QString::fromStdString(destino.string()));
    }

    // Started before the constructor, so that building 500 rows counts towards the opening time.
    QElapsedTimer relogio;
    relogio.start();
    CoverDialog dialogo({}, caminhos, nullptr, true);
    dialogo.show();
    auto* lista = filho<ui::ThumbnailListWidget>(dialogo, "coverChoices");
    assentar(lista);
    const qint64 abertura_ms = relogio.elapsed();
    ASSERT_EQ(lista->count(), 500);

    const std::vector<int> visiveis = linhas_visiveis(*lista);
    ASSERT_FALSE(visiveis.empty());
    EXPECT_LT(visiveis.size(), 20u);
    // Equality works both ways: no visible row is left unloaded and no row outside the view is
    // loaded.
    EXPECT_EQ(linhas_carregadas(*lista), visiveis);
    EXPECT_EQ(lista->decode_count(), static_cast<int>(visiveis.size()));
    // Decoding every photograph would take seconds; the rows in view take a moment.
    EXPECT_LT(abertura_ms, 3000) << abertura_ms << " ms";
    std::printf("500 fotos: diálogo pronto em %lld ms, %d decodificações\n",
                static_cast<long long>(abertura_ms), lista->decode_count());

    // To the end and back: only the rows that came into view are decoded, once.
    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    assentar(lista);
    const std::vector<int> no_fim = linhas_visiveis(*lista);
    ASSERT_EQ(no_fim.back(), 499) << lista->verticalScrollBar()->value() << " de "
                                  << lista->verticalScrollBar()->maximum();
    for (int linha : no_fim)
        EXPECT_TRUE(lista->item(linha)->data(ThumbnailListWidget::LOADED_ROLE).toBool());
    lista->verticalScrollBar()->setValue(0);
    assentar(lista);
    // Each decoded once, and none of the rows that never came into view.
    EXPECT_EQ(lista->loaded_thumbnail_count(), lista->decode_count());
    // Two rows of slack are allowed at each end. If rows 0 to 9 were in view first and 490 to 499
    // last, loaded rows could be 0 to 11 and 488 to 499.
    for (int linha : linhas_carregadas(*lista))
        EXPECT_TRUE(linha <= visiveis.back() + 2 || linha >= no_fim.front() - 2) << linha;
}
