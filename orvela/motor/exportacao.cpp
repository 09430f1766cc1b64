#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/exportacao_interno.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/publicacao_interno.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

std::optional<pdf::CondicaoImpressao> condicao_da_exportacao(const Config& config, Modo mode) {
    if (!config.impressao) return std::nullopt;
    if (mode == Modo::prova)
        throw Erro(CodigoErro::valor_invalido,
                   "O PDF para impressão é do fotolivro: a prova leva marca d'água e códigos e "
                   "não vai para a gráfica.");
    return pdf::condicao_de_impressao(aparado(config.perfil_impressao));
}

int ppi_minimo(NivelQualidade qualidade) {
    return std::max(PPI_MINIMO, qualidade_de(qualidade).dpi);
}

LivroDesenhado desenhar_livro(Caches& caches, const Config& completa, const BookPlan& plan,
                              std::optional<pdf::CondicaoImpressao> impressao,
                              const Progresso& progresso, const Cancelar& cancelar,
                              const std::function<void()>& reservar) {
    // Each photograph goes into the PDF as soon as it is encoded and its bytes are
    // dropped: the document's own image streams are the only copy, so memory
    // grows with the PDF and nothing else. The document is released on every path
    // by its owner.
    const LogoDocumento logo = logo_do_documento(completa, &caches.paginas.logos);
    LivroDesenhado livro{novo_documento_editorial(completa, plan.mode, logo, std::move(impressao))};
    // The cover's photographs are read once, for their pages, and the cover cut from those decodes.
    DecodificacoesDaCapa da_capa = decodificacoes_para_a_capa(completa, plan, livro.documento);
    auto [assets, analise] = preparar_render_assets(
        caches, completa, plan, progresso, cancelar, false,
        [&livro](const RenderAsset& asset) {
            livro.embutidas[asset.id()] = {asset.width(), asset.height()};
            livro.proporcoes[asset.id()] = asset.ratio();
            livro.documento.incorporar(asset);
        },
        &da_capa);
    livro.falhas = std::move(analise.failures);
    reservar();

    const auto capa =
        desenhar_capa(livro.documento, completa, plan, analise.photos, logo.warnings, std::nullopt,
                      &da_capa, &caches.fotos.retidas, &caches.deteccao.classificadores);
    livro.com_capa = capa.has_value();
    livro.avisos = capa ? capa->warnings : logo.warnings;

    const MapaAssets fontes;
    const int n = static_cast<int>(plan.pages.size());
    for (int i = 1; i <= n; ++i) {
        const PagePlan& pagina = plan.pages[i - 1];
        avisar(progresso, i - 1, std::max(1, n), "Diagramando o PDF…", cancelar);
        const Template* modelo = buscar_template(pagina.template_id);
        if (!modelo)
            throw Erro(CodigoErro::plano_invalido,
                       "Diagramação desconhecida: " + pagina.template_id + ".");
        livro.documento.render_page(pagina, modelo->resolve(plan.mode), fontes);
        avisar(progresso, i, std::max(1, n),
               "Diagramando… página " + std::to_string(i) + " de " + std::to_string(n), cancelar);
    }
    // A proof the client ticks ends on the page for a name and a note, and records
    // its session: the choice that comes back is checked against the folder it is
    // used with.
    livro.com_observacoes = livro.documento.com_caixas();
    if (livro.com_observacoes) {
        livro.documento.pagina_de_observacoes(completa.pacote);
        std::vector<FotoRegistrada> fotos;
        for (const PhotoInfo& foto : analise.photos) fotos.push_back({foto.label, foto.path});
        livro.documento.pdf().definir_info(CHAVE_SESSAO,
                                           identidade_da_sessao(completa.pasta, fotos));
    }
    for (const PhotoInfo& foto : analise.photos) livro.arquivos_da_sessao.push_back(foto.path);

    // The codes printed: those of the plan's photographs, in a proof that shows them.
    std::vector<std::string> codigos;
    if (completa.mostrar_codigos && plan.mode == Modo::prova) {
        std::set<std::string> no_plano;
        for (const PagePlan& pagina : plan.pages)
            no_plano.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
        for (const PhotoInfo& foto : analise.photos)
            if (no_plano.count(foto.id)) codigos.push_back(foto.label);
    }
    if (auto aviso = aviso_de_controles(completa, codigos))
        livro.avisos.push_back(std::move(*aviso));
    return livro;
}

Resultado resultado_do_livro(const Config& completa, const BookPlan& plan, LivroDesenhado& livro,
                             int ppi) {
    Resultado resultado;
    resultado.saida = completa.saida;
    resultado.fotos = fotos_distintas(plan);
    resultado.paginas = static_cast<int>(plan.pages.size());
    resultado.falhas = std::move(livro.falhas);
    resultado.warnings = std::move(livro.avisos);
    const auto& embutidas = livro.embutidas;
    // The cells as the pages drew them: from each photograph's own shape, not from
    // the rounded sides of its reduction.
    const GeometriaDoPlano geometria{.ajuste = livro.documento.ajuste(),
                                     .proporcoes = livro.proporcoes};
    resultado.resolucao = avisos_de_resolucao(
        plan,
        [&embutidas](const std::string& id) {
            const auto it = embutidas.find(id);
            return it == embutidas.end() ? std::nullopt : std::optional(it->second);
        },
        geometria, ppi, livro.com_capa ? 1 : 0);
    return resultado;
}

Resultado exportar(const Config& config, const BookPlan& plan, const Progresso& progresso,
                   const Cancelar& cancelar, bool sobrescrever, Caches* caches_dados) {
    if (cancelado(cancelar)) throw Cancelado();
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = config.com_padroes();
    verificar_texto_da_capa(completa, plan.mode);
    auto impressao = condicao_da_exportacao(completa, plan.mode);
    const std::filesystem::path destino = completa.saida;
    // What the rule never allows is refused before any photograph is read; an
    // existing file is met at publication, once the PDF is whole.
    conferir_destino(destino, regra_do_pdf(true));

    // From its reservation on the temporary file is released on every path by its owner.
    std::unique_ptr<TemporarioIrmao> temporario;
    LivroDesenhado livro =
        desenhar_livro(caches, completa, plan, std::move(impressao), progresso, cancelar,
                       [&] { temporario = novo_temporario_irmao(destino); });
    const int n = static_cast<int>(plan.pages.size());
    salvar_no_temporario(livro.documento, *temporario, destino);
    // every page of the book's format, the cover and a proof's last page included
    validar_exportacao(
        temporario->caminho(),
        std::vector<TamanhoPagina>(n + (livro.com_capa ? 1 : 0) + (livro.com_observacoes ? 1 : 0),
                                   livro.documento.tamanho()));
    if (cancelado(cancelar)) throw Cancelado();
    {
        const auto trava = trava_de_publicacao(destino);
        std::lock_guard publicando(*trava);
        if (cancelado(cancelar)) throw Cancelado();
        publicar_pdf(*temporario, destino, regra_do_pdf(sobrescrever, livro.arquivos_da_sessao));
    }
    if (progresso) progresso(n, std::max(1, n), "Pronto.");
    return resultado_do_livro(completa, plan, livro, ppi_minimo(completa.qualidade));
}

}  // namespace orvela
