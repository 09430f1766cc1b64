/*
 * Works the WorkflowSidebar through its child widgets, reached by name, and counts its signals
 * with spies. The rule behind most of these checks is that a change made in a widget is announced,
 * while a setter that shows a stored value is silent unless asked to emit. Cover texts and the
 * watermark slider are debounced, so those tests wait for the signal; mode, appearance and style
 * are announced at once. The remaining tests follow which controls are enabled as the folder, the
 * readiness flags, the mode and the busy state change.
 */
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
#include <QSpinBox>
#include <QTest>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/ui/sidebar.hpp"
#include "tests/ui/filhos.hpp"

using namespace orvela;
using namespace orvela::ui;

TEST(Sidebar, EstadoInicial) {
    WorkflowSidebar barra;
    EXPECT_EQ(barra.objectName(), QStringLiteral("workflowSidebar"));
    EXPECT_EQ(barra.minimumWidth(), WorkflowSidebar::WIDTH);
    EXPECT_EQ(barra.mode(), Modo::prova);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::branco);
    EXPECT_FALSE(filho<QCheckBox>(barra, "shadowCheck")->isChecked());
    EXPECT_EQ(barra.cover_style_value(), EstiloCapa::classica);
    EXPECT_EQ(filho<QLabel>(barra, "modeDescription")->text(),
              QStringLiteral("Prova para seleção · marca d’água e códigos das fotografias."));
    EXPECT_TRUE(filho<QPushButton>(barra, "folderButton")->isEnabled());
    // Each of these waits for something: the analysis for a folder, the background and the shadow
    // for set_page_appearance_ready. The cover style and the title can be chosen before there is
    // any folder.
    EXPECT_FALSE(filho<QPushButton>(barra, "analyzeButton")->isEnabled());
    EXPECT_FALSE(filho<QComboBox>(barra, "backgroundCombo")->isEnabled());
    EXPECT_FALSE(filho<QCheckBox>(barra, "shadowCheck")->isEnabled());
    EXPECT_TRUE(filho<QComboBox>(barra, "coverStyleCombo")->isEnabled());
    EXPECT_TRUE(filho<QLineEdit>(barra, "titleEdit")->isEnabled());
    // There is no logo to remove yet, and the cover and crop buttons wait for set_cover_ready and
    // set_crop_ready.
    EXPECT_FALSE(filho<QPushButton>(barra, "logoRemoveButton")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(barra, "coverButton")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(barra, "cropButton")->isEnabled());
    // isHidden and not isVisible: the sidebar itself is not shown here, so isVisible would be
    // false for the panel whatever its state.
    EXPECT_TRUE(filho<QWidget>(barra, "progressPanel")->isHidden());
    EXPECT_FALSE(filho<QPushButton>(barra, "cancelButton")->isEnabled());
}

