#include "orvela/plano/narrativa.hpp"
#include "orvela/plano/narrativa_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

PhotoInfo foto(int index, double quality = 0.5, std::optional<int> grupo = std::nullopt) {
    const std::string id = "f" + std::to_string(100 + index) + ".jpg";
    return PhotoInfo{.id = id,
                     .path = id,
                     .label = id.substr(0, 4),
                     .width = 3,
                     .height = 2,
                     .index = index,
                     .quality = quality,
                     .similarity_group = grupo};
}

std::vector<PhotoInfo> sessao(int n) {
    std::vector<PhotoInfo> fotos;
    // The factor 7 shares no divisor with 13, so thirteen consecutive photos get distinct
    // qualities between 0.30 and 0.42 in scrambled order: index 1 gets 0.37, index 2 gets 0.31.
    // Values such as 0.95 set by a test therefore stand out clearly.
    for (int i = 0; i < n; ++i) fotos.push_back(foto(i, 0.3 + 0.01 * ((i * 7) % 13)));
    return fotos;
}

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup in the namespace of the type. That
// lookup does not enter an unnamed namespace, which is why the surrounding one is closed first and
// reopened afterwards.
void PrintTo(const PhotoGroup& g, std::ostream* os) {
    *os << nome(g.role()) << "/" << g.density() << "[";
    for (const auto& id : g.photo_ids()) *os << id << " ";
    *os << "]";
}

namespace {

// Both error types are reduced to their text, so a test using this helper checks the message but
// not which of the two was thrown.
std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    } catch (const ErroContrato& e) {
        return e.what();
    }
    return "";
}

TEST(PhotoGroup, Validacao) {
    for (std::size_t n : {1u, 2u, 4u})
        EXPECT_NO_THROW(
            PhotoGroup(std::vector<std::string>(n, "a"), PapelPagina::sequencia, "dense"));
    for (std::size_t n : {0u, 3u, 5u})
        EXPECT_EQ(erro_de([&] {
                      PhotoGroup(std::vector<std::string>(n, "a"), PapelPagina::sequencia, "airy");
                  }),
                  "Um grupo deve ter uma, duas ou quatro fotos.");
    EXPECT_EQ(erro_de([] { PhotoGroup({"a"}, PapelPagina::pausa, "loose"); }),
              "Densidade de grupo desconhecida.");
}

TEST(AgruparFotos, SessoesCurtas) {
    EXPECT_TRUE(agrupar_fotos({}, 1).empty());
    EXPECT_EQ(agrupar_fotos({foto(0)}, 1),
              std::vector<PhotoGroup>{PhotoGroup({foto(0).id}, PapelPagina::abertura, "airy")});

    // the better of two opens, whatever the input order
    const auto dois = agrupar_fotos({foto(1, 0.9), foto(0, 0.2)}, 5);
    EXPECT_EQ(dois,
              (std::vector<PhotoGroup>{PhotoGroup({foto(1).id}, PapelPagina::abertura, "airy"),
                                       PhotoGroup({foto(0).id}, PapelPagina::fechamento, "airy")}));

    const auto tres = agrupar_fotos({foto(0, 0.9), foto(1), foto(2, 0.6)}, 5);
    ASSERT_EQ(tres.size(), 3u);
    EXPECT_EQ(tres[1], PhotoGroup({foto(1).id}, PapelPagina::pausa, "airy"));

    // five photographs leave three: the fixed tail of a pause then a pair
    const auto cinco = agrupar_fotos(sessao(5), 11);
    ASSERT_EQ(cinco.size(), 4u);
    EXPECT_EQ(cinco[1].role(), PapelPagina::pausa);
    EXPECT_EQ(cinco[2].role(), PapelPagina::sequencia);
    EXPECT_EQ(cinco[2].density(), "balanced");
    EXPECT_EQ(cinco[2].photo_ids().size(), 2u);
    EXPECT_EQ(cinco[3].role(), PapelPagina::fechamento);
}

TEST(AgruparFotos, AberturaEFechoNasJanelasDeNove) {
    // With 30 photos the opening is sought among indexes 0 to 8 and the ending among 21 to 29, so
    // index 12 can win neither despite its quality.
    auto fotos = sessao(30);
    fotos[12].quality = 0.99;  // best photograph, outside both windows
    fotos[4].quality = 0.95;
    fotos[25].quality = 0.95;
    fotos[25].sharpness = 0.4;
    fotos[27].quality = 0.95;  // same quality as 25, less sharp
    const auto grupos = agrupar_fotos(fotos, 3);
    EXPECT_EQ(grupos.front().photo_ids(), std::vector<std::string>{fotos[4].id});
    EXPECT_EQ(grupos.back().photo_ids(), std::vector<std::string>{fotos[25].id});
    EXPECT_EQ(grupos.front().role(), PapelPagina::abertura);
    EXPECT_EQ(grupos.back().role(), PapelPagina::fechamento);
}

