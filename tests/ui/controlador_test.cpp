// The desk's controller without any window: the real engine on the sample
// session, and engine stand-ins where a test must hold a worker at a chosen point.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "cli/linha_de_comando.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/preferencias.hpp"
#include "orvela/ui/recuperacao.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/fotos/gerador.hpp"
#include "tests/ui/mesa_apoio.hpp"

using orvela::ui::ControladorMesa;
using orvela::ui::EstadoDosCartoes;
using orvela::ui::Interlocutor;
namespace fs = std::filesystem;

namespace orvela {
namespace {

using teste::analise_demo;
using teste::demo;
using teste::esperar;
using teste::MesaRapida;
using teste::previa_falsa;
using teste::Trava;
using Resposta = Interlocutor::Resposta;

// Meant for waits begun right after a request. The desk reports itself busy before the request
// returns, so such a wait does not pass on the preview that was ready before.
bool livre_e_pronta(const ControladorMesa& m) { return m.preview_ready() && !m.is_busy(); }

QString q(const fs::path& caminho) { return QString::fromStdString(caminho.string()); }

}  // namespace

TEST(Controlador, FluxoCompletoNaSessaoDeExemplo) {
    teste::PastaTemporaria tmp;
    ControladorMesa mesa(nullptr, teste::lugares_em(tmp));
    mesa.set_visible(true);
    QSignalSpy substituidas(&mesa, &ControladorMesa::pagina_substituida);

    mesa.select_folder(demo());
    EXPECT_EQ(mesa.folder_path(), demo());
    EXPECT_EQ(mesa.nome_do_projeto(), QStringLiteral("ensaio-demo"));
    EXPECT_EQ(mesa.status_message(),
              QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    EXPECT_TRUE(mesa.acoes().analisar);

    mesa.request_analysis();
    EXPECT_TRUE(mesa.is_busy());
    EXPECT_EQ(mesa.status_kind(), QStringLiteral("loading"));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    const BookPlan analisado = mesa.project_state()->plan;
    EXPECT_EQ(mesa.status_kind(), QStringLiteral("success"));
    EXPECT_EQ(mesa.preview_count(), static_cast<int>(analisado.pages.size()) + 1);
    EXPECT_EQ(mesa.proporcoes_da_sessao().size(), mesa.project_state()->photo_paths.size());
    EXPECT_TRUE(mesa.acoes().exportar);
    EXPECT_FALSE(mesa.acoes().desfazer);  // a new analysis cannot be undone
    EXPECT_FALSE(mesa.modificado());      // freshly analysed: nothing of the photographer's yet
    // The engine worked in the window's own caches: the analysis kept its decodes
    // under the desk's budget for the preview, which took them and let them go, and
    // the preview's thumbnails are there.
    EXPECT_GT(mesa.caches()->fotos.retidas.estatisticas().acertos, 0u);
    EXPECT_EQ(mesa.caches()->fotos.retidas.estatisticas().entradas, 0u);
    EXPECT_EQ(mesa.caches()->paginas.miniaturas.estatisticas().entradas, analisado.pages.size());

    // One page laid out again, in place.
    ASSERT_FALSE(mesa.page_alternatives().empty());
    const int pagina = *mesa.page_alternatives().begin();
    mesa.request_page_cycle(pagina);
    EXPECT_TRUE(mesa.is_busy());
    EXPECT_EQ(mesa.page_cycle_busy(), std::set<int>{pagina});
    ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    EXPECT_EQ(mesa.status_message(), QStringLiteral("Página %1 atualizada.").arg(pagina));
    ASSERT_EQ(substituidas.count(), 1);
    EXPECT_EQ(substituidas.at(0).at(1).toInt(), pagina);
    EXPECT_TRUE(mesa.preview_ready());  // the other pages stay
    EXPECT_GT(mesa.caches()->previa.estatisticas().acertos,
              0u);  // its photographs were prepared already
    const BookPlan ciclado = mesa.project_state()->plan;
    EXPECT_NE(ciclado, analisado);

    // Another layout through the engine's regeneration, then back.
    mesa.request_regeneration();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    EXPECT_EQ(mesa.project_state()->plan.seed, ciclado.seed + 1);
    EXPECT_EQ(mesa.project_state()->previous_plan, ciclado);
    EXPECT_TRUE(mesa.acoes().desfazer);
    mesa.undo_regeneration();  // visible: the preview follows at once
    EXPECT_TRUE(mesa.is_busy());
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    EXPECT_EQ(mesa.project_state()->plan, ciclado);
    // Going back is itself a step of the history.
    EXPECT_EQ(mesa.acoes().texto_desfazer,
              QStringLiteral("Desfazer: voltar à diagramação anterior"));

    const QString projeto = q(tmp / "album.tessela.json");
    EXPECT_TRUE(mesa.save_project(projeto));
    EXPECT_EQ(mesa.status_message(),
              QStringLiteral("Projeto salvo. As fotografias permanecem na pasta original."));
    EXPECT_FALSE(mesa.modificado());
    EXPECT_EQ(mesa.nome_do_projeto(), QStringLiteral("album"));
    mesa.select_folder(demo());  // saved: nothing is asked, everything forgotten
    EXPECT_FALSE(mesa.project_state());
    mesa.open_project(projeto);
    EXPECT_EQ(mesa.nome_do_projeto(), QStringLiteral("album"));
    EXPECT_FALSE(mesa.modificado());
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    EXPECT_EQ(mesa.project_state()->plan, ciclado);

    const QString pdf = q(tmp / "album.pdf");
    mesa.request_export(pdf);
    ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    // At "normal" (200 ppi) some photographs of the sample session are soft on their
    // fitted pages: the export succeeds and says so, against the quality's own threshold.
    EXPECT_TRUE(mesa.status_message().startsWith(QStringLiteral("PDF exportado: album.pdf. ")))
        << mesa.status_message().toStdString();
    EXPECT_TRUE(mesa.status_message().contains(QStringLiteral("abaixo de 200 ppi")))
        << mesa.status_message().toStdString();
    EXPECT_EQ(mesa.last_export_path(), pdf);
    EXPECT_EQ(mesa.estado_dos_cartoes(), EstadoDosCartoes::atuais);
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "album.pdf");
    // the cover, the pages and the proof's page for the client's note
    EXPECT_EQ(documento.contar_paginas(), static_cast<int>(ciclado.pages.size()) + 2);
}

// A session whose two portrait photographs are stored lying down, turned upright by
// their EXIF orientation: a PNG (eXIf chunk) and a WebP (EXIF chunk), which Qt's
// own image reader takes as landscape.
fs::path sessao_com_fotos_giradas(const teste::PastaTemporaria& tmp) {
    const fs::path pasta = tmp / "giradas";
    fs::create_directories(pasta);
    for (int i = 1; i <= 6; ++i)
        teste::gravar_foto(pasta / ("IMG_000" + std::to_string(i) + ".png"), i * 5, 180, 120);
    Imagem deitada(180, 120, Canais::RGB);
    Imagem rgba(180, 120, Canais::RGBA);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 180; ++x) {
            std::uint8_t* p = deitada.pixel(x, y);
            std::uint8_t* a = rgba.pixel(x, y);
            p[0] = a[0] = static_cast<std::uint8_t>(x);
            p[1] = a[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = a[2] = static_cast<std::uint8_t>((x / 12 + y / 12) * 40);
            a[3] = 255;
        }
    Bytes linhas;
    for (int y = 0; y < 120; ++y)
        linhas.insert(linhas.end(), deitada.linha(y), deitada.linha(y) + 540);
    teste::OpcoesPng png{.largura = 180, .altura = 120, .exif = teste::bloco_exif(6, true)};
    teste::gravar(pasta / "IMG_0007.png", teste::png_cru(png, linhas));
    teste::gravar(pasta / "IMG_0008.webp", teste::webp_rgba(rgba, 8));
    return pasta;
}

const PagePlan* pagina_com(const BookPlan& plano, const std::string& id) {
    for (const PagePlan& p : plano.pages)
        if (std::find(p.photo_ids.begin(), p.photo_ids.end(), id) != p.photo_ids.end()) return &p;
    return nullptr;
}

TEST(Proporcoes, ProjetoReabertoComFotosGiradasAceitaEdicoesEExporta) {
    teste::PastaTemporaria tmp;
    const fs::path pasta = sessao_com_fotos_giradas(tmp);
    const std::string png = (pasta / "IMG_0007.png").string();
    const std::string webp = (pasta / "IMG_0008.webp").string();
    const QString projeto = q(tmp / "giradas.tessela.json");
    {
        ControladorMesa analisou(nullptr, teste::lugares_em(tmp));
        analisou.select_folder(q(pasta));
        analisou.request_analysis();
        ASSERT_TRUE(esperar([&] { return livre_e_pronta(analisou); }));
        ASSERT_TRUE(analisou.save_project(projeto));
    }
    // Another desk: nothing of the analysis is kept, every proportion comes from
    // the engine again.
    teste::PastaTemporaria outro;
    ControladorMesa mesa(nullptr, teste::lugares_em(outro));
    mesa.set_grid_width(700);
    mesa.open_project(projeto);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    const ProporcoesFotos razoes = mesa.proporcoes_da_sessao();
    EXPECT_NEAR(razoes.at(png), 120.0 / 180.0, 0.01);
    EXPECT_NEAR(razoes.at(webp), 120.0 / 180.0, 0.01);

    // Out of the book and back on a page of its own, upright.
    ASSERT_TRUE(mesa.remover_foto(QString::fromStdString(png)));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    ASSERT_EQ(pagina_com(mesa.project_state()->plan, png), nullptr);
    ASSERT_TRUE(mesa.adicionar_pagina({QString::fromStdString(png)}, 1));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }))
        << mesa.status_message().toStdString();
    EXPECT_EQ(mesa.status_kind(), QStringLiteral("success")) << mesa.status_message().toStdString();
    const PagePlan* sozinha = pagina_com(mesa.project_state()->plan, png);
    ASSERT_NE(sozinha, nullptr);
    EXPECT_EQ(sozinha->template_id.find("landscape"), std::string::npos) << sozinha->template_id;

    // The WebP trades places with a landscape photograph; each page is laid out again.
    const std::string paisagem = (pasta / "IMG_0001.png").string();
    ASSERT_TRUE(mesa.trocar_fotos(QString::fromStdString(webp), QString::fromStdString(paisagem)));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    EXPECT_EQ(mesa.status_kind(), QStringLiteral("success")) << mesa.status_message().toStdString();

    // Another layout of the PNG's page, when it has one.
    const int numero = pagina_com(mesa.project_state()->plan, png)->number;
    if (mesa.page_alternatives().contains(numero)) {
        mesa.request_page_cycle(numero);
        ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
        EXPECT_EQ(mesa.status_message(), QStringLiteral("Página %1 atualizada.").arg(numero));
    }

    const QString pdf = q(tmp / "giradas.pdf");
    mesa.request_export(pdf);
    ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    // tiny photographs: exported with a resolution warning
    EXPECT_TRUE(mesa.status_message().startsWith(QStringLiteral("PDF exportado")))
        << mesa.status_message().toStdString();
    EXPECT_EQ(mesa.last_export_path(), pdf);
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "giradas.pdf");
    // the cover, the pages and the proof's page for the client's note
    EXPECT_EQ(documento.contar_paginas(),
              static_cast<int>(mesa.project_state()->plan.pages.size()) + 2);
}

