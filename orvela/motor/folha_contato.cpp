/*
 * Builds a contact sheet as a PDF: the photographs of a folder laid out as cards on a grid, with
 * an optional cover in front. The grid comes first, from the typical proportion of the listed
 * photographs, because its cell size fixes how large each one is decoded. A pool of threads then
 * turns each photograph into an encoded card and, when a cover is wanted, a thumbnail with its
 * faces. After that one thread composes the cover, draws the pages and writes a temporary file,
 * which is validated before it is published under the destination's lock. Unreadable photographs
 * are collected as failures, and the run stops for them when none could be prepared.
 */
#include "orvela/motor/folha_contato.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/fotos/captura.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/fotos/raw.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/folha_contato_interno.hpp"
#include "orvela/motor/publicacao_interno.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/folha_contato.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/tipografia.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// The cover's JPEG quality is fixed, while the cards follow the quality chosen in the
// configuration.
constexpr int QUALIDADE_CAPA = 88;

// One photograph ready for its card, and for the cover when one is made.
struct Preparada {
    // Holds the path of the photograph: it is compared with the configured cover_ids and used
    // again as a path when the classic cover decodes the file a second time.
    std::string photo_id;
    Bytes jpeg;
    // Width / height of the encoded card, measured after any turn, so it can differ from
    // proporcao_direita.
    double proporcao = 1.0;
    std::string rotulo;
    // Empty unless the recipe asks for thumbnails. The mosaic and curves covers dereference it
    // without a check, so they depend on com_miniatura having been set.
    std::optional<Imagem> miniatura;
    std::vector<FaceBox> rostos;     // for the cover, searched on the card's larger decode
    double proporcao_direita = 1.0;  // width / height upright, before any turn for the card
};

// What every worker reads and nothing writes while the pool runs.
struct Receita {
    int lado = LADO_MINIATURA;
    bool girar = false;  // landscape photographs are turned for tall cells
    bool com_miniatura = false;
    int qualidade_jpeg = 85;
    // Borrowed, with null meaning no watermark. The image it points to has to outlive the pool.
    const Imagem* marca = nullptr;
    double marca_largura = 0.62;
    double marca_opacidade = 0.2;
    ClassificadoresRosto* classificadores = nullptr;
};

// Turns one file into its card. The order matters: the upright proportion is measured before the
// turn, and the thumbnail and faces are taken before the watermark is applied, so neither carries
// the mark. What the reading or the encoding throws goes up to the worker.
Preparada preparar(const Foto& foto, const Receita& receita) {
    // decoded straight at a reduced DCT scale: the card never needs full-size pixels
    Imagem imagem = abrir_reduzida(foto, receita.lado);
    // Taken before the turn: a 600 x 400 decode gives 1.5 here, and about 0.67 for proporcao once
    // it has been turned.
    const double proporcao_direita = static_cast<double>(imagem.largura()) / imagem.altura();
    if (receita.girar && imagem.largura() > imagem.altura())
        imagem = transpor(imagem, Transposicao::Girar270);
    Preparada pronta;
    pronta.photo_id = foto.caminho;
    pronta.rotulo = foto.rotulo;
    pronta.proporcao = static_cast<double>(imagem.largura()) / imagem.altura();
    pronta.proporcao_direita = proporcao_direita;
    if (receita.com_miniatura) {
        // A clone is reduced because the larger image is still needed for the face search, the
        // watermark and the card's JPEG.
        pronta.miniatura = redimensionar(imagem.clonar(), LADO_MINIATURA);
        // the thumbnail is too small to find a face that still shows in a cover cell
        pronta.rostos = rostos_para_capa(imagem, LADO_ROSTOS_CAPA, receita.classificadores);
    }
    if (receita.marca)
        imagem = aplicar_marca_dagua(std::move(imagem), *receita.marca, receita.marca_largura,
                                     receita.marca_opacidade);
    pronta.jpeg = codificar_jpeg_colorido(imagem, receita.qualidade_jpeg);
    return pronta;
}

// At least one worker and no more than there are photographs: 3 photographs on 8 available workers
// give 3.
int numero_de_trabalhadores(std::size_t fotos) {
    return std::max(1, std::min(trabalhadores(), static_cast<int>(fotos)));
}

