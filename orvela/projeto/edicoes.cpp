/*
 * Edits a project by returning a changed copy; the caller's state is taken by const reference and
 * stays as it was, also when an edit throws. For most settings the rule lives in the form over a
 * bare configuration, and the form over a state passes that same rule to com_config, so both give
 * one result. The mode and the multi-photo cover are held in the plan as well as in the
 * configuration, so those edits write both. Marks and the client's choice lie outside the
 * configuration and are set directly on the copy.
 */
#include "orvela/projeto/edicoes.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/projeto/edicoes_interno.hpp"

namespace orvela {

namespace {

// Looks through the photographs of the plan's pages, not its cover list, by exact id.
bool nas_paginas(const ProjectState& estado, const std::string& photo_id) {
    return std::any_of(estado.plan.pages.begin(), estado.plan.pages.end(), [&](const PagePlan& p) {
        return std::find(p.photo_ids.begin(), p.photo_ids.end(), photo_id) != p.photo_ids.end();
    });
}

// Being in the project's list or on a page is enough: a listed photograph that no page uses is
// accepted, and so is one on a page that the list lacks.
bool do_projeto(const ProjectState& estado, const std::string& photo_id) {
    const auto& caminhos = estado.photo_paths;
    return std::find(caminhos.begin(), caminhos.end(), photo_id) != caminhos.end() ||
           nas_paginas(estado, photo_id);
}

}  // namespace

ConfigCampos definir_modo(ConfigCampos config, Modo modo) {
    config.modo = modo;
    // Both switches are overwritten, whatever they held: a proof whose codes had been turned off
    // shows them again after this call, even when the mode was already proof.
    config.marca_dagua = config.mostrar_codigos = modo == Modo::prova;
    return config;
}

ProjectState definir_modo(const ProjectState& estado, Modo modo) {
    ProjectState novo =
        com_config(estado, [&](ConfigCampos c) { return definir_modo(std::move(c), modo); });
    novo.plan.mode = modo;
    // The kept plan is retagged too, so bringing it back does not bring back the mode it was
    // composed in.
    if (novo.previous_plan) novo.previous_plan->mode = modo;
    return novo;
}

ConfigCampos definir_estilo_capa(ConfigCampos config, EstiloCapa estilo) {
    config.estilo_capa = estilo;
    return config;
}

ProjectState definir_estilo_capa(const ProjectState& estado, EstiloCapa estilo) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_estilo_capa(std::move(c), estilo); });
}

ConfigCampos definir_aparencia(ConfigCampos config, FundoPaginas fundo, bool sombra) {
    config.fundo_paginas = fundo;
    config.sombra_fotos = sombra;
    return config;
}

ProjectState definir_aparencia(const ProjectState& estado, FundoPaginas fundo, bool sombra) {
    return com_config(
        estado, [&](ConfigCampos c) { return definir_aparencia(std::move(c), fundo, sombra); });
}

// The first four fields are overwritten even by an empty text, so a caller changing one of them
// must pass the current values of the others. For the optional three, no value keeps the stored
// text, while a blank one clears it.
ConfigCampos definir_identidade(ConfigCampos config, const IdentidadeDaCapa& identidade) {
    config.titulo = aparado(identidade.titulo);
    config.estudio = aparado(identidade.estudio);
    config.site = aparado(identidade.site);
    config.logo = aparado(identidade.logo);
    if (identidade.subtitulo) config.subtitulo = aparado(*identidade.subtitulo);
    if (identidade.chamada) config.chamada = aparado(*identidade.chamada);
    if (identidade.nota) config.nota_capa = aparado(*identidade.nota);
    return config;
}

ProjectState definir_identidade(const ProjectState& estado, const IdentidadeDaCapa& identidade) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_identidade(std::move(c), identidade); });
}