TEST(Controlador, CancelarUmaAnaliseEmAndamento) {
    MesaRapida r;
    Trava trava;
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    r.mesa.select_folder(demo());
    r.mesa.request_analysis();
    ASSERT_TRUE(
        esperar([&] { return r.mesa.status_message() == QStringLiteral("Lendo IMG_0001.JPG"); }));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("loading"));

    // Requests that start work, or change folder or project, wait for the desk.
    r.mesa.request_analysis();
    r.mesa.select_folder(QStringLiteral("/tmp"));
    r.mesa.open_project(QStringLiteral("/nao/existe.tessela.json"));
    r.mesa.request_preview();
    EXPECT_EQ(r.mesa.folder_path(), demo());
    EXPECT_EQ(r.mesa.live_thread_count(), 1);
    EXPECT_EQ(trava.entradas, 1);

    QSignalSpy pedido(&r.mesa, &ControladorMesa::cancelamento_pedido);
    r.mesa.cancel_active_operation();
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Cancelamento solicitado. Finalizando a etapa atual…"));
    EXPECT_EQ(pedido.count(), 1);
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy() && r.mesa.live_thread_count() == 0; }));
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("idle"));
    EXPECT_FALSE(r.mesa.project_state());
    EXPECT_TRUE(r.mesa.acoes().analisar);
}

