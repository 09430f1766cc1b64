/*
 * Checks cropping at two levels: CropCanvas alone, on images made in memory, and CropDialog around
 * it, on files read while the event loop runs. Tela shows a canvas of fixed size and turns an
 * offset into a mouse drag; Dialogo opens a dialog and waits until its photograph is loaded, so a
 * test can use the canvas straight away. Canvas tests compare source_box(), the region taken in
 * photograph pixels, before and after a gesture. Dialog tests follow the slider, label and buttons
 * through to applied and committed_value. resolve_classic_crop_box supplies the expected automatic
 * box.
 */
#include "orvela/ui/crop_dialog.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <fstream>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/tela.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/filhos.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

// One target size for the canvases and dialogs here, taken from the engine so that the boxes have
// the proportions of the cover's photograph.
const std::pair<int, int> FAIXA = classic_photo_target();

// The remainder keeps each channel within a byte: pixel (300, 10) gets red 44, green 10 and blue
// 54.
QImage foto(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB888);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x)
            imagem.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return imagem;
}

// The focus is a fraction of the photograph's width and height, so 0.5, 0.5 asks for a box centred
// on it.
ClassicCrop manual(double fx, double fy, double zoom) {
    return ClassicCrop{fx, fy, zoom, std::string(MODO_MANUAL)};
}

// A canvas laid out at its minimum size, as in a dialog.
struct Tela {
    CropCanvas canvas;
    explicit Tela(const QImage& imagem, const ClassicCrop& recorte,
                  std::vector<FaceBox> rostos = {})
        : canvas(imagem, recorte, FAIXA, std::move(rostos)) {
        // The frame follows from the widget's size, and the scale between pointer pixels and
        // photograph pixels follows from the frame.
        canvas.resize(600, 360);
        canvas.show();
    }
    QPoint centro() const { return canvas.frame_rect().center().toPoint(); }
    // Press, one move, release. The single move is what lets a test expect exactly one
    // crop_changed from a drag.
    void arrastar(int dx, int dy) {
        QTest::mousePress(&canvas, Qt::LeftButton, {}, centro());
        QTest::mouseMove(&canvas, centro() + QPoint(dx, dy));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, centro() + QPoint(dx, dy));
    }
};

// For values that differ by rounding alone. Comparisons with a drag distance worked out in the
// test use the looser 1e-3.
constexpr double TOL = 1e-6;

}  // namespace

TEST(CropCanvas, RecusaImagemNulaEAlvoInvalido) {
    // Turns the constructor's refusal into its text, or "nada" when nothing is thrown, so that a
    // missing refusal shows as a readable mismatch.
    const auto mensagem = [](auto construir) {
        try {
            construir();
        } catch (const Erro& e) {
            return std::string(e.what());
        }
        return std::string("nada");
    };
    EXPECT_EQ(mensagem([] { CropCanvas c(QImage(), ClassicCrop{}, FAIXA); }),
              "A fotografia da capa não pôde ser lida.");
    for (const auto& alvo : {std::pair{0, 100}, std::pair{100, -1}})
        EXPECT_EQ(mensagem([&] { CropCanvas c(foto(40, 30), ClassicCrop{}, alvo); }),
                  "O tamanho do recorte da capa é inválido.");
}

// The dialog opens at once and reads its photograph off the interface thread; one
// that cannot be read is reported and the dialog closes itself.
TEST(CropDialog, FotografiaIlegivelAvisaEFecha) {
    teste::PastaTemporaria tmp;
    std::ofstream(tmp / "texto.jpg") << "não é imagem";
    // Two different causes, a file that is not an image and a path that does not exist, must lead
    // to the same message and the same closing.
    for (const std::string& caminho :
         {(tmp / "texto.jpg").string(), (tmp / "ausente.jpg").string()}) {
        CropDialog dialogo(QString::fromStdString(caminho), ClassicCrop{}, FAIXA);
        // The failure is announced from the event loop. Attached before show(), the spy cannot
        // miss it.
        QSignalSpy falhas(&dialogo, &CropDialog::read_failed);
        dialogo.show();
        // The read has not reported yet at this point, so there is nothing to apply and the button
        // must be disabled.
        EXPECT_FALSE(dialogo.loaded());
        EXPECT_FALSE(filho<QPushButton>(dialogo, "dialogApplyButton")->isEnabled());
        ASSERT_TRUE(falhas.wait(20000));
        EXPECT_EQ(falhas.at(0).at(0).toString(),
                  QStringLiteral("A fotografia da capa não pôde ser lida. Escolha outra fotografia "
                                 "e tente novamente."));
        EXPECT_EQ(dialogo.result(), QDialog::Rejected);
        EXPECT_FALSE(dialogo.isVisible());
        EXPECT_FALSE(dialogo.loaded());
    }
}

