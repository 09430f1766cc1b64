// Editing the book from the grid (menus, keys, the large view) and the history:
// every edit undone and redone through the window's own shortcuts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/ui/arrastar.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/vista_ampliada.hpp"
#include "tests/ui/filhos.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace orvela::teste {
namespace {

QString q(const std::string& texto) { return QString::fromStdString(texto); }
QString codigo(const std::string& id) { return q(std::filesystem::path(id).stem().string()); }

// Uses the action called `texto` of a card's context menu (in its submenu
// `submenu`, when given).
void acionar(ui::PreviewGrid& grade, int pagina, const QString& foto, const QString& texto,
             const QString& submenu = {}) {
    std::unique_ptr<QMenu> menu(grade.menu_de_contexto(pagina, foto));
    QMenu* onde = menu.get();
    if (!submenu.isEmpty()) {
        onde = nullptr;
        for (QAction* acao : menu->actions())
            if (acao->text() == submenu && acao->menu()) onde = acao->menu();
        ASSERT_NE(onde, nullptr) << submenu.toStdString();
        ASSERT_TRUE(onde->isEnabled());
    }
    for (QAction* acao : onde->actions()) {
        if (acao->text() != texto) continue;
        ASSERT_TRUE(acao->isEnabled()) << texto.toStdString();
        acao->trigger();
        return;
    }
    FAIL() << "sem a ação " << texto.toStdString();
}

// Drops `dados` on the card of `pagina`, over photograph `alvo` (or the page's
// middle), as the pointer would: entering, then letting go.
void soltar(ui::PreviewGrid& grade, int pagina, const QString& alvo,
            std::unique_ptr<QMimeData> dados) {
    ASSERT_NE(dados, nullptr);
    grade.selecionar(pagina);  // scrolled into view
    ui::LazyPageThumbnail* cartao = grade.card(pagina);
    ASSERT_TRUE(
        esperar([&] { return cartao->is_materialized() && !cartao->pixmap().isNull(); }, 5000));
    const QPoint ponto =
        alvo.isEmpty() ? cartao->image_rect().center() : cartao->area_da_foto(alvo).center();
    const Qt::DropActions acoes = Qt::CopyAction | Qt::MoveAction;
    // Entering by the card's corner, on no photograph: the card must still take the
    // drag, or the moves onto the photograph would never reach it.
    QDragEnterEvent entra(QPoint(2, 2), acoes, dados.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cartao, &entra);
    ASSERT_TRUE(entra.isAccepted());
    QDragMoveEvent move(ponto, acoes, dados.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cartao, &move);
    ASSERT_TRUE(move.isAccepted());
    EXPECT_NE(cartao->alvo(), ui::LazyPageThumbnail::Alvo::nenhum);  // outlined where it lands
    QDropEvent solta(QPointF(ponto), acoes, dados.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cartao, &solta);
    EXPECT_TRUE(solta.isAccepted());
    EXPECT_EQ(solta.dropAction(), Qt::CopyAction);  // the strip keeps its row
    EXPECT_EQ(cartao->alvo(), ui::LazyPageThumbnail::Alvo::nenhum);
}

// The row of the strip showing photograph `id`.

const PagePlan& pagina_com_varias(const BookPlan& plano) {
    const auto it = std::find_if(plano.pages.begin(), plano.pages.end(),
                                 [](const PagePlan& p) { return p.photo_ids.size() > 1; });
    EXPECT_NE(it, plano.pages.end());
    return *it;
}

// Every kind of edit, made as the photographer makes it, changes the plan and
// names itself in the undo action; Ctrl+Z gives back exactly the plan before it
// and Ctrl+Shift+Z exactly the plan after it.
TEST(HistoricoDaMesa, CadaEdicaoDesfeitaERefeitaPelosAtalhos) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    ui::ControladorMesa& mesa = r.mesa;
    const auto plano = [&]() -> const BookPlan& { return mesa.project_state()->plan; };

