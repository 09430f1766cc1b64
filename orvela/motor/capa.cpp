#include "orvela/base/codecs.hpp"
#include "orvela/motor/capa_interno.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "orvela/base/paralelo.hpp"
#include "orvela/base/texto.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/capas/mosaico.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A measured photograph's proportion, width / height, upright.
double proporcao_de(const PhotoInfo& info) {
    return info.width > 0 && info.height > 0 ? static_cast<double>(info.width) / info.height : 1.0;
}

// The classic cover: one measured photograph, decoded at the size its band needs
// at the cover's resolution (the zoom included), framed into the band.
Capa capa_classica(const Config& config, const std::vector<PhotoInfo>& photos, int largura,
                   int altura, CoverRenderResult& resultado) {
    const ClassicCrop recorte{config.capa_foco_x, config.capa_foco_y, config.capa_zoom,
                              config.capa_enquadramento};
    const auto alvo = classic_photo_target(largura, altura);
    const std::optional<std::string> manual =
        config.foto_capa_id.empty() ? std::nullopt : std::optional(config.foto_capa_id);
    const EscolhaClassica escolha = escolher_foto_classica(photos, manual, recorte, alvo);
    resultado.classic_photo_id = escolha.id;
    resultado.classic_photo_target = alvo;
    const PhotoInfo* info = nullptr;
    for (const PhotoInfo& p : photos)
        if (p.id == escolha.id) info = &p;
    const Foto foto{escolha.id, info ? info->label : fs::path(escolha.id).stem().string()};
    const double zoom =
        std::isfinite(recorte.zoom) ? std::clamp(recorte.zoom, ZOOM_MINIMO, ZOOM_MAXIMO) : 1.0;
    const Imagem imagem = abrir_cobrindo(foto, static_cast<int>(std::ceil(alvo.first * zoom)),
                                         static_cast<int>(std::ceil(alvo.second * zoom)),
                                         info ? proporcao_de(*info) : 1.0);
    CoverPhoto capa_foto;
    capa_foto.id = escolha.id;
    capa_foto.image = &imagem;
    if (escolha.rostos) {
        // the faces found while choosing are those of this very photograph
        const std::vector<FaceBox> rostos = *escolha.rostos;
        return render_classic_cover(capa_foto, largura, altura, config.titulo, config.estudio,
                                    recorte, [rostos](const Imagem&) { return rostos; });
    }
    return render_classic_cover(capa_foto, largura, altura, config.titulo, config.estudio, recorte);
}

// The mosaic cover: each photograph decoded at the size of its own cell, in a band
// that leaves the document's text block its room.
Capa capa_mosaico(const std::vector<const PhotoInfo*>& selecionadas, int largura, int altura,
                  double faixa, const Paleta& paleta_capa) {
    const auto celulas = celulas_mosaico(static_cast<int>(selecionadas.size()), largura,
                                         altura_faixa_mosaico(altura, faixa));
    std::vector<Imagem> imagens(selecionadas.size());
    // The cells' decodes are independent of each other: on the photograph pool. A
    // portrait in a landscape cell needs a larger decode than the rest; the window
    // spans every cell so that one slow decode does not hold the others back.
    em_ordem(
        static_cast<int>(celulas.size()),
        [&](int k) {
            const CelulaMosaico& celula = celulas[static_cast<std::size_t>(k)];
            const PhotoInfo& info = *selecionadas[celula.indice];
            return abrir_cobrindo(Foto{info.id, info.label}, celula.largura, celula.altura,
                                  proporcao_de(info));
        },
        [&](int k, Imagem imagem) {
            imagens[celulas[static_cast<std::size_t>(k)].indice] = std::move(imagem);
            return true;
        },
        static_cast<int>(celulas.size()));
    for (std::size_t i = 0; i < imagens.size(); ++i)  // a photograph left without a cell
        if (imagens[i].vazia())
            imagens[i] = abrir_reduzida(Foto{selecionadas[i]->id, selecionadas[i]->label}, 16);
    return gerar_mosaico_editorial(imagens, largura, altura, paleta_capa, faixa);
}

// The curves cover: judged and framed on thumbnails, each placed photograph
// cut at the size of its slot from the thumbnail's own decode when that is large
// enough, else decoded again.
Capa capa_curvas(const Config& config, const BookPlan& plan,
                 const std::vector<const PhotoInfo*>& selecionadas, int largura, int altura,
                 const Paleta& paleta_capa) {
    MiniaturasCapa miniaturas = miniaturas_da_capa(config, selecionadas);
    for (std::size_t i = 0; i < selecionadas.size(); ++i) {
        const double proporcao = proporcao_de(*selecionadas[i]);
        miniaturas.fotos[i].abrir_nitida = [&decodificacao = miniaturas.decodificacoes[i],
                                            proporcao](int w, int h) {
            return decodificacao.cobrindo(w, h, proporcao);
        };
    }
    const IdentityData identidade{config.titulo, config.estudio, config.site, config.logo};
    return gerar(config.estilo_capa, miniaturas.fotos, largura, altura, paleta_capa, identidade,
                 plan.seed);
}

}  // namespace

double faixa_do_mosaico(const Documento& doc) {
    // The band gives up exactly what the text block was lifted by.
    const double altura = doc.tamanho().altura;
    const double subida = altura * ANCORA_MOSAICO - doc.bloco_capa(ANCORA_MOSAICO).rotulo;
    return FAIXA_MOSAICO - std::max(0.0, subida) / altura;
}

