// The project edits of the desk: output mode, cover style, page appearance, cover
// identity, cover photographs and the classic crop, with their refusals, their
// statuses and the previews they ask for.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "orvela/capas/capa_classica.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/mesa_apoio.hpp"

using orvela::ui::MainWindow;
namespace fs = std::filesystem;

namespace orvela {
namespace {

using teste::analise_demo;
using teste::demo;
using teste::esperar;
using teste::JanelaRapida;
using teste::MesaRapida;
using teste::previa_falsa;
using teste::Trava;

// Each id once, in the order it first appears on the pages. The tests rely on that order when they
// pick photographs by index.
std::vector<std::string> fotos_das_paginas(const BookPlan& plano) {
    std::vector<std::string> ids;
    for (const PagePlan& p : plano.pages)
        for (const std::string& id : p.photo_ids)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

// Gives the text of the refusal, or "aceita" when the call goes through, so an edit wrongly
// accepted shows up as a readable mismatch. E is named by the caller and F deduced; an exception
// of another type is not caught and fails the test.
template <class E, class F>
std::string recusa(F chamada) {
    try {
        chamada();
    } catch (const E& e) {
        return e.what();
    }
    return "aceita";
}

// Both halves are needed: a desk can be idle with an out-of-date preview, which is how a direct
// edit leaves it.
bool livre_e_pronta(const ui::ControladorMesa& m) { return m.preview_ready() && !m.is_busy(); }

QString q(const std::string& texto) { return QString::fromStdString(texto); }

const AlvoCapa FAIXA = classic_photo_target();

}  // namespace

TEST(EdicoesCapa, TrocaDeUmaPosicaoPreservaAsOutrasEAsRecusasNaoMudamNada) {
    MesaRapida r;
    r.mesa.select_folder(demo());
    BookPlan plano = analise_demo().plan;
    const std::vector<std::string> ids = fotos_das_paginas(plano);
    // Nine photographs fill the cover and a tenth has to stay outside it, to be swapped in.
    ASSERT_GE(ids.size(), 10u);
    plano.cover_photo_ids.assign(ids.begin(), ids.begin() + 9);
    // The analysis is handed over directly instead of being requested, so that the cover holds
    // nine known photographs. The preview of that same plan has to follow, or the desk would not
    // count as ready.
    r.mesa.apply_analysis_result(plano, analise_demo().photos);
    r.mesa.apply_preview_ready(previa_falsa(plano));
    ASSERT_TRUE(r.mesa.preview_ready());
    // A copy, because the state behind project_state() changes with the edit below.
    const ProjectState antes = *r.mesa.project_state();

    r.mesa.replace_cover_photo(2, q(ids[9]));
    std::vector<std::string> esperada = plano.cover_photo_ids;
    esperada[2] = ids[9];
    const ProjectState& depois = *r.mesa.project_state();
    EXPECT_EQ(depois.plan.cover_photo_ids, esperada);
    // The cover is kept both in the plan and in the configuration, and the two must change
    // together.
    EXPECT_EQ(depois.config.cover_ids, esperada);
    EXPECT_EQ(depois.plan.pages, antes.plan.pages);
    EXPECT_EQ(depois.photo_paths, antes.photo_paths);
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Foto da capa substituída. A posição foi preservada."));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("success"));
    // The edit puts the preview out of date and offers to make it again.
    EXPECT_FALSE(r.mesa.preview_ready());
    EXPECT_TRUE(r.mesa.acoes().gerar_previa_de_novo);
    EXPECT_TRUE(r.mesa.acoes().exportar);  // the plan is valid
    EXPECT_EQ(r.previas, 0);               // a direct call asks for no preview

    const ProjectState trocado = *r.mesa.project_state();
    struct Caso {
        int posicao;
        std::string foto, mensagem;
    };
    // ids[9] now sits at position 2, so asking for it at position 3 would put it on the cover
    // twice. The other case is a path outside the project.
    for (const Caso& caso :
         {Caso{3, ids[9], "Essa fotografia já está na capa."},
          Caso{0, "/fora/do/projeto.jpg", "A fotografia escolhida não pertence a este projeto."}})
        EXPECT_EQ(recusa<Erro>([&] { r.mesa.replace_cover_photo(caso.posicao, q(caso.foto)); }),
                  caso.mensagem);
    // With nine photographs the positions are 0 to 8, so these are the nearest values outside.
    // ids[0] is already on the cover, yet the message is about the position, which shows that the
    // position is checked first.
    for (int posicao : {-1, 9})
        EXPECT_EQ(recusa<Erro>([&] { r.mesa.replace_cover_photo(posicao, q(ids[0])); }),
                  "Posição de capa inválida.");
    // The whole state is compared, so a refusal that had changed only part of it would be caught.
    EXPECT_EQ(*r.mesa.project_state(), trocado);

    // A desk without an analysis has no plan to edit, and says so instead of looking for the
    // photograph.
    MesaRapida vazia;
    EXPECT_EQ(recusa<Erro>([&] { vazia.mesa.replace_cover_photo(0, q(ids[0])); }),
              "Analise as fotografias antes de alterar a capa.");
}

TEST(EdicoesCapa, DialogoDaCapaTrocaUmaPosicaoEPedeAPrevia) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    // With the mosaic cover the dialog asks for a position and a photograph; with the classic one
    // it would ask for a single photograph. The change starts a preview, which must end before
    // previews are counted.
    r.mesa.set_cover_style(EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    const int previas = r.previas;
    const BookPlan plano = r.mesa.project_state()->plan;
    ASSERT_GE(plano.cover_photo_ids.size(), 2u);

    r.mesa.open_cover_dialog();
    ui::CoverDialog* dialogo = r.janela.cover_dialog();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_FALSE(dialogo->single_selection());
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(dialogo->selected_list->count(), static_cast<int>(plano.cover_photo_ids.size()));
    // A position and a photograph must both be selected before the button does anything.
    dialogo->selected_list->setCurrentRow(1);
    dialogo->remaining_list->setCurrentRow(0);
    // Read before the click, because accepting the dialog makes the window drop it.
    const QString escolhida = dialogo->listed_ids().front();
    QTest::mouseClick(dialogo->replace_button, Qt::LeftButton);

    EXPECT_EQ(r.janela.cover_dialog(), nullptr);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    // Through the dialog the swap also asks for a preview, and for just one, unlike a direct call
    // to replace_cover_photo.
    EXPECT_EQ(r.previas, previas + 1);
    const auto& capa = r.mesa.project_state()->plan.cover_photo_ids;
    EXPECT_EQ(q(capa[1]), escolhida);
    EXPECT_EQ(capa[0], plano.cover_photo_ids[0]);
}

TEST(EdicoesCapa, FotoClassicaZeraOEnquadramentoEOSeletorAMostraPrimeiro) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    const std::vector<std::string> ids = fotos_das_paginas(r.mesa.project_state()->plan);