// Prepares every photograph on a pool of threads taking them in list order. Each
// worker fills only its photograph's slot; failures and the finished count are
// shared under one mutex, which also keeps the progress reports one at a time.
// A cancellation (or any error of the progress callback) stops the pool and is
// raised once every worker has ended.
std::vector<std::optional<Preparada>> preparar_todas(const std::vector<Foto>& fotos,
                                                     const Receita& receita,
                                                     const Progresso& progresso,
                                                     const Cancelar& cancelar,
                                                     std::vector<Falha>& falhas) {
    const int n = static_cast<int>(fotos.size());
    // Sized before the pool starts, so workers write to distinct elements of vectors that do not
    // move and need no lock for them. A slot left empty marks a photograph that could not be
    // prepared.
    std::vector<std::optional<Preparada>> prontas(fotos.size());
    // Each photograph's files left out, listed afterwards in the session's order
    // whatever order the threads finish in.
    std::vector<std::vector<Falha>> deixadas_por_foto(fotos.size());
    std::atomic<int> proxima{0};
    std::atomic<bool> parar{false};
    std::mutex estado;
    int terminadas = 0;
    std::exception_ptr interrupcao;

    // Keeps the first interruption and tells the other workers to take no more photographs; one
    // already being prepared is finished first.
    const auto interromper = [&](std::exception_ptr erro) {
        std::lock_guard trava(estado);
        if (!interrupcao) interrupcao = std::move(erro);
        parar.store(true);
    };
    const auto trabalhar = [&] {
        while (!parar.load()) {
            // The atomic increment hands each index to a single worker. Once the list runs out,
            // each worker draws an index of n or more and leaves.
            const int i = proxima.fetch_add(1);
            if (i >= n) return;
            const Foto& foto = fotos[i];
            try {
                if (cancelado(cancelar)) throw Cancelado();
                auto lida = ler_captura(foto, deixadas_por_foto[i], [&](const Foto& arquivo) {
                    return preparar(arquivo, receita);
                });
                if (lida) prontas[i] = std::move(lida->second);
            } catch (const Cancelado&) {
                // Caught ahead of the general handler so that a cancellation stops the pool and is
                // not recorded as one more unreadable photograph.
                interromper(std::current_exception());
                return;
            } catch (const std::exception& e) {
                // An ordinary error costs this photograph alone: it is noted under the file's
                // name, the slot stays empty and the worker goes on to count it as finished.
                deixadas_por_foto[i].emplace_back(fs::path(foto.caminho).filename().string(),
                                                  mensagem_para_usuario(e));
            } catch (...) {
                interromper(std::current_exception());
                return;
            }
            try {
                // The callback runs with the mutex held. If it throws, the lock is released as the
                // block unwinds, before the handler calls interromper, which takes the same mutex;
                // catching inside the locked scope would deadlock.
                std::lock_guard trava(estado);
                const int feitas = ++terminadas;
                avisar(progresso, feitas, n,
                       "Preparando fotos… " + std::to_string(feitas) + " de " + std::to_string(n),
                       cancelar);
            } catch (...) {
                interromper(std::current_exception());
                return;
            }
        }
    };

    {
        // Declared in its own block because the destructors of the jthreads join them: past the
        // block no worker touches the slots, the failures or the interruption, and they can be
        // read without the lock.
        std::vector<std::jthread> pool;
        const int quantos = numero_de_trabalhadores(fotos.size());
        pool.reserve(quantos);
        try {
            // Starting a thread can fail halfway. The workers share one index, so even a single
            // one goes through the whole list.
            for (int t = 0; t < quantos; ++t) pool.emplace_back(trabalhar);
        } catch (...) {
            // threads already started finish the list; none at all is an error
            if (pool.empty()) throw;
        }
    }  // joined here
    // Raised before the failures are gathered, so an interrupted run leaves the caller's list as
    // it was.
    if (interrupcao) std::rethrow_exception(interrupcao);
    for (const auto& deixadas : deixadas_por_foto)
        falhas.insert(falhas.end(), deixadas.begin(), deixadas.end());
    return prontas;
}