TEST(Sidebar, IdentidadeEmRajadaEmiteUmaVezAparadaDepoisDe800ms) {
    WorkflowSidebar barra;
    QSignalSpy identidade(&barra, &WorkflowSidebar::cover_identity_changed);
    QElapsedTimer relogio;
    relogio.start();
    qint64 emitida_em = -1;
    // The spy keeps the arguments but not the moment, so a second connection notes when the signal
    // came.
    QObject::connect(&barra, &WorkflowSidebar::cover_identity_changed,
                     [&] { emitida_em = relogio.elapsed(); });
    qint64 ultima_tecla = 0;
    qint64 maior_intervalo = 0;
    for (const char* texto : {" A", " Ab", " Abc "}) {
        if (ultima_tecla > 0)
            maior_intervalo = std::max(maior_intervalo, relogio.elapsed() - ultima_tecla);
        // setText raises textChanged but not textEdited, so the test depends on the sidebar
        // listening to the former.
        filho<QLineEdit>(barra, "titleEdit")->setText(QString::fromUtf8(texto));
        ultima_tecla = relogio.elapsed();
        QTest::qWait(200);  // each key well within the debounce
    }
    // A machine too loaded to type within 800 ms proves nothing about the debounce.
    if (maior_intervalo >= WorkflowSidebar::IDENTITY_DEBOUNCE_MS) GTEST_SKIP();
    // The signal may already have come during the waits above on a slow machine. Waiting then
    // would look for a second one and fail.
    if (identidade.isEmpty()) {
        ASSERT_TRUE(identidade.wait(5000));
    }
    // The delay counts from the last key. The keys come at about 0, 200 and 400 ms, so a timer
    // that did not restart would fire near 800, only some 400 ms after the last one.
    EXPECT_GE(emitida_em - ultima_tecla, WorkflowSidebar::IDENTITY_DEBOUNCE_MS);
    // A little more time, so that a second emission close behind the first would be counted.
    QTest::qWait(100);
    ASSERT_EQ(identidade.count(), 1);
    // The signal carries the identity as a map of texts, with the spaces at the ends removed: \"
    // Abc \" becomes \"Abc\". Fields not touched read as empty, whether the key is missing or
    // holds an empty text, since QString treats null and empty as equal.
    const auto emitida = identidade[0][0].value<IdentidadeCapa>();
    EXPECT_EQ(emitida.value(QStringLiteral("titulo")), QStringLiteral("Abc"));
    EXPECT_EQ(emitida.value(QStringLiteral("estudio")), QString());
    EXPECT_EQ(emitida.value(QStringLiteral("logo")), QString());
    EXPECT_EQ(filho<QLineEdit>(barra, "titleEdit")->text(),
              QStringLiteral(" Abc "));  // the edit keeps its spaces
}

TEST(Sidebar, SetCoverIdentityDescartaEdicaoPendenteENuncaEmite) {
    WorkflowSidebar barra;
    QSignalSpy identidade(&barra, &WorkflowSidebar::cover_identity_changed);
    // This edit starts the debounce and is left unfinished, so the setter below has something to
    // discard.
    filho<QLineEdit>(barra, "studioEdit")->setText(QStringLiteral("Estúdio"));
    EXPECT_TRUE(barra.identity_pending());
    // The stored identity takes the place of what was being typed and also stops the pending
    // signal. If it did not, the desk would be told of an edit that is no longer on show.
    barra.set_cover_identity(Config({.pasta = "/p",
                                     .titulo = "Casamento",
                                     .logo = "/logos/marca.png",
                                     .estudio = "Luz",
                                     .site = "luz.com"}));
    EXPECT_FALSE(barra.identity_pending());
    // Longer than the 800 ms debounce, so neither the discarded edit nor the texts just set can
    // still be on their way when the signals are counted.
    QTest::qWait(1000);
    EXPECT_EQ(identidade.count(), 0);
    EXPECT_EQ(filho<QLineEdit>(barra, "titleEdit")->text(), QStringLiteral("Casamento"));
    EXPECT_EQ(filho<QLineEdit>(barra, "studioEdit")->text(), QStringLiteral("Luz"));
    // The label has room for the file name only; the whole path is in the tool tip.
    EXPECT_EQ(filho<QLabel>(barra, "logoName")->text(), QStringLiteral("marca.png"));
    EXPECT_EQ(filho<QLabel>(barra, "logoName")->toolTip(), QStringLiteral("/logos/marca.png"));
    EXPECT_TRUE(filho<QPushButton>(barra, "logoRemoveButton")->isEnabled());

    barra.remove_logo();  // a logo change is debounced like a typed edit
    EXPECT_EQ(filho<QLabel>(barra, "logoName")->text(), QStringLiteral("Nenhum logotipo"));
    EXPECT_FALSE(filho<QPushButton>(barra, "logoRemoveButton")->isEnabled());
    ASSERT_TRUE(identidade.wait(5000));
    // The signal brings the whole identity and not just the field that changed: the logo is now
    // empty and the title set before is still there.
    EXPECT_EQ(identidade[0][0].value<IdentidadeCapa>().value(QStringLiteral("logo")), QString());
    EXPECT_EQ(identidade[0][0].value<IdentidadeCapa>().value(QStringLiteral("titulo")),
              QStringLiteral("Casamento"));
}

