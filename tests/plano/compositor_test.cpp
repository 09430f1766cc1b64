/*
 * Builds sessions of synthetic photographs from fixed arithmetic, runs them through the composer
 * and checks the resulting book plans, cover choices and error messages. The session helpers feed
 * `compose`, and its plan goes to `validate_plan`; where order matters, the plan is flattened and
 * compared with the groups that `agrupar_fotos` gives for the same seed. Since the property tests
 * lean on the validator, it has tests of its own, which give it hand-built or deliberately damaged
 * plans and compare the full list of messages. The tests share no mutable state, and their input
 * derives from loop counters and seeds, so a failure can be repeated from the seed and size in its
 * message.
 */
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/compositor_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/narrativa_interno.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {
namespace {

// width x height per orientation
PhotoInfo foto(int index, const std::string& orientacao = "landscape", double quality = 0.5,
               std::optional<int> grupo = std::nullopt) {
    // Counting from 1000 keeps the ids equally long up to index 8999, so sorting them as text
    // gives the same order as sorting by index, even in the session of 5000.
    const std::string id = "s/" + std::to_string(1000 + index) + ".jpg";
    // Any orientation other than portrait or landscape ends up 3 by 3, that is, square.
    const int w = orientacao == "portrait" ? 2 : 3;
    const int h = orientacao == "landscape" ? 2 : 3;
    return PhotoInfo{.id = id,
                     .path = id,
                     .label = std::to_string(1000 + index),
                     .width = w,
                     .height = h,
                     .index = index,
                     .quality = quality,
                     .similarity_group = grupo};
}

// The photographs differ only in index, id and label, so quality and similarity tie throughout and
// a selection between them has to come from position or from the seed.
std::vector<PhotoInfo> iguais(int n, const std::string& orientacao) {
    std::vector<PhotoInfo> fotos;
    for (int i = 0; i < n; ++i) fotos.push_back(foto(i, orientacao));
    return fotos;
}

// Returns the message of an `Erro`, so a test can compare the exact text. An exception of another
// type is not caught here and fails the test through gtest.
std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

// A small deterministic mix: every seventh photograph square (never enough of them
// for two all-square pages in a row), the rest portrait or landscape, with varied
// measures and similarity groups.
std::vector<PhotoInfo> sessao_mista(int n, std::uint64_t semente) {
    std::vector<PhotoInfo> fotos;
    // The added 1 keeps a seed of 0 from producing a zero state, which the xorshift steps below
    // could never leave.
    std::uint64_t x = semente * 0x9e3779b97f4a7c15ULL + 1;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const std::string orientacao = i % 7 == 3 ? "square" : (x & 1 ? "portrait" : "landscape");
        // Each measure reads its own stretch of bits from the same draw, and the remainder by 100
        // gives steps of 0.01 from 0.00 to 0.99.
        PhotoInfo f = foto(i, orientacao, static_cast<double>((x >> 8) % 100) / 100.0);
        f.sharpness = static_cast<double>((x >> 16) % 100) / 100.0;
        f.density = static_cast<double>((x >> 24) % 100) / 100.0;
        f.exposure = static_cast<double>((x >> 32) % 100) / 100.0;
        // Two remainders out of three put the photograph in one of the groups 0 to 5; the rest
        // keep no group, so grouped and ungrouped photographs are mixed.
        if ((x >> 40) % 3) f.similarity_group = static_cast<int>((x >> 44) % 6);
        fotos.push_back(f);
    }
    return fotos;
}

TEST(TemplateWeight, ExemplosEPenalidades) {
    const PhotoGroup abertura({"a"}, PapelPagina::abertura, "airy");
    EXPECT_NEAR(peso_do_modelo(template_por_id("single-landscape"), abertura, {}), 4.0, 1e-12);
    EXPECT_NEAR(peso_do_modelo(template_por_id("single-full"), abertura, {}), 2.07, 1e-12);

    const PhotoGroup pausa({"a"}, PapelPagina::pausa, "airy");
    const Template& full = template_por_id("single-full");  // 0.45 + 0.675
    // The recency penalty shrinks with distance: single-full as second of two entries costs 0.35 /
    // 2 = 0.175, as third of three 0.35 / 3, and as fourth of four nothing.
    EXPECT_NEAR(peso_do_modelo(full, pausa, {"x", "single-full"}), 1.125 - 0.175, 1e-12);
    EXPECT_NEAR(peso_do_modelo(full, pausa, {"x", "y", "single-full"}), 1.125 - 0.35 / 3, 1e-12);
    EXPECT_NEAR(peso_do_modelo(full, pausa, {"x", "y", "z", "single-full"}), 1.125, 1e-12);
    // With a base score of 0.0 and three repeats in the history, the penalty would take the weight
    // below zero. The expected 0.05 is the floor that leaves such a template still drawable.
    const Template leve("leve", {Slot{Rect(0.1, 0.1, 0.2, 0.2), Rect()}}, {"square"}, 0.0, "dense");
    EXPECT_DOUBLE_EQ(peso_do_modelo(leve, pausa, {"leve", "leve", "leve"}), 0.05);
}

TEST(Compose, SorteioSegueOsPesos) {
    // one landscape photograph: 4.0 against 2.07 over many seeds
    int paisagem = 0;
    const int semente_max = 3000;
    for (int seed = 0; seed < semente_max; ++seed) {
        const BookPlan p = compose({foto(0)}, Modo::fotolivro, seed);
        // This has to be an ASSERT, because the lines below index the first page.
        ASSERT_EQ(p.pages.size(), 1u);
        EXPECT_EQ(p.pages[0].role, PapelPagina::abertura);
        EXPECT_EQ(p.cover_photo_ids, std::vector<std::string>{foto(0).id});
        paisagem += p.pages[0].template_id == "single-landscape";
        if (p.pages[0].template_id != "single-landscape") {
            EXPECT_EQ(p.pages[0].template_id, "single-full");
        }
    }
    // The expected share is 4.0 / 6.07, about 0.659. Over 3000 draws the standard error is near
    // 0.009, so 0.03 leaves more than three of them as margin, while equal odds of 0.5 would still
    // fail.
    EXPECT_NEAR(static_cast<double>(paisagem) / semente_max, 4.0 / 6.07, 0.03);
}

// Output positions stay within eight of the session rank, every middle page starts
// with the earliest photograph still waiting, and the plan is valid and reproducible.
TEST(Compose, PropriedadesSobreSementesETamanhos) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        // every size for a fifth of the seeds, a spread of sizes for the rest
        std::vector<int> tamanhos;
        // For example, seed 3 runs sizes 1 to 6 and then 10, 17, 24 and so on up to 59, while seed
        // 5 runs all sixty. Small books are run for every seed because they have few or no middle
        // pages.
        for (int n = 1; n <= 60; ++n)
            if (seed % 5 == 0 || n % 7 == static_cast<int>(seed % 7) || n <= 6)
                tamanhos.push_back(n);
        for (int n : tamanhos) {
            // As n stays below 61, `seed * 61 + n` is different for every pair of seed and size,
            // so no two plans here start from the same random stream.
            const auto fotos = sessao_mista(n, seed * 61 + static_cast<std::uint64_t>(n));
            BookPlan plano;
            ASSERT_NO_THROW(plano = compose(fotos, seed % 2 ? Modo::prova : Modo::fotolivro,
                                            static_cast<std::int64_t>(seed)))
                << "seed " << seed << " n " << n;
            const auto ctx = ::testing::Message() << "seed " << seed << " n " << n;
            EXPECT_TRUE(validate_plan(plano, fotos).empty()) << ctx;

            std::map<std::string, int> rank;
            for (const auto& f : fotos) rank[f.id] = f.index;  // indices are ranks here
            int posicao = 0, densas = 0;
            std::set<int> pendentes;
            for (const auto& f : fotos) pendentes.insert(f.index);
            // The photograph that closes the book may be held back from its place in the session,
            // so the check on middle pages has to know which one it is.
            const std::string& fecho = plano.pages.back().photo_ids.back();
            for (std::size_t i = 0; i < plano.pages.size(); ++i) {
                const PagePlan& pg = plano.pages[i];
                const bool meio = i > 0 && i + 1 < plano.pages.size();
                if (meio) {
                    std::set<int> sem_fecho = pendentes;
                    // Without this, a held-back closing photograph would count as the earliest one
                    // waiting. If ranks 7, 9 and 10 are pending and 7 closes the book, the next
                    // middle page must start with 9.
                    sem_fecho.erase(rank[fecho]);
                    EXPECT_EQ(rank[pg.photo_ids.front()], *sem_fecho.begin())
                        << ctx << " page " << i;
                }
                for (const auto& id : pg.photo_ids) {
                    // `posicao` counts photographs across page boundaries, so this compares the
                    // place in the finished book with the rank in the session, in either
                    // direction.
                    EXPECT_LE(std::abs(rank[id] - posicao), 8) << ctx << " " << id;
                    pendentes.erase(rank[id]);
                    ++posicao;
                }
                // The run length grows with each dense page and drops to 0 at any other, so the
                // check below permits two in a row and fails on the third.
                densas =
                    template_por_id(pg.template_id).density_class() == "dense" ? densas + 1 : 0;
                EXPECT_LT(densas, 3) << ctx;
            }
            if (n % 10 == 0) {
                // The same photographs in reverse must give an equal plan: the order has to come
                // from the photographs themselves, not from their places in the vector.
                auto invertidas = fotos;
                std::reverse(invertidas.begin(), invertidas.end());
                EXPECT_EQ(compose(invertidas, plano.mode, static_cast<std::int64_t>(seed)), plano)
                    << ctx;
            }
        }
    }
}

