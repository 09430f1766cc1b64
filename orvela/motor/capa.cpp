/*
 * Draws a book's cover in one of three styles and gathers the warnings that do not stop it.
 * desenhar_capa matches the plan's cover ids to measured photographs, fixes the canvas in pixels,
 * hands both to the function of the chosen style and places the finished image and texts in the
 * document. DecodificacoesDaCapa spares a second decode: it is built with the sizes the cover will
 * ask for, lado gives the size for a photograph, guardar stores it and the drawing takes it out
 * once with tirar, opening the file when nothing is there. Preparation and drawing therefore share
 * the functions that compute canvas and cells.
 */
#include "orvela/base/imagem/codecs.hpp"
#include "orvela/motor/capa_interno.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>
#include <unordered_map>

#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/capas/mosaico.hpp"
#include "orvela/capas/orbita.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/paginas/formato.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/projeto/qualidade.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A measured photograph's proportion, width / height, upright.
double proporcao_de(const PhotoInfo& info) {
    // An unmeasured photograph counts as square, because a proportion of 0 would later reach a
    // logarithm and a division. 6000 by 4000 gives 1.5.
    return info.width > 0 && info.height > 0 ? static_cast<double>(info.width) / info.height : 1.0;
}

// The classic cover: one measured photograph, decoded at the size its band needs
// at the cover's resolution (the zoom included), framed into the band.
Capa capa_classica(const Config& config, const std::vector<PhotoInfo>& photos, int largura,
                   int altura, CoverRenderResult& resultado, DecodificacoesRetidas* retidas,
                   ClassificadoresRosto* classificadores) {
    const ClassicCrop recorte{config.capa_foco_x, config.capa_foco_y, config.capa_zoom,
                              config.capa_enquadramento};
    const auto alvo = classic_photo_target(largura, altura);
    // An empty id in the configuration means no manual choice, and the selection then goes by the
    // photographs themselves.
    const std::optional<std::string> manual =
        config.foto_capa_id.empty() ? std::nullopt : std::optional(config.foto_capa_id);
    // the faces a cover looks for, turned aside included
    const FaceDetector rostos_da_capa = [classificadores](const Imagem& imagem) {
        return rostos_para_capa(imagem, LADO_ROSTOS_CAPA, classificadores);
    };
    const EscolhaClassica escolha =
        escolher_foto_classica(photos, manual, recorte, alvo, rostos_da_capa, LADO_ROSTOS_CAPA);
    resultado.classic_photo_id = escolha.id;
    resultado.classic_photo_target = alvo;
    // Stays null when the chosen id is not among the measured photographs; the label then comes
    // from the file name without its extension and the proportion is taken as 1.0.
    const PhotoInfo* info = nullptr;
    for (const PhotoInfo& p : photos)
        if (p.id == escolha.id) info = &p;
    const Foto foto{escolha.id, info ? info->label : fs::path(escolha.id).stem().string()};
    // A NaN passes through clamp unchanged and its conversion to int below would be undefined, so
    // a zoom that is not finite counts as 1.
    const double zoom =
        std::isfinite(recorte.zoom) ? std::clamp(recorte.zoom, ZOOM_MINIMO, ZOOM_MAXIMO) : 1.0;
    // A zoomed crop shows a smaller part of the photograph over the same band, so the decode grows
    // by the same factor: a 1000 by 800 target at zoom 1.5 asks for 1500 by 1200. Rounding up
    // avoids falling a pixel short.
    const Imagem imagem = abrir_cobrindo(foto, static_cast<int>(std::ceil(alvo.first * zoom)),
                                         static_cast<int>(std::ceil(alvo.second * zoom)),
                                         info ? proporcao_de(*info) : 1.0, retidas);
    CoverPhoto capa_foto;
    capa_foto.id = escolha.id;
    // Only a pointer is stored: imagem has to outlive the rendering calls below.
    capa_foto.image = &imagem;
    capa_foto.codigo = foto.rotulo;
    // The detector handed over here ignores its image and replays the boxes already found, which
    // saves a second search. Without them, the real detector runs on the image just decoded.
    if (escolha.rostos) {
        // the faces found while choosing are those of this very photograph
        const std::vector<FaceBox> rostos = *escolha.rostos;
        return render_classic_cover(capa_foto, largura, altura, config.titulo, config.estudio,
                                    recorte, [rostos](const Imagem&) { return rostos; });
    }
    return render_classic_cover(capa_foto, largura, altura, config.titulo, config.estudio, recorte,
                                rostos_da_capa);
}

}  // namespace