ProjectState trocar_foto_da_capa(const ProjectState& estado, int posicao,
                                 const std::string& photo_id) {
    std::vector<std::string> capa = estado.plan.cover_photo_ids;
    if (posicao < 0 || posicao >= static_cast<int>(capa.size()))
        throw Erro(CodigoErro::valor_invalido, "Posição de capa inválida.");
    if (!nas_paginas(estado, photo_id))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    // The position being replaced is skipped, so choosing the photograph already there is accepted
    // and changes nothing. With a cover of a, b, c and position 1, b passes and c is refused,
    // which keeps a photograph from appearing twice.
    for (int i = 0; i < static_cast<int>(capa.size()); ++i)
        if (i != posicao && capa[static_cast<std::size_t>(i)] == photo_id)
            throw Erro(CodigoErro::valor_invalido, "Essa fotografia já está na capa.");
    capa[static_cast<std::size_t>(posicao)] = photo_id;
    // The configuration takes its copy of the list here, before the list is moved into the plan
    // below; the other order would leave nothing dependable to copy.
    ProjectState novo = com_config(estado, [&](ConfigCampos c) {
        c.cover_ids = capa;
        return c;
    });
    novo.plan.cover_photo_ids = std::move(capa);
    return novo;
}

ProjectState escolher_foto_classica(const ProjectState& estado, const std::string& photo_id) {
    if (!do_projeto(estado, photo_id))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    return com_config(estado, [&](ConfigCampos c) {
        c.foto_capa_id = photo_id;
        c.capa_foco_x = 0.5;
        c.capa_foco_y = 0.5;
        c.capa_zoom = 1.0;
        c.capa_enquadramento = std::string(MODO_AUTOMATICO);
        return c;
    });
}

ProjectState definir_recorte_classico(const ProjectState& estado, const ClassicCrop& recorte,
                                      const std::optional<std::string>& photo_id) {
    if (recorte.mode != MODO_MANUAL && recorte.mode != MODO_AUTOMATICO)
        throw Erro(CodigoErro::valor_invalido, "Enquadramento da capa inválido.");
    // No value means the photograph chosen before, and that one is checked for belonging as well.
    // An empty text counts as a value: it skips the check and clears the chosen photograph.
    const std::string foto = photo_id ? *photo_id : estado.config.foto_capa_id;
    if (!foto.empty() && !do_projeto(estado, foto))
        throw Erro(CodigoErro::valor_invalido, "A fotografia exibida não pertence a este projeto.");
    // The configuration clamps the focus and the zoom to their ranges.
    return com_config(estado, [&](ConfigCampos c) {
        c.foto_capa_id = foto;
        c.capa_foco_x = recorte.focus_x;
        c.capa_foco_y = recorte.focus_y;
        c.capa_zoom = recorte.zoom;
        c.capa_enquadramento = recorte.mode;
        return c;
    });
}

ConfigCampos definir_opacidade_marca(ConfigCampos config, double opacidade) {
    // std::clamp would let a not-a-number through, since its comparisons are all false. Infinities
    // are refused here too, not held to the nearest limit.
    if (!std::isfinite(opacidade))
        throw Erro(CodigoErro::valor_invalido, "Opacidade da marca d'água inválida.");
    // So 1.4 is stored as 1.0 and -0.2 as 0.0, which means no watermark.
    config.marca_opacidade = std::clamp(opacidade, 0.0, 1.0);
    return config;
}

ProjectState definir_opacidade_marca(const ProjectState& estado, double opacidade) {
    return com_config(
        estado, [&](ConfigCampos c) { return definir_opacidade_marca(std::move(c), opacidade); });
}

ConfigCampos definir_qualidade(ConfigCampos config, NivelQualidade qualidade) {
    config.qualidade = qualidade;
    return config;
}

ProjectState definir_qualidade(const ProjectState& estado, NivelQualidade qualidade) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_qualidade(std::move(c), qualidade); });
}

ConfigCampos definir_sangria(ConfigCampos config, double milimetros) {
    if (!std::isfinite(milimetros)) throw Erro(CodigoErro::valor_invalido, "Sangria inválida.");
    // A finite excess is held, not refused: 8 becomes 5 and -1 becomes 0. An infinite value has
    // already been refused above.
    config.sangria_mm = std::clamp(milimetros, 0.0, SANGRIA_MAXIMA_MM);
    return config;
}