// Finds a seed whose middle page sizes are exactly the ones wanted, so that a test can force a
// given layout through the public `compose`. This relies on the grouping drawing its sizes first
// from a generator seeded the same way; an extra draw before them would break the tests that use
// it.
std::int64_t semente_com_tamanhos(int restantes, const std::vector<int>& esperados) {
    for (std::int64_t seed = 0; seed < 1000; ++seed) {
        std::mt19937_64 g(static_cast<std::uint64_t>(seed));
        if (tamanhos_do_meio(restantes, g) == esperados) return seed;
    }
    // ADD_FAILURE records the failure without stopping, so the caller goes on with seed 0 and may
    // report further mismatches that follow from this one.
    ADD_FAILURE() << "no seed gives those sizes";
    return 0;
}

TEST(Compose, Falhas) {
    EXPECT_EQ(erro_de([] {
                  compose({foto(0), foto(0)}, Modo::prova, 1);
              }),
              "Há fotos repetidas na sessão.");
}

std::vector<std::string> em_sequencia(const BookPlan& plano) {
    std::vector<std::string> ids;
    for (const PagePlan& p : plano.pages)
        ids.insert(ids.end(), p.photo_ids.begin(), p.photo_ids.end());
    return ids;
}

std::vector<std::string> em_sequencia(const std::vector<PhotoGroup>& grupos) {
    std::vector<std::string> ids;
    for (const PhotoGroup& g : grupos)
        ids.insert(ids.end(), g.photo_ids().begin(), g.photo_ids().end());
    return ids;
}

