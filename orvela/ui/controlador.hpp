#pragma once
// The desk's controller: a façade over the desk's parts, each in its own file —
// the open project with its file, recovery copy and recents (projeto_aberto), the
// background work (trabalhos), the page-cycle queue (fila_ciclos) and the undo
// history (historico) — that turns the photographer's requests into the engine's
// operations and the engine's results into what the window shows. It owns no
// widget and holds no editorial rule: every project edit is the project stage's
// (projeto/edicoes), every plan edit the plan stage's (plano/edicoes). The window
// shows what its signals say and hands it the requests; what it must ask (a folder,
// a file, whether to keep unsaved work) it asks its Interlocutor.
//
// Every edit replaces the project with a new ProjectState and announces the pair
// (`edicao`); the history keeps each pair as one step, undone by installing the
// state before it again (`restaurar_estado`).
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvela/capas/capa_classica.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/projeto/marcas.hpp"
#include "orvela/projeto/projeto.hpp"
#include "orvela/ui/ajustes.hpp"
#include "orvela/ui/preferencias.hpp"
#include "orvela/ui/workers.hpp"

class QUndoStack;

namespace orvela::ui {

class FilaDeCiclos;
class HistoricoDaMesa;
class ProjetoAberto;
class TrabalhosDaMesa;

// The contact sheet as the photographer asked for it.
struct OpcoesDaFolha {
    QString destino;
    int por_pagina = 4;
};

// The client's choice as the photographer is told it.
struct EscolhasDoCliente {
    int escolhidas = 0;
    int fotos = 0;              // photographs of the session
    QStringList desconhecidos;  // codes the client wrote that match no photograph
    QString cliente;            // the client's name and note, as written in the proof
    QString observacoes;
    // Counted against the package ("32 escolhidas — 2 além das 30 do pacote").
    QString contagem;
};
struct DestinoDasEscolhas {
    bool montar = false;
    bool marcar_no_catalogo = false;
};

// A photobook for a photo lab as the photographer asked for it.
struct OpcoesDoLaboratorio {
    QString pasta;
    bool laminas = false;  // spreads as the book opens, not single pages
    double sangria_mm = SANGRIA_LABORATORIO_MM;
    NivelQualidade qualidade = NivelQualidade::alta;
};

// What the controller asks the person at the desk. The window answers with
// dialogs; tests answer from a script. An empty text means "nothing chosen".
class Interlocutor {
public:
    enum class Resposta { salvar, descartar, cancelar };
    virtual ~Interlocutor() = default;
    virtual QString escolher_pasta() = 0;
    virtual QString escolher_projeto(const QString& pasta_inicial) = 0;
    virtual QString destino_do_projeto(const QString& sugestao) = 0;
    virtual QString destino_do_pdf(const QString& sugestao) = 0;
    // `projeto` has unsaved changes that `acao` ("fechar a mesa", …) would drop.
    virtual Resposta alteracoes_nao_salvas(const QString& projeto, const QString& acao) = 0;
    // A desk that ended without closing left `projeto` unsaved: recover it?
    virtual bool recuperar(const QString& projeto, const QString& quando) = 0;
    // Where page `pagina` of `paginas` goes (1 = first); 0 when nothing is chosen.
    virtual int destino_da_pagina(int /*pagina*/, int /*paginas*/) { return 0; }
    // Whether `o_que` ("a página 5", "IMG_0042") really leaves the book.
    virtual bool confirmar_exclusao(const QString& /*o_que*/) { return false; }
    // The client's returned proof or list of codes; empty when none was chosen.
    virtual QString arquivo_de_escolhas(const QString& /*pasta_inicial*/) { return {}; }
    // The client's choice read back: make the photobook of it now, mark it in the
    // photographer's catalogue (the sidecars beside the originals), both or neither.
    virtual DestinoDasEscolhas destino_das_escolhas(const EscolhasDoCliente& /*escolhas*/) {
        return {};
    }
    // Composing the book anew throws away `edicoes` hand edits of its pages (Ctrl+Z
    // brings them back): go on? `lembrar`: the photographer asked not to be asked
    // again when going on.
    struct Descarte {
        bool continuar = false;
        bool lembrar = false;
    };
    virtual Descarte descartar_edicoes(int edicoes) {
        (void)edicoes;
        return {true, false};
    }
    // Where and how the photobook goes to the lab (the project's bleed and quality
    // offered); none: not now.
    virtual std::optional<OpcoesDoLaboratorio> opcoes_do_laboratorio(
        const OpcoesDoLaboratorio& sugestao) {
        (void)sugestao;
        return std::nullopt;
    }
    // The lab folder exists and holds files (an earlier lab export, the engine
    // checks when it tries again): replace them?
    virtual bool substituir_pasta(const QString& pasta) {
        (void)pasta;
        return false;
    }
    // Photographs per page and destination of a contact sheet; none: not now.
    virtual std::optional<OpcoesDaFolha> opcoes_da_folha(const QString& sugestao, int por_pagina) {
        (void)sugestao;
        (void)por_pagina;
        return std::nullopt;
    }
};

// Which of the desk's actions can be used now.
struct Acoes {
    bool abrir_projeto = true;
    bool escolher_pasta = true;
    bool analisar = false;
    bool mudar_modo = true;
    bool aparencia = false;  // page background and shadow (a project exists)
    bool salvar = false;
    bool exportar = false;
    bool regenerar = false;
    bool desfazer = false;
    bool refazer = false;
    // What undo and redo would do now ("Desfazer: remover IMG_0042").
    QString texto_desfazer = QStringLiteral("Desfazer");
    QString texto_refazer = QStringLiteral("Refazer");
    // Photographs and pages can be edited (a preview is on show, nothing runs).
    bool editar_plano = false;
    bool trocar_capa = false;
    bool ajustar_recorte = false;
    bool gerar_previa_de_novo = false;  // a preview was cancelled, failed or is out of date
    bool exportar_folha = false;        // a contact sheet of the folder
    bool exportar_laboratorio = false;  // the photobook's files for a lab
    bool abrir_pdf = false;             // the last PDF exported is known
    bool cancelar = false;              // work in progress
    bool operator==(const Acoes&) const = default;
};

// What the grid shows on its cards while they exist: the preview of the project,
// the former preview while the new one renders, or a preview out of date.
// A photograph of the session and the page that holds it (0: on no page).
struct FotoDaSessao {
    QString id;
    int pagina = 0;
    bool escolhida = false;  // chosen by the client (the last choice imported)
    MarcasFoto marcas{};     // the photographer's
    bool operator==(const FotoDaSessao&) const = default;
};

enum class EstadoDosCartoes { atuais, atualizando, desatualizados };

// Where the desk keeps its own files. Empty: the user's studio settings and
// $XDG_STATE_HOME/orvela (else ~/.local/state/orvela).
struct LugaresDaMesa {
    QString preferencias;
    QString recuperacao;
};

class ControladorMesa : public QObject {
    Q_OBJECT

public:
    // The engine calls of the workers; an empty one is the engine's own. Tests and
    // the bench put their own in place before asking for work.
    struct OperacoesMotor {
        AnalysisWorker::Operacao analise;
        PreviewWorker::Operacao previa;
        PageCycleWorker::Operacao ciclo;
        ExportWorker::Operacao exportacao;
        ContactSheetWorker::Operacao folha;
        LabWorker::Operacao laboratorio;
        ChoiceCatalogWorker::Operacao catalogo;
    };
    enum class Trabalho {
        nenhum,
        analise,
        previa,
        regeneracao,
        exportacao,
        folha,
        laboratorio,
        catalogo,
        ciclos,
        escolhas
    };

