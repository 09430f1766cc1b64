// Renders the desk to PNG files, without a display, to look at its design:
//   orvela-capturas PASTA_DE_SAIDA [PASTA_DA_SESSAO]
// The session (by default the sample session) is analysed and previewed with the
// engine itself, so the grid shows real page thumbnails. Run it again with
// QT_SCALE_FACTOR=2 to see the desk at 200 %; those files end in "@2x".
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/app.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/diagnostics.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/icones.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/perguntas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/sidebar.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

QString pasta_saida;
QString sufixo;

void assentar() {
    // Layouts, posted scroll restorations and lazy pixmaps run on the event loop.
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

void capturar(QWidget* widget, const char* nome) {
    assentar();
    const QString arquivo =
        pasta_saida + QLatin1Char('/') + QString::fromUtf8(nome) + sufixo + QStringLiteral(".png");
    if (!widget->grab().save(arquivo))
        std::fprintf(stderr, "falhou: %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    instalar_traducoes();  // as the desk starts
    orvela::ui::instalar_estilo_da_mesa();
    if (argc < 2) {
        std::fprintf(stderr, "uso: orvela-capturas PASTA_DE_SAIDA [PASTA_DA_SESSAO]\n");
        return 2;
    }
    pasta_saida = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(pasta_saida);
    const std::string sessao =
        argc > 2 ? argv[2] : std::string(ORVELA_SOURCE_DIR) + "/exemplos/ensaio-demo";
    if (qApp->devicePixelRatio() > 1.0)
        sufixo = QStringLiteral("@%1x").arg(qApp->devicePixelRatio());

    // The real controller on the session, first, while no measurement is cached,
    // so that the analysis is long enough to be seen in progress.
    {
        MainWindow real;
        // Nothing is asked while capturing (unsaved work is simply let go).
        real.controlador()->set_interlocutor(nullptr);
        real.show();
        const auto ate = [](auto condicao) {
            QElapsedTimer limite;
            limite.start();
            while (!condicao() && limite.elapsed() < 300000) {
                QApplication::processEvents();
                QThread::msleep(2);
            }
        };
        real.controlador()->select_folder(QString::fromStdString(sessao));
        real.controlador()->request_analysis();
        ate([&] {
            return real.sidebar()
                           ->findChild<QProgressBar*>(QStringLiteral("progressBar"))
                           ->value() >= 20 ||
                   !real.controlador()->is_busy();
        });
        capturar(&real, "12-controlador-analisando");
        ate([&] { return real.controlador()->preview_ready() && !real.controlador()->is_busy(); });
        capturar(&real, "13-controlador-previa-1366x768");
        real.resize(1920, 1080);
        capturar(&real, "14-controlador-previa-1920x1080");
        real.resize(1366, 768);

        // The project edits: both dialogs on the sample session, then the desk after
        // a cover style change and after a black page background.
        const auto pronta = [&] {
            ate([&] {
                return real.controlador()->preview_ready() && !real.controlador()->is_busy();
            });
        };
        real.controlador()->open_cover_dialog();
        if (CoverDialog* dialogo = real.cover_dialog()) {
            dialogo->findChild<ui::ThumbnailListWidget*>(QStringLiteral("coverChoices"))
                ->setCurrentRow(2);
            capturar(dialogo, "16-dialogo-foto-classica");
            dialogo->reject();
        }
        real.controlador()->open_crop_dialog();
        if (CropDialog* dialogo = real.crop_dialog()) {
            // The photograph is read off the interface thread.
            ate([&] { return dialogo->loaded(); });
            capturar(dialogo, "17-dialogo-enquadramento");
            dialogo->findChild<QSlider*>(QStringLiteral("cropZoom"))->setValue(160);
            dialogo->canvas()->drag_by(-60, 20);
            capturar(dialogo, "18-dialogo-enquadramento-160");
            dialogo->reject();
        }
        real.sidebar()
            ->findChild<QComboBox*>(QStringLiteral("coverStyleCombo"))
            ->setCurrentIndex(real.sidebar()
                                  ->findChild<QComboBox*>(QStringLiteral("coverStyleCombo"))
                                  ->findData(static_cast<int>(EstiloCapa::curvas_editoriais)));
        pronta();
        capturar(&real, "19-estilo-curvas-editoriais");
        real.controlador()->open_cover_dialog();
        if (CoverDialog* dialogo = real.cover_dialog()) {
            dialogo->findChild<ui::ThumbnailListWidget*>(QStringLiteral("coverPositions"))
                ->setCurrentRow(1);
            dialogo->findChild<ui::ThumbnailListWidget*>(QStringLiteral("coverChoices"))
                ->setCurrentRow(0);
            capturar(dialogo, "20-dialogo-trocar-fotos");
            dialogo->reject();
        }
        real.sidebar()->set_page_appearance(FundoPaginas::preto, true, true);
        pronta();
        capturar(&real, "21-fundo-preto");
        real.sidebar()->set_page_appearance(FundoPaginas::branco, false, true);
        pronta();

        // The menus, each open over the desk, and the help.
        int n = 22;
        for (QAction* titulo : real.menuBar()->actions()) {
            QMenu* menu = titulo->menu();
            if (!menu) continue;
            real.menuBar()->setActiveAction(titulo);
            assentar();
            const QString nome =
                QStringLiteral("%1-menu-%2").arg(n++).arg(titulo->text().remove('&').toLower());
            capturar(menu, nome.toUtf8().constData());
            menu->hide();
        }
        real.menus()->atalhos->trigger();
        if (QDialog* atalhos = real.shortcuts_dialog()) {
            capturar(atalhos, "27-atalhos");
            atalhos->reject();
        }
        real.menus()->sobre->trigger();
        if (QMessageBox* sobre = real.about_dialog()) {
            capturar(sobre, "28-sobre");
            sobre->reject();
        }
        // Every setting of the sidebar, the scrolled part included.
        QWidget* conteudo = real.sidebar()->findChild<QWidget*>(QStringLiteral("sidebarContent"));
        real.sidebar()->findChild<QSlider*>(QStringLiteral("watermarkSlider"))->setValue(35);
        real.sidebar()->flush_opacity();  // the slider waits for a pause before asking the preview
        pronta();
        capturar(conteudo, "29-barra-lateral-configuracoes");
        // The contact sheet's options, as the desk asks them.
        QTimer::singleShot(300, [] {
            if (QWidget* dialogo = QApplication::activeModalWidget()) {
                capturar(dialogo, "30-folha-de-contato");
                qobject_cast<QDialog*>(dialogo)->reject();
            }
        });
        PerguntasDaJanela perguntas(&real);
        perguntas.opcoes_da_folha(
            QString::fromStdString(sessao) + QStringLiteral("/ensaio-demo - folha de contato.pdf"),
            4);
        // After an export: its actions under the sidebar.
        pronta();
        real.sidebar()->set_last_pdf(QString::fromStdString(sessao) +
                                     QStringLiteral("/ensaio-demo - provas.pdf"));
        real.controlador()->set_status(
            QStringLiteral("PDF exportado com sucesso: ensaio-demo - provas.pdf"),
            QStringLiteral("success"));
        capturar(&real, "31-depois-de-exportar");
        real.sidebar()->set_last_pdf(QString());

        real.controlador()->open_project(
            QStringLiteral("/sessoes/ensaio-inexistente.tessela.json"));
        capturar(&real, "15-controlador-falha");
    }

    // The engine's own pages, as the desk would receive them from its workers.
    Config config({.pasta = sessao, .titulo = "Ensaio demo", .estudio = "Estúdio Orvela"});
    QElapsedTimer relogio;
    relogio.start();
    Caches caches;  // the preview finds the folder measured, as on the desk
    const PlanAnalysisResult analise = analisar_plano(config, {}, {}, &caches);
    const PreviewResult previa = gerar_preview(config, analise.plan, 420, {}, {}, &caches);
    std::printf("análise e prévia: %lld ms, %zu páginas\n",
                static_cast<long long>(relogio.elapsed()), analise.plan.pages.size());

    MainWindow janela;
    janela.show();
    capturar(&janela, "01-inicio-1366x768");
    janela.resize(1920, 1080);
    capturar(&janela, "02-inicio-1920x1080");
    janela.resize(1366, 768);

    // A folder chosen and an identity typed; the pages are proofs, as analysed.
    const QString pasta = QString::fromStdString(sessao);
    janela.sidebar()->set_folder(pasta);
    janela.sidebar()->set_project_loaded(true);
    janela.sidebar()->set_cover_identity(config);
    janela.sidebar()->set_page_appearance_ready(true);
    janela.sidebar()->set_page_appearance(FundoPaginas::cinza, true);
    janela.sidebar()->findChild<QPushButton*>(QStringLiteral("analyzeButton"))->setEnabled(true);
    janela.findChild<QLabel*>(QStringLiteral("projectLabel"))
        ->setText(QStringLiteral("ensaio-demo"));

    // Loading: placeholders and the progress panel.
    janela.sidebar()->set_busy(true, QStringLiteral("Preparando a prévia…"));
    janela.sidebar()->set_progress(45, QStringLiteral("Renderizando página 5 de 11"));
    janela.preview_grid()->show_loading(QStringLiteral("Preparando a prévia…"));
    janela.controlador()->set_status(QStringLiteral("Renderizando página 5 de 11"),
                                     QStringLiteral("loading"));
    capturar(&janela, "03-carregando");
    janela.sidebar()->set_busy(false);

    // Pages at three zoom levels, with a failure list in the diagnostics.
    std::vector<Falha> falhas = analise.failures;
    for (const char* nome :
         {"IMG_0101.JPG", "IMG_0102.JPG", "IMG_0103.NEF", "IMG_0104.JPG", "IMG_0105.CR2"})
        falhas.emplace_back(nome, "arquivo corrompido");
    janela.preview_grid()->set_previews(analise.plan, previa);
    // The session's photographs in the strip, one of them out of the book.
    std::vector<FotoDaSessao> fotos;
    for (const PhotoInfo& foto : analise.photos)
        fotos.push_back({QString::fromStdString(foto.id), pagina_da_foto(analise.plan, foto.id)});
    if (!fotos.empty()) fotos.back().pagina = 0;
    janela.faixa()->mostrar(fotos);
    janela.faixa()->set_edicao_disponivel(true);
    // Its thumbnails decode off the interface thread: wait for the ones in view.
    for (int i = 0; i < 300; ++i) {
        QApplication::processEvents();
        const auto faixa = janela.faixa()->leitura();
        if (faixa.miniaturas_carregadas > 0 && faixa.miniaturas_pendentes == 0) break;
        QThread::msleep(10);
    }
    std::set<int> alternativas;
    for (const PagePlan& p : analise.plan.pages)
        if (p.number % 2) alternativas.insert(p.number);
    janela.preview_grid()->set_page_alternatives(alternativas);
    janela.preview_grid()->set_page_busy(3, true);
    janela.preview_grid()->set_regenerate_available(true);
    janela.findChild<QPushButton*>(QStringLiteral("saveButton"))->setEnabled(true);
    janela.findChild<QPushButton*>(QStringLiteral("exportButton"))->setEnabled(true);
    janela.sidebar()->set_cover_ready(true);
    janela.sidebar()->set_crop_ready(true);
    janela.diagnostics()->set_plan(analise.plan, static_cast<int>(falhas.size()), falhas);
    janela.controlador()->set_status(QStringLiteral("Prévia pronta para revisão."),
                                     QStringLiteral("success"));
    capturar(&janela, "04-paginas-100");
    // An export that found photographs too small for print: the pill on their pages
    // and the list in the diagnostics.
    {
        std::vector<AvisoResolucao> avisos;
        for (const PagePlan& p : analise.plan.pages)
            if ((p.number == 2 || p.number == 4) && !p.photo_ids.empty())
                avisos.push_back({p.photo_ids.front(),
                                  std::filesystem::path(p.photo_ids.front()).stem().string(),
                                  96 + p.number, p.number});
        janela.preview_grid()->set_low_resolution(avisos);
        janela.diagnostics()->set_resolution_warnings(avisos);
        capturar(&janela, "32-baixa-resolucao");
        capturar(janela.diagnostics(), "33-diagnostico-baixa-resolucao");
        janela.preview_grid()->set_low_resolution({});
        janela.diagnostics()->set_resolution_warnings({});
    }
    janela.preview_grid()->set_zoom(60);
    capturar(&janela, "05-paginas-60");
    janela.preview_grid()->set_zoom(150);
    capturar(&janela, "06-paginas-150");
    janela.resize(1920, 1080);
    janela.preview_grid()->set_zoom(100);
    capturar(&janela, "07-paginas-1920x1080");

    // Below the breakpoint the diagnostics make room for the pages.
    janela.resize(1100, 700);
    janela.controlador()->set_status(
        QStringLiteral("Não foi possível concluir: a pasta não pôde ser lida. Verifique "
                       "a pasta e tente novamente."),
        QStringLiteral("error"));
    capturar(&janela, "08-estreita-1100x700");
    // 1366 x 768 at 150 %, less the title bar: the diagnostics are the sidebar's second tab.
    janela.resize(910, 480);
    janela.controlador()->set_status(QStringLiteral("Prévia pronta para revisão."),
                                     QStringLiteral("success"));
    capturar(&janela, "34-estreita-910x480");
    janela.findChild<QTabWidget*>(QStringLiteral("sidePanels"))->setCurrentIndex(1);
    capturar(&janela, "35-estreita-aba-diagnostico");
    janela.findChild<QTabWidget*>(QStringLiteral("sidePanels"))->setCurrentIndex(0);

    // The sidebar in the clean photobook mode.
    janela.resize(1366, 768);
    janela.sidebar()->set_mode(Modo::fotolivro);
    capturar(&janela, "09-fotolivro");
    capturar(janela.sidebar(), "09-barra-lateral");
    capturar(janela.diagnostics(), "10-diagnostico");

    janela.preview_grid()->show_empty(
        QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    janela.controlador()->set_status(
        QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    capturar(&janela, "11-pasta-escolhida");
    return 0;
}