TEST(Controlador, FecharDuranteUmaAnaliseEsperaOTrabalhoTerminar) {
    MesaRapida r;
    Trava trava;
    trava.obedece_cancelamento = false;  // a slow engine step: the second message must show
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    QSignalSpy fechando(&r.mesa, &ControladorMesa::fechando);
    QSignalSpy liberado(&r.mesa, &ControladorMesa::fechamento_liberado);
    r.mesa.select_folder(demo());
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));

    EXPECT_FALSE(r.mesa.pedir_fechamento());
    EXPECT_EQ(fechando.count(), 1);
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Fechando após cancelar a operação em andamento…"));
    ASSERT_TRUE(esperar(
        [&] {
            return r.mesa.status_message() == QStringLiteral(
                                                  "A operação ainda está finalizando com "
                                                  "segurança. A janela continua responsiva.");
        },
        20000));
    EXPECT_EQ(liberado.count(), 0);
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return liberado.count() == 1; }));
    EXPECT_TRUE(r.mesa.pedir_fechamento());
    EXPECT_TRUE(r.roteiro.acoes_perguntadas.isEmpty());  // nothing was there to save
}

TEST(Controlador, FrasesDeFalha) {
    MesaRapida r;
    QSignalSpy vazia(&r.mesa, &ControladorMesa::grade_vazia);
    const std::vector<std::pair<QString, QString>> casos{
        {QStringLiteral("Pasta não encontrada."), QStringLiteral("Pasta não encontrada")},
        {QStringLiteral("  disco cheio...  "), QStringLiteral("disco cheio")},
        {QStringLiteral("   "), QStringLiteral("ocorreu um erro inesperado")},
        {QStringLiteral("..."), QStringLiteral("ocorreu um erro inesperado")},
        {QStringLiteral("versão 1.2 inválida"), QStringLiteral("versão 1.2 inválida")},
    };
    for (const auto& [mensagem, detalhe] : casos) {
        r.mesa.apply_failure(mensagem);
        EXPECT_EQ(
            r.mesa.status_message(),
            QStringLiteral("Não foi possível concluir: %1. Verifique a pasta e tente novamente.")
                .arg(detalhe));
        EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    }
    ASSERT_FALSE(vazia.isEmpty());
    EXPECT_EQ(vazia.last().at(0).toString(),
              QStringLiteral(
                  "A análise não terminou. Confira a pasta e use Analisar fotografias novamente."));

    // An internal failure says so, and blames no folder.
    r.mesa.apply_failure(QStringLiteral("Erro interno: índice fora do plano"),
                         ui::NaturezaFalha::interna);
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Erro interno: índice fora do plano."));

    // A project that cannot be read leaves the desk as it was.
    std::ofstream(r.lugar / "ruim.tessela.json") << "{ isto não é json";
    r.mesa.select_folder(demo());
    r.mesa.open_project(q(r.lugar / "ruim.tessela.json"));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    EXPECT_EQ(r.mesa.folder_path(), demo());
    EXPECT_FALSE(r.mesa.project_state());

    // So does a broken contract inside the engine's call.
    r.mesa.operacoes.previa = [](const Config&, const BookPlan&, int, const Progresso&,
                                 const Cancelar&) -> PreviewResult {
        throw ErroContrato("a capa não tem fotos");
    };
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy() && r.mesa.project_state(); }));
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Erro interno: a capa não tem fotos."));
}

TEST(Controlador, AnaliseSeguidaDePreviaEAvisosDaCapa) {
    MesaRapida r;
    Trava trava;
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                  const Cancelar& c) {
        trava.segurar({}, c);
        return previa_falsa(p, {{"sem-rosto", "Nenhum rosto encontrado; a capa usa o centro."},
                                {"outro", "segundo aviso"}});
    };
    r.mesa.select_folder(demo());
    r.mesa.apply_analysis_result(analise_demo().plan, analise_demo().photos);
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Análise concluída. Preparando a prévia editorial."));
    r.roteiro.respostas = {Resposta::descartar};  // the new analysis replaces an unsaved plan
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Preparando a prévia…"));
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Nenhum rosto encontrado; a capa usa o centro."));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("warning"));
    EXPECT_TRUE(r.mesa.acoes().exportar);
}

