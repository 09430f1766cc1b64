// The sidebar's sections, built top to bottom, and its foot.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/projeto/qualidade.hpp"
#include "orvela/ui/estilo.hpp"
#include "orvela/ui/roda.hpp"
#include "orvela/ui/rotulo.hpp"
#include "orvela/ui/sidebar.hpp"
#include "orvela/ui/sidebar_interno.hpp"

namespace orvela::ui {

namespace {

constexpr int ALTURA_CAMPO = 36;

// A drop-down, spin box or slider of the sidebar: named, described, and taking the
// wheel only once it has focus.
template <class W>
W* controle(W* widget, const char* objeto, const QString& acessivel) {
    widget->setObjectName(QString::fromLatin1(objeto));
    widget->setAccessibleName(acessivel);
    roda_so_com_foco(widget);
    return widget;
}

struct Secao {
    QVBoxLayout* layout;
    QWidget* pai;
    void titulo(const QString& texto) const {
        layout->addWidget(rotulo_de_papel(texto, "sectionTitle", pai));
        layout->addSpacing(12);
    }
    void campo(const QString& texto) const {
        layout->addWidget(rotulo_de_papel(texto, "fieldLabel", pai));
        layout->addSpacing(6);
    }
};

}  // namespace

void WorkflowSidebar::montar_fluxo(QVBoxLayout* layout, QWidget* conteudo) {
    const Secao secao{layout, conteudo};
    secao.titulo(QStringLiteral("Fluxo de trabalho"));
    folder_button = new QPushButton(QStringLiteral("Escolher pasta"), conteudo);
    folder_button->setObjectName(QStringLiteral("folderButton"));
    definir_papel(folder_button, "importantButton");
    folder_button->setAccessibleName(QStringLiteral("Escolher pasta de fotografias"));
    connect(folder_button, &QPushButton::clicked, this, &WorkflowSidebar::folder_requested);
    layout->addWidget(folder_button);
    layout->addSpacing(8);
    // The folder's name on one line; a long one ends in "…" and its path is the tooltip.
    folder_label = new RotuloReticenciado(QStringLiteral("Nenhuma pasta escolhida"), conteudo,
                                          Qt::ElideMiddle);
    folder_label->setObjectName(QStringLiteral("folderLabel"));
    definir_papel(folder_label, "mutedText");
    folder_label->setMinimumHeight(24);
    layout->addWidget(folder_label);
    layout->addSpacing(4);
    subfolders_check = new QCheckBox(QStringLiteral("Incluir subpastas"), conteudo);
    subfolders_check->setObjectName(QStringLiteral("subfoldersCheck"));
    subfolders_check->setAccessibleName(QStringLiteral("Incluir fotografias das subpastas"));
    subfolders_check->setToolTip(
        QStringLiteral("Analisa também as fotografias das pastas dentro desta"));
    connect(subfolders_check, &QCheckBox::toggled, this, &WorkflowSidebar::subfolders_changed);
    layout->addWidget(subfolders_check);
    layout->addSpacing(12);

    secao.campo(QStringLiteral("Ordem das fotos"));
    order_combo = controle(new QComboBox(conteudo), "orderCombo",
                           QStringLiteral("Ordem das fotos da sessão"));
    order_combo->addItem(QStringLiteral("Pelo nome do arquivo"),
                         static_cast<int>(OrdemFotos::nome));
    order_combo->addItem(QStringLiteral("Pela hora da captura"),
                         static_cast<int>(OrdemFotos::captura));
    order_combo->setToolTip(
        QStringLiteral("A ordem da sessão que o livro segue; vale na próxima análise"));
    order_combo->setMinimumHeight(ALTURA_CAMPO);
    connect(order_combo, &QComboBox::currentIndexChanged, this, [this] {
        Q_EMIT order_changed(static_cast<OrdemFotos>(order_combo->currentData().toInt()));
    });
    layout->addWidget(order_combo);
    layout->addSpacing(12);

    secao.campo(QStringLiteral("Avaliação mínima"));
    rating_combo = controle(new QComboBox(conteudo), "ratingCombo",
                            QStringLiteral("Avaliação mínima das fotos do catálogo"));
    rating_combo->addItem(QStringLiteral("Todas, até as rejeitadas"), AVALIACAO_REJEITADA);
    rating_combo->addItem(QStringLiteral("Todas, menos as rejeitadas"), 0);
    for (int estrelas = 1; estrelas <= AVALIACAO_MAXIMA; ++estrelas)
        rating_combo->addItem(QStringLiteral("%1 ou mais").arg(QString(estrelas, QChar(0x2605))),
                              estrelas);
    rating_combo->setToolTip(
        QStringLiteral("As estrelas e rejeições do seu catálogo (.xmp); vale na próxima análise"));
    rating_combo->setMinimumHeight(ALTURA_CAMPO);
    connect(rating_combo, &QComboBox::currentIndexChanged, this,
            [this] { Q_EMIT min_rating_changed(rating_combo->currentData().toInt()); });
    layout->addWidget(rating_combo);
    layout->addSpacing(12);

    analyze_button = new QPushButton(QStringLiteral("Analisar fotografias"), conteudo);
    analyze_button->setObjectName(QStringLiteral("analyzeButton"));
    analyze_button->setEnabled(false);
    connect(analyze_button, &QPushButton::clicked, this, &WorkflowSidebar::analysis_requested);
    layout->addWidget(analyze_button);
}

void WorkflowSidebar::montar_saida(QVBoxLayout* layout, QWidget* conteudo) {
    const Secao secao{layout, conteudo};
    layout->addSpacing(24);
    secao.titulo(QStringLiteral("Tipo de saída"));
    proof_radio = new QRadioButton(QStringLiteral("Prova para seleção"), conteudo);
    proof_radio->setObjectName(QStringLiteral("proofRadio"));
    proof_radio->setChecked(true);
    book_radio = new QRadioButton(QStringLiteral("Fotolivro limpo"), conteudo);
    book_radio->setObjectName(QStringLiteral("bookRadio"));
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
    mode_description = rotulo_de_papel(QString(), "mutedText", conteudo);
    mode_description->setObjectName(QStringLiteral("modeDescription"));
    mode_description->setWordWrap(true);
    mode_description->setMinimumHeight(36);
    layout->addWidget(mode_description);

    // The watermark burnt into the proofs; the preview follows the slider once it
    // rests (or is let go), so dragging does not start a preview per step.
    watermark_box = new QWidget(conteudo);
    watermark_box->setObjectName(QStringLiteral("watermarkBox"));
    auto* marca = new QVBoxLayout(watermark_box);
    marca->setContentsMargins(0, 8, 0, 0);
    marca->setSpacing(6);
    marca->addWidget(rotulo_de_papel(QStringLiteral("Marca d’água"), "fieldLabel", watermark_box));
    auto* linha_marca = new QHBoxLayout();
    linha_marca->setSpacing(8);
    watermark_slider = controle(new QSlider(Qt::Horizontal, watermark_box), "watermarkSlider",
                                QStringLiteral("Opacidade da marca d’água"));
    watermark_slider->setRange(0, 100);
    watermark_slider->setSingleStep(1);
    watermark_slider->setPageStep(10);
    watermark_slider->setToolTip(
        QStringLiteral("Força da marca d’água nas provas; 0 % não grava marca"));
    watermark_value = rotulo_de_papel(QString(), "mutedText", watermark_box);
    watermark_value->setObjectName(QStringLiteral("watermarkValue"));
    watermark_value->setMinimumWidth(40);
    watermark_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linha_marca->addWidget(watermark_slider, 1);
    linha_marca->addWidget(watermark_value);
    marca->addLayout(linha_marca);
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

    // The client's package, which the proof's cover offers ("Escolha até N fotos").
    marca->addSpacing(6);
    marca->addWidget(
        rotulo_de_papel(QStringLiteral("Pacote do cliente"), "fieldLabel", watermark_box));
    package_spin = controle(new QSpinBox(watermark_box), "packageSpin",
                            QStringLiteral("Fotos do pacote do cliente"));
    package_spin->setRange(0, PACOTE_MAXIMO);
    package_spin->setSuffix(QStringLiteral(" fotos"));
    package_spin->setSpecialValueText(QStringLiteral("Sem pacote"));
    package_spin->setKeyboardTracking(false);
    package_spin->setToolTip(
        QStringLiteral("A capa da prova diz “Escolha até N fotos”, e as escolhas do cliente "
                       "são contadas contra ele"));
    package_spin->setMinimumHeight(ALTURA_CAMPO);
    connect(package_spin, &QSpinBox::valueChanged, this, &WorkflowSidebar::package_changed);
    marca->addWidget(package_spin);
    layout->addWidget(watermark_box);
}

void WorkflowSidebar::montar_paginas(QVBoxLayout* layout, QWidget* conteudo) {
    const Secao secao{layout, conteudo};
    layout->addSpacing(24);
    secao.titulo(QStringLiteral("Páginas"));
    secao.campo(QStringLiteral("Diagramação"));
    layout_combo =
        controle(new QComboBox(conteudo), "layoutCombo", QStringLiteral("Diagramação das páginas"));
    layout_combo->addItem(QStringLiteral("Ajustada às fotos"),
                          static_cast<int>(ModoDiagramacao::ajustada));
    layout_combo->addItem(QStringLiteral("Quadros do catálogo"),
                          static_cast<int>(ModoDiagramacao::catalogo));
    layout_combo->setToolTip(
        QStringLiteral("Ajustada: cada foto inteira, com a medianiz entre elas. Catálogo: os "
                       "quadros fixos dos projetos antigos"));
    layout_combo->setMinimumHeight(ALTURA_CAMPO);
    connect(layout_combo, &QComboBox::currentIndexChanged, this, [this] {
        update_page_appearance_controls();
        Q_EMIT layout_mode_changed(
            static_cast<ModoDiagramacao>(layout_combo->currentData().toInt()));
    });
    layout->addWidget(layout_combo);
    layout->addSpacing(12);
    secao.campo(QStringLiteral("Medianiz"));
    gutter_spin = controle(new QDoubleSpinBox(conteudo), "gutterSpin",
                           QStringLiteral("Medianiz entre as fotos"));
    gutter_spin->setRange(0.0, MEDIANIZ_MAXIMA_MM);
    gutter_spin->setDecimals(1);
    gutter_spin->setSingleStep(0.5);
    gutter_spin->setSuffix(QStringLiteral(" mm"));
    gutter_spin->setSpecialValueText(QStringLiteral("Fotos encostadas"));
    gutter_spin->setKeyboardTracking(false);
    gutter_spin->setToolTip(
        QStringLiteral("O espaço entre as fotos de uma página ajustada (0 a 20 mm)"));
    gutter_spin->setMinimumHeight(ALTURA_CAMPO);
    connect(gutter_spin, &QDoubleSpinBox::valueChanged, this, &WorkflowSidebar::gutter_changed);
    layout->addWidget(gutter_spin);
    layout->addSpacing(12);

    secao.campo(QStringLiteral("Fundo"));
    page_background =
        controle(new QComboBox(conteudo), "backgroundCombo", QStringLiteral("Fundo das páginas"));
    for (const FundoDePagina& fundo : PAGE_BACKGROUNDS)
        page_background->addItem(texto_qt(std::string(fundo.rotulo)),
                                 static_cast<int>(fundo.fundo));
    page_background->setAccessibleDescription(
        QStringLiteral("Escolha Branco, Cinza ou Preto para as páginas internas"));
    page_background->setMinimumHeight(ALTURA_CAMPO);
    layout->addWidget(page_background);
    layout->addSpacing(8);
    photo_shadow = new QCheckBox(QStringLiteral("Sombra suave nas fotos"), conteudo);
    photo_shadow->setObjectName(QStringLiteral("shadowCheck"));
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
}

void WorkflowSidebar::montar_capa(QVBoxLayout* layout, QWidget* conteudo) {
    const Secao secao{layout, conteudo};
    layout->addSpacing(24);
    secao.titulo(QStringLiteral("Capa"));
    secao.campo(QStringLiteral("Estilo"));
    cover_style =
        controle(new QComboBox(conteudo), "coverStyleCombo", QStringLiteral("Estilo da capa"));
    cover_style->addItem(QStringLiteral("Clássica"), static_cast<int>(EstiloCapa::classica));
    cover_style->addItem(QStringLiteral("Mosaico editorial"),
                         static_cast<int>(EstiloCapa::mosaico));
    cover_style->addItem(QStringLiteral("Curvas editoriais"),
                         static_cast<int>(EstiloCapa::curvas_editoriais));
    cover_style->setMinimumHeight(ALTURA_CAMPO);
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

    const auto campo = [&](QVBoxLayout* onde, QWidget* pai, const QString& rotulo_texto,
                           const char* objeto, const QString& acessivel) {
        onde->addSpacing(12);
        onde->addWidget(rotulo_de_papel(rotulo_texto, "fieldLabel", pai));
        onde->addSpacing(6);
        auto* edit = new QLineEdit(pai);
        edit->setObjectName(QString::fromLatin1(objeto));
        edit->setPlaceholderText(rotulo_texto);
        edit->setAccessibleName(acessivel);
        edit->setMinimumHeight(ALTURA_CAMPO);
        connect(edit, &QLineEdit::textChanged, identity_timer_, qOverload<>(&QTimer::start));
        onde->addWidget(edit);
        return edit;
    };
    title_edit = campo(layout, conteudo, QStringLiteral("Título"), "titleEdit",
                       QStringLiteral("Título da capa"));
    date_edit = campo(layout, conteudo, QStringLiteral("Data"), "dateEdit",
                      QStringLiteral("Data mostrada na capa"));
    date_edit->setPlaceholderText(QStringLiteral("Vazio: a data de hoje"));
    studio_edit = campo(layout, conteudo, QStringLiteral("Fotógrafo / estúdio"), "studioEdit",
                        QStringLiteral("Nome do fotógrafo ou estúdio"));
    site_edit = campo(layout, conteudo, QStringLiteral("Site"), "siteEdit",
                      QStringLiteral("Site do fotógrafo ou estúdio"));

    layout->addSpacing(12);
    secao.campo(QStringLiteral("Logotipo"));
    auto* linha_logo = new QHBoxLayout();
    linha_logo->setSpacing(8);
    logo_choose_button = new QPushButton(QStringLiteral("Escolher…"), conteudo);
    logo_choose_button->setObjectName(QStringLiteral("logoChooseButton"));
    logo_choose_button->setAccessibleName(QStringLiteral("Escolher logotipo da capa"));
    connect(logo_choose_button, &QPushButton::clicked, this, &WorkflowSidebar::logo_requested);
    logo_remove_button = new QPushButton(QStringLiteral("Remover"), conteudo);
    logo_remove_button->setObjectName(QStringLiteral("logoRemoveButton"));
    logo_remove_button->setAccessibleName(QStringLiteral("Remover logotipo da capa"));
    logo_remove_button->setEnabled(false);
    connect(logo_remove_button, &QPushButton::clicked, this, &WorkflowSidebar::remove_logo);
    linha_logo->addWidget(logo_choose_button, 1);
    linha_logo->addWidget(logo_remove_button);
    layout->addLayout(linha_logo);
    layout->addSpacing(6);
    logo_name =
        new RotuloReticenciado(QStringLiteral("Nenhum logotipo"), conteudo, Qt::ElideMiddle);
    logo_name->setObjectName(QStringLiteral("logoName"));
    definir_papel(logo_name, "mutedText");
    layout->addWidget(logo_name);

    // The call to the client and the note under it: proofs only.
    cover_texts_box = new QWidget(conteudo);
    cover_texts_box->setObjectName(QStringLiteral("coverTextsBox"));
    auto* textos = new QVBoxLayout(cover_texts_box);
    textos->setContentsMargins(0, 0, 0, 0);
    textos->setSpacing(0);
    call_edit = campo(textos, cover_texts_box, QStringLiteral("Chamada"), "callEdit",
                      QStringLiteral("Chamada da capa das provas"));
    call_edit->setPlaceholderText(QStringLiteral("Sem chamada"));
    note_edit = campo(textos, cover_texts_box, QStringLiteral("Nota"), "noteEdit",
                      QStringLiteral("Nota da capa das provas"));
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
}

void WorkflowSidebar::montar_exportacao(QVBoxLayout* layout, QWidget* conteudo) {
    const Secao secao{layout, conteudo};
    layout->addSpacing(24);
    secao.titulo(QStringLiteral("Exportação"));
    secao.campo(QStringLiteral("Formato do livro"));
    format_combo =
        controle(new QComboBox(conteudo), "formatCombo", QStringLiteral("Formato do livro"));
    for (const auto& [nome_formato, formato] : FORMATOS_LIVRO) {
        const QString rotulo = formato == FORMATO_A4_PAISAGEM ? QStringLiteral("A4 paisagem")
                                                              : QStringLiteral("%1 × %2 cm")
                                                                    .arg(formato.largura_mm / 10)
                                                                    .arg(formato.altura_mm / 10);
        format_combo->addItem(rotulo, texto_qt(std::string(nome_formato)));
    }
    format_combo->setToolTip(QStringLiteral("O tamanho e a forma das páginas do livro"));
    format_combo->setMinimumHeight(ALTURA_CAMPO);
    connect(format_combo, &QComboBox::currentIndexChanged, this, [this] {
        const auto formato = formato_de_nome(format_combo->currentData().toString().toStdString());
        if (formato) Q_EMIT format_changed(*formato);
    });
    layout->addWidget(format_combo);
    layout->addSpacing(12);

    secao.campo(QStringLiteral("Qualidade do PDF"));
    quality_combo =
        controle(new QComboBox(conteudo), "qualityCombo", QStringLiteral("Qualidade do PDF"));
    for (const Qualidade& q : QUALIDADES) {
        QString nome_qualidade = texto_qt(std::string(q.nome));
        nome_qualidade[0] = nome_qualidade[0].toUpper();
        quality_combo->addItem(QStringLiteral("%1 · %2 dpi").arg(nome_qualidade).arg(q.dpi),
                               static_cast<int>(q.nivel));
    }
    quality_combo->setCurrentIndex(
        quality_combo->findData(static_cast<int>(NivelQualidade::normal)));
    quality_combo->setToolTip(
        QStringLiteral("Resolução das fotografias no PDF; a prévia não muda"));
    quality_combo->setMinimumHeight(ALTURA_CAMPO);
    connect(quality_combo, &QComboBox::currentIndexChanged, this,
            [this] { Q_EMIT quality_changed(quality_value()); });
    layout->addWidget(quality_combo);
    layout->addSpacing(12);

    secao.campo(QStringLiteral("Sangria"));
    bleed_spin = controle(new QDoubleSpinBox(conteudo), "bleedSpin", QStringLiteral("Sangria"));
    bleed_spin->setRange(0.0, SANGRIA_MAXIMA_MM);
    bleed_spin->setDecimals(1);
    bleed_spin->setSingleStep(0.5);
    bleed_spin->setSuffix(QStringLiteral(" mm"));
    // Most sessions go to a screen, not to a lab: none reads as words.
    bleed_spin->setSpecialValueText(QStringLiteral("Sem sangria"));
    // Typed digits count on Enter or when the field is left, not at every key.
    bleed_spin->setKeyboardTracking(false);
    bleed_spin->setToolTip(QStringLiteral(
        "Margem além do corte em cada lado das páginas, para a gráfica aparar (0 a 5 mm); "
        "a prévia não muda"));
    bleed_spin->setMinimumHeight(ALTURA_CAMPO);
    connect(bleed_spin, &QDoubleSpinBox::valueChanged, this, &WorkflowSidebar::bleed_changed);
    layout->addWidget(bleed_spin);
    layout->addSpacing(12);

    // The photobook for a print shop: PDF/X-4 for the condition of an output profile.
    print_check = new QCheckBox(QStringLiteral("PDF para impressão (PDF/X-4)"), conteudo);
    print_check->setObjectName(QStringLiteral("printCheck"));
    print_check->setAccessibleName(QStringLiteral("PDF para impressão em PDF/X-4"));
    print_check->setMinimumHeight(ALTURA_CAMPO);
    connect(print_check, &QCheckBox::toggled, this, [this](bool marcado) {
        update_print_controls();
        Q_EMIT print_pdf_changed(marcado, print_profile_);
    });
    layout->addWidget(print_check);
    layout->addSpacing(6);
    auto* linha_perfil = new QHBoxLayout();
    linha_perfil->setSpacing(8);
    print_profile_button = new QPushButton(QStringLiteral("Perfil ICC…"), conteudo);
    print_profile_button->setObjectName(QStringLiteral("printProfileButton"));
    print_profile_button->setAccessibleName(QStringLiteral("Escolher o perfil ICC da gráfica"));
    print_profile_button->setToolTip(
        QStringLiteral("O perfil de saída que a gráfica indicou (.icc, .icm)"));
    connect(print_profile_button, &QPushButton::clicked, this,
            &WorkflowSidebar::print_profile_requested);
    print_profile_reset = new QPushButton(QStringLiteral("Padrão"), conteudo);
    print_profile_reset->setObjectName(QStringLiteral("printProfileReset"));
    print_profile_reset->setAccessibleName(QStringLiteral("Usar o perfil padrão de impressão"));
    connect(print_profile_reset, &QPushButton::clicked, this,
            [this] { set_print_profile(QString()); });
    linha_perfil->addWidget(print_profile_button, 1);
    linha_perfil->addWidget(print_profile_reset);
    layout->addLayout(linha_perfil);
    layout->addSpacing(6);
    print_profile_label = new RotuloReticenciado(QString(), conteudo, Qt::ElideMiddle);
    print_profile_label->setObjectName(QStringLiteral("printProfileLabel"));
    definir_papel(print_profile_label, "mutedText");
    layout->addWidget(print_profile_label);
}

QWidget* WorkflowSidebar::montar_rodape() {
    // Pinned under the scrolling controls, so work in progress and its "Cancelar"
    // stay in view however far the controls are scrolled; always as tall, so
    // nothing above it moves when work starts or ends, and compact, so a short
    // window keeps its controls.
    foot_ = new QStackedWidget(this);
    foot_->setObjectName(QStringLiteral("sidebarFoot"));
    const auto pagina = [this](const char* nome) {
        auto* frame = new QFrame(foot_);
        frame->setObjectName(QString::fromLatin1(nome));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->setSpacing(6);
        return std::pair{frame, layout};
    };

    auto [parado, parado_layout] = pagina("idlePanel");
    idle_page_ = parado;
    auto* dica =
        rotulo_de_papel(QStringLiteral("Arraste uma pasta de fotos ou um projeto para a janela."),
                        "mutedText", idle_page_);
    dica->setObjectName(QStringLiteral("idleHint"));
    dica->setWordWrap(true);
    parado_layout->addWidget(dica);
    parado_layout->addStretch(1);

    auto [progresso_frame, progresso] = pagina("progressPanel");
    progress_panel = progresso_frame;
    progress_label = new RotuloReticenciado(QString(), progress_panel);
    progress_label->setObjectName(QStringLiteral("progressLabel"));
    definir_papel(progress_label, "mutedText");
    progress_bar = new QProgressBar(progress_panel);
    progress_bar->setObjectName(QStringLiteral("progressBar"));
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), progress_panel);
    cancel_button->setObjectName(QStringLiteral("cancelButton"));
    cancel_button->setEnabled(false);
    connect(cancel_button, &QPushButton::clicked, this, &WorkflowSidebar::cancel_requested);
    auto* linha_progresso = new QHBoxLayout();
    linha_progresso->setSpacing(10);
    linha_progresso->addWidget(progress_bar, 1, Qt::AlignVCenter);
    linha_progresso->addWidget(cancel_button);
    progresso->addWidget(progress_label);
    progresso->addLayout(linha_progresso);

    // The PDF just exported, where the export's progress was.
    auto [exportado_frame, exportado] = pagina("exportPanel");
    export_panel = exportado_frame;
    // The file's name, its middle given up when it is long (the path in its tooltip).
    export_label = new RotuloReticenciado(QString(), export_panel, Qt::ElideMiddle);
    export_label->setObjectName(QStringLiteral("exportLabel"));
    definir_papel(export_label, "mutedText");
    auto* botoes = new QHBoxLayout();
    botoes->setSpacing(8);
    auto* abrir = new QPushButton(QStringLiteral("Abrir PDF"), export_panel);
    abrir->setObjectName(QStringLiteral("openPdfButton"));
    definir_papel(abrir, "primaryButton");
    auto* mostrar = new QPushButton(QStringLiteral("Mostrar na pasta"), export_panel);
    mostrar->setObjectName(QStringLiteral("showFolderButton"));
    connect(abrir, &QPushButton::clicked, this, &WorkflowSidebar::open_pdf_requested);
    connect(mostrar, &QPushButton::clicked, this, &WorkflowSidebar::show_pdf_folder_requested);
    botoes->addWidget(abrir, 1);
    botoes->addWidget(mostrar, 1);
    exportado->addWidget(export_label);
    exportado->addLayout(botoes);

    foot_->addWidget(idle_page_);
    foot_->addWidget(progress_panel);
    foot_->addWidget(export_panel);
    // The tallest of the three, whichever is on show (measured again once the
    // sheet applies, medir_rodape).
    foot_->setFixedHeight(progress_panel->sizeHint().height());
    return foot_;
}

}  // namespace orvela::ui