// Only pair-squares takes two squares and only quad-grid four, never twice in a
// row: the second beat is laid in halves, in its own order.
TEST(Compose, BatidaSemModeloViraMetades) {
    struct Caso {
        int fotos;
        std::vector<int> tamanhos;
        // "single-*" is a marker of this test, not a template id: such a page is checked for its
        // photograph count and role, and its template is left open.
        std::vector<std::string> modelos_do_meio;
    };
    // Six squares are an opening, two pairs and a closing; the second pair cannot repeat
    // pair-squares and becomes two singles. With ten, the second four is halved into pairs: the
    // first takes pair-squares, and the next, blocked by it, is halved again.
    const Caso casos[] = {
        {6, {2, 2}, {"pair-squares", "single-*", "single-*"}},
        {10, {4, 4}, {"quad-grid", "pair-squares", "single-*", "single-*"}},
    };
    for (const Caso& caso : casos) {
        const auto fotos = iguais(caso.fotos, "square");
        // Two photographs are taken off because the opening and the closing hold one each, which
        // leaves 4 or 8 for the middle.
        const std::int64_t seed = semente_com_tamanhos(caso.fotos - 2, caso.tamanhos);
        const BookPlan plano = compose(fotos, Modo::prova, seed);
        EXPECT_TRUE(validate_plan(plano, fotos).empty());
        // Splitting a group may add pages but must not move photographs, so both sequences have to
        // match even though the page boundaries differ.
        EXPECT_EQ(em_sequencia(plano), em_sequencia(agrupar_fotos(fotos, seed)));
        ASSERT_EQ(plano.pages.size(), caso.modelos_do_meio.size() + 2) << caso.fotos;
        for (std::size_t i = 0; i < caso.modelos_do_meio.size(); ++i) {
            const PagePlan& p = plano.pages[i + 1];
            const std::string& esperado = caso.modelos_do_meio[i];
            if (esperado == "single-*") {
                EXPECT_EQ(p.photo_ids.size(), 1u);
                EXPECT_EQ(p.role, PapelPagina::pausa);
            } else {
                EXPECT_EQ(p.template_id, esperado) << caso.fotos << " page " << p.number;
                EXPECT_EQ(p.role, PapelPagina::sequencia);
            }
        }
    }
}