TEST(Controlador, DesfazerUmaVezEComJanelaOcultaSemPrevia) {
    MesaRapida r;
    r.ate_a_previa();
    EXPECT_FALSE(r.mesa.acoes().desfazer);
    const BookPlan antes = r.mesa.project_state()->plan;
    r.mesa.request_regeneration();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_TRUE(r.mesa.acoes().desfazer);
    const int previas = r.previas;
    r.mesa.undo_regeneration();  // not on screen: no preview starts
    EXPECT_FALSE(r.mesa.is_busy());
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Diagramação anterior restaurada. Atualizando a prévia…"));
    EXPECT_EQ(r.previas, previas);
    EXPECT_EQ(r.mesa.project_state()->plan, antes);
    EXPECT_EQ(r.mesa.project_state()->config.semente, antes.seed);
    EXPECT_FALSE(r.mesa.project_state()->previous_plan);
    r.mesa.undo_regeneration();  // nothing left to undo
    EXPECT_EQ(r.mesa.project_state()->plan, antes);
}

// The largest seed wraps to the smallest instead of overflowing, and the photographs
// the folder gained since are listed, so the project saves and loads again.
TEST(Controlador, RegeneracaoPeloMotorComSementeQueDaAVolta) {
    MesaRapida r;
    r.ate_a_previa();
    const ProjectState atual = *r.mesa.project_state();
    ProjectState maximo = atual;
    // The seed is raised in the plan and in the configuration alike, the latter rebuilt from its
    // plain fields, so the restored state agrees with itself.
    maximo.plan.seed = std::numeric_limits<std::int64_t>::max();
    ConfigCampos campos = maximo.config;
    campos.semente = maximo.plan.seed;
    maximo.config = ProjectConfig(campos);
    ASSERT_TRUE(r.mesa.restaurar_estado(maximo, QStringLiteral("teste")));
    // Restoring a state renders its preview, and a busy desk would not take the regeneration
    // below.
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    const std::string nova = (teste::pasta_amostras() / "NOVA.JPG").string();
    r.mesa.operacoes.analise = [&](const Config& c, const Progresso&, const Cancelar&) {
        PlanAnalysisResult resultado = analise_demo();
        resultado.plan.seed = c.semente;
        PhotoInfo extra = resultado.photos.front();
        extra.id = extra.path = nova;
        resultado.photos.push_back(extra);
        return resultado;
    };
    r.mesa.request_regeneration();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    const ProjectState& regenerado = *r.mesa.project_state();
    // 9223372036854775807 plus one becomes -9223372036854775808. Signed overflow is undefined in
    // C++, so the wrap cannot be left to a plain addition.
    EXPECT_EQ(regenerado.plan.seed, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(regenerado.config.semente, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(regenerado.previous_plan->seed, std::numeric_limits<std::int64_t>::max());
    EXPECT_NE(std::find(regenerado.photo_paths.begin(), regenerado.photo_paths.end(), nova),
              regenerado.photo_paths.end());
    const QString arquivo = q(r.lugar / "volta.tessela.json");
    ASSERT_TRUE(r.mesa.save_project(arquivo));
    // Compares the whole state after a round trip through the file, with an extreme seed in both
    // the current and the former plan and the added photograph in the list.
    EXPECT_EQ(load_project(arquivo.toStdString()), regenerado);
}

// ---- unsaved changes ----

TEST(NaoSalvo, MarcaSalvarNoLugarESalvarComo) {
    MesaRapida r;
    QSignalSpy marcas(&r.mesa, &ControladorMesa::modificado_changed);
    r.ate_a_previa();
    // Freshly analysed there is nothing to lose; the first edit is.
    EXPECT_FALSE(r.mesa.modificado());
    EXPECT_TRUE(marcas.isEmpty());
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}}, false);
    EXPECT_TRUE(r.mesa.modificado());  // a new project has no file yet
    EXPECT_TRUE(r.mesa.arquivo_do_projeto().isEmpty());

    // Ctrl+S the first time asks where; a cancelled question saves nothing.
    r.mesa.save_project_dialog();
    EXPECT_TRUE(r.mesa.modificado());
    const QString primeiro = q(r.lugar / "album.tessela.json");
    r.roteiro.destinos_de_projeto = {primeiro};
    r.mesa.save_project_dialog();
    EXPECT_FALSE(r.mesa.modificado());
    EXPECT_EQ(r.mesa.arquivo_do_projeto(), primeiro);

    // An edit marks it; undoing the edit by hand clears the mark again.
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Casamento")}}, false);
    EXPECT_TRUE(r.mesa.modificado());
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}}, false);
    EXPECT_FALSE(r.mesa.modificado());
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Casamento")}}, false);

    // Then Ctrl+S writes in place without a question; Ctrl+Shift+S asks again.
    r.mesa.save_project_dialog();
    EXPECT_FALSE(r.mesa.modificado());
    EXPECT_EQ(load_project(primeiro.toStdString()).config.titulo, "Casamento");
    const QString segundo = q(r.lugar / "copia.tessela.json");
    r.roteiro.destinos_de_projeto = {segundo};
    r.mesa.salvar_como();
    EXPECT_EQ(r.mesa.arquivo_do_projeto(), segundo);
    EXPECT_EQ(r.mesa.nome_do_projeto(), QStringLiteral("copia"));
    EXPECT_TRUE(fs::exists(r.lugar / "copia.tessela.json"));
    EXPECT_GE(marcas.count(), 4);

    // A save that fails keeps the mark and says why.
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Outro")}}, false);
    EXPECT_FALSE(r.mesa.save_project(QStringLiteral("/proc/nao/pode.tessela.json")));
    EXPECT_TRUE(r.mesa.modificado());
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
}