    explicit ControladorMesa(QObject* parent = nullptr, LugaresDaMesa lugares = {});
    ~ControladorMesa() override;

    OperacoesMotor operacoes;
    // What the engine keeps for this window (kept decodes, measurements, prepared
    // photographs, thumbnails, covers), shared by every worker: sized, emptied and
    // inspected here.
    // Shared: a worker or a dialog's search may end after the window.
    const std::shared_ptr<Caches>& caches() const { return caches_; }
    // Not owned; without one, every question goes unanswered (nothing is chosen,
    // unsaved work is discarded, nothing is recovered).
    void set_interlocutor(Interlocutor* interlocutor) { interlocutor_ = interlocutor; }

    // ---- state (read-only outside) ----
    const std::optional<ProjectState>& project_state() const;
    const QString& folder_path() const { return folder_path_; }
    bool is_busy() const { return trabalho_ != Trabalho::nenhum; }
    Trabalho trabalho() const { return trabalho_; }
    bool is_closing() const { return closing_; }
    bool preview_ready() const { return project_state().has_value() && previews_.has_value(); }
    int preview_count() const { return previews_ ? static_cast<int>(previews_->size()) : 0; }
    const QString& last_export_path() const { return last_export_path_; }
    const std::vector<Falha>& analysis_failures() const { return analysis_failures_; }
    const std::optional<Config>& draft_config() const { return draft_config_; }
    const std::set<int>& page_cycle_busy() const;
    std::vector<int> page_cycle_queue() const;
    int live_thread_count() const;
    // Upright width / height of every photograph of the session, as the engine
    // measured them (Caches::proporcoes): what every plan edit lays pages out by.
    ProporcoesFotos proporcoes_da_sessao() const;
    const std::set<int>& page_alternatives() const { return paginas_alternativas_; }
    const std::optional<IdentidadeDaCapa>& deferred_cover_identity() const;
    const std::optional<std::pair<FundoPaginas, bool>>& deferred_page_appearance() const;
    const QString& status_message() const { return status_message_; }
    const QString& status_kind() const { return status_kind_; }
    const Acoes& acoes() const { return acoes_; }
    EstadoDosCartoes estado_dos_cartoes() const;
    // The project differs from its file, or has none yet.
    bool modificado() const;
    // The file the project was opened from or last saved to; empty before that.
    const QString& arquivo_do_projeto() const;
    // The name shown for the project: its file's, else its folder's.
    const QString& nome_do_projeto() const;
    const PreferenciasEstudio& preferencias() const { return preferencias_; }
    const Recentes& recentes() const;
    // The recovery copy of this desk (it exists while there is unsaved work).
    QString copia_de_recuperacao() const;