    // The last argument names the photograph the crop was made on, and that photograph becomes the
    // chosen cover along with the crop.
    r.mesa.set_classic_crop(0.2, 0.7, 2.0, QStringLiteral("manual"), q(ids[1]));
    const ConfigCampos& manual = r.mesa.project_state()->config;
    EXPECT_EQ(manual.foto_capa_id, ids[1]);
    EXPECT_EQ(manual.capa_enquadramento, "manual");
    EXPECT_DOUBLE_EQ(manual.capa_zoom, 2.0);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));

    // Out of range values are clamped by the configuration.
    r.mesa.set_classic_crop(-1.0, 3.0, 9.0);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    // -1.0 becomes 0, 3.0 becomes 1 and 9.0 becomes 2.5. No photograph was named in this call, so
    // the one chosen before stays.
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.capa_foco_x, 0.0);
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.capa_foco_y, 1.0);
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.capa_zoom, 2.5);
    EXPECT_EQ(r.mesa.project_state()->config.foto_capa_id, ids[1]);

    // The state and the count are taken once, before the three refusals, and compared after the
    // last, so none of them may edit the project or start a preview.
    const ProjectState antes = *r.mesa.project_state();
    const int previas = r.previas;
    EXPECT_EQ(recusa<Erro>([&] { r.mesa.set_classic_cover_photo(QStringLiteral("/fora.jpg")); }),
              "A fotografia escolhida não pertence a este projeto.");
    EXPECT_EQ(
        recusa<Erro>([&] { r.mesa.set_classic_crop(0.5, 0.5, 1.0, QStringLiteral("torto")); }),
        "Enquadramento da capa inválido.");
    EXPECT_EQ(recusa<Erro>([&] {
                  r.mesa.set_classic_crop(0.5, 0.5, 1.0, QStringLiteral("manual"),
                                          QStringLiteral("/fora.jpg"));
              }),
              "A fotografia exibida não pertence a este projeto.");
    EXPECT_EQ(*r.mesa.project_state(), antes);
    EXPECT_EQ(r.previas, previas);
    // Without an analysis each call has its own message, one about adjusting the cover and one
    // about changing it.
    MesaRapida vazia;
    EXPECT_EQ(recusa<Erro>([&] { vazia.mesa.set_classic_crop(0.5, 0.5, 1.0); }),
              "Analise as fotografias antes de ajustar a capa.");
    EXPECT_EQ(recusa<Erro>([&] { vazia.mesa.set_classic_cover_photo(q(ids[0])); }),
              "Analise as fotografias antes de alterar a capa.");

    // The classic picker lists the chosen photograph first, once; choosing
    // another discards the manual crop.
    r.mesa.open_cover_dialog();
    ui::CoverDialog* dialogo = r.janela.cover_dialog();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(dialogo->single_selection());
    EXPECT_EQ(dialogo->listed_ids().front(), q(ids[1]));
    EXPECT_EQ(dialogo->listed_ids().count(q(ids[1])), 1);
    // The list is as long as the project's photographs, so the chosen one was moved to the front
    // and not added a second time.
    EXPECT_EQ(dialogo->listed_ids().size(),
              static_cast<int>(r.mesa.project_state()->photo_paths.size()));
    dialogo->remaining_list->setCurrentRow(3);
    // Rows and listed_ids() share one order, so index 3 is the selected row. It is read before
    // submit(), after which the dialog may be gone.
    const QString escolhida = dialogo->listed_ids()[3];
    dialogo->submit();
    const ConfigCampos& zerado = r.mesa.project_state()->config;
    EXPECT_EQ(q(zerado.foto_capa_id), escolhida);
    // The crop belonged to the previous photograph. A new one starts again from automatic, centred
    // and at zoom 1, in place of the focus 0, 1 and zoom 2.5 stored above.
    EXPECT_EQ(zerado.capa_enquadramento, "automatico");
    EXPECT_DOUBLE_EQ(zerado.capa_foco_x, 0.5);
    EXPECT_DOUBLE_EQ(zerado.capa_foco_y, 0.5);
    EXPECT_DOUBLE_EQ(zerado.capa_zoom, 1.0);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    // The count dates from before the refusals, so the one extra preview is the one that choosing
    // the photograph asked for.
    EXPECT_EQ(r.previas, previas + 1);
}

