#include "orvela/ui/sidebar.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/projeto/qualidade.hpp"
#include "orvela/ui/estilo.hpp"
#include "orvela/ui/roda.hpp"
#include "orvela/ui/rotulo.hpp"
#include "orvela/ui/sidebar_interno.hpp"

namespace orvela::ui {

namespace {

// A text the desk puts in a field, not typed: no signal, and a text longer than
// the field reads from its beginning, not from where typing would go on.
void mostrar_do_comeco(QLineEdit* campo, const QString& texto) {
    // The blocked signal is textChanged, which would start the identity timer and send a loaded
    // value back out as if the photographer had typed it.
    const QSignalBlocker bloqueio(campo);
    campo->setText(texto);
    campo->setCursorPosition(0);
}

// The last component of a path once trailing separators are gone; the whole path
// when nothing is left.
QString ultimo_componente(const QString& caminho) {
    QString aparado = caminho;
    while (aparado.endsWith(QLatin1Char('/')) || aparado.endsWith(QLatin1Char('\\')))
        aparado.chop(1);
    const qsizetype corte =
        std::max(aparado.lastIndexOf(QLatin1Char('/')), aparado.lastIndexOf(QLatin1Char('\\')));
    const QString nome = aparado.mid(corte + 1);
    return nome.isEmpty() ? caminho : nome;
}

}  // namespace

QLabel* rotulo_de_papel(const QString& texto, const char* papel, QWidget* pai) {
    auto* label = new QLabel(texto, pai);
    definir_papel(label, papel);
    return label;
}

WorkflowSidebar::WorkflowSidebar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("workflowSidebar"));
    // At least its designed width; wider when the photographer moves its divider.
    setMinimumWidth(WIDTH);
    setMaximumWidth(MAX_WIDTH);
    setAttribute(Qt::WA_StyledBackground);

    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->setSpacing(0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("sidebarScroll"));
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem_continua_no_painel(rolagem);
    externo->addWidget(rolagem);

    auto* conteudo = new QWidget();
    conteudo->setObjectName(QStringLiteral("sidebarContent"));
    conteudo->setMinimumWidth(244);
    auto* layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(0);
    montar_fluxo(layout, conteudo);
    montar_saida(layout, conteudo);
    montar_paginas(layout, conteudo);
    montar_capa(layout, conteudo);
    montar_exportacao(layout, conteudo);
    layout->addStretch(1);
    layout->addSpacing(30);
    rolagem->setWidget(conteudo);
    externo->addWidget(montar_rodape());

    show_mode_description(Modo::prova);
    {
        const QSignalBlocker bloqueio(watermark_slider);
        watermark_slider->setValue(
            static_cast<int>(std::lround(ConfigCampos{}.marca_opacidade * 100)));
    }
    show_watermark_value();
    {
        const ConfigCampos padrao;
        mostrar_do_comeco(call_edit, texto_qt(padrao.chamada));
        mostrar_do_comeco(note_edit, texto_qt(padrao.nota_capa));
        set_output_settings(padrao);
    }
    update_page_appearance_controls();
    update_foot();
}

// ---- values ----

Modo WorkflowSidebar::mode() const {
    return proof_radio->isChecked() ? Modo::prova : Modo::fotolivro;
}

EstiloCapa WorkflowSidebar::cover_style_value() const {
    return static_cast<EstiloCapa>(cover_style->currentData().toInt());
}

FundoPaginas WorkflowSidebar::page_background_value() const {
    return static_cast<FundoPaginas>(page_background->currentData().toInt());
}

NivelQualidade WorkflowSidebar::quality_value() const {
    return static_cast<NivelQualidade>(quality_combo->currentData().toInt());
}

// A slider at 35 gives 0.35. The value is available in photobook mode too, although the slider is
// hidden.
double WorkflowSidebar::watermark_opacity() const { return watermark_slider->value() / 100.0; }

// Reads the widgets directly, so it includes edits whose signal is still waiting. The date field
// travels under the key "subtitulo". The logo comes from the stored path, because its label shows
// only the file name.
IdentidadeCapa WorkflowSidebar::current_identity() const {
    return {{QStringLiteral("titulo"), title_edit->text().trimmed()},
            {QStringLiteral("subtitulo"), date_edit->text().trimmed()},
            {QStringLiteral("estudio"), studio_edit->text().trimmed()},
            {QStringLiteral("site"), site_edit->text().trimmed()},
            {QStringLiteral("logo"), logo_path_},
            {QStringLiteral("chamada"), call_edit->text().trimmed()},
            {QStringLiteral("nota"), note_edit->text().trimmed()}};
}

bool WorkflowSidebar::identity_pending() const { return identity_timer_->isActive(); }