    // ---- what the window tells ----
    // The grid's width: previews are rendered at 0.44 of it, 320 to 520 pixels.
    void set_grid_width(int width) { largura_da_grade_ = width; }
    int preview_width() const;
    // Whether the window is on screen (an undo renders its preview only then).
    void set_visible(bool visible) { visivel_ = visible; }

    // ---- folder and project ----
    // The folder's configuration is completed as the command line completes its
    // own (title, date line, destination). False when it was not chosen (busy, or
    // unsaved work kept).
    bool select_folder(const QString& path);
    void open_project(const QString& path);
    // A session folder is chosen and analysed, a project file opened: what the
    // desk does with a path given at start, dropped on the window or recent.
    void abrir(const QString& caminho);
    // Writes the project to `path`, which becomes its file. False on a failure,
    // shown in the status.
    bool save_project(const QString& path);

    // ---- installing results ----
    void apply_analysis_result(const BookPlan& plan, const std::vector<PhotoInfo>& photos = {},
                               const std::vector<Falha>& failures = {});
    void apply_preview_ready(const PreviewResult& previews);
    void apply_export_success(const Resultado& result);
    // An internal failure says so ("Erro interno: …"); any other is the user's to
    // resolve.
    void apply_failure(const QString& message, NaturezaFalha natureza = NaturezaFalha::resolvivel);
    void apply_cancelled();
    void set_status(const QString& message, const QString& kind = QStringLiteral("idle"));

