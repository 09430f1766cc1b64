/*
 * Tests the edits of a book plan: replacing, removing and swapping photographs, and moving,
 * deleting and adding pages. An edit takes a plan and returns a new one, or throws an Erro and
 * leaves the plan it was given as it was. A table of cases runs against one fixed book of six
 * pages, two tests look at pages of four and at fitted pages, and random chains feed each accepted
 * plan into the next edit. The table and the chains pass accepted plans to `conferir`, with the
 * expected photographs worked out apart from the edit. The first letter of an id fixes the
 * photograph's proportion, so ids alone describe a session.
 */
#include "orvela/plano/edicoes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {
namespace {

// l = landscape 3:2, p = portrait 2:3, s = square, w = panorama 3:1.
double proporcao_de(const std::string& id) {
    // The id must not be empty, since front() on an empty string is undefined. A first letter
    // other than l, p or s falls to 3.0, so a new shape needs its own case here or its photographs
    // count as panoramas.
    switch (id.front()) {
        case 'l': return 1.5;
        case 'p': return 2.0 / 3.0;
        case 's': return 1.0;
        default: return 3.0;
    }
}

// The keys of this map are what the edits take as the session: x9 is not among the keys of SESSAO,
// and the case that tries to use it is refused. A repeated id writes the same value again.
ProporcoesFotos proporcoes_de(const std::vector<std::string>& ids) {
    ProporcoesFotos r;
    for (const auto& id : ids) r[id] = proporcao_de(id);
    return r;
}

// Seventeen photographs, twelve of them on the pages of LIVRO. The five left over include each
// shape, so a case can bring in a landscape, portrait, square or panorama without first taking one
// out of the book.
const ProporcoesFotos SESSAO = proporcoes_de({"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "p1",
                                              "p2", "p3", "p4", "p5", "p6", "s1", "s2", "w1"});

// The number is stored as given, so a fixture must number its own pages from 1 in order. The ids
// are taken by value and moved into the page.
PagePlan pagina(int n, const std::string& modelo, std::vector<std::string> ids, PapelPagina papel) {
    return PagePlan{.number = n, .template_id = modelo, .photo_ids = std::move(ids), .role = papel};
}

// Fitted pages on A4 landscape with a 4 mm gutter.
const AjusteDoLivro AJUSTADA{.modo = ModoDiagramacao::ajustada,
                             .area = {.largura = 841.89,
                                      .altura = 595.28,
                                      .margem = MARGEM_PADRAO_MM * PONTOS_POR_MM,
                                      .medianiz = 4 * PONTOS_POR_MM}};

// Six pages; left out of the book: l8, p6, s1, s2, w1.
const BookPlan LIVRO{
    .seed = 7,
    .mode = Modo::prova,
    .cover_photo_ids = {"l1", "p3", "s1"},
    .pages = {pagina(1, "single-landscape", {"l1"}, PapelPagina::abertura),
              pagina(2, "pair-portraits", {"p1", "p2"}, PapelPagina::sequencia),
              pagina(3, "quad-grid", {"l2", "l3", "l4", "l5"}, PapelPagina::sequencia),
              pagina(4, "pair-landscapes", {"l6", "l7"}, PapelPagina::sequencia),
              pagina(5, "pair-portraits", {"p3", "p4"}, PapelPagina::sequencia),
              pagina(6, "single-portrait", {"p5"}, PapelPagina::fechamento)}};

// "template[ids] …", one page after the other.
std::string paginas(const BookPlan& plan) {
    // Page numbers and roles are left out of the text, so comparing two texts settles the
    // templates, the photographs and their order, and nothing else.
    std::string texto;
    for (const PagePlan& p : plan.pages) {
        // The space goes before each page except the first, so the text has none at its ends and
        // matches the literals in the cases. A plan without pages gives an empty text.
        if (!texto.empty()) texto += " ";
        texto += p.template_id + "[";
        // Photographs are written in stored order, so a swap inside a page shows: l3 and l4
        // exchanged on page 3 give quad-grid[l2 l4 l3 l5], although the page holds the same four.
        for (std::size_t i = 0; i < p.photo_ids.size(); ++i)
            texto += (i ? " " : "") + p.photo_ids[i];
        texto += "]";
    }
    return texto;
}

// Every rule of plan validation holds, the cover is untouched, pages are numbered
// from 1 and the photographs on pages are `esperadas`.
void conferir(const BookPlan& plan, const BookPlan& antes, std::multiset<std::string> esperadas) {
    // The list is read from the plan under test, not from the session, so validation sees the
    // photographs that are really on pages. The comparison with `esperadas` at the end then
    // catches any that were lost or added.
    std::vector<PhotoInfo> fotos;
    for (const PagePlan& p : plan.pages)
        for (const std::string& id : p.photo_ids) {
            // whole-number sizes of the exact proportion
            const double r = proporcao_de(id);
            // The shorter side is 600: 1.5 gives 900 × 600, 2:3 gives 600 × 900 and 3.0 gives 1800
            // × 600. Rounding matters because 2.0 / 3.0 is not exact in binary, and a plain cast
            // could cut a quotient just under 900 down to 899.
            const int w = r >= 1 ? static_cast<int>(std::lround(r * 600)) : 600;
            const int h = r >= 1 ? 600 : static_cast<int>(std::lround(600 / r));
            // The index is the size of the list before the insertion, so it equals the
            // photograph's position. An id found on two pages gives two entries.
            fotos.push_back(PhotoInfo{.id = id,
                                      .path = id,
                                      .label = id,
                                      .width = w,
                                      .height = h,
                                      .index = static_cast<int>(fotos.size())});
        }
    // the cover may show photographs that are no longer on a page
    BookPlan sem_capa = plan;
    // Only the copy loses its cover, because `plan` itself is still needed for the comparison of
    // covers below.
    sem_capa.cover_photo_ids.clear();
    // validate_plan returns its complaints as texts, so comparing with an empty list prints each
    // broken rule when the check fails, with the pages beside it.
    EXPECT_EQ(validate_plan(sem_capa, fotos), std::vector<std::string>{}) << paginas(plan);
    // An edit works on pages alone: cover, seed and mode must come through as they were in
    // `antes`, even when a photograph shown on the cover has left the pages.
    EXPECT_EQ(plan.cover_photo_ids, antes.cover_photo_ids);
    EXPECT_EQ(plan.seed, antes.seed);
    EXPECT_EQ(plan.mode, antes.mode);
    // A multiset keeps repeats, so a photograph placed on two pages counts twice and the
    // comparison fails; a set would hide it.
    std::multiset<std::string> no_livro;
    for (const PhotoInfo& f : fotos) no_livro.insert(f.id);
    EXPECT_EQ(no_livro, esperadas) << paginas(plan);
}

// Repeats are kept here as well, so the result can be compared with the multiset built in
// `conferir`.
std::multiset<std::string> fotos_de(const BookPlan& plan) {
    std::multiset<std::string> r;
    for (const PagePlan& p : plan.pages) r.insert(p.photo_ids.begin(), p.photo_ids.end());
    return r;
}

// One edit of LIVRO with its outcome. A case fills either `paginas`, with `entram` and `saem`, or
// `erro`; the loop at the end of the test reads them accordingly.
struct Caso {
    const char* nome;
    // Takes the plan as an argument so that the loop can run the same edit twice. The lambdas hold
    // `s` by reference, so they must not outlive the test that declares it.
    std::function<BookPlan(const BookPlan&)> editar;
    std::string paginas;                        // the pages expected, or empty for a refusal
    // This field decides how the case runs: when it is not empty a refusal is expected and the
    // pages are not looked at.
    std::string erro;                           // the refusal expected
    // Both default to empty, so refusals can leave them out. Each id in `saem` must be on a page
    // of LIVRO, because the loop erases it through the result of a find.
    std::vector<std::string> entram{}, saem{};  // photographs that join or leave the book
};

// A page keeps its template while the shapes on it stay the same: l8 for l3 keeps quad-grid, but
// l8 for p1 turns pair-portraits into pair-asymmetric-left. Equal templates side by side are also
// avoided: moving page 5 to place 3 puts p3 p4 next to p1 p2, both pair-portraits, and page 2
// becomes pair-asymmetric-left.
TEST(EdicoesDoPlano, CadaEdicaoECadaRecusa) {
    const ProporcoesFotos& s = SESSAO;
    // Pages are passed counted from 1 and slots from 0, while the messages count both from 1: slot
    // 2 of page 2 is reported as position 3. Adding names the page to insert after, so 0 means
    // before the first page and 6 means after the last.
    const std::vector<Caso> casos = {
        // replace
        {"substituir na mesma orientação mantém o modelo",
         [&](const BookPlan& p) { return substituir_foto(p, 3, 1, "l8", s); },
         "single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l8 l4 l5] pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"l8"},
         {"l3"}},
        {"substituir por outra orientação refaz só a página",
         [&](const BookPlan& p) { return substituir_foto(p, 2, 0, "l8", s); },
         "single-landscape[l1] pair-asymmetric-left[l8 p2] quad-grid[l2 l3 l4 l5] "
         "pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"l8"},
         {"p1"}},
        {"panorama ganha página própria",
         [&](const BookPlan& p) { return substituir_foto(p, 3, 1, "w1", s); },
         "single-landscape[l1] pair-portraits[p1 p2] single-landscape[l2] single-full[w1] "
         "pair-asymmetric-left[l4 l5] "
         "pair-landscapes[l6 l7] pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"w1"},
         {"l3"}},
        {"quadrada na abertura",
         [&](const BookPlan& p) { return substituir_foto(p, 1, 0, "s1", s); },
         "single-square-framed[s1] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 "
         "l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"s1"},
         {"l1"}},
        {"página inexistente", [&](const BookPlan& p) { return substituir_foto(p, 9, 0, "l8", s); },
         "", "Página 9 não encontrada no plano."},
        {"posição inexistente",
         [&](const BookPlan& p) { return substituir_foto(p, 2, 2, "l8", s); }, "",
         "A página 2 não tem a posição 3."},
        {"foto de fora da sessão",
         [&](const BookPlan& p) { return substituir_foto(p, 2, 0, "x9", s); }, "",
         "A foto x9 não pertence a esta sessão."},
        {"foto que já está no livro",
         [&](const BookPlan& p) { return substituir_foto(p, 2, 0, "l6", s); }, "",
         "l6 já está no livro, na página 4."},
        // remove
        // the page keeps its place with the other three: no page is added
        {"quatro viram três na mesma página",
         [&](const BookPlan& p) { return remover_foto(p, "l3", s); },
         "single-landscape[l1] pair-portraits[p1 p2] trio-left-feature[l2 l4 l5] "
         "pair-landscapes[l6 l7] pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {},
         {"l3"}},
        {"par vira página de uma",
         [&](const BookPlan& p) { return remover_foto(p, "p1", s); },
         "single-landscape[l1] single-portrait[p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {},
         {"p1"}},
        {"última foto do encerramento: a página anterior encerra",
         [&](const BookPlan& p) { return remover_foto(p, "p5", s); },
         "single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4]",
         "",
         {},
         {"p5"}},
        {"foto da abertura: a página seguinte abre",
         [&](const BookPlan& p) { return remover_foto(p, "l1", s); },
         "pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l7] pair-portraits[p3 "
         "p4] "
         "single-portrait[p5]",
         "",
         {},
         {"l1"}},
        {"remover foto fora do livro", [&](const BookPlan& p) { return remover_foto(p, "s1", s); },
         "", "s1 não está no livro."},
        {"remover a última foto do livro",
         [&](const BookPlan&) {
             // LIVRO has twelve photographs, so this refusal needs a book of its own with a single
             // one. The plan handed in by the loop is ignored, which is why the parameter has no
             // name.
             return remover_foto(
                 BookPlan{.pages = {pagina(1, "single-full", {"s1"}, PapelPagina::abertura)}}, "s1",
                 s);
         },
         "", "Não é possível remover a última foto do livro."},
        // swap
        {"trocar na mesma página",
         [&](const BookPlan& p) { return trocar_fotos(p, "l3", "l4", s); },
         "single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l4 l3 l5] pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {},
         {}},
        {"trocar entre páginas, mesma orientação",
         [&](const BookPlan& p) { return trocar_fotos(p, "l1", "l7", s); },
         "single-landscape[l7] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l1] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {},
         {}},
        {"trocar entre páginas refaz as duas",
         [&](const BookPlan& p) { return trocar_fotos(p, "p1", "l6", s); },
         "single-landscape[l1] pair-asymmetric-left[l6 p2] quad-grid[l2 l3 l4 l5] "
         "pair-asymmetric-right[p1 l7] "
         "pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {},
         {}},
        {"trocar a mesma foto", [&](const BookPlan& p) { return trocar_fotos(p, "l1", "l1", s); },
         "", "Escolha duas fotos diferentes para trocar."},
        {"trocar com foto fora do livro",
         [&](const BookPlan& p) { return trocar_fotos(p, "l1", "s2", s); }, "",
         "s2 não está no livro."},
        // move
        {"mover o encerramento para o início",
         [&](const BookPlan& p) { return mover_pagina(p, 6, 1, s); },
         "single-portrait[p5] single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] "
         "pair-landscapes[l6 l7] pair-portraits[p3 p4]",
         "",
         {},
         {}},
        {"mover a abertura para o fim",
         [&](const BookPlan& p) { return mover_pagina(p, 1, 6, s); },
         "pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l7] pair-portraits[p3 "
         "p4] "
         "single-portrait[p5] single-landscape[l1]",
         "",
         {},
         {}},
        // the page moved is the one the photographer looks at: its neighbour gives way
        {"mover para junto do mesmo modelo mantém a página movida e refaz a vizinha",
         [&](const BookPlan& p) { return mover_pagina(p, 5, 3, s); },
         "single-landscape[l1] pair-asymmetric-left[p1 p2] pair-portraits[p3 p4] quad-grid[l2 l3 "
         "l4 l5] pair-landscapes[l6 l7] single-portrait[p5]",
         "",
         {},
         {}},
        {"mover para o mesmo lugar não muda nada",
         [&](const BookPlan& p) { return mover_pagina(p, 3, 3, s); },
         paginas(LIVRO),
         "",
         {},
         {}},
        {"mover para fora do livro", [&](const BookPlan& p) { return mover_pagina(p, 2, 7, s); },
         "", "Não é possível mover a página para a posição 7: o livro vai de 1 a 6."},
        // delete
        {"excluir uma página do meio",
         [&](const BookPlan& p) { return excluir_pagina(p, 3, s); },
         "single-landscape[l1] pair-portraits[p1 p2] pair-landscapes[l6 l7] pair-portraits[p3 p4] "
         "single-portrait[p5]",
         "",
         {},
         {"l2", "l3", "l4", "l5"}},
        {"excluir a página entre dois modelos iguais refaz a seguinte",
         [&](const BookPlan& p) { return excluir_pagina(excluir_pagina(p, 4, s), 3, s); },
         "single-landscape[l1] pair-portraits[p1 p2] pair-asymmetric-left[p3 p4] "
         "single-portrait[p5]",
         "",
         {},
         {"l2", "l3", "l4", "l5", "l6", "l7"}},
        {"excluir a única página",
         [&](const BookPlan&) {
             // As with the last photograph, a book of one page is built on the spot, since LIVRO
             // would still have five pages left.
             return excluir_pagina(
                 BookPlan{.pages = {pagina(1, "single-full", {"s1"}, PapelPagina::abertura)}}, 1,
                 s);
         },
         "", "O livro precisa de pelo menos uma página."},
        // add
        {"adicionar ao fim: a nova página encerra",
         [&](const BookPlan& p) {
             // Page 6 is the last, so the new page goes to the end. Two squares share one page,
             // and the old closing page keeps its template though it no longer closes the book.
             return adicionar_pagina(p, {"s1", "s2"}, 6, s);
         },
         "single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] pair-landscapes[l6 l7] "
         "pair-portraits[p3 p4] single-portrait[p5] pair-squares[s1 s2]",
         "",
         {"s1", "s2"},
         {}},
        {"adicionar no início: a nova página abre",
         [&](const BookPlan& p) { return adicionar_pagina(p, {"l8"}, 0, s); },
         "single-full[l8] single-landscape[l1] pair-portraits[p1 p2] quad-grid[l2 l3 l4 l5] "
         "pair-landscapes[l6 l7] pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"l8"},
         {}},
        {"adicionar panorama e retrato: cada um na sua página",
         [&](const BookPlan& p) {
             // A panorama does not share a page, so these two photographs make two pages. They go
             // in after page 2 and become pages 3 and 4, and the book grows from six pages to
             // eight.
             return adicionar_pagina(p, {"w1", "p6"}, 2, s);
         },
         "single-landscape[l1] pair-portraits[p1 p2] single-landscape[w1] single-portrait[p6] "
         "quad-grid[l2 l3 l4 l5] "
         "pair-landscapes[l6 l7] pair-portraits[p3 p4] single-portrait[p5]",
         "",
         {"w1", "p6"},
         {}},
        {"adicionar três fotos",
         [&](const BookPlan& p) {
             // The three photographs are free and belong to the session, so their number is the
             // only ground for refusal. A page of three can still arise by removal, as
             // trio-left-feature does above when l3 leaves the page of four.
             return adicionar_pagina(p, {"s1", "s2", "l8"}, 1, s);
         },
         "", "Escolha uma, duas ou quatro fotos para a nova página."},
        {"adicionar a mesma foto duas vezes",
         [&](const BookPlan& p) {
             // Two is an accepted number and s1 is not in the book, so the refusal can only come
             // from the repeated id.
             return adicionar_pagina(p, {"s1", "s1"}, 1, s);
         },
         "", "s1 foi escolhida mais de uma vez."},
        {"adicionar foto que já está no livro",
         [&](const BookPlan& p) {
             // One photograph already in use is enough to refuse the whole page, although s1 is
             // free. The message names the offending photograph and its page.
             return adicionar_pagina(p, {"s1", "p2"}, 1, s);
         },
         "", "p2 já está no livro, na página 2."},
        {"adicionar fora do livro",
         [&](const BookPlan& p) { return adicionar_pagina(p, {"s1"}, 7, s); }, "",
         "Não é possível pôr a página depois da página 7: o livro tem 6 páginas."},
    };
    for (const Caso& caso : casos) {
        // Puts the case's name on each failure reported below, including those raised inside
        // `conferir`.
        SCOPED_TRACE(caso.nome);
        // Each case starts from a fresh copy, so cases do not depend on their order and the copy
        // can be compared with LIVRO after a refusal.
        const BookPlan antes = LIVRO;
        if (!caso.erro.empty()) {
            try {
                caso.editar(antes);
                // Reached only when the edit did not throw. ADD_FAILURE does not leave the test,
                // so the remaining cases still run.
                ADD_FAILURE() << "aceita";
            } catch (const Erro& e) {
                // A refusal must be reported as an input error, and its text must match to the
                // letter, since the page and position numbers in it are part of what is tested.
                EXPECT_EQ(e.tipo(), TipoErro::entrada);
                EXPECT_EQ(std::string(e.what()), caso.erro);
            }
            // A refused edit must leave the plan it was given untouched, with no half-made change.
            EXPECT_EQ(antes, LIVRO);
            continue;
        }
        const BookPlan depois = caso.editar(antes);
        EXPECT_EQ(paginas(depois), caso.paginas);
        std::multiset<std::string> esperadas = fotos_de(LIVRO);
        // Erasing through an iterator takes away one occurrence, while erasing by value would take
        // away all equal ones. The find must succeed, because erasing end() is undefined.
        for (const auto& id : caso.saem) esperadas.erase(esperadas.find(id));
        esperadas.insert(caso.entram.begin(), caso.entram.end());
        conferir(depois, LIVRO, esperadas);
        // The same edit on the same plan must give an equal plan, in numbers and roles as well as
        // in templates and photographs.
        EXPECT_EQ(caso.editar(antes), depois) << "determinística";
    }
}

// A move never adds a page: where the new order would put a third page of four in
// a row, and so halve one, the move is refused; past the pair of fours, to the
// end, the page goes, each page as it was.
TEST(EdicoesDoPlano, MoverNuncaDivideUmaPagina) {
    // Pages 2, 4 and 5 hold four photographs each, and the pair on page 3 is all that keeps them
    // from being three in a row.
    const BookPlan livro{
        .seed = 3,
        .mode = Modo::prova,
        .cover_photo_ids = {"l1"},
        .pages = {pagina(1, "single-landscape", {"l1"}, PapelPagina::abertura),
                  pagina(2, "quad-grid", {"l2", "l3", "l4", "l5"}, PapelPagina::sequencia),
                  pagina(3, "pair-portraits", {"p1", "p2"}, PapelPagina::sequencia),
                  pagina(4, "quad-top-feature", {"l6", "p3", "p4", "p5"}, PapelPagina::sequencia),
                  pagina(5, "quad-left-feature", {"l7", "l8", "s1", "s2"}, PapelPagina::sequencia),
                  pagina(6, "single-portrait", {"p6"}, PapelPagina::fechamento)}};
    const ProporcoesFotos s = SESSAO;
    try {
        // With page 2 in place 3 the order becomes single, pair, four, four, four, single, which
        // is the run of three that must be refused.
        mover_pagina(livro, 2, 3, s);
        ADD_FAILURE() << "aceita";
    } catch (const Erro& e) {
        EXPECT_EQ(e.tipo(), TipoErro::entrada);
        EXPECT_EQ(std::string(e.what()),
                  "Mover a página 2 para a posição 3 dividiria uma página em duas (três de "
                  "quatro fotos seguidas).");
    }
    // The target is the place in the finished order. In place 6 the moved page comes after the
    // single portrait, so the longest run of fours is two, and each template stays as it was.
    EXPECT_EQ(paginas(mover_pagina(livro, 2, 6, s)),
              "single-landscape[l1] pair-portraits[p1 p2] quad-top-feature[l6 p3 p4 p5] "
              "quad-left-feature[l7 l8 s1 s2] single-portrait[p6] quad-grid[l2 l3 l4 l5]");

    // Nor does deleting the pair between them.
    const auto recusa = [](auto&& editar) {
        // Returns the message of the refusal, or "aceita" when nothing was thrown, so that a
        // single comparison covers both outcomes.
        try {
            editar();
        } catch (const Erro& e) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda
            // returns a string.
            EXPECT_EQ(e.tipo(), TipoErro::entrada);
            return std::string(e.what());
        }
        return std::string("aceita");
    };
    // Without page 3 the fours on pages 2, 4 and 5 would become pages 2, 3 and 4, again three in a
    // row.
    EXPECT_EQ(recusa([&] { excluir_pagina(livro, 3, s); }),
              "Excluir a página 3 dividiria uma página em duas (três de quatro fotos seguidas).");
    // The two pages of four already stand together here, on pages 2 and 3, so one more four
    // directly after them would make the run of three.
    const BookPlan dois_de_quatro{
        .seed = 3,
        .mode = Modo::prova,
        .cover_photo_ids = {"l1"},
        .pages = {pagina(1, "single-landscape", {"l1"}, PapelPagina::abertura),
                  pagina(2, "quad-grid", {"l2", "l3", "l4", "l5"}, PapelPagina::sequencia),
                  pagina(3, "quad-top-feature", {"l6", "p3", "p4", "p5"}, PapelPagina::sequencia),
                  pagina(4, "pair-portraits", {"p1", "p2"}, PapelPagina::sequencia),
                  pagina(5, "single-portrait", {"p6"}, PapelPagina::fechamento)}};
    // None of these four is on a page of `dois_de_quatro`, so the additions below are not refused
    // for photographs already in use.
    const std::vector<std::string> quatro{"l7", "l8", "s1", "s2"};
    // A new page of four beside two others is laid out as two pairs: the pages
    // already in the book stay as they were.
    EXPECT_EQ(paginas(adicionar_pagina(dois_de_quatro, quatro, 3, s)),
              "single-landscape[l1] quad-grid[l2 l3 l4 l5] quad-top-feature[l6 p3 p4 p5] "
              "pair-asymmetric-left[l7 l8] pair-squares[s1 s2] pair-portraits[p1 p2] "
              "single-portrait[p6]");
    // After page 4 the pair stands between the new page and the other fours, so the four
    // photographs stay together: five pages plus one. After page 3 they took two pages and the
    // book had seven.
    EXPECT_EQ(adicionar_pagina(dois_de_quatro, quatro, 4, s).pages.size(), 6u);
    // Deleting the closing page brings no fours together: they stay on pages 2, 4 and 5, with the
    // pair still between them.
    EXPECT_EQ(paginas(excluir_pagina(livro, 6, s)),
              "single-landscape[l1] quad-grid[l2 l3 l4 l5] pair-portraits[p1 p2] "
              "quad-top-feature[l6 p3 p4 p5] quad-left-feature[l7 l8 s1 s2]");
}

