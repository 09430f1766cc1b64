/*
 * Finds the layouts one inner page of a plan may take and moves the page from one to the next. The
 * page is located by its number and its surroundings are read; templates of the catalogue are then
 * filtered against both, turned into states (template plus photograph order) and sorted by
 * editorial key, hash and arrangement. Cycling looks up the page's present state in that list and
 * takes the following one. No state is kept between calls: the list is rebuilt each time from the
 * plan, the ratios and the fitting mode, so the same inputs must give the same order for the cycle
 * to close.
 */
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/ciclo_paginas_interno.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/resumos.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/plano/templates_interno.hpp"

namespace orvela {

namespace {

const char* const SEM_ALTERNATIVAS_NA_CAPA = "A capa não possui alternativas de diagramação.";

// Turns a page number into its index in `plan.pages`; the two need not agree, so the list is
// searched. The cover is refused both by number 0 and by role, whichever number it carries.
std::size_t localizar_pagina(const BookPlan& plan, int page_number) {
    if (page_number == 0) throw Erro(CodigoErro::sem_alternativa, SEM_ALTERNATIVAS_NA_CAPA);
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
        if (plan.pages[i].number != page_number) continue;
        if (plan.pages[i].role == PapelPagina::capa)
            throw Erro(CodigoErro::sem_alternativa, SEM_ALTERNATIVAS_NA_CAPA);
        return i;
    }
    throw Erro(CodigoErro::pagina_inexistente,
               "Página " + std::to_string(page_number) + " não encontrada no plano.");
}

// The result is null for a template id the catalogue lookup does not find, so callers test it
// before use.
const Template* template_da_pagina(const BookPlan& plan, std::size_t i) {
    return buscar_template(plan.pages[i].template_id);
}

// A page whose template is unknown counts as not dense, and therefore ends a dense run.
bool pagina_densa(const BookPlan& plan, std::size_t i) {
    const Template* t = template_da_pagina(plan, i);
    return t && t->density_class() == "dense";
}

// What compativel and chave_editorial take from the surroundings. A rule that reads something new
// about the neighbours needs it here and in the text of vizinhanca_da_pagina, or pages with
// different states would share the same text.
struct Vizinhanca {
    std::optional<std::string> anterior, seguinte;  // template ids of the neighbours
    int densas_antes = 0, densas_depois = 0;        // dense runs touching the page
    std::optional<std::string> densidade_dominante;
};

Vizinhanca ler_vizinhanca(const BookPlan& plan, std::size_t i) {
    Vizinhanca v;
    std::vector<std::string> densidades;
    if (i > 0) {
        v.anterior = plan.pages[i - 1].template_id;
        if (const Template* t = template_da_pagina(plan, i - 1))
            densidades.push_back(t->density_class());
        // Walks outwards until the first page that is not dense. With pages dense, dense, this
        // one, dense, light, the counts come out as 2 before and 1 after.
        for (std::size_t k = i; k > 0 && pagina_densa(plan, k - 1); --k) ++v.densas_antes;
    }
    if (i + 1 < plan.pages.size()) {
        v.seguinte = plan.pages[i + 1].template_id;
        if (const Template* t = template_da_pagina(plan, i + 1))
            densidades.push_back(t->density_class());
        for (std::size_t k = i + 1; k < plan.pages.size() && pagina_densa(plan, k); ++k)
            ++v.densas_depois;
    }
    // most frequent neighbour density; a tie goes to the alphabetically first
    std::sort(densidades.begin(), densidades.end());
    long melhor = 0;
    for (const std::string& d : densidades) {
        const long n = std::count(densidades.begin(), densidades.end(), d);
        // The strict comparison keeps the earlier of equal counts, which together with the sort
        // settles ties. With at most two neighbours, differing densities always tie at 1.
        if (n > melhor) {
            melhor = n;
            v.densidade_dominante = d;
        }
    }
    return v;
}

// A template passes only with exactly one slot per photograph and an orientation it accepts. The
// page's own current template is not excluded, so the present state can appear in the list and be
// found again.
bool compativel(const Template& t, const PagePlan& pagina, const std::string& orientacao,
                const Vizinhanca& v) {
    if (t.slots().size() != pagina.photo_ids.size()) return false;
    if (!t.orientations().contains(orientacao)) return false;
    // An absent neighbour is an empty optional, which never equals an id, so the ends of the book
    // exclude nothing here.
    if (t.id() == v.anterior || t.id() == v.seguinte) return false;
    // At most two dense pages may touch: one dense neighbour gives 1 + 1 + 0 = 2 and passes, one
    // on each side gives 3 and fails. The page's current density plays no part.
    if (t.density_class() == "dense" && v.densas_antes + 1 + v.densas_depois > 2) return false;
    return true;
}

// Lowest framing cost among the distinct orderings; equal costs to the smaller hash.
PagePlan melhor_ordem(const Template& t, const PagePlan& pagina, std::int64_t seed,
                      const ProporcoesFotos& proporcoes) {
    std::vector<std::string> ordem = pagina.photo_ids;
    // next_permutation visits every ordering only when it starts from the sorted one; it also
    // skips repeats when an id occurs twice. The work grows as a factorial: 4 different
    // photographs mean 24 orderings, each costed and hashed.
    std::sort(ordem.begin(), ordem.end());
    std::optional<PagePlan> melhor;
    double melhor_custo = 0.0;
    std::string melhor_hash;
    do {
        PagePlan estado{.number = pagina.number,
                        .template_id = t.id(),
                        .photo_ids = ordem,
                        .role = pagina.role};
        const double custo = custo_enquadramento(t, ordem, proporcoes);
        // Hashed before `estado` is moved into `melhor` below.
        std::string hash = hash_estavel(seed, estado);
        if (!melhor || custo < melhor_custo || (custo == melhor_custo && hash < melhor_hash)) {
            melhor = std::move(estado);
            melhor_custo = custo;
            melhor_hash = std::move(hash);
        }
    } while (std::next_permutation(ordem.begin(), ordem.end()));
    // The loop body runs at least once, even without photographs, so there is always a value here.
    return *melhor;
}

// Smaller first: opening and ending pages put the greater hierarchy first; other
// pages put last the layouts that would repeat the surrounding density.
std::tuple<double, int> chave_editorial(const Template& t, const PagePlan& pagina,
                                        const Vizinhanca& v) {
    // The weight is negated because the sort is ascending: weights 0.8 and 0.3 become -0.8 and
    // -0.3, putting 0.8 first.
    if (pagina.role == PapelPagina::abertura || pagina.role == PapelPagina::fechamento)
        return {-t.hierarchy_weight(), 0};
    const bool narrativa =
        pagina.role == PapelPagina::sequencia || pagina.role == PapelPagina::narrativa;
    // False when no neighbour has a known density, since an empty optional equals no text. Roles
    // outside these two get the same key for every template, leaving their order to the hash.
    const bool repete = narrativa && v.densidade_dominante == t.density_class();
    return {0.0, repete ? 1 : 0};
}

}  // namespace

