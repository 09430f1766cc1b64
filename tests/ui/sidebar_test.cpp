#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/ui/sidebar.hpp"

using namespace orvela;
using namespace orvela::ui;

TEST(Sidebar, EstadoInicial) {
    WorkflowSidebar barra;
    EXPECT_EQ(barra.objectName(), QStringLiteral("workflowSidebar"));
    EXPECT_EQ(barra.minimumWidth(), WorkflowSidebar::WIDTH);
    EXPECT_EQ(barra.mode(), Modo::prova);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::branco);
    EXPECT_FALSE(barra.photo_shadow->isChecked());
    EXPECT_EQ(barra.cover_style_value(), EstiloCapa::classica);
    EXPECT_EQ(barra.mode_description->text(),
              QStringLiteral("Prova para seleção · marca d’água e códigos das fotografias."));
    EXPECT_TRUE(barra.folder_button->isEnabled());
    EXPECT_FALSE(barra.analyze_button->isEnabled());
    EXPECT_FALSE(barra.page_background->isEnabled());
    EXPECT_FALSE(barra.photo_shadow->isEnabled());
    EXPECT_TRUE(barra.cover_style->isEnabled());
    EXPECT_TRUE(barra.title_edit->isEnabled());
    EXPECT_FALSE(barra.logo_remove_button->isEnabled());
    EXPECT_FALSE(barra.cover_button->isEnabled());
    EXPECT_FALSE(barra.crop_button->isEnabled());
    EXPECT_TRUE(barra.progress_panel->isHidden());
    EXPECT_FALSE(barra.cancel_button->isEnabled());
}

TEST(Sidebar, IdentidadeEmRajadaEmiteUmaVezAparadaDepoisDe800ms) {
    WorkflowSidebar barra;
    QSignalSpy identidade(&barra, &WorkflowSidebar::cover_identity_changed);
    QElapsedTimer relogio;
    relogio.start();
    qint64 emitida_em = -1;
    QObject::connect(&barra, &WorkflowSidebar::cover_identity_changed,
                     [&] { emitida_em = relogio.elapsed(); });
    qint64 ultima_tecla = 0;
    qint64 maior_intervalo = 0;
    for (const char* texto : {" A", " Ab", " Abc "}) {
        if (ultima_tecla > 0)
            maior_intervalo = std::max(maior_intervalo, relogio.elapsed() - ultima_tecla);
        barra.title_edit->setText(QString::fromUtf8(texto));
        ultima_tecla = relogio.elapsed();
        QTest::qWait(200);  // each key well within the debounce
    }
    // A machine too loaded to type within 800 ms proves nothing about the debounce.
    if (maior_intervalo >= WorkflowSidebar::IDENTITY_DEBOUNCE_MS) GTEST_SKIP();
    if (identidade.isEmpty()) {
        ASSERT_TRUE(identidade.wait(5000));
    }
    EXPECT_GE(emitida_em - ultima_tecla, WorkflowSidebar::IDENTITY_DEBOUNCE_MS);
    QTest::qWait(100);
    ASSERT_EQ(identidade.count(), 1);
    const auto emitida = identidade[0][0].value<IdentidadeCapa>();
    EXPECT_EQ(emitida.value(QStringLiteral("titulo")), QStringLiteral("Abc"));
    EXPECT_EQ(emitida.value(QStringLiteral("estudio")), QString());
    EXPECT_EQ(emitida.value(QStringLiteral("logo")), QString());
    EXPECT_EQ(barra.title_edit->text(), QStringLiteral(" Abc "));  // the edit keeps its spaces
}