namespace {

// A cell that crops almost nothing (2 %) cannot cut a face: no search.
bool celula_recorta(double proporcao, int largura, int altura) {
    // The logarithm makes the test symmetric, so a cell too wide and one too tall by the same
    // factor are treated alike. A 1.5 photograph in a 300 by 200 cell gives 0; in a 310 by 200
    // cell it gives about 0.033 and counts as cropped. The proportion and both sides must be
    // positive.
    return std::abs(std::log(proporcao / (static_cast<double>(largura) / altura))) > 0.02;
}

// The cover canvas of `doc` at `dpi`, in pixels.
std::pair<int, int> tela_da_capa(const Documento& doc, int dpi) {
    // Page sizes are in points, 72 to the inch: 612 points at 300 dpi make 2550 pixels.
    // verificar_texto_da_capa rounds in the same way, and the two must stay alike for the text to
    // be judged on the canvas that is drawn.
    return {static_cast<int>(std::nearbyint(doc.tamanho().largura / 72.0 * dpi)),
            static_cast<int>(std::nearbyint(doc.tamanho().altura / 72.0 * dpi))};
}

// Used both to prepare the decodes and to draw the mosaic. A layout computed differently in one of
// the two places would keep decodes sized for cells that the cover does not have.
std::vector<CelulaMosaico> celulas_da_capa(int fotos, int largura, int altura,
                                           const Documento& doc) {
    return celulas_mosaico(fotos, largura, altura_faixa_mosaico(altura, faixa_do_mosaico(doc)));
}

}  // namespace

// The size to ask of a decode so that it fills the cell and, where the cell crops, is also large
// enough for the face search. A cell that crops next to nothing gets its own size.
std::pair<int, int> tamanho_para_celula(double proporcao, int largura, int altura) {
    if (!celula_recorta(proporcao, largura, altura)) return {largura, altura};
    // Covering the cell, but never smaller than the face search needs.
    const double longo = proporcao >= 1.0 ? std::max<double>(largura, altura * proporcao)
                                          : std::max<double>(altura, largura / proporcao);
    // A 1.5 photograph covering a 400 by 400 cell is 600 long; if the search needed 1200, the
    // factor would be 2 and the request 800 by 800. The floor of 1 keeps a large cell from being
    // reduced.
    const double ampliar = std::max(1.0, LADO_ROSTOS_CAPA / longo);
    return {static_cast<int>(std::ceil(largura * ampliar)),
            static_cast<int>(std::ceil(altura * ampliar))};
}

// For the mosaic, where the cell of each photograph is known beforehand; ids_ and folhas_ stay
// empty and lado answers from celulas_ alone.
DecodificacoesDaCapa::DecodificacoesDaCapa(std::map<std::string, std::pair<int, int>> celulas)
    : celulas_(std::move(celulas)) {}

// For the curves, where it is not yet known which photograph goes to which leaf: ids and leaf
// sizes are held apart, and lado takes the most demanding leaf.
DecodificacoesDaCapa::DecodificacoesDaCapa(std::set<std::string> ids,
                                           std::vector<std::pair<int, int>> folhas)
    : ids_(std::move(ids)), folhas_(std::move(folhas)) {}

// Gives the long side to keep for a photograph, or 0 when this cover has no use for it; guardar
// takes 0 as nothing to store.
int DecodificacoesDaCapa::lado(const std::string& id, double proporcao) const {
    if (const auto it = celulas_.find(id); it != celulas_.end()) {
        const auto [largura, altura] =
            tamanho_para_celula(proporcao, it->second.first, it->second.second);
        return alvo_cobrindo(largura, altura, proporcao);
    }
    if (!ids_.contains(id)) return 0;
    // A leaf shows the largest crop of its shape: the photograph covering it, and
    // 2 % more, as the crop is judged on a thumbnail whose whole pixels move its
    // edges a little.
    int lado = LADO_ROSTOS_CAPA;
    // Each leaf can only raise the result, which starts at the side the face search needs. A leaf
    // that asks for 1010 counts as 1031 after the 2 % and the rounding up.
    for (const auto& [largura, altura] : folhas_)
        lado = std::max(
            lado, static_cast<int>(std::ceil(alvo_cobrindo(largura, altura, proporcao) * 1.02)));
    return lado;
}

