/*
 * Tests how one page of a book plan is stepped through its alternative layouts.
 * alternativas_da_pagina lists the states a page may take, tem_alternativa tells whether there is
 * something to switch to, and ciclar_pagina returns a new plan with that page moved to its next
 * state and the others untouched. Neighbouring pages restrict and order the states, while the
 * plan's seed settles ties through a stable hash. The plans are built by small helpers, and photo
 * proportions are passed in separately by id.
 */
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/ciclo_paginas_interno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/templates.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

// The role defaults to sequencia, so the tests name it only for opening, closing and cover pages.
PagePlan pagina(int n, const std::string& modelo, std::vector<std::string> ids,
                PapelPagina papel = PapelPagina::sequencia) {
    return PagePlan{.number = n, .template_id = modelo, .photo_ids = std::move(ids), .role = papel};
}

// The fixed seed keeps tie-breaks repeatable; the tests that compare hashes by hand must use the
// same 7.
BookPlan plano(std::vector<PagePlan> paginas, std::int64_t seed = 7) {
    return BookPlan{
        .seed = seed, .mode = Modo::prova, .cover_photo_ids = {}, .pages = std::move(paginas)};
}

std::vector<std::string> modelos(const std::vector<PagePlan>& estados) {
    std::vector<std::string> r;
    for (const auto& e : estados) r.push_back(e.template_id);
    return r;
}

// An empty result means nothing was thrown, so comparing with a message also fails when the
// refusal is absent. Exceptions other than Erro are not caught and fail the test by themselves.
std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

// Values above 1 are wide photos, below 1 tall ones, and 1.0 square. The first letter of each id
// follows that: l, p or s.
const ProporcoesFotos PROPORCOES = {{"l.jpg", 1.5},  {"p1.jpg", 0.66}, {"p2.jpg", 0.75},
                                    {"p3.jpg", 0.8}, {"s1.jpg", 1.0},  {"s2.jpg", 1.0},
                                    {"l2.jpg", 1.4}, {"l3.jpg", 1.6}};

// The digests are written out in full because the hash decides between orderings of equal cost: a
// change in its input or algorithm would silently alter which one is picked. Swapping two photo
// ids must change the digest, otherwise it could not separate the two orderings.
TEST(HashEstavel, Blake2b128EmHex) {
    EXPECT_EQ(hash_estavel(7, pagina(3, "pair-squares", {"a.jpg", "b.jpg"})),
              "051046e2d5f190e4acafec8ae34859a5");
    EXPECT_EQ(hash_estavel(7, pagina(3, "pair-squares", {"b.jpg", "a.jpg"})),
              "9fc12d85dbe24aacb1bdfae15d331ffd");
}

TEST(CicloPaginas, PaginaRecusada) {
    // Page 0 is refused as the cover although no page in the plan has that number, and page 2
    // because of its role. An unknown number such as 9 has its own error code, and tem_alternativa
    // throws for it instead of answering false.
    const BookPlan p = plano({pagina(1, "single-landscape", {"l.jpg"}, PapelPagina::abertura),
                              pagina(2, "cover", {"l2.jpg"}, PapelPagina::capa)});
    const std::string capa = "A capa não possui alternativas de diagramação.";
    EXPECT_EQ(erro_de([&] { alternativas_da_pagina(p, 0, PROPORCOES); }), capa);
    EXPECT_EQ(erro_de([&] { ciclar_pagina(p, 2, PROPORCOES); }), capa);
    EXPECT_EQ(erro_de([&] { tem_alternativa(p, 9, PROPORCOES); }),
              "Página 9 não encontrada no plano.");
    EXPECT_ERRO(ciclar_pagina(p, 2, PROPORCOES), CodigoErro::sem_alternativa);
    EXPECT_ERRO(tem_alternativa(p, 9, PROPORCOES), CodigoErro::pagina_inexistente);
}

