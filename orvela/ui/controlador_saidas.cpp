// The controller's outputs: the PDF export, the contact sheet, the client's
// choice read back from a returned proof or a list, and the PDF exported opened
// in the system's viewer.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/projeto_aberto.hpp"
#include "orvela/ui/trabalhos.hpp"

namespace orvela::ui {

// ---- export ----

void ControladorMesa::export_dialog() {
    // Needs both the export action enabled and someone to ask. An empty answer from the question
    // starts nothing and leaves the project as it was.
    if (!acoes_.exportar || !interlocutor_) return;
    // The clean book is offered under its own name, never as "provas".
    const QString sugerido = de_std(saida_sugerida(engine_config().com_padroes()));
    const QString arquivo = interlocutor_->destino_do_pdf(sugerido);
    if (!arquivo.isEmpty()) request_export(arquivo);
}

// Handles three situations: during a preview the path is parked until that work has stopped,
// during other work the request is dropped, and otherwise the export starts at once. The preview
// test comes before the general busy test so that a request made while pages render is kept. A
// second request during the same preview overwrites the parked path, so the last destination wins.
void ControladorMesa::request_export(const QString& path) {
    if (!project_state() || closing_ || path.isEmpty()) return;
    if (trabalho_ == Trabalho::previa) {
        // The export is of the project, not of the cards on show: the preview in
        // flight stops quietly, the export runs, then the preview starts again.
        exportacao_pendente_ = path;
        trabalhos_->cancelar_todos();
        set_status(QStringLiteral("Exportando PDF…"), QStringLiteral("loading"));
        return;
    }
    if (is_busy()) return;
    // Pending edits are handed over before the project is read, so the exported plan includes
    // them. The destination then goes in through trocar_projeto rather than editar: it makes no
    // step of the history, in keeping with restaurar_estado, which carries the current destination
    // through undo and redo.
    concluir_pendentes();
    // The destination is part of the project, saved with it.
    trocar_projeto(definir_saida(*project_state(), para_std(path)));
    begin_operation(Trabalho::exportacao, QStringLiteral("Exportando PDF…"));
    // A local copy: switching the print setting off for a proof changes what the worker receives,
    // not the project.
    Config config = engine_config();
    // The print PDF is the photobook's: a proof goes to the client's screen, and
    // the setting waits in the project for the photobook.
    if (project_state()->plan.mode == Modo::prova) config.impressao = false;
    start_worker(new ExportWorker(std::move(config), project_state()->plan, *cancel_event_,
                                  operacoes_do_motor().exportacao),
                 [this](const QVariant& r) {
                     apply_export_success(*resultado_do_motor<Resultado>(r, "o PDF exportado"));
                 });
}

// The path is recorded first because both messages below take the file name from
// last_export_path_, not from the result. The operation ends before sync_actions(), so the actions
// are worked out with the desk idle.
void ControladorMesa::apply_export_success(const Resultado& result) {
    definir_ultimo_pdf(de_std(result.saida));
    end_operation();
    // The project's plan and quality are recorded beside the warnings, as the state these warnings
    // belong to. The signal goes out even for an empty list, so warnings of an earlier export do
    // not stay on show.
    avisos_resolucao_ = result.resolucao;
    plano_dos_avisos_ = project_state()->plan;
    qualidade_dos_avisos_ = project_state()->config.qualidade;
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
    // The PDF exists in both cases; low resolution only turns the message into a warning. The
    // limit is read from the first warning, which is there because the list is not empty: three
    // warnings with a limit of 200 read "3 fotografias abaixo de 200 ppi".
    if (avisos_resolucao_.empty())
        set_status(
            QStringLiteral("PDF exportado com sucesso: ") + ultimo_componente(last_export_path_),
            QStringLiteral("success"));
    else
        set_status(QStringLiteral("PDF exportado: %1. %2 abaixo de %3 ppi; veja o diagnóstico.")
                       .arg(ultimo_componente(last_export_path_))
                       .arg(avisos_resolucao_.size() == 1
                                ? QStringLiteral("1 fotografia")
                                : QStringLiteral("%1 fotografias").arg(avisos_resolucao_.size()))
                       .arg(avisos_resolucao_.front().limite),
                   QStringLiteral("warning"));
    sync_actions();
}

// ---- the lab ----

void ControladorMesa::export_lab_dialog() {
    if (!acoes_.exportar_laboratorio || !interlocutor_) return;
    concluir_pendentes();
    const Config config = engine_config().com_padroes();
    // Beside the PDF the project exports, named after the session.
    const QFileInfo pdf(de_std(saida_sugerida(config)));
    OpcoesDoLaboratorio sugestao;
    // With a session folder /fotos/ana and a PDF destined for /saida/livro.pdf, the suggestion is
    // "/saida/ana - laboratório": the parent comes from the PDF, the name from the session.
    sugestao.pasta = pdf.dir().filePath(ultimo_componente(de_std(config.pasta)) +
                                        QStringLiteral(" - laboratório"));
    // A project without bleed keeps the default bleed of OpcoesDoLaboratorio in the suggestion
    // instead of overriding it with zero.
    if (config.sangria_mm > 0.0) sugestao.sangria_mm = config.sangria_mm;
    const auto opcoes = interlocutor_->opcoes_do_laboratorio(sugestao);
    if (opcoes && !opcoes->pasta.isEmpty()) request_lab_export(*opcoes);
}

// Unlike request_export, this does not wait for a preview in flight: while the desk is busy the
// request is dropped. Passing sobrescrever as true is reserved for the second attempt, made by
// laboratorio_concluido once the photographer has agreed to replace the folder.
void ControladorMesa::request_lab_export(const OpcoesDoLaboratorio& opcoes, bool sobrescrever) {
    if (!project_state() || is_busy() || closing_ || opcoes.pasta.isEmpty()) return;
    Config config = engine_config();
    // Bleed and quality belong to this export alone, since they are set on a copy and the project
    // keeps its own. The bleed is held between 0 and SANGRIA_MAXIMA_MM, so -1 becomes 0.
    config.sangria_mm = std::clamp(opcoes.sangria_mm, 0.0, SANGRIA_MAXIMA_MM);
    config.qualidade = opcoes.qualidade;
    begin_operation(Trabalho::laboratorio, QStringLiteral("Exportando para o laboratório…"));
    // The options are captured by value because this method returns long before the worker ends,
    // and the completion may need them to repeat the same export.
    start_worker(new LabWorker(std::move(config), project_state()->plan,
                               {para_std(opcoes.pasta), opcoes.laminas}, sobrescrever,
                               *cancel_event_, operacoes_do_motor().laboratorio),
                 [this, opcoes](const QVariant& r) { laboratorio_concluido(r, opcoes); });
}

// Two kinds of result are expected here. An occupied folder is a question for the photographer,
// not a failure, so it is looked for before resultado_do_motor, which throws on a result of
// another kind.
void ControladorMesa::laboratorio_concluido(const QVariant& result,
                                            const OpcoesDoLaboratorio& opcoes) {
    if (const auto ocupada = resultado_como<PastaDoLaboratorioOcupada>(result)) {
        // The operation has to end before the question, or the repeated request would be turned
        // away as busy. is_busy() is asked again afterwards because other work may start while the
        // question is open; in that case the folder is reported as kept.
        end_operation();
        const bool substituir = interlocutor_ && interlocutor_->substituir_pasta(opcoes.pasta);
        if (substituir && !is_busy()) {
            request_lab_export(opcoes, true);
        } else {
            set_status(QStringLiteral("Exportação para o laboratório não feita: a pasta %1 foi "
                                      "mantida como estava.")
                           .arg(ultimo_componente(opcoes.pasta)));
            sync_actions();
        }
        return;
    }
    const auto resultado = resultado_do_motor<Resultado>(result, "os arquivos do laboratório");
    end_operation();
    // The warnings are replaced as after a PDF export, but last_export_path_ is left alone: the
    // result here is a set of files, and abrir_pdf goes on opening the last PDF.
    avisos_resolucao_ = resultado->resolucao;
    plano_dos_avisos_ = project_state()->plan;
    qualidade_dos_avisos_ = project_state()->config.qualidade;
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
    const int arquivos = static_cast<int>(resultado->arquivos.size());
    const QString feitos =
        QStringLiteral("%1 %2 em %3")
            .arg(arquivos)
            .arg(arquivos == 1 ? QStringLiteral("arquivo") : QStringLiteral("arquivos"))
            .arg(de_std(resultado->saida));
    const std::size_t baixas = resultado->resolucao.size();
    if (baixas == 0)
        set_status(QStringLiteral("Exportado para o laboratório: %1.").arg(feitos),
                   QStringLiteral("success"));
    else
        set_status(QStringLiteral("Exportado para o laboratório: %1. %2 abaixo de %3 ppi; veja "
                                  "o diagnóstico.")
                       .arg(feitos)
                       .arg(baixas == 1 ? QStringLiteral("1 fotografia")
                                        : QStringLiteral("%1 fotografias").arg(baixas))
                       .arg(resultado->resolucao.front().limite),
                   QStringLiteral("warning"));
    sync_actions();
}

// ---- contact sheet ----

void ControladorMesa::export_contact_sheet_dialog() {
    // A project is not required: a folder chosen but not yet analysed has a draft configuration,
    // and that is enough for a contact sheet.
    if ((!project_state() && !draft_config_) || is_busy() || closing_ || !interlocutor_) return;
    concluir_pendentes();
    const Config config = config_atual();
    const auto opcoes =
        interlocutor_->opcoes_da_folha(de_std(saida_da_folha(config)), config.por_pagina);
    if (opcoes) request_contact_sheet(opcoes->destino, opcoes->por_pagina);
}

void ControladorMesa::request_contact_sheet(const QString& path, int por_pagina) {
    if ((!project_state() && !draft_config_) || is_busy() || closing_ || path.isEmpty()) return;
    concluir_pendentes();
    // The generic lambda is applied to the draft's configuration and to the whole project. The
    // returned false is ignored on purpose: it only means there is no project or the count was
    // already this one, and the sheet is made either way.
    editar_config([&](const auto& e) { return definir_fotos_por_pagina(e, por_pagina); },
                  QStringLiteral("Fotos por página da folha de contato"));
    Config config = config_atual();
    // The sheet's path goes only into this copy, so the project keeps the destination of its own
    // PDF.
    config.saida = para_std(path);
    begin_operation(Trabalho::folha, QStringLiteral("Exportando a folha de contato…"));
    start_worker(new ContactSheetWorker(config, *cancel_event_, operacoes_do_motor().folha),
                 [this](const QVariant& r) {
                     const auto resultado = resultado_do_motor<Resultado>(r, "a folha de contato");
                     // The sheet becomes the last exported PDF, which abrir_pdf and
                     // mostrar_pdf_na_pasta then act on. It is set before the message, which reads
                     // the name from last_export_path_.
                     definir_ultimo_pdf(de_std(resultado->saida));
                     end_operation();
                     set_status(QStringLiteral("Folha de contato exportada: %1 (%2).")
                                    .arg(ultimo_componente(last_export_path_))
                                    .arg(resultado->fotos == 1
                                             ? QStringLiteral("1 foto")
                                             : QStringLiteral("%1 fotos").arg(resultado->fotos)),
                                QStringLiteral("success"));
                     sync_actions();
                 });
}

// ---- the client's choice ----

void ControladorMesa::importar_escolhas() {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    const QString arquivo = interlocutor_->arquivo_de_escolhas(folder_path_);
    // The action is tested again because the state of the desk may have changed while the file was
    // being chosen.
    if (arquivo.isEmpty() || !acoes_.editar_plano) return;
    concluir_pendentes();
    begin_operation(Trabalho::escolhas, QStringLiteral("Lendo as escolhas do cliente…"));
    start_worker(new ChoiceWorker(para_std(arquivo), engine_config(), *cancel_event_,
                                  operacoes_do_motor().analise),
                 [this](const QVariant& r) { escolhas_lidas(r); });
}

// Matches the client's entries against the session's photograph labels, keeps the choice in the
// project, then asks what to do with it: mark the catalogue, build the photobook, both in that
// order, or neither. The choice stays in the project whatever the answer.
void ControladorMesa::escolhas_lidas(const QVariant& result) {
    const auto escolhas = resultado_do_motor<EscolhasDaSessao>(result, "as escolhas do cliente");
    const std::vector<PhotoInfo> fotos = escolhas->analise.photos;
    std::vector<std::string> codigos;
    for (const PhotoInfo& foto : fotos) codigos.push_back(foto.label);
    const Conferencia conferencia = conferir(escolhas->lidas.entradas, codigos);
    end_operation();
    // With no match the method stops before touching the project, so a choice read earlier is
    // kept. The message depends on the source: a proof without favourites, or a list whose codes
    // fit no photograph.
    if (conferencia.escolhidos.empty()) {
        set_status(
            escolhas->lidas.da_prova
                ? QStringLiteral("Nenhuma favorita foi marcada nessa prova.")
                : QStringLiteral("Nenhum código da lista corresponde a uma foto desta sessão."),
            QStringLiteral("error"));
        sync_actions();
        return;
    }
    // The project stores ids while the client's choice comes as labels. Walking the photographs
    // gives the ids in session order: for labels A1, A2, A3 and a choice of A3, A1, the ids are
    // those of A1 and A3.
    const std::set<std::string> escolhidos(conferencia.escolhidos.begin(),
                                           conferencia.escolhidos.end());
    std::vector<std::string> ids;
    for (const PhotoInfo& foto : fotos)
        if (escolhidos.contains(foto.label)) ids.push_back(foto.id);
    // Kept in the project (saved with it), one step of the history.
    if (ProjectState com = definir_escolhidas_do_cliente(*project_state(), ids);
        com != *project_state())
        editar(std::move(com), QStringLiteral("escolhas do cliente"));
    Q_EMIT escolhidas_changed();

    // The package the project states, else the one the returned proof names.
    const int pacote = project_state()->config.pacote > 0 ? project_state()->config.pacote
                                                          : escolhas->lidas.pacote;
    // The count is made against the package settled above: 30 in the project wins over 20 in the
    // proof, while 0 in the project lets the proof's 20 through.
    EscolhasDoCliente lidas{
        .escolhidas = static_cast<int>(conferencia.escolhidos.size()),
        .fotos = static_cast<int>(fotos.size()),
        .desconhecidos = {},
        .cliente = de_std(escolhas->lidas.cliente).trimmed(),
        .observacoes = de_std(escolhas->lidas.observacoes).trimmed(),
        .contagem = de_std(contagem_contra_o_pacote(conferencia.escolhidos.size(), pacote))};
    for (const std::string& d : conferencia.desconhecidos) lidas.desconhecidos.push_back(de_std(d));
    const QString de_quem =
        lidas.cliente.isEmpty() ? QString() : QStringLiteral(" de ") + lidas.cliente;
    // Set before the question, so this summary is what remains on show if the plan can no longer
    // be edited when the answer arrives.
    set_status(QStringLiteral("Escolhas%1 lidas: %2.").arg(de_quem, lidas.contagem));
    const DestinoDasEscolhas destino =
        interlocutor_ ? interlocutor_->destino_das_escolhas(lidas) : DestinoDasEscolhas{};
    // The question's own event loop may have let the window close or work start.
    if (!acoes_.editar_plano) return;
    const std::vector<std::string> escolhidas = conferencia.escolhidos;
    // When both were asked for, the catalogue goes first and the photobook is built from its
    // completion, hence the return below: building here as well would start a preview while the
    // catalogue is being written.
    if (destino.marcar_no_catalogo) {
        begin_operation(Trabalho::catalogo, QStringLiteral("Marcando as escolhas no catálogo…"));
        start_worker(
            new ChoiceCatalogWorker(engine_config(), escolhidas, *cancel_event_,
                                    operacoes_do_motor().catalogo),
            [this, destino, fotos, escolhidas](const QVariant& r) {
                const auto feita =
                    resultado_do_motor<MarcacaoCatalogo>(r, "a marcação do catálogo");
                end_operation();
                set_status(
                    QStringLiteral("%1 no catálogo: %2 %3 (%4 %5).")
                        .arg(feita->fotos == 1
                                 ? QStringLiteral("1 foto marcada")
                                 : QStringLiteral("%1 fotos marcadas").arg(feita->fotos))
                        .arg(feita->sidecars)
                        .arg(feita->sidecars == 1 ? QStringLiteral("arquivo .xmp")
                                                  : QStringLiteral("arquivos .xmp"))
                        .arg(feita->novos)
                        .arg(feita->novos == 1 ? QStringLiteral("novo") : QStringLiteral("novos")),
                    QStringLiteral("success"));
                sync_actions();
                // Tested once more because the worker ran in between and the plan may no longer be
                // editable. The marks are written by then, whether or not the book is built.
                if (destino.montar && acoes_.editar_plano) montar_com_escolhidas(fotos, escolhidas);
            });
        return;
    }
    if (destino.montar) {
        montar_com_escolhidas(fotos, escolhidas);
        return;
    }
    const int n = lidas.escolhidas;
    set_status(
        QStringLiteral("%1 %2 pelo cliente, marcadas com ★ na faixa de fotos.")
            .arg(n)
            .arg(n == 1 ? QStringLiteral("foto escolhida") : QStringLiteral("fotos escolhidas")),
        QStringLiteral("success"));
    sync_actions();
}

// Turns the project into a photobook of the chosen photographs, as one step of the history that
// can be undone. The codes are labels, not ids. The caller must have ended its operation, or the
// preview asked for at the end would only be left pending.
void ControladorMesa::montar_com_escolhidas(const std::vector<PhotoInfo>& fotos,
                                            const std::vector<std::string>& codigos) {
    guardar_proporcoes(fotos, *caches_);
    // The draft follows the project into photobook mode; otherwise the next analysis, which starts
    // from the draft, would go back to the former mode.
    if (draft_config_) draft_config_ = Config(definir_modo(*draft_config_, Modo::fotolivro));
    editar(livro_das_escolhidas(*project_state(), fotos, codigos),
           QStringLiteral("montar o fotolivro com as escolhas do cliente"));
    Q_EMIT configuracao_mostrada(project_state()->config);
    forget_previews();
    show_plan_in_diagnostics();
    const int n = static_cast<int>(codigos.size());
    set_status(
        n == 1
            ? QStringLiteral("Fotolivro montado com a foto escolhida pelo cliente.")
            : QStringLiteral("Fotolivro montado com as %1 fotos escolhidas pelo cliente.").arg(n),
        QStringLiteral("success"));
    sync_actions();
    request_preview();
}

// ---- the exported PDF ----

void ControladorMesa::abrir_pdf() {
    if (last_export_path_.isEmpty()) return;
    // Checked at each opening, since the file can be moved or deleted after the export.
    if (!QFileInfo(last_export_path_).isFile()) {
        set_status(QStringLiteral("O PDF exportado não está mais em %1.").arg(last_export_path_),
                   QStringLiteral("error"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(last_export_path_)))
        set_status(
            QStringLiteral("Nenhum programa abriu o PDF. Ele está em %1.").arg(last_export_path_),
            QStringLiteral("warning"));
}

// Needs only the folder to exist: it opens even when the PDF itself is gone.
void ControladorMesa::mostrar_pdf_na_pasta() {
    if (last_export_path_.isEmpty()) return;
    const QString pasta = QFileInfo(last_export_path_).absolutePath();
    if (!QFileInfo(pasta).isDir()) {
        set_status(QStringLiteral("A pasta do PDF exportado não existe mais: %1.").arg(pasta),
                   QStringLiteral("error"));
        return;
    }
    // fromLocalFile is used because a plain path may hold characters such as # or %, which a URL
    // parsed from text would read as syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)))
        set_status(QStringLiteral("Nenhum programa abriu a pasta %1.").arg(pasta),
                   QStringLiteral("warning"));
}

}  // namespace orvela::ui