TEST(AgruparFotos, DeterministaEIndiferenteAOrdemDeEntrada) {
    auto fotos = sessao(40);
    const auto base = agrupar_fotos(fotos, 42);
    // The 40 photos share 13 quality values, so there are many ties; none of them may be settled
    // by the position in the input.
    std::reverse(fotos.begin(), fotos.end());
    EXPECT_EQ(agrupar_fotos(fotos, 42), base);
    EXPECT_NE(agrupar_fotos(fotos, 43), base);  // the seed does matter for 38 middle photos
}

TEST(MiddleSizes, RegrasDeTamanho) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        std::mt19937_64 g(seed);
        // The size 4 is barred here because three remaining photos always end as 1 then 2, as the
        // next test shows.
        const auto sete = tamanhos_do_meio(7, g);
        EXPECT_NE(sete.front(), 4) << seed;  // it would leave three
        for (int r : {16, 23}) {
            std::mt19937_64 h(seed);
            const auto tamanhos = tamanhos_do_meio(r, h);
            int soma = 0;
            for (std::size_t i = 0; i < tamanhos.size(); ++i) {
                soma += tamanhos[i];
                // The check looks two entries back, so it starts at the third. Three pages of four
                // in a row are forbidden, even for 16, which four such pages would fill exactly.
                if (i >= 2) {
                    EXPECT_FALSE(tamanhos[i] == 4 && tamanhos[i - 1] == 4 && tamanhos[i - 2] == 4)
                        << "seed " << seed << " r " << r;
                }
            }
            EXPECT_EQ(soma, r);
        }
    }
}

TEST(MiddleSizes, SorteiosConsumidos) {
    // three remaining: fixed tail, no draw; one remaining: a draw all the same
    std::mt19937_64 g(9), referencia(9);
    EXPECT_EQ(tamanhos_do_meio(3, g), (std::vector<int>{1, 2}));
    EXPECT_EQ(g(), referencia());
    EXPECT_EQ(tamanhos_do_meio(1, g), (std::vector<int>{1}));
    // Skips one output to match the draw that a single remaining photo costs. Dropping that draw
    // from the code would shift the later choices made with the same seed.
    referencia();
    EXPECT_EQ(g(), referencia());
    EXPECT_TRUE(tamanhos_do_meio(0, g).empty());
}

TEST(SorteioUniforme, MapeamentoDocumentado) {
    std::mt19937_64 g(123), copia(123);
    const std::uint64_t x = copia();
    // Shifting by 11 keeps the top 53 bits, and 9007199254740992 is 2^53, so the quotient lies in
    // [0, 1) and is exact in a double. Exact equality is therefore intended.
    EXPECT_EQ(sorteio_uniforme(g, 9.0), static_cast<double>(x >> 11) / 9007199254740992.0 * 9.0);
    // cumulative choice: weights 5, 3, 1 over u in [0, 9)
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        std::mt19937_64 a(seed), b(seed);
        const double u = sorteio_uniforme(a, 9.0);
        // The running sums are 5, 8 and 9. A draw equal to a boundary belongs to the next entry: u
        // = 5 gives index 1, and u = 8 gives index 2.
        const std::size_t esperado = u < 5 ? 0 : (u < 8 ? 1 : 2);
        EXPECT_EQ(sorteio_ponderado(b, {5.0, 3.0, 1.0}), esperado);
    }
}