    // ---- project edits ----
    // Each edit installs a changed project (the project stage's own operation) and
    // marks the preview out of date. Refusals (no project, a photograph that does
    // not belong, a cover position outside the cover) change nothing and raise
    // Erro valor_invalido.
    void set_mode(Modo mode);
    void replace_cover_photo(int slot, const QString& photo_id);
    void set_classic_cover_photo(const QString& photo_id);
    void set_classic_crop(double focus_x, double focus_y, double zoom,
                          const QString& mode = QStringLiteral("manual"),
                          const std::optional<QString>& photo_id = std::nullopt);
    // The contact sheet of the folder into `path`, `por_pagina` photographs a page
    // (kept in the project).
    void request_contact_sheet(const QString& path, int por_pagina);
    // Installs a state an edit left or replaced (an undo or redo of that edit):
    // shown in the sidebar, its preview rendered. Refused while busy.
    bool restaurar_estado(const ProjectState& estado, const QString& status);
    // The edits made since the folder was chosen, analysed or the project opened.
    QUndoStack* historico() const;

    // ---- photographs and pages ----
    // Each is one step of the history, its preview rendered again. A refusal (a
    // photograph or page that does not fit the edit) changes nothing, shows the
    // engine's message in the status and returns false; so does a request while
    // other work than a preview runs.
    bool remover_foto(const QString& photo_id);
    bool substituir_foto(int page_number, int slot, const QString& photo_id);
    bool trocar_fotos(const QString& photo_a, const QString& photo_b);
    bool mover_pagina(int page_number, int destino);
    bool excluir_pagina(int page_number);
    bool adicionar_pagina(const QStringList& photo_ids, int depois_de);
    // The photographer's mark given to photographs of the project, one step of the
    // history; no preview is needed. False when refused (none of the project, or
    // while the folder is measured), with the engine's message in the status.
    bool marcar(const QStringList& photo_ids, const Marcacao& marcacao);
    // What the views show of a photograph and a page (controlador_vistas): its
    // pixels and its resolution in the book ("6000 × 4000 px · 212 ppi no livro"),
    // its marks, how the book lays its pages out, and the work that draws a page
    // `width` pixels wide (0: at the quality's own size) off the interface thread.
    QString dica_da_foto(const QString& photo_id) const;
    MarcasFoto marcas_da_foto(const QString& photo_id) const;
    GeometriaDoPlano geometria_do_livro() const;
    std::function<QImage()> desenho_da_pagina(int page_number, int width) const;
    // Photographs of the session on no page, in the session's order.
    QStringList fotos_fora_do_livro() const;
    // Every photograph of the session, in the session's order, with its page.
    std::vector<FotoDaSessao> fotos_da_sessao() const;
    // Whether the image library recognises the file as an undamaged image,
    // without decoding all of it.
    static bool logo_is_readable(const QString& path);

