#include "orvela/motor/renderizacao.hpp"
#include "orvela/base/imagem/codecs.hpp"
#include "orvela/motor/renderizacao_interno.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <unordered_map>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/planejamento_interno.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/preview.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/paginas/tipografia.hpp"
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

namespace fs = std::filesystem;

// A cover drawn for a preview, as Caches::capas keeps it.
struct CapaDePrevia {
    Miniatura imagem;
    std::vector<CoverWarning> avisos;
    std::string foto_classica;
    std::optional<AlvoCapa> alvo_classico;
};

namespace {

// No embedded photograph is smaller than this on its long side.
constexpr int LADO_MINIMO = 640;

// Why photographs of the plan are not among those measured: the configured limit
// left them out (the folder lists them past its first `limite` captures), or they
// could not be read (unreadable, or gone from the folder).
std::string mensagem_fotos_ausentes(const Config& config, const std::vector<std::string>& ids) {
    std::set<std::string> alem_do_limite;
    if (config.limite > 0) {
        std::vector<Foto> fotos;
        try {
            fotos = listar_fotos(config.pasta, config.recursivo);
        } catch (const Erro& e) {
            // the folder is gone: nothing was left out by the limit
            if (e.tipo() != TipoErro::arquivo) throw;
        }
        for (std::size_t i = static_cast<std::size_t>(config.limite); i < fotos.size(); ++i) {
            alem_do_limite.insert(fotos[i].caminho);
            for (const Foto& gemea : fotos[i].gemeas) alem_do_limite.insert(gemea.caminho);
        }
    }
    std::vector<std::string> ilegiveis, fora;
    for (const auto& id : ids)
        (alem_do_limite.count(id) ? fora : ilegiveis).push_back(fs::path(id).filename().string());
    std::vector<std::string> frases;
    if (!ilegiveis.empty())
        frases.push_back("Fotos do plano não puderam ser lidas: " + juntar(ilegiveis, ", "));
    if (!fora.empty())
        frases.push_back("Fotos do plano ficaram fora do limite de " +
                         std::to_string(config.limite) + (config.limite == 1 ? " foto" : " fotos") +
                         " do projeto: " + juntar(fora, ", "));
    return juntar(frases, "; ");
}

// Each id once, at its first occurrence.
std::vector<std::string> sem_repetir(const std::vector<std::string>& ids) {
    std::vector<std::string> unicos;
    std::set<std::string> vistos;
    for (const auto& id : ids)
        if (vistos.insert(id).second) unicos.push_back(id);
    return unicos;
}

// Reduces an opened photograph to the quality's longest side, stamps the
// watermark and encodes it. The asset keeps the shape of the photograph, as
// measured (`medida`, when known) or as opened, never of its rounded reduction, so
// that its page places it as the plan did.
RenderAsset codificar_foto(Imagem foto, const std::string& photo_id, const std::string& codigo,
                           const Config& config, const std::optional<Imagem>& marca, int lado,
                           double medida = 0.0) {
    const double proporcao =
        medida > 0.0 ? medida : static_cast<double>(foto.largura()) / foto.altura();
    foto = redimensionar(std::move(foto), lado);
    if (marca)
        foto = aplicar_marca_dagua(std::move(foto), *marca, config.marca_largura,
                                   config.marca_opacidade);
    Bytes jpeg = codificar_jpeg_colorido(foto, qualidade_de(config.qualidade).jpeg);
    return RenderAsset(photo_id, codigo, std::move(jpeg), foto.largura(), foto.altura(), proporcao);
}

// The document a thumbnail is drawn into: the editorial document of the
// configuration, its logo prepared once for the whole operation.
OpcoesMiniatura opcoes_de_miniatura(const Config& config, const BookPlan& plan,
                                    const std::shared_ptr<const LogoDocumento>& logo,
                                    Caches& caches) {
    OpcoesMiniatura opcoes;
    opcoes.document_factory = [config, logo, modo = plan.mode] {
        return novo_documento_editorial(config, modo, *logo);
    };
    opcoes.style_fingerprint = assinatura_do_estilo(config, plan.mode, plan.seed);
    opcoes.cache = &caches.paginas.miniaturas;
    return opcoes;
}

// Everything besides the photograph that changes a prepared asset's pixels: the
// side, the JPEG quality and the watermark (its kind, text or logo file, and its
// settings).
std::string chave_de_estilo(const Config& config, Modo mode, int lado) {
    std::string chave =
        std::to_string(lado) + "|" + std::to_string(qualidade_de(config.qualidade).jpeg);
    if (mode == Modo::prova && config.marca_dagua && config.marca_opacidade > 0.0) {
        chave += "|marca|" + std::to_string(config.marca_largura) + "|" +
                 std::to_string(config.marca_opacidade) + "|" + aparado(config.estudio);
        if (!aparado(config.logo).empty())
            chave += "|logo|" + identidade_do_arquivo(aparado(config.logo));
    }
    return chave;
}

// One photograph prepared at a preview side, from the cache when it holds it;
// `marca` draws the watermark only when the photograph has to be prepared.
RenderAsset asset_de_previa(Caches& caches, const Config& config, Modo mode, const std::string& id,
                            const std::string& codigo, int lado,
                            const std::function<const std::optional<Imagem>&()>& marca) {
    const std::string chave = identidade_do_arquivo(id) + "|" + chave_de_estilo(config, mode, lado);
    if (auto guardado = caches.previa.buscar(chave)) return *guardado;
    // the analysis's own decode when it was kept; full-size pixels are never held
    Imagem foto = abrir_para_previa(Foto{id, codigo}, lado, &caches.fotos.retidas);
    RenderAsset asset = codificar_foto(std::move(foto), id, codigo, config, marca(), lado);
    caches.previa.guardar(chave, asset, asset.jpeg().size());
    return asset;
}

// Previews show pages as trimmed: the bleed is for the print lab's file alone.
Config sem_sangria(Config config) {
    config.sangria_mm = 0.0;
    return config;
}

MapaAssets como_fontes(const MapaRenderAssets& assets) {
    MapaAssets fontes;
    for (const auto& [id, asset] : assets) fontes.emplace(id, asset);
    return fontes;
}

}  // namespace