TEST(EdicoesCapa, EnquadramentoPedePreviaClassicaEFotoSumidaOuIlegivelDaErro) {
    teste::PastaTemporaria tmp;
    // The name promises an image but the contents will not decode, so this path gets past a check
    // for existence and fails when read.
    std::ofstream(tmp / "texto.jpg") << "não é imagem";
    JanelaRapida r;
    r.janela.show();
    // The preview function below reads this through a reference each time it runs, so the test
    // changes it only while the desk is idle.
    std::string classica;  // the classic photograph the next previews report
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                  const Cancelar&) {
        ++r.previas;
        return classica.empty() ? previa_falsa(p) : previa_falsa(p, {}, classica, FAIXA);
    };
    r.ate_a_previa();
    // The button depends on the classic photograph reported by the preview on show, and this
    // preview reports none.
    EXPECT_FALSE(r.janela.sidebar->crop_button->isEnabled());

    // No classic photograph in the preview on show: a preview instead of the dialog.
    const int previas = r.previas;
    // The desk answers with a status and a new preview, so that the crop can be adjusted once it
    // is ready.
    r.mesa.open_crop_dialog();
    EXPECT_EQ(r.janela.crop_dialog(), nullptr);
    EXPECT_EQ(
        r.mesa.status_message(),
        QStringLiteral("Prepare a prévia da Capa Clássica antes de ajustar o enquadramento."));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.previas, previas + 1);

    struct Caso {
        std::string foto;
        QString mensagem;
    };
    // The two cases fail at different moments: a missing file has its own message, while one that
    // exists turns out to be unreadable only when the dialog reads it.
    for (const Caso& caso :
         {Caso{(tmp / "sumiu.jpg").string(),
               QStringLiteral(
                   "A fotografia exibida na prévia não está mais disponível. Atualize a prévia.")},
          Caso{(tmp / "texto.jpg").string(),
               QStringLiteral(
                   "A fotografia da capa não pôde ser lida. Escolha outra fotografia e tente "
                   "novamente.")}}) {
        classica = caso.foto;
        r.mesa.set_cover_style(EstiloCapa::classica);  // a new preview
        // The photograph set in the project is a good one from the pages. The dialog must go by
        // the photograph the preview reported, which is the bad path in classica.
        r.mesa.set_classic_cover_photo(q(fotos_das_paginas(r.mesa.project_state()->plan)[0]));
        ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
        r.mesa.open_crop_dialog();
        // A photograph that will not decode closes its dialog as soon as that is known.
        ASSERT_TRUE(esperar([&] { return r.janela.crop_dialog() == nullptr; }, 20000));
        EXPECT_EQ(r.mesa.status_message(), caso.mensagem);
        EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    }

    // Photo ids are file paths, so the same text names the file for the preview and the photograph
    // for the project.
    classica = (teste::pasta_amostras() / "IMG_0002.JPG").string();
    r.mesa.set_classic_cover_photo(q(classica));
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    // The preview now reports a classic photograph, which is what enables the button.
    EXPECT_TRUE(r.janela.sidebar->crop_button->isEnabled());
    QTest::mouseClick(r.janela.sidebar->crop_button, Qt::LeftButton);
    ui::CropDialog* dialogo = r.janela.crop_dialog();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());  // at once, reading the photograph meanwhile
    EXPECT_EQ(dialogo->photo_path(), q(classica));
    ASSERT_TRUE(esperar([&] { return dialogo->loaded(); }, 20000));
    // Closing without applying must also make the window let go of the dialog.
    dialogo->reject();
    EXPECT_EQ(r.janela.crop_dialog(), nullptr);
}

