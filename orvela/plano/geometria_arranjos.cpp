#include "orvela/plano/geometria.hpp"

#include <algorithm>
#include <numeric>

namespace orvela {

namespace {

// An arrangement covering less than this share of the best one is no alternative a
// designer would offer.
constexpr double COBERTURA_MINIMA = 0.85;

}  // namespace

std::vector<std::vector<std::size_t>> arranjos_da_pagina(const Template& modelo,
                                                         const std::vector<double>& proporcoes,
                                                         const AreaPagina& area,
                                                         std::size_t maximo) {
    // Every order of the photographs, each drawn as the fitting draws it; orders the
    // fitting turns into the same one are one arrangement.
    struct Arranjo {
        std::vector<std::size_t> ordem;
        double cobertura;
    };
    std::vector<Arranjo> arranjos;
    std::vector<std::size_t> ordem(proporcoes.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::vector<double> razoes(proporcoes.size());
    do {
        for (std::size_t j = 0; j < ordem.size(); ++j) razoes[j] = proporcoes[ordem[j]];
        const PaginaAjustada pagina = ajustar_pagina(modelo, razoes, area);
        std::vector<std::size_t> desenhada;
        for (const std::size_t j : pagina.ordem) desenhada.push_back(ordem[j]);
        if (std::none_of(arranjos.begin(), arranjos.end(),
                         [&](const Arranjo& a) { return a.ordem == desenhada; }))
            arranjos.push_back({std::move(desenhada), pagina.cobertura});
    } while (std::next_permutation(ordem.begin(), ordem.end()));

    double melhor = 0.0;
    for (const Arranjo& a : arranjos) melhor = std::max(melhor, a.cobertura);
    std::erase_if(arranjos,
                  [&](const Arranjo& a) { return a.cobertura < COBERTURA_MINIMA * melhor; });
    // best first; equal coverage in order of the photographs
    std::stable_sort(arranjos.begin(), arranjos.end(), [](const Arranjo& a, const Arranjo& b) {
        return a.cobertura > b.cobertura || (a.cobertura == b.cobertura && a.ordem < b.ordem);
    });
    std::vector<std::vector<std::size_t>> ordens;
    for (Arranjo& a : arranjos) {
        if (ordens.size() >= maximo) break;
        ordens.push_back(std::move(a.ordem));
    }
    return ordens;
}

}  // namespace orvela