int lado_da_previa(NivelQualidade qualidade, int width) {
    const int lado = std::clamp(2 * width, LADO_MINIMO, LADO_PREVIA);
    return std::min(lado, lado_para_qualidade(qualidade));
}

int lado_para_qualidade(NivelQualidade qualidade, TamanhoPagina pagina) {
    const double lado =
        std::max(pagina.largura, pagina.altura) / 72.0 * qualidade_de(qualidade).dpi;
    return std::max(LADO_MINIMO, static_cast<int>(std::nearbyint(lado)));
}

namespace {

// The page a book's layout is drawn on: its area's, or A4 landscape for the default
// (catalogue) geometry that knows no page.
TamanhoPagina pagina_do_ajuste(const AjusteDoLivro& ajuste) {
    if (ajuste.area.largura > 0.0 && ajuste.area.altura > 0.0)
        return {ajuste.area.largura, ajuste.area.altura};
    return A4_PAISAGEM;
}

// Where a photograph of proportion `proporcao` lies on each page that holds it:
// (page number, its rectangle in points, contained in its slot for the plan's
// mode or fitted with the page's photographs); a page whose template is unknown, or
// a fitted page with a photograph of unknown proportion, gives an empty rectangle.
std::vector<std::pair<int, Rect>> lugares_no_plano(const BookPlan& plan,
                                                   const std::string& photo_id, double proporcao,
                                                   const GeometriaDoPlano& geometria) {
    const bool ajustada = geometria.ajuste.modo == ModoDiagramacao::ajustada;
    std::vector<std::pair<int, Rect>> lugares;
    for (const PagePlan& pagina : plan.pages) {
        const auto lugar = std::find(pagina.photo_ids.begin(), pagina.photo_ids.end(), photo_id);
        if (lugar == pagina.photo_ids.end()) continue;
        const Template* modelo = buscar_template(pagina.template_id);
        const std::size_t n = pagina.photo_ids.size();
        bool conhecidas = modelo && modelo->slots().size() == n;
        std::vector<double> proporcoes;
        for (const std::string& id : pagina.photo_ids) {
            const auto medida = geometria.proporcoes.find(id);
            // the catalogue's slots contain each photograph alone: the others' shapes do not matter
            if (id != photo_id && medida == geometria.proporcoes.end() && ajustada)
                conhecidas = false;
            proporcoes.push_back(id == photo_id                         ? proporcao
                                 : medida == geometria.proporcoes.end() ? 1.0
                                                                        : medida->second);
        }
        if (!conhecidas) {
            lugares.emplace_back(pagina.number, Rect());
            continue;
        }
        // the catalogue's slots take the whole page, A4 landscape unless the book has another
        AjusteDoLivro ajuste = geometria.ajuste;
        if (!ajustada) {
            const TamanhoPagina folha = pagina_do_ajuste(ajuste);
            ajuste.area = {.largura = folha.largura, .altura = folha.altura};
        }
        const std::vector<Slot> slots = diagramar_pagina(*modelo, plan.mode, proporcoes, ajuste);
        for (std::size_t i = 0; i < n; ++i)
            if (pagina.photo_ids[i] == photo_id) lugares.emplace_back(pagina.number, slots[i].rect);
    }
    return lugares;
}

}  // namespace

