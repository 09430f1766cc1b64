#include "orvela/ui/sidebar.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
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
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/projeto/qualidade.hpp"
#include "orvela/ui/roda.hpp"

namespace orvela::ui {

namespace {

// A text the desk puts in a field, not typed: no signal, and a text longer than
// the field reads from its beginning, not from where typing would go on.
void mostrar_do_comeco(QLineEdit* campo, const QString& texto) {
    const QSignalBlocker bloqueio(campo);
    campo->setText(texto);
    campo->setCursorPosition(0);
}

constexpr int ALTURA_CAMPO = 36;

QString de_utf8(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

QLabel* rotulo(const QString& texto, const char* nome, QWidget* pai) {
    auto* label = new QLabel(texto, pai);
    label->setObjectName(QString::fromLatin1(nome));
    return label;
}

void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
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

    const auto titulo_de_secao = [&](const QString& texto) {
        layout->addWidget(rotulo(texto, "sectionTitle", conteudo));
        layout->addSpacing(12);
    };
    const auto rotulo_de_campo = [&](const QString& texto) {
        layout->addWidget(rotulo(texto, "fieldLabel", conteudo));
        layout->addSpacing(6);
    };

    // Workflow
    titulo_de_secao(QStringLiteral("Fluxo de trabalho"));
    folder_button = new QPushButton(QStringLiteral("Escolher pasta"), conteudo);
    folder_button->setObjectName(QStringLiteral("importantButton"));
    folder_button->setAccessibleName(QStringLiteral("Escolher pasta de fotografias"));
    connect(folder_button, &QPushButton::clicked, this, &WorkflowSidebar::folder_requested);
    layout->addWidget(folder_button);
    layout->addSpacing(8);
    folder_label = rotulo(QStringLiteral("Nenhuma pasta escolhida"), "mutedText", conteudo);
    folder_label->setWordWrap(true);
    folder_label->setMinimumHeight(36);
    layout->addWidget(folder_label);
    layout->addSpacing(4);
    subfolders_check = new QCheckBox(QStringLiteral("Incluir subpastas"), conteudo);
    subfolders_check->setAccessibleName(QStringLiteral("Incluir fotografias das subpastas"));
    subfolders_check->setToolTip(
        QStringLiteral("Analisa também as fotografias das pastas dentro desta"));
    connect(subfolders_check, &QCheckBox::toggled, this, &WorkflowSidebar::subfolders_changed);
    layout->addWidget(subfolders_check);
    layout->addSpacing(8);
    analyze_button = new QPushButton(QStringLiteral("Analisar fotografias"), conteudo);
    analyze_button->setEnabled(false);
    connect(analyze_button, &QPushButton::clicked, this, &WorkflowSidebar::analysis_requested);
    layout->addWidget(analyze_button);

    // Output mode
    layout->addSpacing(24);
    titulo_de_secao(QStringLiteral("Tipo de saída"));
    proof_radio = new QRadioButton(QStringLiteral("Prova para seleção"), conteudo);
    proof_radio->setChecked(true);
    book_radio = new QRadioButton(QStringLiteral("Fotolivro limpo"), conteudo);
    mode_group_ = new QButtonGroup(this);
    mode_group_->setExclusive(true);
    mode_group_->addButton(proof_radio);
    mode_group_->addButton(book_radio);
    layout->addWidget(proof_radio);
    layout->addSpacing(4);
    layout->addWidget(book_radio);
    // Only the button that becomes checked speaks, so one choice emits once.
    const auto ao_marcar = [this](QRadioButton* botao, Modo modo) {
        connect(botao, &QRadioButton::toggled, this, [this, modo](bool marcado) {
            if (!marcado) return;
            show_mode_description(modo);
            Q_EMIT mode_changed(modo);
        });
    };
    ao_marcar(proof_radio, Modo::prova);
    ao_marcar(book_radio, Modo::fotolivro);
    layout->addSpacing(8);
    mode_description = rotulo(QString(), "mutedText", conteudo);
    mode_description->setWordWrap(true);
    mode_description->setMinimumHeight(52);
    layout->addWidget(mode_description);

    // The watermark burnt into the proofs; the preview follows the slider once it
    // rests (or is let go), so dragging does not start a preview per step.
    watermark_box = new QWidget(conteudo);
    auto* marca = new QVBoxLayout(watermark_box);
    marca->setContentsMargins(0, 8, 0, 0);
    marca->setSpacing(6);
    marca->addWidget(rotulo(QStringLiteral("Marca d’água"), "fieldLabel", watermark_box));
    auto* linha_marca = new QHBoxLayout();
    linha_marca->setSpacing(8);
    watermark_slider = new QSlider(Qt::Horizontal, watermark_box);
    watermark_slider->setRange(0, 100);
    watermark_slider->setSingleStep(1);
    watermark_slider->setPageStep(10);
    watermark_slider->setAccessibleName(QStringLiteral("Opacidade da marca d’água"));
    watermark_slider->setToolTip(
        QStringLiteral("Força da marca d’água nas provas; 0 % não grava marca"));
    roda_so_com_foco(watermark_slider);
    watermark_value = rotulo(QString(), "mutedText", watermark_box);
    watermark_value->setMinimumWidth(40);
    watermark_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linha_marca->addWidget(watermark_slider, 1);
    linha_marca->addWidget(watermark_value);
    marca->addLayout(linha_marca);
    layout->addWidget(watermark_box);
    opacity_timer_ = new QTimer(this);
    opacity_timer_->setSingleShot(true);
    opacity_timer_->setInterval(OPACITY_DEBOUNCE_MS);
    connect(opacity_timer_, &QTimer::timeout, this,
            [this] { Q_EMIT watermark_opacity_changed(watermark_opacity()); });
    connect(watermark_slider, &QSlider::valueChanged, this, [this] {
        show_watermark_value();
        opacity_timer_->start();
    });
    connect(watermark_slider, &QSlider::sliderReleased, this, &WorkflowSidebar::flush_opacity);

    // Page appearance
    layout->addSpacing(24);
    titulo_de_secao(QStringLiteral("Aparência das páginas"));
    rotulo_de_campo(QStringLiteral("Fundo"));
    page_background = new QComboBox(conteudo);
    for (const FundoDePagina& fundo : PAGE_BACKGROUNDS)
        page_background->addItem(de_utf8(std::string(fundo.rotulo)), static_cast<int>(fundo.fundo));
    page_background->setAccessibleName(QStringLiteral("Fundo das páginas"));
    page_background->setAccessibleDescription(
        QStringLiteral("Escolha Branco, Cinza ou Preto para as páginas internas"));
    page_background->setMinimumHeight(ALTURA_CAMPO);
    roda_so_com_foco(page_background);
    layout->addWidget(page_background);
    layout->addSpacing(8);
    photo_shadow = new QCheckBox(QStringLiteral("Sombra suave nas fotos"), conteudo);
    photo_shadow->setAccessibleName(QStringLiteral("Sombra suave nas fotos"));
    photo_shadow->setAccessibleDescription(
        QStringLiteral("Adiciona uma sombra curta e discreta atrás das fotografias internas"));
    photo_shadow->setMinimumHeight(ALTURA_CAMPO);
    layout->addWidget(photo_shadow);
    const auto aparencia_mudou = [this] {
        Q_EMIT page_appearance_changed(page_background_value(), photo_shadow->isChecked());
    };
    connect(page_background, &QComboBox::currentIndexChanged, this, aparencia_mudou);
    connect(photo_shadow, &QCheckBox::toggled, this, aparencia_mudou);

    // Cover
    layout->addSpacing(24);
    titulo_de_secao(QStringLiteral("Capa"));
    rotulo_de_campo(QStringLiteral("Estilo"));
    cover_style = new QComboBox(conteudo);
    cover_style->addItem(QStringLiteral("Clássica"), static_cast<int>(EstiloCapa::classica));
    cover_style->addItem(QStringLiteral("Mosaico editorial"),
                         static_cast<int>(EstiloCapa::mosaico));
    cover_style->addItem(QStringLiteral("Curvas editoriais"),
                         static_cast<int>(EstiloCapa::curvas_editoriais));
    cover_style->setAccessibleName(QStringLiteral("Estilo da capa"));
    cover_style->setMinimumHeight(ALTURA_CAMPO);
    roda_so_com_foco(cover_style);
    layout->addWidget(cover_style);
    connect(cover_style, &QComboBox::currentIndexChanged, this, [this] {
        update_cover_actions();
        Q_EMIT cover_style_changed(cover_style_value());
    });

    identity_timer_ = new QTimer(this);
    identity_timer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the pause after typing is a promise.
    identity_timer_->setTimerType(Qt::PreciseTimer);
    identity_timer_->setInterval(IDENTITY_DEBOUNCE_MS);
    connect(identity_timer_, &QTimer::timeout, this,
            [this] { Q_EMIT cover_identity_changed(current_identity()); });

    const auto campo = [&](const QString& rotulo_texto, const QString& acessivel) {
        layout->addSpacing(12);
        rotulo_de_campo(rotulo_texto);
        auto* edit = new QLineEdit(conteudo);
        edit->setPlaceholderText(rotulo_texto);
        edit->setAccessibleName(acessivel);
        edit->setMinimumHeight(ALTURA_CAMPO);
        connect(edit, &QLineEdit::textChanged, identity_timer_, qOverload<>(&QTimer::start));
        layout->addWidget(edit);
        return edit;
    };
    title_edit = campo(QStringLiteral("Título"), QStringLiteral("Título da capa"));
    date_edit = campo(QStringLiteral("Data"), QStringLiteral("Data mostrada na capa"));
    date_edit->setPlaceholderText(QStringLiteral("Vazio: a data de hoje"));
    studio_edit = campo(QStringLiteral("Fotógrafo / estúdio"),
                        QStringLiteral("Nome do fotógrafo ou estúdio"));
    site_edit = campo(QStringLiteral("Site"), QStringLiteral("Site do fotógrafo ou estúdio"));

    layout->addSpacing(12);
    rotulo_de_campo(QStringLiteral("Logotipo"));
    auto* linha_logo = new QHBoxLayout();
    linha_logo->setSpacing(8);
    logo_choose_button = new QPushButton(QStringLiteral("Escolher…"), conteudo);
    logo_choose_button->setAccessibleName(QStringLiteral("Escolher logotipo da capa"));
    connect(logo_choose_button, &QPushButton::clicked, this, &WorkflowSidebar::logo_requested);
    logo_remove_button = new QPushButton(QStringLiteral("Remover"), conteudo);
    logo_remove_button->setAccessibleName(QStringLiteral("Remover logotipo da capa"));
    logo_remove_button->setEnabled(false);
    connect(logo_remove_button, &QPushButton::clicked, this, &WorkflowSidebar::remove_logo);
    linha_logo->addWidget(logo_choose_button, 1);
    linha_logo->addWidget(logo_remove_button);
    layout->addLayout(linha_logo);
    layout->addSpacing(6);
    logo_name = rotulo(QStringLiteral("Nenhum logotipo"), "mutedText", conteudo);
    logo_name->setWordWrap(true);
    layout->addWidget(logo_name);

    // The call to the client and the note under it: proofs only.
    cover_texts_box = new QWidget(conteudo);
    auto* textos = new QVBoxLayout(cover_texts_box);
    textos->setContentsMargins(0, 0, 0, 0);
    textos->setSpacing(0);
    const auto texto_de_prova = [&](const QString& rotulo_texto, const QString& acessivel) {
        textos->addSpacing(12);
        textos->addWidget(rotulo(rotulo_texto, "fieldLabel", cover_texts_box));
        textos->addSpacing(6);
        auto* edit = new QLineEdit(cover_texts_box);
        edit->setAccessibleName(acessivel);
        edit->setMinimumHeight(ALTURA_CAMPO);
        connect(edit, &QLineEdit::textChanged, identity_timer_, qOverload<>(&QTimer::start));
        textos->addWidget(edit);
        return edit;
    };
    call_edit =
        texto_de_prova(QStringLiteral("Chamada"), QStringLiteral("Chamada da capa das provas"));
    call_edit->setPlaceholderText(QStringLiteral("Sem chamada"));
    note_edit = texto_de_prova(QStringLiteral("Nota"), QStringLiteral("Nota da capa das provas"));
    note_edit->setPlaceholderText(QStringLiteral("Sem nota"));
    layout->addWidget(cover_texts_box);

    layout->addSpacing(16);
    cover_button = new QPushButton(QStringLiteral("Trocar fotos da capa"), conteudo);
    cover_button->setObjectName(QStringLiteral("coverButton"));
    cover_button->setEnabled(false);
    connect(cover_button, &QPushButton::clicked, this, &WorkflowSidebar::cover_requested);
    layout->addWidget(cover_button);
    layout->addSpacing(8);
    crop_button = new QPushButton(QStringLiteral("Ajustar enquadramento"), conteudo);
    crop_button->setObjectName(QStringLiteral("cropButton"));
    crop_button->setAccessibleName(QStringLiteral("Ajustar enquadramento"));
    crop_button->setToolTip(QStringLiteral("Reposicionar e ampliar a fotografia da Capa Clássica"));
    crop_button->setEnabled(false);
    crop_button->setProperty("ready", false);
    connect(crop_button, &QPushButton::clicked, this, &WorkflowSidebar::crop_requested);
    layout->addWidget(crop_button);

    // Export
    layout->addSpacing(24);
    titulo_de_secao(QStringLiteral("Exportação"));
    rotulo_de_campo(QStringLiteral("Qualidade do PDF"));
    quality_combo = new QComboBox(conteudo);
    for (const Qualidade& q : QUALIDADES) {
        QString nome = de_utf8(std::string(q.nome));
        nome[0] = nome[0].toUpper();
        quality_combo->addItem(QStringLiteral("%1 · %2 dpi").arg(nome).arg(q.dpi),
                               static_cast<int>(q.nivel));
    }
    quality_combo->setCurrentIndex(
        quality_combo->findData(static_cast<int>(NivelQualidade::normal)));
    quality_combo->setAccessibleName(QStringLiteral("Qualidade do PDF"));
    quality_combo->setToolTip(
        QStringLiteral("Resolução das fotografias no PDF; a prévia não muda"));
    quality_combo->setMinimumHeight(ALTURA_CAMPO);
    roda_so_com_foco(quality_combo);
    connect(quality_combo, &QComboBox::currentIndexChanged, this,
            [this] { Q_EMIT quality_changed(quality_value()); });
    layout->addWidget(quality_combo);
    layout->addSpacing(12);
    rotulo_de_campo(QStringLiteral("Sangria"));
    bleed_spin = new QDoubleSpinBox(conteudo);
    bleed_spin->setRange(0.0, SANGRIA_MAXIMA_MM);
    bleed_spin->setDecimals(1);
    bleed_spin->setSingleStep(0.5);
    bleed_spin->setSuffix(QStringLiteral(" mm"));
    // Most sessions go to a screen, not to a lab: none reads as words.
    bleed_spin->setSpecialValueText(QStringLiteral("Sem sangria"));
    // Typed digits count on Enter or when the field is left, not at every key.
    bleed_spin->setKeyboardTracking(false);
    bleed_spin->setAccessibleName(QStringLiteral("Sangria"));
    bleed_spin->setToolTip(QStringLiteral(
        "Margem além do corte em cada lado das páginas, para a gráfica aparar (0 a 5 mm); "
        "a prévia não muda"));
    bleed_spin->setMinimumHeight(ALTURA_CAMPO);
    roda_so_com_foco(bleed_spin);
    connect(bleed_spin, &QDoubleSpinBox::valueChanged, this, &WorkflowSidebar::bleed_changed);
    layout->addWidget(bleed_spin);

    layout->addStretch(1);
    layout->addSpacing(30);
    rolagem->setWidget(conteudo);

    // Pinned under the scrolling controls, so work in progress and its "Cancelar"
    // stay in view however far the controls are scrolled.
    progress_panel = new QFrame(this);
    progress_panel->setObjectName(QStringLiteral("progressPanel"));
    auto* progresso = new QVBoxLayout(progress_panel);
    progresso->setContentsMargins(16, 14, 16, 16);
    progresso->setSpacing(8);
    progress_label = rotulo(QString(), "mutedText", progress_panel);
    progress_label->setWordWrap(true);
    progress_bar = new QProgressBar(progress_panel);
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), progress_panel);
    cancel_button->setObjectName(QStringLiteral("cancelButton"));
    cancel_button->setEnabled(false);
    connect(cancel_button, &QPushButton::clicked, this, &WorkflowSidebar::cancel_requested);
    progresso->addWidget(progress_label);
    progresso->addWidget(progress_bar);
    progresso->addWidget(cancel_button);
    progress_panel->hide();
    externo->addWidget(progress_panel);