    struct Passo {
        std::function<QString()> fazer;  // returns the undo action's text
    };
    QString removida;
    const std::vector<std::pair<const char*, Passo>> passos{
        {"remover uma foto pelo menu", {[&] {
             const PagePlan& pagina = pagina_com_varias(plano());
             removida = q(pagina.photo_ids.back());
             acionar(grade, pagina.number, removida, QStringLiteral("Remover do livro"));
             return QStringLiteral("Desfazer: remover %1").arg(codigo(removida.toStdString()));
         }}},
        {"excluir uma página pelo menu", {[&] {
             acionar(grade, 2, {}, QStringLiteral("Excluir página"));
             return QStringLiteral("Desfazer: excluir a página 2");
         }}},
        {"mover a primeira página para a última posição", {[&] {
             const int ultima = static_cast<int>(plano().pages.size());
             r.roteiro.destinos_de_pagina = {ultima};
             acionar(grade, 1, {}, QStringLiteral("Mover para…"));
             return QStringLiteral("Desfazer: mover a página 1 para a posição %1").arg(ultima);
         }}},
        {"Alt+← leva a página selecionada uma posição antes", {[&] {
             grade.selecionar(3);
             grade.setFocus();
             QTest::keyClick(&grade, Qt::Key_Left, Qt::AltModifier);
             return QStringLiteral("Desfazer: mover a página 3 para a posição 2");
         }}},
        {"substituir uma foto por uma fora do livro, pelo menu", {[&] {
             const std::string antiga = plano().pages.front().photo_ids.front();
             EXPECT_TRUE(mesa.fotos_fora_do_livro().contains(removida));
             acionar(grade, 1, q(antiga), codigo(removida.toStdString()),
                     QStringLiteral("Substituir por"));
             return QStringLiteral("Desfazer: substituir %1 por %2")
                 .arg(codigo(antiga), codigo(removida.toStdString()));
         }}},
        {"trocar fotos de páginas diferentes", {[&] {
             const std::string a = plano().pages.front().photo_ids.front();
             const std::string b = plano().pages.back().photo_ids.front();
             EXPECT_TRUE(mesa.trocar_fotos(q(a), q(b)));
             return QStringLiteral("Desfazer: trocar %1 e %2").arg(codigo(a), codigo(b));
         }}},
        {"arrastar uma foto fora do livro, da faixa, sobre uma foto de página", {[&] {
             ui::FaixaDeFotos& faixa = *r.janela.faixa();
             const QString fora = mesa.fotos_fora_do_livro().front();
             const std::string antiga = plano().pages.back().photo_ids.front();
             soltar(grade, plano().pages.back().number, q(antiga),
                    std::unique_ptr<QMimeData>(faixa.dados_para_arrastar(fora)));
             return QStringLiteral("Desfazer: substituir %1 por %2")
                 .arg(codigo(antiga), codigo(fora.toStdString()));
         }}},
        {"arrastar uma foto sobre a de outra página troca as duas", {[&] {
             const std::string a = plano().pages.front().photo_ids.front();
             const std::string b = pagina_com_varias(plano()).photo_ids.back();
             soltar(grade, pagina_com_varias(plano()).number, q(b),
                    std::unique_ptr<QMimeData>(ui::dados_da_foto(q(a))));
             return QStringLiteral("Desfazer: trocar %1 e %2").arg(codigo(a), codigo(b));
         }}},
        {"arrastar a primeira página sobre a terceira", {[&] {
             soltar(grade, 3, {}, std::unique_ptr<QMimeData>(ui::dados_da_pagina(1)));
             return QStringLiteral("Desfazer: mover a página 1 para a posição 3");
         }}},
        {"Adicionar página com uma foto escolhida na faixa, depois da página selecionada", {[&] {
             ui::FaixaDeFotos& faixa = *r.janela.faixa();
             const QString fora = mesa.fotos_fora_do_livro().front();
             grade.selecionar(2);
             faixa.selecionar_fotos({fora});
             EXPECT_TRUE(faixa.leitura().adicionar_pagina);
             faixa.pedir_adicao_de_pagina();
             EXPECT_EQ(plano().pages[2].photo_ids, std::vector<std::string>{fora.toStdString()});
             return QStringLiteral("Desfazer: adicionar uma página");
         }}},
        {"R pede outra diagramação da página selecionada", {[&] {
             const int pagina = *mesa.page_alternatives().begin();
             grade.selecionar(pagina);
             grade.setFocus();
             QTest::keyClick(&grade, Qt::Key_R);
             return QStringLiteral("Desfazer: nova diagramação da página %1").arg(pagina);
         }}},
    };

