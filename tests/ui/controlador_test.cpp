// The desk's controller driven as the photographer drives it: the real window,
// the real engine on the sample session, and engine stand-ins where a test must
// hold a worker at a chosen point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "orvela/base/erros.hpp"
#include "orvela/base/pdf.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/ui/app.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/mesa_apoio.hpp"

using orvela::ui::MainWindow;
using orvela::ui::PreviewGrid;
namespace fs = std::filesystem;

namespace orvela {
namespace {

using teste::analise_demo;
using teste::demo;
using teste::esperar;
using teste::JanelaRapida;
using teste::previa_falsa;
using teste::Trava;

}  // namespace

TEST(Controlador, FluxoCompletoNaSessaoDeExemplo) {
    teste::PastaTemporaria tmp;
    MainWindow janela;
    janela.show();

    janela.select_folder(demo());
    EXPECT_EQ(janela.folder_path(), demo());
    EXPECT_EQ(janela.project_label->text(), QStringLiteral("ensaio-demo"));
    EXPECT_EQ(janela.status_message(),
              QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    EXPECT_TRUE(janela.sidebar->analyze_button->isEnabled());

    janela.request_analysis();
    EXPECT_TRUE(janela.is_busy());
    EXPECT_EQ(janela.status_kind(), QStringLiteral("loading"));
    ASSERT_TRUE(esperar([&] { return janela.preview_ready() && !janela.is_busy(); }));
    const BookPlan analisado = janela.project_state()->plan;
    EXPECT_EQ(janela.status_kind(), QStringLiteral("success"));
    ASSERT_EQ(janela.preview_grid->thumbnail_count(), static_cast<int>(analisado.pages.size()) + 1);
    EXPECT_EQ(janela.preview_grid->page_labels().front(), QStringLiteral("Capa"));
    EXPECT_FALSE(janela.aspect_ratios().empty());
    EXPECT_TRUE(janela.export_button->isEnabled());
    EXPECT_FALSE(janela.preview_grid->undo_button->isEnabled());  // a new analysis cannot be undone

    // One page laid out again, in place.
    ASSERT_FALSE(janela.preview_grid->alternative_page_numbers().empty());
    const int pagina = *janela.preview_grid->alternative_page_numbers().begin();
    auto* cartao = janela.preview_grid->card(pagina);
    janela.request_page_cycle(pagina);
    EXPECT_TRUE(janela.is_busy());
    EXPECT_TRUE(cartao->reload_busy());
    ASSERT_TRUE(esperar([&] { return !janela.is_busy(); }));
    EXPECT_EQ(janela.status_message(), QStringLiteral("Página %1 atualizada.").arg(pagina));
    EXPECT_EQ(janela.preview_grid->card(pagina), cartao);  // same card, grid not rebuilt
    EXPECT_FALSE(cartao->reload_busy());
    const BookPlan ciclado = janela.project_state()->plan;
    EXPECT_NE(ciclado, analisado);

    janela.request_regeneration();
    ASSERT_TRUE(esperar([&] { return janela.preview_ready() && !janela.is_busy(); }));
    EXPECT_EQ(janela.project_state()->plan.seed, ciclado.seed + 1);
    EXPECT_TRUE(janela.preview_grid->undo_button->isEnabled());

    janela.undo_regeneration();  // visible: the preview follows at once
    EXPECT_TRUE(janela.is_busy());
    ASSERT_TRUE(esperar([&] { return janela.preview_ready() && !janela.is_busy(); }));
    EXPECT_EQ(janela.project_state()->plan, ciclado);
    EXPECT_FALSE(janela.preview_grid->undo_button->isEnabled());

    const QString projeto = QString::fromStdString((tmp / "album.tessela.json").string());
    janela.save_project(projeto);
    EXPECT_EQ(janela.status_message(),
              QStringLiteral("Projeto salvo. As fotografias permanecem na pasta original."));
    janela.select_folder(demo());  // forget everything, then reopen
    EXPECT_FALSE(janela.project_state());
    janela.open_project(projeto);
    EXPECT_EQ(janela.project_label->text(), QStringLiteral("album"));
    ASSERT_TRUE(esperar([&] { return janela.preview_ready() && !janela.is_busy(); }));
    EXPECT_EQ(janela.project_state()->plan, ciclado);

    const QString pdf = QString::fromStdString((tmp / "album.pdf").string());
    janela.request_export(pdf);
    ASSERT_TRUE(esperar([&] { return !janela.is_busy(); }));
    EXPECT_EQ(janela.status_message(), QStringLiteral("PDF exportado com sucesso: album.pdf"));
    EXPECT_EQ(janela.last_export_path(), pdf);
    // The pages come back after an export.
    EXPECT_EQ(janela.preview_grid->estado(), PreviewGrid::Estado::Paginas);
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "album.pdf");
    EXPECT_EQ(documento.contar_paginas(), static_cast<int>(ciclado.pages.size()) + 1);
}

TEST(Controlador, CancelarUmaAnaliseEmAndamento) {
    MainWindow janela;
    Trava trava;
    janela.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    janela.select_folder(demo());
    janela.request_analysis();
    ASSERT_TRUE(esperar([&] { return janela.status_message() == QStringLiteral("Lendo IMG_0001.JPG"); }));
    EXPECT_EQ(janela.status_kind(), QStringLiteral("loading"));

    // Requests that start work, or change folder or project, wait for the desk.
    janela.request_analysis();
    janela.select_folder(QStringLiteral("/tmp"));
    janela.open_project(QStringLiteral("/nao/existe.tessela.json"));
    janela.request_preview();
    EXPECT_EQ(janela.folder_path(), demo());
    EXPECT_EQ(janela.live_thread_count(), 1);
    EXPECT_EQ(trava.entradas, 1);

    janela.cancel_active_operation();
    EXPECT_EQ(janela.status_message(),
              QStringLiteral("Cancelamento solicitado. Finalizando a etapa atual…"));
    EXPECT_FALSE(janela.sidebar->cancel_button->isEnabled());
    ASSERT_TRUE(esperar([&] { return !janela.is_busy() && janela.live_thread_count() == 0; }));
    EXPECT_EQ(janela.status_message(), QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    EXPECT_EQ(janela.status_kind(), QStringLiteral("idle"));
    EXPECT_FALSE(janela.project_state());
    EXPECT_TRUE(janela.sidebar->analyze_button->isEnabled());
}

TEST(Controlador, FecharDuranteUmaAnaliseEsperaOTrabalhoTerminar) {
    auto* janela = new MainWindow();
    QPointer<MainWindow> vigia(janela);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    Trava trava;
    trava.obedece_cancelamento = false;  // a slow engine step: the second message must show
    janela->operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    janela->show();
    janela->select_folder(demo());
    janela->request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));

    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->isEnabled());
    EXPECT_EQ(janela->status_message(),
              QStringLiteral("Fechando após cancelar a operação em andamento…"));
    ASSERT_TRUE(esperar([&] {
        return janela->status_message() ==
               QStringLiteral("A operação ainda está finalizando com segurança. A janela continua responsiva.");
    }, 20000));
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return vigia.isNull(); }));  // closed and deleted by itself
}

