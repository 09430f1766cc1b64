// The questions of the desk's outputs: the contact sheet's options, the lab
// export's, and whether an earlier lab export is replaced.
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "orvela/projeto/edicoes.hpp"
#include "orvela/projeto/qualidade.hpp"
#include "orvela/ui/dialogos.hpp"
#include "orvela/ui/estilo.hpp"
#include "orvela/ui/icones.hpp"
#include "orvela/ui/perguntas.hpp"
#include "orvela/ui/rotulo.hpp"

namespace orvela::ui {

namespace {

// A destination shown on one line, its middle given up when it is long, with
// "Alterar…" beside it; the row is the form's.
struct LinhaDeDestino {
    // The pointers are borrowed: the label and the button belong to the widget given to
    // linha_de_destino, so this struct may be copied into lambdas or dropped freely, but is of no
    // use once the dialog is gone.
    QHBoxLayout* linha;
    RotuloReticenciado* rotulo;
    QPushButton* alterar;
    void mostrar(const QString& caminho) const {
        rotulo->setText(caminho);
        // The label may cut the middle of a long path, so the whole path is handed over here as
        // well.
        rotulo->set_dica(caminho);
    }
};

// The layout is created without a parent, and the caller must add it to a form, which takes it
// over. Cutting the middle keeps both the start of the path and the file name readable.
LinhaDeDestino linha_de_destino(QWidget* pai) {
    auto* linha = new QHBoxLayout();
    auto* rotulo = new RotuloReticenciado(QString(), pai, Qt::ElideMiddle);
    rotulo->setObjectName(QStringLiteral("destinationLabel"));
    rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* alterar = new QPushButton(QStringLiteral("Alterar…"), pai);
    alterar->setObjectName(QStringLiteral("changeDestinationButton"));
    // Enter is the dialog's own action, not a new question about the destination.
    alterar->setAutoDefault(false);
    // Stretch 1 gives the spare width to the path, while the button keeps its own size.
    linha->addWidget(rotulo, 1);
    linha->addWidget(alterar);
    return {linha, rotulo, alterar};
}

QLabel* explicacao(const QString& texto, QWidget* pai) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setProperty("papel", QStringLiteral("mutedText"));
    // Without wrapping, the label would ask for the width of its whole text on one line and
    // stretch the dialog with it.
    rotulo->setWordWrap(true);
    return rotulo;
}

// The desk's question of a replacement, in its own words and icon.
bool substituir(QWidget* pai, const QString& titulo, const QString& texto, const QString& detalhe) {
    QMessageBox caixa(pai);
    caixa.setObjectName(QStringLiteral("replacePrompt"));
    usar_icone(caixa, Icone::aviso);
    caixa.setWindowTitle(titulo);
    caixa.setText(texto);
    caixa.setInformativeText(detalhe);
    QPushButton* sim = caixa.addButton(QStringLiteral("Substituir"), QMessageBox::DestructiveRole);
    QPushButton* nao = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // The same button is default and escape, so Enter, Esc and closing the box all leave the
    // existing file or folder alone. This function only reports the answer; replacing is up to the
    // caller.
    caixa.setDefaultButton(nao);
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == sim;
}

}  // namespace

