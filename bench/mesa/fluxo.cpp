// The desk's whole flow on a session, in one fresh process, as the photographer
// meets it (offscreen):
//   orvela_bench_fluxo PASTA [ESTILO_DA_CAPA]   (mosaico by default, as the CLI bench)
// prints, in seconds: the first preview (folder chosen -> preview ready, analysis
// included), a second preview after an appearance edit, one page cycle, a
// photograph taken out of the book until the grid shows it, the undo and the redo
// of that edit until the grid shows them, then each other edit of photographs and
// pages (a replacement, a swap, a page moved, added and deleted, a regeneration),
// with the slowest of them; the longest gap between two ticks of a 5 ms timer on
// the interface thread during all of it, and the process's peak memory (MB).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"

using orvela::ui::MainWindow;

namespace {

// The process's peak resident memory so far, in MB (VmHWM).
double pico_mb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmHWM:", 0) == 0) return std::stod(linha.substr(6)) / 1024.0;
    return -1;
}

// Runs the event loop until `condicao` holds (checked every millisecond).
// With ORVELA_FLUXO_DETALHE set, each new status goes to stderr with its time and
// the peak memory so far.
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
        if (detalhe && observada && observada->controlador()->status_message() != ultimo) {
            ultimo = observada->controlador()->status_message();
            std::fprintf(stderr, "%8.3f %6.0f MB %s\n", relogio.nsecsElapsed() / 1e9, pico_mb(),
                         qPrintable(ultimo));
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
    QString durante;  // the status shown when the longest stall ended
    std::string fase = "primeira_previa", fase_do_maior;
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        const qint64 agora = batida.nsecsElapsed();
        if (agora - anterior > maior_gap) {
            maior_gap = agora - anterior;
            durante = janela.controlador()->status_message();
            fase_do_maior = fase;
        }
        anterior = agora;
    });
    batida.start();
    pulso.start(5);

    const auto pronta = [&] {
        return janela.controlador()->preview_ready() && !janela.controlador()->is_busy();
    };
    QElapsedTimer relogio;
    relogio.start();
    janela.controlador()->select_folder(QString::fromLocal8Bit(argv[1]));
    // The cover style of the command line it is compared with (`--capa mosaico`);
    // a third argument chooses another.
    const auto estilo = orvela::estilo_de_nome(argc > 2 ? argv[2] : "mosaico");
    if (!estilo) return 2;
    janela.controlador()->set_cover_style(*estilo);
    janela.controlador()->request_analysis();
    if (!ate(pronta)) return 1;
    const double primeira = relogio.nsecsElapsed() / 1e9;

    relogio.restart();
    fase = "segunda_previa";
    janela.controlador()->set_page_appearance(orvela::FundoPaginas::cinza, true);
    if (!ate(pronta)) return 1;
    const double segunda = relogio.nsecsElapsed() / 1e9;

    // On a long book the pages that offer another layout are found off the
    // interface thread, right after the preview.
    ate([&] { return !janela.controlador()->page_alternatives().empty(); }, 10000);
    const auto& alternativas = janela.controlador()->page_alternatives();
    double ciclo = -1;
    if (!alternativas.empty()) {
        relogio.restart();
        fase = "ciclo";
        janela.controlador()->request_page_cycle(*alternativas.begin());
        if (!ate([&] { return !janela.controlador()->is_busy(); })) return 1;
        ciclo = relogio.nsecsElapsed() / 1e9;
    }
    // A photograph of a page of several leaves the book; then undo and redo.
    double edicao = -1, desfeita = -1, refeita = -1;
    // An edit the engine refuses (none here should be) is told as -1. The pages each
    // one drew are counted by the thumbnails the engine kept (one per page drawn).
    const auto desenhadas = [&] {
        return janela.controlador()->caches()->paginas.miniaturas.estatisticas().guardados;
    };
    std::vector<std::pair<std::string, long>> desenhos;
    const auto medir = [&](auto&& fazer, double& tempo) {
        const auto antes = desenhadas();
        relogio.restart();
        if (!fazer()) {
            std::fprintf(stderr, "recusada: %s\n",
                         qPrintable(janela.controlador()->status_message()));
            return true;
        }
        if (!ate(pronta)) return false;
        tempo = relogio.nsecsElapsed() / 1e9;
        desenhos.emplace_back(qPrintable(janela.controlador()->acoes().texto_desfazer),
                              static_cast<long>(desenhadas() - antes));
        return true;
    };
    const auto plano = [&]() -> const orvela::BookPlan& {
        return janela.controlador()->project_state()->plan;
    };
    const auto varias =
        std::find_if(plano().pages.begin(), plano().pages.end(),
                     [](const orvela::PagePlan& p) { return p.photo_ids.size() > 1; });
    std::vector<std::pair<const char*, double>> outras;
    if (varias != plano().pages.end()) {
        auto* c = janela.controlador();
        const QString foto = QString::fromStdString(varias->photo_ids.back());
        const int pagina = varias->number;
        fase = "edicao_de_foto";
        if (!medir([&] { return c->remover_foto(foto); }, edicao)) return 1;
        fase = "desfazer";
        if (!medir(
                [&] {
                    c->desfazer();
                    return true;
                },
                desfeita))
            return 1;
        fase = "refazer";
        if (!medir(
                [&] {
                    c->refazer();
                    return true;
                },
                refeita))
            return 1;
        const auto uma = [&](const char* nome, auto&& fazer) {
            fase = nome;
            double tempo = -1;
            if (!medir(fazer, tempo)) return false;
            outras.emplace_back(nome, tempo);
            return true;
        };
        const auto pagina_de = [&](int numero) -> const orvela::PagePlan& {
            return *std::find_if(plano().pages.begin(), plano().pages.end(),
                                 [&](const orvela::PagePlan& p) { return p.number == numero; });
        };
        const QString vizinha = QString::fromStdString(pagina_de(pagina).photo_ids.front());
        // In its neighbour's slot, which leaves the book; that one on a page of its
        // own; a swap between the first and the last page; a page moved, the added
        // page deleted; another layout of the whole book.
        if (!uma("substituicao", [&] { return c->substituir_foto(pagina, 0, foto); })) return 1;
        if (!uma("adicionar_pagina", [&] { return c->adicionar_pagina({vizinha}, 3); })) return 1;
        if (!uma("troca", [&] {
                return c->trocar_fotos(
                    QString::fromStdString(plano().pages.front().photo_ids.front()),
                    QString::fromStdString(plano().pages.back().photo_ids.front()));
            }))
            return 1;
        const int paginas = static_cast<int>(plano().pages.size());
        if (!uma("mover_pagina", [&] { return c->mover_pagina(2, paginas - 1); })) return 1;
        if (!uma("excluir_pagina", [&] { return c->excluir_pagina(4); })) return 1;
        if (!uma("regeneracao", [&] {
                c->request_regeneration();
                return true;
            }))
            return 1;
    }
    pulso.stop();
    std::printf("primeira_previa %.3f\nsegunda_previa %.3f\nciclo %.3f\nmaior_travamento_ms %.1f\n",
                primeira, segunda, ciclo, maior_gap / 1e6);
    std::printf("edicao_de_foto %.3f\ndesfazer %.3f\nrefazer %.3f\n", edicao, desfeita, refeita);
    double pior = std::max({edicao, desfeita, refeita});
    for (const auto& [nome, tempo] : outras) {
        std::printf("%s %.3f\n", nome, tempo);
        pior = std::max(pior, tempo);
    }
    std::printf("pior_edicao %.3f\npico_mb %.1f\n", pior, pico_mb());
    std::fprintf(stderr, "maior travamento (%s) ao mostrar: %s\n", fase_do_maior.c_str(),
                 qPrintable(durante));
    for (const auto& [status, paginas] : desenhos)
        std::fprintf(stderr, "%ld páginas desenhadas: %s\n", paginas, status.c_str());
    std::printf("status %s\n", qPrintable(janela.controlador()->status_message()));
    return 0;
}
