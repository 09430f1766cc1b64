#include "orvela/motor/capa_interno.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "orvela/base/texto.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// The classic cover: one measured photograph, framed into the band.
Capa capa_classica(const Config& config, const std::vector<PhotoInfo>& photos, int largura,
                   int altura, CoverRenderResult& resultado) {
    const ClassicCrop recorte{config.capa_foco_x, config.capa_foco_y, config.capa_zoom,
                              config.capa_enquadramento};
    const auto alvo = classic_photo_target(largura, altura);
    const std::optional<std::string> manual =
        config.foto_capa_id.empty() ? std::nullopt : std::optional(config.foto_capa_id);
    const std::string escolhida = selecionar_foto_classica(photos, manual, recorte, alvo);
    resultado.classic_photo_id = escolhida;
    resultado.classic_photo_target = alvo;
    const PhotoInfo* info = nullptr;
    for (const PhotoInfo& p : photos)
        if (p.id == escolhida) info = &p;
    const Imagem foto = abrir(Foto{escolhida, info ? info->label : fs::path(escolhida).stem().string()});
    CoverPhoto capa_foto;
    capa_foto.id = escolhida;
    capa_foto.image = &foto;
    return render_classic_cover(capa_foto, largura, altura, config.titulo, config.estudio, recorte);
}

// The mosaic and curves covers, from the thumbnails of the plan's cover photographs.
Capa capa_de_miniaturas(const Config& config, const BookPlan& plan,
                        const std::vector<const PhotoInfo*>& selecionadas, int largura,
                        int altura, const Paleta& paleta_capa) {
    const MiniaturasCapa miniaturas = miniaturas_da_capa(config, selecionadas);
    if (config.estilo_capa == EstiloCapa::mosaico)
        return gerar(EstiloCapa::mosaico, miniaturas.fotos, largura, altura, paleta_capa);
    const IdentityData identidade{config.titulo, config.estudio, config.site, config.logo};
    return gerar(config.estilo_capa, miniaturas.fotos, largura, altura, paleta_capa, identidade,
                 plan.seed);
}

}  // namespace

MiniaturasCapa miniaturas_da_capa(const Config& config,
                                 const std::vector<const PhotoInfo*>& selecionadas) {
    MiniaturasCapa miniaturas;
    miniaturas.imagens.reserve(selecionadas.size());
    for (const PhotoInfo* info : selecionadas) {
        // decoded at a reduced scale; never shares an image with anyone else
        miniaturas.imagens.push_back(abrir_reduzida(Foto{info->id, info->label}, LADO_MINIATURA));
    }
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
    // a path that is no file, or that cannot even be examined, is a missing logo
    std::error_code erro;
    if (caminho.empty() || !fs::is_regular_file(caminho, erro)) {
        logo.warnings.push_back(aviso_logo_ausente());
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
    const Capa capa = classica ? capa_classica(config, photos, largura, altura, resultado)
                               : capa_de_miniaturas(config, plan, selecionadas, largura, altura,
                                                    doc.p_capa());
    doc.capa(_codificar(capa.imagem, 88), fotos_distintas(plan), config.chamada, capa.ancora,
             capa.identity_embedded);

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