void DecodificacoesDaCapa::guardar(const std::string& id, const Imagem& foto, int lado) {
    if (foto.vazia() || lado <= 0) return;
    Imagem copia;
    // Strictly smaller than the side asked for. With lado at 1200, a picture 900 long is stored as
    // it is and marked whole, one of exactly 1200 is stored as it is but not marked, and one of
    // 3000 is reduced and not marked.
    const bool inteira = std::max(foto.largura(), foto.altura()) < lado;
    if (std::max(foto.largura(), foto.altura()) > lado) {
        const auto [largura, altura] = tamanho_reduzido(foto.largura(), foto.altura(), lado);
        copia = reamostrar(foto, largura, altura, Filtro::Lanczos3);
    } else {
        // A copy, so that the stored picture does not depend on how long the caller keeps its own.
        copia = foto.clonar();
    }
    // Locked only for the insertion: the resampling above runs outside, so threads storing
    // different photographs do not wait for each other's pixels. A second picture under the same
    // id replaces the first.
    std::lock_guard trava(guarda_);
    guardadas_.insert_or_assign(id, std::pair(std::move(copia), inteira));
}

// Hands the stored picture over and forgets it, so a second request for the same photograph finds
// nothing and its caller has to decode the file. The key is the path in Foto, which the callers
// here fill with the photograph's id.
std::optional<DecodificacaoReduzida> DecodificacoesDaCapa::tirar(const Foto& foto) {
    std::lock_guard trava(guarda_);
    const auto it = guardadas_.find(foto.caminho);
    if (it == guardadas_.end()) return std::nullopt;
    // The pixels are moved out before the entry is erased; the other order would leave the
    // iterator invalid.
    DecodificacaoReduzida decodificacao(foto, std::move(it->second.first), it->second.second);
    guardadas_.erase(it);
    return decodificacao;
}

// Works out, before the cover is drawn, which photographs it will want and how large. An empty
// result makes lado answer 0 for every id, so nothing is kept.
DecodificacoesDaCapa decodificacoes_para_a_capa(const Config& config, const BookPlan& plan,
                                                const Documento& doc) {
    if (!config.capa_mosaico || plan.cover_photo_ids.empty()) return {};
    // Uses the dpi of the configured quality. desenhar_capa can be given another dpi, and its
    // cells then differ in size from those prepared here.
    const auto [largura, altura] = tela_da_capa(doc, dpi_da_capa(config));
    switch (config.estilo_capa) {
        // The classic cover chooses its photograph while it is being drawn and does not consult
        // this store.
        case EstiloCapa::classica: return {};
        case EstiloCapa::mosaico: {
            // the cells as the cover lays them, one per photograph in order
            std::map<std::string, std::pair<int, int>> celulas;
            // The number of ids decides the layout, while the drawing counts the photographs it
            // actually found; the two agree when every id is among the measured ones. Should an id
            // appear twice, its first cell is the one kept.
            const auto& ids = plan.cover_photo_ids;
            for (const CelulaMosaico& c :
                 celulas_da_capa(static_cast<int>(ids.size()), largura, altura, doc))
                celulas.emplace(ids[c.indice], std::pair(c.largura, c.altura));
            return DecodificacoesDaCapa(std::move(celulas));
        }
        case EstiloCapa::curvas_editoriais: {
            std::vector<std::pair<int, int>> folhas;
            const auto& ids = plan.cover_photo_ids;
            if (!ORBIT_VARIANTS.contains(static_cast<int>(ids.size())))
                return {};  // the cover refuses it
            for (const CurveSlot& slot :
                 layout_orbita(largura, altura, static_cast<int>(ids.size())).slots)
                folhas.emplace_back(slot.bounds.width, slot.bounds.height);
            return DecodificacoesDaCapa(std::set<std::string>(ids.begin(), ids.end()),
                                        std::move(folhas));
        }
    }
    return {};
}

