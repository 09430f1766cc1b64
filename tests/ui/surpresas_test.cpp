// The desk without surprises: each rule a photographer meets without being told,
// held by a test — the selection goes with a moved page, the focus stays where it
// was, regeneration asks before discarding hand edits, a chosen folder is analysed
// whichever way it came, the default names follow the session and the mode, nothing
// of a former session or preview stays on show, and export waits for no preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "orvela/capas/registros.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/filhos.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace orvela::teste {
namespace {

QString q(const std::string& texto) { return QString::fromStdString(texto); }

bool pronta(ui::ControladorMesa& mesa) {
    return esperar([&] { return mesa.preview_ready() && !mesa.is_busy(); });
}

void ativar(ui::MainWindow& janela) {
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// Alt+→ twice carries one page two places on: the selection goes with it, so the
// second press moves the same page again instead of swinging it back; "Mover para…"
// takes the selection along too.
TEST(SemSurpresas, SelecaoAcompanhaAPaginaMovida) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    const BookPlan antes = r.mesa.project_state()->plan;
    ASSERT_GE(antes.pages.size(), 5u);
    const std::vector<std::string> movida = antes.pages[1].photo_ids;  // page 2
    grade.selecionar(2);
    grade.setFocus();
    for (int passo = 0; passo < 2; ++passo) {
        QTest::keyClick(&grade, Qt::Key_Right, Qt::AltModifier);
        ASSERT_TRUE(pronta(r.mesa));
        EXPECT_EQ(grade.pagina_selecionada(), 3 + passo);
    }
    EXPECT_EQ(r.mesa.project_state()->plan.pages[3].photo_ids, movida);

    r.roteiro.destinos_de_pagina = {1};
    r.mesa.pedir_destino_da_pagina(4);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(grade.pagina_selecionada(), 1);
    EXPECT_EQ(r.mesa.project_state()->plan.pages[0].photo_ids, movida);
}

// "Gerar outra diagramação" pressed from the keyboard: while the book is composed
// the focus waits on the window (Space zooms nothing out), then it is back on the
// button; a field the photographer went to meanwhile keeps it.
TEST(SemSurpresas, FocoFicaOndeEstava) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    auto* gerar = filho<QPushButton>(r.janela.preview_grid(), "regenerateButton");
    gerar->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), gerar);
    const int zoom = r.janela.preview_grid()->zoom();
    QTest::keyClick(gerar, Qt::Key_Space);
    EXPECT_TRUE(r.mesa.is_busy());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(r.janela.preview_grid()->zoom(), zoom);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(QApplication::focusWidget(), gerar);

    gerar->click();
    auto* titulo = filho<QLineEdit>(r.janela.sidebar(), "titleEdit");
    titulo->setFocus();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(QApplication::focusWidget(), titulo);
}

// A new composition throws hand edits away: it asks, naming how many; "Cancelar"
// keeps the book, "Não perguntar de novo" is remembered with going on.
TEST(SemSurpresas, RegenerarPerguntaAntesDeDescartarEdicoes) {
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.request_regeneration();  // nothing by hand yet: no question
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_TRUE(r.roteiro.edicoes_descartadas.isEmpty());

    ASSERT_TRUE(r.mesa.mover_pagina(1, 3));
    ASSERT_TRUE(pronta(r.mesa));
    ASSERT_TRUE(r.mesa.excluir_pagina(2));
    ASSERT_TRUE(pronta(r.mesa));
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}});  // no page
    ASSERT_TRUE(pronta(r.mesa));
    const BookPlan editado = r.mesa.project_state()->plan;
    r.roteiro.descartes = {{false, true}};
    r.mesa.request_regeneration();
    EXPECT_EQ(r.roteiro.edicoes_descartadas, QList<int>{2});
    EXPECT_FALSE(r.mesa.is_busy());
    EXPECT_EQ(r.mesa.project_state()->plan, editado);

    r.roteiro.descartes = {{true, true}};
    r.mesa.request_regeneration();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_NE(r.mesa.project_state()->plan, editado);
    ASSERT_TRUE(r.mesa.mover_pagina(1, 2));
    ASSERT_TRUE(pronta(r.mesa));
    r.mesa.request_regeneration();  // remembered: no second question
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.roteiro.edicoes_descartadas, (QList<int>{2, 2}));
}