// For callers that need the latest texts before going on. With nothing waiting it emits nothing,
// so calling it repeatedly is harmless.
void WorkflowSidebar::flush_identity() {
    if (!identity_timer_->isActive()) return;
    // Stopped before emitting, so the timeout cannot send the same edit again and a receiver
    // asking identity_pending gets false.
    identity_timer_->stop();
    Q_EMIT cover_identity_changed(current_identity());
}

bool WorkflowSidebar::opacity_pending() const { return opacity_timer_->isActive(); }

// Used both by the slider's release and by outside callers; it emits only when a change is still
// waiting.
void WorkflowSidebar::flush_opacity() {
    if (!opacity_timer_->isActive()) return;
    opacity_timer_->stop();
    Q_EMIT watermark_opacity_changed(watermark_opacity());
}

void WorkflowSidebar::show_watermark_value() {
    watermark_value->setText(QStringLiteral("%1 %").arg(watermark_slider->value()));
}

bool WorkflowSidebar::has_folder() const { return !pasta_.isEmpty(); }

// ---- setters ----

void WorkflowSidebar::show_mode_description(Modo mode) {
    const bool prova = mode == Modo::prova;
    mode_description->setText(
        prova ? QStringLiteral("Prova para seleção · marca d’água e códigos das fotografias.")
              : QStringLiteral("Fotolivro limpo · imagens sem marca d’água nem códigos."));
    // The watermark, the package and the call to choose belong to proofs.
    watermark_box->setVisible(prova);
    cover_texts_box->setVisible(prova);
    update_print_controls();
}

void WorkflowSidebar::set_mode(Modo mode, bool emit_signal) {
    {
        const QSignalBlocker a(proof_radio);
        const QSignalBlocker b(book_radio);
        (mode == Modo::prova ? proof_radio : book_radio)->setChecked(true);
    }
    show_mode_description(mode);
    if (emit_signal) Q_EMIT mode_changed(mode);
}

void WorkflowSidebar::set_cover_style(EstiloCapa style, bool emit_signal) {
    const int indice = cover_style->findData(static_cast<int>(style));
    {
        const QSignalBlocker bloqueio(cover_style);
        cover_style->setCurrentIndex(indice);
    }
    update_cover_actions();
    if (emit_signal) Q_EMIT cover_style_changed(style);
}

void WorkflowSidebar::set_page_appearance(FundoPaginas background, bool shadow, bool emit_signal) {
    const int indice = page_background->findData(static_cast<int>(background));
    {
        const QSignalBlocker a(page_background);
        const QSignalBlocker b(photo_shadow);
        page_background->setCurrentIndex(indice);
        photo_shadow->setChecked(shadow);
    }
    if (emit_signal)
        Q_EMIT page_appearance_changed(page_background_value(), photo_shadow->isChecked());
}

void WorkflowSidebar::set_cover_identity(const ConfigCampos& configuration) {
    set_cover_identity(
        IdentidadeCapa{{QStringLiteral("titulo"), texto_qt(configuration.titulo)},
                       {QStringLiteral("subtitulo"), texto_qt(configuration.subtitulo)},
                       {QStringLiteral("estudio"), texto_qt(configuration.estudio)},
                       {QStringLiteral("site"), texto_qt(configuration.site)},
                       {QStringLiteral("logo"), texto_qt(configuration.logo)},
                       {QStringLiteral("chamada"), texto_qt(configuration.chamada)},
                       {QStringLiteral("nota"), texto_qt(configuration.nota_capa)}});
}

void WorkflowSidebar::set_output_settings(const ConfigCampos& configuration) {
    opacity_timer_->stop();
    const auto escolher = [](QComboBox* lista, const QVariant& valor) {
        const QSignalBlocker bloqueio(lista);
        const int indice = lista->findData(valor);
        if (indice >= 0) lista->setCurrentIndex(indice);
    };
    {
        const QSignalBlocker a(subfolders_check);
        const QSignalBlocker b(watermark_slider);
        const QSignalBlocker c(bleed_spin);
        const QSignalBlocker d(gutter_spin);
        const QSignalBlocker e(package_spin);
        const QSignalBlocker f(print_check);
        subfolders_check->setChecked(configuration.recursivo);
        watermark_slider->setValue(static_cast<int>(
            std::lround(std::clamp(configuration.marca_opacidade, 0.0, 1.0) * 100)));
        bleed_spin->setValue(configuration.sangria_mm);
        gutter_spin->setValue(configuration.medianiz_mm);
        package_spin->setValue(configuration.pacote);
        print_check->setChecked(configuration.impressao);
    }
    show_watermark_value();
    escolher(quality_combo, static_cast<int>(configuration.qualidade));
    escolher(order_combo, static_cast<int>(configuration.ordem));
    escolher(rating_combo, configuration.avaliacao_minima);
    escolher(layout_combo, static_cast<int>(configuration.diagramacao));
    escolher(format_combo, texto_qt(nome(configuration.formato)));
    show_print_profile(texto_qt(configuration.perfil_impressao));
    update_page_appearance_controls();
}

