/*
 * Checks how the background workers run an operation and turn its outcome into signals: progress,
 * then completed, failed or cancelled. Where threads matter, an Execucao wires the worker to its
 * own thread, the test starts it, waits in esperar_fim and only then reads what was recorded.
 * Where only the outcome matters, run() is called directly on the test's thread and a QSignalSpy
 * holds the signals as soon as it returns. Most operations are lambdas that capture test locals by
 * reference, so a test must see the worker finish before those locals go away. The last test runs
 * the default operations on real images.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/ui/workers.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

// Builds the same plan for the same count, with pages numbered from 1 and one photo each, so a
// result can be compared with a second call: plano_de(3) equals plano_de(3).
BookPlan plano_de(int paginas) {
    BookPlan plano{7, Modo::prova, {}, {}};
    for (int n = 1; n <= paginas; ++n)
        plano.pages.push_back(PagePlan{
            n, "single_full", {"/f/" + std::to_string(n) + ".jpg"}, PapelPagina::sequencia});
    return plano;
}

// The folder need not exist, because the tests that use this config inject an operation that does
// not read it.
Config config_de_teste() { return Config({.pasta = "/nao/existe"}); }

// What the owner (on the interface thread) received, in order of arrival.
struct Recebido {
    // One string per signal, such as "progress 25 Analisando IMG_0001" or "failed " plus the
    // message, so a single comparison checks kind, text and order together.
    QStringList eventos;
    // Stays an invalid QVariant unless completed arrives.
    QVariant resultado;
    bool terminou = false;
};

// Runs the worker on its own thread, wired as the window wires it, and waits until
// the thread has finished and both objects are gone.
struct Execucao {
    // Context object of the connections below. It lives on the test's thread, so signals emitted
    // on the worker's thread are queued to it and recebido is touched by one thread only.
    QObject dono;
    Recebido recebido;
    // QPointer turns null when its object is deleted, which is how esperar_fim learns that the
    // worker and the thread are gone. The tests must not delete a worker handed to an Execucao.
    QPointer<EditorialWorker> worker;
    QPointer<QThread> thread;

    // Connects before iniciar() can start the thread, so no early signal is missed. The lambdas
    // capture this, so the Execucao has to stay in place until the run has ended.
    explicit Execucao(EditorialWorker* w) : worker(w) {
        thread = preparar_thread(w, &dono);
        QObject::connect(w, &EditorialWorker::progress, &dono, [this](int p, const QString& m) {
            recebido.eventos << QStringLiteral("progress %1 %2").arg(p).arg(m);
        });
        QObject::connect(w, &EditorialWorker::completed, &dono, [this](const QVariant& r) {
            recebido.eventos << QStringLiteral("completed");
            recebido.resultado = r;
        });
        // The signal also carries the nature of the failure as a second argument; Qt lets a slot
        // take fewer arguments, and only the text is recorded here.
        QObject::connect(w, &EditorialWorker::failed, &dono, [this](const QString& m) {
            recebido.eventos << QStringLiteral("failed ") + m;
        });
        QObject::connect(w, &EditorialWorker::cancelled, &dono,
                         [this] { recebido.eventos << QStringLiteral("cancelled"); });
    }
    void iniciar() { thread->start(); }
    // True when the thread finished and the worker and the thread were deleted.
    bool esperar_fim(int ms = 10000) {
        // qWaitFor keeps the event loop turning, which delivers the queued signals and the
        // deferred deletions. A plain sleep here would leave recebido empty and the pointers set.
        return QTest::qWaitFor([this] { return worker.isNull() && thread.isNull(); }, ms);
    }
};

// Waits for a flag raised inside an operation, sleeping without running the event loop: signals
// emitted meanwhile stay queued until esperar_fim. Returns false once the limit has passed, so a
// stuck worker fails the test instead of hanging it.
bool esperar(const std::atomic<bool>& flag, int ms = 5000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(Workers, SucessoEntregaProgressoEResultadoNaOrdemEEncerraAThread) {
    // Written on the worker's thread and read only after esperar_fim. By then the QThread has been
    // deleted, so the pointer may be compared but not dereferenced.
    QThread* thread_da_operacao = nullptr;
    auto* worker =
        new AnalysisWorker(config_de_teste(), std::nullopt,
                           [&](const Config&, const Progresso& progresso, const Cancelar&) {
                               thread_da_operacao = QThread::currentThread();
                               // Step and total become a percentage: 1 of 4 arrives as 25, 2 of 4
                               // as 50.
                               progresso(1, 4, "Analisando IMG_0001");
                               progresso(2, 4, "Analisando IMG_0002");
                               return PlanAnalysisResult{plano_de(3), {}, {{"x.jpg", "ilegível"}}};
                           });
    Execucao execucao(worker);
    execucao.iniciar();
    ASSERT_TRUE(execucao.esperar_fim());
    // The engine never runs on the interface thread.
    EXPECT_NE(thread_da_operacao, QCoreApplication::instance()->thread());
    EXPECT_EQ(execucao.recebido.eventos,
              (QStringList{"progress 25 Analisando IMG_0001", "progress 50 Analisando IMG_0002",
                           "completed"}));
    // The cast back from QVariant checks the type: the type that was stored gives a pointer,
    // another one, as with PreviewResult below, gives null.
    const auto resultado = resultado_como<PlanAnalysisResult>(execucao.recebido.resultado);
    ASSERT_NE(resultado, nullptr);
    EXPECT_EQ(resultado->plan, plano_de(3));
    EXPECT_EQ(resultado->failures.size(), 1u);
    EXPECT_EQ(resultado_como<PreviewResult>(execucao.recebido.resultado), nullptr);
}

TEST(Workers, FalhaCarregaAMensagemEmPortugues) {
    // Pairs what the operation throws with the one event expected. The text of Erro passes
    // unchanged and that of ErroContrato gets the prefix "Erro interno: ". bad_alloc has its own
    // sentence, while another standard exception, or a thrown int, becomes a generic one, so
    // "vector::reserve" does not reach the user.
    const std::vector<std::pair<std::function<void()>, QString>> casos{
        {[] { throw Erro(CodigoErro::pasta_ilegivel, "A pasta não pôde ser lida."); },
         "failed A pasta não pôde ser lida."},
        {[] { throw ErroContrato("índice fora do plano"); },
         "failed Erro interno: índice fora do plano"},
        {[] { throw std::bad_alloc(); }, "failed Memória insuficiente."},
        {[] { throw std::runtime_error("vector::reserve"); },
         "failed Erro interno: erro inesperado."},
        {[] { throw 42; }, "failed Erro interno: erro inesperado."},
    };
    for (const auto& [lancar, esperado] : casos) {
        auto* worker = new ExportWorker(
            config_de_teste(), plano_de(1), std::nullopt,
            [&](const Config&, const BookPlan&, const Progresso&, const Cancelar&) -> Resultado {
                lancar();
                // Not reached, since each case throws; the lambda still has to return a Resultado
                // to compile.
                return {};
            });
        Execucao execucao(worker);
        execucao.iniciar();
        ASSERT_TRUE(execucao.esperar_fim());
        EXPECT_EQ(execucao.recebido.eventos, QStringList{esperado});
    }
}

// A token set before the start ends the run as cancelled, and the operation is not called at all.
TEST(Workers, TokenJaMarcadoCancelaSemChamarOMotor) {
    EventoCancelamento token;
    token.set();
    bool chamado = false;
    auto* worker = new PreviewWorker(
        config_de_teste(), plano_de(2), 420, token,
        [&](const Config&, const BookPlan&, int, const Progresso&, const Cancelar&) {
            chamado = true;
            return PreviewResult({});
        });
    Execucao execucao(worker);
    execucao.iniciar();
    ASSERT_TRUE(execucao.esperar_fim());
    EXPECT_FALSE(chamado);
    EXPECT_EQ(execucao.recebido.eventos, QStringList{"cancelled"});
}

TEST(Workers, CancelarDuranteOMotorVenceUmResultadoNormal) {
    // Atomic because the test's thread reads entrou while the operation is still running on the
    // other one.
    std::atomic<bool> entrou{false};
    std::atomic<bool> viu_pedido{false};
    EventoCancelamento compartilhado;
    auto* worker = new AnalysisWorker(
        config_de_teste(), compartilhado,
        [&](const Config&, const Progresso&, const Cancelar& cancelar) {
            entrou = true;
            // The engine notices the request but returns normally all the same.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Holds the operation open until the request is seen, with a five-second bound so that
            // a lost request ends in a failed expectation, not in an endless loop.
            while (!cancelar() && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            viu_pedido = cancelar();
            return PlanAnalysisResult{plano_de(1), {}, {}};
        });
    Execucao execucao(worker);
    execucao.iniciar();
    ASSERT_TRUE(esperar(entrou));
    // The return value tells whether this call made the request: true the first time, false for
    // the repeat.
    EXPECT_TRUE(execucao.worker->cancel());
    EXPECT_FALSE(execucao.worker->cancel());  // already cancelled
    EXPECT_TRUE(compartilhado.is_set());      // the window's shared flag is the worker's
    ASSERT_TRUE(execucao.esperar_fim());
    EXPECT_TRUE(viu_pedido);
    // The operation did return a plan, yet no completed is recorded: a request made during the run
    // outranks the result.
    EXPECT_EQ(execucao.recebido.eventos, QStringList{"cancelled"});
}

// Two ways to the same end: an interruption requested on the QThread without calling cancel(), and
// an operation that throws Cancelado with nobody having asked.
TEST(Workers, InterrupcaoDaThreadEOCanceladoDoMotorTerminamCancelados) {
    for (const bool por_interrupcao : {true, false}) {
        std::atomic<bool> entrou{false};
        auto* worker =
            new ExportWorker(config_de_teste(), plano_de(1), std::nullopt,
                             [&](const Config&, const BookPlan&, const Progresso& progresso,
                                 const Cancelar& cancelar) -> Resultado {
                                 entrou = true;
                                 if (!por_interrupcao) throw Cancelado();
                                 // Each progress report is a cancellation point.
                                 for (int i = 0; i < 5000; ++i) {
                                     // Either this call throws or the check after it sees the
                                     // request; both end as cancelled. At 1 ms a turn, the 5000
                                     // turns leave about five seconds for the interruption to
                                     // arrive.
                                     progresso(i, 5000, "Exportando");
                                     if (cancelar()) throw Cancelado();
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 return {};
                             });
        Execucao execucao(worker);
        execucao.iniciar();
        ASSERT_TRUE(esperar(entrou));
        if (por_interrupcao) execucao.thread->requestInterruption();
        ASSERT_TRUE(execucao.esperar_fim());
        ASSERT_FALSE(execucao.recebido.eventos.isEmpty());
        // Progress events may come first, in a number that depends on timing, so only the last
        // event and the single "cancelled" are fixed.
        EXPECT_EQ(execucao.recebido.eventos.last(), QStringLiteral("cancelled"));
        EXPECT_EQ(execucao.recebido.eventos.count(QStringLiteral("cancelled")), 1);
    }
}

TEST(Workers, PercentualArredondaMetadesParaOParELimitaA0E100) {
    // Halves go to the even neighbour: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 1/200
    // is 0.5 and gives 0, 3/200 is 1.5 and gives 2. With a total of zero, 5 steps count as 100 and
    // none as 0. Out-of-range values are clamped: -3/10 gives 0 and 12/10 gives 100.
    const std::vector<std::pair<std::pair<int, int>, int>> casos{
        {{1, 8}, 12},    {{3, 8}, 38}, {{5, 0}, 100}, {{0, 0}, 0},   {{-3, 10}, 0},
        {{12, 10}, 100}, {{1, 3}, 33}, {{1, 200}, 0}, {{3, 200}, 2},
    };
    auto* worker =
        new AnalysisWorker(config_de_teste(), std::nullopt,
                           [&](const Config&, const Progresso& progresso, const Cancelar&) {
                               for (const auto& [passo, _] : casos)
                                   progresso(passo.first, passo.second, "m");
                               return PlanAnalysisResult{plano_de(1), {}, {}};
                           });
    QSignalSpy progresso(worker, &EditorialWorker::progress);
    // Runs on the test's thread, so the spy already has its signals when the call returns.
    worker->run();
    ASSERT_EQ(progresso.count(), static_cast<int>(casos.size()));
    for (std::size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(progresso[static_cast<int>(i)][0].toInt(), casos[i].second)
            << casos[i].first.first << "/" << casos[i].first.second;
    // No thread was prepared for this worker, so the test frees it itself.
    delete worker;
}

// A worker serves for one run: the second run() neither calls the operation nor emits completed
// again. A cancel() after the end returns false and leaves the event unset, so a late request
// cannot relabel a finished run.
TEST(Workers, SegundoRunNaoEmiteECancelarDepoisDoFimNaoMudaNada) {
    int chamadas = 0;
    AnalysisWorker worker(config_de_teste(), std::nullopt,
                          [&](const Config&, const Progresso&, const Cancelar&) {
                              ++chamadas;
                              return PlanAnalysisResult{plano_de(1), {}, {}};
                          });
    QSignalSpy concluido(&worker, &EditorialWorker::completed);
    QSignalSpy cancelado(&worker, &EditorialWorker::cancelled);
    worker.run();
    worker.run();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(concluido.count(), 1);
    EXPECT_FALSE(worker.cancel());
    EXPECT_FALSE(worker.cancel_event().is_set());
    EXPECT_EQ(cancelado.count(), 0);
}

// Without an operation, run() reports an internal error through failed, so the owner still gets an
// answer.
TEST(Workers, BaseSemOperacaoFalha) {
    EditorialWorker worker;
    QSignalSpy falhou(&worker, &EditorialWorker::failed);
    worker.run();
    ASSERT_EQ(falhou.count(), 1);
    EXPECT_TRUE(falhou[0][0].toString().startsWith(QStringLiteral("Erro interno: ")));
}

TEST(Workers, CicloDePaginaMostraAMensagemDoMotor) {
    PageCycleWorker worker(
        config_de_teste(), plano_de(3), 2, 400, std::nullopt,
        [&](const Config&, const BookPlan&, int, int, const Cancelar&) -> PageCycleResult {
            // The message names page 12 while the worker was asked for page 2, so the text checked
            // below can only have come from this exception.
            throw Erro(CodigoErro::pagina_inexistente, "Página 12 não encontrada no plano.");
        });
    EXPECT_EQ(worker.page_number(), 2);
    QSignalSpy falhou(&worker, &EditorialWorker::failed);
    worker.run();
    ASSERT_EQ(falhou.count(), 1);
    // The engine's sentence as it is: the desk says which page could not be updated.
    EXPECT_EQ(falhou[0][0].toString(), QStringLiteral("Página 12 não encontrada no plano."));
    // The second argument classes the failure, and a missing page counts as resolvivel.
    EXPECT_EQ(falhou[0][1].value<NaturezaFalha>(), NaturezaFalha::resolvivel);
}

// The page number and the width given to the constructor must reach the operation unchanged, and
// the thumbnail must survive the trip through the signal.
TEST(Workers, CicloDePaginaEntregaAPaginaComSuaMiniatura) {
    int pagina_pedida = 0, largura_pedida = 0;
    PageCycleWorker worker(
        config_de_teste(), plano_de(3), 3, 360, std::nullopt,
        [&](const Config&, const BookPlan& plano, int n, int largura, const Cancelar&) {
            pagina_pedida = n;
            largura_pedida = largura;
            return PageCycleResult{plano, n, Imagem(4, 3, Canais::RGB, true)};
        });
    QSignalSpy concluido(&worker, &EditorialWorker::completed);
    worker.run();
    ASSERT_EQ(concluido.count(), 1);
    EXPECT_EQ(pagina_pedida, 3);
    EXPECT_EQ(largura_pedida, 360);
    const auto resultado = resultado_como<PageCycleResult>(concluido[0][0].value<QVariant>());
    ASSERT_NE(resultado, nullptr);
    EXPECT_EQ(resultado->thumbnail.largura(), 4);
}

// The default operations are the engine's: a small session analysed and previewed
// on worker threads.
TEST(Workers, OperacoesPadraoSaoAsDoMotor) {
    // Declared before both runs because config holds only the path: the images must still be there
    // when the preview reads them.
    teste::PastaTemporaria pasta;
    for (int i = 0; i < 3; ++i)
        teste::gravar_foto(pasta / ("IMG_000" + std::to_string(i) + ".png"), i);
    Config config({.pasta = pasta.caminho().string()});

    Execucao analise(new AnalysisWorker(config));
    analise.iniciar();
    // Real images are analysed here, hence a limit of a minute instead of the default ten seconds.
    ASSERT_TRUE(analise.esperar_fim(60000));
    const auto plano = resultado_como<PlanAnalysisResult>(analise.recebido.resultado);
    // On failure the recorded events are printed, which shows the message the worker sent in place
    // of a result.
    ASSERT_NE(plano, nullptr) << analise.recebido.eventos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(plano->photos.size(), 3u);
    EXPECT_TRUE(analise.recebido.eventos.first().startsWith(QStringLiteral("progress")));

    // The preview needs the plan the analysis produced, so the two runs cannot be swapped or
    // overlapped.
    Execucao previa(new PreviewWorker(config, plano->plan, 200));
    previa.iniciar();
    ASSERT_TRUE(previa.esperar_fim(60000));
    const auto imagens = resultado_como<PreviewResult>(previa.recebido.resultado);
    ASSERT_NE(imagens, nullptr) << previa.recebido.eventos.join(QLatin1Char('\n')).toStdString();
    // The preview may hold more images than the plan has pages, so the count is only a lower
    // bound; the width is checked on the last image.
    EXPECT_GE(imagens->size(), plano->plan.pages.size());
    EXPECT_EQ(imagens->at(imagens->size() - 1).largura(), 200);
}