TEST(EdicoesIdentidade, LogotipoAusenteOuIlegivelAvisaEGuardaAIdentidade) {
    teste::PastaTemporaria tmp;
    // The file exists but holds text, which sets the unreadable logo apart from the absent one in
    // the table below.
    std::ofstream(tmp / "logo.png") << "isto é texto";
    MesaRapida r;
    r.ate_a_previa();
    struct Caso {
        std::string logo;
        QString mensagem, tipo;
    };
    const QString idle = QStringLiteral("idle"), aviso = QStringLiteral("warning");
    for (const Caso& caso :
         {Caso{(tmp / "logo.png").string(),
               QStringLiteral("O logotipo não pôde ser lido. A capa será criada sem ele."), aviso},
          Caso{(tmp / "ausente.png").string(),
               QStringLiteral("O logotipo não foi encontrado. A capa será criada sem ele."), aviso},
          Caso{(teste::pasta_amostras() / "IMG_0009.PNG").string(),
               QStringLiteral("Identidade da capa atualizada. Preparando a prévia."), idle}}) {
        // The studio's name comes with spaces around it; the stored value must be trimmed to "Luz
        // Norte".
        ui::IdentidadeCapa identidade{{QStringLiteral("estudio"), QStringLiteral("  Luz Norte ")},
                                      {QStringLiteral("logo"), q(caso.logo)}};
        r.mesa.set_cover_identity(identidade, false);
        EXPECT_EQ(r.mesa.status_message(), caso.mensagem);
        EXPECT_EQ(r.mesa.status_kind(), caso.tipo);
        // A logo with a problem leads to a warning and not a refusal: its path is stored in every
        // case, with the rest of the identity.
        EXPECT_EQ(r.mesa.project_state()->config.logo, caso.logo);
        EXPECT_EQ(r.mesa.project_state()->config.estudio, "Luz Norte");
        // The draft configuration must follow the project, or the two would hold different
        // studios.
        EXPECT_EQ(r.mesa.draft_config()->estudio, "Luz Norte");
    }
    // Counted after the loop, so that only the edit below is measured.
    const int previas = r.previas;
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Casamento")}});
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.previas, previas + 1);
    // The map passed above has only a title. The logo is not carried over from the earlier
    // identity but ends up empty.
    EXPECT_EQ(r.mesa.project_state()->config.logo, "");
}

TEST(EdicoesModo, TrocarOModoMantemAsPaginasEPedePreviaSoComPreviaPronta) {
    MesaRapida r;
    r.ate_a_previa();
    const BookPlan antes = r.mesa.project_state()->plan;
    int previas = r.previas;
    // mode_selected also asks for a preview when the one on show is ready; set_mode, used further
    // down, changes the mode and starts nothing.
    r.mesa.mode_selected(Modo::fotolivro);
    const ProjectState& estado = *r.mesa.project_state();
    EXPECT_EQ(estado.plan.pages, antes.pages);
    EXPECT_EQ(estado.plan.cover_photo_ids, antes.cover_photo_ids);
    EXPECT_EQ(estado.plan.mode, Modo::fotolivro);
    EXPECT_EQ(estado.config.modo, Modo::fotolivro);
    // The photobook goes out without the watermark and without the codes, so choosing it turns
    // both off in the configuration.
    EXPECT_FALSE(estado.config.marca_dagua);
    EXPECT_FALSE(estado.config.mostrar_codigos);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.previas, previas + 1);

    r.mesa.set_mode(Modo::prova);  // the preview is out of date, none starts
    EXPECT_FALSE(r.mesa.preview_ready());
    previas = r.previas;
    // With the preview already out of date the mode still changes, but no render starts; the
    // status asks the user to update it.
    r.mesa.mode_selected(Modo::fotolivro);
    EXPECT_FALSE(r.mesa.is_busy());
    EXPECT_EQ(r.previas, previas);
    EXPECT_EQ(r.mesa.status_message(),
              QStringLiteral("Tipo de saída alterado. Atualize a prévia antes de exportar."));
    EXPECT_EQ(r.mesa.project_state()->config.modo, Modo::fotolivro);
}

TEST(EdicoesAparencia, MesmaAparenciaNaoFazNadaENovaRenovaTodasAsPaginas) {
    JanelaRapida r;
    r.janela.show();
    // Atomic because the preview function writes it and the test reads it, possibly from different
    // threads.
    std::atomic<int> tom{10};
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                  const Cancelar&) {
        ++r.previas;
        // Every preview raises the tone by 40, so the first is drawn at 50 and the second at 90.
        // The red of one pixel then tells which preview drew a page.
        return previa_falsa(p, {}, {}, std::nullopt, static_cast<std::uint8_t>(tom += 40));
    };
    r.ate_a_previa();
    const ConfigCampos& campos = r.mesa.project_state()->config;
    const QString status = r.mesa.status_message();
    const int previas = r.previas;
    // These are the values already in force, so neither the status, the count nor the preview may
    // change.
    r.mesa.set_page_appearance(campos.fundo_paginas, campos.sombra_fotos);
    EXPECT_EQ(r.mesa.status_message(), status);
    EXPECT_EQ(r.previas, previas);
    EXPECT_TRUE(r.mesa.preview_ready());

    // Every page of the next preview is the newly rendered one, though no page's
    // plan changed.
    r.janela.sidebar->set_page_appearance(FundoPaginas::preto, true, true);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.project_state()->config.fundo_paginas, FundoPaginas::preto);
    EXPECT_TRUE(r.mesa.project_state()->config.sombra_fotos);
    EXPECT_EQ(r.previas, previas + 1);
    // Each card must carry the latest tone. A page image kept from the first preview, on the
    // grounds that its plan is the same, would still show the old one.
    for (const PagePlan& p : r.mesa.project_state()->plan.pages)
        EXPECT_EQ(qRed(r.janela.preview_grid->card(p.number)->source().pixel(0, 0)), tom.load())
            << p.number;
}

