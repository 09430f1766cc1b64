// The cover and crop dialogs on a session's photographs (offscreen):
//   orvela_bench_dialogos PASTA
// For each opening on the session's first photograph (24 MP in the bench's
// session) prints the seconds until the dialog is ready (the thumbnails in view,
// or the photograph on the crop canvas) and the interface thread's longest stall
// meanwhile, two ways: the largest gap between two ticks of a 5 ms timer (wall
// time, which a loaded machine stretches), and the most processor time the
// interface thread spent on one event (what the desk itself costs). Goal: < 50 ms.
// An idle run of the timer first shows what scheduling alone costs. Then one drag
// step of the crop canvas with its repaint.
#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "orvela/capas/capa_classica.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

double cpu_da_thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times every event the interface thread handles (the outermost dispatch only).
class Aplicacao : public QApplication {
public:
    using QApplication::QApplication;
    double maior_evento_ms = 0;
    bool notify(QObject* alvo, QEvent* evento) override {
        if (profundidade_++ > 0) {
            const bool r = QApplication::notify(alvo, evento);
            --profundidade_;
            return r;
        }
        const double inicio = cpu_da_thread_ms();
        const bool r = QApplication::notify(alvo, evento);
        maior_evento_ms = std::max(maior_evento_ms, cpu_da_thread_ms() - inicio);
        --profundidade_;
        return r;
    }

private:
    int profundidade_ = 0;
};

// Opens with `abrir` (which returns the dialog) and runs the event loop until
// `pronto` holds; prints the time and the longest gap between timer ticks.
template <class Abrir, class Pronto>
double medir(const char* nome, Abrir abrir, Pronto pronto) {
    QElapsedTimer batida;
    qint64 anterior = 0, maior = 0;
    QTimer pulso;
    pulso.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        const qint64 agora = batida.nsecsElapsed();
        maior = std::max(maior, agora - anterior);
        anterior = agora;
    });
    batida.start();
    pulso.start(5);
    QTest::qWait(20);  // the timer's own start-up is not the dialog's
    maior = 0;
    auto* aplicacao = static_cast<Aplicacao*>(qApp);
    aplicacao->maior_evento_ms = 0;
    const double cpu_inicio = cpu_da_thread_ms();
    anterior = batida.nsecsElapsed();
    QElapsedTimer relogio;
    relogio.start();
    auto dialogo = abrir();
    while (!pronto(*dialogo) && relogio.elapsed() < 60000) QTest::qWait(1);
    const double segundos = relogio.nsecsElapsed() / 1e9;
    // The stall that ends the wait counts too.
    maior = std::max(maior, batida.nsecsElapsed() - anterior);
    std::printf(
        "%s %.3f s, maior_intervalo_ms %.1f, maior_evento_cpu_ms %.1f, cpu_da_interface_ms %.0f\n",
        nome, segundos, maior / 1e6, aplicacao->maior_evento_ms, cpu_da_thread_ms() - cpu_inicio);
    return aplicacao->maior_evento_ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplicacao app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: orvela_bench_dialogos PASTA\n");
        return 2;
    }
    QStringList caminhos;
    for (const Foto& foto : listar_fotos(argv[1]))
        caminhos.push_back(QString::fromStdString(foto.caminho));
    if (caminhos.isEmpty()) return 1;
    const AlvoCapa faixa = classic_photo_target(1754, 1240);
    // In the desk the window is on screen already: the process's first window
    // (fonts, style) is not the dialogs' cost.
    {
        CoverDialog aquecimento({}, {}, nullptr, true);
        aquecimento.show();
        QTest::qWait(200);
    }

    // The same timer with nothing to do: on a loaded machine, what scheduling alone costs.
    {
        QElapsedTimer espera;
        espera.start();
        medir(
            "ocioso_2s", [] { return std::make_unique<int>(0); },
            [&](const int&) { return espera.elapsed() > 2000; });
    }
    double pior = medir(
        "dialogo_capa",
        [&] {
            auto d = std::make_unique<CoverDialog>(QStringList{}, caminhos, nullptr, true);
            d->show();
            return d;
        },
        [](const CoverDialog& d) {
            const auto* lista =
                d.findChild<ui::ThumbnailListWidget*>(QStringLiteral("coverChoices"));
            return lista->decode_count() > 0 && lista->pending_thumbnail_count() == 0;
        });
    const auto recorte = [&](const char* nome, const QString& foto, const ClassicCrop& corte) {
        return medir(
            nome,
            [&] {
                auto d = std::make_unique<CropDialog>(foto, corte, faixa);
                d->show();
                return d;
            },
            [](const CropDialog& d) { return d.loaded(); });
    };
    // Twice: the second opening finds the faces already searched.
    pior =
        std::max(pior, recorte("dialogo_enquadramento_primeira", caminhos.front(), ClassicCrop{}));
    pior =
        std::max(pior, recorte("dialogo_enquadramento_segunda", caminhos.front(), ClassicCrop{}));
    // A manual crop shows the photograph before its faces are searched.
    if (caminhos.size() > 1)
        pior = std::max(pior, recorte("dialogo_enquadramento_manual", caminhos[1],
                                      ClassicCrop{0.4, 0.5, 1.5, std::string(MODO_MANUAL)}));
    std::printf("maior_evento_cpu_dialogos_ms %.1f (meta < 50)\n", pior);

    CropDialog dialogo(caminhos.front(), ClassicCrop{}, faixa);
    dialogo.show();
    while (!dialogo.loaded()) QTest::qWait(1);
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 20; ++i) {
        dialogo.canvas()->drag_by(i % 2 ? 7 : -7, 3);
        dialogo.canvas()->repaint();
    }
    std::printf("arraste_com_repintura %.4f s por passo\n", relogio.nsecsElapsed() / 1e9 / 20);
    return 0;
}