// Every path that would drop unsaved work asks first: Cancelar keeps everything,
// Descartar goes on, Salvar saves (asking where, the first time) and goes on.
TEST(NaoSalvo, PerguntaAntesDeCadaCaminhoQuePerdeTrabalho) {
    struct Caminho {
        const char* acao;
        std::function<void(ControladorMesa&, const QString& projeto)> pedir;
        std::function<bool(const ControladorMesa&)> seguiu;
    };
    teste::PastaTemporaria outros;
    const QString outro_projeto = q(outros / "outro.tessela.json");
    const std::vector<Caminho> caminhos{
        {"fechar a mesa", [](ControladorMesa& m, const QString&) { (void)m.pedir_fechamento(); },
         [](const ControladorMesa& m) { return m.is_closing(); }},
        {"escolher outra pasta",
         [](ControladorMesa& m, const QString&) { m.select_folder(QStringLiteral("/tmp")); },
         [](const ControladorMesa& m) { return !m.project_state(); }},
        {"abrir outro projeto", [](ControladorMesa& m, const QString& p) { m.open_project(p); },
         [](const ControladorMesa& m) { return m.nome_do_projeto() == QStringLiteral("outro"); }},
        {"analisar as fotografias de novo",
         [](ControladorMesa& m, const QString&) { m.request_analysis(); },
         [](const ControladorMesa& m) { return m.is_busy(); }},
    };
    {
        MesaRapida base;
        base.ate_a_previa();
        ASSERT_TRUE(base.mesa.save_project(outro_projeto));
    }
    for (const Caminho& caminho : caminhos) {
        for (const Resposta resposta :
             {Resposta::cancelar, Resposta::descartar, Resposta::salvar}) {
            SCOPED_TRACE(std::string(caminho.acao) + " " +
                         std::to_string(static_cast<int>(resposta)));
            MesaRapida r;
            r.ate_a_previa();
            // An edit: what a fresh analysis alone would not lose.
            r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}}, false);
            ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
            const ProjectState antes = *r.mesa.project_state();
            const QString salvo = q(r.lugar / "salvo.tessela.json");
            r.roteiro.respostas = {resposta};
            r.roteiro.destinos_de_projeto = {salvo};
            caminho.pedir(r.mesa, outro_projeto);
            ASSERT_EQ(r.roteiro.acoes_perguntadas, QStringList{QString::fromUtf8(caminho.acao)});
            EXPECT_EQ(caminho.seguiu(r.mesa), resposta != Resposta::cancelar);
            EXPECT_EQ(fs::exists(r.lugar / "salvo.tessela.json"), resposta == Resposta::salvar);
            if (resposta == Resposta::salvar) {
                EXPECT_EQ(load_project(salvo.toStdString()), antes);
            }
            if (resposta == Resposta::cancelar) {
                EXPECT_EQ(*r.mesa.project_state(), antes);
            }
            esperar([&] { return !r.mesa.is_busy(); });
        }
    }

    // Salvar whose destination question is cancelled drops nothing.
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}}, false);
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    r.roteiro.respostas = {Resposta::salvar};
    r.mesa.select_folder(QStringLiteral("/tmp"));
    EXPECT_TRUE(r.mesa.project_state());
    EXPECT_EQ(r.mesa.folder_path(), demo());
}

// The studio's signature and the page look are remembered, and kept when another
// folder is chosen; the album's title is not.
TEST(NaoSalvo, PreferenciasDoEstudioAcompanhamAPasta) {
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Casamento")},
                               {QStringLiteral("estudio"), QStringLiteral("Luz Norte")},
                               {QStringLiteral("site"), QStringLiteral("luznorte.com.br")}},
                              false);
    r.mesa.set_page_appearance(FundoPaginas::preto, true);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    r.roteiro.respostas = {Resposta::descartar};
    r.mesa.select_folder(demo());
    const Config& rascunho = *r.mesa.draft_config();
    EXPECT_EQ(rascunho.titulo, "ensaio-demo");
    EXPECT_EQ(rascunho.estudio, "Luz Norte");
    EXPECT_EQ(rascunho.site, "luznorte.com.br");
    EXPECT_EQ(rascunho.fundo_paginas, FundoPaginas::preto);
    EXPECT_TRUE(rascunho.sombra_fotos);

    // Another desk, later, starts with them.
    ControladorMesa outra(nullptr, teste::lugares_em(r.lugar));
    EXPECT_EQ(outra.preferencias().estudio, "Luz Norte");
    outra.select_folder(demo());
    EXPECT_EQ(outra.draft_config()->estudio, "Luz Norte");
    EXPECT_EQ(outra.draft_config()->fundo_paginas, FundoPaginas::preto);
}

// ---- recovery ----

// A desk that ended without closing leaves its copy; the next desk offers it and
// the edit comes back, unsaved against the project's own file.
TEST(Recuperacao, CopiaDeUmaMesaInterrompidaVoltaComAEdicao) {
    teste::PastaTemporaria lugar;
    const QString arquivo = q(lugar / "album.tessela.json");
    fs::path copia;
    {
        MesaRapida r;
        r.ate_a_previa();
        ASSERT_TRUE(r.mesa.save_project(arquivo));
        // Nothing unsaved, nothing to recover.
        EXPECT_TRUE(esperar(
            [&] { return !fs::exists(r.mesa.copia_de_recuperacao().toStdString()); }, 10000));
        r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana e João")}},
                                  false);
        ASSERT_TRUE(esperar([&] { return fs::exists(r.mesa.copia_de_recuperacao().toStdString()); },
                            10000));
        ASSERT_TRUE(esperar(
            [&] {
                try {
                    return load_project(r.mesa.copia_de_recuperacao().toStdString())
                               .config.titulo == "Ana e João";
                } catch (const std::exception&) {
                    return false;
                }
            },
            10000));
        // What a kill leaves: the copy and its origin, no desk holding them.
        fs::create_directories(lugar / "estado");
        copia = lugar / "estado" / "mesa-morta.tessela.json";
        fs::copy_file(r.mesa.copia_de_recuperacao().toStdString(), copia);
        std::ofstream(lugar / "estado" / "mesa-morta.origem") << arquivo.toStdString();
    }  // this desk closes cleanly: its own copy goes

    teste::Roteiro recusa;
    recusa.aceita_recuperar = false;
    {
        fs::copy_file(copia, lugar / "estado" / "mesa-reserva.tessela.json");
        ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
        mesa.set_interlocutor(&recusa);
        fs::last_write_time(lugar / "estado" / "mesa-reserva.tessela.json",
                            fs::last_write_time(copia) + std::chrono::hours(1));
        EXPECT_FALSE(mesa.oferecer_recuperacao());  // declined: the newest copy is gone
        EXPECT_FALSE(fs::exists(lugar / "estado" / "mesa-reserva.tessela.json"));
        EXPECT_FALSE(mesa.project_state());
    }

    teste::Roteiro aceita;
    ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
    std::atomic<int> previas{0};
    teste::motor_rapido(mesa, previas);
    mesa.set_interlocutor(&aceita);
    ASSERT_TRUE(mesa.oferecer_recuperacao());
    EXPECT_EQ(aceita.recuperacoes, QStringList{QStringLiteral("album")});
    EXPECT_EQ(mesa.project_state()->config.titulo, "Ana e João");
    EXPECT_EQ(mesa.arquivo_do_projeto(), arquivo);
    EXPECT_TRUE(mesa.modificado());
    EXPECT_FALSE(fs::exists(copia));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    EXPECT_FALSE(mesa.oferecer_recuperacao());  // offered once
}