// Gives the picture for one mosaic cell with the faces found in it. It runs on several threads at
// once, which is why the store it takes from has a lock.
FotoDeCelula foto_de_celula(const Foto& foto, double proporcao, int largura, int altura,
                            DecodificacoesDaCapa* guardadas, DecodificacoesRetidas* retidas,
                            const std::vector<std::pair<int, int>>& formas,
                            ClassificadoresRosto* classificadores) {
    const auto [w, h] = tamanho_para_celula(proporcao, largura, altura);
    const std::optional<DecodificacaoReduzida> guardada =
        guardadas ? guardadas->tirar(foto) : std::nullopt;
    FotoDeCelula saida;
    saida.imagem = guardada ? guardada->cobrindo(w, h, proporcao)
                            : abrir_cobrindo(foto, w, h, proporcao, retidas);
    // The search also runs when only another cell shape would crop the photograph, since it may be
    // moved there. When no shape crops it, the list of faces stays empty.
    bool recorta = celula_recorta(proporcao, largura, altura);
    for (const auto& [w_forma, h_forma] : formas)
        recorta = recorta || celula_recorta(proporcao, w_forma, h_forma);
    if (recorta) saida.rostos = rostos_para_capa(saida.imagem, LADO_ROSTOS_CAPA, classificadores);
    return saida;
}

namespace {

// The mosaic cover: each photograph decoded at the size of its own cell (large
// enough to find its faces), in a band that leaves the document's text block its room.
Capa capa_mosaico(const std::vector<const PhotoInfo*>& selecionadas, int largura, int altura,
                  const Documento& doc, DecodificacoesDaCapa* guardadas,
                  DecodificacoesRetidas* retidas, ClassificadoresRosto* classificadores) {
    const auto celulas =
        celulas_da_capa(static_cast<int>(selecionadas.size()), largura, altura, doc);
    // the shapes of the mosaic's cells: a photograph may change cells to keep a head whole
    std::vector<std::pair<int, int>> formas;
    // Collects each distinct size once: five cells of 400 by 300 and one of 800 by 600 give two
    // shapes.
    for (const CelulaMosaico& c : celulas)
        if (std::find(formas.begin(), formas.end(), std::pair(c.largura, c.altura)) == formas.end())
            formas.emplace_back(c.largura, c.altura);
    // Sized in advance so that each result can be stored at its photograph's position, whichever
    // cell it came from.
    std::vector<Imagem> imagens(selecionadas.size());
    std::vector<std::vector<FaceBox>> rostos(selecionadas.size());
    // The cells' decodes are independent of each other: on the photograph pool. A
    // portrait in a landscape cell needs a larger decode than the rest; the window
    // spans every cell so that one slow decode does not hold the others back.
    em_ordem(
        static_cast<int>(celulas.size()),
        [&](int k) {
            // Cell k does not have to hold photograph k: celula.indice says which one it shows.
            const CelulaMosaico& celula = celulas[static_cast<std::size_t>(k)];
            const PhotoInfo& info = *selecionadas[celula.indice];
            return foto_de_celula(Foto{info.id, info.label}, proporcao_de(info), celula.largura,
                                  celula.altura, guardadas, retidas, formas, classificadores);
        },
        [&](int k, FotoDeCelula feita) {
            // Stored by photograph and not by cell, because images, faces and codes reach the
            // composer as parallel lists in the order of selecionadas.
            const std::size_t i = celulas[static_cast<std::size_t>(k)].indice;
            imagens[i] = std::move(feita.imagem);
            rostos[i] = std::move(feita.rostos);
            return true;
        },
        static_cast<int>(celulas.size()));
    // The lists must have no gaps, so such a photograph is still opened, with a small target of
    // 16, and keeps an empty list of faces.
    for (std::size_t i = 0; i < imagens.size(); ++i)  // a photograph left without a cell
        if (imagens[i].vazia())
            imagens[i] = abrir_reduzida(Foto{selecionadas[i]->id, selecionadas[i]->label}, 16);
    std::vector<std::string> codigos;
    for (const PhotoInfo* info : selecionadas) codigos.push_back(info->label);
    return gerar_mosaico_editorial(imagens, largura, altura, doc.p_capa(), faixa_do_mosaico(doc),
                                   rostos, codigos);
}

// The curves cover: judged and framed on thumbnails, each placed photograph
// cut at the size of its slot from the thumbnail's own decode when that is large
// enough, else decoded again.
Capa capa_curvas(const Config& config, const BookPlan& plan,
                 const std::vector<const PhotoInfo*>& selecionadas, int largura, int altura,
                 const Paleta& paleta_capa, DecodificacoesDaCapa* guardadas,
                 DecodificacoesRetidas* retidas, ClassificadoresRosto* classificadores) {
    // Must live until gerar returns: the photographs passed to it hold pointers to these images
    // and callbacks into these decodes.
    MiniaturasCapa miniaturas =
        miniaturas_da_capa(config, selecionadas, guardadas, retidas, classificadores);
    for (std::size_t i = 0; i < selecionadas.size(); ++i) {
        const double proporcao = proporcao_de(*selecionadas[i]);
        // The callback refers to an element of the vector, which must not grow from here on. The
        // proportion is captured by value because it ends with each turn of the loop.
        miniaturas.fotos[i].abrir_nitida = [&decodificacao = miniaturas.decodificacoes[i],
                                            proporcao](int w, int h) {
            return decodificacao.cobrindo(w, h, proporcao);
        };
    }
    const IdentityData identidade{config.titulo, config.estudio, config.site, config.logo,
                                  plan.mode == Modo::prova};
    return gerar(config.estilo_capa, miniaturas.fotos, largura, altura, paleta_capa, identidade,
                 plan.seed);
}

}  // namespace