TEST(Panorama, DuasVezesEMeiaEmQualquerSentido) {
    struct Caso {
        int largura, altura;
        bool panorama;
    };
    // The limit is inclusive: 500 by 200 is exactly 2.5 and counts, while 499 by 200 is 2.495 and
    // does not. The swapped pairs check the same limit for tall photographs.
    const Caso casos[] = {{500, 200, true},  {499, 200, false},  {200, 500, true},
                          {200, 499, false}, {6000, 1000, true}, {64, 64, false}};
    for (const Caso& c : casos) {
        PhotoInfo f = foto(0);
        f.width = c.largura;
        f.height = c.altura;
        EXPECT_EQ(e_panorama(f), c.panorama) << c.largura << "x" << c.altura;
    }
}

// The orientation mixes that sessions bring: squares only (phone crops, medium
// format), one orientation, all three alternating, panoramas both ways among other
// photographs, and tiny 64-pixel files of every shape.
enum class Mistura { quadradas, retratos, paisagens, alternadas, panoramas, minusculas };

const std::pair<Mistura, const char*> MISTURAS[] = {
    {Mistura::quadradas, "quadradas"}, {Mistura::retratos, "retratos"},
    {Mistura::paisagens, "paisagens"}, {Mistura::alternadas, "alternadas"},
    {Mistura::panoramas, "panoramas"}, {Mistura::minusculas, "minusculas"}};

// Only the alternating mix follows the index; the panorama and tiny mixes pick from their tables
// by the draw, and the other three have one fixed size.
std::pair<int, int> medidas_da_foto(Mistura mistura, int i, std::uint64_t sorteio) {
    static const std::pair<int, int> alternadas[] = {{341, 512}, {512, 512}, {512, 341}};
    static const std::pair<int, int> com_panoramas[] = {
        {512, 85}, {85, 512}, {500, 200}, {200, 500}, {512, 341}, {341, 512}, {512, 512}};
    // The last four shapes are panoramas, from 64 / 25 = 2.56 up to the extreme 64 by 1, so tiny
    // files also meet the rule that gives a panorama its own page.
    static const std::pair<int, int> minusculas[] = {{64, 48}, {48, 64}, {64, 64}, {64, 16},
                                                     {25, 64}, {64, 1},  {2, 64}};
    switch (mistura) {
        case Mistura::quadradas: return {512, 512};
        case Mistura::retratos: return {341, 512};
        case Mistura::paisagens: return {512, 341};
        case Mistura::alternadas: return alternadas[i % 3];
        case Mistura::panoramas: return com_panoramas[sorteio % 7];
        case Mistura::minusculas: return minusculas[sorteio % 7];
    }
    // Every enumerator returns inside the switch, so this line serves only a value outside the
    // named ones.
    return {1, 1};
}