TEST(EdicoesAparencia, DuranteUmCicloEsperaEVoltarAoAtualCancela) {
    MesaRapida r;
    r.ate_a_previa();
    // A copy taken before the edits, because it is both what the test returns to and what it
    // compares with at the end.
    const ConfigCampos atual = r.mesa.project_state()->config;
    Trava trava;
    // Stands in for the page's new layout and waits on the latch, which keeps the desk busy for as
    // long as the test needs.
    r.mesa.operacoes.ciclo = [&](const Config&, const BookPlan& plano, int n, int,
                                 const Cancelar& c) {
        trava.segurar({}, c);
        return PageCycleResult{plano, n, Imagem(40, 28, Canais::RGB, true)};
    };
    r.mesa.request_page_cycle(r.mesa.project_state()->plan.pages[0].number);
    // Waits until the cycle is really inside the held function; an edit made earlier might not
    // meet a busy desk.
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    // While the cycle runs the new appearance is only noted, and the project keeps the old one.
    r.mesa.set_page_appearance(FundoPaginas::preto, !atual.sombra_fotos);
    ASSERT_TRUE(r.mesa.deferred_page_appearance());
    EXPECT_EQ(r.mesa.project_state()->config.fundo_paginas, atual.fundo_paginas);
    // Asking again for the appearance in force leaves nothing to apply later, so the waiting edit
    // is dropped.
    r.mesa.set_page_appearance(atual.fundo_paginas, atual.sombra_fotos);
    EXPECT_FALSE(r.mesa.deferred_page_appearance());

    const int previas = r.previas;
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    // Gives an edit still waiting by mistake the time to start its preview before the count is
    // compared.
    QTest::qWait(20);
    EXPECT_EQ(r.previas, previas);
    EXPECT_EQ(r.mesa.project_state()->config.fundo_paginas, atual.fundo_paginas);
}