TEST(CropCanvas, PrimeiroArrasteParteDaCaixaVisivelNaBorda) {
    // A stored focus at the left edge shows the box clamped to the edge; the
    // first drag starts from that box, not from the stored focus.
    Tela t(foto(3000, 1000), manual(0.0, 0.5, 1.5));
    const Retangulo antes = t.canvas.source_box();
    EXPECT_NEAR(antes.x0, 0.0, TOL);
    const double moldura = t.canvas.frame_rect().width();
    QSignalSpy mudancas(&t.canvas, &CropCanvas::crop_changed);
    t.arrastar(-30, 0);  // the photograph follows the pointer to the left: the view moves right
    const Retangulo depois = t.canvas.source_box();
    // 30 pointer pixels are worth 30 × box width / frame width photograph pixels, counted from 0.
    // Had the drag begun at the stored focus, whose box would lie half outside, it would still be
    // held at the edge.
    EXPECT_NEAR(depois.x0, 30 * antes.largura() / moldura, 1e-3);
    EXPECT_NEAR(depois.largura(), antes.largura(), TOL);
    EXPECT_EQ(mudancas.count(), 1);
    EXPECT_EQ(t.canvas.crop().mode, MODO_MANUAL);
}

TEST(CropCanvas, ArrastarAMolduraInteiraMoveUmaCaixaSemPassarDaBorda) {
    Tela t(foto(8000, 1000), ClassicCrop{});
    // The box must start between one and two of its own widths from the left. For a centred box of
    // width w the left edge is (8000 - w) / 2, so this holds for w from 1600 to about 2666.
    const Retangulo inicio = t.canvas.source_box();
    const double largura = t.canvas.frame_rect().width();
    // (drag, expected left edge of the box): one full frame moves the box by its
    // own width; the next stops at the photograph's left edge.
    t.canvas.drag_by(largura, 0);
    // The photograph follows the pointer to the right, so the box moves left over it; hence the
    // minus sign.
    EXPECT_NEAR(t.canvas.source_box().x0, inicio.x0 - inicio.largura(), 1e-3);
    t.canvas.drag_by(largura, 0);
    EXPECT_NEAR(t.canvas.source_box().x0, 0.0, TOL);
    EXPECT_NEAR(t.canvas.source_box().largura(), inicio.largura(), TOL);
}

TEST(CropCanvas, TeclasMovemEShiftValeQuatro) {
    // Zoom 2 leaves room around the box on all four sides, so no key press is cut short by an
    // edge.
    const ClassicCrop centro = manual(0.5, 0.5, 2.0);
    struct Caso {
        Qt::Key tecla;
        double dx, dy;  // sign of the box's move
    };
    for (const Caso& caso : {Caso{Qt::Key_Left, -1, 0}, Caso{Qt::Key_Right, 1, 0},
                             Caso{Qt::Key_Up, 0, -1}, Caso{Qt::Key_Down, 0, 1}}) {
        // Two canvases with the same start: one gets four plain presses, the other a single press
        // with Shift, and both must arrive at the same box.
        Tela simples(foto(3000, 2000), centro), com_shift(foto(3000, 2000), centro);
        const Retangulo inicio = simples.canvas.source_box();
        for (int i = 0; i < 4; ++i) QTest::keyClick(&simples.canvas, caso.tecla);
        QTest::keyClick(&com_shift.canvas, caso.tecla, Qt::ShiftModifier);
        const Retangulo a = simples.canvas.source_box(), b = com_shift.canvas.source_box();
        EXPECT_NEAR(a.x0, b.x0, 1e-6);
        EXPECT_NEAR(a.y0, b.y0, 1e-6);
        // 32 is the whole distance in frame pixels: four plain presses of 8, or one of 32 with
        // Shift. The ratio turns it into photograph pixels, separately for each axis.
        const double passo_x = 32 * inicio.largura() / simples.canvas.frame_rect().width();
        const double passo_y = 32 * inicio.altura() / simples.canvas.frame_rect().height();
        EXPECT_NEAR(a.x0 - inicio.x0, caso.dx * passo_x, 1e-3);
        EXPECT_NEAR(a.y0 - inicio.y0, caso.dy * passo_y, 1e-3);
    }
}

