/*
 * Splits a session into page-sized beats and ranks its photographs for the cover. agrupar_fotos
 * sorts the session, sets aside an opening and an ending, draws the sizes of the middle groups,
 * then fills those groups one by one from a shared list of pending photographs. Ranks in the
 * sorted session and positions in the output use the same scale from 0, which is what lets the
 * movement limit compare them. The seed affects the group sizes alone; every other choice is a
 * comparison with fixed tie-breaks. score_cover works apart from this and uses no generator.
 */
#include "orvela/plano/narrativa.hpp"
#include "orvela/plano/narrativa_interno.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/pesos_capa.hpp"

namespace orvela {

namespace {

// Photographs never move further than this from their place in the session.
constexpr int MOVIMENTO_MAXIMO = 8;
// The opening and the ending are chosen among the first and the last nine.
constexpr int JANELA_EXTREMOS = 9;

// Greatest quality with the rating's weight, then sharpness, then density; lower
// rank on a full tie.
bool melhor_que(const PhotoInfo& a, int rank_a, const PhotoInfo& b, int rank_b) {
    // Later fields count only on an exact tie of the earlier ones. A five-star frame of quality
    // 0.4 scores 0.9 and beats an unrated one of 0.85. The rank is negated so that the earlier
    // photograph is the greater.
    return std::tuple(a.quality + peso_da_avaliacao(a.avaliacao), a.sharpness, a.density, -rank_a) >
           std::tuple(b.quality + peso_da_avaliacao(b.avaliacao), b.sharpness, b.density, -rank_b);
}

// Searches ranks inicio up to but not including fim. Returns -1 when the range holds nothing but
// excluido, so a caller that indexes with the result must pass a range with another photograph in
// it.
int melhor_entre(const std::vector<PhotoInfo>& fotos, int inicio, int fim, int excluido) {
    int melhor = -1;
    for (int r = inicio; r < fim; ++r) {
        if (r == excluido) continue;
        if (melhor < 0 || melhor_que(fotos[r], r, fotos[melhor], melhor)) melhor = r;
    }
    return melhor;
}

// 1 when the candidate shares its similarity group with no photograph already in
// the group; a photograph without a group always counts as different.
int grupo_diferente(const PhotoInfo& candidata, const std::vector<PhotoInfo>& no_grupo) {
    if (!candidata.similarity_group) return 1;
    for (const PhotoInfo& f : no_grupo)
        if (f.similarity_group == candidata.similarity_group) return 0;
    return 1;
}

// Takes the largest difference to any one member, not an average. Densities 0.2 and 0.6 with
// exposures 0.5 and 0.4 give 0.4 + 0.1 = 0.5. An empty group gives 0, which leaves the first slot
// of a group to be decided by closeness.
double contraste(const PhotoInfo& candidata, const std::vector<PhotoInfo>& no_grupo) {
    double maior = 0.0;
    for (const PhotoInfo& f : no_grupo)
        maior = std::max(maior, std::abs(candidata.density - f.density) +
                                    std::abs(candidata.exposure - f.exposure));
    return maior;
}

// The four measure weights add up to 1. Quality 0.8 with the other measures at 0.5 gives 0.686,
// and 0.866 with the bonus for a similarity group not yet used. A photograph without a group gets
// that bonus in every round.
double valor_de_capa(const PhotoInfo& f, const std::set<std::optional<int>>& usados) {
    const bool novo = !f.similarity_group || !usados.contains(f.similarity_group);
    return 0.62 * f.quality + 0.16 * f.sharpness + 0.10 * f.density + 0.12 * f.exposure +
           (novo ? 0.18 : 0.0) + peso_da_avaliacao(f.avaliacao);
}

}  // namespace

PhotoGroup::PhotoGroup(std::vector<std::string> photo_ids, PapelPagina role, std::string density)
    : photo_ids_(std::move(photo_ids)), role_(role), density_(std::move(density)) {
    const std::size_t n = photo_ids_.size();
    // Three is refused, which is why tamanhos_do_meio turns a remainder of three into 1 and 2.
    if (n != 1 && n != 2 && n != 4)
        throw Erro(CodigoErro::plano_invalido, "Um grupo deve ter uma, duas ou quatro fotos.");
    if (density_ != "airy" && density_ != "balanced" && density_ != "dense")
        throw Erro(CodigoErro::plano_invalido, "Densidade de grupo desconhecida.");
}

PhotoGroup grupo_do_meio(std::vector<std::string> ids) {
    switch (ids.size()) {
        case 4: return PhotoGroup(std::move(ids), PapelPagina::sequencia, "dense");
        case 2: return PhotoGroup(std::move(ids), PapelPagina::sequencia, "balanced");
        // Sizes other than 1 also land here and are refused by the PhotoGroup constructor.
        default: return PhotoGroup(std::move(ids), PapelPagina::pausa, "airy");
    }
}

std::vector<PhotoInfo> ordenar_por_sessao(std::vector<PhotoInfo> fotos) {
    // std::sort is not stable, so the id settles equal indexes and keeps the order independent of
    // the input's.
    std::sort(fotos.begin(), fotos.end(), [](const PhotoInfo& a, const PhotoInfo& b) {
        return std::tie(a.index, a.id) < std::tie(b.index, b.id);
    });
    return fotos;
}

double sorteio_uniforme(std::mt19937_64& gerador, double total) {
    const std::uint64_t x = gerador();
    return static_cast<double>(x >> 11) * 0x1.0p-53 * total;
}

// Needs at least one weight, since the fallback index is size - 1. With weights 5, 3, 1 and u =
// 6.2 the running sums are 5 and 8, so index 1 is drawn.
std::size_t sorteio_ponderado(std::mt19937_64& gerador, const std::vector<double>& pesos) {
    double total = 0.0;
    for (double p : pesos) total += p;
    const double u = sorteio_uniforme(gerador, total);
    double acumulado = 0.0;
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        acumulado += pesos[i];
        if (acumulado > u) return i;
    }
    return pesos.size() - 1;
}