std::vector<PhotoInfo> sessao_de(Mistura mistura, int n, std::uint64_t semente) {
    std::vector<PhotoInfo> fotos = sessao_mista(n, semente);
    // A second stream, separate from the one in `sessao_mista`, chooses the sizes. Only width and
    // height are replaced below; the scores and similarity groups of the mixed session stay.
    std::uint64_t x = semente * 0x2545f4914f6cdd1dULL + 7;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::tie(fotos[i].width, fotos[i].height) = medidas_da_foto(mistura, i, x >> 20);
    }
    return fotos;
}

// A panorama's page holds it alone, and the layout spans it across the page's
// usable width (or height) in points, caption strip included.
void verificar_panoramas(const BookPlan& plano, const std::vector<PhotoInfo>& fotos,
                         const std::string& ctx) {
    const double largura = 841.89, altura = 595.28;  // A4 landscape
    std::map<std::string, const PhotoInfo*> por_id;
    for (const PhotoInfo& f : fotos) por_id[f.id] = &f;
    for (const PagePlan& p : plano.pages) {
        for (const std::string& id : p.photo_ids) {
            // `at` throws on an id that is not in the session, where `operator[]` would insert a
            // null pointer and the dereference would fail.
            const PhotoInfo& f = *por_id.at(id);
            if (!e_panorama(f)) continue;
            // A failed ASSERT leaves only this helper, not the test that called it, so the caller
            // carries on with its next check.
            ASSERT_EQ(p.photo_ids.size(), 1u) << ctx << " page " << p.number;
            const Rect s = template_por_id(p.template_id).resolve(plano.mode).slots()[0].rect;
            // Slots are fractions of the page, so they are scaled to points first; the aspect
            // ratio of a photograph only makes sense once both axes share a unit.
            const Rect em_pontos(s.x() * largura, s.y() * altura, s.width() * largura,
                                 s.height() * altura);
            const Rect r = fit_contain(em_pontos, static_cast<double>(f.width) / f.height);
            // A wide panorama must be limited by width, at 0.89 * 841.89, about 749.3 points. A
            // tall one must fill the slot's height, and that slot must be at least 0.845 * 595.28,
            // about 503 points.
            if (f.width > f.height) {
                EXPECT_NEAR(r.width(), 0.89 * largura, 1e-6) << ctx << " " << p.template_id;
            } else {
                EXPECT_NEAR(r.height(), em_pontos.height(), 1e-6) << ctx << " " << p.template_id;
                EXPECT_GE(em_pontos.height(), (0.89 - 0.045) * altura - 1e-6) << ctx;
            }
        }
    }
}

ProporcoesFotos proporcoes_de(const std::vector<PhotoInfo>& fotos) {
    ProporcoesFotos r;
    // The cast comes before the division; with integers, 341 / 512 would give 0 for every
    // portrait.
    for (const PhotoInfo& f : fotos) r[f.id] = static_cast<double>(f.width) / f.height;
    return r;
}

// Every count from 1 to 60, seeds 0 to 20, every mix: the plan is valid, holds every
// photograph once in the narrative's own order, gives panoramas their own
// full-width page, and stays so when any of its pages is cycled.
TEST(Compose, TodaSessaoCompoe) {
    for (const auto& [mistura, nome_mistura] : MISTURAS) {
        for (std::int64_t seed = 0; seed <= 20; ++seed) {
            for (int n = 1; n <= 60; ++n) {
                const std::string ctx = std::string(nome_mistura) + " seed " +
                                        std::to_string(seed) + " n " + std::to_string(n);
                const auto fotos = sessao_de(mistura, n, static_cast<std::uint64_t>(seed * 97 + n));
                const Modo modo = seed % 2 ? Modo::prova : Modo::fotolivro;
                BookPlan plano;
                ASSERT_NO_THROW(plano = compose(fotos, modo, seed)) << ctx;
                // An ASSERT stops at the first invalid plan, since the order, panorama and cycling
                // checks that follow assume a valid one.
                ASSERT_TRUE(validate_plan(plano, fotos).empty())
                    << ctx << ": " << ::testing::PrintToString(validate_plan(plano, fotos));
                ASSERT_EQ(em_sequencia(plano), em_sequencia(agrupar_fotos(fotos, seed))) << ctx;
                verificar_panoramas(plano, fotos, ctx);
                // Seeds 3 to 20 stop here; cycling every page multiplies the work by the page
                // count, so it is limited to seeds 0 to 2.
                if (seed > 2) continue;
                const ProporcoesFotos proporcoes = proporcoes_de(fotos);
                for (const PagePlan& p : plano.pages) {
                    // Each call receives the composed plan rather than the previous result, so a
                    // failure belongs to one page change alone. The page is named by its number,
                    // which starts at 1, not by its place in the vector.
                    const BookPlan ciclado = ciclar_pagina(plano, p.number, proporcoes);
                    const std::string ctx_ciclo = ctx + " cycling page " + std::to_string(p.number);
                    EXPECT_TRUE(validate_plan(ciclado, fotos).empty()) << ctx_ciclo;
                    verificar_panoramas(ciclado, fotos, ctx_ciclo);
                }
            }
        }
    }
}