TEST(CropCanvas, ZoomMantemOCentroEPrendeNaBorda) {
    const auto centro_x = [](const Retangulo& r) { return (r.x0 + r.x1) / 2; };
    Tela t(foto(3000, 2000), manual(0.4, 0.5, 1.0));
    // Read from the box and not from the focus: at zoom 1 an edge may hold the box away from 0.4 ×
    // 3000 = 1200, and what must stay is the centre on show.
    const double antes = centro_x(t.canvas.source_box());
    t.canvas.set_zoom(2.0);
    EXPECT_NEAR(centro_x(t.canvas.source_box()), antes, 1e-6);
    EXPECT_NEAR(t.canvas.crop().zoom, 2.0, TOL);
    // A zoom above the range is lowered to the maximum instead of being refused.
    t.canvas.set_zoom(9.0);
    EXPECT_NEAR(t.canvas.crop().zoom, ZOOM_MAXIMO, TOL);

    // Zooming out near the edge moves the centre so the larger box stays inside.
    Tela borda(foto(3000, 2000), manual(0.02, 0.5, 2.5));
    borda.canvas.set_zoom(1.0);
    const Retangulo caixa = borda.canvas.source_box();
    EXPECT_NEAR(caixa.x0, 0.0, TOL);
    // The crop reports the focus of the box on show, its centre over the photograph's width, and
    // no longer the 0.02 it was given.
    EXPECT_NEAR(borda.canvas.crop().focus_x, (caixa.x0 + caixa.x1) / 2 / 3000, TOL);
}

TEST(CropCanvas, MolduraSemAreaIgnoraArrastes) {
    Tela t(foto(3000, 1000), ClassicCrop{});
    // resize() does not go below a widget's minimum size, so the minimum is lifted first.
    t.canvas.setMinimumSize(0, 0);
    t.canvas.resize(20, 20);
    const ClassicCrop antes = t.canvas.crop();
    // The scale of a drag has the frame's width as its divisor. Without a frame a drag has no
    // meaning and must leave the crop as it was.
    t.canvas.drag_by(50, 0);
    EXPECT_EQ(t.canvas.crop(), antes);
}