// The proof watermark of the contact sheet: only with `marca_dagua` and a
// positive opacity, whatever the mode.
std::optional<Imagem> marca_da_folha(const Config& config, LogosLidos& logos) {
    // Written as a negated comparison so that a NaN opacity also means no watermark.
    if (!config.marca_dagua || !(config.marca_opacidade > 0.0)) return std::nullopt;
    // Proof mode is passed whatever the configuration says, since the sheet's watermark does not
    // depend on its mode.
    return marca_dagua_do_ciclo(config, Modo::prova, &logos);
}

// The classic cover of the sheet: the first hand-picked photograph, else the first
// landscape one whose heads the band holds whole (faces from the card's decode),
// else the first landscape one, else the first; decoded again at the band's size.
Capa capa_classica_da_folha(const Config& config, const std::vector<Preparada>& prontas,
                            int largura, int altura) {
    const ClassicCrop recorte{config.capa_foco_x, config.capa_foco_y, config.capa_zoom,
                              config.capa_enquadramento};
    const auto alvo = classic_photo_target(largura, altura);
    const Preparada* escolhida = nullptr;
    // The configured order decides, not the session's: the first id that has a prepared photograph
    // wins, and ids without one are passed over.
    for (const std::string& id : config.cover_ids)
        for (const Preparada& p : prontas)
            if (!escolhida && p.photo_id == id) escolhida = &p;
    // Tests whether the crop the cover would use keeps the heads whole. Only the proportion
    // matters, so a nominal height of 1000 stands in for the pixels: a proportion of 1.5 is tried
    // as 1500 x 1000.
    const auto cabe = [&](const Preparada& p) {
        // faces are normalized: any size of the photograph of its proportion serves
        const std::pair<int, int> tamanho{static_cast<int>(std::lround(1000 * p.proporcao_direita)),
                                          1000};
        return cabecas_inteiras_na_caixa(
            tamanho, resolve_classic_crop_box(tamanho, alvo, recorte, p.rostos), p.rostos);
    };
    // The first pass asks for a landscape photograph whose heads fit, the second takes any
    // landscape one. A square photograph, at exactly 1.0, does not count as landscape.
    for (int passo = 0; !escolhida && passo < 2; ++passo)
        for (const Preparada& p : prontas)
            if (!escolhida && p.proporcao_direita > 1.0 && (passo == 1 || cabe(p))) escolhida = &p;
    // Needs a non-empty list, which gerar ensures by throwing before the cover when nothing was
    // prepared.
    if (!escolhida) escolhida = &prontas.front();

    // The decode grows with the zoom, because zooming in uses a smaller part of the picture: a
    // band 1000 pixels wide at zoom 1.5 asks for 1500. A zoom that is not finite counts as 1, as
    // clamping would let a NaN through.
    const double zoom =
        std::isfinite(recorte.zoom) ? std::clamp(recorte.zoom, ZOOM_MINIMO, ZOOM_MAXIMO) : 1.0;
    const Imagem imagem = abrir_cobrindo(Foto{escolhida->photo_id, escolhida->rotulo},
                                         static_cast<int>(std::ceil(alvo.first * zoom)),
                                         static_cast<int>(std::ceil(alvo.second * zoom)),
                                         escolhida->proporcao_direita);
    const CoverPhoto foto{.id = escolhida->photo_id, .image = &imagem, .codigo = escolhida->rotulo};
    // The faces found while the card was prepared are copied into the callback, which returns them
    // whatever image it is given, so no second search is made.
    const std::vector<FaceBox> rostos = escolhida->rostos;
    return render_classic_cover(foto, largura, altura, config.titulo, config.estudio, recorte,
                                [rostos](const Imagem&) { return rostos; });
}