// What may stand in the place of the desk's own files: a link to a device that
// never ends, a FIFO that would wait for a writer forever, a file of gigabytes, a
// link out of the folder. The desk starts, offers what it can read and never
// waits on the rest, nor reads it.
TEST(Recuperacao, ArquivosDaMesaHostisNaoTravamNemCrescem) {
    teste::PastaTemporaria fonte;
    {
        MesaRapida r;
        r.ate_a_previa();
        ASSERT_TRUE(r.mesa.save_project(q(fonte / "album.tessela.json")));
    }
    std::ofstream(fonte / "fora.txt") << (fonte / "album.tessela.json").string();
    const auto gigante = [](const fs::path& caminho) {
        std::ofstream(caminho).close();
        fs::resize_file(caminho, std::uintmax_t{3} << 30);  // sparse: nothing written
    };
    const struct {
        const char* nome;
        std::function<void(const fs::path& estado)> origem;
    } casos[] = {
        {"link para /dev/zero",
         [](const fs::path& e) { fs::create_symlink("/dev/zero", e / "mesa-x.origem"); }},
        {"FIFO", [](const fs::path& e) { ::mkfifo((e / "mesa-x.origem").c_str(), 0600); }},
        {"3 GB", [&](const fs::path& e) { gigante(e / "mesa-x.origem"); }},
        {"link para fora da pasta",
         [&](const fs::path& e) { fs::create_symlink(fonte / "fora.txt", e / "mesa-x.origem"); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria lugar;
        fs::create_directories(lugar / "estado");
        fs::copy_file(fonte / "album.tessela.json", lugar / "estado" / "mesa-x.tessela.json");
        caso.origem(lugar / "estado");
        const auto inicio = std::chrono::steady_clock::now();
        teste::Roteiro aceita;
        ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
        std::atomic<int> previas{0};
        teste::motor_rapido(mesa, previas);
        mesa.set_interlocutor(&aceita);
        // The copy comes back; the origin that could not be read is none.
        EXPECT_TRUE(mesa.oferecer_recuperacao());
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
        EXPECT_EQ(aceita.recuperacoes, QStringList{QStringLiteral("ensaio-demo")});
        EXPECT_TRUE(mesa.arquivo_do_projeto().isEmpty());
        EXPECT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    }

    // A copy that is a link out of its folder, or to a device, is never read.
    for (const fs::path& alvo : {fonte / "album.tessela.json", fs::path("/dev/zero")}) {
        SCOPED_TRACE(alvo);
        teste::PastaTemporaria lugar;
        fs::create_directories(lugar / "estado");
        fs::create_symlink(alvo, lugar / "estado" / "mesa-y.tessela.json");
        teste::Roteiro aceita;
        ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
        mesa.set_interlocutor(&aceita);
        EXPECT_FALSE(mesa.oferecer_recuperacao());
        EXPECT_TRUE(aceita.recuperacoes.isEmpty());
        EXPECT_TRUE(fs::exists(alvo));
    }
}

// The settings file in the same hostile places: the desk starts at once with its
// defaults, and never writes over what is there.
TEST(Preferencias, ArquivoHostilDaMesaLidoComoPadrao) {
    const struct {
        const char* nome;
        std::function<void(const fs::path& ini)> por;
    } casos[] = {
        {"link para /dev/zero", [](const fs::path& i) { fs::create_symlink("/dev/zero", i); }},
        {"FIFO", [](const fs::path& i) { ::mkfifo(i.c_str(), 0600); }},
        {"3 GB",
         [](const fs::path& i) {
             std::ofstream(i).close();
             fs::resize_file(i, std::uintmax_t{3} << 30);
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria lugar;
        const fs::path ini = lugar / "preferencias.ini";
        caso.por(ini);
        const auto antes = fs::symlink_status(ini).type();
        const auto inicio = std::chrono::steady_clock::now();
        {
            ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
            EXPECT_EQ(mesa.preferencias(), ui::PreferenciasEstudio{});
            EXPECT_TRUE(mesa.recentes().pastas.isEmpty());
            mesa.set_page_appearance(FundoPaginas::preto, true);  // would be remembered
            mesa.select_folder(demo());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
        EXPECT_EQ(fs::symlink_status(ini).type(), antes);
    }
    // A link to a settings file beside it is the user's own arrangement: read.
    teste::PastaTemporaria lugar;
    ui::gravar_preferencias({.estudio = "Luz Norte"}, q(lugar / "real.ini"));
    fs::create_symlink(lugar / "real.ini", lugar / "preferencias.ini");
    ControladorMesa mesa(nullptr, teste::lugares_em(lugar));
    EXPECT_EQ(mesa.preferencias().estudio, "Luz Norte");
}

TEST(Recuperacao, PastaDeEstadoSegueOXdg) {
    const QByteArray antes = qgetenv("XDG_STATE_HOME");
    struct Caso {
        const char* valor;
        QString esperada;
    };
    for (const Caso& caso :
         {Caso{"/var/estado", QStringLiteral("/var/estado/orvela")},
          Caso{"", QDir::homePath() + QStringLiteral("/.local/state/orvela")},
          Caso{"relativo/estado", QDir::homePath() + QStringLiteral("/.local/state/orvela")}}) {
        qputenv("XDG_STATE_HOME", caso.valor);
        EXPECT_EQ(ui::pasta_de_estado(), caso.esperada) << caso.valor;
    }
    qputenv("XDG_STATE_HOME", antes);
}

// ---- work in progress ----

// An edit while its preview renders cancels that preview quietly and renders again
// with every edit; the fields never wait for the desk.
TEST(Previa, EdicaoDuranteAPreviaASubstitui) {
    MesaRapida r;
    r.ate_a_previa();
    Trava trava;
    std::mutex guarda;
    std::vector<std::string> titulos;
    r.mesa.operacoes.previa = [&](const Config& c, const BookPlan& p, int, const Progresso& pr,
                                  const Cancelar& cancelar) {
        {
            std::lock_guard l(guarda);
            titulos.push_back(c.titulo);
        }
        if (c.titulo == "Ana") trava.segurar(pr, cancelar);
        ++r.previas;
        return previa_falsa(p);
    };
    QSignalSpy status(&r.mesa, &ControladorMesa::status_changed);
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}});
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    EXPECT_EQ(r.mesa.estado_dos_cartoes(), EstadoDosCartoes::atualizando);
    EXPECT_FALSE(r.mesa.acoes().gerar_previa_de_novo);
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana e João")}});
    EXPECT_EQ(r.mesa.project_state()->config.titulo,
              "Ana e João");  // at once, not after the render
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(titulos, (std::vector<std::string>{"Ana", "Ana e João"}));
    for (const QList<QVariant>& s : status)
        EXPECT_NE(s.at(0).toString(),
                  QStringLiteral("Operação cancelada. Você pode tentar novamente."));
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Prévia pronta para revisão."));
}

// A cancelled or failed preview leaves the former cards and offers to render
// again; Export needs only a plan.
TEST(Previa, CanceladaOuComFalhaOfereceGerarDeNovo) {
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "falha" : "cancelada");
        MesaRapida r;
        r.ate_a_previa();
        Trava trava;
        std::atomic<bool> segurar{true};
        r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                      const Cancelar& c) -> PreviewResult {
            if (segurar) {
                trava.segurar({}, c);
                throw Erro(CodigoErro::gravacao_falhou, "disco cheio");
            }
            ++r.previas;
            return previa_falsa(p);
        };
        r.mesa.set_cover_style(EstiloCapa::mosaico);
        ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
        if (falha)
            trava.liberada = true;
        else
            r.mesa.cancel_active_operation();
        ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
        EXPECT_FALSE(r.mesa.preview_ready());
        EXPECT_EQ(r.mesa.estado_dos_cartoes(), EstadoDosCartoes::desatualizados);
        EXPECT_TRUE(r.mesa.acoes().gerar_previa_de_novo);
        EXPECT_TRUE(r.mesa.acoes().exportar);
        EXPECT_EQ(r.mesa.status_kind(), falha ? QStringLiteral("error") : QStringLiteral("idle"));

        segurar = false;
        r.mesa.request_preview();
        ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
        EXPECT_FALSE(r.mesa.acoes().gerar_previa_de_novo);
        EXPECT_EQ(r.mesa.estado_dos_cartoes(), EstadoDosCartoes::atuais);
    }
}

