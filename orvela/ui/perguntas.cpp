/*
 * Puts each question to the photographer in a dialog and turns the outcome into a plain value: a
 * path, a page number, an enum or a pair of flags. The blocking choosers return an empty path as
 * it comes, so callers must take it as no choice; the logo and ICC choosers do not block and
 * answer through a callback. Most choosers share a memory of folders, one key per kind of dialog,
 * read by pasta_lembrada before the dialog opens and written by lembrar_pasta after a choice. The
 * message boxes name their default and escape buttons, then compare clickedButton() with the
 * pointers kept from addButton.
 */
#include "orvela/ui/perguntas.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/ui/dialogos.hpp"
#include "orvela/ui/icones.hpp"

namespace orvela::ui {

namespace {

// Opening and saving a project share this filter, so both offer the same two choices; ";;" is Qt's
// separator between them. PRODUCT_NAME is read with its explicit size, so it need not end in a
// null character.
QString filtro_de_projeto() {
    return QStringLiteral("Projeto ") +
           QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size())) +
           QStringLiteral(" (*.tessela.json);;JSON (*.json)");
}

}  // namespace

QString PerguntasDaJanela::pasta_lembrada(const char* dialogo, const QString& padrao) const {
    const QString pasta =
        lembranca(QStringLiteral("dialogos/") + QString::fromLatin1(dialogo), {}, preferencias_)
            .toString();
    // A remembered folder may have been deleted or sit on a drive that is no longer mounted, so it
    // is used only while it is still a directory; otherwise the dialog starts at padrao.
    return !pasta.isEmpty() && QFileInfo(pasta).isDir() ? pasta : padrao;
}

void PerguntasDaJanela::lembrar_pasta(const char* dialogo, const QString& escolhido,
                                      bool e_pasta) const {
    // An empty path means that nothing was chosen, and storing it would wipe the folder remembered
    // from the last real choice.
    if (escolhido.isEmpty()) return;
    // A session folder is remembered by the folder that holds it, where its
    // siblings (the next sessions) are.
    const QFileInfo info(escolhido);
    // Both branches store an absolute folder, so the memory does not depend on the working
    // directory. The session "/fotos/sessao1" is remembered as "/fotos", and the file
    // "/livros/livro.tessela.json" as "/livros".
    const QString pasta =
        e_pasta ? QFileInfo(info.absoluteFilePath()).absolutePath() : info.absolutePath();
    lembrar(QStringLiteral("dialogos/") + QString::fromLatin1(dialogo), pasta, preferencias_);
}

QString PerguntasDaJanela::escolher_pasta() {
    const QString escolhida =
        escolher_arquivo(janela_, Escolha::pasta, QStringLiteral("Escolher pasta de fotografias"),
                         pasta_lembrada("sessoes"));
    // The key is "sessoes", which escolher_projeto also reads as its fallback; renaming it here
    // alone would break that link.
    lembrar_pasta("sessoes", escolhida, true);
    return escolhida;
}

QString PerguntasDaJanela::escolher_projeto(const QString& pasta_inicial) {
    // The caller's folder wins. Without one the dialog starts where a project was last opened or
    // saved, and failing that where the sessions are, since the inner call is the fallback of the
    // outer one.
    const QString inicio = pasta_inicial.isEmpty()
                               ? pasta_lembrada("projetos", pasta_lembrada("sessoes"))
                               : pasta_inicial;
    const QString escolhido = escolher_arquivo(
        janela_, Escolha::abrir, QStringLiteral("Abrir projeto"), inicio, filtro_de_projeto());
    lembrar_pasta("projetos", escolhido, false);
    return escolhido;
}

// Starts at the suggested path rather than the remembered folder, but still records where the
// project went, so that the next "Abrir projeto" can start there.
QString PerguntasDaJanela::destino_do_projeto(const QString& sugestao) {
    const QString escolhido = escolher_arquivo(
        janela_, Escolha::salvar, QStringLiteral("Salvar projeto"), sugestao, filtro_de_projeto());
    lembrar_pasta("projetos", escolhido, false);
    return escolhido;
}