// Returns the destination and the photos per page, or nullopt when the dialog is cancelled or
// closed. Nothing is written here, and an existing file is settled before the dialog accepts.
std::optional<OpcoesDaFolha> PerguntasDaJanela::opcoes_da_folha(const QString& sugestao,
                                                                int por_pagina) {
    QDialog dialogo(janela_);
    dialogo.setObjectName(QStringLiteral("contactSheetDialog"));
    dialogo.setWindowTitle(QStringLiteral("Exportar folha de contato"));
    dialogo.setMinimumWidth(520);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(
        explicacao(QStringLiteral("Todas as fotografias da pasta, na ordem dos arquivos, em grade. "
                                  "Nas provas, cada foto leva a marca d’água e o código."),
                   &dialogo));
    auto* formulario = new QFormLayout();
    auto* quantidade = new QSpinBox(&dialogo);
    quantidade->setObjectName(QStringLiteral("perPageSpin"));
    quantidade->setRange(1, FOTOS_POR_PAGINA_MAXIMO);
    // A number outside the range is brought to its nearest end instead of being refused: 0 becomes
    // 1, and anything above FOTOS_POR_PAGINA_MAXIMO becomes that maximum.
    quantidade->setValue(std::clamp(por_pagina, 1, FOTOS_POR_PAGINA_MAXIMO));
    quantidade->setAccessibleName(QStringLiteral("Fotos por página"));
    formulario->addRow(QStringLiteral("Fotos por página"), quantidade);
    const LinhaDeDestino destino = linha_de_destino(&dialogo);
    formulario->addRow(QStringLiteral("Destino"), destino.linha);
    layout->addLayout(formulario);
    auto* botoes = new QDialogButtonBox(&dialogo);
    QPushButton* exportar =
        botoes->addButton(QStringLiteral("Exportar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    exportar->setDefault(true);
    layout->addWidget(botoes);

    // The lambdas below hold `caminho` and `confirmado` by reference. That works because exec()
    // returns only after the dialog has closed, while both are still in scope.
    QString caminho = sugestao;
    // The file dialog asks before replacing; the suggested file is asked about here.
    bool confirmado = false;
    destino.mostrar(caminho);
    QObject::connect(destino.alterar, &QPushButton::clicked, &dialogo, [&] {
        const QString escolhido =
            escolher_arquivo(&dialogo, Escolha::salvar, QStringLiteral("Exportar folha de contato"),
                             caminho, QStringLiteral("Documento PDF (*.pdf)"));
        // Cancelling the file dialog changes nothing: the earlier path stays, and so does whether
        // its replacement was already confirmed.
        if (escolhido.isEmpty()) return;
        caminho = escolhido;
        confirmado = true;
        destino.mostrar(caminho);
    });
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
        // Asks only about a path that did not come from the file dialog and already exists; a
        // suggestion with no file behind it is accepted at once. On a refusal the handler returns
        // before accept(), so the options stay open for another destination, and pressing
        // "Exportar" again repeats the question.
        if (!confirmado && QFileInfo::exists(caminho) &&
            !substituir(
                &dialogo, QStringLiteral("Substituir arquivo"),
                QStringLiteral("O arquivo “%1” já existe.").arg(QFileInfo(caminho).fileName()),
                QStringLiteral("Substituí-lo pela nova folha de contato?")))
            return;
        dialogo.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
    return OpcoesDaFolha{caminho, quantidade->value()};
}

// Collects the lab export's options, starting from `sugestao`, and returns nullopt when cancelled.
// Unlike the contact sheet's dialog, it accepts without looking at the disk: an existing folder is
// the subject of substituir_pasta, a question of its own.
std::optional<OpcoesDoLaboratorio> PerguntasDaJanela::opcoes_do_laboratorio(
    const OpcoesDoLaboratorio& sugestao) {
    QDialog dialogo(janela_);
    dialogo.setObjectName(QStringLiteral("labDialog"));
    dialogo.setWindowTitle(QStringLiteral("Exportar para o laboratório"));
    dialogo.setMinimumWidth(540);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->setSpacing(12);
    layout->addWidget(explicacao(
        QStringLiteral("Uma imagem JPEG sRGB a 300 ppi por página, ou por lâmina como o livro "
                       "abre, desenhada das mesmas páginas do PDF, numa pasta só para o "
                       "laboratório."),
        &dialogo));
    auto* formulario = new QFormLayout();
    formulario->setSpacing(10);
    const LinhaDeDestino destino = linha_de_destino(&dialogo);
    formulario->addRow(QStringLiteral("Pasta"), destino.linha);

    auto* paginas = new QRadioButton(QStringLiteral("Uma imagem por página"), &dialogo);
    paginas->setObjectName(QStringLiteral("labPagesRadio"));
    auto* laminas =
        new QRadioButton(QStringLiteral("Lâminas (duas páginas lado a lado)"), &dialogo);
    laminas->setObjectName(QStringLiteral("labSpreadsRadio"));
    // The group makes the two choices exclude each other by itself, so other radio buttons added
    // to this dialog later would not interfere with them.
    auto* grupo = new QButtonGroup(&dialogo);
    grupo->addButton(paginas);
    grupo->addButton(laminas);
    (sugestao.laminas ? laminas : paginas)->setChecked(true);
    auto* arquivos = new QVBoxLayout();
    arquivos->addWidget(paginas);
    arquivos->addWidget(laminas);
    formulario->addRow(QStringLiteral("Arquivos"), arquivos);

    auto* sangria = new QDoubleSpinBox(&dialogo);
    sangria->setObjectName(QStringLiteral("labBleedSpin"));
    // Range and decimals are set before the value, which the spin box then clips and rounds to
    // them: a suggestion of 2.96 shows as 3.0, and a negative one becomes 0.0.
    sangria->setRange(0.0, SANGRIA_MAXIMA_MM);
    sangria->setDecimals(1);
    sangria->setSingleStep(0.5);
    sangria->setSuffix(QStringLiteral(" mm"));
    // Qt shows this text in place of the number at the minimum, so 0.0 reads "Sem sangria" while
    // value() still returns 0.0.
    sangria->setSpecialValueText(QStringLiteral("Sem sangria"));
    sangria->setValue(sugestao.sangria_mm);
    sangria->setAccessibleName(QStringLiteral("Sangria dos arquivos do laboratório"));
    formulario->addRow(QStringLiteral("Sangria"), sangria);

    auto* qualidade = new QComboBox(&dialogo);
    qualidade->setObjectName(QStringLiteral("labQualityCombo"));
    for (const Qualidade& q : QUALIDADES) {
        QString nome = QString::fromStdString(std::string(q.nome));
        // Capitalises the name for display, "alta" becoming "Alta". The first character is
        // accessed directly, so an entry of QUALIDADES must not have an empty name.
        nome[0] = nome[0].toUpper();
        // The level travels as the item's data, so the result does not depend on the visible text
        // or on the order of the table.
        qualidade->addItem(QStringLiteral("%1 · %2 dpi").arg(nome).arg(q.dpi),
                           static_cast<int>(q.nivel));
    }
    // Looks the suggestion up by level, not by position. The level has to be in QUALIDADES, since
    // findData gives -1 for one that is not and the combo would then start with nothing selected.
    qualidade->setCurrentIndex(qualidade->findData(static_cast<int>(sugestao.qualidade)));
    qualidade->setToolTip(
        QStringLiteral("Alta corresponde aos 300 ppi dos arquivos; menos é ampliado até eles"));
    formulario->addRow(QStringLiteral("Qualidade das fotos"), qualidade);
    layout->addLayout(formulario);

    auto* botoes = new QDialogButtonBox(&dialogo);
    QPushButton* exportar =
        botoes->addButton(QStringLiteral("Exportar"), QDialogButtonBox::AcceptRole);
    definir_papel(exportar, "primaryButton");
    repolir(exportar);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    exportar->setDefault(true);
    layout->addWidget(botoes);

    // The path must not end in a slash, because the folder's name is taken from it with
    // fileName(), which is empty after a trailing slash.
    QString pasta = sugestao.pasta;
    destino.mostrar(pasta);
    QObject::connect(destino.alterar, &QPushButton::clicked, &dialogo, [&] {
        // The folder may not exist yet: its parent is chosen, and the name kept.
        const QString onde = escolher_arquivo(
            &dialogo, Escolha::pasta, QStringLiteral("Pasta onde a exportação do laboratório fica"),
            QFileInfo(pasta).absolutePath());
        if (onde.isEmpty()) return;
        // With `pasta` at "/livros/laboratorio", choosing "/exportar" gives
        // "/exportar/laboratorio". A second change starts from this new path, so the name survives
        // any number of changes.
        pasta = QDir(onde).filePath(QFileInfo(pasta).fileName());
        destino.mostrar(pasta);
    });
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
    // One flag is enough for the two radio buttons: false means one image per page. The quality is
    // cast back from the integer stored with each item, so both casts must keep to NivelQualidade.
    return OpcoesDoLaboratorio{pasta, laminas->isChecked(), sangria->value(),
                               static_cast<NivelQualidade>(qualidade->currentData().toInt())};
}

// Only asks. The text states that the folder exists and is not empty, but nothing here checks it,
// so the caller must have found that out first and must act on the answer itself.
bool PerguntasDaJanela::substituir_pasta(const QString& pasta) {
    return substituir(
        janela_, QStringLiteral("Substituir exportação"),
        QStringLiteral("A pasta “%1” já existe e não está vazia.").arg(QFileInfo(pasta).fileName()),
        QStringLiteral("Substituir a exportação anterior do laboratório pelos novos "
                       "arquivos? Uma pasta com outros arquivos nunca é apagada."));
}

}  // namespace orvela::ui