std::string orientacao_da_pagina(const std::vector<std::string>& photo_ids,
                                 const ProporcoesFotos& proporcoes) {
    std::vector<std::string> orientacoes;
    for (const std::string& id : photo_ids) {
        const auto it = proporcoes.find(id);
        if (it == proporcoes.end())
            throw Erro(CodigoErro::valor_invalido, "Proporção ausente para a foto: " + id);
        const double r = it->second;
        // Zero, negative, infinite and NaN ratios stop here. alternativas_da_pagina calls this
        // first, so the later logarithms and `at` lookups meet only valid ratios.
        if (!std::isfinite(r) || !(r > 0.0))
            throw Erro(CodigoErro::valor_invalido, "Proporção inválida para a foto: " + id);
        orientacoes.push_back(r < 1.0 ? "portrait" : (r > 1.0 ? "landscape" : "square"));
    }
    return orientacao_do_grupo(orientacoes).value_or("mixed");
}

// The digest decides ties and the order of layouts, so changing the fields, their order, the
// separator or the digest size would reorder the cycle of existing plans.
std::string hash_estavel(std::int64_t seed, const PagePlan& estado) {
    std::string texto =
        std::to_string(seed) + "|" + std::to_string(estado.number) + "|" + estado.template_id;
    for (const std::string& id : estado.photo_ids) texto += "|" + id;
    return blake2b_hex(texto, 16);
}