double faixa_do_mosaico(const Documento& doc) {
    // The band gives up exactly what the text block was lifted by.
    const double altura = doc.tamanho().altura;
    // On a page 800 points high, a label placed 40 points above the anchor takes 0.05 off the
    // band's fraction. A negative lift counts as 0, so the band never exceeds FAIXA_MOSAICO.
    const double subida = altura * ANCORA_MOSAICO - doc.bloco_capa(ANCORA_MOSAICO).rotulo;
    return FAIXA_MOSAICO - std::max(0.0, subida) / altura;
}

// Gives three lists and the photographs built from them, all in the order of selecionadas:
// position i means the same photograph in each, and capa_curvas relies on it.
MiniaturasCapa miniaturas_da_capa(const Config& config,
                                  const std::vector<const PhotoInfo*>& selecionadas,
                                  DecodificacoesDaCapa* guardadas, DecodificacoesRetidas* retidas,
                                  ClassificadoresRosto* classificadores) {
    MiniaturasCapa miniaturas;
    miniaturas.imagens.reserve(selecionadas.size());
    miniaturas.decodificacoes.reserve(selecionadas.size());
    // decoded at a reduced scale on the photograph pool; never shares an image with anyone else
    em_ordem(
        static_cast<int>(selecionadas.size()),
        [&](int i) {
            const PhotoInfo& info = *selecionadas[static_cast<std::size_t>(i)];
            const Foto foto{info.id, info.label};
            // Taken out of the store on a worker thread; without a stored picture, the file is
            // opened for the thumbnail's size.
            std::optional<DecodificacaoReduzida> guardada =
                guardadas ? guardadas->tirar(foto) : std::nullopt;
            DecodificacaoReduzida decodificacao =
                guardada ? std::move(*guardada)
                         : DecodificacaoReduzida(foto, LADO_MINIATURA, retidas);
            Imagem miniatura = decodificacao.reduzida(LADO_MINIATURA);
            // faces are searched larger than the thumbnail, from the same decode
            // whenever its scale serves
            std::vector<FaceBox> rostos = rostos_para_capa(decodificacao.reduzida(LADO_ROSTOS_CAPA),
                                                           LADO_ROSTOS_CAPA, classificadores);
            return std::tuple{std::move(decodificacao), std::move(miniatura), std::move(rostos)};
        },
        [&](int, std::tuple<DecodificacaoReduzida, Imagem, std::vector<FaceBox>> feita) {
            // These additions carry no index, so they need the results one at a time and in the
            // order of i. Writing them from the worker function would mix up the photographs.
            miniaturas.decodificacoes.push_back(std::move(std::get<0>(feita)));
            miniaturas.imagens.push_back(std::move(std::get<1>(feita)));
            miniaturas.rostos.push_back(std::move(std::get<2>(feita)));
            return true;
        });
    // Runs once the image list is complete, since each photograph points to an element of it and a
    // growing vector could move its elements.
    for (std::size_t i = 0; i < selecionadas.size(); ++i) {
        const PhotoInfo& info = *selecionadas[i];
        miniaturas.fotos.push_back(CoverPhoto{.id = info.id,
                                              .image = &miniaturas.imagens[i],
                                              .codigo = info.label,
                                              .quality = info.quality,
                                              .sharpness = info.sharpness,
                                              .exposure = info.exposure,
                                              .density = info.density,
                                              .similarity_group = info.similarity_group,
                                              .avaliacao = info.avaliacao,
                                              .manual_order = !config.cover_ids.empty(),
                                              .rostos = miniaturas.rostos[i]});
    }
    // Built in place or moved, the vectors keep their elements where they are, so the pointers
    // taken above remain valid for the caller.
    return miniaturas;
}