// A long cover text shown by the desk reads from its first word, as the client will read it.
TEST(Sidebar, TextosLongosMostradosDesdeOComeco) {
    WorkflowSidebar barra;
    barra.resize(WorkflowSidebar::WIDTH, 900);
    barra.show();
    // QLineEdit leaves the cursor at the end after setText, and a field too narrow for its text
    // then shows the tail. With the cursor at 0 the beginning is in view.
    EXPECT_EQ(filho<QLineEdit>(barra, "noteEdit")->cursorPosition(),
              0);  // the default note, longer than the field
    const QString nota =
        QStringLiteral("CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO, ANOTE AS SUAS FAVORITAS");
    // Only two fields are given, both with a text longer than they can show, so the title is
    // checked as well as the note.
    barra.set_cover_identity({{QStringLiteral("titulo"), nota}, {QStringLiteral("nota"), nota}});
    for (QLineEdit* campo :
         {filho<QLineEdit>(barra, "titleEdit"), filho<QLineEdit>(barra, "noteEdit")}) {
        EXPECT_EQ(campo->text(), nota);
        EXPECT_EQ(campo->cursorPosition(), 0);
    }
}

TEST(Sidebar, ModoEmiteUmaVezPorEscolhaESetModeSoEmiteQuandoPedido) {
    WorkflowSidebar barra;
    QSignalSpy modo(&barra, &WorkflowSidebar::mode_changed);
    // A click on the radio button already chosen changes nothing, so nothing may be announced,
    // although Qt does send a clicked signal for it.
    filho<QRadioButton>(barra, "proofRadio")->click();  // already checked
    EXPECT_EQ(modo.count(), 0);
    // This choice unchecks one radio button and checks the other. Two toggles must still give a
    // single mode_changed.
    filho<QRadioButton>(barra, "bookRadio")->click();
    ASSERT_EQ(modo.count(), 1);
    EXPECT_EQ(modo[0][0].value<Modo>(), Modo::fotolivro);

    // Without the second argument the mode, the radio buttons' state and the description change in
    // silence, so showing a stored project cannot look like a choice by the user.
    barra.set_mode(Modo::prova);
    EXPECT_EQ(modo.count(), 1);
    EXPECT_EQ(barra.mode(), Modo::prova);
    barra.set_mode(Modo::fotolivro);
    EXPECT_EQ(modo.count(), 1);
    EXPECT_EQ(filho<QLabel>(barra, "modeDescription")->text(),
              QStringLiteral("Fotolivro limpo · imagens sem marca d’água nem códigos."));
    // The same change with the second argument set to true: the count goes from 1 to 2.
    barra.set_mode(Modo::prova, true);
    EXPECT_EQ(modo.count(), 2);
    EXPECT_EQ(barra.mode(), Modo::prova);
}

TEST(Sidebar, AparenciaEEstiloEmitemNaHoraESettersSoQuandoPedido) {
    WorkflowSidebar barra;
    // Background and shadow are disabled until this call, as the initial state shows.
    barra.set_page_appearance_ready(true);
    QSignalSpy aparencia(&barra, &WorkflowSidebar::page_appearance_changed);
    // Two changes give two signals with no wait between them. Each carries both values, so the
    // second has the black background together with the shadow checked just before. The entry is
    // found by its data, so the order of the list does not matter here.
    filho<QCheckBox>(barra, "shadowCheck")->setChecked(true);
    filho<QComboBox>(barra, "backgroundCombo")
        ->setCurrentIndex(filho<QComboBox>(barra, "backgroundCombo")
                              ->findData(static_cast<int>(FundoPaginas::preto)));
    ASSERT_EQ(aparencia.count(), 2);
    EXPECT_EQ(aparencia[1][0].value<FundoPaginas>(), FundoPaginas::preto);
    EXPECT_TRUE(aparencia[1][1].toBool());

    barra.set_page_appearance(FundoPaginas::cinza, false);
    EXPECT_EQ(aparencia.count(), 2);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::cinza);
    // Background and shadow both change, from grey without to white with, and yet the count rises
    // by one only: the setter announces the pair once and not each widget.
    barra.set_page_appearance(FundoPaginas::branco, true, true);
    EXPECT_EQ(aparencia.count(), 3);
    EXPECT_EQ(barra.page_background_value(), FundoPaginas::branco);

    QSignalSpy estilo(&barra, &WorkflowSidebar::cover_style_changed);
    barra.set_cover_style(EstiloCapa::mosaico);
    EXPECT_EQ(estilo.count(), 0);
    // This choice goes by position, so the test also fixes the third entry of the list as
    // curvas_editoriais.
    filho<QComboBox>(barra, "coverStyleCombo")->setCurrentIndex(2);
    ASSERT_EQ(estilo.count(), 1);
    EXPECT_EQ(estilo[0][0].value<EstiloCapa>(), EstiloCapa::curvas_editoriais);
}