    for (const auto& [nome, passo] : passos) {
        SCOPED_TRACE(nome);
        const BookPlan antes = plano();
        const QString texto = passo.fazer();
        ASSERT_TRUE(pronta(mesa));
        const BookPlan depois = plano();
        ASSERT_NE(depois, antes);
        EXPECT_EQ(r.janela.menus()->desfazer->text(), texto);
        EXPECT_EQ(grade.plan(), depois);  // the grid shows the edited plan

        QTest::keyClick(&r.janela, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(pronta(mesa));
        EXPECT_EQ(plano(), antes);
        EXPECT_EQ(grade.plan(), antes);
        EXPECT_EQ(r.janela.menus()->refazer->text(),
                  QStringLiteral("Refazer:") + texto.mid(texto.indexOf(' ')));

        QTest::keyClick(&r.janela, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(pronta(mesa));
        EXPECT_EQ(plano(), depois);
        EXPECT_FALSE(r.janela.menus()->refazer->isEnabled());
    }

    // All the way back to the analysed plan, and nothing further.
    while (r.janela.menus()->desfazer->isEnabled()) {
        QTest::keyClick(&r.janela, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(pronta(mesa));
    }
    EXPECT_EQ(mesa.historico()->index(), 0);
    EXPECT_EQ(r.janela.menus()->desfazer->text(), QStringLiteral("Desfazer"));
}

// Typing a field reaches the project after each pause of its debounce: the
// keystrokes of one field are one step, another field or another edit a new one.
TEST(HistoricoDaMesa, DigitarUmCampoEUmPassoSo) {
    MesaRapida r;
    r.ate_a_previa();
    const ProjectState antes = *r.mesa.project_state();
    for (const char* titulo : {"A", "Ana", "Ana e João"})
        r.mesa.set_cover_identity({{QStringLiteral("titulo"), QString::fromUtf8(titulo)}}, false);
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "Ana e João");
    EXPECT_EQ(r.mesa.historico()->count(), 1);
    r.mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana e João")},
                               {QStringLiteral("estudio"), QStringLiteral("Luz")}},
                              false);
    r.mesa.set_watermark_opacity(0.3);
    r.mesa.set_watermark_opacity(0.4);
    EXPECT_EQ(r.mesa.historico()->count(), 3);  // title, studio, watermark

    ASSERT_TRUE(pronta(r.mesa));
    for (int i = 0; i < 3; ++i) {
        r.mesa.desfazer();
        ASSERT_TRUE(pronta(r.mesa));
    }
    EXPECT_EQ(r.mesa.project_state()->config, antes.config);
    r.mesa.refazer();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.project_state()->config.titulo, "Ana e João");
    EXPECT_EQ(r.mesa.project_state()->config.estudio, antes.config.estudio);
}

