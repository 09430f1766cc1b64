#include "orvela/ui/perguntas.hpp"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "orvela/base/recursos.hpp"

namespace orvela::ui {

namespace {

QString filtro_de_projeto() {
    return QStringLiteral("Projeto ") +
           QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size())) +
           QStringLiteral(" (*.tessela.json);;JSON (*.json)");
}

}  // namespace

QString PerguntasDaJanela::escolher_pasta() {
    return QFileDialog::getExistingDirectory(janela_, QStringLiteral("Escolher pasta de fotografias"), QString());
}

QString PerguntasDaJanela::escolher_projeto(const QString& pasta_inicial) {
    return QFileDialog::getOpenFileName(janela_, QStringLiteral("Abrir projeto"), pasta_inicial,
                                        filtro_de_projeto());
}

QString PerguntasDaJanela::destino_do_projeto(const QString& sugestao) {
    return QFileDialog::getSaveFileName(janela_, QStringLiteral("Salvar projeto"), sugestao, filtro_de_projeto());
}

QString PerguntasDaJanela::destino_do_pdf(const QString& sugestao) {
    // The file dialog itself asks before replacing an existing file.
    return QFileDialog::getSaveFileName(janela_, QStringLiteral("Exportar PDF"), sugestao,
                                        QStringLiteral("Documento PDF (*.pdf)"));
}

Interlocutor::Resposta PerguntasDaJanela::alteracoes_nao_salvas(const QString& projeto, const QString& acao) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("unsavedPrompt"));
    caixa.setIcon(QMessageBox::Warning);
    caixa.setWindowTitle(QStringLiteral("Alterações não salvas"));
    caixa.setText(QStringLiteral("O projeto “%1” tem alterações que ainda não foram salvas.").arg(projeto));
    caixa.setInformativeText(QStringLiteral("Deseja salvar antes de %1?").arg(acao));
    // Qt's own button texts are English without a translation installed.
    QPushButton* salvar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton* descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(salvar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    if (caixa.clickedButton() == salvar) return Resposta::salvar;
    if (caixa.clickedButton() == descartar) return Resposta::descartar;
    return Resposta::cancelar;
}

bool PerguntasDaJanela::recuperar(const QString& projeto, const QString& quando) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("recoveryPrompt"));
    caixa.setIcon(QMessageBox::Question);
    caixa.setWindowTitle(QStringLiteral("Recuperar projeto"));
    caixa.setText(QStringLiteral("A mesa foi interrompida em %1 com alterações não salvas no projeto “%2”.")
                      .arg(quando, projeto));
    caixa.setInformativeText(QStringLiteral("Deseja recuperá-las?"));
    QPushButton* recuperar = caixa.addButton(QStringLiteral("Recuperar"), QMessageBox::AcceptRole);
    QPushButton* descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.setDefaultButton(recuperar);
    caixa.setEscapeButton(descartar);
    caixa.exec();
    return caixa.clickedButton() == recuperar;
}

int PerguntasDaJanela::destino_da_pagina(int pagina, int paginas) {
    bool escolhido = false;
    const int destino = QInputDialog::getInt(janela_, QStringLiteral("Mover página"),
                                             QStringLiteral("Levar a página %1 para a posição (1 a %2):")
                                                 .arg(pagina)
                                                 .arg(paginas),
                                             pagina, 1, paginas, 1, &escolhido);
    return escolhido ? destino : 0;
}

bool PerguntasDaJanela::confirmar_exclusao(const QString& o_que) {
    QMessageBox caixa(janela_);
    caixa.setObjectName(QStringLiteral("deletePrompt"));
    caixa.setIcon(QMessageBox::Question);
    caixa.setWindowTitle(QStringLiteral("Tirar do livro"));
    caixa.setText(QStringLiteral("Tirar %1 do livro?").arg(o_que));
    caixa.setInformativeText(QStringLiteral("As fotografias continuam na pasta; Ctrl+Z desfaz."));
    QPushButton* tirar = caixa.addButton(QStringLiteral("Tirar do livro"), QMessageBox::DestructiveRole);
    QPushButton* cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(tirar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    return caixa.clickedButton() == tirar;
}

}  // namespace orvela::ui
