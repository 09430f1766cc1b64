// The session's photographs on the desk: marks given from the keyboard and the
// menus (one step of the history each, no page rendered again), where they start
// (the catalogue), that they are saved and written to the sidecars; the strip as a
// browser (its menu, keys, filters, order, size, tooltips and the selection it
// shares with the book); the photo view and the large view.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <memory>

#include "orvela/fotos/catalogo.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/vista_ampliada.hpp"
#include "orvela/ui/vista_foto.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace orvela::teste {
namespace {

namespace fs = std::filesystem;
using ui::FaixaDeFotos;

QString q(const std::string& texto) { return QString::fromStdString(texto); }
QString codigo(const QString& id) { return q(fs::path(id.toStdString()).stem().string()); }

QListWidget* lista_da_faixa(ui::MainWindow& janela) {
    return janela.faixa()->findChild<QListWidget*>(QStringLiteral("photoStripList"));
}

MarcasFoto marcas(ui::ControladorMesa& mesa, const QString& id) { return mesa.marcas_da_foto(id); }

// The action of a menu (or of its submenu) whose text starts with `texto`.
QAction* acao(QMenu* menu, const QString& texto, const QString& submenu = {}) {
    if (!submenu.isEmpty()) {
        for (QAction* a : menu->actions())
            if (a->text() == submenu && a->menu()) return acao(a->menu(), texto);
        return nullptr;
    }
    for (QAction* a : menu->actions())
        if (a->text().startsWith(texto)) return a;
    return nullptr;
}

TEST(MarcasDaMesa, TeclasDaFaixaEDaGradeMarcamUmPassoCadaSemNovaPrevia) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    const BookPlan& plano = r.mesa.project_state()->plan;
    const QString a = q(plano.pages.front().photo_ids.front());
    const QString b = q(plano.pages.back().photo_ids.front());
    QListWidget* lista = lista_da_faixa(r.janela);
    ASSERT_NE(lista, nullptr);
    const int previas = r.previas;

    // In the strip: the photographs chosen there.
    r.janela.faixa()->selecionar_fotos({a});
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_P);
    EXPECT_EQ(marcas(r.mesa, a).bandeira, Bandeira::escolhida);
    EXPECT_EQ(r.mesa.acoes().texto_desfazer,
              QStringLiteral("Desfazer: marcar %1: escolhida").arg(codigo(a)));
    QTest::keyClick(lista, Qt::Key_3);
    QTest::keyClick(lista, Qt::Key_7);
    EXPECT_EQ(marcas(r.mesa, a), (MarcasFoto{Bandeira::escolhida, 3, RotuloCor::amarelo}));
    QTest::keyClick(lista, Qt::Key_P);  // the same flag again takes it off
    EXPECT_EQ(marcas(r.mesa, a).bandeira, Bandeira::nenhuma);
    EXPECT_TRUE(r.mesa.modificado());

    // In the book: the photograph selected on its card.
    r.janela.preview_grid()->selecionar(plano.pages.back().number, b);
    r.janela.preview_grid()->setFocus();
    QTest::keyClick(r.janela.preview_grid(), Qt::Key_X);
    EXPECT_EQ(marcas(r.mesa, b).bandeira, Bandeira::rejeitada);
    EXPECT_EQ(r.previas, previas);  // marks render no page
    EXPECT_TRUE(r.mesa.preview_ready());

    // Each key one step: undone one by one, without a preview either.
    r.mesa.desfazer();
    EXPECT_EQ(marcas(r.mesa, b).bandeira, Bandeira::nenhuma);
    r.mesa.desfazer();
    EXPECT_EQ(marcas(r.mesa, a).bandeira, Bandeira::escolhida);
    r.mesa.refazer();
    EXPECT_EQ(marcas(r.mesa, a).bandeira, Bandeira::nenhuma);
    EXPECT_EQ(r.previas, previas);
    EXPECT_TRUE(r.mesa.preview_ready());

    // The filters of the strip follow the marks.
    r.mesa.marcar({b}, Bandeira::rejeitada);
    r.janela.faixa()->set_filtro(FaixaDeFotos::Filtro::marcadas);
    EXPECT_EQ(r.janela.faixa()->leitura().visiveis, QStringList{a});
    r.janela.faixa()->set_filtro(FaixaDeFotos::Filtro::rejeitadas);
    EXPECT_EQ(r.janela.faixa()->leitura().visiveis, QStringList{b});
}