// Neither reads nor writes the remembered folders: each export starts from the suggestion, and
// choosing another place leaves no trace for the next one.
QString PerguntasDaJanela::destino_do_pdf(const QString& sugestao) {
    // The file dialog itself asks before replacing an existing file.
    return escolher_arquivo(janela_, Escolha::salvar, QStringLiteral("Exportar PDF"), sugestao,
                            QStringLiteral("Documento PDF (*.pdf)"));
}

void PerguntasDaJanela::escolher_sem_esperar(const char* dialogo, const QString& titulo,
                                             const QString& filtro, const QString& nome_objeto,
                                             std::function<void(const QString&)> escolhido) {
    // Window-modal and not blocking: the desk asks nothing back, and a window that
    // closes meanwhile takes the dialog with it instead of ending under its loop.
    QFileDialog* caixa =
        novo_dialogo_de_arquivo(janela_, Escolha::abrir, titulo, pasta_lembrada(dialogo), filtro);
    caixa->setObjectName(nome_objeto);
    // Nobody keeps the pointer once open() returns, so the dialog has to delete itself when it
    // closes.
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    // fileSelected comes only with an accepted choice, so cancelling never calls `escolhido`. The
    // lambda holds `this` and the `dialogo` pointer, not copies of what they point to: this object
    // must outlive the dialog, and the key must be a string that stays valid, such as the literals
    // both callers pass.
    QObject::connect(caixa, &QFileDialog::fileSelected, janela_,
                     [this, dialogo, escolhido = std::move(escolhido)](const QString& arquivo) {
                         lembrar_pasta(dialogo, arquivo, false);
                         if (!arquivo.isEmpty()) escolhido(arquivo);
                     });
    caixa->open();
}

// The key "logotipos" is separate from "perfis", so browsing for a logo does not move the place
// where the ICC chooser starts.
void PerguntasDaJanela::escolher_logotipo(std::function<void(const QString&)> escolhido) {
    escolher_sem_esperar("logotipos", QStringLiteral("Escolher logotipo"),
                         QStringLiteral("Imagens (*.png *.jpg *.jpeg *.webp)"),
                         QStringLiteral("logoDialog"), std::move(escolhido));
}

// The second filter lets through a file with another extension, so the callback cannot count on
// receiving an .icc or .icm name.
void PerguntasDaJanela::escolher_perfil_icc(std::function<void(const QString&)> escolhido) {
    escolher_sem_esperar("perfis", QStringLiteral("Escolher perfil ICC da gráfica"),
                         QStringLiteral("Perfis ICC (*.icc *.icm);;Todos os arquivos (*)"),
                         QStringLiteral("profileDialog"), std::move(escolhido));
}

QString PerguntasDaJanela::arquivo_de_escolhas(const QString& pasta_inicial) {
    // The order is the reverse of escolher_projeto: here the remembered folder wins, and
    // pasta_inicial serves only while there is none that still exists.
    const QString escolhido = escolher_arquivo(
        janela_, Escolha::abrir, QStringLiteral("Importar escolhas do cliente"),
        pasta_lembrada("escolhas", pasta_inicial),
        QStringLiteral("Prova devolvida ou lista de códigos (*.pdf *.txt);;Todos os arquivos (*)"));
    lembrar_pasta("escolhas", escolhido, false);
    return escolhido;
}