    // The PDF just exported, where the export's progress was.
    export_panel = new QFrame(this);
    export_panel->setObjectName(QStringLiteral("exportPanel"));
    auto* exportado = new QVBoxLayout(export_panel);
    exportado->setContentsMargins(16, 14, 16, 16);
    exportado->setSpacing(8);
    export_label = rotulo(QString(), "mutedText", export_panel);
    export_label->setWordWrap(true);
    auto* botoes = new QHBoxLayout();
    botoes->setSpacing(8);
    open_pdf_button = new QPushButton(QStringLiteral("Abrir PDF"), export_panel);
    open_pdf_button->setObjectName(QStringLiteral("primaryButton"));
    show_folder_button = new QPushButton(QStringLiteral("Mostrar na pasta"), export_panel);
    connect(open_pdf_button, &QPushButton::clicked, this, &WorkflowSidebar::open_pdf_requested);
    connect(show_folder_button, &QPushButton::clicked, this,
            &WorkflowSidebar::show_pdf_folder_requested);
    botoes->addWidget(open_pdf_button, 1);
    botoes->addWidget(show_folder_button, 1);
    exportado->addWidget(export_label);
    exportado->addLayout(botoes);
    export_panel->hide();
    externo->addWidget(export_panel);

    show_mode_description(Modo::prova);
    {
        const QSignalBlocker bloqueio(watermark_slider);
        watermark_slider->setValue(
            static_cast<int>(std::lround(ConfigCampos{}.marca_opacidade * 100)));
    }
    show_watermark_value();
    {
        const ConfigCampos padrao;
        mostrar_do_comeco(call_edit, de_utf8(padrao.chamada));
        mostrar_do_comeco(note_edit, de_utf8(padrao.nota_capa));
    }
    update_page_appearance_controls();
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

double WorkflowSidebar::watermark_opacity() const { return watermark_slider->value() / 100.0; }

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

void WorkflowSidebar::flush_identity() {
    if (!identity_timer_->isActive()) return;
    identity_timer_->stop();
    Q_EMIT cover_identity_changed(current_identity());
}

bool WorkflowSidebar::opacity_pending() const { return opacity_timer_->isActive(); }

void WorkflowSidebar::flush_opacity() {
    if (!opacity_timer_->isActive()) return;
    opacity_timer_->stop();
    Q_EMIT watermark_opacity_changed(watermark_opacity());
}

void WorkflowSidebar::show_watermark_value() {
    watermark_value->setText(QStringLiteral("%1 %").arg(watermark_slider->value()));
}

bool WorkflowSidebar::has_folder() const { return !folder_label->toolTip().isEmpty(); }

// ---- setters ----

void WorkflowSidebar::show_mode_description(Modo mode) {
    const bool prova = mode == Modo::prova;
    mode_description->setText(
        prova ? QStringLiteral("Prova para seleção · marca d’água e códigos das fotografias.")
              : QStringLiteral("Fotolivro limpo · imagens sem marca d’água nem códigos."));
    // The watermark and the call to choose belong to proofs.
    watermark_box->setVisible(prova);
    cover_texts_box->setVisible(prova);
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
        IdentidadeCapa{{QStringLiteral("titulo"), de_utf8(configuration.titulo)},
                       {QStringLiteral("subtitulo"), de_utf8(configuration.subtitulo)},
                       {QStringLiteral("estudio"), de_utf8(configuration.estudio)},
                       {QStringLiteral("site"), de_utf8(configuration.site)},
                       {QStringLiteral("logo"), de_utf8(configuration.logo)},
                       {QStringLiteral("chamada"), de_utf8(configuration.chamada)},
                       {QStringLiteral("nota"), de_utf8(configuration.nota_capa)}});
}

