#include "orvela/capas/capa_curvas.hpp"
#include "orvela/capas/capa_curvas_interno.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/sistema/resumos.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/capas/capas_interno.hpp"
#include "orvela/capas/enquadramento_interno.hpp"

namespace orvela {

namespace {

// A photograph without an image frames as an empty one, which framing refuses.
const Imagem& imagem_de(const CoverPhoto& foto) {
    static const Imagem vazia;
    return foto.image ? *foto.image : vazia;
}

}  // namespace

// ---- scoring ----

double termo_orientacao(int largura_foto, int altura_foto, const PixelRect& bounds) {
    const double razao_foto = static_cast<double>(largura_foto) / altura_foto;
    const double razao_slot = static_cast<double>(bounds.width) / bounds.height;
    return -std::abs(std::log(razao_foto / razao_slot)) * PESO_ORIENTACAO;
}

double termo_qualidade(const CoverPhoto& foto) {
    return medida_ou_padrao(foto.quality) * PESO_QUALIDADE +
           medida_ou_padrao(foto.sharpness) * PESO_NITIDEZ +
           medida_ou_padrao(foto.exposure) * PESO_EXPOSICAO +
           medida_ou_padrao(foto.density) * PESO_DENSIDADE + peso_da_avaliacao(foto.avaliacao);
}

double termo_diversidade(const CoverPhoto& foto, const std::set<int>& grupos_vistos) {
    const std::optional<int> grupo = grupo_de(foto);
    if (!grupo) return 0.0;
    return grupos_vistos.count(*grupo) ? PENALIDADE_GRUPO_VISTO : BONUS_GRUPO_NOVO;
}

double valor_de_desempate(std::int64_t semente, const std::string& slot_id,
                          const std::string& photo_id) {
    std::string texto = std::to_string(semente);
    texto.push_back('\0');
    texto += slot_id;
    texto.push_back('\0');
    texto += photo_id;

    const auto digest = sha256(texto.data(), texto.size());
    std::uint64_t valor = 0;
    for (int i = 0; i < 8; ++i) valor = (valor << 8) | digest[i];
    return static_cast<double>(valor) / DIVISOR_DESEMPATE;
}

PontuacaoCandidato pontuar(const CoverPhoto& foto, const CurveSlot& slot,
                           const std::set<int>& grupos_vistos, std::int64_t semente, int posicao) {
    return PontuacaoCandidato{
        .principal =
            termo_orientacao(imagem_de(foto).largura(), imagem_de(foto).altura(), slot.bounds) +
            termo_qualidade(foto) + termo_diversidade(foto, grupos_vistos),
        .desempate = foto.has_metadata() ? valor_de_desempate(semente, slot.id, foto.id) : 0.0,
        .ordem = -posicao,
    };
}

// ---- face safety ----

Retangulo projetar_rosto(const FaceBox& rosto, const CropRect& recorte, const PixelRect& b) {
    const double sx = b.width / recorte.width();
    const double sy = b.height / recorte.height();
    return Retangulo{
        .x0 = b.x + (rosto.x() - recorte.x()) * sx,
        .y0 = b.y + (rosto.y() - recorte.y()) * sy,
        .x1 = b.x + (rosto.x() + rosto.width() - recorte.x()) * sx,
        .y1 = b.y + (rosto.y() + rosto.height() - recorte.y()) * sy,
    };
}

namespace {

bool confiante(const FaceBox& rosto) { return rosto.confidence() >= MIN_FACE_CONFIDENCE; }

// The face's integer box on the canvas lies wholly where the mask is opaque enough.
bool rosto_no_interior(const Retangulo& caixa, const Imagem& mascara) {
    const double esquerda = std::floor(caixa.x0), topo = std::floor(caixa.y0);
    const double direita = std::ceil(caixa.x1), base = std::ceil(caixa.y1);
    if (esquerda < 0 || topo < 0 || direita > mascara.largura() || base > mascara.altura())
        return false;
    if (direita <= esquerda || base <= topo) return false;
    for (int y = static_cast<int>(topo); y < static_cast<int>(base); ++y) {
        const std::uint8_t* linha = mascara.linha(y);
        for (int x = static_cast<int>(esquerda); x < static_cast<int>(direita); ++x)
            if (linha[x] < LIMIAR_INTERIOR_MASCARA) return false;
    }
    return true;
}

}  // namespace

bool rostos_no_interior(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara) {
    for (const FaceBox& rosto : quadro.face_boxes) {
        if (!confiante(rosto)) continue;
        if (!rosto_no_interior(projetar_rosto(rosto, quadro.crop, bounds), mascara)) return false;
    }
    return true;
}

bool rosto_sob_logo(const FrameResult& quadro, const PixelRect& bounds, const PixelRect& logo) {
    if (bounds.intersection(logo).area() == 0) return false;
    for (const FaceBox& rosto : quadro.face_boxes) {
        if (!confiante(rosto)) continue;
        const Retangulo c = projetar_rosto(rosto, quadro.crop, bounds);
        if (c.x0 < logo.right() && c.x1 > logo.x && c.y0 < logo.bottom() && c.y1 > logo.y)
            return true;
    }
    return false;
}

bool candidato_seguro(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara,
                      const PixelRect& logo_rect, bool logo_utilizavel) {
    return quadro.safe && rostos_no_interior(quadro, bounds, mascara) &&
           !(logo_utilizavel && rosto_sob_logo(quadro, bounds, logo_rect));
}

// ---- composition ----

namespace {

struct Candidato {
    std::size_t indice;  // into the remaining photographs
    PontuacaoCandidato pontuacao;
    FrameResult quadro;
};

// The framed photograph over the canvas at the slot's corner, the mask as its alpha.
void colar_com_mascara(Imagem& tela, const Imagem& foto, const Imagem& mascara,
                       const PixelRect& b) {
    const int x0 = std::max(0, b.x), y0 = std::max(0, b.y);
    const int x1 = std::min({tela.largura(), b.right(), b.x + foto.largura()});
    const int y1 = std::min({tela.altura(), b.bottom(), b.y + foto.altura()});
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* alfa = mascara.linha(y);
        const std::uint8_t* origem = foto.linha(y - b.y);
        std::uint8_t* destino = tela.linha(y);
        for (int x = x0; x < x1; ++x) {
            const unsigned a = alfa[x];
            if (a == 0) continue;
            const std::uint8_t* s = origem + static_cast<std::size_t>(x - b.x) * 3;
            std::uint8_t* d = destino + static_cast<std::size_t>(x) * 3;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

void exigir_ids_unicos(const std::vector<CoverPhoto>& itens) {
    std::unordered_set<std::string> vistos;
    for (const CoverPhoto& foto : itens)
        if (!vistos.insert(foto.id).second)
            throw Erro(CodigoErro::valor_invalido,
                       "A capa curva exige identificadores únicos para todas as fotos.");
}

// The chosen crop again, from the photograph decoded at the size the slot shows it
// (the judged image is a thumbnail); empty when there is nothing sharper.
Imagem quadro_nitido(const CoverPhoto& foto, const FrameResult& quadro, const PixelRect& b) {
    if (!foto.abrir_nitida) return Imagem();
    const CropRect& c = quadro.crop;
    const Imagem fonte =
        foto.abrir_nitida(static_cast<int>(std::ceil(b.width / c.width() - 1e-9)),
                          static_cast<int>(std::ceil(b.height / c.height() - 1e-9)));
    if (fonte.vazia() || fonte.largura() <= imagem_de(foto).largura()) return Imagem();
    return renderizar_recorte(fonte, c, {b.width, b.height});
}

bool ordem_manual(const std::vector<CoverPhoto>& itens) {
    return !itens.empty() && std::all_of(itens.begin(), itens.end(),
                                         [](const CoverPhoto& f) { return f.manual_order; });
}

}  // namespace

Capa gerar_curvas_editoriais(const std::vector<CoverPhoto>& itens, int largura, int altura,
                             const Paleta& paleta, const IdentityData& identidade,
                             std::int64_t semente, const FaceDetector& detector) {
    exigir_ids_unicos(itens);
    const CurveLayout layout = layout_orbita(largura, altura, static_cast<int>(itens.size()));
    // Text that cannot be set stops the cover before any photograph is framed.
    verificar_identidade(layout, identidade, escala_capa(largura, altura));
    Imagem tela = tela_de_fundo(largura, altura, paleta);
    const bool manual = ordem_manual(itens);
    const bool logo_utilizavel = logo_is_renderable(identidade.logo_path);
    // Without a site nothing is drawn in its corner, so no leaf gives it room.
    const bool com_site = !aparar(identidade.site).empty();

    std::vector<const CoverPhoto*> restantes;
    for (const CoverPhoto& foto : itens) restantes.push_back(&foto);
    std::set<int> grupos_vistos;
    std::vector<std::string> colocados;
    std::vector<CoverWarning> avisos;
    struct Colocacao {
        const CoverPhoto* foto;
        FrameResult quadro;
        Imagem mascara;
        PixelRect bounds;
    };
    std::vector<Colocacao> colocacoes;

    // Every photograph is framed for every slot, but its faces are searched once,
    // and not at all when the caller found them on a larger decode.
    std::map<const Imagem*, std::vector<FaceBox>> rostos_vistos;
    for (const CoverPhoto& foto : itens)
        if (foto.rostos && foto.image) rostos_vistos.emplace(foto.image, *foto.rostos);
    const FaceDetector rostos_de = [&](const Imagem& imagem) {
        if (auto it = rostos_vistos.find(&imagem); it != rostos_vistos.end()) return it->second;
        return rostos_vistos.emplace(&imagem, detector(imagem)).first->second;
    };

    for (const CurveSlot& slot : layout.slots) {
        Imagem mascara = render_mask(slot, largura, altura, com_site);
        const std::size_t elegiveis = manual ? 1 : restantes.size();

        std::vector<Candidato> candidatos;
        candidatos.reserve(elegiveis);
        for (std::size_t i = 0; i < elegiveis; ++i) {
            const CoverPhoto& foto = *restantes[i];
            // judged on its crop alone; only the chosen one is rendered
            FrameResult quadro =
                escolher_recorte(imagem_de(foto), {slot.bounds.width, slot.bounds.height},
                                 slot.preferred_focus, rostos_de);
            candidatos.push_back(Candidato{
                .indice = i,
                .pontuacao = pontuar(foto, slot, grupos_vistos, semente, static_cast<int>(i)),
                .quadro = std::move(quadro),
            });
        }
        std::sort(candidatos.begin(), candidatos.end(),
                  [](const Candidato& a, const Candidato& b) { return a.pontuacao > b.pontuacao; });

        Candidato* escolhido = &candidatos.front();
        bool seguro = candidato_seguro(escolhido->quadro, slot.bounds, mascara, layout.logo_rect,
                                       logo_utilizavel);
        if (!manual && !seguro) {
            for (Candidato& c : candidatos) {
                if (candidato_seguro(c.quadro, slot.bounds, mascara, layout.logo_rect,
                                     logo_utilizavel)) {
                    escolhido = &c;
                    seguro = true;
                    break;
                }
            }
        }
        if (!seguro) avisos.push_back(aviso_rosto_em_area_de_risco());

        const CoverPhoto& foto = *restantes[escolhido->indice];
        colocacoes.push_back(
            Colocacao{&foto, std::move(escolhido->quadro), std::move(mascara), slot.bounds});

        colocados.push_back(foto.id);
        if (const std::optional<int> grupo = grupo_de(foto)) grupos_vistos.insert(*grupo);
        restantes.erase(restantes.begin() + static_cast<std::ptrdiff_t>(escolhido->indice));
    }

    // The choices are all made on thumbnails; the sharp decodes of the chosen crops
    // are independent of each other and run on the photograph pool, pasted in order.
    em_ordem(
        static_cast<int>(colocacoes.size()),
        [&](int i) {
            const Colocacao& c = colocacoes[static_cast<std::size_t>(i)];
            Imagem quadro = quadro_nitido(*c.foto, c.quadro, c.bounds);
            if (quadro.vazia())
                quadro = renderizar_recorte(imagem_de(*c.foto), c.quadro.crop,
                                            {c.bounds.width, c.bounds.height});
            return quadro;
        },
        [&](int i, Imagem quadro) {
            const Colocacao& c = colocacoes[static_cast<std::size_t>(i)];
            colar_com_mascara(tela, quadro, c.mascara, c.bounds);
            return true;
        });

    std::vector<TextoCapa> textos;
    std::vector<CoverWarning> da_identidade =
        render_identity(tela, layout, identidade, paleta, fontes_identidade_do_tema(), &textos);
    avisos.insert(avisos.end(), da_identidade.begin(), da_identidade.end());

    return Capa{
        .imagem = std::move(tela),
        .ancora = ANCORA_CURVAS,
        .identity_embedded = true,
        .warnings = std::move(avisos),
        .used_photo_ids = std::move(colocados),
        .textos = std::move(textos),
    };
}

}  // namespace orvela