// Logarithms make too wide and too narrow cost alike: a photograph of ratio 2 in a square slot
// costs |ln 2| ≈ 0.693, and so does one of ratio 0.5. A ratio equal to the slot's costs 0.
double custo_enquadramento(const Template& modelo, const std::vector<std::string>& ordem,
                           const ProporcoesFotos& proporcoes) {
    // Terms are summed smallest first, so that orderings over slots of the same shape
    // give bit-identical costs and the stable hash, not rounding, decides between them.
    std::vector<double> termos;
    for (std::size_t i = 0; i < ordem.size() && i < modelo.slots().size(); ++i) {
        const Rect& r = modelo.slots()[i].rect;
        termos.push_back(
            std::abs(std::log(proporcoes.at(ordem[i])) - std::log(r.width() / r.height())));
    }
    std::sort(termos.begin(), termos.end());
    double soma = 0.0;
    for (double t : termos) soma += t;
    return soma;
}

namespace {

std::vector<double> proporcoes_da_ordem(const std::vector<std::string>& ids,
                                        const ProporcoesFotos& proporcoes) {
    std::vector<double> razoes;
    for (const std::string& id : ids) razoes.push_back(proporcoes.at(id));
    return razoes;
}

// Entry n of the result is `ids[ordem[n]]`: ids a, b, c with order 2, 0, 1 give c, a, b.
std::vector<std::string> reordenar(const std::vector<std::string>& ids,
                                   const std::vector<std::size_t>& ordem) {
    std::vector<std::string> saida;
    for (const std::size_t k : ordem) saida.push_back(ids[k]);
    return saida;
}

// The page as it is drawn: a fitted page's photographs in the order its arrangement
// shows them.
PagePlan como_desenhada(const PagePlan& pagina, const ProporcoesFotos& proporcoes,
                        const AjusteDoLivro& ajuste) {
    // Outside fitted mode, or when the template is unknown or its slots do not match the
    // photographs, the stored order is returned as it stands.
    const Template* t = buscar_template(pagina.template_id);
    if (ajuste.modo != ModoDiagramacao::ajustada || !t ||
        t->slots().size() != pagina.photo_ids.size())
        return pagina;
    PagePlan desenhada = pagina;
    // Different stored orders can be drawn the same way, while the states list the drawn order.
    // Without this step ciclar_pagina could fail to recognise the current arrangement.
    desenhada.photo_ids = reordenar(
        pagina.photo_ids,
        ajustar_pagina(*t, proporcoes_da_ordem(pagina.photo_ids, proporcoes), ajuste.area).ordem);
    return desenhada;
}

}  // namespace