TEST(TakeAdjacentComplements, RegrasDeSelecao) {
    auto pendente = [](int rank, std::optional<int> grupo, double densidade = 0.5) {
        PhotoInfo f = foto(rank, 0.5, grupo);
        f.density = densidade;
        return FotoPendente{rank, f};
    };
    {  // first slot takes the earliest; then another similarity group wins
        // Photo 2 is closer and differs in density by 0.4, yet photo 3 wins because it comes from
        // another group. The chosen photos leave the pending list, so just rank 2 remains.
        std::vector<FotoPendente> p = {pendente(1, 7), pendente(2, 7, 0.9), pendente(3, 8)};
        EXPECT_EQ(tomar_complementos_adjacentes(p, 2, 1),
                  (std::vector<std::string>{foto(1).id, foto(3).id}));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].rank, 2);
    }
    {  // all groups differ: the greatest contrast wins over closeness
        // Against the first photo's density of 0.5 the contrasts are 0.05 and 0.45, so rank 5
        // beats the nearer rank 2.
        std::vector<FotoPendente> p = {pendente(1, {}), pendente(2, {}, 0.55),
                                       pendente(5, {}, 0.95)};
        EXPECT_EQ(tomar_complementos_adjacentes(p, 2, 1)[1], foto(5).id);
    }
    {  // equal contrast: the closer one, then the greater id
        std::vector<FotoPendente> p = {pendente(1, {}), pendente(3, {}), pendente(4, {})};
        EXPECT_EQ(tomar_complementos_adjacentes(p, 2, 1)[1], foto(3).id);
        // Distance is measured from the position of the slot being filled. Starting at 1, the
        // second slot is at 2, so ranks 1 and 3 are both one away and the greater id, f103,
        // decides.
        std::vector<FotoPendente> q = {pendente(0, {}), pendente(1, {}), pendente(3, {})};
        EXPECT_EQ(tomar_complementos_adjacentes(q, 2, 1)[1], foto(3).id);  // both one away
    }
    {  // a photograph eight positions behind cannot wait, whatever the others offer
        // The slots are at positions 9 and 10, so ranks 1 and 2 are each exactly eight behind when
        // their turn comes. Rank 9 loses although it has another group and a contrast of 0.49.
        std::vector<FotoPendente> p = {pendente(1, 4), pendente(2, 4), pendente(9, 5, 0.99)};
        EXPECT_EQ(tomar_complementos_adjacentes(p, 2, 9),
                  (std::vector<std::string>{foto(1).id, foto(2).id}));
    }
    {
        // Rank 20 is 19 positions ahead of slot 1, beyond the limit of eight, so the call throws
        // instead of returning a short list.
        std::vector<FotoPendente> p = {pendente(20, {})};
        EXPECT_EQ(erro_de([&] { tomar_complementos_adjacentes(p, 1, 1); }),
                  "nenhuma foto cabe no limite de oito posições da narrativa");
    }
}

TEST(ScoreCover, GulosoComBonusDeGrupoNovo) {
    // a: 0.558 + 0.18; b: 0.527 (+0.18 only while group 1 is unused); c: 0.434 + 0.18
    const auto ranking = score_cover({foto(2, 0.7), foto(1, 0.85, 1), foto(0, 0.9, 1)});
    std::vector<std::string> ids;
    for (const auto& f : ranking) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{foto(0).id, foto(2).id, foto(1).id}));

    // equal values: lower index first
    const auto empate = score_cover({foto(5), foto(3)});
    EXPECT_EQ(empate[0].id, foto(3).id);
    // equal index too: the greater id
    PhotoInfo x = foto(1), y = foto(1);
    x.id = "a";
    y.id = "b";
    EXPECT_EQ(score_cover({x, y})[0].id, "b");
}

}  // namespace
// The catalogue's stars lift a photograph to the opening, the ending and the
// cover's first place, within the windows the narrative keeps: a five-star frame
// at rank 12 of 30 stays in the middle.
TEST(Narrativa, AvaliacaoPesaNaAberturaNoFechoENaCapa) {
    std::vector<PhotoInfo> fotos = sessao(30);
    const std::vector<PhotoGroup> sem = agrupar_fotos(fotos, 3);
    const auto id = [](int i) { return foto(i).id; };
    ASSERT_NE(sem.front().photo_ids().front(), id(4));
    ASSERT_NE(sem.back().photo_ids().front(), id(25));
    ASSERT_NE(score_cover(fotos).front().id, id(12));

    fotos[4].avaliacao = 5;
    fotos[25].avaliacao = 4;
    fotos[12].avaliacao = 5;
    const std::vector<PhotoGroup> com = agrupar_fotos(fotos, 3);
    EXPECT_EQ(com.front().photo_ids().front(), id(4));
    EXPECT_EQ(com.back().photo_ids().front(), id(25));
    // both five-star frames first, the better measured ahead
    EXPECT_EQ(score_cover(fotos)[0].id, id(12));
    EXPECT_EQ(score_cover(fotos)[1].id, id(4));
    EXPECT_EQ(com.size(), sem.size());
    // a rejected frame kept on purpose weighs like an unrated one
    fotos[4].avaliacao = AVALIACAO_REJEITADA;
    EXPECT_EQ(agrupar_fotos(fotos, 3).front().photo_ids(), sem.front().photo_ids());
}

}  // namespace orvela