// Expects at least one character, as the sentence is built around their names; desenhar_capa calls
// it only in that case.
CoverWarning aviso_sem_desenho(const std::u32string& caracteres) {
    return CoverWarning{std::string(CARACTERES_SEM_FONTE), "Nenhuma fonte instalada desenha " +
                                                               nomear_caracteres(caracteres) +
                                                               "; ficou fora do texto da capa."};
}

std::optional<CoverWarning> aviso_de_controles(const Config& config,
                                               const std::vector<std::string>& codigos) {
    // Detects control characters by comparing lengths: if removing them shortens the text, there
    // were some.
    const auto tem = [](std::string_view texto) {
        return sem_controles(texto).size() != texto.size();
    };
    // The title is the folder's name when none is given.
    const std::string titulo =
        aparado(config.titulo).empty()
            ? std::filesystem::absolute(config.pasta).lexically_normal().filename().string()
            : config.titulo;
    std::vector<std::string> onde;
    // The pairs must all have one type for the list to compile, which is why titulo above is
    // const: its address then has the same type as those of the configuration's fields.
    for (const auto& [texto, nome] :
         {std::pair{&titulo, "do título"}, std::pair{&config.subtitulo, "da data"},
          std::pair{&config.estudio, "do nome do estúdio"}, std::pair{&config.site, "do site"},
          std::pair{&config.chamada, "da chamada"},
          std::pair{&config.nota_capa, "da nota da capa"}})
        if (tem(*texto)) onde.push_back(nome);
    // Photo codes are reported as a number and not one by one, which keeps the sentence short
    // however many are affected.
    const auto n = std::count_if(codigos.begin(), codigos.end(), tem);
    if (n == 1) onde.push_back("de um código de foto");
    if (n > 1) onde.push_back("de " + std::to_string(n) + " códigos de foto");
    if (onde.empty()) return std::nullopt;
    std::string lista = onde.front();
    // Commas between the items and " e " before the last: three places read as "do título, da data
    // e do site".
    for (std::size_t i = 1; i < onde.size(); ++i)
        lista += (i + 1 == onde.size() ? " e " : ", ") + onde[i];
    return CoverWarning{
        std::string(CONTROLES_RETIRADOS),
        "Caracteres de controle (como ESC e BEL, que nada desenham) foram retirados " + lista +
            " no PDF."};
}

// The one source of the cover's resolution for the text check, the prepared decodes and the
// drawing, unless the drawing is asked for another.
int dpi_da_capa(const Config& config) { return qualidade_de(config.qualidade).dpi; }

