#include "orvela/motor/exportacao.hpp"

#include <algorithm>
#include <set>

#include "orvela/base/erros.hpp"
#include "orvela/motor/capa.hpp"
#include "orvela/motor/publicacao.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

Resultado exportar(const Config& config, const BookPlan& plan, const Progresso& progresso,
                   const Cancelar& cancelar, bool sobrescrever) {
    if (_cancelled(cancelar)) throw Cancelado();
    const Config completa = config.com_padroes();
    const std::filesystem::path destino = completa.saida;
    auto [assets, analise] = _prepare_render_assets(completa, plan, progresso, cancelar);

    // From here on the temporary file and the document are released on every path
    // by their owners.
    const auto temporario = _new_sibling_temp(destino);
    Documento documento = _new_editorial_document(completa, plan.mode);
    const auto capa = _render_cover(documento, completa, plan, analise.photos);
    std::vector<CoverWarning> avisos = capa ? capa->warnings : documento.cover_warnings();

    MapaAssets fontes;
    for (const auto& [id, asset] : assets) fontes.emplace(id, asset);
    const int n = static_cast<int>(plan.pages.size());
    for (int i = 1; i <= n; ++i) {
        const PagePlan& pagina = plan.pages[i - 1];
        _avisar(progresso, i - 1, std::max(1, n), "Diagramando o PDF…", cancelar);
        const Template* modelo = buscar_template(pagina.template_id);
        if (!modelo) throw ErroEntrada("Unknown template: " + pagina.template_id);
        documento.render_page(pagina, modelo->resolve(plan.mode), fontes);
        _avisar(progresso, i, std::max(1, n),
                "Diagramando… página " + std::to_string(i) + "/" + std::to_string(n), cancelar);
    }
    documento.salvar(temporario->caminho());
    _validate_export(temporario->caminho(), n + (capa ? 1 : 0));
    if (_cancelled(cancelar)) throw Cancelado();
    {
        const auto trava = _publication_lock(destino);
        std::lock_guard publicando(*trava);
        if (_cancelled(cancelar)) throw Cancelado();
        _publish_pdf(*temporario, destino, sobrescrever);
    }
    if (progresso) progresso(n, std::max(1, n), "Pronto.");

    Resultado resultado;
    resultado.saida = completa.saida;
    resultado.fotos = _fotos_distintas(plan);
    resultado.paginas = n;
    resultado.falhas = std::move(analise.failures);
    resultado.warnings = std::move(avisos);
    return resultado;
}

}  // namespace orvela