TEST(Sidebar, SetCoverIdentityDescartaEdicaoPendenteENuncaEmite) {
    WorkflowSidebar barra;
    QSignalSpy identidade(&barra, &WorkflowSidebar::cover_identity_changed);
    barra.studio_edit->setText(QStringLiteral("Estúdio"));
    EXPECT_TRUE(barra.identity_pending());
    barra.set_cover_identity(Config({.pasta = "/p",
                                     .titulo = "Casamento",
                                     .logo = "/logos/marca.png",
                                     .estudio = "Luz",
                                     .site = "luz.com"}));
    EXPECT_FALSE(barra.identity_pending());
    QTest::qWait(1000);
    EXPECT_EQ(identidade.count(), 0);
    EXPECT_EQ(barra.title_edit->text(), QStringLiteral("Casamento"));
    EXPECT_EQ(barra.studio_edit->text(), QStringLiteral("Luz"));
    EXPECT_EQ(barra.logo_name->text(), QStringLiteral("marca.png"));
    EXPECT_EQ(barra.logo_name->toolTip(), QStringLiteral("/logos/marca.png"));
    EXPECT_TRUE(barra.logo_remove_button->isEnabled());

    barra.remove_logo();  // a logo change is debounced like a typed edit
    EXPECT_EQ(barra.logo_name->text(), QStringLiteral("Nenhum logotipo"));
    EXPECT_FALSE(barra.logo_remove_button->isEnabled());
    ASSERT_TRUE(identidade.wait(5000));
    EXPECT_EQ(identidade[0][0].value<IdentidadeCapa>().value(QStringLiteral("logo")), QString());
    EXPECT_EQ(identidade[0][0].value<IdentidadeCapa>().value(QStringLiteral("titulo")),
              QStringLiteral("Casamento"));
}

// A long cover text shown by the desk reads from its first word, as the client will read it.
TEST(Sidebar, TextosLongosMostradosDesdeOComeco) {
    WorkflowSidebar barra;
    barra.resize(WorkflowSidebar::WIDTH, 900);
    barra.show();
    EXPECT_EQ(barra.note_edit->cursorPosition(), 0);  // the default note, longer than the field
    const QString nota =
        QStringLiteral("CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO, ANOTE AS SUAS FAVORITAS");
    barra.set_cover_identity({{QStringLiteral("titulo"), nota}, {QStringLiteral("nota"), nota}});
    for (QLineEdit* campo : {barra.title_edit, barra.note_edit}) {
        EXPECT_EQ(campo->text(), nota);
        EXPECT_EQ(campo->cursorPosition(), 0);
    }
}

TEST(Sidebar, ModoEmiteUmaVezPorEscolhaESetModeSoEmiteQuandoPedido) {
    WorkflowSidebar barra;
    QSignalSpy modo(&barra, &WorkflowSidebar::mode_changed);
    barra.proof_radio->click();  // already checked
    EXPECT_EQ(modo.count(), 0);
    barra.book_radio->click();
    ASSERT_EQ(modo.count(), 1);
    EXPECT_EQ(modo[0][0].value<Modo>(), Modo::fotolivro);

    barra.set_mode(Modo::prova);
    EXPECT_EQ(modo.count(), 1);
    EXPECT_EQ(barra.mode(), Modo::prova);
    barra.set_mode(Modo::fotolivro);
    EXPECT_EQ(modo.count(), 1);
    EXPECT_EQ(barra.mode_description->text(),
              QStringLiteral("Fotolivro limpo · imagens sem marca d’água nem códigos."));
    barra.set_mode(Modo::prova, true);
    EXPECT_EQ(modo.count(), 2);
    EXPECT_EQ(barra.mode(), Modo::prova);
}