// Returns nothing, so a refused text can only show as an exception from the checks called here. A
// page size given by the caller takes the place of the configured format's.
void verificar_texto_da_capa(const Config& config, Modo modo,
                             std::optional<TamanhoPagina> pagina_dada) {
    if (!config.capa_mosaico) return;
    // every style is judged on the canvas it would really have: the book's page
    const TamanhoPagina pagina = pagina_dada.value_or(tamanho_da_pagina(config.formato));
    const int dpi = dpi_da_capa(config);
    const auto em_pixels = [dpi](double pontos) {
        return static_cast<int>(std::nearbyint(pontos / 72.0 * dpi));
    };
    const int largura = em_pixels(pagina.largura), altura = em_pixels(pagina.altura);
    switch (config.estilo_capa) {
        case EstiloCapa::classica:
            exigir_titulo(config.titulo, regra_titulo_classica(largura, altura));
            exigir_estudio_classico(config.estudio, largura, altura);
            return;
        case EstiloCapa::curvas_editoriais:
            // No plan is given here, so the number of photographs is unknown and the identity is
            // judged on the layout for one.
            verificar_identidade(layout_orbita(largura, altura, 1),
                                 IdentityData{config.titulo, config.estudio, config.site,
                                              config.logo, modo == Modo::prova},
                                 escala_capa(largura, altura));
            return;
        case EstiloCapa::mosaico: {
            // The title's rule takes the page itself and not the canvas, so the pixel sizes above
            // play no part in this style.
            const Tipografia tipo;
            exigir_titulo(config.titulo, regra_titulo_bloco_capa(tipo, pagina, ANCORA_MOSAICO));
            return;
        }
    }
}

std::string chamada_da_capa(const Config& config, Modo modo) {
    return modo == Modo::prova ? chamada_da_prova(config) : std::string();
}

// Warns only for the classic style with a logo configured, and not when that logo is the program's
// own logo.png.
std::optional<CoverWarning> aviso_logo_sem_lugar(const Config& config) {
    if (config.estilo_capa != EstiloCapa::classica || aparado(config.logo).empty())
        return std::nullopt;
    std::error_code erro;
    // Compares the files and not the spelling of their paths, so a relative path or a link to the
    // same file counts as equal. With the error code, a file that does not exist gives false
    // instead of throwing, and the warning is issued.
    if (fs::equivalent(fs::path(aparado(config.logo)), caminho("logo.png"), erro))
        return std::nullopt;
    return aviso_logo_sem_lugar();
}

// A photograph placed on two pages counts once: pages with a, b and with b, c make 3.
int fotos_distintas(const BookPlan& plan) {
    std::set<std::string> ids;
    for (const PagePlan& pagina : plan.pages)
        ids.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    return static_cast<int>(ids.size());
}

LogoDocumento logo_do_documento(const Config& config, LogosLidos* lidos) {
    LogoDocumento logo;
    logo.paleta_capa = paleta(config.cor_fundo);
    const std::string caminho = aparado(config.logo);
    if (auto aviso = aviso_do_caminho_do_logo(caminho)) {
        // a studio that gave its name and no logo misses nothing: the cover shows the name
        if (!caminho.empty() || aparado(config.estudio).empty()) logo.warnings.push_back(*aviso);
        return logo;
    }
    try {
        // On a light cover background the logo is used as read; otherwise a two-colour version is
        // made for that background. The proportion below is measured on the version that is
        // embedded.
        const Imagem carregado = carregar_logo(caminho, lidos);
        const Imagem versao = logo.paleta_capa.claro()
                                  ? carregado.clonar()
                                  : logo_bicolor(carregado, logo.paleta_capa.fundo_rgb());
        logo.png = codificar_png(versao);
        logo.proporcao = static_cast<double>(versao.largura()) / versao.altura();
    } catch (const Cancelado&) {
        // Comes before the general handler so that a cancellation reaches the caller and cannot
        // end as a warning about an unreadable logo.
        throw;
    } catch (const std::exception&) {
        // The failure may come after the PNG was assigned, so it is cleared, and the proportion
        // returns to a fixed 40 by 21, about 1.9. The document goes on without a logo.
        logo.png.reset();
        logo.proporcao = 40.0 / 21.0;
        logo.warnings.push_back(aviso_logo_ilegivel());
    }
    return logo;
}