TEST(Compose, CincoMilQuadradasMinusculas) {
    // Squares have a single template for two photographs and a single one for four, so a session
    // this long meets the ban on neighbouring repeats again and again.
    auto fotos = iguais(5000, "square");
    for (auto& f : fotos) f.width = f.height = 64;
    const BookPlan plano = compose(fotos, Modo::prova, 0);
    EXPECT_TRUE(validate_plan(plano, fotos).empty());
}

TEST(SelecionarCapa, QuantidadeEManuais) {
    // The target is held between 6 and 12 and then limited by the session: 9 of 7 photographs
    // gives 7, 2 becomes 6 and 40 becomes 12.
    EXPECT_EQ(selecionar_capa(iguais(7, "portrait"), 9).size(), 7u);
    EXPECT_EQ(compose(iguais(7, "portrait"), Modo::prova, 3).cover_photo_ids.size(), 7u);
    EXPECT_EQ(compose(iguais(20, "portrait"), Modo::prova, 3).cover_photo_ids.size(), 9u);
    EXPECT_EQ(selecionar_capa(iguais(20, "portrait"), 2).size(), 6u);
    EXPECT_EQ(selecionar_capa(iguais(20, "portrait"), 40).size(), 12u);

    // up to five photographs: manual first, then all the others in session order
    const auto poucas = iguais(4, "portrait");
    // The unknown id and the second mention of the same photograph are dropped, so the result is
    // index 2 followed by 0, 1 and 3.
    EXPECT_EQ(selecionar_capa(poucas, 9, {poucas[2].id, "nada", poucas[2].id}),
              (std::vector<std::string>{poucas[2].id, poucas[0].id, poucas[1].id, poucas[3].id}));

    const auto vinte = iguais(20, "portrait");
    std::vector<std::string> manuais;
    for (int i = 12; i >= 3; --i) manuais.push_back(vinte[i].id);  // ten, beyond the target 9
    // Manual choices are neither cut to the target nor sorted: all ten come back in the descending
    // order in which they were given.
    EXPECT_EQ(selecionar_capa(vinte, 9, manuais), manuais);
    manuais.push_back(vinte[0].id);
    manuais.push_back(vinte[1].id);
    manuais.push_back(vinte[1].id);  // a repeat does not count
    EXPECT_EQ(selecionar_capa(vinte, 9, manuais).size(), 12u);
    // This is the thirteenth distinct id, one over the limit. The repeat added earlier shows that
    // the limit applies to distinct photographs, not to the length of the list.
    manuais.push_back(vinte[2].id);
    EXPECT_EQ(erro_de([&] { selecionar_capa(vinte, 9, manuais); }),
              "A capa aceita no máximo 12 fotos escolhidas.");
    EXPECT_EQ(erro_de([&] { compose(vinte, Modo::prova, 1, manuais); }),
              "A capa aceita no máximo 12 fotos escolhidas.");
    EXPECT_EQ(erro_de([&] {
                  selecionar_capa({foto(1), foto(1)}, 9);
              }),
              "Há fotos repetidas na sessão.");
}