// An edit the engine refuses changes nothing and leaves no step; the history
// starts again with a new analysis; undo waits while other work runs.
TEST(HistoricoDaMesa, RecusaNovaAnaliseETrabalhoEmAndamento) {
    MesaRapida r;
    r.ate_a_previa();
    const BookPlan antes = r.mesa.project_state()->plan;
    const std::string fora = (pasta_amostras() / "IMG_9999.JPG").string();
    EXPECT_FALSE(r.mesa.remover_foto(q(fora)));
    EXPECT_EQ(r.mesa.status_kind(), QStringLiteral("error"));
    EXPECT_EQ(r.mesa.project_state()->plan, antes);
    EXPECT_EQ(r.mesa.historico()->count(), 0);

    ASSERT_TRUE(r.mesa.excluir_pagina(1));
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_TRUE(r.mesa.acoes().desfazer);

    Trava trava;
    r.mesa.operacoes.analise = [&](const Config&, const Progresso& p, const Cancelar& c) {
        trava.segurar(p, c);
        return analise_demo();
    };
    r.roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    r.mesa.request_analysis();
    ASSERT_TRUE(r.mesa.is_busy());
    EXPECT_FALSE(r.mesa.acoes().desfazer);
    EXPECT_FALSE(r.mesa.acoes().editar_plano);
    const BookPlan editado = r.mesa.project_state()->plan;
    r.mesa.desfazer();
    EXPECT_FALSE(r.mesa.excluir_pagina(1));
    EXPECT_EQ(r.mesa.project_state()->plan, editado);
    trava.liberada = true;
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.historico()->count(), 0);
    EXPECT_FALSE(r.mesa.acoes().desfazer);
}

// Undoing a change of the pages' appearance shows pages drawn again, never the
// grid's images of the other appearance.
TEST(HistoricoDaMesa, DesfazerAAparenciaRenovaAsImagensDaGrade) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    r.mesa.set_page_appearance(FundoPaginas::preto, true);
    ASSERT_TRUE(pronta(r.mesa));
    QSignalSpy invalidas(&r.mesa, &ui::ControladorMesa::paginas_invalidas);
    r.mesa.desfazer();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(invalidas.count(), 1);
    EXPECT_EQ(r.mesa.project_state()->config.fundo_paginas, FundoPaginas::branco);
    EXPECT_EQ(r.janela.menus()->refazer->text(), QStringLiteral("Refazer: aparência das páginas"));
}

// The keyboard in the grid: arrows move the selection, Enter opens the large
// view, ←/→ walk it, Esc closes it on the page it showed; Delete asks first.
TEST(GradeDoLivro, TecladoVistaAmpliadaEExclusaoConfirmada) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    const int paginas = static_cast<int>(r.mesa.project_state()->plan.pages.size());

    QTest::mouseClick(grade.card(1), Qt::LeftButton, {},
                      grade.card(1)->rect().bottomLeft() + QPoint(12, -6));
    EXPECT_EQ(grade.pagina_selecionada(), 1);
    EXPECT_TRUE(grade.card(1)->selecionado());
    EXPECT_EQ(QApplication::focusWidget(), &grade);
    QTest::keyClick(&grade, Qt::Key_Right);
    EXPECT_EQ(grade.pagina_selecionada(), 2);
    QTest::keyClick(&grade, Qt::Key_Down);
    EXPECT_EQ(grade.pagina_selecionada(), std::min(paginas, 2 + grade.laid_out_columns()));
    QTest::keyClick(&grade, Qt::Key_Home);
    EXPECT_EQ(grade.pagina_selecionada(), 0);  // the cover
    QTest::keyClick(&grade, Qt::Key_Left);
    EXPECT_EQ(grade.pagina_selecionada(), 0);

    QTest::keyClick(&grade, Qt::Key_Right);
    QTest::keyClick(&grade, Qt::Key_Return);
    ui::VistaAmpliada* vista = grade.vista_ampliada();
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->page_number(), 1);
    EXPECT_EQ(vista->geometry(), r.janela.rect());
    EXPECT_EQ(vista->legenda(), QStringLiteral("Página 1 de %1").arg(paginas));
    QTest::keyClick(vista, Qt::Key_Right);
    QTest::keyClick(vista, Qt::Key_Right);
    EXPECT_EQ(vista->page_number(), 3);
    QTest::keyClick(vista, Qt::Key_Left);
    QTest::keyClick(vista, Qt::Key_Escape);
    EXPECT_EQ(grade.vista_ampliada(), nullptr);
    EXPECT_EQ(grade.pagina_selecionada(), 2);

    // A double click opens it too; a click closes it.
    QTest::mouseDClick(grade.card(4), Qt::LeftButton);
    ASSERT_NE(grade.vista_ampliada(), nullptr);
    EXPECT_EQ(grade.vista_ampliada()->page_number(), 4);
    QTest::mouseClick(grade.vista_ampliada(), Qt::LeftButton);
    EXPECT_EQ(grade.vista_ampliada(), nullptr);

    // Delete: "no" keeps the page, "yes" takes it out.
    grade.selecionar(2);
    grade.setFocus();
    const BookPlan antes = r.mesa.project_state()->plan;
    r.roteiro.confirmacoes = {false};
    QTest::keyClick(&grade, Qt::Key_Delete);
    EXPECT_EQ(r.roteiro.exclusoes_perguntadas, QStringList{QStringLiteral("a página 2")});
    EXPECT_EQ(r.mesa.project_state()->plan, antes);
    r.roteiro.confirmacoes = {true};
    QTest::keyClick(&grade, Qt::Key_Delete);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.project_state()->plan.pages.size(), antes.pages.size() - 1);
    EXPECT_EQ(grade.pagina_selecionada(), 2);  // the page that took its place

    // A photograph chosen on its card is what Delete names.
    const PagePlan& pagina = pagina_com_varias(r.mesa.project_state()->plan);
    const std::string foto = pagina.photo_ids.front();
    grade.selecionar(pagina.number, q(foto));
    r.roteiro.confirmacoes = {true};
    QTest::keyClick(&grade, Qt::Key_Delete);
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.roteiro.exclusoes_perguntadas.back(), codigo(foto));
    EXPECT_EQ(pagina_da_foto(r.mesa.project_state()->plan, foto), 0);
}

