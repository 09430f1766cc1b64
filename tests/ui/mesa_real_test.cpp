// The desk as the photographer uses it: keys typed into the focused field with
// pauses, the mouse wheel over the panel, the window's title and close, the
// window on small screens, a desk process killed and started again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "orvela/ui/app.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/processo.hpp"
#include "tests/ui/mesa_apoio.hpp"

using orvela::ui::ControladorMesa;
using orvela::ui::MainWindow;
namespace fs = std::filesystem;

namespace orvela {
namespace {

using teste::demo;
using teste::esperar;
using teste::JanelaRapida;
using teste::previa_falsa;

// Previews that take a while, as on a real session, and stop when cancelled.
void previas_lentas(JanelaRapida& r) {
    r.mesa.operacoes.previa = [&r](const Config&, const BookPlan& p, int,
                                   const Progresso& progresso, const Cancelar&) {
        for (int i = 0; i < 40; ++i) {
            progresso(i, 40, "Renderizando");
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        ++r.previas;
        return previa_falsa(p);
    };
}

// Types `texto` key by key into whatever has the focus, as a keyboard does.
void digitar(const QString& texto, QWidget* esperado) {
    for (const QChar letra : texto) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_EQ(foco, esperado) << "a tecla iria para outro lugar";
        QTest::keyClicks(foco, QString(letra));
        QTest::qWait(60);
    }
}

void ativar(MainWindow& janela) {
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

}  // namespace

// Typing, a pause longer than the debounce (a preview renders meanwhile), more
// typing, then Ctrl+S: the saved title has every character, and no key went
// elsewhere (the zoom did not move).
TEST(MesaReal, DigitarComPausaESalvarGuardaCadaLetra) {
    JanelaRapida r;
    previas_lentas(r);
    ativar(r.janela);
    r.ate_a_previa();
    const int zoom = r.janela.preview_grid->zoom();
    QLineEdit* titulo = r.janela.sidebar->title_edit;
    titulo->setFocus(Qt::MouseFocusReason);
    titulo->end(false);
    ASSERT_TRUE(esperar([&] { return QApplication::focusWidget() == titulo; }, 5000));

    const int previas = r.previas;
    digitar(QStringLiteral(" Ana"), titulo);
    QTest::qWait(ui::WorkflowSidebar::IDENTITY_DEBOUNCE_MS + 500);
    ASSERT_TRUE(r.mesa.is_busy());  // the preview of " Ana" renders while the next keys come
    EXPECT_TRUE(titulo->isEnabled());
    digitar(QStringLiteral(" e Joao"), titulo);

    const fs::path arquivo = r.lugar / "album.tessela.json";
    r.roteiro.destinos_de_projeto = {QString::fromStdString(arquivo.string())};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(load_project(arquivo.string()).config.titulo, "ensaio-demo Ana e Joao");
    EXPECT_EQ(titulo->text(), QStringLiteral("ensaio-demo Ana e Joao"));
    EXPECT_EQ(r.janela.preview_grid->zoom(), zoom);
    EXPECT_EQ(QApplication::focusWidget(), titulo);
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    EXPECT_GT(r.previas, previas);
}

// The title carries the unsaved mark; closing with unsaved work asks, and
// Cancelar keeps the window open.
TEST(MesaReal, TituloMarcaOQueNaoFoiSalvoEFecharPergunta) {
    auto* r = new JanelaRapida();
    r->janela.show();
    EXPECT_EQ(r->janela.windowTitle(), QStringLiteral("Orvela - Fotolivro · Mesa de edição"));
    r->ate_a_previa();
    EXPECT_TRUE(r->janela.isWindowModified());
    EXPECT_EQ(r->janela.windowTitle(),
              QStringLiteral("ensaio-demo[*] · Orvela - Fotolivro · Mesa de edição"));
    r->roteiro.destinos_de_projeto = {
        QString::fromStdString((r->lugar / "ana.tessela.json").string())};
    r->janela.save_button->click();
    EXPECT_FALSE(r->janela.isWindowModified());
    EXPECT_TRUE(r->janela.windowTitle().startsWith(QStringLiteral("ana[*]")));

    r->mesa.set_cover_identity({{QStringLiteral("titulo"), QStringLiteral("Ana")}}, false);
    EXPECT_TRUE(r->janela.isWindowModified());
    r->roteiro.respostas = {ui::Interlocutor::Resposta::cancelar};
    EXPECT_FALSE(r->janela.close());
    EXPECT_TRUE(r->janela.isVisible());
    EXPECT_EQ(r->roteiro.acoes_perguntadas, QStringList{QStringLiteral("fechar a mesa")});
    r->roteiro.respostas = {ui::Interlocutor::Resposta::descartar};
    EXPECT_TRUE(r->janela.close());
    delete r;
}

// A wheel over a drop-down the photographer has not clicked changes nothing and is
// left to the panel under it (not accepted, so the window system's event goes on
// to the scroll area); a focused drop-down takes the wheel, unless it comes under
// the pointer while the panel is being scrolled.
TEST(MesaReal, RodaSoMudaUmaListaComFoco) {
    JanelaRapida r;
    ativar(r.janela);
    auto* painel =
        r.janela.sidebar->findChild<QAbstractScrollArea*>(QStringLiteral("sidebarScroll"));
    ASSERT_NE(painel, nullptr);
    const auto rolar_o_painel = [&] {
        const QPointF canto(2, 2);
        QWheelEvent roda(canto, painel->viewport()->mapToGlobal(canto), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(painel->viewport(), &roda);
    };
    for (QComboBox* lista : {r.janela.sidebar->cover_style, r.janela.sidebar->page_background}) {
        SCOPED_TRACE(lista->accessibleName().toStdString());
        lista->setEnabled(true);
        const auto rodar = [&] {
            const QPointF centro(lista->width() / 2.0, lista->height() / 2.0);
            QWheelEvent roda(centro, lista->mapToGlobal(centro), QPoint(), QPoint(0, -120),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(lista, &roda);
            return roda.isAccepted();
        };
        const int indice = lista->currentIndex();
        EXPECT_FALSE(rodar());
        EXPECT_EQ(lista->currentIndex(), indice);
        lista->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(esperar([&] { return lista->hasFocus(); }, 5000));
        QTest::qWait(900);  // the panel's scroll above has ended
        rodar();
        const int escolhido = lista->currentIndex();
        EXPECT_NE(escolhido, indice);
        rolar_o_painel();
        EXPECT_FALSE(rodar());
        EXPECT_EQ(lista->currentIndex(), escolhido);
        r.janela.sidebar->title_edit->setFocus();
    }
}

// At 1366 x 768 and at 1920 x 1080 with 150 % (1280 x 720 for the window), every
// top-bar button and the progress panel's "Cancelar" are inside the window.
TEST(MesaReal, CabeEmTelasPequenasComTudoAlcancavel) {
    for (const QSize tamanho : {QSize(1366, 740), QSize(1280, 690), QSize(900, 560)}) {
        SCOPED_TRACE(tamanho.width());
        JanelaRapida r;
        r.janela.resize(tamanho);
        r.janela.show();
        r.janela.sidebar->set_busy(true, QStringLiteral("Analisando fotografias…"));
        QTest::qWait(30);
        EXPECT_EQ(r.janela.size(), tamanho);
        const QRect janela = r.janela.rect();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 r.janela.open_project_button, r.janela.save_button, r.janela.export_button,
                 r.janela.sidebar->cancel_button, r.janela.sidebar->progress_bar})
            EXPECT_TRUE(janela.contains(QRect(w->mapTo(&r.janela, QPoint(0, 0)), w->size())))
                << w->metaObject()->className();
    }
}

// While a new preview renders the former cards stay, faded, with a note; after a
// cancel they come back with "Gerar prévia novamente".
TEST(MesaReal, CartoesAnterioresFicamEsmaecidosEGerarDeNovo) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    const int cartoes = r.janela.preview_grid->thumbnail_count();
    teste::Trava trava;
    r.mesa.operacoes.previa = [&](const Config&, const BookPlan& p, int, const Progresso&,
                                  const Cancelar& c) {
        trava.segurar({}, c);
        return previa_falsa(p);
    };
    r.mesa.set_cover_style(EstiloCapa::mosaico);
    ASSERT_TRUE(esperar([&] { return trava.entradas == 1; }));
    ui::PreviewGrid* grade = r.janela.preview_grid;
    EXPECT_EQ(grade->estado(), ui::PreviewGrid::Estado::Paginas);
    EXPECT_EQ(grade->thumbnail_count(), cartoes);
    EXPECT_TRUE(grade->card(1)->esmaecido());
    EXPECT_TRUE(grade->notice->isVisible());
    EXPECT_EQ(grade->notice_label->text(), QStringLiteral("Atualizando a prévia…"));
    EXPECT_FALSE(grade->retry_button->isVisible());