namespace {

// Polls the event loop until `condicao` holds.
template <class F>
bool esperar(F condicao, int limite_ms = 60000) {
    QElapsedTimer relogio;
    relogio.start();
    // The condition is tested before the clock, so one that already holds returns at once. On
    // timeout the result is false, for the caller to assert on.
    while (!condicao()) {
        if (relogio.elapsed() > limite_ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// A dialog on a real sample photograph, shown once the photograph is on its canvas.
struct Dialogo {
    CropDialog dialogo;
    explicit Dialogo(const ClassicCrop& recorte)
        : dialogo(QString::fromStdString((teste::pasta_amostras() / "IMG_0001.JPG").string()),
                  recorte, FAIXA) {
        dialogo.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(esperar([&] { return dialogo.loaded(); }));
        QTest::qWait(10);
    }
};

}  // namespace

TEST(CropDialog, ControlesEAutomaticoVoltaSemRepetirOZoom) {
    Dialogo d(manual(0.3, 0.6, 1.505));
    CropDialog& dialogo = d.dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Ajustar enquadramento"));
    EXPECT_EQ(filho<QSlider>(dialogo, "cropZoom")->value(),
              150);  // 150.5 rounds to the even neighbour
    EXPECT_EQ(filho<QLabel>(dialogo, "zoomLabel")->text(), QStringLiteral("150%"));

    // The slider counts in hundredths, so its end at 250 is a zoom of 2.5.
    filho<QSlider>(dialogo, "cropZoom")->setValue(filho<QSlider>(dialogo, "cropZoom")->maximum());
    EXPECT_EQ(filho<QLabel>(dialogo, "zoomLabel")->text(), QStringLiteral("250%"));
    EXPECT_NEAR(dialogo.value().zoom, 2.5, TOL);
    // Moves the focus as well, so that the return to automatic has both zoom and position to undo.
    dialogo.canvas()->drag_by(40, -20);

    // A manual crop opens before its faces are searched; the automatic crop has them.
    ASSERT_TRUE(esperar([&] { return dialogo.faces_known(); }));
    // Attached after the manual changes, so it counts only what the button causes.
    QSignalSpy mudancas(dialogo.canvas(), &CropCanvas::crop_changed);
    QTest::mouseClick(filho<QPushButton>(dialogo, "automaticButton"), Qt::LeftButton);
    const std::string foto = dialogo.photo_path().toStdString();
    const auto rostos = detect_faces(abrir(Foto{foto, "IMG_0001"}));
    // Without this, the comparison below could pass with two empty lists and say nothing about the
    // faces.
    ASSERT_FALSE(rostos.empty());
    EXPECT_EQ(dialogo.canvas()->faces(), rostos);
    EXPECT_EQ(mudancas.count(), 1);  // the slider's return sets no zoom of its own
    EXPECT_EQ(dialogo.value(), ClassicCrop{});
    EXPECT_EQ(filho<QSlider>(dialogo, "cropZoom")->value(), 100);
    EXPECT_EQ(filho<QLabel>(dialogo, "zoomLabel")->text(), QStringLiteral("100%"));
    // The expected box is worked out by the engine from the photograph's size and the faces the
    // canvas holds, not from the canvas's own state.
    const auto tamanho = dialogo.canvas()->source_size();
    EXPECT_EQ(dialogo.canvas()->source_box(),
              resolve_classic_crop_box(tamanho, FAIXA, ClassicCrop{}, dialogo.canvas()->faces()));
}

TEST(CropDialog, AutomaticoCentraNosRostosEArrasteNaoSalta) {
    const std::vector<FaceBox> rostos{FaceBox(0.70, 0.30, 0.08, 0.10, 1.0),
                                      FaceBox(0.1, 0.1, 0.1, 0.1, 0.2)};
    Tela t(foto(3000, 2000), ClassicCrop{}, rostos);
    const Retangulo automatica =
        resolve_classic_crop_box({3000, 2000}, FAIXA, ClassicCrop{}, rostos);
    EXPECT_EQ(t.canvas.source_box(), automatica);
    // A zoom from the face-centred view starts from what is shown.
    t.canvas.set_zoom(1.0001);
    // So small a zoom hardly changes the box, so its centre may differ by at most one photograph
    // pixel. More than that would be the jump this test rules out.
    EXPECT_NEAR((t.canvas.source_box().x0 + t.canvas.source_box().x1) / 2,
                (automatica.x0 + automatica.x1) / 2, 1.0);
    t.canvas.reset_automatic();
    EXPECT_EQ(t.canvas.source_box(), automatica);
}

TEST(CropDialog, AplicarEmiteUmaVezECancelarNaoMuda) {
    const ClassicCrop dado = manual(0.45, 0.5, 1.2);
    {
        Dialogo d(dado);
        QSignalSpy aplicados(&d.dialogo, &CropDialog::applied);
        d.dialogo.canvas()->drag_by(-25, 0);
        // Taken before the button is pressed: both the signal and committed_value() must match
        // what was being edited at that moment.
        const ClassicCrop trabalho = d.dialogo.value();
        QTest::mouseClick(filho<QPushButton>(d.dialogo, "dialogApplyButton"), Qt::LeftButton);
        QTest::mouseClick(filho<QPushButton>(d.dialogo, "dialogApplyButton"), Qt::LeftButton);
        // Calls the button's click slot by name, without a mouse event, as a third attempt after
        // two real clicks.
        QMetaObject::invokeMethod(filho<QPushButton>(d.dialogo, "dialogApplyButton"), "click");
        ASSERT_EQ(aplicados.count(), 1);
        // Argument 0 is the horizontal focus and argument 2 the zoom.
        EXPECT_DOUBLE_EQ(aplicados.at(0).at(0).toDouble(), trabalho.focus_x);
        EXPECT_DOUBLE_EQ(aplicados.at(0).at(2).toDouble(), trabalho.zoom);
        EXPECT_EQ(d.dialogo.committed_value(), trabalho);
        EXPECT_EQ(d.dialogo.result(), QDialog::Accepted);
    }
    {
        // The same start, edited and then cancelled: committed_value() must still be the crop the
        // dialog was given, although canvas and slider have moved.
        Dialogo d(dado);
        QSignalSpy aplicados(&d.dialogo, &CropDialog::applied);
        d.dialogo.canvas()->drag_by(60, 10);
        filho<QSlider>(d.dialogo, "cropZoom")->setValue(200);
        QTest::mouseClick(filho<QPushButton>(d.dialogo, "cancelButton"), Qt::LeftButton);
        EXPECT_EQ(aplicados.count(), 0);
        EXPECT_EQ(d.dialogo.committed_value(), dado);
        EXPECT_EQ(d.dialogo.result(), QDialog::Rejected);
    }
}

// 1366 x 768 at 150 %, less the title bar, offers 910 x 472 points: the dialog lays
// out there, and held to the screen it keeps "Aplicar" in sight.
TEST(CropDialog, CabeNumaTelaPequenaComOsBotoesAVista) {
    Dialogo d(ClassicCrop{});
    CropDialog& dialogo = d.dialogo;
    // The layout's minimum does not depend on the screen the test runs on, so the small-screen
    // limit can be checked anywhere.
    const QSize necessario = dialogo.layout()->minimumSize();
    EXPECT_LE(necessario.width(), 910);
    EXPECT_LE(necessario.height(), 472);
    caber_na_tela(&dialogo);
    QTest::qWait(10);
    // A widget's height leaves out the window's title bar, so the estimate for it is added before
    // comparing with the screen.
    EXPECT_LE(dialogo.height() + MOLDURA_ESTIMADA, dialogo.screen()->availableGeometry().height());
    // A button's position is relative to its parent, so mapTo turns it into dialog coordinates.
    // contains then asks for the whole button, not just a corner.
    const QRect aplicar(
        filho<QPushButton>(dialogo, "dialogApplyButton")->mapTo(&dialogo, QPoint(0, 0)),
        filho<QPushButton>(dialogo, "dialogApplyButton")->size());
    EXPECT_TRUE(dialogo.rect().contains(aplicar));
}
