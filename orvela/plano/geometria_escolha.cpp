#include "orvela/plano/geometria.hpp"
#include "orvela/plano/geometria_interno.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/compositor.hpp"

namespace orvela {

namespace {

// What another arrangement must gain over the template's own, and another order
// over the page's, to be drawn instead: a clear gain, never a rounding.
constexpr double VANTAGEM_DO_PROPRIO = 1.12;
constexpr double VANTAGEM_DA_ORDEM = 1.08;
// Scores this close are equal: the earlier candidate keeps the page.
constexpr double EMPATE = 1e-9;

double area(const Rect& r) { return r.width() * r.height(); }

// The leading photograph is at least as large as every other.
bool destaque_maior(const std::vector<Slot>& lugares, std::size_t destaque) {
    const double lider = area(lugares[destaque].rect);
    for (std::size_t i = 0; i < lugares.size(); ++i)
        if (i != destaque && area(lugares[i].rect) > lider * (1.0 + EMPATE)) return false;
    return true;
}

Rect encolhida(const Rect& r, double fator) {
    const double w = r.width() * fator, h = r.height() * fator;
    return Rect(r.x() + (r.width() - w) / 2.0, r.y() + (r.height() - h) / 2.0, w, h);
}

struct Candidato {
    bool destaque_ok = false;
    double nota = 0.0;
    double soma = 0.0;
    std::vector<Slot> lugares;
    std::vector<std::size_t> ordem;
};

std::optional<Candidato> melhor_candidato(const Familia& familia,
                                          const std::vector<double>& proporcoes, const Rect& caixa,
                                          double medianiz, double legenda) {
    const std::size_t n = proporcoes.size();
    std::vector<std::size_t> ordem(n);
    std::iota(ordem.begin(), ordem.end(), 0);
    std::vector<double> razoes(n);
    std::optional<Candidato> melhor;
    bool identidade = true;  // the first permutation is the page's own order
    do {
        for (std::size_t j = 0; j < n; ++j) razoes[j] = proporcoes[ordem[j]];
        for (std::size_t k = 0; k < familia.arvores.size(); ++k) {
            auto lugares = encaixar_arvore(familia.arvores[k], razoes, caixa, medianiz, legenda);
            if (!lugares) continue;
            double soma = 0.0;
            for (const Slot& s : *lugares) soma += area(s.rect);
            const bool ok = !familia.destaque || destaque_maior(*lugares, *familia.destaque);
            const double nota = soma * (k == 0 ? VANTAGEM_DO_PROPRIO : 1.0) *
                                (identidade ? VANTAGEM_DA_ORDEM : 1.0);
            if (melhor && (melhor->destaque_ok && !ok)) continue;
            if (melhor && ok == melhor->destaque_ok && !(nota > melhor->nota * (1.0 + EMPATE)))
                continue;
            melhor = Candidato{ok, nota, soma, std::move(*lugares), ordem};
        }
        identidade = false;
    } while (std::next_permutation(ordem.begin(), ordem.end()));
    return melhor;
}

}  // namespace

PaginaAjustada ajustar_pagina(const Template& modelo, const std::vector<double>& proporcoes,
                              const AreaPagina& area_pagina) {
    if (proporcoes.size() != modelo.slots().size())
        throw ErroContrato("a diagramação " + modelo.id() + " comporta " +
                           std::to_string(modelo.slots().size()) + " fotos, não " +
                           std::to_string(proporcoes.size()));
    for (const double r : proporcoes)
        if (!std::isfinite(r) || !(r > 0.0))
            throw ErroContrato("a proporção de uma foto deve ser um número positivo");

    const Familia familia = familia_da_pagina(modelo, area_pagina);
    const Rect viva = area_pagina.viva();
    // A panorama alone spans the live area, whatever the template's room.
    const bool panorama = proporcoes.size() == 1 && e_panorama(proporcoes.front());
    const Rect caixa = encolhida(viva, panorama ? 1.0 : familia.preenchimento);
    auto melhor =
        melhor_candidato(familia, proporcoes, caixa, area_pagina.medianiz, area_pagina.legenda);
    // A gutter or caption bands too wide for a tiny page give way before the page does.
    if (!melhor) melhor = melhor_candidato(familia, proporcoes, caixa, 0.0, area_pagina.legenda);
    if (!melhor) melhor = melhor_candidato(familia, proporcoes, caixa, 0.0, 0.0);
    if (!melhor)
        throw ErroContrato("nenhum arranjo da diagramação " + modelo.id() + " cabe na página");

    PaginaAjustada pagina;
    pagina.lugares.resize(proporcoes.size());
    for (std::size_t j = 0; j < melhor->ordem.size(); ++j)
        pagina.lugares[melhor->ordem[j]] = melhor->lugares[j];
    pagina.ordem = std::move(melhor->ordem);
    const double util = viva.width() * viva.height();
    pagina.cobertura = util > 0.0 ? melhor->soma / util : 0.0;
    return pagina;
}

}  // namespace orvela