AjusteDoLivro ajuste_do_livro(const Config& config, Modo mode) {
    return AjusteDoLivro{
        .modo = config.diagramacao,
        .area = area_editorial(tamanho_da_pagina(config.formato), mode,
                               MARGEM_PADRAO_MM * PONTOS_POR_MM, medianiz_em_pontos(config))};
}

int lado_no_plano(const BookPlan& plan, const std::string& photo_id, double proporcao,
                  NivelQualidade qualidade, const GeometriaDoPlano& geometria) {
    const int teto = lado_para_qualidade(qualidade, pagina_do_ajuste(geometria.ajuste));
    if (!std::isfinite(proporcao) || proporcao <= 0.0) return teto;
    double maior = 0.0;  // points
    for (const auto& [pagina, foto] : lugares_no_plano(plan, photo_id, proporcao, geometria)) {
        if (foto.vazio()) return teto;
        maior = std::max({maior, foto.width(), foto.height()});
    }
    if (maior <= 0.0) return teto;  // on no page: as for a full page
    const double lado = maior / 72.0 * qualidade_de(qualidade).dpi;
    return std::clamp(static_cast<int>(std::nearbyint(lado)), std::min(LADO_MINIMO, teto), teto);
}

std::optional<int> ppi_no_plano(const BookPlan& plan, const std::string& photo_id,
                                TamanhoImagem pixels, const GeometriaDoPlano& geometria) {
    if (pixels.largura <= 0 || pixels.altura <= 0) return std::nullopt;
    const double proporcao = static_cast<double>(pixels.largura) / pixels.altura;
    std::optional<double> menor;
    for (const auto& [numero, foto] : lugares_no_plano(plan, photo_id, proporcao, geometria)) {
        if (foto.width() <= 0.0) continue;
        const double ppi = pixels.largura / (foto.width() / 72.0);
        if (!menor || ppi < *menor) menor = ppi;
    }
    if (!menor) return std::nullopt;
    return static_cast<int>(std::nearbyint(*menor));
}

std::vector<AvisoResolucao> avisos_de_resolucao(
    const BookPlan& plan,
    const std::function<std::optional<TamanhoImagem>(const std::string&)>& pixels,
    const GeometriaDoPlano& geometria, int ppi_limite, int paginas_antes) {
    std::vector<AvisoResolucao> avisos;
    std::set<std::string> vistas;
    for (const PagePlan& pagina : plan.pages) {
        for (const std::string& id : pagina.photo_ids) {
            if (!vistas.insert(id).second) continue;
            const auto tamanho = pixels(id);
            if (!tamanho || tamanho->largura <= 0 || tamanho->altura <= 0) continue;
            const auto medida = geometria.proporcoes.find(id);
            const double proporcao = medida != geometria.proporcoes.end()
                                         ? medida->second
                                         : static_cast<double>(tamanho->largura) / tamanho->altura;
            std::optional<std::pair<double, int>> pior;  // (ppi, page)
            for (const auto& [numero, foto] : lugares_no_plano(plan, id, proporcao, geometria)) {
                if (foto.width() <= 0.0) continue;
                const double ppi = tamanho->largura / (foto.width() / 72.0);
                if (!pior || ppi < pior->first) pior = std::pair(ppi, numero);
            }
            if (!pior) continue;
            const int ppi = static_cast<int>(std::nearbyint(pior->first));
            if (ppi >= ppi_limite) continue;
            // the plan numbers its pages from 1 in order; the PDF counts the cover first
            int posicao = 0;
            while (posicao < static_cast<int>(plan.pages.size()) &&
                   plan.pages[posicao].number != pior->second)
                ++posicao;
            avisos.push_back({id, fs::path(id).stem().string(), ppi, pior->second,
                              paginas_antes + posicao + 1, ppi_limite});
        }
    }
    // in the order of the pages named, then of first appearance
    std::stable_sort(avisos.begin(), avisos.end(),
                     [](const auto& a, const auto& b) { return a.pagina < b.pagina; });
    return avisos;
}

std::optional<Imagem> marca_dagua_do_ciclo(const Config& config, Modo mode, LogosLidos* lidos) {
    if (mode != Modo::prova || !config.marca_dagua || !(config.marca_opacidade > 0.0))
        return std::nullopt;
    const std::string logo = aparado(config.logo);
    std::error_code erro;
    if (!logo.empty() && fs::is_regular_file(logo, erro)) {
        try {
            return logo_branco(carregar_logo(logo, lidos));
        } catch (const Cancelado&) {
            throw;
        } catch (const std::exception&) {
            // an unreadable logo gives the typographic watermark
        }
    }
    const std::string estudio = aparado(config.estudio);
    return marca_textual(estudio.empty() ? std::string(TEXTO_MARCA_DAGUA_PADRAO)
                                         : estudio + " · PROVA");
}

