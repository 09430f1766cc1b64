// The controller's outputs: the PDF export, the contact sheet, the client's
// choice read back from a returned proof or a list, and the PDF exported opened
// in the system's viewer.
#include <QDesktopServices>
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

namespace orvela::ui {

// ---- export ----

void ControladorMesa::export_dialog() {
    if (!project_state() || is_busy() || closing_ || !interlocutor_) return;
    const QString sugerido = de_std(engine_config().com_padroes().saida);
    const QString arquivo = interlocutor_->destino_do_pdf(sugerido);
    if (!arquivo.isEmpty()) request_export(arquivo);
}

void ControladorMesa::request_export(const QString& path) {
    if (!project_state() || is_busy() || closing_) return;
    concluir_pendentes();
    // The destination is part of the project, saved with it.
    trocar_projeto(definir_saida(*project_state(), para_std(path)));
    begin_operation(Trabalho::exportacao, QStringLiteral("Exportando PDF…"));
    start_worker(new ExportWorker(engine_config(), project_state()->plan, *cancel_event_,
                                  operacoes_do_motor().exportacao),
                 [this](const QVariant& r) {
                     apply_export_success(*resultado_do_motor<Resultado>(r, "o PDF exportado"));
                 });
}

void ControladorMesa::apply_export_success(const Resultado& result) {
    definir_ultimo_pdf(de_std(result.saida));
    end_operation();
    avisos_resolucao_ = result.resolucao;
    plano_dos_avisos_ = project_state()->plan;
    qualidade_dos_avisos_ = project_state()->config.qualidade;
    Q_EMIT avisos_de_resolucao(avisos_resolucao_);
    if (avisos_resolucao_.empty())
        set_status(
            QStringLiteral("PDF exportado com sucesso: ") + ultimo_componente(last_export_path_),
            QStringLiteral("success"));
    else
        set_status(QStringLiteral(
                       "PDF exportado: %1. %2 fotografia(s) abaixo de %3 ppi; veja o diagnóstico.")
                       .arg(ultimo_componente(last_export_path_))
                       .arg(avisos_resolucao_.size())
                       .arg(avisos_resolucao_.front().limite),
                   QStringLiteral("warning"));
    sync_actions();
}

// ---- contact sheet ----

void ControladorMesa::export_contact_sheet_dialog() {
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
    editar_config([&](const auto& e) { return definir_fotos_por_pagina(e, por_pagina); },
                  QStringLiteral("Fotos por página da folha de contato"));
    Config config = config_atual();
    config.saida = para_std(path);
    begin_operation(Trabalho::folha, QStringLiteral("Exportando a folha de contato…"));
    start_worker(new ContactSheetWorker(config, *cancel_event_, operacoes_do_motor().folha),
                 [this](const QVariant& r) {
                     const auto resultado = resultado_do_motor<Resultado>(r, "a folha de contato");
                     definir_ultimo_pdf(de_std(resultado->saida));
                     end_operation();
                     set_status(QStringLiteral("Folha de contato exportada: %1 (%2 fotos).")
                                    .arg(ultimo_componente(last_export_path_))
                                    .arg(resultado->fotos),
                                QStringLiteral("success"));
                     sync_actions();
                 });
}

// ---- the client's choice ----

void ControladorMesa::importar_escolhas() {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    const QString arquivo = interlocutor_->arquivo_de_escolhas(folder_path_);
    if (arquivo.isEmpty() || !acoes_.editar_plano) return;
    concluir_pendentes();
    begin_operation(Trabalho::escolhas, QStringLiteral("Lendo as escolhas do cliente…"));
    start_worker(new ChoiceWorker(para_std(arquivo), engine_config(), *cancel_event_,
                                  operacoes_do_motor().analise),
                 [this](const QVariant& r) { escolhas_lidas(r); });
}

void ControladorMesa::escolhas_lidas(const QVariant& result) {
    const auto escolhas = resultado_do_motor<EscolhasDaSessao>(result, "as escolhas do cliente");
    const std::vector<PhotoInfo>& fotos = escolhas->analise.photos;
    std::vector<std::string> codigos;
    for (const PhotoInfo& foto : fotos) codigos.push_back(foto.label);
    const Conferencia conferencia = conferir(escolhas->lidas.entradas, codigos);
    end_operation();
    if (conferencia.escolhidos.empty()) {
        set_status(
            escolhas->lidas.da_prova
                ? QStringLiteral("Nenhuma favorita foi marcada nessa prova.")
                : QStringLiteral("Nenhum código da lista corresponde a uma foto desta sessão."),
            QStringLiteral("error"));
        sync_actions();
        return;
    }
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
    QStringList desconhecidos;
    for (const std::string& d : conferencia.desconhecidos) desconhecidos.push_back(de_std(d));
    const int n = static_cast<int>(conferencia.escolhidos.size());
    set_status(
        QStringLiteral("Escolhas do cliente lidas: %1 de %2 fotos.").arg(n).arg(fotos.size()));
    const bool montar =
        interlocutor_ && acoes_.editar_plano &&
        interlocutor_->montar_com_escolhidas(n, static_cast<int>(fotos.size()), desconhecidos);
    // The question's own event loop may have let the window close or work start.
    if (!montar || !acoes_.editar_plano) {
        set_status(QStringLiteral("%1 %2 pelo cliente, marcadas com ★ na faixa de fotos.")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("foto escolhida")
                                   : QStringLiteral("fotos escolhidas")),
                   QStringLiteral("success"));
        sync_actions();
        return;
    }
    guardar_proporcoes(fotos, *caches_);
    modo_ = Modo::fotolivro;
    if (draft_config_) draft_config_ = Config(definir_modo(*draft_config_, Modo::fotolivro));
    editar(livro_das_escolhidas(*project_state(), fotos, conferencia.escolhidos),
           QStringLiteral("montar o fotolivro com as escolhas do cliente"));
    Q_EMIT configuracao_mostrada(project_state()->config);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Fotolivro montado com as %1 fotos escolhidas pelo cliente.").arg(n),
               QStringLiteral("success"));
    sync_actions();
    request_preview();
}

// ---- the exported PDF ----

void ControladorMesa::abrir_pdf() {
    if (last_export_path_.isEmpty()) return;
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

void ControladorMesa::mostrar_pdf_na_pasta() {
    if (last_export_path_.isEmpty()) return;
    const QString pasta = QFileInfo(last_export_path_).absolutePath();
    if (!QFileInfo(pasta).isDir()) {
        set_status(QStringLiteral("A pasta do PDF exportado não existe mais: %1.").arg(pasta),
                   QStringLiteral("error"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)))
        set_status(QStringLiteral("Nenhum programa abriu a pasta %1.").arg(pasta),
                   QStringLiteral("warning"));
}

}  // namespace orvela::ui