// ---- page-cycle queue ----

TEST(FilaDeCiclos, UmaPaginaPorVezSemRepetirEComEdicoesAdiadas) {
    MesaRapida r;
    r.ate_a_previa();
    const BookPlan original = r.mesa.project_state()->plan;
    ASSERT_GE(original.pages.size(), 3u);
    const int a = original.pages[0].number, b = original.pages[2].number;

    std::mutex guarda;
    std::vector<BookPlan> recebidos;
    Trava trava;
    std::atomic<int> rodadas{0};
    r.mesa.operacoes.ciclo = [&](const Config&, const BookPlan& plano, int n, int,
                                 const Cancelar& c) {
        {
            std::lock_guard l(guarda);
            recebidos.push_back(plano);
        }
        if (rodadas++ == 0) trava.segurar({}, c);
        if (n == a)
            throw Erro(CodigoErro::plano_invalido,
                       "Diagramação desconhecida: x.");  // the first one fails
        BookPlan novo = plano;
        for (PagePlan& p : novo.pages)
            if (p.number == n) p.template_id += "-outro";
        return PageCycleResult{novo, n, Imagem(40, 28, Canais::RGB, true)};
    };

    r.mesa.request_page_cycle(a);
    r.mesa.request_page_cycle(b);
    r.mesa.request_page_cycle(a);  // already queued or running
    r.mesa.request_page_cycle(b);
    r.mesa.request_page_cycle(0);  // the cover has no other layout
    EXPECT_EQ(r.mesa.page_cycle_busy(), (std::set<int>{a, b}));
    EXPECT_EQ(r.mesa.page_cycle_queue(), std::vector<int>{b});
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Atualizando diagramações selecionadas…"));
    EXPECT_FALSE(r.mesa.acoes().mudar_modo);
    r.mesa.request_regeneration();  // general operations wait for the queue
    EXPECT_EQ(r.mesa.project_state()->plan, original);

    // Edits during the run wait for it.
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral(" Casamento ")}});
    r.mesa.set_page_appearance(FundoPaginas::preto, true);
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "ensaio-demo");
    const int previas = r.previas;

    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    ASSERT_EQ(recebidos.size(), 2u);
    EXPECT_EQ(recebidos[1], original);  // a failed page changes nothing
    EXPECT_EQ(r.previas, previas + 1);  // the deferred edits, one preview
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "Casamento");
    EXPECT_EQ(r.mesa.project_state()->config.fundo_paginas, FundoPaginas::preto);
    EXPECT_TRUE(r.mesa.project_state()->config.sombra_fotos);
    EXPECT_FALSE(r.mesa.deferred_cover_identity());
    EXPECT_TRUE(r.mesa.page_cycle_busy().empty());
    EXPECT_NE(r.mesa.project_state()->plan.pages[2], original.pages[2]);
}

