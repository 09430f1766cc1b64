// What the desk's views show of the project, read through the engine: a
// photograph's pixels and its resolution in the book (its tooltips), its marks,
// how the book lays its pages out, and a page drawn large for the large view.
#include <cmath>

#include "orvela/motor/proporcoes.hpp"
#include "orvela/paginas/formato.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/preview_grid.hpp"

namespace orvela::ui {

QString ControladorMesa::dica_da_foto(const QString& photo_id) const {
    const auto pixels = pixels_da_foto(para_std(photo_id), *caches_);
    if (!pixels) return {};
    QString dica = QStringLiteral("%1 × %2 px").arg(pixels->largura).arg(pixels->altura);
    if (project_state())
        if (const auto ppi = ppi_no_plano(project_state()->plan, para_std(photo_id), *pixels,
                                          geometria_do_livro()))
            dica += QStringLiteral(" · %1 ppi no livro").arg(*ppi);
    return dica;
}

MarcasFoto ControladorMesa::marcas_da_foto(const QString& photo_id) const {
    if (!project_state()) return {};
    const auto marcas = project_state()->marcas.find(para_std(photo_id));
    return marcas == project_state()->marcas.end() ? MarcasFoto{} : marcas->second;
}

GeometriaDoPlano ControladorMesa::geometria_do_livro() const {
    if (!project_state()) return {};
    return {.ajuste = ajuste_do_livro(engine_config(), project_state()->plan.mode),
            .proporcoes = proporcoes_da_sessao()};
}

std::function<QImage()> ControladorMesa::desenho_da_pagina(int page_number, int width) const {
    if (!project_state()) return {};
    Config config = engine_config();
    // 1:1: the page as wide as the PDF's photographs are embedded for (its dpi).
    const int largura =
        width > 0 ? width
                  : static_cast<int>(std::nearbyint(tamanho_da_pagina(config.formato).largura /
                                                    72.0 * qualidade_de(config.qualidade).dpi));
    // The project as it is now; the engine's caches outlive the window if need be.
    return [config = std::move(config), plano = project_state()->plan, page_number, largura,
            caches = caches_] {
        return to_qimage(desenhar_pagina(config, plano, page_number, largura, {}, caches.get()));
    };
}

}  // namespace orvela::ui