// On fitted pages a page laid out again keeps its photographs in the order its
// arrangement draws them: the landscape leads the asymmetric pair.
TEST(EdicoesDoPlano, PaginaAjustadaGuardaAOrdemDesenhada) {
    // The portrait is passed before the landscape on purpose, so that keeping the order given and
    // storing the order drawn lead to different results.
    const BookPlan novo = adicionar_pagina(LIVRO, {"p6", "l8"}, 6, SESSAO, AJUSTADA);
    const PagePlan& p = novo.pages.back();
    // The checks below are about two photographs sharing the last page. If they had been split
    // over two pages there would be nothing to compare, so the test stops here.
    ASSERT_EQ(p.photo_ids.size(), 2u);
    std::vector<double> razoes;
    for (const auto& id : p.photo_ids) razoes.push_back(proporcao_de(id));
    const Template* t = buscar_template(p.template_id);
    // The pointer is dereferenced in the next check, so the test has to stop here if the template
    // is not found.
    ASSERT_NE(t, nullptr);
    // Fitting the stored photographs once more must give the order 0, 1, which shows that the page
    // already holds them as they are drawn.
    EXPECT_EQ(ajustar_pagina(*t, razoes, AJUSTADA.area).ordem, (std::vector<std::size_t>{0, 1}))
        << p.template_id;
    // The choice of template is left open; only for this one is the exact order known, with l8
    // ahead of p6 though they were passed the other way round.
    if (p.template_id == "pair-asymmetric-left") {
        EXPECT_EQ(p.photo_ids, (std::vector<std::string>{"l8", "p6"}));
    }
}