MiniaturasCapa miniaturas_da_capa(const Config& config,
                                 const std::vector<const PhotoInfo*>& selecionadas) {
    MiniaturasCapa miniaturas;
    miniaturas.imagens.reserve(selecionadas.size());
    miniaturas.decodificacoes.reserve(selecionadas.size());
    // decoded at a reduced scale on the photograph pool; never shares an image with anyone else
    em_ordem(
        static_cast<int>(selecionadas.size()),
        [&](int i) {
            const PhotoInfo& info = *selecionadas[static_cast<std::size_t>(i)];
            DecodificacaoReduzida decodificacao(Foto{info.id, info.label}, LADO_MINIATURA);
            Imagem miniatura = decodificacao.reduzida(LADO_MINIATURA);
            return std::pair{std::move(decodificacao), std::move(miniatura)};
        },
        [&](int, std::pair<DecodificacaoReduzida, Imagem> feita) {
            miniaturas.decodificacoes.push_back(std::move(feita.first));
            miniaturas.imagens.push_back(std::move(feita.second));
            return true;
        });
    for (std::size_t i = 0; i < selecionadas.size(); ++i) {
        const PhotoInfo& info = *selecionadas[i];
        miniaturas.fotos.push_back(CoverPhoto{.id = info.id,
                                              .image = &miniaturas.imagens[i],
                                              .quality = info.quality,
                                              .sharpness = info.sharpness,
                                              .exposure = info.exposure,
                                              .density = info.density,
                                              .similarity_group = info.similarity_group,
                                              .manual_order = !config.cover_ids.empty()});
    }
    return miniaturas;
}

int fotos_distintas(const BookPlan& plan) {
    std::set<std::string> ids;
    for (const PagePlan& pagina : plan.pages) ids.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    return static_cast<int>(ids.size());
}

LogoDocumento logo_do_documento(const Config& config) {
    LogoDocumento logo;
    logo.paleta_capa = paleta(config.cor_fundo);
    const std::string caminho = aparado(config.logo);
    if (auto aviso = aviso_do_caminho_do_logo(caminho)) {
        logo.warnings.push_back(*aviso);
        return logo;
    }
    try {
        const Imagem carregado = carregar_logo(caminho);
        const Imagem versao = logo.paleta_capa.claro() ? carregado.clonar() : logo_bicolor(carregado);
        logo.png = codificar_png(versao);
        logo.proporcao = static_cast<double>(versao.largura()) / versao.altura();
    } catch (const Cancelado&) {
        throw;
    } catch (const std::exception&) {
        logo.png.reset();
        logo.proporcao = 40.0 / 21.0;
        logo.warnings.push_back(aviso_logo_ilegivel());
    }
    return logo;
}

std::vector<PhotoInfo> candidatas_classicas(const std::vector<PhotoInfo>& photos, const BookPlan& plan,
                                           const std::string& manual) {
    std::set<std::string> no_livro;
    for (const PagePlan& pagina : plan.pages) no_livro.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    std::vector<PhotoInfo> candidatas;
    for (const PhotoInfo& foto : photos)
        if (no_livro.contains(foto.id) || foto.id == manual) candidatas.push_back(foto);
    return candidatas.empty() ? photos : candidatas;
}

std::optional<CoverRenderResult> desenhar_capa(Documento& doc, const Config& config,
                                                const BookPlan& plan,
                                                const std::vector<PhotoInfo>& photos) {
    if (!config.capa_mosaico) return std::nullopt;
    std::unordered_map<std::string, const PhotoInfo*> por_id;
    for (const PhotoInfo& p : photos) por_id.emplace(p.id, &p);
    std::vector<const PhotoInfo*> selecionadas;
    for (const auto& id : plan.cover_photo_ids)
        if (auto it = por_id.find(id); it != por_id.end()) selecionadas.push_back(it->second);
    const bool classica = config.estilo_capa == EstiloCapa::classica;
    if (!classica && selecionadas.empty()) return std::nullopt;

    const int largura = static_cast<int>(std::nearbyint(doc.tamanho().largura / 72.0 * DPI_MOSAICO));
    const int altura = static_cast<int>(std::nearbyint(doc.tamanho().altura / 72.0 * DPI_MOSAICO));

    CoverRenderResult resultado;
    const Capa capa =
        classica ? capa_classica(config, candidatas_classicas(photos, plan, config.foto_capa_id), largura,
                                 altura, resultado)
        : config.estilo_capa == EstiloCapa::mosaico
            ? capa_mosaico(selecionadas, largura, altura, faixa_do_mosaico(doc), doc.p_capa())
            : capa_curvas(config, plan, selecionadas, largura, altura, doc.p_capa());
    // The call asks the client to choose: a finished photobook has nothing to choose.
    doc.capa(codificar_jpeg_colorido(capa.imagem, 88), fotos_distintas(plan),
             plan.mode == Modo::prova ? config.chamada : std::string(), capa.ancora, capa.identity_embedded);

    resultado.warnings = capa.warnings;
    if (!classica) {
        for (const CoverWarning& aviso : doc.cover_warnings()) {
            const bool repetido = std::any_of(
                resultado.warnings.begin(), resultado.warnings.end(),
                [&](const CoverWarning& w) { return w.code == aviso.code; });
            if (!repetido) resultado.warnings.push_back(aviso);
        }
    }
    return resultado;
}

}  // namespace orvela