// An identity edit while a preview renders is in the project at once and renders
// again; every page of the new preview shows the new watermark, cached or not.
TEST(EdicoesIdentidade, DuranteUmaPreviaEntraJaERenovaAsPaginas) {
    JanelaRapida r;
    r.janela.show();
    Trava trava;
    std::atomic<bool> segurar{false};
    std::atomic<int> tom{10};
    r.mesa.operacoes.previa = [&](const Config& c, const BookPlan& p, int, const Progresso&,
                                  const Cancelar& cancelar) {
        // exchange reads the flag and clears it in one step, so only the next preview is held and
        // the ones after it run through.
        if (segurar.exchange(false)) trava.segurar({}, cancelar);
        ++r.previas;
        // The page tone tells which preview made the image, and with which studio.
        return previa_falsa(p, {}, {}, std::nullopt,
                            static_cast<std::uint8_t>(tom += c.estudio.empty() ? 40 : 80));
    };
    r.ate_a_previa();

    // Set after the first preview is ready, so that it is the cover style's preview that gets
    // held.
    segurar = true;
    r.mesa.set_cover_style(EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    r.mesa.set_cover_identity({{QStringLiteral("estudio"), QStringLiteral("Luz Norte")}});
    // Unlike an appearance changed during a page cycle, the identity goes into the project
    // straight away and is not put off.
    EXPECT_EQ(r.mesa.project_state()->config.estudio, "Luz Norte");
    EXPECT_FALSE(r.mesa.deferred_cover_identity());
    // The two are the opening preview and the one made with the new studio. The latch is not
    // opened in this test, so the outcome does not depend on the held preview going ahead.
    ASSERT_TRUE(esperar([&] { return r.previas == 2 && livre_e_pronta(r.mesa); }));
    EXPECT_EQ(r.mesa.status_message(), QStringLiteral("Prévia pronta para revisão."));
    // From 10, a first preview without a studio gives 50 and one with the studio gives 130. Any
    // card left from the first preview would not match.
    for (const PagePlan& p : r.mesa.project_state()->plan.pages)
        EXPECT_EQ(qRed(r.janela.preview_grid->card(p.number)->source().pixel(0, 0)), tom.load())
            << p.number;
}

// A cover replaced while a page is being laid out again survives that page's result.
TEST(EdicoesCapa, TrocaDuranteUmCicloSobreviveAoResultadoDaPagina) {
    MesaRapida r;
    r.ate_a_previa();
    const BookPlan plano = r.mesa.project_state()->plan;
    const std::vector<std::string> ids = fotos_das_paginas(plano);
    // The loop does not stop at the first match, so this ends up as the last photograph on the
    // pages that is not on the cover.
    std::string fora_da_capa;
    for (const std::string& id : ids)
        if (std::find(plano.cover_photo_ids.begin(), plano.cover_photo_ids.end(), id) ==
            plano.cover_photo_ids.end())
            fora_da_capa = id;
    ASSERT_FALSE(fora_da_capa.empty());
    ASSERT_FALSE(plano.cover_photo_ids.empty());

    Trava trava;
    const int pagina = plano.pages[1].number;
    r.mesa.operacoes.ciclo = [&](const Config&, const BookPlan& atual, int n, int,
                                 const Cancelar& c) {
        trava.segurar({}, c);
        // The result brings back the whole plan as it was when the cycle began, old cover
        // included. Storing it as it comes would undo the replacement made meanwhile.
        BookPlan novo = atual;
        for (PagePlan& p : novo.pages)
            if (p.number == n) p.template_id += "-outro";
        return PageCycleResult{novo, n, Imagem(40, 28, Canais::RGB, true)};
    };
    r.mesa.request_page_cycle(pagina);
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    const int previas = r.previas;
    // Made while the cycle is held, so the cover changes after the page's work has started and
    // before its result arrives.
    r.mesa.replace_cover_photo(0, q(fora_da_capa));
    trava.liberada = true;
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    const BookPlan& final = r.mesa.project_state()->plan;
    // Both edits must be in the final plan: the cover from the replacement and the template from
    // the cycle's result.
    EXPECT_EQ(final.cover_photo_ids[0], fora_da_capa);
    EXPECT_EQ(final.pages[1].template_id, plano.pages[1].template_id + "-outro");
    EXPECT_EQ(r.previas, previas);  // a direct call asks for no preview
    EXPECT_FALSE(r.mesa.preview_ready());
}

// The crop the dialog shows, after a drag and a zoom, is the box the exported
// classic cover takes from the photograph: the engine's crop function over the
// stored crop, the full-size photograph and the cover's band.
TEST(EdicoesCapa, CaixaDoDialogoEAMesmaDaExportacao) {
    teste::PastaTemporaria lugar;
    // A full window whose operations are not replaced here, so analysis, preview and crop run
    // through the engine; its places are set up in the temporary folder.
    MainWindow janela(nullptr, teste::lugares_em(lugar));
    ui::ControladorMesa& mesa = *janela.controlador;
    janela.show();
    mesa.select_folder(demo());
    mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));
    ASSERT_TRUE(janela.sidebar->crop_button->isEnabled());
    mesa.open_crop_dialog();
    ui::CropDialog* dialogo = janela.crop_dialog();
    ASSERT_NE(dialogo, nullptr);
    ASSERT_TRUE(esperar([&] { return dialogo->loaded(); }, 20000));
    // Lets the layout settle after loading, since the drag is measured from the frame's position.
    QTest::qWait(20);

    ui::CropCanvas* canvas = dialogo->canvas;
    const QPoint centro = canvas->frame_rect().center().toPoint();
    // Three kinds of input follow, a drag, the slider and a key with Shift, so that the stored
    // crop has to carry their combined effect.
    QTest::mousePress(canvas, Qt::LeftButton, {}, centro);
    QTest::mouseMove(canvas, centro + QPoint(-40, 12));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centro + QPoint(-40, 12));
    dialogo->zoom_slider->setValue(185);
    QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
    // The box, the path and the target are read before the button is pressed, because applying
    // closes the dialog.
    const Retangulo mostrada = canvas->source_box();
    const std::string foto = dialogo->photo_path().toStdString();
    const AlvoCapa alvo = canvas->target_size();
    QTest::mouseClick(dialogo->apply_button, Qt::LeftButton);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(mesa); }));

    const ConfigCampos& campos = mesa.project_state()->config;
    EXPECT_EQ(campos.foto_capa_id, foto);
    EXPECT_EQ(campos.capa_enquadramento, "manual");
    // The slider's 185 is stored as a zoom of 1.85.
    EXPECT_DOUBLE_EQ(campos.capa_zoom, 1.85);
    // Opened again from the file, so the box is worked out from the photograph's full dimensions
    // and not from anything the dialog holds.
    const Imagem original = abrir(Foto{foto, fs::path(foto).stem().string()});
    // The cover page is A4 landscape at the covers' 150 dots per inch.
    EXPECT_EQ(alvo, classic_photo_target(1754, 1240));
    // 297 mm × 150 / 25.4 is about 1754 and 210 mm gives about 1240. The crop is rebuilt from the
    // four stored fields alone, so a focus rounded on its way into the project would move this
    // box.
    const Retangulo exportada =
        crop_box({original.largura(), original.altura()}, classic_photo_target(1754, 1240),
                 ClassicCrop{campos.capa_foco_x, campos.capa_foco_y, campos.capa_zoom,
                             campos.capa_enquadramento});
    EXPECT_NEAR(exportada.x0, mostrada.x0, 1e-6);
    EXPECT_NEAR(exportada.y0, mostrada.y0, 1e-6);
    EXPECT_NEAR(exportada.x1, mostrada.x1, 1e-6);
    EXPECT_NEAR(exportada.y1, mostrada.y1, 1e-6);
}

}  // namespace orvela