// One rule for a folder, however it comes (the menu, the sidebar's button, a drop,
// Recentes, --mesa): chosen, then analysed; a new folder starts as a proof.
TEST(SemSurpresas, PastaEscolhidaEAnalisadaPorQualquerCaminho) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    r.mesa.mode_selected(Modo::fotolivro);
    ASSERT_TRUE(pronta(r.mesa));
    const int previas = r.previas;
    r.roteiro.pastas = {demo()};
    r.roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    r.mesa.choose_folder();
    EXPECT_EQ(r.mesa.trabalho(), ui::ControladorMesa::Trabalho::analise);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_GT(r.previas, previas);
    EXPECT_EQ(r.mesa.project_state()->config.modo, Modo::prova);
    EXPECT_EQ(r.janela.sidebar()->mode(), Modo::prova);
    EXPECT_FALSE(r.mesa.modificado());  // freshly analysed

    // Dropped on the window.
    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(demo())});
    QDragEnterEvent entrada(QPoint(100, 100), Qt::CopyAction, &dados, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(&r.janela, &entrada);
    // the window says where it goes while the folder is held over it
    EXPECT_TRUE(filho<QLabel>(r.janela, "dropTarget")->isVisible());
    QDropEvent solta(QPointF(100, 100), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    const int antes_da_soltura = r.previas;
    QApplication::sendEvent(&r.janela, &solta);
    EXPECT_FALSE(filho<QLabel>(r.janela, "dropTarget")->isVisible());
    ASSERT_TRUE(esperar([&] { return r.previas > antes_da_soltura; }, 5000));
    ASSERT_TRUE(pronta(r.mesa));
}

// The clean book is offered as "NOME - fotolivro.pdf", never as "provas", also
// after a proof was exported; a project is named after its session.
TEST(SemSurpresas, NomesPadraoPelaSessaoEPeloModo) {
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.export_dialog();
    EXPECT_EQ(r.roteiro.sugestoes.last(), demo() + QStringLiteral("/ensaio-demo - provas.pdf"));
    r.mesa.mode_selected(Modo::fotolivro);
    ASSERT_TRUE(pronta(r.mesa));
    r.mesa.export_dialog();
    EXPECT_EQ(r.roteiro.sugestoes.last(), demo() + QStringLiteral("/ensaio-demo - fotolivro.pdf"));
    r.mesa.save_project_dialog();
    EXPECT_EQ(r.roteiro.sugestoes.last(), demo() + QStringLiteral("/ensaio-demo.tessela.json"));
}

// The grid's title says which book its cards are.
TEST(SemSurpresas, TituloDaPreviaPeloModo) {
    JanelaRapida r;
    r.ate_a_previa();
    const auto titulo = [&] {
        return filho<QLabel>(r.janela.preview_grid(), "panelTitle")->text();
    };
    EXPECT_EQ(titulo(), QStringLiteral("Prévia da prova"));
    r.mesa.mode_selected(Modo::fotolivro);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(titulo(), QStringLiteral("Prévia do fotolivro"));
}

// Another folder, or an analysis that did not end, shows none of the former
// session's numbers.
TEST(SemSurpresas, DiagnosticoRecomecaComAPasta) {
    JanelaRapida r;
    r.ate_a_previa();
    ui::DiagnosticsPanel& painel = *r.janela.diagnostics();
    ASSERT_NE(painel.leitura().paginas, QStringLiteral("—"));
    PastaTemporaria outra;
    ASSERT_TRUE(r.mesa.select_folder(q(outra.caminho().string())));
    EXPECT_EQ(painel.leitura().paginas, QStringLiteral("—"));
    EXPECT_EQ(painel.leitura().fotos, QStringLiteral("—"));

    Trava trava;
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    r.mesa.cancel_active_operation();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_EQ(painel.leitura().paginas, QStringLiteral("—"));
    EXPECT_EQ(painel.leitura().resumo, QStringLiteral("Aguardando análise das fotografias."));
}

// Cards left from a cancelled preview offer no other layout: a cycle needs the
// preview on show. "Exportar PDF" stays: the export is of the project.
TEST(SemSurpresas, CartoesDesatualizadosNaoOferecemAcoesQueNaoFazemNada) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ASSERT_FALSE(r.mesa.page_alternatives().empty());
    Trava trava;
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso& pr,
                                  const Cancelar& c) {
        trava.segurar(pr, c);
        return previa_falsa(p);
    };
    r.mesa.set_cover_style(EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    r.mesa.cancel_active_operation();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    ASSERT_GT(grade.thumbnail_count(), 1);  // the former cards, faded
    EXPECT_TRUE(r.mesa.page_alternatives().empty());
    EXPECT_TRUE(grade.alternative_page_numbers().empty());
    EXPECT_FALSE(grade.card(1)->reload_available());
    EXPECT_TRUE(r.mesa.acoes().exportar);
}

// An export asked for while a preview renews runs at once (the preview stops and
// comes back after it), instead of being refused.
TEST(SemSurpresas, ExportarEnquantoAPreviaSeRenova) {
    MesaRapida r;
    r.ate_a_previa();
    Trava trava;
    std::atomic<int> previas{0};
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso& pr,
                                  const Cancelar& c) {
        if (previas++ == 0) trava.segurar(pr, c);
        return previa_falsa(p);
    };
    std::atomic<int> exportacoes{0};
    r.mesa.operacoes.exportacao = [&](const Config& c, const BookPlan&, const Progresso&,
                                      const Cancelar&) {
        ++exportacoes;
        return Resultado{.saida = c.saida};
    };
    r.mesa.set_cover_style(EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    ASSERT_TRUE(r.mesa.acoes().exportar);
    const QString destino = q((r.lugar / "album.pdf").string());
    r.roteiro.destinos_de_pdf = {destino};
    r.mesa.export_dialog();
    ASSERT_TRUE(esperar([&] { return exportacoes == 1; }));
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.last_export_path(), destino);
    EXPECT_EQ(previas, 2);  // the interrupted preview, then the one after the export
}

// No warning for what was not asked: without a logo, its absence says nothing; a
// logo chosen and gone is still told.
TEST(SemSurpresas, SemLogotipoEscolhidoNenhumAvisoDeLogotipo) {
    MesaRapida r;
    r.mesa.operacoes.previa = [](const Config&, const BookPlan& p, int, const Progresso&,
                                 const Cancelar&) {
        return previa_falsa(p, {aviso_logo_ausente()});
    };
    r.ate_a_previa();
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Prévia pronta para revisão."));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("success"));
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("ensaio-demo")},
                               {QStringLiteral("logo"), QStringLiteral("/nao/existe.png")}});
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("warning"));
}

}  // namespace
}  // namespace orvela::teste