TEST(MarcasDaMesa, ComecamPeloCatalogoESaoSalvasNoProjeto) {
    MesaRapida r;
    r.mesa.select_folder(demo());
    std::vector<PhotoInfo> fotos = analise_demo().photos;
    fotos[0].avaliacao = 4;
    fotos[0].rotulo_cor = "Blue";
    fotos[1].escolhida = true;
    r.mesa.apply_analysis_result(analise_demo().plan, fotos);
    const QString a = q(fotos[0].id), b = q(fotos[1].id);
    EXPECT_EQ(marcas(r.mesa, a), (MarcasFoto{Bandeira::nenhuma, 4, RotuloCor::azul}));
    EXPECT_EQ(marcas(r.mesa, b).bandeira, Bandeira::escolhida);
    // the analysis cannot be undone: nor are its starting marks
    EXPECT_FALSE(r.mesa.acoes().desfazer);

    r.mesa.apply_preview_ready(previa_falsa(r.mesa.project_state()->plan));
    ASSERT_TRUE(r.mesa.marcar({b}, Estrelas{2}));
    PastaTemporaria pasta;
    const QString arquivo = q((pasta / "marcas.tessela.json").string());
    ASSERT_TRUE(r.mesa.save_project(arquivo));
    const ProjectState salvo = *r.mesa.project_state();

    MesaRapida outra;
    outra.mesa.open_project(arquivo);
    ASSERT_TRUE(outra.mesa.project_state().has_value());
    EXPECT_EQ(outra.mesa.project_state()->marcas, salvo.marcas);
    EXPECT_EQ(marcas(outra.mesa, b), (MarcasFoto{Bandeira::escolhida, 2, RotuloCor::nenhum}));
}

TEST(MarcasDaMesa, GravadasNosXmpDaSessao) {
    // A session of its own: the sidecars are written beside the photographs.
    PastaTemporaria sessao;
    int n = 0;
    for (const auto& entrada : fs::directory_iterator(pasta_amostras())) {
        const std::string ext = entrada.path().extension().string();
        if ((ext == ".JPG" || ext == ".jpg") && n < 3) {
            fs::copy_file(entrada.path(), sessao / entrada.path().filename());
            ++n;
        }
    }
    ASSERT_EQ(n, 3);
    PastaTemporaria lugar;
    Roteiro roteiro;
    ui::ControladorMesa mesa{nullptr, lugares_em(lugar)};
    mesa.set_interlocutor(&roteiro);
    mesa.operacoes.previa = [](const Config&, const BookPlan& p, int, const Progresso&,
                               const Cancelar&) { return previa_falsa(p); };
    mesa.select_folder(q(sessao.caminho().string()));
    mesa.request_analysis();
    ASSERT_TRUE(pronta(mesa));
    const QString primeira = q(mesa.project_state()->photo_paths.front());
    ASSERT_TRUE(mesa.marcar({primeira}, RotuloCor::verde));
    ASSERT_TRUE(mesa.marcar({primeira}, Estrelas{5}));
    mesa.gravar_marcas_no_catalogo();
    ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    EXPECT_EQ(mesa.status_message(),
              QStringLiteral("Marcas gravadas nos XMP de 1 foto (1 arquivo novo)."));
    const Foto foto{primeira.toStdString(), codigo(primeira).toStdString()};
    EXPECT_EQ(marcas_do_catalogo(ler_catalogo(foto)),
              (MarcasFoto{Bandeira::nenhuma, 5, RotuloCor::verde}));
    // Nothing differs any more: nothing written.
    mesa.gravar_marcas_no_catalogo();
    ASSERT_TRUE(esperar([&] { return !mesa.is_busy(); }));
    EXPECT_EQ(mesa.status_message(),
              QStringLiteral("Os arquivos XMP já tinham as marcas de todas as fotos."));
}