TEST(SelecionarCapa, EspalhadaComMeiosParaOPar) {
    // ten equal photographs, nine aims at 9p/8: 4.5 rounds to 4, so index 5 is left out
    const auto dez = iguais(10, "landscape");
    std::vector<std::string> sem_cinco;
    // The aims are 0, 1.125, 2.25, 3.375, 4.5, 5.625, 6.75, 7.875 and 9. Rounding 4.5 to the even
    // 4 and 5.625 to 6 is what skips 5; rounding halves up would skip 4 instead.
    for (int i : {0, 1, 2, 3, 4, 6, 7, 8, 9}) sem_cinco.push_back(dez[i].id);
    EXPECT_EQ(selecionar_capa(dez, 9), sem_cinco);

    // a photograph of an unseen similarity group beats the aimed one of a seen group
    auto vinte = iguais(20, "landscape");
    for (auto& f : vinte) f.similarity_group = 1;
    vinte[3].similarity_group = 2;
    const auto capa = selecionar_capa(vinte, 9);
    EXPECT_EQ(capa[0], vinte[0].id);
    // The second aim is 19 / 8 = 2.375, which rounds to index 2, but that photograph shares the
    // group already on the cover, so index 3 wins.
    EXPECT_EQ(capa[1], vinte[3].id);
    // manual ids come first and the automatic picks still aim from index 0
    const auto com_manual = selecionar_capa(iguais(20, "landscape"), 9, {vinte[19].id});
    EXPECT_EQ(com_manual[0], vinte[19].id);
    EXPECT_EQ(com_manual[1], vinte[0].id);
    EXPECT_EQ(com_manual.size(), 9u);
}

// Nothing is checked here, so a test can put together pages with wrong numbers, templates or roles
// on purpose.
PagePlan pagina(int n, const std::string& modelo, std::vector<std::string> ids,
                PapelPagina papel = PapelPagina::sequencia) {
    return PagePlan{.number = n, .template_id = modelo, .photo_ids = std::move(ids), .role = papel};
}

TEST(ValidatePlan, TodasAsMensagensNaOrdem) {
    const std::vector<PhotoInfo> fotos = {foto(0, "portrait"), foto(1, "landscape"),
                                          foto(2, "square"), foto(0, "portrait")};
    const std::string a = fotos[0].id, b = fotos[1].id, c = fotos[2].id;
    // Each page carries its own faults: a portrait in a landscape template, number 5 in second
    // place with an unknown template, one photograph in a pair, and a mixed pair that repeats its
    // neighbour's template.
    const BookPlan plano{
        .seed = 1,
        .mode = Modo::prova,
        .cover_photo_ids = {a, "zz", a},
        .pages = {pagina(1, "single-landscape", {a}), pagina(5, "nope", {b}, PapelPagina::pausa),
                  pagina(3, "pair-squares", {c}, PapelPagina::pausa),
                  pagina(4, "pair-squares", {a, b}, PapelPagina::pausa)}};
    // The exact order matters: messages about the photographs and the cover come first, then those
    // found page by page, then the roles at both ends. Numbers are compared with the page's
    // position, so the 5 is reported once and the 3 after it is accepted.
    EXPECT_EQ(
        validate_plan(plano, fotos),
        (std::vector<std::string>{
            "as fotos de origem se repetem", "cada foto de origem deve aparecer exatamente uma vez",
            "as fotos da capa devem estar entre as fotos do plano", "a capa não pode repetir fotos",
            "o template single-landscape não aceita a orientação retrato",
            "os números das páginas devem ser consecutivos", "template desconhecido: nope",
            "o template pair-squares não comporta essa quantidade de fotos",
            "o template pair-squares não aceita a orientação mista",
            "páginas vizinhas não podem repetir o template",
            "a primeira página deve ter o papel de abertura",
            "a última página deve ter o papel de fechamento"}));

    // the same role at both ends; an unknown id skips the orientation check
    const BookPlan extremos{
        .seed = 1,
        .mode = Modo::prova,
        .cover_photo_ids = {},
        .pages = {pagina(1, "single-portrait", {a}, PapelPagina::abertura),
                  pagina(2, "single-landscape", {"zz"}, PapelPagina::abertura)}};
    EXPECT_EQ(validate_plan(extremos, {fotos[0], fotos[1]}),
              (std::vector<std::string>{"cada foto de origem deve aparecer exatamente uma vez",
                                        "a última página deve ter o papel de fechamento",
                                        "a abertura e o fechamento devem ter papéis distintos"}));
    // A plan without pages for a session without photographs is valid: the rules for the first and
    // last page do not apply.
    EXPECT_TRUE(validate_plan(BookPlan{.seed = 0, .mode = Modo::prova}, {}).empty());
}