TEST(CicloPaginas, ProporcoesAusentesOuInvalidas) {
    const BookPlan p = plano({pagina(1, "single-landscape", {"x.jpg"}, PapelPagina::abertura)});
    EXPECT_EQ(erro_de([&] { alternativas_da_pagina(p, 1, {}); }),
              "Proporção ausente para a foto: x.jpg");
    // Infinity and NaN are listed because a plain test for r <= 0 would let both through.
    for (double r : {0.0, -1.5, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(erro_de([&] {
                      alternativas_da_pagina(p, 1, {{"x.jpg", r}});
                  }),
                  "Proporção inválida para a foto: x.jpg")
            << r;
}

TEST(CicloPaginas, AberturaPaisagemAlternaEntreDoisEstados) {
    const BookPlan p = plano({pagina(1, "single-landscape", {"l.jpg"}, PapelPagina::abertura),
                              pagina(2, "pair-portraits", {"p1.jpg", "p2.jpg"}),
                              pagina(3, "single-portrait", {"p3.jpg"}, PapelPagina::fechamento)});
    EXPECT_EQ(modelos(alternativas_da_pagina(p, 1, PROPORCOES)),
              (std::vector<std::string>{"single-landscape", "single-full"}));
    EXPECT_TRUE(tem_alternativa(p, 1, PROPORCOES));
    // The page already holds the first of the two states, so one step gives the second and another
    // step restores the whole plan, seed and neighbours included.
    const BookPlan um = ciclar_pagina(p, 1, PROPORCOES);
    EXPECT_EQ(um.pages[0], pagina(1, "single-full", {"l.jpg"}, PapelPagina::abertura));
    EXPECT_EQ(um.pages[1], p.pages[1]);
    EXPECT_EQ(um.pages[2], p.pages[2]);
    EXPECT_EQ(ciclar_pagina(um, 1, PROPORCOES), p);
}

TEST(CicloPaginas, ParDeQuadradosTemUmEstado) {
    const BookPlan p = plano({pagina(1, "single-full", {"l.jpg"}, PapelPagina::abertura),
                              pagina(2, "pair-squares", {"s2.jpg", "s1.jpg"}),
                              pagina(3, "single-portrait", {"p3.jpg"}, PapelPagina::fechamento)});
    // Swapping two equal squares is not a second state: each layout contributes only its best
    // ordering, so one layout means one state.
    const auto estados = alternativas_da_pagina(p, 2, PROPORCOES);
    ASSERT_EQ(estados.size(), 1u);
    EXPECT_FALSE(tem_alternativa(p, 2, PROPORCOES));
    // equal costs: the ordering with the smaller stable hash
    const PagePlan a = pagina(2, "pair-squares", {"s1.jpg", "s2.jpg"});
    const PagePlan b = pagina(2, "pair-squares", {"s2.jpg", "s1.jpg"});
    const PagePlan& melhor = hash_estavel(7, a) < hash_estavel(7, b) ? a : b;
    EXPECT_EQ(estados[0], melhor);
    // Cycling still writes the single state into the plan, which may reorder the stored photos.
    // Doing it again changes nothing.
    EXPECT_EQ(ciclar_pagina(p, 2, PROPORCOES).pages[1], melhor);
    EXPECT_EQ(ciclar_pagina(ciclar_pagina(p, 2, PROPORCOES), 2, PROPORCOES).pages[1], melhor);

    // the only layout for two squares is the neighbour's: no state, same plan
    BookPlan vizinho = p;
    // A page may not take the layout of the page next to it. With pair-squares on page 1, the list
    // for page 2 is empty, and cycling then returns the plan as it was instead of throwing as it
    // does for a cover.
    vizinho.pages[0] = pagina(1, "pair-squares", {"l.jpg", "l2.jpg"}, PapelPagina::abertura);
    EXPECT_TRUE(alternativas_da_pagina(vizinho, 2, PROPORCOES).empty());
    EXPECT_EQ(ciclar_pagina(vizinho, 2, PROPORCOES), vizinho);
}

TEST(CicloPaginas, MelhorOrdemPeloEnquadramentoOuPeloHash) {
    // a landscape and a portrait in "pair-asymmetric-left": the wide slot takes the landscape
    BookPlan p = plano({pagina(1, "single-full", {"p3.jpg"}, PapelPagina::abertura),
                        pagina(2, "pair-breathing", {"p1.jpg", "l.jpg"}),
                        pagina(3, "single-landscape", {"l2.jpg"}, PapelPagina::fechamento)});
    // Photo ids follow the order of the template's slots, so the mirrored layout must list the
    // same two photos the other way round. The stored order, p1 then l, must not influence the
    // choice.
    for (const auto& e : alternativas_da_pagina(p, 2, PROPORCOES)) {
        if (e.template_id == "pair-asymmetric-left") {
            EXPECT_EQ(e.photo_ids, (std::vector<std::string>{"l.jpg", "p1.jpg"}));
        } else if (e.template_id == "pair-asymmetric-right") {
            EXPECT_EQ(e.photo_ids, (std::vector<std::string>{"p1.jpg", "l.jpg"}));
        }
    }

    // "pair-portraits": both orderings cost the same, the seed's hash decides
    std::set<std::vector<std::string>> ordens;
    // Sixteen seeds give both orderings a chance to win; a choice that ignored the seed would
    // leave only one in the set. The seeds are fixed, so the outcome is the same in each run, and
    // the repeated call checks that equal input gives equal states.
    for (std::int64_t seed = 0; seed < 16; ++seed) {
        p.seed = seed;
        p.pages[1].photo_ids = {"p1.jpg", "p2.jpg"};
        for (const auto& e : alternativas_da_pagina(p, 2, PROPORCOES))
            if (e.template_id == "pair-portraits") ordens.insert(e.photo_ids);
        EXPECT_EQ(alternativas_da_pagina(p, 2, PROPORCOES),
                  alternativas_da_pagina(p, 2, PROPORCOES));
    }
    EXPECT_EQ(ordens.size(), 2u);
}

TEST(CicloPaginas, VoltaAoInicioDepoisDeNPassos) {
    const ProporcoesFotos r = {{"a", 0.7}, {"b", 1.5}, {"c", 0.8},
                               {"d", 1.2}, {"o", 1.5}, {"e", 0.7}};
    const BookPlan p = plano({pagina(1, "single-landscape", {"o"}, PapelPagina::abertura),
                              pagina(2, "quad-grid", {"a", "b", "c", "d"}),
                              pagina(3, "single-portrait", {"e"}, PapelPagina::fechamento)});
    const std::size_t n = alternativas_da_pagina(p, 2, r).size();
    ASSERT_EQ(n, 4u);                         // every four-photo layout takes a mixed page
    // The stored order a, b, c, d need not be the best one for quad-grid, so the page itself may
    // not be a state. Taking the starting point after one step makes the closing comparison one
    // between states.
    BookPlan atual = ciclar_pagina(p, 2, r);  // onto the first state
    const BookPlan inicio = atual;
    std::set<std::string> vistos;
    // Each layout is recorded before stepping on, so n rounds cover the start and the n - 1 states
    // after it, and the last step must land on the start again.
    for (std::size_t k = 0; k < n; ++k) {
        vistos.insert(atual.pages[1].template_id);
        atual = ciclar_pagina(atual, 2, r);
        EXPECT_EQ(atual.pages[0], p.pages[0]);
        EXPECT_EQ(atual.pages[2], p.pages[2]);
    }
    EXPECT_EQ(vistos.size(), n);
    EXPECT_EQ(atual, inicio);
}

// Fitted pages on A4 landscape with a 4 mm gutter.
const AjusteDoLivro AJUSTADA{
    .modo = ModoDiagramacao::ajustada,
    .area = {.largura = 841.89, .altura = 595.28, .margem = 28.35, .medianiz = 11.34}};

TEST(CicloPaginas, PaginaAjustadaPercorreOsArranjosDistintos) {
    // two squares: one layout, but two arrangements on fitted pages
    const BookPlan quadrados =
        plano({pagina(1, "single-full", {"l.jpg"}, PapelPagina::abertura),
               pagina(2, "pair-squares", {"s2.jpg", "s1.jpg"}),
               pagina(3, "single-portrait", {"p3.jpg"}, PapelPagina::fechamento)});
    EXPECT_FALSE(tem_alternativa(quadrados, 2, PROPORCOES));
    EXPECT_TRUE(tem_alternativa(quadrados, 2, PROPORCOES, AJUSTADA));
    EXPECT_NE(ciclar_pagina(quadrados, 2, PROPORCOES, AJUSTADA).pages[1], quadrados.pages[1]);

    // a mixed four-photograph page: several arrangements per layout, each drawn as it is
    // stored, every state visited once and the cycle back where it began
    const ProporcoesFotos r = {{"a", 0.7}, {"b", 1.5}, {"c", 0.8},
                               {"d", 1.2}, {"o", 1.5}, {"e", 0.7}};
    const BookPlan p = plano({pagina(1, "single-landscape", {"o"}, PapelPagina::abertura),
                              pagina(2, "quad-grid", {"a", "b", "c", "d"}),
                              pagina(3, "single-portrait", {"e"}, PapelPagina::fechamento)});
    const auto estados = alternativas_da_pagina(p, 2, r, AJUSTADA);
    std::set<std::string> modelos_vistos;
    for (const PagePlan& e : estados) {
        modelos_vistos.insert(e.template_id);
        std::vector<double> razoes;
        for (const auto& id : e.photo_ids) razoes.push_back(r.at(id));
        // ajustar_pagina reports in ordem how it arranges the photos it is given. The identity 0,
        // 1, 2, 3 shows that a state already stores its ids in the drawn order; any other result
        // would mean that drawing the page shuffles it again.
        EXPECT_EQ(ajustar_pagina(template_por_id(e.template_id), razoes, AJUSTADA.area).ordem,
                  (std::vector<std::size_t>{0, 1, 2, 3}));
    }
    EXPECT_EQ(modelos_vistos.size(), 4u);
    EXPECT_GT(estados.size(), modelos_vistos.size());
    // one layout's arrangements follow one another
    for (std::size_t k = 1; k + 1 < estados.size(); ++k)
        if (estados[k - 1].template_id == estados[k + 1].template_id) {
            // Looks at three states in a row: when the outer two share a layout, the middle one
            // must share it too, which rules out a sequence such as A, B, A.
            EXPECT_EQ(estados[k].template_id, estados[k - 1].template_id);
        }
    BookPlan atual = p;
    std::set<std::vector<std::string>> vistos;
    for (std::size_t k = 0; k < estados.size(); ++k) {
        // The step comes before the recording because p itself may not be a state; as many steps
        // as there are states must then meet each one once.
        atual = ciclar_pagina(atual, 2, r, AJUSTADA);
        std::vector<std::string> chave = atual.pages[1].photo_ids;
        // The template id goes in front of the photo ids, so that the same order under two layouts
        // counts as two states.
        chave.insert(chave.begin(), atual.pages[1].template_id);
        vistos.insert(chave);
    }
    EXPECT_EQ(vistos.size(), estados.size());
    // One step more must equal the first step taken from p, which closes the circle without
    // requiring p to be part of it.
    EXPECT_EQ(ciclar_pagina(atual, 2, r, AJUSTADA), ciclar_pagina(p, 2, r, AJUSTADA));
}

TEST(CicloPaginas, DensasENeighbourDensity) {
    const ProporcoesFotos r = {{"a", 0.7}, {"b", 0.6}, {"c", 0.8}, {"d", 0.75}, {"x", 0.7}};
    // These ids, such as q1a, have no entry in r on purpose or not, and the calls still succeed:
    // only the photos of the page being cycled need a proportion, not those of its neighbours.
    auto quatro = [](int n, const std::string& m) {
        return pagina(n, m,
                      {"q" + std::to_string(n) + "a", "q" + std::to_string(n) + "b",
                       "q" + std::to_string(n) + "c", "q" + std::to_string(n) + "d"});
    };
    // dense on both sides, or two dense before: no room for another dense page
    const BookPlan entre =
        plano({quatro(1, "quad-grid"), pagina(2, "quad-columns", {"a", "b", "c", "d"}),
               quatro(3, "quad-top-feature")});
    // A four-photo page has only dense layouts to choose from, so when the density rule forbids
    // another dense page the list is empty rather than falling back to a forbidden layout.
    EXPECT_TRUE(alternativas_da_pagina(entre, 2, r).empty());
    const BookPlan depois_de_dois = plano({quatro(1, "quad-grid"), quatro(2, "quad-top-feature"),
                                           pagina(3, "quad-columns", {"a", "b", "c", "d"})});
    EXPECT_TRUE(alternativas_da_pagina(depois_de_dois, 3, r).empty());
    // one dense neighbour is fine; an unknown template ends the run
    const BookPlan um = plano({quatro(1, "quad-nope"), quatro(2, "quad-grid"),
                               pagina(3, "quad-columns", {"a", "b", "c", "d"})});
    // The unknown template on page 1 does not count as dense, leaving a run of one before page 3.
    // Of the four layouts, quad-grid drops out as the neighbour's, which leaves 3.
    EXPECT_EQ(alternativas_da_pagina(um, 3, r).size(), 3u);

    // sequence pages put last the layouts repeating the dominant neighbour density
    struct Caso {
        std::string antes, depois;
        bool respiro_primeiro;
    };
    const Caso casos[] = {
        {"single-full", "pair-landscapes", true},       // balanced, balanced
        {"single-portrait", "pair-landscapes", false},  // airy-balanced tie: airy dominates
        {"single-portrait", "single-landscape", false},
    };
    for (const auto& c : casos) {
        // Page 2 keeps the default role, as the ordering under test concerns sequence pages. The
        // neighbours count through their template: pair-landscapes carries a single photo here and
        // still sets the density.
        const BookPlan p = plano({pagina(1, c.antes, {"x"}, PapelPagina::abertura),
                                  pagina(2, "pair-portraits", {"a", "b"}),
                                  pagina(3, c.depois, {"c"}, PapelPagina::fechamento)});
        const auto estados = modelos(alternativas_da_pagina(p, 2, r));
        ASSERT_EQ(estados.size(), 4u) << c.antes;
        // pair-breathing is the airy layout whose place gives the order away. Between two balanced
        // neighbours it comes first, since balanced layouts are put last; when airy dominates, it
        // moves to the end itself. The two checks together demand that it sits at exactly one end.
        EXPECT_EQ(estados.front() == "pair-breathing", c.respiro_primeiro) << c.antes;
        EXPECT_EQ(estados.back() == "pair-breathing", !c.respiro_primeiro) << c.antes;
    }
}

}  // namespace
}  // namespace orvela