void Caches::clear_cache() {
    paginas.miniaturas.limpar();
    previa.limpar();
    capas.limpar();
}

void Caches::limpar() {
    fotos.limpar();
    paginas.limpar();
    deteccao.limpar();
    previa.limpar();
    capas.limpar();
    proporcoes.limpar();
    analises.limpar();
    rostos.limpar();
}

std::pair<MapaRenderAssets, AnalysisResult> preparar_render_assets(
    Caches& caches, const Config& config, const BookPlan& plan, const Progresso& progresso,
    const Cancelar& cancelar, int lado_previa, const EntregaAsset& entregar,
    DecodificacoesDaCapa* capa) {
    const bool previa = lado_previa > 0;
    std::vector<std::string> planejadas;
    for (const PagePlan& pagina : plan.pages)
        planejadas.insert(planejadas.end(), pagina.photo_ids.begin(), pagina.photo_ids.end());
    std::vector<std::string> todas = planejadas;
    todas.insert(todas.end(), plan.cover_photo_ids.begin(), plan.cover_photo_ids.end());
    const std::vector<std::string> necessarias = sem_repetir(todas);

    // A photograph rejected in the catalogue since the plan was made stays in it. A
    // preview takes the folder's last measurement while none of its files changed:
    // an edit of the plan lists no folder and reads no catalogue.
    std::optional<AnalysisResult> vigente;
    if (previa) vigente = analise_vigente(caches, config, necessarias);
    AnalysisResult analise =
        vigente ? std::move(*vigente)
                : analisar_config(caches, config, progresso, cancelar, false,
                                  std::set<std::string>(necessarias.begin(), necessarias.end()));
    std::unordered_map<std::string, const PhotoInfo*> medidas;
    for (const PhotoInfo& foto : analise.photos) medidas.emplace(foto.id, &foto);

    std::vector<std::string> ausentes;
    for (const auto& id : necessarias)
        if (!medidas.count(id)) ausentes.push_back(id);
    if (!ausentes.empty())
        throw Erro(CodigoErro::arquivo_ilegivel, mensagem_fotos_ausentes(config, ausentes));

    std::vector<PhotoInfo> das_paginas;
    for (const auto& id : planejadas) das_paginas.push_back(*medidas.at(id));
    // The cover may keep photographs the photographer took out of the book since
    // (all of them were read above): the rules of the pages are checked on theirs.
    BookPlan paginas = plan;
    const std::set<std::string> nas_paginas(planejadas.begin(), planejadas.end());
    std::erase_if(paginas.cover_photo_ids,
                  [&](const std::string& id) { return !nas_paginas.contains(id); });
    if (const auto violacoes = validate_plan(paginas, das_paginas); !violacoes.empty())
        throw Erro(CodigoErro::plano_invalido, "Plano inválido: " + juntar(violacoes, "; ") + ".");

    GeometriaDoPlano geometria{.ajuste = ajuste_do_livro(config, plan.mode), .proporcoes = {}};
    for (const auto& id : necessarias) {
        const PhotoInfo& info = *medidas.at(id);
        if (info.width > 0 && info.height > 0)
            geometria.proporcoes[id] = static_cast<double>(info.width) / info.height;
    }
    std::optional<Imagem> marca;
    bool marca_pronta = false;
    std::mutex guarda_marca;
    // The watermark is drawn only when some photograph has to be prepared.
    const auto marca_do_plano = [&]() -> const std::optional<Imagem>& {
        std::lock_guard trava(guarda_marca);
        if (!marca_pronta) {
            marca = marca_dagua_do_ciclo(config, plan.mode, &caches.paginas.logos);
            marca_pronta = true;
        }
        return marca;
    };
    // Photographs are encoded on the pool and taken back here in order, so the
    // reports and their cancellation points are those of a single-threaded run.
    // Only encoded bytes outlive each photograph.
    const auto codificar = [&](int indice) {
        const std::string& id = necessarias[indice];
        const PhotoInfo& info = *medidas.at(id);
        const double proporcao =
            info.height > 0 ? static_cast<double>(info.width) / info.height : 0.0;
        if (previa)
            return asset_de_previa(caches, config, plan.mode, id, info.label, lado_previa,
                                   marca_do_plano);
        // decoded straight at a reduced DCT scale (JPEG) or reduced row by row
        // (PNG, TIFF) when the photograph is larger than its side on the page:
        // full-size pixels are never held
        const int lado = lado_no_plano(plan, id, proporcao, config.qualidade, geometria);
        const int para_capa = capa ? capa->lado(id, proporcao) : 0;
        Imagem foto =
            abrir_reduzida(Foto{id, info.label}, std::max(lado, para_capa), &caches.fotos.retidas);
        if (para_capa > 0) capa->guardar(id, foto, para_capa);
        return codificar_foto(std::move(foto), id, info.label, config, marca_do_plano(), lado,
                              proporcao);
    };
    MapaRenderAssets assets;
    const int n = static_cast<int>(necessarias.size());
    if (n > 0) avisar(progresso, 0, n, "Preparando fotos…", cancelar);
    em_ordem(
        n,
        [&](int k) -> std::optional<RenderAsset> {
            if (cancelado(cancelar)) return std::nullopt;  // the next report raises it
            return codificar(k);
        },
        [&](int k, std::optional<RenderAsset> asset) {
            if (!asset) throw Cancelado();
            if (entregar)
                entregar(std::move(*asset));
            else
                assets.emplace(necessarias[k], std::move(*asset));
            avisar(progresso, k + 1, n,
                   "Preparando fotos… " + std::to_string(k + 1) + " de " + std::to_string(n),
                   cancelar);
            if (k + 1 < n) avisar(progresso, k + 1, n, "Preparando fotos…", cancelar);
            return true;
        });
    return {std::move(assets), std::move(analise)};
}