std::vector<int> tamanhos_do_meio(int restantes, std::mt19937_64& gerador) {
    static constexpr int TAMANHOS[] = {4, 2, 1};
    static constexpr double PESOS[] = {5.0, 3.0, 1.0};
    std::vector<int> tamanhos;
    int quatros_seguidos = 0;
    while (restantes > 0) {
        // Reached only when the call starts with three, because the loop below refuses any size
        // that would leave three.
        if (restantes == 3) {
            tamanhos.push_back(1);
            tamanhos.push_back(2);
            break;
        }
        std::vector<int> permitidos;
        std::vector<double> pesos;
        for (int i = 0; i < 3; ++i) {
            const int t = TAMANHOS[i];
            // Some size is still allowed at each step: 1 is barred only when four remain, and 2
            // fits there. With five remaining, 2 is barred, so 4 and 1 are drawn with weights 5
            // and 1.
            if (t > restantes || restantes - t == 3) continue;
            if (t == 4 && quatros_seguidos >= 2) continue;
            permitidos.push_back(t);
            pesos.push_back(PESOS[i]);
        }
        const int t = permitidos[sorteio_ponderado(gerador, pesos)];
        tamanhos.push_back(t);
        restantes -= t;
        quatros_seguidos = t == 4 ? quatros_seguidos + 1 : 0;
    }
    return tamanhos;
}