// Returns two independent answers: whether to assemble the book now, and whether to mark the
// catalogue. Nothing is assembled or marked here.
DestinoDasEscolhas PerguntasDaJanela::destino_das_escolhas(const EscolhasDoCliente& escolhas) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("choicePrompt"));
    usar_icone(caixa, Icone::pergunta);
    caixa.setWindowTitle(QStringLiteral("Escolhas do cliente"));
    const QString quem =
        escolhas.cliente.isEmpty() ? QStringLiteral("O cliente") : escolhas.cliente;
    // One chosen photo needs its own sentence, as the noun changes too: 1 of 40 reads "escolheu 1
    // foto de 40", 3 of 40 reads "escolheu 3 fotos de 40".
    caixa.setText(escolhas.escolhidas == 1
                      ? QStringLiteral("%1 escolheu 1 foto de %2.").arg(quem).arg(escolhas.fotos)
                      : QStringLiteral("%1 escolheu %2 fotos de %3.")
                            .arg(quem)
                            .arg(escolhas.escolhidas)
                            .arg(escolhas.fotos));
    QStringList detalhes{escolhas.contagem + QLatin1Char('.')};
    if (!escolhas.observacoes.isEmpty())
        detalhes << QStringLiteral("Observações: “%1”").arg(escolhas.observacoes);
    if (!escolhas.desconhecidos.isEmpty()) {
        // At most 12 unmatched codes are named, to keep the box from growing with the list. With
        // 15 of them, 12 are shown and resto is 3, giving " e mais 3"; with 12 or fewer, resto is
        // 0 and the ending is left out.
        const QStringList nomeados = escolhas.desconhecidos.mid(0, 12);
        const qsizetype resto = escolhas.desconhecidos.size() - nomeados.size();
        // Both texts go in through a single arg() call, which replaces them at once, so a "%2"
        // inside a client's code is not taken for a placeholder.
        detalhes << QStringLiteral("Sem foto correspondente: %1%2.")
                        .arg(nomeados.join(QStringLiteral(", ")),
                             resto > 0 ? QStringLiteral(" e mais %1").arg(resto) : QString());
    }
    detalhes << QStringLiteral(
        "Montar agora o fotolivro só com elas? As outras continuam na pasta e na faixa de fotos; "
        "Ctrl+Z desfaz.");
    caixa.setInformativeText(detalhes.join(QStringLiteral("\n\n")));
    auto* marcar = new QCheckBox(
        QStringLiteral("Marcar no catálogo (arquivos .xmp ao lado das fotos originais)"), &caixa);
    marcar->setObjectName(QStringLiteral("markCatalogCheck"));
    caixa.setCheckBox(marcar);
    QPushButton* montar =
        caixa.addButton(QStringLiteral("Montar fotolivro"), QMessageBox::AcceptRole);
    QPushButton* so_marcar = caixa.addButton(QStringLiteral("Só marcar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(montar);
    // Esc and closing the box count as "Só marcar", which declines only the book: the checkbox is
    // still read, so a ticked box gives {false, true}.
    caixa.setEscapeButton(so_marcar);
    caixa.exec();
    return {caixa.clickedButton() == montar, marcar->isChecked()};
}

Interlocutor::Resposta PerguntasDaJanela::alteracoes_nao_salvas(const QString& projeto,
                                                                const QString& acao) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("unsavedPrompt"));
    usar_icone(caixa, Icone::aviso);
    caixa.setWindowTitle(QStringLiteral("Alterações não salvas"));
    caixa.setText(
        QStringLiteral("O projeto “%1” tem alterações que ainda não foram salvas.").arg(projeto));
    // `acao` ends the sentence after "antes de", so it has to be a verb in the infinitive: "sair"
    // gives "Deseja salvar antes de sair?".
    caixa.setInformativeText(QStringLiteral("Deseja salvar antes de %1?").arg(acao));
    // Our own words, whatever Qt's translations say.
    QPushButton* salvar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton* descartar =
        caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(salvar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    if (caixa.clickedButton() == salvar) return Resposta::salvar;
    if (caixa.clickedButton() == descartar) return Resposta::descartar;
    // Whatever is not an explicit save or discard ends here, including Esc and closing the box, so
    // work is never given up by dismissing the question.
    return Resposta::cancelar;
}

bool PerguntasDaJanela::recuperar(const QString& projeto, const QString& quando) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("recoveryPrompt"));
    usar_icone(caixa, Icone::pergunta);
    caixa.setWindowTitle(QStringLiteral("Recuperar projeto"));
    caixa.setText(
        QStringLiteral("A mesa foi interrompida em %1 com alterações não salvas no projeto “%2”.")
            .arg(quando, projeto));
    caixa.setInformativeText(QStringLiteral("Deseja recuperá-las?"));
    QPushButton* recuperar = caixa.addButton(QStringLiteral("Recuperar"), QMessageBox::AcceptRole);
    QPushButton* descartar =
        caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.setDefaultButton(recuperar);
    // There is no third answer: Esc or closing the box counts as "Descartar", and the caller
    // receives the same false.
    caixa.setEscapeButton(descartar);
    caixa.exec();
    return caixa.clickedButton() == recuperar;
}

