/*
 * Composes a whole book plan from a session's photographs and checks any plan against them.
 * Photographs are sorted, grouped into beats and cut around panoramas; each run then goes to a
 * recursive step that draws one weighted layout or halves the run. A shared state carries the
 * pages, the generator, the recent layouts and the dense-page count forward, so pages must be laid
 * in book order. The cover is picked from the same photographs by score, without chance, and the
 * finished plan is validated before it is returned. The layout filter, weight and panorama cut
 * also serve the editing of existing plans.
 */
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/compositor_interno.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/plano/narrativa_interno.hpp"
#include "orvela/plano/pesos_capa.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/plano/templates_interno.hpp"

namespace orvela {

namespace {

bool ids_unicos(const std::vector<PhotoInfo>& fotos) {
    std::set<std::string> vistos;
    for (const PhotoInfo& f : fotos)
        if (!vistos.insert(f.id).second) return false;
    return true;
}

// Sorted into session order; shared ids are an input error.
std::vector<PhotoInfo> ordenar_unicas(const std::vector<PhotoInfo>& photos) {
    std::vector<PhotoInfo> fotos = ordenar_por_sessao(photos);
    // Ids are the key of every later lookup, and mapear would silently keep only the first of two
    // equal ones, so repeats stop here.
    if (!ids_unicos(fotos)) throw Erro(CodigoErro::valor_invalido, "Há fotos repetidas na sessão.");
    return fotos;
}

using MapaFotos = std::unordered_map<std::string, const PhotoInfo*>;

// The map holds pointers into `fotos`: the vector must outlive it and must not be resized or
// reordered meanwhile. When an id repeats, emplace keeps the first photograph.
MapaFotos mapear(const std::vector<PhotoInfo>& fotos) {
    MapaFotos mapa;
    for (const PhotoInfo& f : fotos) mapa.emplace(f.id, &f);
    return mapa;
}

// The common orientation of the photographs, or "mixed". Every id must be in the map.
std::string orientacao_das_ids(const std::vector<std::string>& ids, const MapaFotos& mapa) {
    std::vector<std::string> orientacoes;
    // at() throws on an id that is not in the map, which is why validate_plan checks the ids
    // before it asks for an orientation.
    for (const std::string& id : ids) orientacoes.push_back(orientacao_da_foto(*mapa.at(id)));
    return orientacao_do_grupo(orientacoes).value_or("mixed");
}

// round(a / b) with halves to the even neighbour, for a >= 0 and b > 0, exactly.
long long dividir_arredondando_par(long long a, long long b) {
    const long long q = a / b;
    // Comparing twice the remainder with b finds the half without floating point. 5 / 2 has q = 2
    // and resto2 = 2, a tie on an even q, so 2; 7 / 2 ties on q = 3 and goes up to 4.
    const long long resto2 = 2 * (a % b);
    if (resto2 > b || (resto2 == b && q % 2 != 0)) return q + 1;
    return q;
}

// The pages laid so far and what the next layout choice depends on.
struct Diagramacao {
    // Only a reference: the map, and the photographs it points to, must outlive this state.
    const MapaFotos& mapa;
    std::mt19937_64 gerador;  // one draw per page, in page order
    std::vector<PagePlan> paginas;
    std::vector<std::string> recentes;  // last three template ids, most recent first
    // Length of the run of dense pages that ends at the last page laid; any other page sets it
    // back to 0.
    int densas_seguidas = 0;
};

// Layouts for the photographs: as many slots as photographs, the photographs'
// orientation accepted, not the previous page's layout, not a third dense page in
// a row.
std::vector<const Template*> candidatos(const std::vector<std::string>& ids, const Diagramacao& d) {
    // Before the first page `recentes` is empty, so no layout is excluded as a repeat.
    const std::optional<std::string> anterior =
        d.recentes.empty() ? std::nullopt : std::optional(d.recentes.front());
    return modelos_aceitos(orientacao_das_ids(ids, d.mapa), ids.size(), anterior,
                           d.densas_seguidas);
}

void acrescentar_pagina(const PhotoGroup& grupo, const Template& modelo, Diagramacao& d) {
    // The size is read before the page goes in, so the first page gets number 1.
    d.paginas.push_back(PagePlan{.number = static_cast<int>(d.paginas.size()) + 1,
                                 .template_id = modelo.id(),
                                 .photo_ids = grupo.photo_ids(),
                                 .role = grupo.role()});
    // Newest first, because candidatos reads the front as the previous page and peso_do_modelo
    // penalises by position.
    d.recentes.insert(d.recentes.begin(), modelo.id());
    if (d.recentes.size() > 3) d.recentes.pop_back();
    d.densas_seguidas = modelo.density_class() == "dense" ? d.densas_seguidas + 1 : 0;
}

// Lays consecutive photographs of one beat on one page when a layout takes them,
// else halves them (four into two and two, three into two and one, two into one
// and one) and lays each half in turn. The photographs keep their order, so every
// one keeps its place in the narrative. `beat` labels the page when it holds the
// whole beat; a part of a beat is labelled like a middle beat of its size.
void diagramar(const std::vector<std::string>& ids, const PhotoGroup* beat, Diagramacao& d) {
    // `ids` must not be empty: zero photographs would halve into zero again without end. The runs
    // from cortar_panoramas always hold at least one.
    const std::size_t n = ids.size();
    // Three photographs, or more than four, go straight to the halving below without looking for a
    // layout.
    if (n == 1 || n == 2 || n == 4) {
        const std::vector<const Template*> modelos = candidatos(ids, d);
        if (!modelos.empty()) {
            const PhotoGroup grupo = beat ? *beat : grupo_do_meio(ids);
            // The weights run parallel to `modelos`, so the index drawn from them picks the layout
            // directly. A run that ends up halved draws nothing and leaves the generator as it
            // was.
            std::vector<double> pesos;
            for (const Template* t : modelos)
                pesos.push_back(peso_do_modelo(*t, grupo, d.recentes));
            acrescentar_pagina(grupo, *modelos[sorteio_ponderado(d.gerador, pesos)], d);
            return;
        }
        // Every orientation has two single-photograph layouts and only the previous
        // page's is ever excluded, so one photograph always finds its page.
        if (n == 1) throw ErroContrato("nenhuma diagramação para uma foto");
    }
    // An odd run gives its extra photograph to the first half: 7 become 4 and 3, and that 3
    // becomes 2 and 1.
    const auto meio = ids.begin() + static_cast<std::ptrdiff_t>((n + 1) / 2);
    // The first half must be laid first: its pages update `d`, which decides what the second half
    // may use.
    diagramar({ids.begin(), meio}, nullptr, d);
    diagramar({meio, ids.end()}, nullptr, d);
}

}  // namespace

std::vector<const Template*> modelos_aceitos(const std::string& orientacao, std::size_t fotos,
                                             const std::optional<std::string>& anterior,
                                             int densas_seguidas) {
    std::vector<const Template*> aceitos;
    for (const Template& t : compatible_templates(orientacao, anterior)) {
        if (t.slots().size() != fotos) continue;
        // With two dense pages just laid, every dense layout is dropped, so the run never reaches
        // three.
        if (t.density_class() == "dense" && densas_seguidas >= 2) continue;
        // The pointer comes from the lookup by id, not from `t`, so it does not depend on how long
        // the list being looped over lives.
        aceitos.push_back(&template_por_id(t.id()));
    }
    return aceitos;
}

std::vector<std::vector<std::string>> cortar_panoramas(
    const std::vector<std::string>& ids, const std::function<bool(const std::string&)>& panorama) {
    // The last run is always the open one. For a, P, b, c with P a panorama: a fills the first
    // run, P gets a second, and a third opened after it takes b and c.
    std::vector<std::vector<std::string>> trechos(1);
    for (const std::string& id : ids) {
        if (panorama(id)) {
            // A panorama that comes first, or right after another, reuses the empty open run;
            // otherwise an empty run would be left in the result.
            if (!trechos.back().empty()) trechos.emplace_back();
            trechos.back().push_back(id);
            trechos.emplace_back();
        } else {
            trechos.back().push_back(id);
        }
    }
    // Drops the run opened after a final panorama. With no ids at all it drops the initial run, so
    // the result is empty.
    if (trechos.back().empty()) trechos.pop_back();
    return trechos;
}

bool e_panorama(double proporcao) {
    // Exact for whole-number sides: a quotient rounded to the nearest double lands
    // on 2.5 (or on the double nearest 0.4) only when it is exactly that.
    return proporcao >= 2.5 || proporcao <= 0.4;
}

bool e_panorama(const PhotoInfo& foto) {
    // 5000 by 2000 gives 2.5 and 2000 by 5000 gives 0.4; both limits count as panoramas.
    return e_panorama(static_cast<double>(foto.width) / static_cast<double>(foto.height));
}

std::string orientacao_da_foto(const PhotoInfo& foto) {
    if (foto.height > foto.width) return "portrait";
    if (foto.width > foto.height) return "landscape";
    return "square";
}

double peso_do_modelo(const Template& modelo, const PhotoGroup& grupo,
                      const std::vector<std::string>& recentes) {
    // Matching the group's density is worth 1.75 more than missing it.
    const double densidade = modelo.density_class() == grupo.density() ? 2.2 : 0.45;
    const bool extremo =
        grupo.role() == PapelPagina::abertura || grupo.role() == PapelPagina::fechamento;
    // The layout's hierarchy counts more than twice as much on an opening or closing page as on a
    // middle one.
    const double papel = modelo.hierarchy_weight() * (extremo ? 1.8 : 0.75);
    double penalidade = 0.0;
    // The penalty fades with distance: 0.35 for the previous page's layout, 0.175 for the one
    // before, about 0.117 for the third. A matching middle layout of hierarchy weight 1.0, last
    // used two pages ago, weighs 2.2 + 0.75 - 0.175 = 2.775.
    for (std::size_t k = 0; k < recentes.size() && k < 3; ++k)
        if (recentes[k] == modelo.id()) penalidade += 0.35 / static_cast<double>(k + 1);
    // The floor keeps the weight positive, so each candidate keeps some chance in the weighted
    // draw.
    return std::max(0.05, densidade + papel - penalidade);
}

BookPlan compose(const std::vector<PhotoInfo>& photos, Modo mode, std::int64_t seed,
                 const std::vector<std::string>& cover_ids) {
    // Must stay alive and unchanged to the end: `mapa` points into it and `d` refers to `mapa`.
    const std::vector<PhotoInfo> fotos = ordenar_unicas(photos);
    const MapaFotos mapa = mapear(fotos);

    // Template draws have a generator of their own; the grouping seeds another.
    Diagramacao d{.mapa = mapa, .gerador = std::mt19937_64(static_cast<std::uint64_t>(seed))};
    for (const PhotoGroup& grupo : agrupar_fotos(fotos, seed)) {
        const auto trechos = cortar_panoramas(
            grupo.photo_ids(), [&](const std::string& id) { return e_panorama(*mapa.at(id)); });
        // One run means the beat has no panorama or is a single one, so it stays whole and keeps
        // its role and density. Cut pieces are labelled as middle beats instead.
        if (trechos.size() == 1) {
            diagramar(grupo.photo_ids(), &grupo, d);
        } else {
            for (const auto& trecho : trechos) diagramar(trecho, nullptr, d);
        }
    }

    BookPlan plano{.seed = seed,
                   .mode = mode,
                   .cover_photo_ids = selecionar_capa(fotos, 9, cover_ids),
                   .pages = std::move(d.paginas)};
    // Every page above was chosen to satisfy the checks: a violation is a fault here.
    const std::vector<std::string> violacoes = validate_plan(plano, fotos);
    if (!violacoes.empty())
        throw ErroContrato("o plano composto é inválido: " + juntar(violacoes, "; "));
    return plano;
}

std::vector<std::string> selecionar_capa(const std::vector<PhotoInfo>& photos, int quantidade,
                                         const std::vector<std::string>& manual_ids) {
    const std::vector<PhotoInfo> fotos = ordenar_unicas(photos);
    const MapaFotos mapa = mapear(fotos);

    std::vector<std::string> escolhidas;
    std::set<std::string> ja_escolhidas;
    // Manual ids keep the order given. The limit of 12 below counts only what is left after
    // unknown and repeated ids are dropped.
    for (const std::string& id : manual_ids)
        if (mapa.contains(id) && ja_escolhidas.insert(id).second) escolhidas.push_back(id);
    if (escolhidas.size() > 12)
        throw Erro(CodigoErro::valor_invalido, "A capa aceita no máximo 12 fotos escolhidas.");

    const long long n = static_cast<long long>(fotos.size());
    // A session this small goes on the cover whole, whatever `quantidade` says: manual picks
    // first, the rest in session order.
    if (n <= 5) {
        for (const PhotoInfo& f : fotos)
            if (!ja_escolhidas.contains(f.id)) escolhidas.push_back(f.id);
        return escolhidas;
    }

    // `quantidade` is held to 6..12, then to the session's size, then raised to the manual count.
    // Asking for 20 from 8 photographs gives 8; asking for 3 from 30 gives 6.
    const long long alvo =
        std::max<long long>(std::min<long long>(n, std::max(6, std::min(12, quantidade))),
                            static_cast<long long>(escolhidas.size()));
    if (static_cast<long long>(escolhidas.size()) >= alvo) return escolhidas;

    // Photographs without a group share the nullopt entry, so once one is chosen the others lose
    // the diversity bonus too.
    std::set<std::optional<int>> grupos_vistos;  // nullopt stands for "no group"
    for (const std::string& id : escolhidas) grupos_vistos.insert(mapa.at(id)->similarity_group);

    const long long vao = std::max<long long>(1, alvo - 1);
    const double escala = static_cast<double>(std::max<long long>(1, n - 1));
    // Each turn adds one new photograph and `alvo` never exceeds the session's size, so an
    // unchosen one always remains and `melhor` is set after the inner loop.
    for (long long posicao = 0; static_cast<long long>(escolhidas.size()) < alvo; ++posicao) {
        // Aims spread evenly from first to last: with 30 photographs and a target of 9 they are 0,
        // 4 (from 3.625), 7 (from 7.25) and so on.
        const long long mirado = dividir_arredondando_par(posicao * (n - 1), vao);
        auto valor = [&](const PhotoInfo& f) {
            // A new group is worth 0.90 more than a seen one, and distance costs 2.0 over the
            // whole session. So novelty can make up for being 45% of the session further from the
            // aim.
            const double diversidade = grupos_vistos.contains(f.similarity_group) ? -0.35 : 0.55;
            const double distancia = std::abs(static_cast<double>(f.index - mirado)) / escala;
            return PESO_QUALIDADE * f.quality + PESO_NITIDEZ * f.sharpness +
                   PESO_EXPOSICAO * f.exposure + PESO_DENSIDADE * f.density +
                   peso_da_avaliacao(f.avaliacao) + diversidade - 2.0 * distancia;
        };
        // greatest value, then lower index, then greater id
        const PhotoInfo* melhor = nullptr;
        double melhor_valor = 0.0;
        for (const PhotoInfo& f : fotos) {
            if (ja_escolhidas.contains(f.id)) continue;
            const double v = valor(f);
            // `!melhor` comes first so that the tuple never reads through a null pointer. The
            // index is negated because the greater tuple wins and the lower index should.
            if (!melhor || std::tuple<double, int, const std::string&>(v, -f.index, f.id) >
                               std::tuple<double, int, const std::string&>(
                                   melhor_valor, -melhor->index, melhor->id)) {
                melhor = &f;
                melhor_valor = v;
            }
        }
        escolhidas.push_back(melhor->id);
        ja_escolhidas.insert(melhor->id);
        // Recorded before the next turn, whose scores depend on the groups already on the cover.
        grupos_vistos.insert(melhor->similarity_group);
    }
    return escolhidas;
}

namespace {

// The orientation of a page's photographs as the user reads it.
std::string orientacao_exibida(const std::string& orientacao) {
    if (orientacao == "portrait") return "retrato";
    if (orientacao == "landscape") return "paisagem";
    if (orientacao == "square") return "quadrada";
    if (orientacao == "mixed") return "mista";
    return orientacao;
}

}  // namespace

std::vector<std::string> validate_plan(const BookPlan& plan, const std::vector<PhotoInfo>& photos) {
    std::vector<std::string> msgs;
    // A violation does not end the validation: later checks still run, so one call reports them
    // together.
    if (!ids_unicos(photos)) msgs.push_back("as fotos de origem se repetem");

    std::vector<std::string> nas_paginas, das_fotos;
    for (const PagePlan& p : plan.pages)
        nas_paginas.insert(nas_paginas.end(), p.photo_ids.begin(), p.photo_ids.end());
    for (const PhotoInfo& f : photos) das_fotos.push_back(f.id);
    // Sorted, the two lists compare as multisets, so a missing, foreign or repeated photograph all
    // show up as one difference: pages holding a, a do not match photographs a, b.
    std::sort(nas_paginas.begin(), nas_paginas.end());
    std::sort(das_fotos.begin(), das_fotos.end());
    if (nas_paginas != das_fotos)
        msgs.push_back("cada foto de origem deve aparecer exatamente uma vez");

    const MapaFotos mapa = mapear(photos);
    std::set<std::string> capa;
    bool capa_conhecida = true, capa_unica = true;
    for (const std::string& id : plan.cover_photo_ids) {
        capa_conhecida = capa_conhecida && mapa.contains(id);
        capa_unica = capa.insert(id).second && capa_unica;
    }
    if (!capa_conhecida) msgs.push_back("as fotos da capa devem estar entre as fotos do plano");
    if (!capa_unica) msgs.push_back("a capa não pode repetir fotos");

    int densas_seguidas = 0;
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
        const PagePlan& pagina = plan.pages[i];
        if (pagina.number != static_cast<int>(i) + 1)
            msgs.push_back("os números das páginas devem ser consecutivos");
        const Template* modelo = buscar_template(pagina.template_id);
        if (!modelo) {
            msgs.push_back("template desconhecido: " + pagina.template_id);
            // The density of an unknown layout cannot be told, so it breaks the dense run.
            densas_seguidas = 0;
            continue;
        }
        const bool contagem_ok = modelo->slots().size() == pagina.photo_ids.size();
        if (!contagem_ok)
            msgs.push_back("o template " + modelo->id() + " não comporta essa quantidade de fotos");
        const bool ids_conhecidas =
            std::all_of(pagina.photo_ids.begin(), pagina.photo_ids.end(),
                        [&](const std::string& id) { return mapa.contains(id); });
        // The orientation is only looked up when each id is known, since orientacao_das_ids throws
        // otherwise; a wrong photograph count has already been reported.
        if (contagem_ok && ids_conhecidas) {
            const std::string orientacao = orientacao_das_ids(pagina.photo_ids, mapa);
            if (!modelo->orientations().contains(orientacao))
                msgs.push_back("o template " + modelo->id() + " não aceita a orientação " +
                               orientacao_exibida(orientacao));
        }
        densas_seguidas = modelo->density_class() == "dense" ? densas_seguidas + 1 : 0;
        // Reported for each page past the second in a run: four dense pages in a row give two
        // messages.
        if (densas_seguidas >= 3)
            msgs.push_back("no máximo duas páginas densas podem ficar seguidas");
    }

    // Unlike the dense check, this one stops at the first repeated pair.
    for (std::size_t i = 1; i < plan.pages.size(); ++i) {
        if (plan.pages[i].template_id == plan.pages[i - 1].template_id) {
            msgs.push_back("páginas vizinhas não podem repetir o template");
            break;
        }
    }
    if (!plan.pages.empty() && plan.pages.front().role != PapelPagina::abertura)
        msgs.push_back("a primeira página deve ter o papel de abertura");
    // A single page only has to be the opening; no ending is required of it.
    if (plan.pages.size() > 1) {
        if (plan.pages.back().role != PapelPagina::fechamento)
            msgs.push_back("a última página deve ter o papel de fechamento");
        // Equal roles cannot be both opening and ending, so this message always accompanies at
        // least one of the two role messages above.
        if (plan.pages.front().role == plan.pages.back().role)
            msgs.push_back("a abertura e o fechamento devem ter papéis distintos");
    }
    return msgs;
}

}  // namespace orvela