void WorkflowSidebar::set_output_settings(const ConfigCampos& configuration) {
    opacity_timer_->stop();
    const QSignalBlocker a(subfolders_check);
    const QSignalBlocker b(watermark_slider);
    const QSignalBlocker c(quality_combo);
    const QSignalBlocker d(bleed_spin);
    subfolders_check->setChecked(configuration.recursivo);
    watermark_slider->setValue(
        static_cast<int>(std::lround(std::clamp(configuration.marca_opacidade, 0.0, 1.0) * 100)));
    show_watermark_value();
    quality_combo->setCurrentIndex(
        quality_combo->findData(static_cast<int>(configuration.qualidade)));
    bleed_spin->setValue(configuration.sangria_mm);
}

void WorkflowSidebar::set_last_pdf(const QString& path) {
    last_pdf_ = path;
    export_label->setText(QStringLiteral("PDF exportado: %1").arg(QFileInfo(path).fileName()));
    export_label->setToolTip(path);
    update_export_panel();
}

void WorkflowSidebar::update_export_panel() {
    export_panel->setVisible(!last_pdf_.isEmpty() && !busy_);
}

void WorkflowSidebar::set_cover_identity(const IdentidadeCapa& identity) {
    identity_timer_->stop();
    const auto mostrar = [&](QLineEdit* edit, const char* chave) {
        // An unchanged field keeps its cursor and selection.
        const QString texto = identity.value(QString::fromLatin1(chave));
        if (edit->text() == texto) return;
        mostrar_do_comeco(edit, texto);
    };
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
    logo_name->setToolTip(path);
    logo_remove_button->setEnabled(!path.isEmpty());
}