std::vector<PagePlan> alternativas_da_pagina(const BookPlan& plan, int page_number,
                                             const ProporcoesFotos& aspect_ratios,
                                             const AjusteDoLivro& ajuste) {
    const std::size_t i = localizar_pagina(plan, page_number);
    const PagePlan& pagina = plan.pages[i];
    const std::string orientacao = orientacao_da_pagina(pagina.photo_ids, aspect_ratios);
    const Vizinhanca v = ler_vizinhanca(plan, i);

    // A fitted layout's arrangements follow one another, best first, where the
    // layout's first state falls.
    struct Candidato {
        std::tuple<double, int> chave;
        // Taken from the layout's first state and shared by all its arrangements, which keeps them
        // side by side; `arranjo` then orders them.
        std::string hash;
        std::size_t arranjo = 0;
        PagePlan estado;
    };
    std::vector<Candidato> candidatos;
    // Drops states that read the same once ids replace positions: with the id a twice, orders 0, 1
    // and 1, 0 both give a, a.
    std::set<std::pair<std::string, std::vector<std::string>>> vistos;
    for (const Template& t : catalog()) {
        if (!compativel(t, pagina, orientacao, v)) continue;
        std::vector<PagePlan> estados;
        if (ajuste.modo == ModoDiagramacao::ajustada) {
            // from the ids in sorted order, so that the list is the same whichever
            // state the page is in
            std::vector<std::string> ids = pagina.photo_ids;
            std::sort(ids.begin(), ids.end());
            for (const auto& ordem :
                 arranjos_da_pagina(t, proporcoes_da_ordem(ids, aspect_ratios), ajuste.area))
                estados.push_back(PagePlan{.number = pagina.number,
                                           .template_id = t.id(),
                                           .photo_ids = reordenar(ids, ordem),
                                           .role = pagina.role});
        } else {
            estados.push_back(melhor_ordem(t, pagina, plan.seed, aspect_ratios));
        }
        if (estados.empty()) continue;
        // Must precede the loop, which moves the states out one by one.
        const std::string hash = hash_estavel(plan.seed, estados.front());
        for (std::size_t k = 0; k < estados.size(); ++k) {
            if (!vistos.emplace(estados[k].template_id, estados[k].photo_ids).second) continue;
            candidatos.push_back({chave_editorial(t, pagina, v), hash, k, std::move(estados[k])});
        }
    }
    std::sort(candidatos.begin(), candidatos.end(), [](const Candidato& a, const Candidato& b) {
        // With equal keys, a layout hashed "1f" with three arrangements and one hashed "a3" with
        // two come out as 1f/0, 1f/1, 1f/2, a3/0, a3/1.
        return std::tie(a.chave, a.hash, a.arranjo) < std::tie(b.chave, b.hash, b.arranjo);
    });
    std::vector<PagePlan> estados;
    for (Candidato& c : candidatos) estados.push_back(std::move(c.estado));
    return estados;
}

// A missing value is written "-": a page with nothing before it, followed by a single dense page
// using template t2, gives "-|t2|0|1|dense". It fails for the same pages as localizar_pagina.
std::string vizinhanca_da_pagina(const BookPlan& plan, int page_number) {
    const Vizinhanca v = ler_vizinhanca(plan, localizar_pagina(plan, page_number));
    return v.anterior.value_or("-") + "|" + v.seguinte.value_or("-") + "|" +
           std::to_string(v.densas_antes) + "|" + std::to_string(v.densas_depois) + "|" +
           v.densidade_dominante.value_or("-");
}

// Builds the full list to answer, so it costs about as much as cycling and raises the same errors.
bool tem_alternativa(const BookPlan& plan, int page_number, const ProporcoesFotos& aspect_ratios,
                     const AjusteDoLivro& ajuste) {
    std::set<std::pair<std::string, std::vector<std::string>>> distintos;
    for (const PagePlan& e : alternativas_da_pagina(plan, page_number, aspect_ratios, ajuste))
        distintos.emplace(e.template_id, e.photo_ids);
    return distintos.size() >= 2;
}

BookPlan ciclar_pagina(const BookPlan& plan, int page_number, const ProporcoesFotos& aspect_ratios,
                       const AjusteDoLivro& ajuste) {
    const std::size_t i = localizar_pagina(plan, page_number);
    const std::vector<PagePlan> estados =
        alternativas_da_pagina(plan, page_number, aspect_ratios, ajuste);
    if (estados.empty()) return plan;
    // Whole page plans are compared, which works because the states carry over the page's number
    // and role.
    const auto atual = std::find(estados.begin(), estados.end(),
                                 como_desenhada(plan.pages[i], aspect_ratios, ajuste));
    // From the last of 3 states, (2 + 1) % 3 = 0 returns to the first. A page not in the list, for
    // example one in catalogue slots whose photographs are not in the order melhor_ordem picks,
    // starts at the first state.
    const PagePlan& proximo = atual == estados.end()
                                  ? estados.front()
                                  : estados[(atual - estados.begin() + 1) % estados.size()];
    BookPlan novo = plan;
    novo.pages[i] = proximo;
    return novo;
}

}  // namespace orvela