// Which pages offer another layout is judged on the book's own pages: two squares
// have one place in the catalogue's slots, and stand side by side or stacked on a
// fitted page.
TEST(FilaDeCiclos, OutraDiagramacaoPelaGeometriaDoLivro) {
    MesaRapida r;
    teste::PastaTemporaria sessao;
    std::vector<PhotoInfo> fotos;
    for (const char* nome : {"a.png", "b.png"}) {
        const fs::path caminho = sessao / nome;
        teste::gravar_foto(caminho, static_cast<int>(fotos.size()), 120, 120);
        PhotoInfo foto;
        foto.id = foto.path = caminho.string();
        foto.label = caminho.stem().string();
        foto.width = foto.height = 120;
        foto.index = static_cast<int>(fotos.size());
        fotos.push_back(foto);
    }
    const BookPlan plano{
        .seed = 1,
        .mode = Modo::prova,
        .cover_photo_ids = {fotos[0].id},
        .pages = {{1, "pair-squares", {fotos[0].id, fotos[1].id}, PapelPagina::abertura}}};
    ASSERT_FALSE(tem_alternativa(plano, 1, {{fotos[0].id, 1.0}, {fotos[1].id, 1.0}}));
    ASSERT_TRUE(r.mesa.select_folder(QString::fromStdString(sessao.caminho().string())));
    r.mesa.apply_analysis_result(plano, fotos);
    r.mesa.request_preview();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.page_alternatives(), std::set<int>{1});
}

TEST(FilaDeCiclos, FalhaContinuaAFilaECancelarLiberaAsPaginas) {
    MesaRapida r;
    r.ate_a_previa();
    const BookPlan original = r.mesa.project_state()->plan;
    const int a = original.pages[0].number, b = original.pages[1].number,
              c = original.pages[2].number;
    Trava trava;
    std::atomic<int> vistas{0};
    r.mesa.operacoes.ciclo = [&](const Config&, const BookPlan& plano, int n, int,
                                 const Cancelar& cancelar) -> PageCycleResult {
        ++vistas;
        if (n == a) throw Erro(CodigoErro::plano_invalido, "Diagramação desconhecida: x.");
        trava.segurar({}, cancelar);
        return PageCycleResult{plano, n, Imagem(40, 28, Canais::RGB, true)};
    };
    QSignalSpy ocupadas(&r.mesa, &ControladorMesa::pagina_ocupada);
    r.mesa.request_page_cycle(a);
    r.mesa.request_page_cycle(b);
    r.mesa.request_page_cycle(c);
    ASSERT_TRUE(esperar([&] { return vistas == 2; }));  // a failed, b runs
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Não foi possível atualizar a página: Diagramação desconhecida: x. "
                             "A fila continuará."));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    EXPECT_EQ(r.mesa.page_cycle_busy(), (std::set<int>{b, c}));

    ocupadas.clear();
    r.mesa.cancel_active_operation();
    EXPECT_EQ(r.mesa.page_cycle_busy(), std::set<int>{b});  // c released at once
    ASSERT_EQ(ocupadas.count(), 1);
    EXPECT_EQ(ocupadas.at(0), (QList<QVariant>{c, false}));
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_TRUE(r.mesa.page_cycle_busy().empty());
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Atualização de páginas cancelada. Você pode tentar novamente."));
    EXPECT_EQ(r.mesa.project_state()->plan, original);
    EXPECT_EQ(vistas, 2);
    EXPECT_TRUE(r.mesa.preview_ready());
}

}  // namespace orvela

namespace orvela {
namespace {

// A folder chosen in the desk (or given at its start) is named, dated and given a
// destination exactly as the command line does it, whatever the path looks like.
TEST(MesmasRegras, PastaDaMesaComoNaLinhaDeComando) {
    teste::PastaTemporaria raiz;
    fs::create_directories(raiz / "Casamento Ana");
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(q(raiz.caminho())));
    const std::string pai = raiz.caminho().filename().string();
    MesaRapida r;
    const cli::ParserEmPortugues parser = cli::criar_parser();
    for (const std::string& forma :
         {std::string("Casamento Ana"), std::string("Casamento Ana/"),
          std::string("./Casamento Ana//"), "../" + pai + "/Casamento Ana",
          (raiz / "Casamento Ana").string() + "/"}) {
        SCOPED_TRACE(forma);
        ASSERT_TRUE(r.mesa.select_folder(QString::fromStdString(forma)));
        const Config& mesa = *r.mesa.draft_config();
        const Config linha = cli::config_dos_argumentos(parser.analisar({forma})).com_padroes();
        EXPECT_EQ(mesa.pasta, (raiz / "Casamento Ana").string());
        EXPECT_EQ(mesa.pasta, linha.pasta);
        EXPECT_EQ(mesa.titulo, linha.titulo);
        EXPECT_EQ(mesa.subtitulo, linha.subtitulo);
        EXPECT_EQ(mesa.saida, linha.saida);
        EXPECT_EQ(saida_da_folha(mesa), saida_da_folha(linha));
        EXPECT_EQ(r.mesa.nome_do_projeto(), QStringLiteral("Casamento Ana"));
    }
    QDir::setCurrent(antes);
}

}  // namespace
}  // namespace orvela
