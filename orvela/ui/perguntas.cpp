#include "orvela/ui/perguntas.hpp"

#include <QFileDialog>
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

}  // namespace orvela::ui