    // ---- recovery and closing ----
    // At start: offers the project a desk left unsaved when it was killed. True
    // when it was recovered.
    bool oferecer_recuperacao();
    // Asked by the window's close: false while unsaved work is kept (the
    // photographer cancelled) or while work in progress must end first; then the
    // window is disabled (`fechando`) and `fechamento_liberado` follows.
    bool pedir_fechamento();
    void request_shutdown();

public Q_SLOTS:
    // The controller's operations; each guards itself and ignores a request that
    // cannot be served now.
    void choose_folder();
    void request_analysis();
    void request_preview();
    void request_regeneration();
    void undo_regeneration();
    // Ctrl+Z and Ctrl+Shift+Z: a step of the history. With nothing in it, undo
    // goes back to the plan before the project's last regeneration.
    void desfazer();
    void refazer();
    // The grid's requests that ask first: where a page goes ("Mover para…"), and
    // whether a page or photograph really leaves the book (Delete).
    void pedir_destino_da_pagina(int page_number);
    void pedir_exclusao_da_pagina(int page_number);
    void pedir_remocao_da_foto(const QString& photo_id);
    void request_page_cycle(int page_number);
    void cancel_active_operation();
    void open_project_dialog();
    // Ctrl+S: saves to the project's file, or asks for one the first time.
    void save_project_dialog();
    // Ctrl+Shift+S: always asks where.
    void salvar_como();
    void export_dialog();
    void request_export(const QString& path);
    void mode_selected(orvela::Modo mode);
    void set_cover_style(orvela::EstiloCapa style);
    void set_cover_identity(const orvela::ui::IdentidadeCapa& identity) {
        set_cover_identity(identity, true);
    }
    void set_cover_identity(const orvela::ui::IdentidadeCapa& identity, bool request_preview);
    void set_page_appearance(orvela::FundoPaginas background, bool shadow);
    void open_cover_dialog();
    void open_crop_dialog();
    // The dialogs' requests: a refusal becomes an error status.
    void cover_replaced(int slot, const QString& photo_id);
    void classic_photo_chosen(const QString& photo_id);
    void crop_applied(double focus_x, double focus_y, double zoom, const QString& mode,
                      const QString& photo_id);
    void crop_unreadable(const QString& message);
    // Settings of the output; each is kept in the project (or in the folder's
    // configuration before there is one). The watermark's preview follows it.
    void set_watermark_opacity(double opacity);
    // Any other setting of the book or its output (ajustes.hpp): one step of the
    // history, the preview following when the pages on show change.
    void ajustar(const orvela::ui::AjusteDaSaida& ajuste);
    void set_quality(orvela::NivelQualidade quality) { ajustar(ajuste_de_qualidade(quality)); }
    void set_subfolders(bool include) { ajustar(ajuste_de_subpastas(include)); }
    // Bleed of the exported pages, held to 0..SANGRIA_MAXIMA_MM; the preview stays.
    void set_bleed(double millimetres) { ajustar(ajuste_de_sangria(millimetres)); }
    // "Exportar folha de contato…": asks photographs per page and destination.
    void export_contact_sheet_dialog();
    // "Exportar para o laboratório…": asks where and how, then exports; a folder
    // that holds an earlier lab export is asked about before it is replaced.
    void export_lab_dialog();
    void request_lab_export(const orvela::ui::OpcoesDoLaboratorio& opcoes,
                            bool sobrescrever = false);
    // "Importar escolhas do cliente…": reads the returned proof or list, marks the
    // chosen photographs and offers the photobook of them.
    void importar_escolhas();
    // "Gravar marcas nos arquivos XMP": the photographer's marks written into the
    // session's sidecars, where the catalogue says otherwise.
    void gravar_marcas_no_catalogo();
    // The last PDF exported, in the system's viewer, or its folder.
    void abrir_pdf();
    void mostrar_pdf_na_pasta();
    void esquecer_recentes();

Q_SIGNALS:
    void status_changed(const QString& message, const QString& kind);
    void acoes_changed(const orvela::ui::Acoes& acoes);
    // Work in progress: the sidebar's progress panel and its "Cancelar".
    void ocupacao_changed(bool busy, const QString& label);
    void progresso(int percent, const QString& message);
    void cancelamento_pedido();
    // The top bar's project name, and the unsaved mark of the window's title.
    void projeto_nomeado(const QString& nome);
    void modificado_changed(bool modificado);
    void recentes_changed(const orvela::ui::Recentes& recentes);
    // The PDF last exported (empty: none for this folder or project).
    void ultimo_pdf_changed(const QString& path);
    // The sidebar: the folder, and the settings of a project installed from
    // outside it (a folder, an opened, recovered or restored project).
    void pasta_mostrada(const QString& folder, bool project_loaded);
    void configuracao_mostrada(const orvela::ConfigCampos& config);
    // The grid.
    void grade_vazia(const QString& message);
    void grade_carregando(const QString& label);
    void cartoes_changed(orvela::ui::EstadoDosCartoes estado);
    void previas_prontas(const orvela::BookPlan& plan, const orvela::PreviewResult& previews);
    void paginas_alternativas_changed(const std::set<int>& pages);
    void pagina_ocupada(int page_number, bool busy);
    void pagina_substituida(const orvela::BookPlan& plan, int page_number,
                            const orvela::Miniatura& thumbnail);
    void paginas_invalidas();
    // A page moved to `destino`: the selection goes with it, however it was moved.
    void pagina_movida(int destino);
    // The diagnostics panel.
    void diagnostico(const orvela::BookPlan& plan, int failed_count,
                     const std::vector<orvela::Falha>& failures);
    void diagnostico_aguardando();
    // The client's chosen photographs or the photographer's marks changed
    // (fotos_da_sessao() has them).
    void escolhidas_changed();
    // Photographs the last export placed below its resolution, while the plan and the
    // quality are those it was made with (empty: none, or out of date).
    void avisos_de_resolucao(const std::vector<orvela::AvisoResolucao>& avisos);
    // The dialogs the window opens (window-modal, never blocking).
    void dialogo_da_capa(const QStringList& selected, const QStringList& available, bool classic);
    void dialogo_do_recorte(const QString& photo, const orvela::ClassicCrop& crop,
                            const orvela::AlvoCapa& target);
    // An edit replaced the project `antes` with `depois`.
    void edicao(const orvela::ProjectState& antes, const orvela::ProjectState& depois,
                const QString& descricao);
    // Asks the view to hand over now any edit still waiting (the identity fields'
    // debounce), before the project is saved, exported, replaced or closed.
    void concluir_edicoes();
    // Closing waits for work in progress; then the window may close.
    void fechando();
    void fechamento_liberado();

private:
    // `operacoes`, each empty one replaced by the engine's own call with caches_.
    OperacoesMotor operacoes_do_motor() const;
    std::shared_ptr<Caches> caches_ = std::make_shared<Caches>();