const PagePlan& pagina_selecionada(const BookPlan& plan, int page_number) {
    for (const PagePlan& pagina : plan.pages)
        if (pagina.number == page_number) return pagina;
    throw Erro(CodigoErro::pagina_inexistente,
               "Página " + std::to_string(page_number) + " não encontrada no plano.");
}

Imagem abrir_foto(const std::string& photo_id) {
    return abrir(Foto{photo_id, fs::path(photo_id).stem().string()});
}

std::pair<MapaRenderAssets, ProporcoesFotos> preparar_assets_do_ciclo(const Config& config,
                                                                      const BookPlan& plan,
                                                                      int page_number,
                                                                      const Cancelar& cancelar) {
    const PagePlan& pagina = pagina_selecionada(plan, page_number);
    const std::vector<std::string> ids = sem_repetir(pagina.photo_ids);
    const std::optional<Imagem> marca = marca_dagua_do_ciclo(config, plan.mode);
    MapaRenderAssets assets;
    ProporcoesFotos proporcoes;
    for (const auto& id : ids) {
        if (cancelado(cancelar)) throw Cancelado();
        Imagem foto = abrir_foto(id);
        const double proporcao = static_cast<double>(foto.largura()) / foto.altura();
        proporcoes[id] = proporcao;
        // in the catalogue's slot of the book's page: the page's other photographs unread
        const TamanhoPagina folha = tamanho_da_pagina(config.formato);
        const GeometriaDoPlano no_catalogo{
            .ajuste = {.modo = ModoDiagramacao::catalogo,
                       .area = {.largura = folha.largura, .altura = folha.altura}},
            .proporcoes = {}};
        const int lado = lado_no_plano(plan, id, proporcao, config.qualidade, no_catalogo);
        assets.emplace(id, codificar_foto(std::move(foto), id, fs::path(id).stem().string(), config,
                                          marca, lado));
        if (cancelado(cancelar)) throw Cancelado();
    }
    return {std::move(assets), std::move(proporcoes)};
}

Documento novo_documento_editorial(const Config& config, Modo mode) {
    return novo_documento_editorial(config, mode, logo_do_documento(config));
}

Documento novo_documento_editorial(const Config& config, Modo mode, const LogoDocumento& logo,
                                   std::optional<pdf::CondicaoImpressao> impressao) {
    OpcoesDocumento opcoes;
    opcoes.impressao = std::move(impressao);
    opcoes.logo = logo.png;
    opcoes.logo_proporcao = logo.proporcao;
    const bool caixas = config.formulario && mode == Modo::prova;
    opcoes.nota_capa = mode == Modo::prova ? nota_da_prova(config, caixas) : "";
    opcoes.formulario = caixas;
    opcoes.estudio = config.estudio;
    opcoes.site = config.site;
    opcoes.paleta = paleta_paginas(config.fundo_paginas);
    opcoes.paleta_capa = logo.paleta_capa;
    opcoes.sombra_fotos = config.sombra_fotos;
    opcoes.sangria = sangria_em_pontos(config);
    opcoes.modo = mode;
    opcoes.diagramacao = config.diagramacao;
    opcoes.medianiz = medianiz_em_pontos(config);
    Documento documento(config.titulo, config.subtitulo, tamanho_da_pagina(config.formato),
                        Tipografia(), std::move(opcoes));
    return documento;
}