// Limits the automatic choice to photographs that appear in the book, plus the one chosen by hand
// even if no page shows it. The measured order is kept, and if nothing matches, all photographs
// are candidates.
std::vector<PhotoInfo> candidatas_classicas(const std::vector<PhotoInfo>& photos,
                                            const BookPlan& plan, const std::string& manual) {
    std::set<std::string> no_livro;
    for (const PagePlan& pagina : plan.pages)
        no_livro.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    std::vector<PhotoInfo> candidatas;
    for (const PhotoInfo& foto : photos)
        if (no_livro.contains(foto.id) || foto.id == manual) candidatas.push_back(foto);
    return candidatas.empty() ? photos : candidatas;
}

std::optional<CoverRenderResult> desenhar_capa(
    Documento& doc, const Config& config, const BookPlan& plan,
    const std::vector<PhotoInfo>& photos, const std::vector<CoverWarning>& avisos_do_logo,
    std::optional<int> dpi_pedido, DecodificacoesDaCapa* guardadas, DecodificacoesRetidas* retidas,
    ClassificadoresRosto* classificadores) {
    if (!config.capa_mosaico) return std::nullopt;
    std::unordered_map<std::string, const PhotoInfo*> por_id;
    // Holds pointers into photos, which must not change while the cover is drawn. Of two entries
    // with the same id, the first counts.
    for (const PhotoInfo& p : photos) por_id.emplace(p.id, &p);
    std::vector<const PhotoInfo*> selecionadas;
    // Keeps the order of the plan and passes over ids that were not measured, so the selection may
    // be shorter than the plan's list.
    for (const auto& id : plan.cover_photo_ids)
        if (auto it = por_id.find(id); it != por_id.end()) selecionadas.push_back(it->second);
    const bool classica = config.estilo_capa == EstiloCapa::classica;
    // The classic cover draws from photos itself, so an empty selection stops only the other
    // styles.
    if (!classica && selecionadas.empty()) return std::nullopt;

    // The cover's photographs at the resolution of the pages' own.
    const auto [largura, altura] = tela_da_capa(doc, dpi_pedido.value_or(dpi_da_capa(config)));

    // Declared before the drawing because capa_classica writes the chosen photograph and its
    // target size into it.
    CoverRenderResult resultado;
    const Capa capa =
        classica ? capa_classica(config, candidatas_classicas(photos, plan, config.foto_capa_id),
                                 largura, altura, resultado, retidas, classificadores)
        : config.estilo_capa == EstiloCapa::mosaico
            ? capa_mosaico(selecionadas, largura, altura, doc, guardadas, retidas, classificadores)
            : capa_curvas(config, plan, selecionadas, largura, altura, doc.p_capa(), guardadas,
                          retidas, classificadores);
    // In points. Divided by the image's width, it turns pixels of the cover into points of the
    // page: 612 points over 2550 pixels make 0.24 point per pixel.
    const double largura_pagina = doc.tamanho().largura;
    // The call asks the client to choose: a finished photobook has nothing to choose.
    const std::u32string sem_desenho =
        doc.capa(codificar_jpeg_colorido(capa.imagem, 88), fotos_distintas(plan),
                 chamada_da_capa(config, plan.mode), capa.ancora, capa.identity_embedded,
                 capa.textos, largura_pagina / capa.imagem.largura(), capa.chamada);

    // This assignment replaces the whole list, so it has to come before the warnings added below.
    resultado.warnings = capa.warnings;
    if (auto aviso = aviso_logo_sem_lugar(config)) resultado.warnings.push_back(*aviso);
    if (!sem_desenho.empty()) resultado.warnings.push_back(aviso_sem_desenho(sem_desenho));
    if (!classica) {
        for (const CoverWarning& aviso : avisos_do_logo) {
            // Compared by code alone: a logo problem that the cover already reported is not listed
            // again, even if its message is worded differently.
            const bool repetido =
                std::any_of(resultado.warnings.begin(), resultado.warnings.end(),
                            [&](const CoverWarning& w) { return w.code == aviso.code; });
            if (!repetido) resultado.warnings.push_back(aviso);
        }
    }
    return resultado;
}

}  // namespace orvela
