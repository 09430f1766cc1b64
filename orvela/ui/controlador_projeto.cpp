// The controller's flows of the folder and the project: choosing a folder,
// opening, saving and recovering a project, and the analysis, preview,
// regeneration and undo that install its plans.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/historico.hpp"
#include "orvela/ui/projeto_aberto.hpp"
#include "orvela/ui/trabalhos.hpp"

namespace orvela::ui {

namespace {

// The missing source paths as failures, by base name.
std::vector<Falha> falhas_das_ausentes(const ProjectState& estado) {
    std::vector<Falha> falhas;
    for (const std::string& ausente : estado.missing_paths()) {
        const std::string nome = std::filesystem::path(ausente).filename().string();
        falhas.emplace_back(nome.empty() ? ausente : nome, "arquivo de origem ausente");
    }
    return falhas;
}

}  // namespace

// ---- project file ----

bool ControladorMesa::salvar_antes(const QString& destino_sugerido) {
    QString destino = projeto_->arquivo();
    if (destino.isEmpty()) {
        if (!interlocutor_) return false;
        destino = interlocutor_->destino_do_projeto(destino_sugerido);
        if (destino.isEmpty()) return false;
    }
    return save_project(destino);
}

bool ControladorMesa::confirmar_descarte(const QString& acao) {
    if (!project_state() || !modificado() || !interlocutor_) return true;
    switch (interlocutor_->alteracoes_nao_salvas(nome_do_projeto(), acao)) {
        case Interlocutor::Resposta::salvar: return salvar_antes(projeto_->sugestao(folder_path_));
        case Interlocutor::Resposta::descartar: return true;
        case Interlocutor::Resposta::cancelar: break;
    }
    return false;
}

bool ControladorMesa::save_project(const QString& path) {
    concluir_pendentes();
    if (!project_state()) return false;
    try {
        projeto_->salvar(path);
    } catch (const std::exception& erro) {
        // Saving may happen while a preview renders: the work goes on.
        set_status(QStringLiteral("Não foi possível salvar o projeto: %1.")
                       .arg(detalhe_da_falha(texto_do_erro(erro))),
                   QStringLiteral("error"));
        return false;
    }
    set_status(QStringLiteral("Projeto salvo. As fotografias permanecem na pasta original."),
               QStringLiteral("success"));
    sync_actions();
    // The edit handed over just before saving still wants its preview.
    if (previa_pendente_ && !is_busy()) request_preview();
    return true;
}

void ControladorMesa::save_project_dialog() {
    if (!project_state() || closing_) return;
    if (!projeto_->arquivo().isEmpty())
        save_project(projeto_->arquivo());
    else
        salvar_como();
}

void ControladorMesa::salvar_como() {
    if (!project_state() || closing_ || !interlocutor_) return;
    concluir_pendentes();
    const QString destino = interlocutor_->destino_do_projeto(projeto_->sugestao(folder_path_));
    if (!destino.isEmpty()) save_project(destino);
}

// ---- folder and project ----

void ControladorMesa::choose_folder() {
    if (is_busy() || closing_ || !interlocutor_) return;
    // One rule for a folder from the menu, the sidebar, a drop, Recentes and --mesa:
    // it is chosen and analysed.
    const QString pasta = interlocutor_->escolher_pasta();
    if (!pasta.isEmpty()) abrir(pasta);
}

void ControladorMesa::mostrar_projeto_instalado() {
    const ConfigCampos& campos = project_state()->config;
    Q_EMIT projeto_nomeado(nome_do_projeto());
    Q_EMIT pasta_mostrada(folder_path_, true);
    Q_EMIT configuracao_mostrada(campos);
    Q_EMIT paginas_invalidas();
    paginas_alternativas_.clear();
    Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
}

bool ControladorMesa::select_folder(const QString& path) {
    if (is_busy() || closing_) return false;
    concluir_pendentes();
    if (!confirmar_descarte(QStringLiteral("escolher outra pasta"))) return false;
    previa_pendente_ = false;

    // A new folder starts as a proof: the mode of the last session does not carry
    // over unseen (unless it was chosen for this one, before any folder was open).
    ConfigCampos campos = definir_modo(ConfigCampos{.pasta = para_std(path)}, modo_);
    modo_ = Modo::prova;
    campos.paisagem = true;
    campos.girar_horizontais = false;
    // The studio's own settings go with it from folder to folder.
    aplicar_preferencias(preferencias_, campos);
    // Folder, title, date line and destination by the command line's own rules.
    draft_config_ = Config(campos).com_padroes();
    campos = *draft_config_;
    folder_path_ = de_std(campos.pasta);
    const QString titulo = de_std(campos.titulo);

    projeto_->recomecar(titulo);
    conferir_avisos_de_resolucao();
    recomecar_historico();
    forget_previews();
    cartoes_ = false;
    paginas_alternativas_.clear();
    analysis_failures_.clear();
    definir_ultimo_pdf(QString());

    Q_EMIT projeto_nomeado(titulo);
    Q_EMIT configuracao_mostrada(campos);
    Q_EMIT pasta_mostrada(folder_path_, false);
    // Cached page images carry the former project's background and watermark.
    Q_EMIT paginas_invalidas();
    Q_EMIT grade_vazia(QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    Q_EMIT diagnostico_aguardando();
    set_status(QStringLiteral("Pasta escolhida. Analise as fotografias para continuar."));
    projeto_->lembrar_recente(TipoRecente::pasta, folder_path_);
    sync_actions();
    return true;
}

void ControladorMesa::abrir(const QString& caminho) {
    if (closing_) return;
    if (is_busy()) {
        set_status(
            QStringLiteral("Aguarde o trabalho em andamento terminar, ou cancele-o, antes de abrir "
                           "outra pasta ou projeto."),
            QStringLiteral("warning"));
        return;
    }
    const QFileInfo info(caminho);
    if (info.isDir()) {
        if (select_folder(caminho)) request_analysis();
    } else if (info.isFile()) {
        open_project(caminho);
    } else {
        apply_failure(QStringLiteral("caminho não encontrado: ") + caminho);
    }
}

void ControladorMesa::open_project_dialog() {
    if (is_busy() || closing_ || !interlocutor_) return;
    const QString arquivo = interlocutor_->escolher_projeto(folder_path_);
    if (!arquivo.isEmpty()) open_project(arquivo);
}

void ControladorMesa::projeto_carregado(const QString& grade, const QString& status,
                                        const QString& kind) {
    previa_pendente_ = false;
    conferir_avisos_de_resolucao();
    recomecar_historico();
    draft_config_ = project_state()->config.to_motor_config();
    folder_path_ = QDir::cleanPath(QDir(de_std(project_state()->config.pasta)).absolutePath());
    forget_previews();
    cartoes_ = false;
    analysis_failures_ = falhas_das_ausentes(*project_state());
    mostrar_projeto_instalado();
    Q_EMIT grade_vazia(grade);
    show_plan_in_diagnostics();
    set_status(status, kind);
    sync_actions();
    request_preview();
}

void ControladorMesa::open_project(const QString& path) {
    if (is_busy() || closing_) return;
    concluir_pendentes();
    if (!confirmar_descarte(QStringLiteral("abrir outro projeto"))) return;
    try {
        projeto_->abrir(path);
    } catch (const std::exception& erro) {
        apply_failure(texto_do_erro(erro), natureza_de(erro));
        return;
    }
    definir_ultimo_pdf(QString());
    const bool ausentes = !project_state()->missing_paths().empty();
    projeto_carregado(QStringLiteral("Carregando a prévia do projeto salvo…"),
                      ausentes ? QStringLiteral("Projeto aberto, mas há fotografias de origem "
                                                "ausentes.")
                               : QStringLiteral("Projeto aberto. Preparando a prévia salva."),
                      ausentes ? QStringLiteral("warning") : QStringLiteral("success"));
}

bool ControladorMesa::oferecer_recuperacao() {
    if (project_state() || is_busy() || closing_) return false;
    if (!projeto_->recuperar([this](const QString& nome, const QString& quando) {
            return interlocutor_ && interlocutor_->recuperar(nome, quando);
        }))
        return false;
    projeto_carregado(QStringLiteral("Carregando a prévia do projeto recuperado…"),
                      QStringLiteral("Projeto recuperado. Salve-o para manter as alterações."),
                      QStringLiteral("warning"));
    return true;
}

bool ControladorMesa::restaurar_estado(const ProjectState& estado, const QString& status) {
    if (!project_state()) return false;
    // The PDF's destination is no edit: it stays what the last export chose.
    ProjectState instalado = definir_saida(estado, project_state()->config.saida);
    // Marks and the client's choice change no page: nothing to render again.
    if (instalado.plan == project_state()->plan && instalado.config == project_state()->config &&
        instalado.photo_paths == project_state()->photo_paths && pode_marcar()) {
        trocar_projeto(std::move(instalado));
        Q_EMIT escolhidas_changed();
        set_status(status);
        sync_actions();
        return true;
    }
    if (!pode_restaurar()) return false;
    // The grid keeps page images by plan alone: a background, shadow or
    // watermark put back must not show the images of the other one.
    if (instalado.config != project_state()->config) Q_EMIT paginas_invalidas();
    trocar_projeto(std::move(instalado));
    if (draft_config_) draft_config_ = Config(project_state()->config);
    Q_EMIT configuracao_mostrada(project_state()->config);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(status);
    sync_actions();
    request_preview();
    return true;
}

// ---- analysis ----

void ControladorMesa::request_analysis() {
    if (!draft_config_ || is_busy() || closing_) return;
    concluir_pendentes();
    // A new analysis replaces the plan, and cannot be undone.
    if (!confirmar_descarte(QStringLiteral("analisar as fotografias de novo"))) return;
    reter_decodificacoes(true);
    begin_operation(Trabalho::analise, QStringLiteral("Analisando fotografias…"));
    start_worker(new AnalysisWorker(*draft_config_, *cancel_event_, operacoes_do_motor().analise),
                 [this](const QVariant& r) { analysis_completed(r); });
}

void ControladorMesa::analysis_completed(const QVariant& result) {
    const auto analise = resultado_do_motor<PlanAnalysisResult>(result, "um plano editorial");
    apply_analysis_result(analise->plan, analise->photos, analise->failures);
    request_preview();
}

void ControladorMesa::apply_analysis_result(const BookPlan& plan,
                                            const std::vector<PhotoInfo>& photos,
                                            const std::vector<Falha>& failures) {
    if (!draft_config_) {
        ConfigCampos campos;
        campos.pasta =
            folder_path_.isEmpty() ? QDir::currentPath().toStdString() : para_std(folder_path_);
        campos.modo = plan.mode;
        campos.semente = plan.seed;
        campos.paisagem = true;
        campos.girar_horizontais = false;
        draft_config_ = Config(campos);
    }
    // Edits made while the analysis ran are in the draft; a mode chosen meanwhile
    // only retags the plan, as a mode change always does.
    Config config = *draft_config_;
    BookPlan plano = plan;
    plano.mode = config.modo;
    config.semente = plan.seed;

    std::vector<std::string> caminhos;
    if (!photos.empty()) {
        for (const PhotoInfo& foto : photos) caminhos.push_back(foto.path);
    } else {
        std::set<std::string> vistos;
        for (const PagePlan& pagina : plano.pages)
            for (const std::string& id : pagina.photo_ids)
                if (vistos.insert(id).second) caminhos.push_back(id);
    }
    // Each photograph starts with the marks its catalogue gives it: still nothing of
    // the photographer's own edits, so the project is not unsaved yet.
    projeto_->instalar_composto(ProjectState{.config = ProjectConfig::from_motor_config(config),
                                             .plan = plano,
                                             .photo_paths = caminhos,
                                             .marcas = marcas_do_catalogo(photos)});
    conferir_avisos_de_resolucao();
    // A new analysis cannot be undone.
    recomecar_historico();
    guardar_proporcoes(photos, *caches_);

    Q_EMIT pasta_mostrada(folder_path_, true);
    analysis_failures_ = failures;
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Análise concluída. Preparando a prévia editorial."),
               QStringLiteral("success"));
    sync_actions();
}

// ---- preview ----

void ControladorMesa::request_preview() {
    if (!project_state() || closing_) return;
    if (adiar_previa_) {
        previa_pendente_ = true;
        return;
    }
    if (trabalho_ == Trabalho::previa) {
        // A newer edit supersedes the preview in flight: it is cancelled quietly and
        // the new one starts once its worker has stopped.
        previa_pendente_ = true;
        trabalhos_->cancelar_todos();
        return;
    }
    if (is_busy()) {
        previa_pendente_ = true;
        return;
    }
    // This preview shows every edit made so far.
    previa_pendente_ = false;
    reservar_miniaturas();
    classic_preview_photo_id_.clear();
    classic_preview_target_.reset();
    begin_operation(Trabalho::previa, QStringLiteral("Preparando a prévia…"));
    start_worker(new PreviewWorker(engine_config(), project_state()->plan, preview_width(),
                                   *cancel_event_, operacoes_do_motor().previa),
                 [this](const QVariant& r) {
                     apply_preview_ready(*resultado_do_motor<PreviewResult>(r, "a prévia"));
                 });
}

void ControladorMesa::apply_preview_ready(const PreviewResult& previews) {
    if (!project_state())
        throw Erro(CodigoErro::valor_invalido, "Não há projeto para receber a prévia.");
    const std::size_t paginas = project_state()->plan.pages.size();
    if (previews.size() != paginas && previews.size() != paginas + 1)
        throw Erro(CodigoErro::valor_invalido,
                   "A quantidade de prévias não corresponde às páginas do plano.");
    std::vector<CoverWarning> avisos = previews.warnings();
    // No logo was chosen: its absence is nothing to warn about.
    if (aparado(project_state()->config.logo).empty())
        std::erase_if(avisos, [](const CoverWarning& a) { return a.code == LOGO_AUSENTE; });
    forget_previews();
    if (project_state()->config.estilo_capa == EstiloCapa::classica) {
        const QString id = de_std(previews.classic_photo_id());
        const auto& alvo = previews.classic_photo_target();
        if (!id.isEmpty() && alvo && alvo->first > 0 && alvo->second > 0) {
            classic_preview_photo_id_ = id;
            classic_preview_target_ = alvo;
        }
    }
    if (!previews.empty()) previews_ = previews;
    reter_decodificacoes(false);
    cartoes_ = true;
    Q_EMIT previas_prontas(project_state()->plan, previews);
    update_page_cycle_availability();
    end_operation();
    if (!avisos.empty())
        set_status(de_std(avisos.front().message), QStringLiteral("warning"));
    else
        set_status(QStringLiteral("Prévia pronta para revisão."), QStringLiteral("success"));
    sync_actions();
}

// ---- regeneration and undo ----

void ControladorMesa::request_regeneration() {
    if (!project_state() || is_busy() || closing_) return;
    // Hand edits of the pages do not survive a new composition: asked first, unless
    // the photographer said not to be asked again.
    const QString pergunta = QStringLiteral("perguntas/descartar_edicoes");
    const int edicoes = historico_->edicoes_do_plano();
    if (edicoes > 0 && interlocutor_ &&
        !lembranca(pergunta, false, arquivo_preferencias_).toBool()) {
        const Interlocutor::Descarte resposta = interlocutor_->descartar_edicoes(edicoes);
        if (!resposta.continuar) return;
        if (resposta.lembrar) lembrar(pergunta, true, arquivo_preferencias_);
        // The question's own event loop may have let other work start.
        if (!project_state() || is_busy() || closing_) return;
    }
    // The folder is measured again; the plan comes from the engine's regeneration.
    reter_decodificacoes(true);
    begin_operation(Trabalho::regeneracao, QStringLiteral("Gerando outra diagramação…"));
    start_worker(new AnalysisWorker(engine_config(), *cancel_event_, operacoes_do_motor().analise),
                 [this](const QVariant& r) { regeneration_completed(r); });
}

void ControladorMesa::regeneration_completed(const QVariant& result) {
    const auto analise = resultado_do_motor<PlanAnalysisResult>(result, "uma nova diagramação");
    // Edits made while the folder was measured are in the project already.
    ProjectState novo = regenerate(*project_state(), analise->photos);
    // The folder may have changed since: the project lists the photographs measured
    // now, then those only the previous plan still names, so both plans load again.
    std::vector<std::string> caminhos;
    for (const PhotoInfo& foto : analise->photos) caminhos.push_back(foto.path);
    for (const std::string& antigo : novo.photo_paths)
        if (std::find(caminhos.begin(), caminhos.end(), antigo) == caminhos.end())
            caminhos.push_back(antigo);
    // Photographs new to the project start with their catalogue's marks.
    novo = com_marcas_do_catalogo(novo, analise->photos, novo.photo_paths);
    novo.photo_paths = std::move(caminhos);
    analysis_failures_ = analise->failures;
    guardar_proporcoes(analise->photos, *caches_);
    editar(std::move(novo), QStringLiteral("gerar outra diagramação"), true);
    forget_previews();
    end_operation();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Nova diagramação criada. A anterior pode ser desfeita."),
               QStringLiteral("success"));
    sync_actions();
    request_preview();
}

void ControladorMesa::undo_regeneration() {
    if (!project_state() || !project_state()->previous_plan || is_busy() || closing_) return;
    editar(::orvela::undo_regeneration(*project_state()),
           QStringLiteral("voltar à diagramação anterior"));
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Diagramação anterior restaurada. Atualizando a prévia…"),
               QStringLiteral("success"));
    sync_actions();
    if (visivel_) request_preview();
}

void ControladorMesa::desfazer() {
    if (!pode_restaurar()) return;
    if (historico_->pode_desfazer())
        historico_->desfazer();
    else
        undo_regeneration();
}

void ControladorMesa::refazer() {
    if (pode_restaurar() && historico_->pode_refazer()) historico_->refazer();
}

}  // namespace orvela::ui