// The cover page from the prepared thumbnails, in the configured style. The mosaic
// takes them all; the curves the hand-picked photographs first, then the others,
// nine at most.
Capa compor_capa(const Config& config, const std::vector<Preparada>& prontas, int largura,
                 int altura, const Paleta& paleta_capa, double faixa_mosaico) {
    // The result points at the thumbnail inside the prepared photograph, so that list must stay in
    // place until the cover is composed.
    const auto foto_de_capa = [](const Preparada& p) {
        return CoverPhoto{
            .id = p.photo_id, .image = &*p.miniatura, .codigo = p.rotulo, .rostos = p.rostos};
    };
    switch (config.estilo_capa) {
        case EstiloCapa::mosaico: {
            // Three parallel lists: the same index has to mean the same photograph in each.
            std::vector<Imagem> imagens;
            std::vector<std::vector<FaceBox>> rostos;
            std::vector<std::string> codigos;
            for (const Preparada& p : prontas) {
                imagens.push_back(p.miniatura->clonar());
                rostos.push_back(p.rostos);
                codigos.push_back(p.rotulo);
            }
            return gerar_mosaico_editorial(imagens, largura, altura, paleta_capa, faixa_mosaico,
                                           rostos, codigos);
        }
        case EstiloCapa::classica: return capa_classica_da_folha(config, prontas, largura, altura);
        case EstiloCapa::curvas_editoriais: break;
    }
    std::vector<CoverPhoto> fotos;
    // Marks what has been taken, so an id repeated in cover_ids adds its photograph once and the
    // second loop does not add it again.
    std::vector<bool> usada(prontas.size(), false);
    for (const std::string& id : config.cover_ids)
        for (std::size_t i = 0; i < prontas.size(); ++i)
            if (!usada[i] && prontas[i].photo_id == id) {
                usada[i] = true;
                fotos.push_back(foto_de_capa(prontas[i]));
            }
    for (std::size_t i = 0; i < prontas.size(); ++i)
        if (!usada[i]) fotos.push_back(foto_de_capa(prontas[i]));
    // With 2 hand-picked photographs out of 12, the cover gets those 2 and the first 7 of the
    // others. With more than nine hand-picked, those after the ninth are dropped.
    if (fotos.size() > 9) fotos.resize(9);
    const IdentityData identidade{config.titulo, config.estudio, config.site, config.logo,
                                  config.modo == Modo::prova};
    return gerar(EstiloCapa::curvas_editoriais, fotos, largura, altura, paleta_capa, identidade,
                 config.semente);
}

// Points are 1/72 inch: 595 points at 150 dpi make 1239.6, rounded to 1240 pixels.
int em_pixels(double pontos, int dpi) {
    return static_cast<int>(std::nearbyint(pontos / 72.0 * dpi));
}

}  // namespace

// Returns the median width / height of the first `amostra` photographs, reading sizes instead of
// preparing the pictures. The median keeps a few odd shapes, such as panoramas, from deciding the
// grid. With `girar` each one counts as if upright, so 1.5 becomes about 0.67.
double proporcao_tipica(const std::vector<Foto>& fotos, bool girar, int amostra) {
    std::vector<double> razoes;
    // A negative sample is taken as zero before the conversion to an unsigned type, where it would
    // become a huge number. An empty sample ends in the 2:3 default.
    const std::size_t limite =
        std::min(fotos.size(), static_cast<std::size_t>(std::max(0, amostra)));
    for (std::size_t i = 0; i < limite; ++i) {
        try {
            TamanhoImagem t;
            if (fotos[i].e_raw()) {
                const auto [previa, orientacao] = raw::extrair_previa(fotos[i].caminho);
                if (!previa) continue;
                t = ler_tamanho(std::span<const std::uint8_t>(*previa), fotos[i].rotulo);
                // Orientations 5 to 8 include a quarter turn, so a preview stored as 6000 x 4000
                // is seen as 4000 x 6000.
                if (orientacao >= 5 && orientacao <= 8) std::swap(t.largura, t.altura);
            } else {
                t = ler_tamanho(fotos[i].caminho);
            }
            if (t.largura <= 0 || t.altura <= 0) continue;
            const double w = t.largura, h = t.altura;
            razoes.push_back(girar ? std::min(w, h) / std::max(w, h) : w / h);
        } catch (const std::exception&) {
            // an unreadable file says nothing about the session's proportion
        }
    }
    if (razoes.empty()) return 2.0 / 3.0;
    std::sort(razoes.begin(), razoes.end());
    const std::size_t meio = razoes.size() / 2;
    // An even count averages the two middle values: 0.6, 0.7, 0.8 and 1.5 give 0.75.
    return razoes.size() % 2 ? razoes[meio] : (razoes[meio - 1] + razoes[meio]) / 2.0;
}