void WorkflowSidebar::choose_logo(const QString& path) {
    show_logo(path);
    identity_timer_->start();
}

void WorkflowSidebar::remove_logo() {
    show_logo(QString());
    identity_timer_->start();
}

void WorkflowSidebar::set_page_appearance_ready(bool ready) {
    appearance_ready_ = ready;
    update_page_appearance_controls();
}

void WorkflowSidebar::update_page_appearance_controls() {
    page_background->setEnabled(appearance_ready_);
    photo_shadow->setEnabled(appearance_ready_);
}

void WorkflowSidebar::set_folder(const QString& path) {
    folder_label->setText(ultimo_componente(path));
    folder_label->setToolTip(path);
    analyze_button->setEnabled(has_folder() && !busy_);
}

void WorkflowSidebar::set_project_loaded(bool loaded) {
    folder_button->setText(loaded ? QStringLiteral("Trocar pasta")
                                  : QStringLiteral("Escolher pasta"));
    folder_button->setObjectName(loaded ? QStringLiteral("secondaryButton")
                                        : QStringLiteral("importantButton"));
    repolir(folder_button);
}

void WorkflowSidebar::set_busy(bool busy, const QString& label) {
    // Work in progress takes only what would start other work; the settings and
    // the identity fields stay in the photographer's hands (their edits are
    // applied to the project at once, or when the work ends).
    busy_ = busy;
    progress_panel->setVisible(busy);
    folder_button->setEnabled(!busy);
    // The analysis in progress has its folder's listing already.
    subfolders_check->setEnabled(!busy);
    analyze_button->setEnabled(!busy && has_folder());
    cancel_button->setEnabled(busy);
    update_cover_actions();
    update_export_panel();
    if (busy && !label.isEmpty()) progress_label->setText(label);
    if (!busy) {
        progress_label->clear();
        progress_bar->setValue(0);
    }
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

void WorkflowSidebar::set_mode_enabled(bool enabled) {
    proof_radio->setEnabled(enabled);
    book_radio->setEnabled(enabled);
}

void WorkflowSidebar::set_cover_ready(bool ready) {
    cover_button->setProperty("ready", ready);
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
