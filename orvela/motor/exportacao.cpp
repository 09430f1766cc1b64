#include "orvela/motor/exportacao.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/publicacao_interno.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

Resultado exportar(const Config& config, const BookPlan& plan, const Progresso& progresso,
                   const Cancelar& cancelar, bool sobrescrever, Caches* caches_dados) {
    if (cancelado(cancelar)) throw Cancelado();
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = config.com_padroes();
    verificar_texto_da_capa(completa);
    const std::filesystem::path destino = completa.saida;
    // What the rule never allows is refused before any photograph is read; an
    // existing file is met at publication, once the PDF is whole.
    conferir_destino(destino, regra_do_pdf(true));
    // Each photograph goes into the PDF as soon as it is encoded and its bytes are
    // dropped: the document's own image streams are the only copy, so memory
    // grows with the PDF and nothing else. The document is released on every path
    // by its owner.
    const LogoDocumento logo = logo_do_documento(completa, &caches.paginas.logos);
    Documento documento = novo_documento_editorial(completa, plan.mode, logo);
    std::map<std::string, TamanhoImagem> embutidas;  // pixels of each photograph as embedded
    // The cover's photographs are read once, for their pages, and the cover cut from those decodes.
    DecodificacoesDaCapa da_capa = decodificacoes_para_a_capa(completa, plan, documento);
    auto [assets, analise] = preparar_render_assets(
        caches, completa, plan, progresso, cancelar, false,
        [&documento, &embutidas](RenderAsset asset) {
            embutidas[asset.id()] = {asset.width(), asset.height()};
            documento.incorporar(asset);
        },
        &da_capa);

    // From here on the temporary file is released on every path by its owner.
    const auto temporario = novo_temporario_irmao(destino);
    const auto capa = desenhar_capa(documento, completa, plan, analise.photos, logo.warnings,
                                    std::nullopt, &da_capa, &caches.fotos.retidas);
    std::vector<CoverWarning> avisos = capa ? capa->warnings : logo.warnings;

    const MapaAssets fontes;
    const int n = static_cast<int>(plan.pages.size());
    for (int i = 1; i <= n; ++i) {
        const PagePlan& pagina = plan.pages[i - 1];
        avisar(progresso, i - 1, std::max(1, n), "Diagramando o PDF…", cancelar);
        const Template* modelo = buscar_template(pagina.template_id);
        if (!modelo)
            throw Erro(CodigoErro::plano_invalido,
                       "Diagramação desconhecida: " + pagina.template_id + ".");
        documento.render_page(pagina, modelo->resolve(plan.mode), fontes);
        avisar(progresso, i, std::max(1, n),
               "Diagramando… página " + std::to_string(i) + " de " + std::to_string(n), cancelar);
    }
    // A proof the client ticks records its session: the choice that comes back is
    // checked against the folder it is used with.
    if (completa.formulario && plan.mode == Modo::prova) {
        std::vector<FotoRegistrada> fotos;
        for (const PhotoInfo& foto : analise.photos) fotos.push_back({foto.label, foto.path});
        documento.pdf().definir_info(CHAVE_SESSAO, identidade_da_sessao(completa.pasta, fotos));
    }
    salvar_no_temporario(documento, *temporario, destino);
    validar_exportacao(temporario->caminho(), n + (capa ? 1 : 0));
    if (cancelado(cancelar)) throw Cancelado();
    {
        const auto trava = trava_de_publicacao(destino);
        std::lock_guard publicando(*trava);
        if (cancelado(cancelar)) throw Cancelado();
        std::vector<std::string> fotos;
        for (const PhotoInfo& foto : analise.photos) fotos.push_back(foto.path);
        publicar_pdf(*temporario, destino, regra_do_pdf(sobrescrever, fotos));
    }
    if (progresso) progresso(n, std::max(1, n), "Pronto.");

    // The codes printed: those of the plan's photographs, in a proof that shows them.
    std::vector<std::string> codigos;
    if (completa.mostrar_codigos && plan.mode == Modo::prova) {
        std::set<std::string> no_plano;
        for (const PagePlan& pagina : plan.pages)
            no_plano.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
        for (const PhotoInfo& foto : analise.photos)
            if (no_plano.count(foto.id)) codigos.push_back(foto.label);
    }
    if (auto aviso = aviso_de_controles(config, codigos)) avisos.push_back(std::move(*aviso));

    Resultado resultado;
    resultado.saida = completa.saida;
    resultado.fotos = fotos_distintas(plan);
    resultado.paginas = n;
    resultado.falhas = std::move(analise.failures);
    resultado.warnings = std::move(avisos);
    GeometriaDoPlano geometria{.ajuste = documento.ajuste(), .proporcoes = {}};
    for (const auto& [id, pixels] : embutidas)
        geometria.proporcoes[id] = static_cast<double>(pixels.largura) / pixels.altura;
    resultado.resolucao = avisos_de_resolucao(
        plan,
        [&embutidas](const std::string& id) {
            const auto it = embutidas.find(id);
            return it == embutidas.end() ? std::nullopt : std::optional(it->second);
        },
        geometria);
    return resultado;
}

}  // namespace orvela