TEST(Sidebar, AparenciaEEstiloEmitemNaHoraESettersSoQuandoPedido) {
    WorkflowSidebar barra;
    barra.set_page_appearance_ready(true);
    QSignalSpy aparencia(&barra, &WorkflowSidebar::page_appearance_changed);
    barra.photo_shadow->setChecked(true);
    barra.page_background->setCurrentIndex(
        barra.page_background->findData(static_cast<int>(FundoPaginas::preto)));
    ASSERT_EQ(aparencia.count(), 2);
    EXPECT_EQ(aparencia[1][0].value<FundoPaginas>(), FundoPaginas::preto);
    EXPECT_TRUE(aparencia[1][1].toBool());

    barra.set_page_appearance(FundoPaginas::cinza, false);
    EXPECT_EQ(aparencia.count(), 2);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::cinza);
    barra.set_page_appearance(FundoPaginas::branco, true, true);
    EXPECT_EQ(aparencia.count(), 3);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::branco);

    QSignalSpy estilo(&barra, &WorkflowSidebar::cover_style_changed);
    barra.set_cover_style(EstiloCapa::mosaico);
    EXPECT_EQ(estilo.count(), 0);
    barra.cover_style->setCurrentIndex(2);
    ASSERT_EQ(estilo.count(), 1);
    EXPECT_EQ(estilo[0][0].value<EstiloCapa>(), EstiloCapa::curvas_editoriais);
}

TEST(Sidebar, EnquadramentoSoComCapaClassicaProntaESemTrabalho) {
    WorkflowSidebar barra;
    barra.set_cover_style(EstiloCapa::mosaico);
    barra.set_cover_ready(true);
    barra.set_crop_ready(true);
    EXPECT_TRUE(barra.cover_button->isEnabled());
    EXPECT_FALSE(barra.crop_button->isEnabled());
    barra.cover_style->setCurrentIndex(
        barra.cover_style->findData(static_cast<int>(EstiloCapa::classica)));
    EXPECT_TRUE(barra.crop_button->isEnabled());

    barra.set_busy(true);
    EXPECT_FALSE(barra.cover_button->isEnabled());
    EXPECT_FALSE(barra.crop_button->isEnabled());
    barra.set_busy(false);
    EXPECT_TRUE(barra.crop_button->isEnabled());
    barra.set_cover_ready(false);  // takes the crop with it
    EXPECT_FALSE(barra.crop_button->property("ready").toBool());
    EXPECT_FALSE(barra.crop_button->isEnabled());
}

TEST(Sidebar, OcupadoTravaSoOQueComecaTrabalhoEMostraOProgresso) {
    WorkflowSidebar barra;
    barra.set_folder(QStringLiteral("/fotos/ensaio-ana/"));
    EXPECT_EQ(barra.folder_label->text(), QStringLiteral("ensaio-ana"));
    EXPECT_EQ(barra.folder_label->toolTip(), QStringLiteral("/fotos/ensaio-ana/"));
    EXPECT_TRUE(barra.analyze_button->isEnabled());
    barra.set_page_appearance_ready(true);

    barra.set_busy(true, QStringLiteral("Analisando fotografias…"));
    for (QWidget* w : std::initializer_list<QWidget*>{barra.folder_button, barra.analyze_button})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // The photographer keeps typing and choosing while the desk works.
    for (QWidget* w : std::initializer_list<QWidget*>{
             barra.proof_radio, barra.book_radio, barra.cover_style, barra.title_edit,
             barra.studio_edit, barra.site_edit, barra.logo_choose_button, barra.page_background,
             barra.photo_shadow})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(barra.progress_panel->isHidden());
    EXPECT_TRUE(barra.cancel_button->isEnabled());
    EXPECT_EQ(barra.progress_label->text(), QStringLiteral("Analisando fotografias…"));
    barra.progress_bar->setValue(40);
    barra.set_busy(true);  // an empty label keeps the text
    EXPECT_EQ(barra.progress_label->text(), QStringLiteral("Analisando fotografias…"));

    QSignalSpy cancelar(&barra, &WorkflowSidebar::cancel_requested);
    barra.cancel_button->click();
    EXPECT_EQ(cancelar.count(), 1);

    barra.set_busy(false);
    EXPECT_TRUE(barra.progress_panel->isHidden());
    EXPECT_TRUE(barra.progress_label->text().isEmpty());
    EXPECT_EQ(barra.progress_bar->value(), 0);
    EXPECT_TRUE(barra.analyze_button->isEnabled());
    EXPECT_TRUE(barra.page_background->isEnabled());
    EXPECT_FALSE(barra.logo_remove_button->isEnabled());  // no logo
}