    r.mesa.cancel_active_operation();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_EQ(grade->thumbnail_count(), cartoes);
    EXPECT_TRUE(grade->retry_button->isVisible());
    EXPECT_TRUE(r.janela.export_button->isEnabled());
    trava.liberada = true;
    grade->retry_button->click();
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    EXPECT_FALSE(grade->card(1)->esmaecido());
    EXPECT_FALSE(grade->notice->isVisible());
}

// orvela --mesa PASTA | PROJETO: the desk starts on that folder or project.
TEST(MesaReal, AbrirMesaComPastaAnalisaEProjetoAusenteMostraErro) {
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
        j->controlador->set_interlocutor(nullptr);  // nothing to ask in a test
        j->close();
        ASSERT_TRUE(esperar([&] { return vigia.isNull(); }));
    };

    EXPECT_EQ(principal(1, argv, demo().toStdString()), 0);
    MainWindow* janela = janela_mostrada();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->controlador->folder_path(), demo());
    EXPECT_TRUE(janela->controlador->is_busy());  // the analysis started by itself
    fechar(janela);

    EXPECT_EQ(principal(1, argv, "/nao/existe.tessela.json"), 0);
    janela = janela_mostrada();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->controlador->status_kind(), QStringLiteral("error"));
    EXPECT_TRUE(
        janela->controlador->status_message().contains(QStringLiteral("/nao/existe.tessela.json")));
    fechar(janela);
}