// Pointing at a photograph on a card finds it by its slot on the page.
// The strip lists every photograph of the session with the page that holds it or
// "fora do livro", can show only the latter, and offers "Adicionar página" only
// for one, two or four of those.
TEST(FaixaDaSessao, MarcasFiltroEEscolhaParaNovaPagina) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ui::FaixaDeFotos& faixa = *r.janela.faixa();
    const ProjectState& estado = *r.mesa.project_state();
    ASSERT_EQ(faixa.leitura().visiveis.size(), static_cast<int>(estado.photo_paths.size()));
    const auto marca = [&](const QString& id) {
        const auto l = faixa.leitura();
        return l.linhas.value(l.visiveis.indexOf(id));
    };
    const PagePlan& pagina = pagina_com_varias(estado.plan);
    const QString removida = q(pagina.photo_ids.back());
    const QString usada = q(pagina.photo_ids.front());
    EXPECT_EQ(marca(removida), QStringLiteral("página %1").arg(pagina.number));
    ASSERT_TRUE(r.mesa.remover_foto(removida));
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(marca(removida), QStringLiteral("fora do livro"));
    EXPECT_EQ(faixa.leitura().resumo,
              QStringLiteral("%1 fotos · 1 fora do livro").arg(estado.photo_paths.size()));

    const auto escolher = [&](const QStringList& ids) {
        faixa.selecionar_fotos(ids);
        return faixa.leitura().adicionar_pagina;
    };
    EXPECT_TRUE(escolher({removida}));
    EXPECT_FALSE(escolher({usada}));
    EXPECT_FALSE(escolher({removida, usada}));

    faixa.set_filtro(ui::FaixaDeFotos::Filtro::fora_do_livro);
    EXPECT_EQ(faixa.leitura().visiveis, QStringList{removida});
    // A used photograph chosen before the filter hid it is not chosen any more.
    EXPECT_EQ(faixa.escolhidas(), QStringList{removida});
    EXPECT_TRUE(faixa.leitura().adicionar_pagina);

    // Exibir → Fotos da sessão hides the strip and shows it again.
    ASSERT_TRUE(faixa.isVisible());
    QTest::keyClick(&r.janela, Qt::Key_F9);
    EXPECT_FALSE(faixa.isVisible());
    QTest::keyClick(&r.janela, Qt::Key_F9);
    EXPECT_TRUE(faixa.isVisible());
}

