/*
 * Builds Qt file choosers for opening, saving or picking a folder, and can run one to its end.
 * novo_dialogo_de_arquivo sets a dialog up and hands it over unshown, with pai as its Qt parent.
 * escolher_arquivo takes one from it, waits in exec, keeps the first path and deletes the dialog
 * before returning.
 */
#include "orvela/ui/dialogos.hpp"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace orvela::ui {

namespace {

// The detail list's columns: the name takes what the size, type and date leave.
void dispor_colunas(QFileDialog* dialogo) {
    for (QTreeView* lista : dialogo->findChildren<QTreeView*>()) {
        QHeaderView* cabecalho = lista->header();
        // Left on, the last column would stretch too and take free width from the name.
        cabecalho->setStretchLastSection(false);
        cabecalho->setMinimumSectionSize(80);
        cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int coluna = 1; coluna < cabecalho->count(); ++coluna)
            cabecalho->setSectionResizeMode(coluna, QHeaderView::ResizeToContents);
    }
}

}  // namespace

QFileDialog* novo_dialogo_de_arquivo(QWidget* pai, Escolha escolha, const QString& titulo,
                                     const QString& inicio, const QString& filtro) {
    auto* dialogo = new QFileDialog(pai, titulo, inicio, filtro);
    dialogo->setObjectName(QStringLiteral("fileDialog"));
    // Qt's own dialog: styled by the desk's sheet like every other of its windows.
    dialogo->setOption(QFileDialog::DontUseNativeDialog);
    // Options come before the other settings, as Qt asks, and Qt's own dialog is what gives
    // dispor_colunas tree views to find.
    dialogo->setViewMode(QFileDialog::Detail);
    switch (escolha) {
        case Escolha::abrir:
            dialogo->setFileMode(QFileDialog::ExistingFile);
            dialogo->setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Escolha::salvar:
            dialogo->setFileMode(QFileDialog::AnyFile);
            dialogo->setAcceptMode(QFileDialog::AcceptSave);
            break;
        case Escolha::pasta:
            dialogo->setFileMode(QFileDialog::Directory);
            dialogo->setOption(QFileDialog::ShowDirsOnly);
            dialogo->setAcceptMode(QFileDialog::AcceptOpen);
            break;
    }
    QSize tamanho(920, 580);
    // Without a parent the size stays 920 by 580. With 1024 by 600 available, nine tenths is 922
    // by 540, so the dialog becomes 920 by 540.
    if (const QScreen* tela = pai ? pai->screen() : nullptr)
        tamanho = tamanho.boundedTo(tela->availableGeometry().size() * 0.9);
    dialogo->resize(tamanho);
    // The dialog is also the context of the timer that repeats this, so deleting it first cancels
    // the second pass.
    dispor_colunas(dialogo);
    // The lists are made again when the dialog first shows.
    QTimer::singleShot(0, dialogo, [dialogo] { dispor_colunas(dialogo); });
    return dialogo;
}

QString escolher_arquivo(QWidget* pai, Escolha escolha, const QString& titulo,
                         const QString& inicio, const QString& filtro) {
    QFileDialog* dialogo = novo_dialogo_de_arquivo(pai, escolha, titulo, inicio, filtro);
    if (escolha == Escolha::salvar && !inicio.isEmpty() && !QFileInfo(inicio).isDir())
        dialogo->selectFile(inicio);
    QString escolhido;
    if (dialogo->exec() == QDialog::Accepted && !dialogo->selectedFiles().isEmpty())
        escolhido = dialogo->selectedFiles().front();
    delete dialogo;
    return escolhido;
}

}  // namespace orvela::ui