TEST(Controlador, FrasesDeFalha) {
    MainWindow janela;
    const std::vector<std::pair<QString, QString>> casos{
        {QStringLiteral("Pasta não encontrada."), QStringLiteral("Pasta não encontrada")},
        {QStringLiteral("  disco cheio...  "), QStringLiteral("disco cheio")},
        {QStringLiteral("   "), QStringLiteral("ocorreu um erro inesperado")},
        {QStringLiteral("..."), QStringLiteral("ocorreu um erro inesperado")},
        {QStringLiteral("versão 1.2 inválida"), QStringLiteral("versão 1.2 inválida")},
    };
    for (const auto& [mensagem, detalhe] : casos) {
        janela.apply_failure(mensagem);
        EXPECT_EQ(janela.status_message(),
                  QStringLiteral("Não foi possível concluir: %1. Verifique a pasta e tente novamente.")
                      .arg(detalhe));
        EXPECT_EQ(janela.status_kind(), QStringLiteral("error"));
    }
    EXPECT_EQ(janela.preview_grid->empty_message,
              QStringLiteral("A análise não terminou. Confira a pasta e use Analisar fotografias novamente."));

    // A project that cannot be read leaves the desk as it was.
    teste::PastaTemporaria tmp;
    std::ofstream(tmp / "ruim.tessela.json") << "{ isto não é json";
    janela.select_folder(demo());
    janela.open_project(QString::fromStdString((tmp / "ruim.tessela.json").string()));
    EXPECT_EQ(janela.status_kind(), QStringLiteral("error"));
    EXPECT_EQ(janela.folder_path(), demo());
    EXPECT_FALSE(janela.project_state());
}

TEST(Controlador, AnaliseSeguidaDePreviaEAvisosDaCapa) {
    JanelaRapida r;
    Trava trava;
    r.janela.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                    const Cancelar& c) {
        trava.segurar({}, c);
        return previa_falsa(p, {{"sem-rosto", "Nenhum rosto encontrado; a capa usa o centro."},
                                {"outro", "segundo aviso"}});
    };
    r.janela.select_folder(demo());
    r.janela.apply_analysis_result(analise_demo().plan, analise_demo().photos);
    EXPECT_EQ(r.janela.status_message(),
              QStringLiteral("Análise concluída. Preparando a prévia editorial."));
    r.janela.request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    EXPECT_EQ(r.janela.status_message(), QStringLiteral("Preparando a prévia…"));
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return r.janela.preview_ready() && !r.janela.is_busy(); }));
    EXPECT_EQ(r.janela.status_message(),
              QStringLiteral("Nenhum rosto encontrado; a capa usa o centro."));
    EXPECT_EQ(r.janela.status_kind(), QStringLiteral("warning"));
    EXPECT_TRUE(r.janela.export_button->isEnabled());
}