void WorkflowSidebar::set_print_profile(const QString& path) {
    if (path == print_profile_) return;
    show_print_profile(path);
    Q_EMIT print_pdf_changed(print_check->isChecked(), print_profile_);
}

void WorkflowSidebar::show_print_profile(const QString& path) {
    print_profile_ = path;
    print_profile_label->setText(path.isEmpty() ? QStringLiteral("Perfil padrão (CMYK offset)")
                                                : QFileInfo(path).fileName());
    print_profile_label->set_dica(path);
    update_print_controls();
}

void WorkflowSidebar::update_print_controls() {
    // The print PDF is the photobook's: a proof carries a watermark and codes.
    const bool livro = mode() == Modo::fotolivro;
    print_check->setEnabled(livro);
    print_check->setToolTip(
        livro ? QStringLiteral("O PDF da gráfica: PDF/X-4 com o perfil de saída, sangria e "
                               "fotos na qualidade escolhida")
              : QStringLiteral("Só para o fotolivro limpo: a prova vai para a tela do cliente"));
    const bool perfil = livro && print_check->isChecked();
    print_profile_button->setEnabled(perfil);
    print_profile_reset->setEnabled(perfil && !print_profile_.isEmpty());
    print_profile_label->setEnabled(perfil);
}

void WorkflowSidebar::set_last_pdf(const QString& path) {
    last_pdf_ = path;
    export_label->setText(QStringLiteral("PDF: ") + QFileInfo(path).fileName());
    export_label->set_dica(QStringLiteral("PDF exportado: ") + path);
    update_foot();
}

void WorkflowSidebar::update_foot() {
    if (busy_)
        foot_->setCurrentWidget(progress_panel);
    else if (!last_pdf_.isEmpty())
        foot_->setCurrentWidget(export_panel);
    else
        foot_->setCurrentWidget(idle_page_);
    // The sheet may have come after the last measure (a window styled once shown).
    medir_rodape();
}

int WorkflowSidebar::altura_do_rodape() const { return foot_->height(); }

void WorkflowSidebar::medir_rodape() {
    int altura = 0;
    for (QWidget* pagina : {idle_page_, progress_panel, export_panel}) {
        // The sizes the sheet gives (a button's padding), not the unstyled ones.
        pagina->ensurePolished();
        for (QWidget* filho : pagina->findChildren<QWidget*>()) filho->ensurePolished();
        pagina->layout()->invalidate();
        altura = std::max(altura, pagina->sizeHint().height());
    }
    foot_->setFixedHeight(altura);
}

void WorkflowSidebar::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    medir_rodape();
}

void WorkflowSidebar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) medir_rodape();
}

void WorkflowSidebar::set_cover_identity(const IdentidadeCapa& identity) {
    // Cancels the wait first, so an edit typed just before this call is dropped and not emitted
    // afterwards with the values shown here.
    identity_timer_->stop();
    const auto mostrar = [&](QLineEdit* edit, const char* chave) {
        // An unchanged field keeps its cursor and selection.
        const QString texto = identity.value(QString::fromLatin1(chave));
        if (edit->text() == texto) return;
        mostrar_do_comeco(edit, texto);
    };
    // Title, studio, site and logo are always applied: a missing key reads as empty and clears the
    // field. Date, call and note are touched only when their key is present.
    mostrar(title_edit, "titulo");
    mostrar(studio_edit, "estudio");
    mostrar(site_edit, "site");
    // The cover's other texts, when the identity carries them.
    if (identity.contains(QStringLiteral("subtitulo"))) mostrar(date_edit, "subtitulo");
    if (identity.contains(QStringLiteral("chamada"))) mostrar(call_edit, "chamada");
    if (identity.contains(QStringLiteral("nota"))) mostrar(note_edit, "nota");
    show_logo(identity.value(QStringLiteral("logo")));
}

void WorkflowSidebar::show_logo(const QString& path) {
    logo_path_ = path;
    logo_name->setText(path.isEmpty() ? QStringLiteral("Nenhum logotipo")
                                      : QFileInfo(path).fileName());
    logo_name->set_dica(path);
    logo_remove_button->setEnabled(!path.isEmpty());
}

// A photographer's choice, so it goes out through the identity debounce, together with any text
// typed within the same pause.
void WorkflowSidebar::choose_logo(const QString& path) {
    show_logo(path);
    identity_timer_->start();
}