TEST(Sidebar, EnquadramentoSoComCapaClassicaProntaESemTrabalho) {
    WorkflowSidebar barra;
    // Cover and crop are both made ready under a style that has no crop, so the style alone must
    // hold the crop button back while the cover button is enabled.
    barra.set_cover_style(EstiloCapa::mosaico);
    barra.set_cover_ready(true);
    barra.set_crop_ready(true);
    EXPECT_TRUE(filho<QPushButton>(barra, "coverButton")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(barra, "cropButton")->isEnabled());
    // Readiness was remembered while the style kept the button disabled: going back to the classic
    // style enables it without another set_crop_ready.
    filho<QComboBox>(barra, "coverStyleCombo")
        ->setCurrentIndex(filho<QComboBox>(barra, "coverStyleCombo")
                              ->findData(static_cast<int>(EstiloCapa::classica)));
    EXPECT_TRUE(filho<QPushButton>(barra, "cropButton")->isEnabled());

    barra.set_busy(true);
    EXPECT_FALSE(filho<QPushButton>(barra, "coverButton")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(barra, "cropButton")->isEnabled());
    // The end of the work gives the buttons back their earlier state; nothing has to be marked
    // ready again.
    barra.set_busy(false);
    EXPECT_TRUE(filho<QPushButton>(barra, "cropButton")->isEnabled());
    barra.set_cover_ready(false);  // takes the crop with it
    // The property is read as well as the enabled state, because the button can be disabled for
    // other reasons, such as the style or the work, with its readiness still kept.
    EXPECT_FALSE(filho<QPushButton>(barra, "cropButton")->property("ready").toBool());
    EXPECT_FALSE(filho<QPushButton>(barra, "cropButton")->isEnabled());
}