TEST(FaixaNavegavel, MenuTeclasESelecaoComOLivro) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    FaixaDeFotos& faixa = *r.janela.faixa();
    ui::PreviewGrid& grade = *r.janela.preview_grid();
    const auto plano = [&]() -> const BookPlan& { return r.mesa.project_state()->plan; };
    const PagePlan& pagina =
        *std::find_if(plano().pages.begin(), plano().pages.end(),
                      [](const PagePlan& p) { return p.photo_ids.size() > 1; });
    const int numero = pagina.number;
    const QString na_pagina = q(pagina.photo_ids.back());

    // The book's selection selects the photograph in the strip, and back.
    grade.selecionar(numero, na_pagina);
    EXPECT_EQ(faixa.escolhidas(), QStringList{na_pagina});
    const QString outra = q(plano().pages.front().photo_ids.front());
    faixa.selecionar_fotos({outra});
    EXPECT_EQ(grade.pagina_selecionada(), plano().pages.front().number);
    EXPECT_EQ(grade.foto_selecionada(), outra);

    // Delete takes it out of the book, asking first.
    r.roteiro.confirmacoes = {true};
    faixa.selecionar_fotos({na_pagina});
    lista_da_faixa(r.janela)->setFocus();
    QTest::keyClick(lista_da_faixa(r.janela), Qt::Key_Delete);
    EXPECT_EQ(r.roteiro.exclusoes_perguntadas, QStringList{codigo(na_pagina)});
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(pagina_da_foto(plano(), na_pagina.toStdString()), 0);

    // The menu of a photograph out of the book: in place of the one selected in the
    // book, on a page of its own, shown, marked.
    // copied: the marks below install a new project state
    const PagePlan alvo = plano().pages.front();
    grade.selecionar(alvo.number, q(alvo.photo_ids.front()));
    std::unique_ptr<QMenu> menu(faixa.menu_de_contexto(na_pagina));
    EXPECT_FALSE(acao(menu.get(), QStringLiteral("Mostrar no livro"))->isEnabled());
    EXPECT_TRUE(acao(menu.get(), QStringLiteral("Adicionar página"))->isEnabled());
    QAction* marcar = acao(menu.get(), QStringLiteral("Rótulo azul"), QStringLiteral("Marcar"));
    ASSERT_NE(marcar, nullptr);
    marcar->trigger();
    EXPECT_EQ(marcas(r.mesa, na_pagina).rotulo, RotuloCor::azul);
    QAction* substituir = acao(menu.get(), QStringLiteral("No lugar de"),
                               QStringLiteral("Substituir na página selecionada"));
    ASSERT_NE(substituir, nullptr);
    ASSERT_TRUE(substituir->isEnabled());
    const std::string antiga = alvo.photo_ids.front();
    substituir->trigger();
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(plano().pages.front().photo_ids.front(), na_pagina.toStdString());
    EXPECT_EQ(
        r.mesa.acoes().texto_desfazer,
        QStringLiteral("Desfazer: substituir %1 por %2").arg(codigo(q(antiga)), codigo(na_pagina)));

    // "Mostrar no livro" selects its page; "Ver" and a double-click open the photo view.
    menu.reset(faixa.menu_de_contexto(na_pagina));
    grade.selecionar(-1);
    acao(menu.get(), QStringLiteral("Mostrar no livro"))->trigger();
    EXPECT_EQ(grade.pagina_selecionada(), plano().pages.front().number);
    acao(menu.get(), QStringLiteral("Ver"))->trigger();
    ASSERT_NE(r.janela.vista_da_foto(), nullptr);
    EXPECT_TRUE(r.janela.vista_da_foto()->isVisible());
    EXPECT_EQ(r.janela.vista_da_foto()->foto(), na_pagina);
    QTest::keyClick(r.janela.vista_da_foto(), Qt::Key_Escape);
    EXPECT_FALSE(r.janela.vista_da_foto()->isVisible());

    // Sorted by name or capture, at the slider's size.
    faixa.set_ordem(FaixaDeFotos::Ordem::captura);
    std::vector<std::string> caminhos = r.mesa.project_state()->photo_paths;
    QStringList por_captura;
    for (const std::string& c : em_ordem_da_sessao(caminhos, OrdemFotos::captura))
        por_captura << q(c);
    ASSERT_TRUE(esperar([&] { return faixa.leitura().visiveis == por_captura; }, 20000));
    faixa.set_tamanho(150);
    EXPECT_EQ(faixa.leitura().tamanho, 150);
    faixa.set_tamanho(1000);
    EXPECT_EQ(faixa.leitura().tamanho, FaixaDeFotos::TAMANHO_MAXIMO);
}

TEST(FaixaNavegavel, DicaComPixelsEResolucaoNoLivro) {
    MesaRapida r;
    r.ate_a_previa();
    const std::string id = r.mesa.project_state()->plan.pages.front().photo_ids.front();
    const Imagem foto = abrir(Foto{id, fs::path(id).stem().string()});
    const QString dica = r.mesa.dica_da_foto(q(id));
    EXPECT_TRUE(
        dica.startsWith(QStringLiteral("%1 × %2 px · ").arg(foto.largura()).arg(foto.altura())))
        << dica.toStdString();
    EXPECT_TRUE(dica.endsWith(QStringLiteral(" ppi no livro"))) << dica.toStdString();
    // Out of the book it has no resolution there.
    ASSERT_TRUE(r.mesa.remover_foto(q(id)));
    ASSERT_TRUE(pronta(r.mesa));
    EXPECT_EQ(r.mesa.dica_da_foto(q(id)),
              QStringLiteral("%1 × %2 px").arg(foto.largura()).arg(foto.altura()));
}