TEST(Controlador, DesfazerUmaVezEComJanelaOcultaSemPrevia) {
    JanelaRapida r;
    r.ate_a_previa();
    ConfigCampos campos = r.janela.project_state()->config;
    EXPECT_FALSE(r.janela.preview_grid->undo_button->isEnabled());
    const BookPlan antes = r.janela.project_state()->plan;
    r.janela.request_regeneration();
    ASSERT_TRUE(esperar([&] { return r.janela.preview_ready() && !r.janela.is_busy(); }));
    EXPECT_TRUE(r.janela.preview_grid->undo_button->isEnabled());
    const int previas = r.previas;
    r.janela.undo_regeneration();  // hidden window: no preview starts
    EXPECT_FALSE(r.janela.is_busy());
    EXPECT_EQ(r.janela.status_message(),
              QStringLiteral("Diagramação anterior restaurada. Atualizando a prévia…"));
    EXPECT_EQ(r.previas, previas);
    EXPECT_EQ(r.janela.project_state()->plan, antes);
    EXPECT_EQ(r.janela.project_state()->config.semente, antes.seed);
    EXPECT_FALSE(r.janela.preview_grid->undo_button->isEnabled());
    r.janela.undo_regeneration();  // nothing left to undo
    EXPECT_EQ(r.janela.project_state()->plan, antes);
    (void)campos;
}

TEST(Controlador, ReenquadramentoDoTextoDoStatus) {
    MainWindow janela;
    janela.show();
    janela.resize(900, 600);
    QTest::qWait(20);
    const QString longo = QString(QStringLiteral("fotografia muito longa ")).repeated(20);
    janela.set_status(longo, QStringLiteral("warning"));
    EXPECT_TRUE(janela.status_label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(janela.status_label->toolTip(), longo);
    janela.set_status(QStringLiteral("curto"));
    EXPECT_EQ(janela.status_label->toolTip(), QString());
}

// ---- page-cycle queue ----

TEST(FilaDeCiclos, UmaPaginaPorVezSemRepetirEComEdicoesAdiadas) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    const BookPlan original = r.janela.project_state()->plan;
    ASSERT_GE(original.pages.size(), 3u);
    const int a = original.pages[0].number, b = original.pages[2].number;

    std::mutex guarda;
    std::vector<BookPlan> recebidos;
    Trava trava;
    std::atomic<int> rodadas{0};
    r.janela.operacoes.ciclo = [&](const Config&, const BookPlan& plano, int n, int, const Cancelar& c) {
        {
            std::lock_guard l(guarda);
            recebidos.push_back(plano);
        }
        if (rodadas++ == 0) trava.segurar({}, c);
        if (n == a) throw Erro(CodigoErro::plano_invalido, "Diagramação desconhecida: x.");  // the first one fails
        BookPlan novo = plano;
        for (PagePlan& p : novo.pages)
            if (p.number == n) p.template_id += "-outro";
        return PageCycleResult{novo, n, Imagem(40, 28, Canais::RGB, true)};
    };
    auto* barra = r.janela.preview_grid->scroll_area->verticalScrollBar();
    // The preview's own scroll restoration runs on the event loop first.
    const int rolagem = barra->maximum() / 2;
    ASSERT_TRUE(esperar([&] {
        barra->setValue(rolagem);
        QTest::qWait(20);
        return barra->value() == rolagem;
    }, 10000));

    r.janela.request_page_cycle(a);
    r.janela.request_page_cycle(b);
    r.janela.request_page_cycle(a);  // already queued or running
    r.janela.request_page_cycle(b);
    r.janela.request_page_cycle(0);  // the cover has no other layout
    EXPECT_EQ(r.janela.page_cycle_busy(), (std::set<int>{a, b}));
    EXPECT_EQ(r.janela.page_cycle_queue(), std::vector<int>{b});
    EXPECT_EQ(r.janela.status_message(), QStringLiteral("Atualizando diagramações selecionadas…"));
    r.janela.request_regeneration();  // general operations wait for the queue
    EXPECT_EQ(r.janela.project_state()->plan, original);

    // Edits during the run wait for it.
    ui::IdentidadeCapa identidade{{QStringLiteral("titulo"), QStringLiteral(" Casamento ")}};
    r.janela.set_cover_identity(identidade);
    r.janela.set_page_appearance(QStringLiteral("preto"), true);
    EXPECT_EQ(r.janela.project_state()->config.titulo, "ensaio-demo");
    const int previas = r.previas;

    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return r.janela.preview_ready() && !r.janela.is_busy(); }));
    ASSERT_EQ(recebidos.size(), 2u);
    EXPECT_EQ(recebidos[1], original);  // a failed page changes nothing
    EXPECT_EQ(r.previas, previas + 1);  // the deferred edits, one preview
    EXPECT_EQ(r.janela.project_state()->config.titulo, "Casamento");
    EXPECT_EQ(r.janela.project_state()->config.fundo_paginas, "preto");
    EXPECT_TRUE(r.janela.project_state()->config.sombra_fotos);
    EXPECT_FALSE(r.janela.deferred_cover_identity());
    EXPECT_TRUE(r.janela.page_cycle_busy().empty());
    const auto pagina_b = std::find_if(r.janela.project_state()->plan.pages.begin(),
                                       r.janela.project_state()->plan.pages.end(),
                                       [&](const PagePlan& p) { return p.number == b; });
    EXPECT_NE(*pagina_b, original.pages[2]);
    EXPECT_TRUE(esperar([&] { return barra->value() == rolagem; }, 5000)) << barra->value();
}