TEST(Sidebar, OcupadoTravaSoOQueComecaTrabalhoEMostraOProgresso) {
    WorkflowSidebar barra;
    // The slash at the end must not leave the label empty: the last part that has a name is shown,
    // and the tool tip keeps the path as it was given.
    barra.set_folder(QStringLiteral("/fotos/ensaio-ana/"));
    EXPECT_EQ(filho<QLabel>(barra, "folderLabel")->text(), QStringLiteral("ensaio-ana"));
    EXPECT_EQ(filho<QLabel>(barra, "folderLabel")->toolTip(), QStringLiteral("/fotos/ensaio-ana/"));
    EXPECT_TRUE(filho<QPushButton>(barra, "analyzeButton")->isEnabled());
    barra.set_page_appearance_ready(true);

    // Only the buttons that would start other work are locked. The list further down must stay
    // enabled, so that typing is not interrupted by an analysis.
    barra.set_busy(true, QStringLiteral("Analisando fotografias…"));
    for (QWidget* w : std::initializer_list<QWidget*>{filho<QPushButton>(barra, "folderButton"),
                                                      filho<QPushButton>(barra, "analyzeButton")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // The photographer keeps typing and choosing while the desk works.
    for (QWidget* w : std::initializer_list<QWidget*>{
             filho<QRadioButton>(barra, "proofRadio"), filho<QRadioButton>(barra, "bookRadio"),
             filho<QComboBox>(barra, "coverStyleCombo"), filho<QLineEdit>(barra, "titleEdit"),
             filho<QLineEdit>(barra, "studioEdit"), filho<QLineEdit>(barra, "siteEdit"),
             filho<QPushButton>(barra, "logoChooseButton"),
             filho<QComboBox>(barra, "backgroundCombo"), filho<QCheckBox>(barra, "shadowCheck")})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(filho<QWidget>(barra, "progressPanel")->isHidden());
    EXPECT_TRUE(filho<QPushButton>(barra, "cancelButton")->isEnabled());
    EXPECT_EQ(filho<QLabel>(barra, "progressLabel")->text(),
              QStringLiteral("Analisando fotografias…"));
    // The bar is moved away from 0 so that the reset at the end of the work can be seen.
    filho<QProgressBar>(barra, "progressBar")->setValue(40);
    barra.set_busy(true);  // an empty label keeps the text
    EXPECT_EQ(filho<QLabel>(barra, "progressLabel")->text(),
              QStringLiteral("Analisando fotografias…"));

    QSignalSpy cancelar(&barra, &WorkflowSidebar::cancel_requested);
    // The click is a request to whoever does the work; here the busy state is ended separately, by
    // set_busy(false).
    filho<QPushButton>(barra, "cancelButton")->click();
    EXPECT_EQ(cancelar.count(), 1);

    // Text and value are cleared together with the panel, so the next work does not open with the
    // label and the 40 of this one.
    barra.set_busy(false);
    EXPECT_TRUE(filho<QWidget>(barra, "progressPanel")->isHidden());
    EXPECT_TRUE(filho<QLabel>(barra, "progressLabel")->text().isEmpty());
    EXPECT_EQ(filho<QProgressBar>(barra, "progressBar")->value(), 0);
    // Each control returns to the state its own conditions give it, and is not simply enabled: the
    // logo button stays disabled because there is no logo.
    EXPECT_TRUE(filho<QPushButton>(barra, "analyzeButton")->isEnabled());
    EXPECT_TRUE(filho<QComboBox>(barra, "backgroundCombo")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(barra, "logoRemoveButton")->isEnabled());  // no logo
}

TEST(Sidebar, ProjetoCarregadoTrocaOBotaoDaPasta) {
    WorkflowSidebar barra;
    // The papel property changes along with the text. With a project open the folder button is
    // secondary; without one, choosing the folder is the important step.
    barra.set_project_loaded(true);
    EXPECT_EQ(filho<QPushButton>(barra, "folderButton")->text(), QStringLiteral("Trocar pasta"));
    EXPECT_EQ(filho<QPushButton>(barra, "folderButton")->property("papel").toString(),
              QStringLiteral("secondaryButton"));
    barra.set_project_loaded(false);
    EXPECT_EQ(filho<QPushButton>(barra, "folderButton")->text(), QStringLiteral("Escolher pasta"));
    EXPECT_EQ(filho<QPushButton>(barra, "folderButton")->property("papel").toString(),
              QStringLiteral("importantButton"));
    // A path written the Windows way has to give its last folder on other systems too, where Qt
    // does not take the backslash for a separator, so the label needs its own handling of it.
    barra.set_folder(QStringLiteral("C:\\Fotos\\Sessão\\"));
    EXPECT_EQ(filho<QLabel>(barra, "folderLabel")->text(), QStringLiteral("Sessão"));
}

// The watermark and the cover's call and note belong to proofs; showing a
// configuration's settings emits nothing.
TEST(Sidebar, ConfiguracoesDeSaidaSoMostramEProvaTemMarcaEChamada) {
    WorkflowSidebar barra;
    EXPECT_FALSE(filho<QWidget>(barra, "watermarkBox")->isHidden());
    EXPECT_FALSE(filho<QWidget>(barra, "coverTextsBox")->isHidden());
    // Proof is the initial mode, so both boxes start in view and the photobook hides them.
    barra.set_mode(Modo::fotolivro);
    EXPECT_TRUE(filho<QWidget>(barra, "watermarkBox")->isHidden());
    EXPECT_TRUE(filho<QWidget>(barra, "coverTextsBox")->isHidden());

    // The spies are attached before the setters run, so even a signal sent in the middle of a
    // setter would be counted.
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
    // A slider moved by the setter would announce itself only after its debounce, so the count
    // waits until that has passed.
    QTest::qWait(WorkflowSidebar::OPACITY_DEBOUNCE_MS + 50);
    // Counts cannot be negative, so a sum of 0 means that each of the five is 0.
    EXPECT_EQ(subpastas.count() + marca.count() + qualidade.count() + identidade.count() +
                  sangria.count(),
              0);
    EXPECT_DOUBLE_EQ(filho<QDoubleSpinBox>(barra, "bleedSpin")->value(), 2.5);
    EXPECT_TRUE(filho<QCheckBox>(barra, "subfoldersCheck")->isChecked());
    // The configuration keeps a fraction and the slider shows a percentage: 0.35 is 35, and the
    // way back is checked below with 50 and 0.5.
    EXPECT_EQ(filho<QSlider>(barra, "watermarkSlider")->value(), 35);
    EXPECT_EQ(barra.quality_value(), NivelQualidade::leve);
    EXPECT_EQ(filho<QLineEdit>(barra, "dateEdit")->text(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(filho<QLineEdit>(barra, "callEdit")->text(), QStringLiteral("Escolha 20"));
    EXPECT_TRUE(filho<QLineEdit>(barra, "noteEdit")->text().isEmpty());

    // Dragging the slider emits once, when it rests.
    for (int v : {40, 45, 50}) filho<QSlider>(barra, "watermarkSlider")->setValue(v);
    // The three moves happen without running the event loop, so nothing may have been sent yet.
    // Each one restarts the wait, and only the last value, 50, is announced.
    EXPECT_TRUE(marca.isEmpty());
    ASSERT_TRUE(marca.wait(WorkflowSidebar::OPACITY_DEBOUNCE_MS * 4));
    EXPECT_EQ(marca.count(), 1);
    EXPECT_DOUBLE_EQ(marca.front().front().toDouble(), 0.5);

    // A bleed typed key by key counts once, on Enter, as typed.
    filho<QDoubleSpinBox>(barra, "bleedSpin")
        ->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The 2.5 already in the field is selected so that the typed text replaces it and is not added
    // to it.
    filho<QDoubleSpinBox>(barra, "bleedSpin")->selectAll();
    // The comma is the decimal sign of the Brazilian locale set above. A spin box that followed
    // each key would announce 3 before the 3,5 was complete, hence the check for silence until
    // Enter.
    QTest::keyClicks(filho<QDoubleSpinBox>(barra, "bleedSpin"), QStringLiteral("3,5"));
    EXPECT_TRUE(sangria.isEmpty());
    QTest::keyClick(filho<QDoubleSpinBox>(barra, "bleedSpin"), Qt::Key_Return);
    ASSERT_EQ(sangria.count(), 1);
    EXPECT_DOUBLE_EQ(sangria.front().front().toDouble(), 3.5);
}

// The book's settings: shown from a configuration without a word, each told when the
// photographer changes it; the formats not laid out yet are listed, not offered, and
// the print PDF belongs to the photobook.
TEST(Sidebar, AjustesDoLivroMostradosEDitos) {
    WorkflowSidebar barra;
    QSignalSpy medianiz(&barra, &WorkflowSidebar::gutter_changed);
    QSignalSpy diagramacao(&barra, &WorkflowSidebar::layout_mode_changed);
    QSignalSpy pacote(&barra, &WorkflowSidebar::package_changed);
    QSignalSpy ordem(&barra, &WorkflowSidebar::order_changed);
    QSignalSpy avaliacao(&barra, &WorkflowSidebar::min_rating_changed);
    QSignalSpy impressao(&barra, &WorkflowSidebar::print_pdf_changed);
    QSignalSpy formato(&barra, &WorkflowSidebar::format_changed);
    const Config config({.pasta = "/p",
                         .impressao = true,
                         .perfil_impressao = "/perfis/Fogra39.icc",
                         .diagramacao = ModoDiagramacao::catalogo,
                         .medianiz_mm = 7.5,
                         .ordem = OrdemFotos::captura,
                         .avaliacao_minima = -1,
                         .pacote = 40});
    // One call fills all the fields checked below. The spies were attached before it, so the sum
    // of 0 covers each of the seven signals.
    barra.set_output_settings(config);
    EXPECT_EQ(medianiz.count() + diagramacao.count() + pacote.count() + ordem.count() +
                  avaliacao.count() + impressao.count() + formato.count(),
              0);
    EXPECT_DOUBLE_EQ(filho<QDoubleSpinBox>(barra, "gutterSpin")->value(), 7.5);
    EXPECT_FALSE(filho<QDoubleSpinBox>(barra, "gutterSpin")->isEnabled());  // catalogue slots
    EXPECT_EQ(filho<QSpinBox>(barra, "packageSpin")->value(), 40);
    EXPECT_EQ(filho<QComboBox>(barra, "orderCombo")->currentData().toInt(),
              static_cast<int>(OrdemFotos::captura));
    // The value is read from the entry's data, so -1 is found as an entry of the list and is not
    // mistaken for the index of an empty choice.
    EXPECT_EQ(filho<QComboBox>(barra, "ratingCombo")->currentData().toInt(), -1);
    EXPECT_TRUE(filho<QCheckBox>(barra, "printCheck")->isChecked());
    // As with the logo, only the file name of the profile is shown and not its path.
    EXPECT_EQ(barra.leitura().perfil, QStringLiteral("Fogra39.icc"));
    // a proof goes to the screen: its print PDF waits for the photobook
    EXPECT_FALSE(barra.leitura().impressao_disponivel);
    // The box above stays checked although printing is not available in a proof: the setting is
    // kept, and the change of mode below makes it count without setting it again.
    EXPECT_FALSE(filho<QPushButton>(barra, "printProfileButton")->isEnabled());
    barra.set_mode(Modo::fotolivro);
    EXPECT_TRUE(barra.leitura().impressao_disponivel);
    EXPECT_TRUE(filho<QPushButton>(barra, "printProfileButton")->isEnabled());

    auto* lista = filho<QComboBox>(barra, "layoutCombo");
    // Leaving the catalogue layout is what frees the gutter, so this choice comes before the step
    // on its field.
    lista->setCurrentIndex(lista->findData(static_cast<int>(ModoDiagramacao::ajustada)));
    ASSERT_EQ(diagramacao.count(), 1);
    EXPECT_TRUE(filho<QDoubleSpinBox>(barra, "gutterSpin")->isEnabled());
    // One step is half a millimetre: 7.5 goes to 8.0 and is announced once.
    filho<QDoubleSpinBox>(barra, "gutterSpin")->stepUp();
    ASSERT_EQ(medianiz.count(), 1);
    EXPECT_DOUBLE_EQ(medianiz.front().front().toDouble(), 8.0);
    filho<QSpinBox>(barra, "packageSpin")->setValue(30);
    EXPECT_EQ(pacote.count(), 1);
    // Unlike the setters that show a configuration, this one counts as a change and is announced.
    // Printing stays on, the profile goes out empty, and the reading shows the name of the default
    // one.
    barra.set_print_profile(QString());
    ASSERT_EQ(impressao.count(), 1);
    EXPECT_TRUE(impressao.front()[0].toBool());
    EXPECT_EQ(impressao.front()[1].toString(), QString());
    EXPECT_EQ(barra.leitura().perfil, QStringLiteral("Perfil padrão (CMYK offset)"));

    // Every format of the book is offered; A4 landscape first.
    auto* formatos = filho<QComboBox>(barra, "formatCombo");
    EXPECT_EQ(formatos->count(), static_cast<int>(FORMATOS_LIVRO.size()));
    // Qt::UserRole - 1 is where the combo box's standard model keeps an entry's flags. A 0 there
    // would leave the entry in the list but impossible to choose, so no format may have it.
    for (int i = 0; i < formatos->count(); ++i)
        EXPECT_NE(formatos->itemData(i, Qt::UserRole - 1), QVariant(0)) << i;
    // The configuration above names no format, so this is the one the sidebar shows by default.
    EXPECT_EQ(formatos->currentText(), QStringLiteral("A4 paisagem"));
}