TEST(VistaDaFoto, AjustadaCemPorCentoLupaEPassos) {
    JanelaRapida r;
    ativar(r.janela);
    r.ate_a_previa();
    const QStringList ordem = r.janela.faixa()->leitura().visiveis;
    ASSERT_GE(ordem.size(), 3);
    r.janela.faixa()->selecionar_fotos({ordem[1]});
    lista_da_faixa(r.janela)->setFocus();
    QTest::keyClick(lista_da_faixa(r.janela), Qt::Key_Return);
    ui::VistaDaFoto* vista = r.janela.vista_da_foto();
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->foto(), ordem[1]);
    // The whole photograph, upright, read off the interface thread.
    ASSERT_TRUE(esperar([&] { return vista->inteira(); }, 30000));
    const Imagem foto = abrir(Foto{ordem[1].toStdString(), codigo(ordem[1]).toStdString()});
    EXPECT_EQ(vista->pixels(), QSize(foto.largura(), foto.altura()));
    EXPECT_FALSE(vista->em_100());
    QTest::keyClick(vista, Qt::Key_Z);
    EXPECT_TRUE(vista->em_100());
    EXPECT_TRUE(vista->legenda().endsWith(QStringLiteral("100 %")));
    QTest::keyClick(vista, Qt::Key_Z);
    QTest::keyClick(vista, Qt::Key_L);
    EXPECT_TRUE(vista->lupa());
    // A mark key marks the photograph on show.
    QTest::keyClick(vista, Qt::Key_4);
    EXPECT_EQ(marcas(r.mesa, ordem[1]).estrelas, 4);
    QTest::keyClick(vista, Qt::Key_Right);
    EXPECT_EQ(vista->foto(), ordem[2]);
    QTest::keyClick(vista, Qt::Key_Left);
    QTest::keyClick(vista, Qt::Key_Left);
    EXPECT_EQ(vista->foto(), ordem[0]);
    QTest::keyClick(vista, Qt::Key_Escape);
    EXPECT_FALSE(vista->isVisible());
    // Back in the strip, on the photograph seen last.
    EXPECT_EQ(r.janela.faixa()->escolhidas(), QStringList{ordem[0]});
}

TEST(VistaAmpliada, PaginaDesenhadaPeloMotorNoTamanhoDaVistaEUmParaUm) {
    // The real engine, for the page drawn large.
    PastaTemporaria lugar;
    ui::MainWindow janela(nullptr, lugares_em(lugar));
    ui::ControladorMesa& mesa = *janela.controlador();
    ativar(janela);
    mesa.select_folder(demo());
    mesa.request_analysis();
    ASSERT_TRUE(pronta(mesa));
    ui::PreviewGrid& grade = *janela.preview_grid();
    grade.abrir_vista_ampliada(1);
    ui::VistaAmpliada* vista = grade.vista_ampliada();
    ASSERT_NE(vista, nullptr);
    ASSERT_TRUE(esperar([&] { return vista->desenhada(); }, 30000));
    // Far larger than the grid's thumbnail: the view's own width.
    const int miniatura = grade.entry_image(grade.entry_index(1)).width();
    EXPECT_GT(vista->tamanho_desenhado().width(), miniatura * 2);
    EXPECT_LE(vista->tamanho_desenhado().width(), vista->width() * vista->devicePixelRatioF());
    QTest::keyClick(vista, Qt::Key_Z);
    EXPECT_TRUE(vista->um_para_um());
    ASSERT_TRUE(esperar([&] { return vista->desenhada(); }, 30000));
    // as wide as the PDF embeds its photographs for: A4 at the quality's dpi
    EXPECT_EQ(vista->tamanho_desenhado().width(),
              lado_para_qualidade(mesa.project_state()->config.qualidade));
    // The cover, before the first page, is drawn by the engine too.
    QTest::keyClick(vista, Qt::Key_Left);
    ASSERT_EQ(vista->page_number(), 0);
    ASSERT_TRUE(esperar([&] { return vista->desenhada(); }, 30000));
    EXPECT_GT(vista->tamanho_desenhado().width(),
              grade.entry_image(grade.entry_index(0)).width() * 2);
    QTest::keyClick(vista, Qt::Key_Escape);
    EXPECT_EQ(grade.vista_ampliada(), nullptr);
}

}  // namespace
}  // namespace orvela::teste