    // Status and actions.
    void sync_actions();
    void mostrar_cartoes();
    // Project and file.
    void trocar_projeto(std::optional<ProjectState> novo);
    // An edit: the new project installed and announced as one step of the history
    // (`composicao`: a plan composed anew).
    void editar(ProjectState novo, const QString& descricao, bool composicao = false);
    // A project edit done: the preview is out of date, `status` tells why.
    void editado(const QString& status, const QString& kind = QStringLiteral("idle"));
    bool pode_restaurar() const;
    // Marks can be given now (the project is not being measured or replaced).
    bool pode_marcar() const;
    void recomecar_historico();
    // A plan edit: the engine's new plan (or its refusal) installed as one step.
    template <class F>
    bool aplicar_edicao(const QString& descricao, F&& edicao);
    bool confirmar_descarte(const QString& acao);
    bool salvar_antes(const QString& destino_sugerido);
    void mostrar_projeto_instalado();
    // After a project was opened or recovered: the folder, the failures of its
    // missing photographs and a first preview.
    void projeto_carregado(const QString& grade, const QString& status, const QString& kind);
    // The project's configuration, or the folder's before there is a project.
    Config config_atual() const;
    void definir_ultimo_pdf(const QString& caminho);
    // A configuration edit of the project (one step) and of the folder's draft.
    template <class Editar>
    bool editar_config(Editar&& editar, const QString& descricao);
    void conferir_avisos_de_resolucao();
    void lembrar_preferencias();
    // Sizes the engine's page thumbnails for the book on show.
    void reservar_miniaturas();
    // Keeps the analysis's decodes for the preview that follows it, or lets them go.
    void reter_decodificacoes(bool reter);