TEST(FilaDeCiclos, FalhaContinuaAFilaECancelarLiberaAsPaginas) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    const BookPlan original = r.janela.project_state()->plan;
    const int a = original.pages[0].number, b = original.pages[1].number,
              c = original.pages[2].number;
    Trava trava;
    std::atomic<int> vistas{0};
    r.janela.operacoes.ciclo = [&](const Config&, const BookPlan& plano, int n, int,
                                   const Cancelar& cancelar) -> PageCycleResult {
        ++vistas;
        if (n == a) throw Erro(CodigoErro::plano_invalido, "Diagramação desconhecida: x.");
        trava.segurar({}, cancelar);
        return PageCycleResult{plano, n, Imagem(40, 28, Canais::RGB, true)};
    };
    r.janela.request_page_cycle(a);
    r.janela.request_page_cycle(b);
    r.janela.request_page_cycle(c);
    ASSERT_TRUE(esperar([&] { return vistas == 2; }));  // a failed, b runs
    EXPECT_EQ(r.janela.status_message(),
              QStringLiteral("Não foi possível atualizar a página: Diagramação desconhecida: x. "
                             "A fila continuará."));
    EXPECT_EQ(r.janela.status_kind(), QStringLiteral("error"));
    EXPECT_EQ(r.janela.page_cycle_busy(), (std::set<int>{b, c}));

    r.janela.cancel_active_operation();
    EXPECT_EQ(r.janela.page_cycle_busy(), std::set<int>{b});  // c released at once
    EXPECT_FALSE(r.janela.preview_grid->card(c)->reload_busy());
    ASSERT_TRUE(esperar([&] { return !r.janela.is_busy(); }));
    EXPECT_TRUE(r.janela.page_cycle_busy().empty());
    EXPECT_EQ(r.janela.status_message(),
              QStringLiteral("Atualização de páginas cancelada. Você pode tentar novamente."));
    EXPECT_EQ(r.janela.project_state()->plan, original);
    EXPECT_EQ(vistas, 2);
    EXPECT_EQ(r.janela.preview_grid->thumbnail_count(), static_cast<int>(original.pages.size()) + 1);
}

}  // namespace orvela

namespace orvela {

// orvela --mesa PASTA | PROJETO: the desk starts on that folder or project.
TEST(AbrirMesa, PastaAnalisaEProjetoAusenteMostraErro) {
    char nome[] = "orvela";
    char* argv[] = {nome, nullptr};
    const auto janela_mostrada = [] {
        MainWindow* mostrada = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<MainWindow*>(w); j && j->isVisible()) mostrada = j;
        return mostrada;
    };
    const auto fechar = [](MainWindow* j) {
        QPointer<MainWindow> vigia(j);
        j->close();
        ASSERT_TRUE(esperar([&] { return vigia.isNull(); }));
    };

    EXPECT_EQ(principal(1, argv, demo().toStdString()), 0);
    MainWindow* janela = janela_mostrada();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->folder_path(), demo());
    EXPECT_TRUE(janela->is_busy());  // the analysis started by itself
    fechar(janela);

    EXPECT_EQ(principal(1, argv, "/nao/existe.tessela.json"), 0);
    janela = janela_mostrada();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->status_kind(), QStringLiteral("error"));
    EXPECT_TRUE(janela->status_message().contains(QStringLiteral("/nao/existe.tessela.json")));
    fechar(janela);
}

}  // namespace orvela