void WorkflowSidebar::remove_logo() {
    show_logo(QString());
    identity_timer_->start();
}

// Independent of the busy flag: work in progress does not disable the background and shadow
// controls.
void WorkflowSidebar::set_page_appearance_ready(bool ready) {
    appearance_ready_ = ready;
    update_page_appearance_controls();
}

void WorkflowSidebar::update_page_appearance_controls() {
    page_background->setEnabled(appearance_ready_);
    photo_shadow->setEnabled(appearance_ready_);
    // The gutter is the space between fitted photographs; the catalogue's slots
    // have their own.
    const bool ajustada = static_cast<ModoDiagramacao>(layout_combo->currentData().toInt()) ==
                          ModoDiagramacao::ajustada;
    gutter_spin->setEnabled(ajustada);
}

void WorkflowSidebar::set_folder(const QString& path) {
    pasta_ = path;
    folder_label->setText(path.isEmpty() ? QStringLiteral("Nenhuma pasta escolhida")
                                         : ultimo_componente(path));
    folder_label->set_dica(path);
    analyze_button->setEnabled(has_folder() && !busy_);
}

void WorkflowSidebar::set_project_loaded(bool loaded) {
    folder_button->setText(loaded ? QStringLiteral("Trocar pasta")
                                  : QStringLiteral("Escolher pasta"));
    definir_papel(folder_button, loaded ? "secondaryButton" : "importantButton");
    repolir(folder_button);
}

void WorkflowSidebar::set_busy(bool busy, const QString& label) {
    // Work in progress takes only what would start other work; the settings and
    // the identity fields stay in the photographer's hands (their edits are
    // applied to the project at once, or when the work ends).
    busy_ = busy;
    folder_button->setEnabled(!busy);
    // The analysis in progress has its folder's listing already.
    subfolders_check->setEnabled(!busy);
    analyze_button->setEnabled(!busy && has_folder());
    cancel_button->setEnabled(busy);
    update_cover_actions();
    update_foot();
    if (busy && !label.isEmpty()) progress_label->setText(label);
    if (!busy) {
        progress_label->clear();
        progress_bar->setValue(0);
    }
}

WorkflowSidebar::Leitura WorkflowSidebar::leitura() const {
    Leitura l;
    l.pasta = folder_label->text();
    l.pasta_dica = pasta_;
    l.descricao_modo = mode_description->text();
    l.logotipo = logo_name->text();
    l.logotipo_dica = logo_path_;
    l.perfil = print_profile_label->text();
    l.trabalhando = foot_->currentWidget() == progress_panel;
    l.progresso = progress_label->text();
    l.progresso_valor = progress_bar->value();
    l.cancelar = cancel_button->isEnabled();
    l.pdf_visivel = foot_->currentWidget() == export_panel;
    l.pdf = export_label->text();
    l.marca_visivel = !watermark_box->isHidden();
    l.impressao_disponivel = print_check->isEnabled();
    return l;
}

WorkflowSidebar::AcoesDaBarra WorkflowSidebar::acoes_disponiveis() const {
    return {cover_button->isEnabled(), crop_button->isEnabled(), logo_choose_button->isEnabled(),
            logo_remove_button->isEnabled()};
}

void WorkflowSidebar::set_progress(int percent, const QString& message) {
    progress_bar->setValue(percent);
    progress_label->setText(message);
}

void WorkflowSidebar::set_cancel_requested() { cancel_button->setEnabled(false); }

// Separate from set_busy, which leaves the mode buttons alone. set_mode can still change the mode
// while they are disabled.
void WorkflowSidebar::set_mode_enabled(bool enabled) {
    proof_radio->setEnabled(enabled);
    book_radio->setEnabled(enabled);
}

void WorkflowSidebar::set_cover_ready(bool ready) {
    cover_button->setProperty("ready", ready);
    // Losing the cover also withdraws the crop. Readiness does not come back by itself: after
    // set_cover_ready(true), set_crop_ready(true) must be called again.
    if (!ready) crop_button->setProperty("ready", false);
    update_cover_actions();
}

void WorkflowSidebar::set_crop_ready(bool ready) {
    crop_button->setProperty("ready", ready);
    update_cover_actions();
}

void WorkflowSidebar::update_cover_actions() {
    // "Cancelar" being enabled is the sidebar's sign of work in progress.
    const bool livre = !busy_;
    cover_button->setEnabled(livre && cover_button->property("ready").toBool());
    crop_button->setEnabled(livre && crop_button->property("ready").toBool() &&
                            cover_style_value() == EstiloCapa::classica);
}

}  // namespace orvela::ui