namespace orvela {
namespace {

// The settings of the output, made in the sidebar, reach the project, its file
// and the preview (the watermark's preview follows its slider; the quality, which
// the preview does not show, starts none), and come back when the project opens.
TEST(EdicoesSaida, ConfiguracoesVoltamDoArquivoEAPreviaAcompanhaAMarca) {
    // Holds the configuration of every preview asked for. It is declared before both windows
    // because their preview functions write to it by reference, so it has to outlive them.
    std::vector<Config> previas_pedidas;
    const auto gravar_previas = [&](JanelaRapida& r) {
        r.mesa.operacoes.previa = [&](const Config& c, const BookPlan& p, int, const Progresso&,
                                      const Cancelar&) {
            previas_pedidas.push_back(c);
            return previa_falsa(p);
        };
    };
    JanelaRapida r;
    gravar_previas(r);
    r.ate_a_previa();
    ui::WorkflowSidebar& barra = *r.janela.sidebar;
    // The folder's date line is completed as the command line completes it.
    EXPECT_EQ(barra.date_edit->text().size(), 10);

    barra.date_edit->setText(QStringLiteral("12.10.2025"));
    barra.call_edit->setText(QStringLiteral("Marque até 30 fotos"));
    barra.note_edit->setText(QStringLiteral("ANOTE OS CÓDIGOS"));
    // Typed text does not reach the project at once, which identity_pending() reports. Waiting for
    // the desk alone could end before the edit had been sent.
    ASSERT_TRUE(esperar([&] { return !barra.identity_pending() && livre_e_pronta(r.mesa); }));
    barra.watermark_slider->setValue(45);
    // The slider is delayed in the same way and has its own pending check.
    ASSERT_TRUE(esperar([&] { return !barra.opacity_pending() && livre_e_pronta(r.mesa); }));
    const std::size_t previas = previas_pedidas.size();
    // The slider counts in hundredths: 45 is an opacity of 0.45.
    EXPECT_DOUBLE_EQ(previas_pedidas.back().marca_opacidade, 0.45);
    EXPECT_EQ(previas_pedidas.back().chamada, "Marque até 30 fotos");
    EXPECT_EQ(previas_pedidas.back().subtitulo, "12.10.2025");

    // Looks the entry up by the value it stands for, so the test does not depend on the order of
    // the list.
    barra.quality_combo->setCurrentIndex(
        barra.quality_combo->findData(static_cast<int>(NivelQualidade::alta)));
    barra.subfolders_check->setChecked(true);
    barra.bleed_spin->setValue(3.0);
    // Time for a preview to start if one of the three changes asked for it by mistake.
    QTest::qWait(50);
    EXPECT_EQ(previas_pedidas.size(), previas);
    EXPECT_TRUE(r.mesa.preview_ready());

    const ConfigCampos& campos = r.mesa.project_state()->config;
    // The settings that started no preview must still have reached the project, since it is the
    // project that gets saved.
    EXPECT_EQ(campos.nota_capa, "ANOTE OS CÓDIGOS");
    EXPECT_EQ(campos.qualidade, NivelQualidade::alta);
    EXPECT_TRUE(campos.recursivo);
    EXPECT_DOUBLE_EQ(campos.sangria_mm, 3.0);
    const QString arquivo = q((r.lugar / "album.tessela.json").string());
    ASSERT_TRUE(r.mesa.save_project(arquivo));

    // A second window that received none of the edits, so the values checked below can come only
    // from the file.
    JanelaRapida outra;
    // Set before the project opens, because opening it already asks for a preview.
    gravar_previas(outra);
    outra.mesa.open_project(arquivo);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(outra.mesa); }));
    const ui::WorkflowSidebar& lida = *outra.janela.sidebar;
    EXPECT_EQ(lida.date_edit->text(), QStringLiteral("12.10.2025"));
    EXPECT_EQ(lida.call_edit->text(), QStringLiteral("Marque até 30 fotos"));
    EXPECT_EQ(lida.note_edit->text(), QStringLiteral("ANOTE OS CÓDIGOS"));
    EXPECT_EQ(lida.watermark_slider->value(), 45);
    EXPECT_EQ(lida.watermark_value->text(), QStringLiteral("45 %"));
    EXPECT_EQ(lida.quality_value(), NivelQualidade::alta);
    EXPECT_TRUE(lida.subfolders_check->isChecked());
    EXPECT_DOUBLE_EQ(lida.bleed_spin->value(), 3.0);
    // The reopened project must render with the saved opacity, not just show it on the slider.
    EXPECT_DOUBLE_EQ(previas_pedidas.back().marca_opacidade, 0.45);
    EXPECT_FALSE(outra.mesa.modificado());  // showing the settings changes nothing
}