    // General operations.
    void begin_operation(Trabalho trabalho, const QString& label);
    void update_operation_progress(int percent, const QString& message);
    void end_operation();
    void start_worker(EditorialWorker* worker, std::function<void(const QVariant&)> completion);
    void worker_completed(const QVariant& result);
    void worker_failed(const QString& message, NaturezaFalha natureza);
    void worker_cancelled();
    // An export of a file or a folder (the grid's cards are left as they are).
    bool exportando() const;
    void laboratorio_concluido(const QVariant& result, const OpcoesDoLaboratorio& opcoes);
    // A preview overtaken by an edit shows nothing: the newer one starts instead.
    bool previa_superada();
    void analysis_completed(const QVariant& result);
    void regeneration_completed(const QVariant& result);
    void escolhas_lidas(const QVariant& result);
    void montar_com_escolhidas(const std::vector<PhotoInfo>& fotos,
                               const std::vector<std::string>& codigos);
    void warn_shutdown_delay();
    void show_plan_in_diagnostics();
    void forget_previews();
    void concluir_pendentes();
    Config engine_config() const;
    // After a general operation: the preview an edit asked for while it ran.
    void after_general_operation(bool succeeded);
    void preview_after_edit();
    // A request of a dialog: a refusal becomes an error status.
    template <class F>
    void from_dialog(F&& edit);

    // Page-cycle queue.
    void start_next_page_cycle();
    void page_cycle_completed(const QVariant& result);
    void page_cycle_failed(const QString& message);
    void page_cycle_cancelled();
    void finish_page_cycle_queue();
    bool page_cycle_running() const;
    void update_page_cycle_availability(const std::vector<int>& page_numbers = {});
    void apply_page_appearance(FundoPaginas background, bool shadow);
    void aplicar_identidade(const IdentidadeDaCapa& identidade, bool request_preview);

    Interlocutor* interlocutor_ = nullptr;
    ProjetoAberto* projeto_ = nullptr;
    TrabalhosDaMesa* trabalhos_ = nullptr;
    FilaDeCiclos* ciclos_ = nullptr;
    HistoricoDaMesa* historico_ = nullptr;
    QString arquivo_preferencias_;
    PreferenciasEstudio preferencias_;

    QString folder_path_;
    // The mode of the next folder: a proof, unless one was chosen before any folder.
    Modo modo_ = Modo::prova;
    std::optional<PreviewResult> previews_;
    // The grid shows cards of this project (current or not).
    bool cartoes_ = false;
    Trabalho trabalho_ = Trabalho::nenhum;
    QString last_export_path_;
    // The last export's low-resolution photographs, with the plan and quality they
    // were judged at: page numbers mean nothing in another plan.
    std::vector<AvisoResolucao> avisos_resolucao_;
    BookPlan plano_dos_avisos_;
    NivelQualidade qualidade_dos_avisos_ = NivelQualidade::normal;
    std::optional<Config> draft_config_;
    std::optional<EventoCancelamento> cancel_event_;
    bool closing_ = false;
    bool fechamento_confirmado_ = false;
    std::vector<Falha> analysis_failures_;
    // A preview is wanted once the work in progress ends; a preview in flight
    // is cancelled for it (a newer edit supersedes it).
    bool previa_pendente_ = false;
    // Edits handed over on request wait with their preview (concluir_pendentes).
    bool adiar_previa_ = false;
    // An export asked for while a preview renewed: it starts once the preview has
    // stopped, and the preview follows it whatever its outcome.
    QString exportacao_pendente_;
    bool preview_after_export_ = false;

    std::set<int> paginas_alternativas_;
    QString classic_preview_photo_id_;
    std::optional<AlvoCapa> classic_preview_target_;
    QString status_message_ = QStringLiteral("Escolha a pasta da sessão para começar.");
    QString status_kind_ = QStringLiteral("idle");
    Acoes acoes_;
    int largura_da_grade_ = 0;
    bool visivel_ = false;
};

}  // namespace orvela::ui