// Composed sessions of every shape, then long chains of random edits: each edit
// that is accepted leaves a plan that passes validation with exactly the photographs
// expected; each refusal leaves the plan as it was. Every other session is laid
// out on fitted pages.
TEST(EdicoesDoPlano, CadeiasDeEdicoesSempreValidas) {
    // Repeated letters weigh the draw: of seven, three are landscapes, two portraits, one square
    // and one panorama.
    const char* formas = "lllppsw";
    for (std::uint64_t semente = 0; semente < 12; ++semente) {
        const AjusteDoLivro ajuste = semente % 2 ? AJUSTADA : AjusteDoLivro{};
        // The standard fixes the output of mt19937_64 for a given seed, and plain remainders are
        // used instead of library distributions, whose results may differ between implementations.
        // The seed and step printed on a failure are therefore enough to repeat it.
        std::mt19937_64 sorte(semente);
        std::vector<PhotoInfo> fotos;
        ProporcoesFotos proporcoes;
        std::vector<std::string> sessao;
        // Between 6 and 35 photographs.
        const int n = 6 + static_cast<int>(sorte() % 30);
        for (int i = 0; i < n; ++i) {
            // The running number makes each id unique even when shapes repeat, for instance l0,
            // l1, p2. The first letter is what `proporcao_de` reads.
            const std::string id = std::string(1, formas[sorte() % 7]) + std::to_string(i);
            sessao.push_back(id);
            proporcoes[id] = proporcao_de(id);
        }
        // composed from two photographs of every three; the third starts unused
        for (std::size_t i = 0; i < sessao.size(); ++i) {
            if (i % 3 == 2) continue;
            const std::string& id = sessao[i];
            // Small sizes with the exact proportion of each letter: l is 3 × 2, p is 2 × 3, s is 3
            // × 3 and w is 3 × 1. They must agree with `proporcao_de`, since the edits work from
            // the proportions and compose from these sizes.
            const int w = id.front() == 'p' ? 2 : 3;
            const int h = id.front() == 'l' ? 2 : id.front() == 'p' ? 3 : id.front() == 's' ? 3 : 1;
            fotos.push_back(PhotoInfo{.id = id,
                                      .path = id,
                                      .label = id,
                                      .width = w,
                                      .height = h,
                                      .index = static_cast<int>(fotos.size())});
        }
        if (fotos.empty()) continue;
        BookPlan plano = compose(fotos, Modo::fotolivro, static_cast<std::int64_t>(semente));
        // Cover, seed and mode are compared with this first plan after each step, so a slow drift
        // along the chain is caught as well.
        const BookPlan inicial = plano;
        for (int passo = 0; passo < 150; ++passo) {
            // The list must not be empty, or the remainder divides by zero. `usadas` keeps at
            // least one id because removing the last photograph or page is refused; `livres` can
            // run out and is tested before use.
            const auto qualquer = [&](const std::vector<std::string>& ids) {
                return ids[sorte() % ids.size()];
            };
            // Sorted out again at each step from the current plan, so the two lists cannot fall
            // out of line with it after an edit or a refusal.
            std::vector<std::string> usadas, livres;
            for (const auto& id : sessao)
                (pagina_da_foto(plano, id) ? usadas : livres).push_back(id);
            const int paginas_n = static_cast<int>(plano.pages.size());
            // Counted from 1, as the edits expect, hence the minus one wherever the page is read
            // from the vector.
            const int pagina_qualquer = 1 + static_cast<int>(sorte() % paginas_n);
            // Starts as the photographs now in the book; each case below changes it before making
            // the edit, without looking at the edit's result.
            std::multiset<std::string> esperadas = fotos_de(plano);
            BookPlan novo;
            // Only these refusals are legitimate here: a photograph swapped with
            // itself, the last photograph or page of the book, a page of three.
            bool pode_recusar = false;
            try {
                // Each case sets `pode_recusar` before calling the edit, because the handler reads
                // it after the throw.
                switch (sorte() % 6) {
                    case 0: {
                        // With no free photograph there is nothing to bring in. The continue
                        // belongs to the loop over steps, so this step is used up without an edit.
                        if (livres.empty()) continue;
                        const PagePlan& p = plano.pages[pagina_qualquer - 1];
                        const int slot = static_cast<int>(sorte() % p.photo_ids.size());
                        const std::string entra = qualquer(livres);
                        esperadas.erase(esperadas.find(p.photo_ids[slot]));
                        esperadas.insert(entra);
                        novo = substituir_foto(plano, pagina_qualquer, slot, entra, proporcoes,
                                               ajuste);
                        break;
                    }
                    case 1: {
                        const std::string sai = qualquer(usadas);
                        esperadas.erase(esperadas.find(sai));
                        pode_recusar = usadas.size() == 1;
                        novo = remover_foto(plano, sai, proporcoes, ajuste);
                        break;
                    }
                    case 2: {
                        // Both are drawn from the same list and may be the same photograph, which
                        // is one of the refusals allowed. A swap leaves the expected photographs
                        // as they are.
                        const std::string a = qualquer(usadas), b = qualquer(usadas);
                        pode_recusar = a == b;
                        novo = trocar_fotos(plano, a, b, proporcoes, ajuste);
                        break;
                    }
                    case 3:
                        // The target lies between 1 and the number of pages, so it is never
                        // outside the book, and moving a page to its own place is accepted.
                        // `pode_recusar` stays false: the only refusal left is that of halving a
                        // page.
                        novo = mover_pagina(plano, pagina_qualquer,
                                            1 + static_cast<int>(sorte() % paginas_n), proporcoes,
                                            ajuste);
                        break;
                    case 4:
                        for (const auto& id : plano.pages[pagina_qualquer - 1].photo_ids)
                            esperadas.erase(esperadas.find(id));
                        pode_recusar = paginas_n == 1;
                        novo = excluir_pagina(plano, pagina_qualquer, proporcoes, ajuste);
                        break;
                    default: {
                        std::vector<std::string> novas;
                        // One, two and four are the numbers accepted for a new page.
                        const std::size_t quantas = std::vector<std::size_t>{1, 2, 4}[sorte() % 3];
                        for (const auto& id : livres)
                            if (novas.size() < quantas && sorte() % 2) novas.push_back(id);
                        esperadas.insert(novas.begin(), novas.end());
                        // The draw may come up short, for instance when four are wanted and two
                        // are free. Two would still be accepted and three or none refused, so the
                        // flag permits a refusal without demanding one.
                        pode_recusar = novas.size() != quantas;
                        novo = adicionar_pagina(plano, novas,
                                                static_cast<int>(sorte() % (paginas_n + 1)),
                                                proporcoes, ajuste);
                    }
                }
            } catch (const Erro& e) {
                // A move that would halve a page is refused rather than adding one.
                if (std::string(e.what()).find("dividiria uma página") != std::string::npos)
                    continue;
                // Any other refusal must be one the case announced. The message carries the seed
                // and the step needed to reach it again.
                EXPECT_TRUE(pode_recusar)
                    << e.what() << " (semente " << semente << ", passo " << passo << ")";
                // Stops at the first failure, since the later steps of the chain would only bury
                // it under more messages.
                if (::testing::Test::HasFailure()) return;
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "semente " << semente << ", passo " << passo);
            conferir(novo, inicial, esperadas);
            if (::testing::Test::HasFailure()) return;
            // The accepted plan becomes the start of the next step, so the edits build on each
            // other. It is taken over only after `conferir` has passed, and a refused step keeps
            // the old one.
            plano = std::move(novo);
        }
    }
}

}  // namespace
}  // namespace orvela
