// The preview grid under a long plan, inside the styled desk: 300 page images
// (420 px wide) at 100 %. Measures set_previews and a scroll from top to bottom,
// one viewport per step, each step including the materialisation and painting of
// the newly visible cards. Goal: set_previews under 50 ms, no step above 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

constexpr int PAGINAS = 300;

// CPU time of this thread in milliseconds: on a shared machine the wall clock
// also counts the time other processes held the cores.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

BookPlan plano_longo() {
    BookPlan plano{11, Modo::prova, {}, {}};
    for (int n = 1; n <= PAGINAS; ++n)
        plano.pages.push_back(PagePlan{
            n, "single_full", {"/f/" + std::to_string(n) + ".jpg"}, PapelPagina::sequencia});
    return plano;
}

// Pages that look like pages: a light sheet with a photograph-like block.
QList<QImage> imagens_de_pagina() {
    QList<QImage> imagens;
    for (int n = 0; n < PAGINAS; ++n) {
        QImage pagina(420, 297, QImage::Format_RGB888);
        pagina.fill(QColor(246, 244, 240));
        QPainter pintor(&pagina);
        QLinearGradient gradiente(0, 0, 420, 297);
        gradiente.setColorAt(0, QColor::fromHsv((n * 37) % 360, 120, 200));
        gradiente.setColorAt(1, QColor::fromHsv((n * 53) % 360, 160, 90));
        pintor.fillRect(QRect(60, 40, 300, 200), gradiente);
        imagens << pagina;
    }
    return imagens;
}

struct Mesa {
    MainWindow janela;
    PreviewGrid* grade;
    BookPlan plano = plano_longo();
    QList<QImage> imagens = imagens_de_pagina();

    Mesa() : grade(janela.preview_grid()) {
        janela.resize(1366, 768);
        janela.show();
        assentar();
    }
    static void assentar() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // A fresh grid state: old cards gone, no cached images.
    void limpar() {
        grade->clear_image_cache();
        grade->show_loading();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        assentar();
    }
};

// Owned here and released in main(): a window must not outlive the application.
std::unique_ptr<Mesa> mesa_unica;

Mesa& mesa() {
    if (!mesa_unica) mesa_unica = std::make_unique<Mesa>();
    return *mesa_unica;
}

void BM_SetPreviews(benchmark::State& state) {
    Mesa& m = mesa();
    for (auto _ : state) {
        state.PauseTiming();
        m.limpar();
        state.ResumeTiming();
        m.grade->set_previews(m.plano, m.imagens);
    }
    state.counters["cartoes"] = m.grade->thumbnail_count();
}
BENCHMARK(BM_SetPreviews)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with every page already converted in the cache (a preview after an
// edit that changed only the cover).
void BM_SetPreviewsComCache(benchmark::State& state) {
    Mesa& m = mesa();
    m.limpar();
    m.grade->set_previews(m.plano, m.imagens);
    for (auto _ : state) {
        state.PauseTiming();
        m.grade->show_loading();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m.assentar();
        state.ResumeTiming();
        m.grade->set_previews(m.plano, m.imagens);
    }
}
BENCHMARK(BM_SetPreviewsComCache)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RolagemPorViewport(benchmark::State& state) {
    Mesa& m = mesa();
    ui::PreviewGrid* grade = m.grade;
    double pior = 0, soma = 0, pior_cpu = 0, soma_cpu = 0;
    int passos = 0;
    for (auto _ : state) {
        m.limpar();
        m.grade->set_previews(m.plano, m.imagens);
        m.assentar();  // the first screen's pixmaps
        grade->rolar(0);
        m.assentar();
        const int altura = grade->area_visivel().height();
        QElapsedTimer total;
        total.start();
        while (grade->rolagem() < grade->rolagem_maxima()) {
            QElapsedTimer passo;
            passo.start();
            const double cpu_antes = cpu_ms();
            grade->rolar(grade->rolagem() + altura);
            m.assentar();  // materialisation and painting of the new cards
            const double ms = passo.nsecsElapsed() / 1e6;
            const double cpu = cpu_ms() - cpu_antes;
            pior = std::max(pior, ms);
            soma += ms;
            pior_cpu = std::max(pior_cpu, cpu);
            if (qEnvironmentVariableIsSet("ORVELA_BENCH_PASSOS"))
                std::fprintf(stderr, "passo %d: %.1f ms (cpu %.1f ms)\n", passos, ms, cpu);
            soma_cpu += cpu;
            ++passos;
        }
        state.SetIterationTime(total.nsecsElapsed() / 1e9);
        if (m.grade->materialized_thumbnail_count() != m.grade->thumbnail_count())
            state.SkipWithError("not every card was materialised");
    }
    state.counters["passo_max_ms"] = pior;
    state.counters["passo_medio_ms"] = passos ? soma / passos : 0;
    state.counters["passo_max_cpu_ms"] = pior_cpu;
    state.counters["passo_medio_cpu_ms"] = passos ? soma_cpu / passos : 0;
    state.counters["passos"] = passos / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RolagemPorViewport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mesa_unica.reset();
    return 0;
}