TEST(Sidebar, ProjetoCarregadoTrocaOBotaoDaPasta) {
    WorkflowSidebar barra;
    barra.set_project_loaded(true);
    EXPECT_EQ(barra.folder_button->text(), QStringLiteral("Trocar pasta"));
    EXPECT_EQ(barra.folder_button->objectName(), QStringLiteral("secondaryButton"));
    barra.set_project_loaded(false);
    EXPECT_EQ(barra.folder_button->text(), QStringLiteral("Escolher pasta"));
    EXPECT_EQ(barra.folder_button->objectName(), QStringLiteral("importantButton"));
    barra.set_folder(QStringLiteral("C:\\Fotos\\Sessão\\"));
    EXPECT_EQ(barra.folder_label->text(), QStringLiteral("Sessão"));
}

// The watermark and the cover's call and note belong to proofs; showing a
// configuration's settings emits nothing.
TEST(Sidebar, ConfiguracoesDeSaidaSoMostramEProvaTemMarcaEChamada) {
    WorkflowSidebar barra;
    EXPECT_FALSE(barra.watermark_box->isHidden());
    EXPECT_FALSE(barra.cover_texts_box->isHidden());
    barra.set_mode(Modo::fotolivro);
    EXPECT_TRUE(barra.watermark_box->isHidden());
    EXPECT_TRUE(barra.cover_texts_box->isHidden());

    QSignalSpy subpastas(&barra, &WorkflowSidebar::subfolders_changed);
    QSignalSpy marca(&barra, &WorkflowSidebar::watermark_opacity_changed);
    QSignalSpy qualidade(&barra, &WorkflowSidebar::quality_changed);
    QSignalSpy identidade(&barra, &WorkflowSidebar::cover_identity_changed);
    QSignalSpy sangria(&barra, &WorkflowSidebar::bleed_changed);
    const Config config({.pasta = "/p",
                         .subtitulo = "01.02.2026",
                         .qualidade = NivelQualidade::leve,
                         .marca_opacidade = 0.35,
                         .recursivo = true,
                         .sangria_mm = 2.5,
                         .chamada = "Escolha 20",
                         .nota_capa = ""});
    barra.set_output_settings(config);
    barra.set_cover_identity(config);
    QTest::qWait(WorkflowSidebar::OPACITY_DEBOUNCE_MS + 50);
    EXPECT_EQ(subpastas.count() + marca.count() + qualidade.count() + identidade.count() +
                  sangria.count(),
              0);
    EXPECT_DOUBLE_EQ(barra.bleed_spin->value(), 2.5);
    EXPECT_TRUE(barra.subfolders_check->isChecked());
    EXPECT_EQ(barra.watermark_slider->value(), 35);
    EXPECT_EQ(barra.quality_value(), NivelQualidade::leve);
    EXPECT_EQ(barra.date_edit->text(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(barra.call_edit->text(), QStringLiteral("Escolha 20"));
    EXPECT_TRUE(barra.note_edit->text().isEmpty());

    // Dragging the slider emits once, when it rests.
    for (int v : {40, 45, 50}) barra.watermark_slider->setValue(v);
    EXPECT_TRUE(marca.isEmpty());
    ASSERT_TRUE(marca.wait(WorkflowSidebar::OPACITY_DEBOUNCE_MS * 4));
    EXPECT_EQ(marca.count(), 1);
    EXPECT_DOUBLE_EQ(marca.front().front().toDouble(), 0.5);

    // A bleed typed key by key counts once, on Enter, as typed.
    barra.bleed_spin->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    barra.bleed_spin->selectAll();
    QTest::keyClicks(barra.bleed_spin, QStringLiteral("3,5"));
    EXPECT_TRUE(sangria.isEmpty());
    QTest::keyClick(barra.bleed_spin, Qt::Key_Return);
    ASSERT_EQ(sangria.count(), 1);
    EXPECT_DOUBLE_EQ(sangria.front().front().toDouble(), 3.5);
}