nlohmann::json assinatura_do_estilo(const Config& config, Modo mode, std::int64_t seed) {
    nlohmann::json logo = nlohmann::json::array();
    const std::string caminho_logo = aparado(config.logo);
    std::error_code erro;
    if (caminho_logo.empty()) {
        logo = {"", nullptr, nullptr};
    } else {
        const fs::path absoluto = fs::absolute(caminho_logo, erro);
        const auto impressao = impressao_arquivo(absoluto);
        logo.push_back(absoluto.string());
        logo.push_back(impressao ? nlohmann::json(impressao->tamanho) : nlohmann::json(nullptr));
        logo.push_back(impressao ? nlohmann::json(impressao->modificado_ns)
                                 : nlohmann::json(nullptr));
    }
    return nlohmann::json::array({std::string(nome(mode)),
                                  seed,
                                  std::string(nome(config.estilo_capa)),
                                  config.titulo,
                                  config.subtitulo,
                                  config.estudio,
                                  config.site,
                                  config.cor_fundo,
                                  std::string(nome(config.fundo_paginas)),
                                  config.sombra_fotos,
                                  std::string(nome(config.qualidade)),
                                  config.marca_dagua,
                                  config.marca_opacidade,
                                  config.marca_largura,
                                  config.foto_capa_id,
                                  config.capa_foco_x,
                                  config.capa_foco_y,
                                  config.capa_zoom,
                                  config.capa_enquadramento,
                                  logo,
                                  config.formulario,
                                  std::string(nome(config.diagramacao)),
                                  medianiz_em_pontos(config),
                                  nome(config.formato)});
}

PreviewResult gerar_preview(const Config& config, const BookPlan& plan, int width,
                            const Progresso& progresso, const Cancelar& cancelar,
                            Caches* caches_dados) {
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = sem_sangria(config.com_padroes());
    auto [assets, analise] = preparar_render_assets(caches, completa, plan, progresso, cancelar,
                                                    lado_da_previa(completa.qualidade, width));
    // named apart: the cover's thread takes it by reference (a structured binding
    // cannot be captured by every compiler that reads this code)
    const std::vector<PhotoInfo>& medidas = analise.photos;

    const auto logo =
        std::make_shared<const LogoDocumento>(logo_do_documento(completa, &caches.paginas.logos));
    std::vector<Miniatura> miniaturas;
    std::vector<CoverWarning> avisos = logo->warnings;
    std::string foto_classica;
    std::optional<AlvoCapa> alvo_classico;

    const int n = static_cast<int>(plan.pages.size());
    const bool tem_fonte_de_capa = completa.estilo_capa == EstiloCapa::classica
                                       ? !analise.photos.empty()
                                       : !plan.cover_photo_ids.empty();
    // The cover is drawn beside the pages (it decodes and searches faces on its own),
    // unless the cache holds it; it goes first in the result either way.
    struct CapaDesenhada {
        Miniatura imagem;
        std::vector<CoverWarning> avisos;
        std::string foto_classica;
        std::optional<AlvoCapa> alvo_classico;
    };
    std::future<std::optional<CapaDesenhada>> capa_a_caminho;
    const bool com_capa = completa.capa_mosaico && tem_fonte_de_capa;
    if (com_capa) {
        avisar(progresso, 0, std::max(1, n + 1), "Renderizando capa…", cancelar);
        // Everything the cover is drawn from: the style without the pages'
        // appearance, the cover photographs, the width and every analysed file
        // (the classic cover chooses among all of them).
        nlohmann::json estilo = assinatura_do_estilo(completa, plan.mode, 0);
        estilo[8] = nullptr;   // page background
        estilo[9] = nullptr;   // photo shadow
        estilo[21] = nullptr;  // how internal pages are laid out
        estilo[22] = nullptr;  // and their gutter
        std::string chave = estilo.dump() + "|" + std::to_string(width) + "|" +
                            juntar(plan.cover_photo_ids, "|") + "|" + chamada_da_prova(completa) +
                            "|" + completa.nota_capa;
        for (const PhotoInfo& foto : analise.photos) chave += "|" + identidade_do_arquivo(foto.id);
        // The classic cover chooses among the photographs on the pages.
        if (completa.estilo_capa == EstiloCapa::classica)
            for (const PagePlan& pagina : plan.pages) chave += "|" + juntar(pagina.photo_ids, "|");
        if (auto guardada_lru = caches.capas.buscar(chave)) {
            const CapaDePrevia* guardada = guardada_lru->get();
            avisos = guardada->avisos;
            foto_classica = guardada->foto_classica;
            alvo_classico = guardada->alvo_classico;
            // an image of its own, as a freshly drawn cover would be
            miniaturas.push_back(std::make_shared<const Imagem>(guardada->imagem->clonar()));
        } else {
            capa_a_caminho = std::async(
                std::launch::async,
                [&, chave = std::move(chave)]() -> std::optional<CapaDesenhada> {
                    std::optional<CapaDesenhada> feita;
                    Documento documento = novo_documento_editorial(completa, plan.mode, *logo);
                    try {
                        // a thumbnail is drawn from the cover at the usual 150 ppi
                        if (auto capa = desenhar_capa(
                                documento, completa, plan, medidas, logo->warnings, DPI_MOSAICO,
                                nullptr, &caches.fotos.retidas, &caches.deteccao.classificadores)) {
                            const double escala =
                                static_cast<double>(width) / documento.tamanho().largura;
                            feita = CapaDesenhada{std::make_shared<const Imagem>(
                                                      documento.pdf().rasterizar(0, escala)),
                                                  capa->warnings, capa->classic_photo_id,
                                                  capa->classic_photo_target};
                            caches.capas.guardar(chave,
                                                 std::make_shared<const CapaDePrevia>(CapaDePrevia{
                                                     feita->imagem, feita->avisos,
                                                     feita->foto_classica, feita->alvo_classico}),
                                                 1);
                        }
                    } catch (...) {
                        documento.fechar();
                        throw;
                    }
                    documento.fechar();
                    return feita;
                });
        }
    }

    const int c = com_capa ? 1 : 0;
    const OpcoesMiniatura opcoes = opcoes_de_miniatura(completa, plan, logo, caches);
    const MapaAssets fontes = como_fontes(assets);
    // Pages are drawn side by side on the pool, each in a document of its own; a page
    // whose picture the cache holds is not drawn at all. Reports and cancellation
    // points come in page order, as the pages are taken back.
    if (n > 0) avisar(progresso, c, std::max(1, n + c), "Renderizando prévia…", cancelar);
    em_ordem(
        n,
        [&](int k) -> Miniatura {
            if (cancelado(cancelar)) return nullptr;  // the next report raises it
            return render_page_thumbnail(plan, plan.pages[k].number, fontes, width, opcoes);
        },
        [&](int k, Miniatura miniatura) {
            if (!miniatura) throw Cancelado();
            miniaturas.push_back(std::move(miniatura));
            const int i = k + 1;
            avisar(progresso, c + i, std::max(1, n + c),
                   "Prévia… página " + std::to_string(i) + " de " + std::to_string(n), cancelar);
            if (i < n)
                avisar(progresso, c + i, std::max(1, n + c), "Renderizando prévia…", cancelar);
            return true;
        },
        n);
    if (capa_a_caminho.valid())
        if (std::optional<CapaDesenhada> capa = capa_a_caminho.get()) {
            miniaturas.insert(miniaturas.begin(), std::move(capa->imagem));
            avisos = std::move(capa->avisos);
            foto_classica = std::move(capa->foto_classica);
            alvo_classico = std::move(capa->alvo_classico);
        }
    return PreviewResult(std::move(miniaturas), std::move(avisos), std::move(foto_classica),
                         alvo_classico);
}

