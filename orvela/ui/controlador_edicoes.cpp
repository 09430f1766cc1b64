// The controller's edits: the project's (mode, cover, appearance, identity,
// output settings) and the plan's (photographs and pages). Every rule is the
// engine's; here each edit becomes one step of the history, marks the preview out
// of date, tells the photographer and asks for the preview it needs.
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/ajustes.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/fila_ciclos.hpp"

namespace orvela::ui {

// ---- output mode and cover style ----

void ControladorMesa::set_mode(Modo mode) {
    // Chosen before any folder: the first folder takes it.
    if (!draft_config_ && !project_state()) modo_ = mode;
    // The draft and the project are each updated when present, so the two do not end up with
    // different modes. modo_ alone holds the choice when neither exists.
    if (draft_config_) draft_config_ = Config(definir_modo(*draft_config_, mode));
    if (project_state()) {
        ProjectState novo = definir_modo(*project_state(), mode);
        // Choosing the mode the project already has gives an equal state: no step enters the
        // history and the previews stay.
        if (novo != *project_state()) {
            editar(std::move(novo), QStringLiteral("tipo de saída"));
            forget_previews();
            show_plan_in_diagnostics();
            set_status(
                QStringLiteral("Tipo de saída alterado. Atualize a prévia antes de exportar."));
        }
    }
    // Outside the branches because the actions are refreshed even when only modo_ or the draft
    // changed, or nothing did.
    sync_actions();
}

void ControladorMesa::mode_selected(Modo mode) {
    // A preview on show or on its way follows the mode; otherwise the change
    // waits for the next preview.
    const bool previa = preview_ready() || trabalho_ == Trabalho::previa;
    // The test above has to come before this call: a changed mode runs forget_previews(), and
    // preview_ready() asked afterwards would no longer tell what was on show.
    set_mode(mode);
    if (previa) request_preview();
}

void ControladorMesa::set_cover_style(EstiloCapa style) {
    if (draft_config_) draft_config_ = Config(definir_estilo_capa(*draft_config_, style));
    // The draft has already taken the style by this point, so leaving here without a project still
    // keeps the choice. With a project, picking its current style again adds no step to the
    // history.
    if (!project_state() || project_state()->config.estilo_capa == style) return;
    editar(definir_estilo_capa(*project_state(), style), QStringLiteral("estilo da capa"));
    editado(QStringLiteral("Estilo da capa alterado. Atualizando somente a prévia."));
    preview_after_edit();
}

// ---- page appearance and cover identity ----

void ControladorMesa::set_page_appearance(FundoPaginas background, bool shadow) {
    // Without a project nothing is recorded here, not even in the draft.
    if (!project_state()) return;
    const bool igual = project_state()->config.fundo_paginas == background &&
                       project_state()->config.sombra_fotos == shadow;
    // A page laid out again renders with the project as it was: the edit waits.
    if (page_cycle_running()) {
        // Going back to what the project already has withdraws the waiting edit. If the project
        // has no shadow and the photographer turns it on and off again during a cycle, the first
        // call stores the pair with true and the second clears it, so the end of the queue finds
        // no appearance to apply. There is one slot, so the last choice wins.
        if (igual)
            ciclos_->aparencia_adiada.reset();
        else
            ciclos_->aparencia_adiada = std::make_pair(background, shadow);
        // finish_page_cycle_queue() picks the waiting edit up once the last cycle is over, and
        // asks for the preview itself.
        return;
    }
    if (igual) return;
    apply_page_appearance(background, shadow);
    request_preview();
}

// Makes the edit without asking for a preview, which is left to the callers: set_page_appearance()
// asks at once, while finish_page_cycle_queue() asks a single time after applying everything that
// waited. The project and the equality are tested again here because a waiting edit is applied
// later than it was chosen.
void ControladorMesa::apply_page_appearance(FundoPaginas background, bool shadow) {
    if (!project_state()) return;
    ProjectState novo = definir_aparencia(*project_state(), background, shadow);
    if (novo == *project_state()) return;
    if (draft_config_)
        draft_config_ = Config(definir_aparencia(*draft_config_, background, shadow));
    // Reached only when the project really changes, so choosing the same appearance again does not
    // rewrite the preferences.
    preferencias_.fundo_paginas = background;
    preferencias_.sombra_fotos = shadow;
    lembrar_preferencias();
    editar(std::move(novo), QStringLiteral("aparência das páginas"));
    // Background and shadow belong to the configuration, not to the plan. The grid keeps its
    // images by plan alone, so without this signal it would go on showing pages drawn with the
    // former appearance.
    Q_EMIT paginas_invalidas();
    editado(QStringLiteral("Aparência das páginas atualizada. Preparando a prévia."));
}

void ControladorMesa::set_cover_identity(const IdentidadeCapa& identity, bool request_preview) {
    const IdentidadeDaCapa identidade = identidade_do_mapa(identity);
    // A page laid out again renders with the project as it was: the edit waits.
    if (page_cycle_running()) {
        // A later identity replaces the one waiting. The request_preview flag is not kept with it:
        // finish_page_cycle_queue() applies the identity with false and then requests one preview
        // for all the waiting edits.
        ciclos_->identidade_adiada = identidade;
        return;
    }
    aplicar_identidade(identidade, request_preview);
}

// Updates three places in order: the studio's preferences, the draft, then the project. The first
// two are done even when there is no project or its identity turns out unchanged; only a real
// change to the project reaches the history, the status and the preview.
void ControladorMesa::aplicar_identidade(const IdentidadeDaCapa& identidade, bool request_preview) {
    // The studio's signature is remembered when the photographer changes it.
    const PreferenciasEstudio antes = preferencias_;
    // The identity in force before this edit: the project's if there is one, otherwise the
    // draft's, otherwise null. The casts give both branches the same pointer type.
    const ConfigCampos* atual = project_state()
                                    ? static_cast<const ConfigCampos*>(&project_state()->config)
                                : draft_config_ ? static_cast<const ConfigCampos*>(&*draft_config_)
                                                : nullptr;
    // Each field is compared with the identity in force, not with the preferences. If the project
    // says studio A while the preferences say B, changing only the site leaves B remembered and
    // stores the new site. With neither project nor draft, all three fields are taken.
    if (!atual || atual->estudio != identidade.estudio) preferencias_.estudio = identidade.estudio;
    if (!atual || atual->site != identidade.site) preferencias_.site = identidade.site;
    if (!atual || atual->logo != identidade.logo) preferencias_.logo = identidade.logo;
    if (preferencias_ != antes) lembrar_preferencias();

    if (draft_config_) draft_config_ = Config(definir_identidade(*draft_config_, identidade));
    if (!project_state()) return;
    ProjectState novo = definir_identidade(*project_state(), identidade);
    if (novo == *project_state()) return;
    // In proofs the watermark is made from the logo, or from the studio without
    // one; the grid's cached pages would show the former watermark.
    const ConfigCampos& campos = project_state()->config;
    // Must run before editar(): campos refers to the project's present configuration, and novo is
    // moved away by that call. The site is not compared, since a change to it alone does not alter
    // the watermark.
    if (campos.estudio != novo.config.estudio || campos.logo != novo.config.logo)
        Q_EMIT paginas_invalidas();
    editar(std::move(novo), QStringLiteral("identidade da capa"));
    // Read back from the project because novo has been moved from. A logo that is missing or
    // unreadable does not undo the edit; it only turns the message into a warning. An empty logo
    // goes straight to the ordinary message.
    const QString logo = de_std(project_state()->config.logo);
    if (!logo.isEmpty() && !QFileInfo(logo).isFile())
        editado(QStringLiteral("O logotipo não foi encontrado. A capa será criada sem ele."),
                QStringLiteral("warning"));
    else if (!logo.isEmpty() && !logo_is_readable(logo))
        editado(QStringLiteral("O logotipo não pôde ser lido. A capa será criada sem ele."),
                QStringLiteral("warning"));
    else
        editado(QStringLiteral("Identidade da capa atualizada. Preparando a prévia."));
    // The parameter hides the method of the same name, so this-> is needed to call it.
    if (request_preview) this->request_preview();
}

bool ControladorMesa::logo_is_readable(const QString& path) {
    // The engine's own header reader: what it cannot recognise, the cover cannot use.
    try {
        const TamanhoImagem tamanho = ler_tamanho(para_std(path));
        // A header that reads without an error but gives a zero width or height counts as
        // unreadable too.
        return tamanho.largura > 0 && tamanho.altura > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- cover photographs and the classic crop ----

template <class F>
void ControladorMesa::from_dialog(F&& edit) {
    // The cover edits below report a missing project, and whatever the engine refuses, by
    // throwing. Calls that come from a dialog pass through here so that the exception becomes a
    // status message instead of escaping into Qt's event handling.
    try {
        edit();
    } catch (const std::exception& erro) {
        set_status(texto_do_erro(erro), QStringLiteral("error"));
    }
}

void ControladorMesa::open_cover_dialog() {
    if (!project_state() || is_busy() || closing_) return;
    QStringList candidatas;
    const auto acrescentar = [&](const std::string& id) {
        const QString texto = de_std(id);
        if (!candidatas.contains(texto)) candidatas.push_back(texto);
    };
    // The analysed photographs come first, in their order, followed by those found only on pages.
    // With a, b, c analysed and b, d on pages, the list is a, b, c, d.
    for (const std::string& caminho : project_state()->photo_paths) acrescentar(caminho);
    for (const PagePlan& pagina : project_state()->plan.pages)
        for (const std::string& id : pagina.photo_ids) acrescentar(id);

    const ConfigCampos& campos = project_state()->config;
    const bool classica = campos.estilo_capa == EstiloCapa::classica;
    QStringList selecionadas;
    // Only a classic cover with a photograph chosen by hand shows that one. A classic cover
    // without a choice falls to the other branch and shows the plan's cover photographs, as the
    // other styles do.
    if (classica && !campos.foto_capa_id.empty())
        selecionadas.push_back(de_std(campos.foto_capa_id));
    else
        for (const std::string& id : project_state()->plan.cover_photo_ids)
            selecionadas.push_back(de_std(id));
    QStringList restantes;
    // A photograph is offered either as selected or as remaining, not as both, and the remaining
    // ones keep the order of the candidates.
    for (const QString& id : candidatas)
        if (!selecionadas.contains(id)) restantes.push_back(id);
    Q_EMIT dialogo_da_capa(selecionadas, restantes, classica);
}

void ControladorMesa::cover_replaced(int slot, const QString& photo_id) {
    from_dialog([&] {
        replace_cover_photo(slot, photo_id);
        // Skipped when the replacement throws. replace_cover_photo() does not ask for a preview
        // itself, whereas set_classic_cover_photo() does, which is why classic_photo_chosen() has
        // no such line.
        preview_after_edit();
    });
}

void ControladorMesa::classic_photo_chosen(const QString& photo_id) {
    from_dialog([&] { set_classic_cover_photo(photo_id); });
}

void ControladorMesa::replace_cover_photo(int slot, const QString& photo_id) {
    if (!project_state())
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de alterar a capa.");
    // The new state is computed before editar() is entered, so a slot or photograph the engine
    // refuses by throwing leaves the project and its history as they were.
    editar(trocar_foto_da_capa(*project_state(), slot, para_std(photo_id)),
           QStringLiteral("trocar foto da capa"));
    editado(QStringLiteral("Foto da capa substituída. A posição foi preservada."),
            QStringLiteral("success"));
}

void ControladorMesa::set_classic_cover_photo(const QString& photo_id) {
    if (!project_state())
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de alterar a capa.");
    editar(escolher_foto_classica(*project_state(), para_std(photo_id)),
           QStringLiteral("foto da Capa Clássica"));
    editado(QStringLiteral("Fotografia da Capa Clássica escolhida. Preparando a prévia."),
            QStringLiteral("success"));
    preview_after_edit();
}

void ControladorMesa::open_crop_dialog() {
    if (!project_state() || is_busy() || closing_) return;
    if (project_state()->config.estilo_capa != EstiloCapa::classica) return;
    // The dialog needs all three: a current preview, the photograph it drew on the cover, and the
    // target that photograph was fitted to. When one is missing a preview is started and the
    // dialog does not open; the photographer has to ask again.
    if (!preview_ready() || classic_preview_photo_id_.isEmpty() || !classic_preview_target_) {
        // Told after the preview starts, so that its own first status does not hide it.
        request_preview();
        set_status(
            QStringLiteral("Prepare a prévia da Capa Clássica antes de ajustar o enquadramento."));
        return;
    }
    // The photograph the cover really shows, chosen by hand or automatically.
    const QString foto = classic_preview_photo_id_;
    // The preview can outlive the file: a photograph moved or deleted since it was drawn is still
    // on show but can no longer be opened for cropping.
    if (!QFileInfo(foto).isFile()) {
        set_status(
            QStringLiteral(
                "A fotografia exibida na prévia não está mais disponível. Atualize a prévia."),
            QStringLiteral("error"));
        return;
    }
    const ConfigCampos& campos = project_state()->config;
    Q_EMIT dialogo_do_recorte(foto,
                              ClassicCrop{campos.capa_foco_x, campos.capa_foco_y, campos.capa_zoom,
                                          campos.capa_enquadramento},
                              *classic_preview_target_);
}

void ControladorMesa::crop_applied(double focus_x, double focus_y, double zoom, const QString& mode,
                                   const QString& photo_id) {
    from_dialog([&] { set_classic_crop(focus_x, focus_y, zoom, mode, photo_id); });
}

void ControladorMesa::crop_unreadable(const QString& message) {
    set_status(message, QStringLiteral("error"));
}

void ControladorMesa::set_classic_crop(double focus_x, double focus_y, double zoom,
                                       const QString& mode,
                                       const std::optional<QString>& photo_id) {
    if (!project_state())
        throw Erro(CodigoErro::valor_invalido, "Analise as fotografias antes de ajustar a capa.");
    std::optional<std::string> foto;
    // An absent photograph reaches the engine as an empty optional, which is not the same as an
    // empty name. crop_applied() always passes one, the photograph the dialog reports.
    if (photo_id) foto = para_std(*photo_id);
    editar(definir_recorte_classico(*project_state(),
                                    ClassicCrop{focus_x, focus_y, zoom, para_std(mode)}, foto),
           QStringLiteral("enquadramento da capa"));
    editado(QStringLiteral("Enquadramento da Capa Clássica atualizado."),
            QStringLiteral("success"));
    preview_after_edit();
}

// ---- output settings ----

void ControladorMesa::set_watermark_opacity(double opacity) {
    // Tested before the clamp because std::clamp returns NaN unchanged, its comparisons all being
    // false. Infinities are refused as well, while finite values are brought into range: 1.3
    // becomes 1.0 and -0.2 becomes 0.0.
    if (!std::isfinite(opacity)) return;
    const double valor = std::clamp(opacity, 0.0, 1.0);
    // A true result is taken to mean that a project exists and has changed, since the code below
    // reads project_state() without testing it.
    if (!editar_config([&](const auto& e) { return definir_opacidade_marca(e, valor); },
                       QStringLiteral("Marca d’água")))
        return;
    // A clean photobook carries no watermark: nothing on show changes.
    if (project_state()->plan.mode != Modo::prova) {
        set_status(QStringLiteral("Marca d’água das provas ajustada."));
        sync_actions();
        return;
    }
    Q_EMIT paginas_invalidas();
    editado(valor <= 0.0 ? QStringLiteral("Provas sem marca d’água. Preparando a prévia.")
                         : QStringLiteral("Marca d’água ajustada. Preparando a prévia."));
    preview_after_edit();
}

// Works in two stages: every new value is computed into a local first, and only then stored. The
// AjusteDaSaida supplies the functions for draft and project, the history description, the status
// text and the reach that decides whether anything on show must be drawn again.
void ControladorMesa::ajustar(const AjusteDaSaida& ajuste) {
    // A value the project stage refuses (a format outside the limits) is said, and
    // nothing changes.
    std::optional<ProjectState> novo;
    std::optional<ConfigCampos> rascunho;
    try {
        // The draft may accept a value that the project then refuses. Because the accepted draft
        // is still only in rascunho, the early return leaves both untouched.
        if (draft_config_) rascunho = ajuste.na_configuracao(*draft_config_);
        if (project_state()) novo = ajuste.no_projeto(*project_state());
    } catch (const std::exception& erro) {
        set_status(texto_do_erro(erro), QStringLiteral("error"));
        return;
    }
    if (rascunho) draft_config_ = Config(std::move(*rascunho));
    // Before there is a project the draft is all there is to change, so the status is worded from
    // it and no history step or preview follows.
    if (!project_state()) {
        if (draft_config_) set_status(ajuste.status(*draft_config_));
        return;
    }
    // novo is filled here, because it was computed under the same condition that has just been
    // tested: a project exists.
    if (*novo == *project_state()) return;
    editar(std::move(*novo), ajuste.descricao);
    const QString status = ajuste.status(project_state()->config);
    using Alcance = AjusteDaSaida::Alcance;
    // A clean photobook has no cover text of a package: nothing on show changes.
    const bool na_tela =
        ajuste.alcance == Alcance::paginas ||
        (ajuste.alcance == Alcance::capa && project_state()->plan.mode == Modo::prova);
    // The reach and the mode decide together. A change to the pages is always on show, a change to
    // the cover only in proofs; for example, a cover text edited in a clean photobook is recorded
    // and announced, but no preview is requested.
    if (!na_tela) {
        set_status(status);
        sync_actions();
        return;
    }
    // The grid keeps page images by plan alone: pages drawn anew must not show the
    // images of the former ones.
    if (ajuste.alcance == Alcance::paginas) Q_EMIT paginas_invalidas();
    editado(status);
    preview_after_edit();
}

// ---- photographs and pages ----

ProporcoesFotos ControladorMesa::proporcoes_da_sessao() const {
    // The photographs on pages and those left out of the book, as analysed; the
    // preview on show measured every one of them.
    if (!project_state()) return {};
    std::vector<std::string> ids = project_state()->photo_paths;
    // Photographs are added page by page without removing repeats, so one that was analysed and is
    // also on a page appears twice in the list.
    for (const PagePlan& pagina : project_state()->plan.pages)
        ids.insert(ids.end(), pagina.photo_ids.begin(), pagina.photo_ids.end());
    return proporcoes_das_fotos(ids, *caches_);
}

// The common path of every plan edit below. edicao receives the photographs' proportions and the
// book's fitting and returns a whole new plan, or throws to refuse. The result is true only when
// the plan was replaced, which mover_pagina() relies on before it moves the selection.
template <class F>
bool ControladorMesa::aplicar_edicao(const QString& descricao, F&& edicao) {
    if (!pode_restaurar() || !preview_ready()) return false;
    BookPlan plano;
    try {
        // Fitted pages keep their photographs in the order their arrangement draws.
        plano = edicao(proporcoes_da_sessao(),
                       ajuste_do_livro(engine_config(), project_state()->plan.mode));
    } catch (const std::exception& erro) {
        // The engine's refusal as it says it; anything else as what went wrong, never
        // out of a drop or a menu where nothing would catch it.
        set_status(de_std(mensagem_para_usuario(erro)), QStringLiteral("error"));
        // project_state() has not been touched yet, so a refused edit leaves no history step and
        // the preview stays valid.
        return false;
    }
    // Copied whole so that only the plan differs: configuration, marks and the client's choices go
    // into the new step unchanged.
    ProjectState novo = *project_state();
    novo.plan = std::move(plano);
    editar(std::move(novo), descricao);
    forget_previews();
    show_plan_in_diagnostics();
    set_status(QStringLiteral("Feito: %1. Atualizando a prévia…").arg(descricao));
    sync_actions();
    request_preview();
    return true;
}

bool ControladorMesa::remover_foto(const QString& photo_id) {
    return aplicar_edicao(QStringLiteral("remover %1").arg(codigo_da_foto(photo_id)),
                          [&](const auto& razoes, const AjusteDoLivro& ajuste) {
                              // The leading :: is required here and in the edits below: inside the
                              // class the plain name would find this method, not the engine's
                              // function.
                              return ::orvela::remover_foto(project_state()->plan,
                                                            para_std(photo_id), razoes, ajuste);
                          });
}

bool ControladorMesa::substituir_foto(int page_number, int slot, const QString& photo_id) {
    QString antiga = QStringLiteral("a foto");
    // The old photograph's code must be found before the edit, while it is still in its slot.
    // Slots count from 0, so a page of three accepts 0 to 2; outside that, the description keeps
    // the general wording and the engine still decides about the request.
    if (project_state())
        for (const PagePlan& pagina : project_state()->plan.pages)
            if (pagina.number == page_number && slot >= 0 &&
                slot < static_cast<int>(pagina.photo_ids.size()))
                antiga = codigo_da_foto(de_std(pagina.photo_ids[static_cast<std::size_t>(slot)]));
    return aplicar_edicao(
        QStringLiteral("substituir %1 por %2").arg(antiga, codigo_da_foto(photo_id)),
        [&](const auto& razoes, const AjusteDoLivro& ajuste) {
            return ::orvela::substituir_foto(project_state()->plan, page_number, slot,
                                             para_std(photo_id), razoes, ajuste);
        });
}

bool ControladorMesa::trocar_fotos(const QString& photo_a, const QString& photo_b) {
    return aplicar_edicao(
        QStringLiteral("trocar %1 e %2").arg(codigo_da_foto(photo_a), codigo_da_foto(photo_b)),
        [&](const auto& razoes, const AjusteDoLivro& ajuste) {
            return ::orvela::trocar_fotos(project_state()->plan, para_std(photo_a),
                                          para_std(photo_b), razoes, ajuste);
        });
}

bool ControladorMesa::mover_pagina(int page_number, int destino) {
    const bool movida = aplicar_edicao(
        QStringLiteral("mover a página %1 para a posição %2").arg(page_number).arg(destino),
        [&](const auto& razoes, const AjusteDoLivro& ajuste) {
            return ::orvela::mover_pagina(project_state()->plan, page_number, destino, razoes,
                                          ajuste);
        });
    // However it was moved (Alt+arrow, a drag, "Mover para…"), the selection goes with it.
    if (movida) Q_EMIT pagina_movida(destino);
    return movida;
}

bool ControladorMesa::excluir_pagina(int page_number) {
    return aplicar_edicao(QStringLiteral("excluir a página %1").arg(page_number),
                          [&](const auto& razoes, const AjusteDoLivro& ajuste) {
                              return ::orvela::excluir_pagina(project_state()->plan, page_number,
                                                              razoes, ajuste);
                          });
}

bool ControladorMesa::adicionar_pagina(const QStringList& photo_ids, int depois_de) {
    std::vector<std::string> ids;
    for (const QString& id : photo_ids) ids.push_back(para_std(id));
    return aplicar_edicao(QStringLiteral("adicionar uma página"), [&](const auto& razoes,
                                                                      const AjusteDoLivro& ajuste) {
        return ::orvela::adicionar_pagina(project_state()->plan, ids, depois_de, razoes, ajuste);
    });
}

QStringList ControladorMesa::fotos_fora_do_livro() const {
    QStringList fora;
    // fotos_da_sessao() gives page 0 to a photograph that no page holds.
    for (const FotoDaSessao& foto : fotos_da_sessao())
        if (foto.pagina == 0) fora.push_back(foto.id);
    return fora;
}

std::vector<FotoDaSessao> ControladorMesa::fotos_da_sessao() const {
    std::vector<FotoDaSessao> fotos;
    if (!project_state()) return fotos;
    const ProjectState& estado = *project_state();
    const std::set<std::string> escolhidas(estado.escolhidas_do_cliente.begin(),
                                           estado.escolhidas_do_cliente.end());
    std::map<std::string, int> paginas;
    // emplace keeps the first entry, so a photograph on pages 3 and 7, in that order in the plan,
    // is reported on 3.
    for (const PagePlan& pagina : estado.plan.pages)
        for (const std::string& id : pagina.photo_ids) paginas.emplace(id, pagina.number);
    // The list follows the analysed photographs in their order. One that is on a page but not
    // among photo_paths is not listed, and one without marks gets default ones.
    for (const std::string& caminho : estado.photo_paths) {
        const auto pagina = paginas.find(caminho);
        const auto marcas = estado.marcas.find(caminho);
        fotos.push_back({de_std(caminho), pagina == paginas.end() ? 0 : pagina->second,
                         escolhidas.contains(caminho),
                         marcas == estado.marcas.end() ? MarcasFoto{} : marcas->second});
    }
    return fotos;
}

void ControladorMesa::pedir_destino_da_pagina(int page_number) {
    // Checked before asking, so that the photographer is not questioned about an edit that is
    // unavailable. aplicar_edicao() makes its own checks once the answer is in.
    if (!interlocutor_ || !project_state() || !acoes_.editar_plano) return;
    const int paginas = static_cast<int>(project_state()->plan.pages.size());
    const int destino = interlocutor_->destino_da_pagina(page_number, paginas);
    // Zero or less counts as no destination, and the page's own number would change nothing;
    // neither reaches the history. Whether a number is too high is left to the engine.
    if (destino > 0 && destino != page_number) mover_pagina(page_number, destino);
}

void ControladorMesa::pedir_exclusao_da_pagina(int page_number) {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    if (interlocutor_->confirmar_exclusao(QStringLiteral("a página %1").arg(page_number)))
        excluir_pagina(page_number);
}

void ControladorMesa::pedir_remocao_da_foto(const QString& photo_id) {
    if (!interlocutor_ || !acoes_.editar_plano) return;
    // The question names the photograph by its code, while the removal uses the full id.
    if (interlocutor_->confirmar_exclusao(codigo_da_foto(photo_id))) remover_foto(photo_id);
}

}  // namespace orvela::ui