std::vector<std::string> tomar_complementos_adjacentes(std::vector<FotoPendente>& pendentes,
                                                       int tamanho, int posicao) {
    std::vector<PhotoInfo> no_grupo;
    for (int k = 0; k < tamanho; ++k) {
        // The target is the photograph's place in the output; its distance from the rank is how
        // far the photograph moves.
        const int alvo = posicao + k;
        std::vector<std::size_t> candidatas;
        for (std::size_t i = 0; i < pendentes.size(); ++i)
            if (std::abs(pendentes[i].rank - alvo) <= MOVIMENTO_MAXIMO) candidatas.push_back(i);
        if (candidatas.empty())
            throw ErroContrato("nenhuma foto cabe no limite de oito posições da narrativa");

        std::vector<std::size_t> consideradas;
        // Within the candidates this can match only rank alvo - 8. That photograph must go now,
        // because the next position would be nine away from its rank.
        for (std::size_t i : candidatas)
            if (pendentes[i].rank <= alvo - MOVIMENTO_MAXIMO) consideradas.push_back(i);
        // pendentes is in rank order: index 0 is the earliest remaining photograph
        if (consideradas.empty() && k == 0 && candidatas.front() == 0) consideradas.push_back(0);
        if (consideradas.empty()) consideradas = candidatas;

        // greatest (other similarity group, contrast, closeness, id)
        auto chave = [&](std::size_t i) {
            // The tuple refers to the id inside pendentes, so a key must not be kept past the
            // erase below.
            const FotoPendente& p = pendentes[i];
            return std::tuple<int, double, int, const std::string&>(
                grupo_diferente(p.foto, no_grupo), contraste(p.foto, no_grupo),
                -std::abs(p.rank - alvo), p.foto.id);
        };
        std::size_t escolhida = consideradas.front();
        for (std::size_t i : consideradas)
            if (chave(i) > chave(escolhida)) escolhida = i;

        no_grupo.push_back(std::move(pendentes[escolhida].foto));
        pendentes.erase(pendentes.begin() + static_cast<std::ptrdiff_t>(escolhida));
    }
    std::vector<std::string> ids;
    for (const PhotoInfo& f : no_grupo) ids.push_back(f.id);
    return ids;
}

std::vector<PhotoGroup> agrupar_fotos(const std::vector<PhotoInfo>& items, std::int64_t seed) {
    const std::vector<PhotoInfo> fotos = ordenar_por_sessao(items);
    const int n = static_cast<int>(fotos.size());
    if (n == 0) return {};
    if (n == 1) return {PhotoGroup({fotos[0].id}, PapelPagina::abertura, "airy")};

    std::mt19937_64 gerador(static_cast<std::uint64_t>(seed));
    // Both windows cover the whole session when it has nine photographs or fewer, hence the
    // exclusion of abertura in the second search. With two photographs the better one opens and
    // the other ends. From two up, each search has a candidate left, so neither returns -1.
    const int abertura = melhor_entre(fotos, 0, std::min(JANELA_EXTREMOS, n), -1);
    const int fecho = melhor_entre(fotos, std::max(0, n - JANELA_EXTREMOS), n, abertura);

    std::vector<FotoPendente> pendentes;
    for (int r = 0; r < n; ++r)
        if (r != abertura && r != fecho) pendentes.push_back({r, fotos[r]});

    std::vector<PhotoGroup> grupos;
    grupos.push_back(PhotoGroup({fotos[abertura].id}, PapelPagina::abertura, "airy"));
    // The opening holds position 0. Adding each group's size keeps posicao equal to the number of
    // photographs already placed.
    int posicao = 1;
    // The sizes are drawn once, before the first group takes anything out, and add up to the
    // length of pendentes, so the loop empties it.
    for (int tamanho : tamanhos_do_meio(static_cast<int>(pendentes.size()), gerador)) {
        grupos.push_back(grupo_do_meio(tomar_complementos_adjacentes(pendentes, tamanho, posicao)));
        posicao += tamanho;
    }
    grupos.push_back(PhotoGroup({fotos[fecho].id}, PapelPagina::fechamento, "airy"));
    return grupos;
}

// Picks one winner per round instead of sorting, because each winner can lower the value of the
// others in its similarity group. If two frames of one group score 0.98 and 0.96 with the bonus
// and an ungrouped one 0.83, the second frame drops to 0.78 and the ungrouped one comes second.
std::vector<PhotoInfo> score_cover(const std::vector<PhotoInfo>& items) {
    std::vector<PhotoInfo> restantes = ordenar_por_sessao(items);
    std::set<std::optional<int>> usados;
    std::vector<PhotoInfo> ranking;
    ranking.reserve(restantes.size());
    while (!restantes.empty()) {
        auto chave = [&](const PhotoInfo& f) {
            return std::tuple<double, int, const std::string&>(valor_de_capa(f, usados), -f.index,
                                                               f.id);
        };
        auto melhor = restantes.begin();
        for (auto it = restantes.begin(); it != restantes.end(); ++it)
            if (chave(*it) > chave(*melhor)) melhor = it;
        // Must run before the move and the erase, which end the use of this iterator.
        if (melhor->similarity_group) usados.insert(melhor->similarity_group);
        ranking.push_back(std::move(*melhor));
        restantes.erase(melhor);
    }
    return ranking;
}

}  // namespace orvela