namespace {

// The cover for the large view: drawn as the preview draws it, its photographs as
// sharp as the view's width asks (never below the thumbnails' 150 ppi).
Imagem desenhar_capa_na_vista(const Config& completa, const BookPlan& plan, int width,
                              const Cancelar& cancelar, Caches& caches) {
    std::vector<std::string> todas = plan.cover_photo_ids;
    for (const PagePlan& pagina : plan.pages)
        todas.insert(todas.end(), pagina.photo_ids.begin(), pagina.photo_ids.end());
    const std::vector<std::string> necessarias = sem_repetir(todas);
    std::optional<AnalysisResult> vigente = analise_vigente(caches, completa, necessarias);
    const AnalysisResult analise =
        vigente ? std::move(*vigente)
                : analisar_config(caches, completa, {}, cancelar, false,
                                  std::set<std::string>(necessarias.begin(), necessarias.end()));
    if (cancelado(cancelar)) throw Cancelado();
    const LogoDocumento logo = logo_do_documento(completa, &caches.paginas.logos);
    Documento documento = novo_documento_editorial(completa, plan.mode, logo);
    try {
        const double largura_pt = documento.tamanho().largura;
        const int dpi =
            std::max(DPI_MOSAICO, static_cast<int>(std::ceil(width / (largura_pt / 72.0))));
        const auto capa =
            completa.capa_mosaico
                ? desenhar_capa(documento, completa, plan, analise.photos, logo.warnings, dpi,
                                nullptr, &caches.fotos.retidas, &caches.deteccao.classificadores)
                : std::nullopt;
        if (!capa) throw Erro(CodigoErro::pagina_inexistente, "Este livro não tem capa.");
        Imagem imagem = documento.pdf().rasterizar(0, width / largura_pt);
        documento.fechar();
        return imagem;
    } catch (...) {
        documento.fechar();
        throw;
    }
}

}  // namespace

