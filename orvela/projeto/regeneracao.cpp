/*
 * Derives new project states from an existing one: the same photographs laid out again under the
 * next seed, a photobook of the client's choices, or a step back to the earlier plan. Each of
 * these returns a new ProjectState and leaves its input untouched. The two that compose store the
 * current plan as previous_plan, and undo_regeneration consumes it, so one step back is kept. A
 * separate summary measures a state against the analysed photographs, counting layouts, preserved
 * order, failures and warnings.
 */
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/projeto/regeneracao_interno.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/compositor.hpp"

namespace orvela {

namespace {

// A ProjectConfig is changed by copying its fields and building another, so the constructor's
// checks and clamps run again on the copy.
ProjectConfig com_semente(const ProjectConfig& config, std::int64_t semente) {
    ConfigCampos campos = config;
    campos.semente = semente;
    return ProjectConfig(std::move(campos));
}

// numerador / denominador × 100, rounded to one decimal place with a half going to
// the even neighbour, computed exactly on whole numbers.
double percentual_uma_casa(std::int64_t numerador, std::int64_t denominador) {
    // Works in tenths of a percent: 2 of 3 gives 2000 / 3 = 666 with remainder 2, and since 4 > 3
    // it becomes 667, or 66.7. On a tie only an odd quotient goes up: 3 of 16 gives 187 remainder
    // 8 and ends at 18.8, while 1 of 16 gives 62 remainder 8 and stays at 6.2. The denominator
    // must be positive.
    const std::int64_t decimos = numerador * 1000;
    std::int64_t quociente = decimos / denominador;
    const std::int64_t resto = decimos % denominador;
    if (2 * resto > denominador || (2 * resto == denominador && quociente % 2 != 0)) ++quociente;
    return static_cast<double>(quociente) / 10.0;
}

}  // namespace

std::int64_t proxima_semente(std::int64_t seed) {
    // Unsigned arithmetic wraps the largest seed to the smallest instead of
    // overflowing.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) + 1U);
}

// Length of the longest strictly increasing subsequence, in O(n log n). caudas[k] holds the
// smallest value that can end a subsequence of length k + 1, so it stays sorted for the binary
// search. For 0, 2, 1, 3 it goes 0; 0 2; 0 1; 0 1 3, giving 3. Its contents need not be a real
// subsequence; only its size is meaningful.
int maior_subsequencia_crescente(const std::vector<int>& values) {
    std::vector<int> caudas;
    for (const int valor : values) {
        // lower_bound finds the first tail not less than the value, so a repeated value replaces
        // its equal and never lengthens the result.
        const auto it = std::lower_bound(caudas.begin(), caudas.end(), valor);
        if (it == caudas.end())
            caudas.push_back(valor);
        else
            *it = valor;
    }
    return static_cast<int>(caudas.size());
}

ProjectState regenerate(const ProjectState& state, const std::vector<PhotoInfo>& photos,
                        const Compor& compor) {
    // The next seed comes from the plan, not from the configuration, and is written into the new
    // configuration so that it names the seed used for composing.
    const std::int64_t semente = proxima_semente(state.plan.seed);
    ProjectConfig config = com_semente(state.config, semente);
    // Photographs the project holds and its plan leaves out were taken out of the
    // book by the photographer: another layout leaves them out too. Photographs
    // new to the project come in.
    std::set<std::string> nas_paginas;
    for (const PagePlan& pagina : state.plan.pages)
        nas_paginas.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    const std::set<std::string> do_projeto(state.photo_paths.begin(), state.photo_paths.end());
    std::vector<PhotoInfo> no_livro;
    for (const PhotoInfo& foto : photos)
        if (nas_paginas.contains(foto.id) || !do_projeto.contains(foto.id))
            no_livro.push_back(foto);
    // An empty compor falls back to compose; both receive the photographs in the order of
    // `photos`.
    BookPlan plano = compor ? compor(no_livro, config.modo, semente, config.cover_ids)
                            : compose(no_livro, config.modo, semente, config.cover_ids);
    return ProjectState{
        .config = std::move(config),
        .plan = std::move(plano),
        .photo_paths = state.photo_paths,
        .cache_keys = state.cache_keys,
        .previous_plan = state.plan,
        .marcas = state.marcas,
        .escolhidas_do_cliente = state.escolhidas_do_cliente,
    };
}

ProjectState livro_das_escolhidas(const ProjectState& state, const std::vector<PhotoInfo>& photos,
                                  const std::vector<std::string>& codigos, const Compor& compor) {
    // The client's codes are matched against labels, while plans and covers use ids, so both sets
    // are needed. Codes that match nothing are ignored unless none matches, and the book follows
    // the order of `photos`, not that of the codes.
    const std::set<std::string> pedidos(codigos.begin(), codigos.end());
    std::vector<PhotoInfo> escolhidas;
    std::set<std::string> ids;
    for (const PhotoInfo& foto : photos) {
        if (!pedidos.contains(foto.label)) continue;
        escolhidas.push_back(foto);
        ids.insert(foto.id);
    }
    if (escolhidas.empty())
        throw Erro(CodigoErro::valor_invalido,
                   "Nenhuma das fotos escolhidas pelo cliente está nesta sessão.");
    ConfigCampos campos = state.config;
    campos.modo = Modo::fotolivro;
    campos.marca_dagua = campos.mostrar_codigos = false;
    std::erase_if(campos.cover_ids, [&](const std::string& id) { return !ids.contains(id); });
    // Focus, zoom and framing were set for the cover photograph being dropped, so they return to
    // the project defaults together with it.
    if (!campos.foto_capa_id.empty() && !ids.contains(campos.foto_capa_id)) {
        const ConfigCampos padrao = ProjectConfig::campos_padrao();
        campos.foto_capa_id.clear();
        campos.capa_foco_x = padrao.capa_foco_x;
        campos.capa_foco_y = padrao.capa_foco_y;
        campos.capa_zoom = padrao.capa_zoom;
        campos.capa_enquadramento = padrao.capa_enquadramento;
    }
    ProjectConfig config(std::move(campos));
    // The current plan's seed is kept here, unlike in regenerate.
    const std::int64_t semente = state.plan.seed;
    BookPlan plano = compor ? compor(escolhidas, Modo::fotolivro, semente, config.cover_ids)
                            : compose(escolhidas, Modo::fotolivro, semente, config.cover_ids);
    // Photo ids in a plan must be entries of photo_paths, so new photographs are appended after
    // the existing ones. Those not chosen are added too: being in the project but on no page, they
    // stay out of a later regenerate.
    std::vector<std::string> caminhos = state.photo_paths;
    const std::set<std::string> conhecidos(caminhos.begin(), caminhos.end());
    for (const PhotoInfo& foto : photos)
        if (!conhecidos.contains(foto.id)) caminhos.push_back(foto.id);
    return ProjectState{
        .config = std::move(config),
        .plan = std::move(plano),
        .photo_paths = std::move(caminhos),
        .cache_keys = state.cache_keys,
        .previous_plan = state.plan,
        .marcas = state.marcas,
        .escolhidas_do_cliente = state.escolhidas_do_cliente,
    };
}

// Brings back the stored plan and sets the configuration's seed to match it; the other
// configuration fields stay as they are. previous_plan ends empty, so a second undo in a row
// throws.
ProjectState undo_regeneration(const ProjectState& state) {
    if (!state.previous_plan)
        throw Erro(CodigoErro::valor_invalido, "Não há uma regeneração para desfazer.");
    return ProjectState{
        .config = com_semente(state.config, state.previous_plan->seed),
        .plan = *state.previous_plan,
        .photo_paths = state.photo_paths,
        .cache_keys = state.cache_keys,
        .previous_plan = std::nullopt,
        .marcas = state.marcas,
        .escolhidas_do_cliente = state.escolhidas_do_cliente,
    };
}

DiagnosticSummary diagnostic_summary(const ProjectState& state,
                                     const std::vector<PhotoInfo>& photos,
                                     const std::vector<Falha>& failures) {
    DiagnosticSummary resumo;
    resumo.distribution = {{1, 0}, {2, 0}, {4, 0}};
    for (const PagePlan& pagina : state.plan.pages) {
        // Only pages with 1, 2 or 4 photographs are counted; other sizes are skipped rather than
        // given an entry.
        const auto it = resumo.distribution.find(static_cast<int>(pagina.photo_ids.size()));
        if (it != resumo.distribution.end()) ++it->second;
    }

    // An id given twice keeps its later position.
    std::unordered_map<std::string, int> posicao_na_origem;
    for (std::size_t i = 0; i < photos.size(); ++i)
        posicao_na_origem[photos[i].id] = static_cast<int>(i);
    std::vector<int> posicoes_planejadas;
    for (const PagePlan& pagina : state.plan.pages)
        for (const std::string& id : pagina.photo_ids)
            if (const auto it = posicao_na_origem.find(id); it != posicao_na_origem.end())
                posicoes_planejadas.push_back(it->second);
    // The smaller count is the most the increasing run can reach, which keeps the result within
    // 100. With four photographs and pages holding the second, first and fourth, positions 1, 0, 3
    // give a run of 2 over min(4, 3), or 66.7. The floor of 1 avoids dividing by zero when nothing
    // is placed, giving 0.0.
    const std::int64_t denominador = std::max<std::int64_t>(
        1, std::min<std::int64_t>(static_cast<std::int64_t>(photos.size()),
                                  static_cast<std::int64_t>(posicoes_planejadas.size())));
    resumo.preserved_order_percent =
        percentual_uma_casa(maior_subsequencia_crescente(posicoes_planejadas), denominador);

    resumo.missing_paths = state.missing_paths();
    // A set, so a path that is both missing and reported as a failure under the same name counts
    // once.
    std::set<std::string> falhas(resumo.missing_paths.begin(), resumo.missing_paths.end());
    for (const auto& [nome, mensagem] : failures) falhas.insert(nome);
    resumo.failed_count = static_cast<int>(falhas.size());

    const auto baixa_qualidade =
        std::count_if(photos.begin(), photos.end(),
                      [](const PhotoInfo& p) { return p.quality < LOW_QUALITY_THRESHOLD; });
    if (baixa_qualidade > 0)
        resumo.warnings.push_back(std::to_string(baixa_qualidade) +
                                  " foto(s) com baixa qualidade; elas continuam no álbum.");
    if (!resumo.missing_paths.empty())
        resumo.warnings.push_back(std::to_string(resumo.missing_paths.size()) +
                                  " foto(s) de origem ausente(s); o projeto foi mantido intacto.");
    if (state.plan.pages.size() > static_cast<std::size_t>(LONG_ALBUM_PAGE_LIMIT))
        resumo.warnings.push_back(
            "Álbum muito longo; considere dividir a seleção em volumes menores.");

    resumo.valid_count = static_cast<int>(photos.size());
    resumo.page_count = static_cast<int>(state.plan.pages.size());
    return resumo;
}

}  // namespace orvela
