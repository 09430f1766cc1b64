#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/planejamento_interno.hpp"

#include "orvela/base/erros.hpp"
#include "orvela/plano/compositor.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

AnalysisResult analisar_config(const Config& config, const Progresso& progresso,
                                const Cancelar& cancelar, bool require_photos) {
    std::vector<Foto> fotos = listar_fotos(config.pasta, config.recursivo);
    if (config.limite > 0 && fotos.size() > static_cast<std::size_t>(config.limite))
        fotos.resize(static_cast<std::size_t>(config.limite));
    if (fotos.empty()) throw ErroEntrada("Nenhuma foto encontrada nessa pasta.");

    AnalysisResult analise = analisar_fotos(
        fotos, cancelar, [&](int percentual, const std::string& rotulo) {
            avisar(progresso, percentual, 100, "Analisando " + rotulo, cancelar);
        });
    // The analysis stops quietly when the token is set between two files.
    if (cancelado(cancelar)) throw Cancelado();
    if (require_photos && analise.photos.empty())
        throw ErroEntrada("Nenhuma foto pôde ser lida. Veja a lista de erros.");
    return analise;
}

PlanAnalysisResult analisar_plano(const Config& config, const Progresso& progresso,
                                  const Cancelar& cancelar) {
    const Config completa = config.com_padroes();
    avisar(progresso, 0, 100, "Procurando fotos…", cancelar);
    AnalysisResult analise = analisar_config(completa, progresso, cancelar, true);
    avisar(progresso, 100, 100, "Compondo o fotolivro…", cancelar);
    BookPlan plano = compose(analise.photos, completa.modo, completa.semente, completa.cover_ids);
    return PlanAnalysisResult{std::move(plano), std::move(analise.photos),
                              std::move(analise.failures)};
}

BookPlan gerar_plano(const Config& config, const Progresso& progresso, const Cancelar& cancelar) {
    return analisar_plano(config, progresso, cancelar).plan;
}

}  // namespace orvela