// Positions are counted from 1, which leaves 0 free to mean that the question was cancelled.
// Accepting without a change returns `pagina` itself, so the caller must expect a move to the same
// place.
int PerguntasDaJanela::destino_da_pagina(int pagina, int paginas) {
    // A dialog of the desk's own, on the sheet's dark panel like the others.
    QInputDialog dialogo(janela_);
    dialogo.setObjectName(QStringLiteral("movePageDialog"));
    dialogo.setWindowTitle(QStringLiteral("Mover página"));
    dialogo.setLabelText(
        QStringLiteral("Levar a página %1 para a posição (1 a %2):").arg(pagina).arg(paginas));
    dialogo.setInputMode(QInputDialog::IntInput);
    // The range goes before the value, because the spin box clips a value to the range in force:
    // page 120 would be cut if it were set under a smaller maximum.
    dialogo.setIntRange(1, paginas);
    dialogo.setIntValue(pagina);
    dialogo.setOkButtonText(QStringLiteral("Mover"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialogo.exec() != QDialog::Accepted) return 0;
    return dialogo.intValue();
}

Interlocutor::Descarte PerguntasDaJanela::descartar_edicoes(int edicoes) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("regeneratePrompt"));
    usar_icone(caixa, Icone::aviso);
    caixa.setWindowTitle(QStringLiteral("Gerar outra diagramação"));
    caixa.setText(edicoes == 1
                      ? QStringLiteral("Gerar outra diagramação descarta 1 edição manual — "
                                       "continuar?")
                      : QStringLiteral("Gerar outra diagramação descarta %1 edições manuais — "
                                       "continuar?")
                            .arg(edicoes));
    caixa.setInformativeText(
        QStringLiteral("As fotos trocadas, removidas ou mudadas de lugar voltam ao que a nova "
                       "diagramação compuser. Ctrl+Z as traz de volta."));
    auto* lembrar = new QCheckBox(QStringLiteral("Não perguntar de novo"), &caixa);
    lembrar->setObjectName(QStringLiteral("dontAskAgainCheck"));
    caixa.setCheckBox(lembrar);
    QPushButton* continuar =
        caixa.addButton(QStringLiteral("Gerar outra diagramação"), QMessageBox::DestructiveRole);
    QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Enter and Esc both cancel here, unlike in the other message boxes of this class's prompts
    // above, so discarding manual edits takes a deliberate click.
    caixa.setDefaultButton(cancelar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    const bool sim = caixa.clickedButton() == continuar;
    // "Não perguntar de novo" keeps the answer that goes on: a remembered "no"
    // would leave the button doing nothing.
    return {sim, sim && lembrar->isChecked()};
}

// `o_que` lands in the middle of a sentence and must bring its own article: "a página 3" gives
// "Tirar a página 3 do livro?".
bool PerguntasDaJanela::confirmar_exclusao(const QString& o_que) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("deletePrompt"));
    usar_icone(caixa, Icone::pergunta);
    caixa.setWindowTitle(QStringLiteral("Tirar do livro"));
    caixa.setText(QStringLiteral("Tirar %1 do livro?").arg(o_que));
    caixa.setInformativeText(QStringLiteral("As fotografias continuam na pasta; Ctrl+Z desfaz."));
    QPushButton* tirar =
        caixa.addButton(QStringLiteral("Tirar do livro"), QMessageBox::DestructiveRole);
    QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Enter confirms the removal even though the button has the destructive role; the text above
    // tells the user that the photographs stay in the folder and that Ctrl+Z undoes it.
    caixa.setDefaultButton(tirar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    return caixa.clickedButton() == tirar;
}

}  // namespace orvela::ui