// The pixels needed on the photograph's longer side at the given density: 360 points at 200 dpi
// are 5 inches, so 1000 pixels. The floor keeps the decode from being asked for less than the
// thumbnail cut from it.
int lado_da_foto(double largura_foto, double altura_foto, int dpi) {
    const double lado = std::max(largura_foto, altura_foto) / 72.0 * dpi;
    return std::max(LADO_MINIATURA, static_cast<int>(std::nearbyint(lado)));
}

// `paisagem` counts only under the A4 landscape format value, where it chooses between the two A4
// orientations; another format brings its own size.
TamanhoPagina pagina_da_folha(const Config& config) {
    if (config.formato != FORMATO_A4_PAISAGEM) return tamanho_da_pagina(config.formato);
    return config.paisagem ? A4_PAISAGEM : A4;
}

// Settings, cover text and destination are checked before the folder is listed, so a bad one fails
// early. The temporary file is reserved only after the photographs are prepared, and the
// destination is left alone until the finished PDF has been validated.
Resultado gerar(const Config& config, const Progresso& progresso, const Cancelar& cancelar,
                bool sobrescrever, Caches* caches_dados) {
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = config.com_padroes();
    if (completa.por_pagina < 1)
        throw Erro(CodigoErro::valor_invalido,
                   "Fotos por página inválidas: " + std::to_string(completa.por_pagina) +
                       ". Use pelo menos 1.");
    const fs::path destino = completa.saida;
    const TamanhoPagina pagina_folha = pagina_da_folha(completa);
    verificar_texto_da_capa(completa, completa.modo, pagina_folha);
    conferir_destino(destino, regra_do_pdf(true));

    avisar(progresso, 0, 1, "Procurando fotos…", cancelar);
    std::vector<Foto> fotos = listar_fotos(completa.pasta, completa.recursivo);
    if (!completa.selecao.empty()) fotos = so_escolhidas(fotos, completa.selecao);
    // Applied after the selection, so the limit counts chosen photographs. Zero or a negative
    // value means no limit.
    if (completa.limite > 0 && static_cast<int>(fotos.size()) > completa.limite)
        fotos.resize(completa.limite);
    if (fotos.empty()) throw Erro(CodigoErro::sem_fotos, "Nenhuma foto encontrada nessa pasta.");
    const int n = static_cast<int>(fotos.size());

    const Qualidade& qualidade = qualidade_de(completa.qualidade);
    const LogoDocumento logo = logo_do_documento(completa, &caches.paginas.logos);
    const std::optional<Imagem> marca = marca_da_folha(completa, caches.paginas.logos);
    const double altura_legenda = completa.mostrar_codigos ? ALTURA_LEGENDA : RESPIRO_CARTAO;

    // The grid is chosen once, for the session's typical proportion.
    const double proporcao = proporcao_tipica(fotos, completa.girar_horizontais);
    const AreaGrade area_inicial = area_util(pagina_folha);
    const auto [grade, area] =
        ajustar_ao_conteudo(melhor_grade(completa.por_pagina, area_inicial.largura,
                                         area_inicial.altura, proporcao, altura_legenda),
                            area_inicial, proporcao);

    Receita receita;
    receita.lado = lado_da_foto(grade.largura_foto(), grade.altura_foto(), qualidade.dpi);
    // Both conditions are needed: in a cell wider than tall, turning a landscape photograph would
    // make it smaller.
    receita.girar = completa.girar_horizontais && grade.altura_foto() > grade.largura_foto();
    // Despite its name, the flag asks for a cover in any of the styles, and thumbnails and faces
    // are prepared only for one.
    receita.com_miniatura = completa.capa_mosaico;
    receita.qualidade_jpeg = qualidade.jpeg;
    receita.marca = marca ? &*marca : nullptr;
    receita.marca_largura = completa.marca_largura;
    receita.marca_opacidade = completa.marca_opacidade;
    receita.classificadores = &caches.deteccao.classificadores;

    std::vector<Falha> falhas;
    std::vector<Preparada> prontas;
    avisar(progresso, 0, n, "Preparando fotos…", cancelar);
    // Slots follow the listed order whatever order the threads finished in. Dropping the empty
    // ones closes the gaps, so the cards run on without a blank cell.
    for (auto& slot : preparar_todas(fotos, receita, progresso, cancelar, falhas))
        if (slot) prontas.push_back(std::move(*slot));
    if (prontas.empty()) throw NenhumaFotoLegivel(std::move(falhas));
    const int prontas_n = static_cast<int>(prontas.size());

    avisar(progresso, 0, n, "Diagramando o PDF…", cancelar);
    // From here on the temporary file and the document are released on every path
    // by their owners.
    const auto temporario = novo_temporario_irmao(destino);
    OpcoesDocumento opcoes;
    opcoes.logo = logo.png;
    opcoes.logo_proporcao = logo.proporcao;
    // Boxes only in a proof that shows its codes: a box names the photograph by its code.
    const bool caixas =
        completa.formulario && completa.mostrar_codigos && completa.modo == Modo::prova;
    opcoes.rodape = !completa.mostrar_codigos ? ""
                    : caixas                  ? "MARQUE AS FAVORITAS NAS CAIXAS E DEVOLVA ESTE PDF"
                                              : "ANOTE OS CÓDIGOS DAS FOTOS ESCOLHIDAS";
    opcoes.nota_capa = completa.mostrar_codigos ? nota_da_prova(completa, caixas) : "";
    opcoes.formulario = caixas;
    opcoes.estudio = completa.estudio;
    opcoes.site = completa.site;
    opcoes.paleta = paleta_paginas(completa.fundo_paginas);
    opcoes.paleta_capa = logo.paleta_capa;
    opcoes.sombra_fotos = completa.sombra_fotos;
    opcoes.sangria = sangria_em_pontos(completa);
    // A clean sheet is not labelled as proofs on its cover and in its information.
    opcoes.modo = completa.modo;
    Documento documento(completa.titulo, completa.subtitulo, pagina_folha, Tipografia(),
                        std::move(opcoes));
    // One size for each page in the order drawn, cover first. The validation compares the saved
    // file with this list, so a page added without its entry would break the match.
    std::vector<TamanhoPagina> tamanhos;

    std::vector<CoverWarning> avisos = logo.warnings;
    if (completa.capa_mosaico) {
        avisar(progresso, 0, 1, "Montando a capa…", cancelar);
        const TamanhoPagina tela = documento.tamanho();
        const int dpi = dpi_da_capa(completa);
        const Capa capa = compor_capa(completa, prontas, em_pixels(tela.largura, dpi),
                                      em_pixels(tela.altura, dpi), documento.p_capa(),
                                      faixa_do_mosaico(documento));
        // The ratio of page width to image width gives points per pixel, which places what was
        // measured on the cover image onto the page: 842 points over 1684 pixels is 0.5.
        const std::u32string sem_desenho = documento.capa(
            codificar_jpeg_colorido(capa.imagem, QUALIDADE_CAPA), prontas_n,
            completa.mostrar_codigos ? chamada_da_capa(completa, completa.modo) : std::string(),
            capa.ancora, capa.identity_embedded, capa.textos, tela.largura / capa.imagem.largura(),
            capa.chamada);
        tamanhos.push_back(documento.tamanho());
        // Replaces the list, logo warnings included. They are put back below, except for the
        // classic style, when no warning with the same code is there yet.
        avisos = capa.warnings;
        if (!sem_desenho.empty()) avisos.push_back(aviso_sem_desenho(sem_desenho));
        if (auto aviso = aviso_logo_sem_lugar(completa)) avisos.push_back(*aviso);
        // the classic cover shows no logo, so it misses none
        const bool classica = completa.estilo_capa == EstiloCapa::classica;
        for (const CoverWarning& aviso : classica ? std::vector<CoverWarning>{} : logo.warnings) {
            const bool repetido =
                std::any_of(avisos.begin(), avisos.end(),
                            [&](const CoverWarning& w) { return w.code == aviso.code; });
            if (!repetido) avisos.push_back(aviso);
        }
    }
    // The cover is drawn and the pages use just the encoded JPEGs, so the decoded thumbnails are
    // released before the layout.
    for (Preparada& p : prontas) p.miniatura.reset();

    const int por_pagina = completa.por_pagina;
    // Rounds up: 25 photographs at 12 a page give (25 + 11) / 12 = 3 pages, the last one holding
    // 25 - 24 = 1. The check that por_pagina is at least 1 rules out a division by zero.
    const int paginas = (prontas_n + por_pagina - 1) / por_pagina;
    for (int p = 1; p <= paginas; ++p) {
        if (cancelado(cancelar)) throw Cancelado();
        const int inicio = (p - 1) * por_pagina;
        const int na_pagina = std::min(por_pagina, prontas_n - inicio);
        pdf::PaginaPdf& pagina = documento.nova_pagina();
        documento.moldura(pagina, p, paginas);
        for (int k = 0; k < na_pagina; ++k) {
            const Preparada& foto = prontas[inicio + k];
            documento.cartao(pagina, celula(grade, k, area, na_pagina), foto.jpeg, foto.proporcao,
                             completa.mostrar_codigos ? foto.rotulo : std::string(),
                             altura_legenda);
        }
        tamanhos.push_back(documento.tamanho());
        avisar(progresso, n, n,
               "Diagramando… página " + std::to_string(p) + " de " + std::to_string(paginas),
               cancelar);
    }

    if (caixas) {
        std::vector<FotoRegistrada> identificadas;
        // Built from the listed photographs, after selection and limit, including those that could
        // not be read.
        for (const Foto& foto : fotos) identificadas.push_back({foto.rotulo, foto.caminho});
        documento.pdf().definir_info(CHAVE_SESSAO,
                                     identidade_da_sessao(completa.pasta, identificadas));
    }
    salvar_no_temporario(documento, *temporario, destino);
    validar_exportacao(temporario->caminho(), tamanhos);
    if (cancelado(cancelar)) throw Cancelado();
    {
        const auto trava = trava_de_publicacao(destino);
        std::lock_guard publicando(*trava);
        // Asked again because waiting for the lock may take a while; this is the last point where
        // a cancellation leaves the destination untouched.
        if (cancelado(cancelar)) throw Cancelado();
        std::vector<std::string> caminhos;
        for (const Foto& foto : fotos) caminhos.push_back(foto.caminho);
        // The caller's choice about overwriting takes effect here, as the early check was made as
        // if replacing were allowed. The paths cover every listed photograph, unreadable ones too,
        // so none of them can be replaced by the PDF.
        publicar_pdf(*temporario, destino, regra_do_pdf(sobrescrever, caminhos));
    }
    // Called directly, without the cancellation check that goes with the other reports: the file
    // is already published, so a late cancellation must not make the run look stopped.
    if (progresso) progresso(n, n, "Pronto.");

    std::vector<std::string> codigos;
    if (completa.mostrar_codigos)
        for (const Preparada& p : prontas) codigos.push_back(p.rotulo);
    if (auto aviso = aviso_de_controles(config, codigos)) avisos.push_back(std::move(*aviso));

    Resultado resultado;
    resultado.saida = completa.saida;
    // Counts the photographs that got a card, not those listed; the page count beside it leaves
    // out the cover.
    resultado.fotos = prontas_n;
    resultado.paginas = paginas;
    resultado.falhas = std::move(falhas);
    resultado.warnings = std::move(avisos);
    return resultado;
}

// The sheet goes inside the folder and takes its name: /fotos/ensaio gives /fotos/ensaio/ensaio -
// folha de contato.pdf.
std::string saida_da_folha(const Config& config) {
    const fs::path pasta(config.com_padroes().pasta);
    std::string nome = pasta.filename().string();
    if (nome.empty()) nome = pasta.string();
    return (pasta / (nome + " - folha de contato.pdf")).string();
}

}  // namespace orvela
