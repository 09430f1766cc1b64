#include "orvela/plano/geometria.hpp"

#include <algorithm>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

Rect AreaPagina::viva() const {
    // A margin wider than half the page leaves a live area of nothing at its centre.
    const double mx = std::min(std::max(0.0, margem), largura / 2.0);
    const double my = std::min(std::max(0.0, margem), altura / 2.0);
    return Rect(mx, my, std::max(0.0, largura - 2.0 * mx), std::max(0.0, altura - 2.0 * my));
}

std::vector<Slot> diagramar_pagina(const Template& modelo, Modo modo,
                                   const std::vector<double>& proporcoes,
                                   const AjusteDoLivro& ajuste) {
    if (ajuste.modo == ModoDiagramacao::ajustada)
        return ajustar_pagina(modelo, proporcoes, ajuste.area).lugares;
    if (proporcoes.size() != modelo.slots().size())
        throw ErroContrato("a diagramação " + modelo.id() + " comporta " +
                           std::to_string(modelo.slots().size()) + " fotos, não " +
                           std::to_string(proporcoes.size()));
    const double W = ajuste.area.largura, H = ajuste.area.altura;
    const auto em_pontos = [W, H](const Rect& r) {
        return Rect(r.x() * W, r.y() * H, r.width() * W, r.height() * H);
    };
    // the resolved template is a new value: it must outlive the slots read from it
    const Template resolvido = modelo.resolve(modo);
    std::vector<Slot> lugares;
    for (std::size_t i = 0; i < proporcoes.size(); ++i) {
        const Slot& s = resolvido.slots()[i];
        lugares.push_back(Slot{fit_contain(em_pontos(s.rect), proporcoes[i]),
                               s.caption.vazio() ? Rect() : em_pontos(s.caption)});
    }
    return lugares;
}

}  // namespace orvela
