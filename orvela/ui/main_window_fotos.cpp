// The window's wiring of the session's photographs: the strip and the book follow
// each other's selection, their menus and keys reach the controller, the marks
// show wherever a photograph does, the photo view opens from the strip, the book
// and the replace menu, and the large view draws its pages through the engine.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/menus.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/vista_foto.hpp"

namespace orvela::ui {

void MainWindow::abrir_foto(const QString& photo_id, const QStringList& ordem) {
    if (!vista_foto_) {
        vista_foto_ = new VistaDaFoto(this);
        vista_foto_->set_marcas(
            [c = controlador_](const QString& id) { return c->marcas_da_foto(id); });
        connect(vista_foto_, &VistaDaFoto::marcacao_pedida, controlador_, &ControladorMesa::marcar);
    }
    // A view only, unless the replace menu makes it a choice again.
    vista_foto_->set_escolha(QString());
    vista_foto_->disconnect(this, nullptr);
    // Back where it was opened from, on the photograph seen last.
    connect(vista_foto_, &VistaDaFoto::fechada, this,
            [this](const QString& id) { faixa_->selecionar(id); });
    vista_foto_->abrir(photo_id, ordem);
}

void MainWindow::wire_photos() {
    ControladorMesa* c = controlador_;
    // The marks, pages and the client's choice wherever a photograph shows.
    connect(c, &ControladorMesa::escolhidas_changed, this, [this] {
        const auto fotos = controlador_->fotos_da_sessao();
        preview_grid_->set_marcas(fotos);
        if (vista_foto_) vista_foto_->update();
    });
    const auto dicas = [c](const QString& id) { return c->dica_da_foto(id); };
    faixa_->set_dicas(dicas);
    preview_grid_->set_dicas(dicas);
    preview_grid_->set_desenho_grande(
        [c](int pagina, int largura) { return c->desenho_da_pagina(pagina, largura); });

    // The strip and the book select together.
    connect(preview_grid_, &PreviewGrid::selecao_mudou, this,
            [this](int pagina, const QString& foto) {
                QStringList da_pagina;
                if (controlador_->project_state())
                    for (const PagePlan& p : controlador_->project_state()->plan.pages)
                        if (p.number == pagina)
                            for (const std::string& id : p.photo_ids)
                                da_pagina << QString::fromStdString(id);
                faixa_->set_selecao_do_livro(std::max(0, pagina), foto, da_pagina);
                if (!foto.isEmpty()) faixa_->selecionar(foto);
            });
    const auto no_livro = [this](const QString& foto) {
        if (!controlador_->project_state()) return 0;
        return pagina_da_foto(controlador_->project_state()->plan, foto.toStdString());
    };
    connect(faixa_, &FaixaDeFotos::foto_selecionada, this, [this, no_livro](const QString& foto) {
        if (const int pagina = no_livro(foto); pagina > 0) preview_grid_->selecionar(pagina, foto);
    });
    connect(faixa_, &FaixaDeFotos::mostrar_no_livro_pedido, this,
            [this, no_livro](const QString& foto) {
                if (const int pagina = no_livro(foto); pagina > 0) {
                    preview_grid_->selecionar(pagina, foto);
                    preview_grid_->setFocus(Qt::OtherFocusReason);
                }
            });

    // The strip's and the book's requests.
    connect(faixa_, &FaixaDeFotos::foto_aberta, this, &MainWindow::abrir_foto);
    connect(preview_grid_, &PreviewGrid::foto_aberta_pedida, this, &MainWindow::abrir_foto);
    connect(faixa_, &FaixaDeFotos::substituicao_pedida, c, &ControladorMesa::substituir_foto);
    connect(faixa_, &FaixaDeFotos::remocao_pedida, c, &ControladorMesa::pedir_remocao_da_foto);
    connect(faixa_, &FaixaDeFotos::marcacao_pedida, c, &ControladorMesa::marcar);
    connect(preview_grid_, &PreviewGrid::marcacao_pedida, c, &ControladorMesa::marcar);
    // The replace menu's photographs seen large before one takes the slot.
    connect(
        preview_grid_, &PreviewGrid::escolha_de_substituta_pedida, this,
        [this](int pagina, int slot, const QStringList& candidatas) {
            if (candidatas.isEmpty()) return;
            abrir_foto(candidatas.front(), candidatas);
            QString antiga;
            if (controlador_->project_state())
                for (const PagePlan& p : controlador_->project_state()->plan.pages)
                    if (p.number == pagina && slot < static_cast<int>(p.photo_ids.size()))
                        antiga =
                            QFileInfo(QString::fromStdString(p.photo_ids[slot])).completeBaseName();
            vista_foto_->set_escolha(QStringLiteral("usar no lugar de %1").arg(antiga));
            connect(vista_foto_, &VistaDaFoto::escolhida, this,
                    [this, pagina, slot](const QString& foto) {
                        controlador_->substituir_foto(pagina, slot, foto);
                    });
        });

    // Arquivo → "Gravar marcas nos arquivos XMP", after the client's choice.
    gravar_marcas_ = new QAction(QStringLiteral("Gravar marcas nos arquivos XMP"), this);
    gravar_marcas_->setObjectName(QStringLiteral("writeMarksAction"));
    gravar_marcas_->setToolTip(QStringLiteral(
        "Grava a bandeira, as estrelas e o rótulo de cada foto nos arquivos .xmp ao lado dela"));
    const QList<QAction*> do_arquivo = menus_->arquivo->actions();
    const int depois = static_cast<int>(do_arquivo.indexOf(menus_->importar_escolhas)) + 1;
    menus_->arquivo->insertAction(depois < do_arquivo.size() ? do_arquivo[depois] : nullptr,
                                  gravar_marcas_);
    connect(gravar_marcas_, &QAction::triggered, c, &ControladorMesa::gravar_marcas_no_catalogo);
    gravar_marcas_->setEnabled(c->acoes().exportar);
    connect(c, &ControladorMesa::acoes_changed, gravar_marcas_,
            [this](const Acoes& a) { gravar_marcas_->setEnabled(a.exportar); });
}

}  // namespace orvela::ui
