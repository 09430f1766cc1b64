// The desk's whole flow on a session, in one fresh process, as the photographer
// meets it (offscreen):
//   orvela_bench_fluxo PASTA [ESTILO_DA_CAPA]   (mosaico by default, as the CLI bench)
// prints, in seconds: the first preview (folder chosen -> preview ready, analysis
// included), a second preview after an appearance edit, one page cycle, a
// photograph taken out of the book until the grid shows it, the undo and the redo
// of that edit until the grid shows them; and the longest gap between two ticks
// of a 5 ms timer on the interface thread during all of it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"

using orvela::ui::MainWindow;

namespace {

// Runs the event loop until `condicao` holds (checked every millisecond).
// With ORVELA_FLUXO_DETALHE set, each new status goes to stderr with its time.
const MainWindow* observada = nullptr;

template <class F>
bool ate(F condicao, int limite_ms = 600000) {
    QEventLoop laco;
    QTimer sonda;
    QElapsedTimer relogio;
    relogio.start();
    static const bool detalhe = !qEnvironmentVariableIsEmpty("ORVELA_FLUXO_DETALHE");
    QString ultimo;
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (detalhe && observada && observada->controlador->status_message() != ultimo) {
            ultimo = observada->controlador->status_message();
            std::fprintf(stderr, "%8.3f %s\n", relogio.nsecsElapsed() / 1e9, qPrintable(ultimo));
        }
        if (condicao() || relogio.elapsed() > limite_ms) laco.quit();
    });
    sonda.start(1);
    laco.exec();
    return condicao();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: orvela_bench_fluxo PASTA\n");
        return 2;
    }
    // Settings and recovery copies of this run only: a remembered page look would
    // make the appearance edit below a no-op.
    QTemporaryDir lugar;
    MainWindow janela(nullptr, {lugar.filePath(QStringLiteral("preferencias.ini")),
                                lugar.filePath(QStringLiteral("estado"))});
    observada = &janela;
    janela.show();
    QApplication::processEvents();

    // The interface thread's longest stall: the largest gap between two ticks.
    QElapsedTimer batida;
    qint64 anterior = 0, maior_gap = 0;
    QTimer pulso;
    pulso.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        const qint64 agora = batida.nsecsElapsed();
        maior_gap = std::max(maior_gap, agora - anterior);
        anterior = agora;
    });
    batida.start();
    pulso.start(5);

    const auto pronta = [&] {
        return janela.controlador->preview_ready() && !janela.controlador->is_busy();
    };
    QElapsedTimer relogio;
    relogio.start();
    janela.controlador->select_folder(QString::fromLocal8Bit(argv[1]));
    // The cover style of the command line it is compared with (`--capa mosaico`);
    // a third argument chooses another.
    const auto estilo = orvela::estilo_de_nome(argc > 2 ? argv[2] : "mosaico");
    if (!estilo) return 2;
    janela.controlador->set_cover_style(*estilo);
    janela.controlador->request_analysis();
    if (!ate(pronta)) return 1;
    const double primeira = relogio.nsecsElapsed() / 1e9;

    relogio.restart();
    janela.controlador->set_page_appearance(orvela::FundoPaginas::cinza, true);
    if (!ate(pronta)) return 1;
    const double segunda = relogio.nsecsElapsed() / 1e9;

    const auto& alternativas = janela.controlador->page_alternatives();
    double ciclo = -1;
    if (!alternativas.empty()) {
        relogio.restart();
        janela.controlador->request_page_cycle(*alternativas.begin());
        if (!ate([&] { return !janela.controlador->is_busy(); })) return 1;
        ciclo = relogio.nsecsElapsed() / 1e9;
    }
    // A photograph of a page of several leaves the book; then undo and redo.
    double edicao = -1, desfeita = -1, refeita = -1;
    const auto& paginas = janela.controlador->project_state()->plan.pages;
    const auto varias = std::find_if(paginas.begin(), paginas.end(), [](const orvela::PagePlan& p) {
        return p.photo_ids.size() > 1;
    });
    if (varias != paginas.end()) {
        const auto medir = [&](auto&& fazer, double& tempo) {
            relogio.restart();
            fazer();
            if (!ate(pronta)) return false;
            tempo = relogio.nsecsElapsed() / 1e9;
            return true;
        };
        const QString foto = QString::fromStdString(varias->photo_ids.back());
        if (!medir([&] { janela.controlador->remover_foto(foto); }, edicao)) return 1;
        if (!medir([&] { janela.controlador->desfazer(); }, desfeita)) return 1;
        if (!medir([&] { janela.controlador->refazer(); }, refeita)) return 1;
    }
    pulso.stop();
    std::printf("primeira_previa %.3f\nsegunda_previa %.3f\nciclo %.3f\nmaior_travamento_ms %.1f\n",
                primeira, segunda, ciclo, maior_gap / 1e6);
    std::printf("edicao_de_foto %.3f\ndesfazer %.3f\nrefazer %.3f\n", edicao, desfeita, refeita);
    std::printf("status %s\n", qPrintable(janela.controlador->status_message()));
    return 0;
}