// ---- a desk killed after an edit, and started again ----

// Runs only as the child of the test below: a desk on the sample session whose
// title is edited; it says when the recovery copy holds the edit, then waits to
// be killed.
TEST(MesaReal, FilhoQueSeraMorto) {
    if (qEnvironmentVariableIsEmpty("ORVELA_TESTE_FILHO")) GTEST_SKIP() << "só como processo filho";
    MainWindow janela;
    std::atomic<int> previas{0};
    teste::motor_rapido(*janela.controlador, previas);
    janela.show();
    janela.controlador->select_folder(demo());
    janela.controlador->request_analysis();
    ASSERT_TRUE(esperar([&] { return janela.controlador->preview_ready(); }));
    janela.sidebar->title_edit->setFocus();
    janela.sidebar->title_edit->end(false);
    QTest::keyClicks(janela.sidebar->title_edit, QStringLiteral(" Ana"));
    const std::string copia = janela.controlador->copia_de_recuperacao().toStdString();
    ASSERT_TRUE(esperar(
        [&] {
            try {
                return load_project(copia).config.titulo == "ensaio-demo Ana";
            } catch (const std::exception&) {
                return false;
            }
        },
        60000));
    std::printf("pronto\n");
    std::fflush(stdout);
    for (;;) QTest::qWait(100);
}

TEST(MesaReal, MatarAMesaEAbrirDeNovoOfereceARecuperacao) {
    if (!qEnvironmentVariableIsEmpty("ORVELA_TESTE_FILHO")) GTEST_SKIP();
    teste::PastaTemporaria lugar;
    const std::string estado = (lugar / "estado").string();
    teste::OrvelaRodando filho(
        fs::read_symlink("/proc/self/exe").string(), {"--gtest_filter=MesaReal.FilhoQueSeraMorto"},
        {"ORVELA_TESTE_FILHO=1", "XDG_STATE_HOME=" + estado,
         "XDG_CONFIG_HOME=" + (lugar / "config").string(), "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(filho.esperar_saida("pronto", std::chrono::seconds(120)))
        << filho.saida() << filho.erro();
    filho.sinalizar(SIGKILL);
    ASSERT_EQ(filho.esperar_fim(std::chrono::seconds(30)), 128 + SIGKILL);

    // The next desk, started as the program starts it.
    teste::Roteiro roteiro;
    ControladorMesa mesa(nullptr, {QString::fromStdString((lugar / "config" / "p.ini").string()),
                                   QString::fromStdString(estado + "/orvela")});
    std::atomic<int> previas{0};
    teste::motor_rapido(mesa, previas);
    mesa.set_interlocutor(&roteiro);
    ASSERT_TRUE(mesa.oferecer_recuperacao());
    EXPECT_EQ(roteiro.recuperacoes, QStringList{QStringLiteral("ensaio-demo")});
    EXPECT_EQ(mesa.project_state()->config.titulo, "ensaio-demo Ana");
    EXPECT_TRUE(mesa.modificado());
    ASSERT_TRUE(esperar([&] { return mesa.preview_ready() && !mesa.is_busy(); }));
}

}  // namespace orvela