Imagem desenhar_pagina(const Config& config, const BookPlan& plan, int page_number, int width,
                       const Cancelar& cancelar, Caches* caches_dados) {
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = sem_sangria(config.com_padroes());
    if (page_number == 0) return desenhar_capa_na_vista(completa, plan, width, cancelar, caches);
    const PagePlan& pagina = pagina_selecionada(plan, page_number);
    const std::vector<std::string> ids = sem_repetir(pagina.photo_ids);
    const ProporcoesFotos proporcoes = proporcoes_das_fotos(ids, caches);
    const GeometriaDoPlano geometria{.ajuste = ajuste_do_livro(completa, plan.mode),
                                     .proporcoes = proporcoes};
    const std::optional<Imagem> marca =
        marca_dagua_do_ciclo(completa, plan.mode, &caches.paginas.logos);
    MapaRenderAssets assets;
    for (const std::string& id : ids) {
        if (cancelado(cancelar)) throw Cancelado();
        const auto proporcao = proporcoes.find(id);
        const double medida = proporcao == proporcoes.end() ? 0.0 : proporcao->second;
        const int lado = lado_no_plano(plan, id, medida, completa.qualidade, geometria);
        const std::string codigo = fs::path(id).stem().string();
        Imagem foto = abrir_reduzida(Foto{id, codigo}, lado, &caches.fotos.retidas);
        assets.emplace(id,
                       codificar_foto(std::move(foto), id, codigo, completa, marca, lado, medida));
    }
    if (cancelado(cancelar)) throw Cancelado();
    OpcoesMiniatura opcoes = opcoes_de_miniatura(
        completa, plan,
        std::make_shared<const LogoDocumento>(logo_do_documento(completa, &caches.paginas.logos)),
        caches);
    opcoes.cache = nullptr;  // a page this large is drawn for the view alone
    const auto imagem =
        render_page_thumbnail(plan, page_number, como_fontes(assets), width, opcoes);
    return imagem->clonar();
}

PageCycleResult ciclar_preview_pagina(const Config& config, const BookPlan& plan, int page_number,
                                      int preview_width, const Cancelar& cancelar,
                                      Caches* caches_dados) {
    if (cancelado(cancelar)) throw Cancelado();
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = sem_sangria(config.com_padroes());
    // The page's photographs at the preview side, usually already prepared by the
    // preview on show, laid out by the proportions the analysis measured: a
    // near-square photograph reduced to another side can round to another
    // orientation, and the new page must pass the plan's checks.
    const PagePlan& pagina = pagina_selecionada(plan, page_number);
    std::optional<std::optional<Imagem>> marca;
    const auto marca_da_pagina = [&]() -> const std::optional<Imagem>& {
        if (!marca) marca = marca_dagua_do_ciclo(completa, plan.mode, &caches.paginas.logos);
        return *marca;
    };
    // The proportions first, as the analysis measured them; every photograph at the
    // preview's one side, so that those the preview on show prepared serve again.
    const std::vector<std::string> ids = sem_repetir(pagina.photo_ids);
    ProporcoesFotos proporcoes = proporcoes_das_fotos(ids, caches);
    std::map<std::string, Imagem> abertas;  // not measurable: the whole decode says why
    for (const auto& id : ids) {
        if (proporcoes.contains(id)) continue;
        if (cancelado(cancelar)) throw Cancelado();
        Imagem foto = abrir_foto(id);
        proporcoes[id] = static_cast<double>(foto.largura()) / foto.altura();
        abertas.emplace(id, std::move(foto));
    }
    const AjusteDoLivro ajuste = ajuste_do_livro(completa, plan.mode);
    const int lado = lado_da_previa(completa.qualidade, preview_width);
    MapaRenderAssets assets;
    for (const auto& id : ids) {
        if (cancelado(cancelar)) throw Cancelado();
        const std::string codigo = fs::path(id).stem().string();
        const auto aberta = abertas.find(id);
        RenderAsset asset =
            aberta == abertas.end()
                ? asset_de_previa(caches, completa, plan.mode, id, codigo, lado, marca_da_pagina)
                : codificar_foto(std::move(aberta->second), id, codigo, completa, marca_da_pagina(),
                                 lado);
        assets.emplace(id, std::move(asset));
    }
    if (cancelado(cancelar)) throw Cancelado();
    BookPlan novo = ciclar_pagina(plan, page_number, proporcoes, ajuste);
    const auto miniatura = render_page_thumbnail(
        novo, page_number, como_fontes(assets), preview_width,
        opcoes_de_miniatura(completa, novo,
                            std::make_shared<const LogoDocumento>(
                                logo_do_documento(completa, &caches.paginas.logos)),
                            caches));
    Imagem copia = miniatura->clonar();
    if (cancelado(cancelar)) throw Cancelado();
    return PageCycleResult{std::move(novo), page_number, std::move(copia)};
}

}  // namespace orvela