ProjectState definir_sangria(const ProjectState& estado, double milimetros) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_sangria(std::move(c), milimetros); });
}

ConfigCampos incluir_subpastas(ConfigCampos config, bool incluir) {
    config.recursivo = incluir;
    return config;
}

ProjectState incluir_subpastas(const ProjectState& estado, bool incluir) {
    return com_config(estado,
                      [&](ConfigCampos c) { return incluir_subpastas(std::move(c), incluir); });
}

ConfigCampos definir_fotos_por_pagina(ConfigCampos config, int por_pagina) {
    // Zero or less becomes 1, so a page holds at least one photograph; 60 becomes 48.
    config.por_pagina = std::clamp(por_pagina, 1, FOTOS_POR_PAGINA_MAXIMO);
    return config;
}

ProjectState definir_fotos_por_pagina(const ProjectState& estado, int por_pagina) {
    return com_config(
        estado, [&](ConfigCampos c) { return definir_fotos_por_pagina(std::move(c), por_pagina); });
}

// The path is stored exactly as given, spaces included; com_padroes trims it and replaces a blank
// one with a default.
ConfigCampos definir_saida(ConfigCampos config, const std::string& caminho) {
    config.saida = caminho;
    return config;
}

ProjectState definir_saida(const ProjectState& estado, const std::string& caminho) {
    return com_config(estado, [&](ConfigCampos c) { return definir_saida(std::move(c), caminho); });
}

// ---- marks and the client's choice ----

ProjectState marcar_fotos(const ProjectState& estado, const std::vector<std::string>& ids,
                          const Marcacao& marcacao) {
    // Membership here means the project's list alone: a photograph found on a page but missing
    // from the list is refused, unlike for the classic cover. The whole request is checked before
    // any mark is set, so one foreign id refuses them all.
    const std::set<std::string> do_projeto(estado.photo_paths.begin(), estado.photo_paths.end());
    if (ids.empty() || !std::all_of(ids.begin(), ids.end(),
                                    [&](const std::string& id) { return do_projeto.contains(id); }))
        throw Erro(CodigoErro::valor_invalido,
                   "A fotografia escolhida não pertence a este projeto.");
    ProjectState novo = estado;
    novo.marcas = marcar(estado.marcas, ids, marcacao);
    return novo;
}

ProjectState definir_escolhidas_do_cliente(const ProjectState& estado,
                                           const std::vector<std::string>& ids) {
    const std::set<std::string> pedidas(ids.begin(), ids.end());
    ProjectState novo = estado;
    novo.escolhidas_do_cliente.clear();
    // Walking the project's list, not the request, gives the project's order and drops repeats and
    // foreign ids from the request. For a project of a, b, c, the request c, x, a, c gives a, c.
    // The earlier choice is replaced, so an empty request clears it.
    for (const std::string& caminho : estado.photo_paths)
        if (pedidas.contains(caminho)) novo.escolhidas_do_cliente.push_back(caminho);
    return novo;
}

ProjectState com_marcas_do_catalogo(const ProjectState& estado, const std::vector<PhotoInfo>& fotos,
                                    const std::vector<std::string>& ja_conhecidas) {
    // These must be the photographs known before the new measurement; an id listed here is skipped
    // even if it has no marks, so one the photographer left unmarked stays so.
    const std::set<std::string> conhecidas(ja_conhecidas.begin(), ja_conhecidas.end());
    ProjectState novo = estado;
    for (const PhotoInfo& foto : fotos) {
        if (conhecidas.contains(foto.id)) continue;
        // Empty catalogue marks write no entry, and an entry already held under that id stays.
        if (const MarcasFoto m = marcas_do_catalogo(foto); !m.vazia()) novo.marcas[foto.id] = m;
    }
    return novo;
}

}  // namespace orvela