TEST(ValidatePlan, PlanosQuebrados) {
    const auto fotos = iguais(30, "portrait");
    const BookPlan bom = compose(fotos, Modo::prova, 7);
    // Four pages make sure that the second and third exist and that neither is the closing page,
    // so the changes below touch only middle pages.
    ASSERT_GE(bom.pages.size(), 4u);

    BookPlan trocado = bom;
    // Both pages are now out of place, so the same message is expected twice.
    std::swap(trocado.pages[1].number, trocado.pages[2].number);
    EXPECT_EQ(validate_plan(trocado, fotos),
              (std::vector<std::string>(2, "os números das páginas devem ser consecutivos")));

    BookPlan repetido = bom;
    // One photograph now appears twice and another not at all, yet the message comes once for the
    // whole plan. All are portraits, so no orientation message joins it.
    repetido.pages[1].photo_ids[0] = repetido.pages[2].photo_ids[0];
    EXPECT_EQ(validate_plan(repetido, fotos),
              std::vector<std::string>{"cada foto de origem deve aparecer exatamente uma vez"});

    // runs of dense pages; an unknown template breaks a run
    std::vector<std::string> ids;
    for (const auto& f : fotos) ids.push_back(f.id);
    auto quatro = [&](int i) {
        return std::vector<std::string>(ids.begin() + i, ids.begin() + i + 4);
    };
    // Wraps the given templates, four photographs each, between a single opening and a single
    // closing. It uses 4k + 2 photographs for k templates, so the thirty available allow at most
    // seven.
    auto plano_denso = [&](const std::vector<std::string>& modelos) {
        BookPlan p{.seed = 0, .mode = Modo::prova};
        p.pages.push_back(pagina(1, "single-portrait", {ids[0]}, PapelPagina::abertura));
        int i = 1;
        for (const auto& m : modelos) {
            p.pages.push_back(pagina(static_cast<int>(p.pages.size()) + 1, m, quatro(i)));
            i += 4;
        }
        p.pages.push_back(pagina(static_cast<int>(p.pages.size()) + 1, "single-full", {ids[i]},
                                 PapelPagina::fechamento));
        // The source list is cut to the photographs actually placed; with all thirty, the rule
        // that each appears exactly once would add its own message.
        return std::pair(p, std::vector<PhotoInfo>(fotos.begin(), fotos.begin() + i + 1));
    };
    const std::string denso = "no máximo duas páginas densas podem ficar seguidas";
    struct Caso {
        std::vector<std::string> modelos;
        std::vector<std::string> esperado;
    };
    // The message comes for each dense page from the third of a run on, so three give one and four
    // give two. In the last case the unknown template resets the run, leaving two dense pages and
    // then one.
    const Caso casos[] = {
        {{"quad-grid", "quad-columns"}, {}},
        {{"quad-grid", "quad-columns", "quad-top-feature"}, {denso}},
        {{"quad-grid", "quad-columns", "quad-top-feature", "quad-left-feature"}, {denso, denso}},
        {{"quad-grid", "quad-columns", "quad-nope", "quad-top-feature"},
         {"template desconhecido: quad-nope"}},
    };
    for (const auto& caso : casos) {
        const auto [plano, origem] = plano_denso(caso.modelos);
        EXPECT_EQ(validate_plan(plano, origem), caso.esperado) << caso.modelos.size();
    }
}

}  // namespace
}  // namespace orvela