TEST(EdicoesSaida, MarcaDoFotolivroNaoPedePrevia) {
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.mode_selected(Modo::fotolivro);
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    const int previas = r.previas;
    // The photobook carries no watermark, so a new opacity is stored but leaves the preview valid.
    r.mesa.set_watermark_opacity(0.5);
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.marca_opacidade, 0.5);
    EXPECT_TRUE(r.mesa.preview_ready());
    r.mesa.set_watermark_opacity(7.0);  // held to 0..1
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.marca_opacidade, 1.0);
    r.mesa.set_bleed(9.0);  // held to the widest offered
    EXPECT_DOUBLE_EQ(r.mesa.project_state()->config.sangria_mm, SANGRIA_MAXIMA_MM);
    // Leaves time for a preview wrongly asked for by any of the three calls to start and be
    // counted.
    QTest::qWait(20);
    EXPECT_EQ(r.previas, previas);
}

// The contact sheet needs only the folder: the photographs per page asked for
// stay with the folder's configuration and then with its project.
TEST(FolhaDeContato, DaPastaComAsFotosPorPaginaGuardadas) {
    MesaRapida r;
    // Stays empty until the sheet is requested, so the test can tell a request that was not made
    // from one with wrong values.
    std::optional<Config> pedida;
    r.mesa.operacoes.folha = [&](const Config& c, const Progresso& p, const Cancelar&) {
        pedida = c;
        p(3, 11, "Preparando fotos… 3 de 11");
        // Gives back the path it was asked for, which the desk must then report as its last
        // export.
        return Resultado{.saida = c.saida, .fotos = 11, .paginas = 1};
    };
    r.mesa.select_folder(demo());
    const QString destino = q((r.lugar / "folha.pdf").string());
    // The scripted answer to the options question: the destination and 12 photographs per page.
    r.roteiro.folhas = {{destino, 12}};
    r.mesa.export_contact_sheet_dialog();
    // The question offers the number in force, 4 before any choice has been made.
    EXPECT_EQ(r.roteiro.perguntas.last(), QStringLiteral("opcoes_da_folha 4"));
    EXPECT_EQ(r.roteiro.sugestoes.last(),
              demo() + QStringLiteral("/ensaio-demo - folha de contato.pdf"));
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    // Must hold before the checks below read through the optional.
    ASSERT_TRUE(pedida);
    EXPECT_EQ(pedida->por_pagina, 12);
    EXPECT_EQ(q(pedida->saida), destino);
    EXPECT_EQ(q(pedida->pasta), demo());
    // The contact sheet is asked for with both the watermark and the codes.
    EXPECT_TRUE(pedida->marca_dagua && pedida->mostrar_codigos);
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("success"));
    EXPECT_EQ(r.mesa.last_export_path(), destino);

    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
    // The 12 was chosen when there was only a folder. The analysis creates the project afterwards
    // and must take the number along.
    EXPECT_EQ(r.mesa.project_state()->config.por_pagina, 12);
    r.mesa.export_contact_sheet_dialog();
    EXPECT_EQ(r.roteiro.perguntas.last(), QStringLiteral("opcoes_da_folha 12"));
}

// The counts come with the engine's messages; the time left appears once the
// first photographs have set a pace.
TEST(Progresso, ContagemETempoRestante) {
    MesaRapida r;
    // Keeps the analysis from ending after its fifth message, so that the count of five texts
    // stays put while the test looks at them.
    std::atomic<bool> continuar{false};
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar&) {
        for (int i = 1; i <= 5; ++i) {
            p(i, 24,
              "Analisando IMG_" + std::to_string(i) + " · " + std::to_string(i) + " de 24 fotos");
            // Sets a steady pace. The fifth message comes after about 4 × 0.6 = 2.4 s and leaves
            // 19 of the 24 photographs to go.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        }
        while (!continuar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return teste::analise_demo();
    };
    QStringList textos;
    // With the desk as its context the lambda runs in the desk's thread, so the list is not
    // written from the thread doing the analysis.
    QObject::connect(&r.mesa, &ui::ControladorMesa::progresso, &r.mesa,
                     [&](int, const QString& texto) { textos << texto; });
    r.mesa.select_folder(demo());
    r.mesa.request_analysis();
    ASSERT_TRUE(esperar([&] { return textos.size() == 5; }));
    // The first message has nothing before it to measure a pace by, so it arrives exactly as the
    // engine wrote it.
    EXPECT_EQ(textos.front(), QStringLiteral("Analisando IMG_1 · 1 de 24 fotos"));
    EXPECT_TRUE(
        textos.back().startsWith(QStringLiteral("Analisando IMG_5 · 5 de 24 fotos · cerca de ")))
        << textos.back().toStdString();
    // Only the start and the end of the estimate are checked, as the time itself depends on how
    // fast the machine runs.
    EXPECT_TRUE(textos.back().endsWith(QStringLiteral("restantes"))) << textos.back().toStdString();
    EXPECT_EQ(r.mesa.status_message(), textos.back());
    // The analysis must be let go and waited for before the test returns, because its function
    // refers to continuar, a local variable.
    continuar = true;
    ASSERT_TRUE(esperar([&] { return livre_e_pronta(r.mesa); }));
}

}  // namespace
}  // namespace orvela