// A project opened from its file has no analysis: the proportions of its
// photographs come from the files, the formats the image library cannot read
// (WebP) included, so an edit of their page is made, not refused or fatal.
TEST(HistoricoDaMesa, ProjetoAbertoEditaAPaginaDeUmaWebP) {
    PastaTemporaria lugar;
    const QString projeto = q(lugar / "ensaio.tessela.json");
    std::string webp;
    {
        JanelaRapida r;
        r.ate_a_previa();
        for (const std::string& id : r.mesa.project_state()->photo_paths)
            if (std::filesystem::path(id).extension() == ".WEBP") webp = id;
        ASSERT_FALSE(webp.empty());
        ASSERT_TRUE(r.mesa.save_project(projeto));
    }
    JanelaRapida r;
    ativar(r.janela);
    r.mesa.open_project(projeto);
    ASSERT_TRUE(pronta(r.mesa));
    const BookPlan& plano = r.mesa.project_state()->plan;
    const int pagina = pagina_da_foto(plano, webp);
    ASSERT_GT(pagina, 0);
    const auto& ids = plano.pages[static_cast<std::size_t>(pagina - 1)].photo_ids;
    // Another photograph of its page leaves, or the WebP itself when it is alone.
    const std::string sai =
        ids.size() > 1 ? (ids.front() == webp ? ids.back() : ids.front()) : webp;
    EXPECT_TRUE(r.mesa.remover_foto(q(sai))) << r.mesa.status_message().toStdString();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(pagina_da_foto(r.mesa.project_state()->plan, sai), 0);
}

TEST(GradeDoLivro, FotoSobOPonteiro) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    const PagePlan& pagina = pagina_com_varias(r.mesa.project_state()->plan);
    grade.selecionar(pagina.number);  // scrolled into view
    ui::LazyPageThumbnail* cartao = grade.card(pagina.number);
    ASSERT_TRUE(esperar([&] { return cartao->is_materialized(); }, 5000));
    // Where the book draws each photograph (fitted to the page's proportions), as
    // the engine lays the page out, mapped onto the card's image.
    const ProjectState& estado = *r.mesa.project_state();
    const AjusteDoLivro ajuste = ajuste_do_livro(estado.config.to_motor_config(), estado.plan.mode);
    ASSERT_EQ(ajuste.modo, ModoDiagramacao::ajustada);
    std::vector<double> razoes;
    const ProporcoesFotos medidas = r.mesa.proporcoes_da_sessao();
    for (const std::string& id : pagina.photo_ids) razoes.push_back(medidas.at(id));
    const std::vector<Slot> lugares =
        diagramar_pagina(template_por_id(pagina.template_id), estado.plan.mode, razoes, ajuste);
    const QRect imagem = cartao->image_rect();
    const QSizeF desenhada = cartao->pixmap().deviceIndependentSize();
    const QPointF canto(imagem.x() + (imagem.width() - static_cast<int>(desenhada.width())) / 2,
                        imagem.y() + (imagem.height() - static_cast<int>(desenhada.height())) / 2);
    for (std::size_t i = 0; i < pagina.photo_ids.size(); ++i) {
        const std::string& id = pagina.photo_ids[i];
        const Rect& r_pt = lugares[i].rect;
        const QPoint centro =
            (canto +
             QPointF((r_pt.x() + r_pt.width() / 2) / ajuste.area.largura * desenhada.width(),
                     (r_pt.y() + r_pt.height() / 2) / ajuste.area.altura * desenhada.height()))
                .toPoint();
        EXPECT_EQ(cartao->foto_em(centro), q(id)) << i;
        const QRect area = cartao->area_da_foto(q(id));
        ASSERT_FALSE(area.isEmpty());
        EXPECT_EQ(cartao->foto_em(area.center()), q(id));
        QTest::mouseClick(cartao, Qt::LeftButton, {}, area.center());
        EXPECT_EQ(grade.foto_selecionada(), q(id));
    }
    EXPECT_EQ(cartao->foto_em(QPoint(2, 2)), QString());
}

}  // namespace
}  // namespace orvela::teste
