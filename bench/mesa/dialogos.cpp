// The cover and crop dialogs on a session's photographs (offscreen):
//   orvela_bench_dialogos PASTA
// prints, in seconds: the cover dialog from construction to its first thumbnails
// (only the rows in view are decoded), and the crop dialog's construction on the
// first photograph (full-size decode and face search, on the interface thread),
// opened a first and a second time, a first opening with a manual crop, and one
// drag step with its repaint.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

#include "orvela/capas/capa_classica.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"

using namespace orvela;
using namespace orvela::ui;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: orvela_bench_dialogos PASTA\n");
        return 2;
    }
    QStringList caminhos;
    for (const Foto& foto : listar_fotos(argv[1])) caminhos.push_back(QString::fromStdString(foto.caminho));
    if (caminhos.isEmpty()) return 1;

    QElapsedTimer relogio;
    relogio.start();
    CoverDialog capa({}, caminhos, nullptr, true);
    capa.show();
    while (capa.remaining_list->decode_count() == 0 && relogio.elapsed() < 60000) QTest::qWait(1);
    std::printf("dialogo_capa %.3f s (%d fotos, %d decodificadas)\n", relogio.nsecsElapsed() / 1e9,
                static_cast<int>(caminhos.size()), capa.remaining_list->decode_count());

    // Twice: the second opening finds the faces already searched.
    for (const char* vez : {"primeira", "segunda"}) {
        relogio.restart();
        CropDialog aberto(caminhos.front(), ClassicCrop{}, classic_photo_target(1754, 1240));
        aberto.show();
        QApplication::processEvents();
        std::printf("dialogo_enquadramento_%s %.3f s (%d x %d)\n", vez, relogio.nsecsElapsed() / 1e9,
                    aberto.canvas->source_size().first, aberto.canvas->source_size().second);
    }
    // A manual crop needs no faces until the automatic crop is asked for.
    if (caminhos.size() > 1) {
        relogio.restart();
        CropDialog manual(caminhos[1], ClassicCrop{0.4, 0.5, 1.5, std::string(MODO_MANUAL)},
                          classic_photo_target(1754, 1240));
        manual.show();
        QApplication::processEvents();
        std::printf("dialogo_enquadramento_manual %.3f s\n", relogio.nsecsElapsed() / 1e9);
    }
    CropDialog recorte(caminhos.front(), ClassicCrop{}, classic_photo_target(1754, 1240));
    recorte.show();
    QApplication::processEvents();
    relogio.restart();
    for (int i = 0; i < 20; ++i) {
        recorte.canvas->drag_by(i % 2 ? 7 : -7, 3);
        recorte.canvas->repaint();
    }
    std::printf("arraste_com_repintura %.4f s por passo\n", relogio.nsecsElapsed() / 1e9 / 20);
    return 0;
}
