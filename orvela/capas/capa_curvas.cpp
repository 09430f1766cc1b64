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
#include "orvela/base/sistema/numeros.hpp"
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
    // Static, so the reference stays valid after the return and has one fixed address, which the
    // face cache of the cover uses as a key.
    static const Imagem vazia;
    return foto.image ? *foto.image : vazia;
}

}  // namespace

// ---- scoring ----

double termo_orientacao(int largura_foto, int altura_foto, const PixelRect& bounds) {
    const double razao_foto = static_cast<double>(largura_foto) / altura_foto;
    const double razao_slot = static_cast<double>(bounds.width) / bounds.height;
    // The logarithm makes the loss symmetric: a photograph twice as wide in shape as the slot and
    // one half as wide both lose 0.693 × 0.45, about 0.31. An equal shape loses nothing.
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
    // A new group leads a repeated one by 0.90, as much as an orientation mismatch of e² (about
    // 7.4 times) costs. Photographs without a group stand between the two.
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

// ---- heads in the leaf ----

Retangulo projetar(const Retangulo& r, const CropRect& recorte, const PixelRect& b) {
    const double sx = b.width / recorte.width();
    const double sy = b.height / recorte.height();
    return Retangulo{
        .x0 = b.x + (r.x0 - recorte.x()) * sx,
        .y0 = b.y + (r.y0 - recorte.y()) * sy,
        .x1 = b.x + (r.x1 - recorte.x()) * sx,
        .y1 = b.y + (r.y1 - recorte.y()) * sy,
    };
}

InteriorDaFolha::InteriorDaFolha(const Imagem& mascara, const PixelRect& bounds,
                                 const std::optional<PixelRect>& painel)
    : bounds_(bounds.intersection({0, 0, mascara.largura(), mascara.altura()})) {
    const int w = std::max(0, bounds_.width), h = std::max(0, bounds_.height);
    bounds_.width = w;
    bounds_.height = h;
    fora_.assign(static_cast<std::size_t>(w + 1) * (h + 1), 0);
    const auto no_painel = [&](int x, int y) {
        return painel && x >= painel->x && x < painel->right() && y >= painel->y &&
               y < painel->bottom();
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* linha = mascara.linha(bounds_.y + y);
        int na_linha = 0;
        for (int x = 0; x < w; ++x) {
            const int cx = bounds_.x + x, cy = bounds_.y + y;
            na_linha += (linha[cx] < LIMIAR_OPACO_MASCARA || no_painel(cx, cy)) ? 1 : 0;
            fora_[static_cast<std::size_t>(y + 1) * (w + 1) + x + 1] =
                fora_[static_cast<std::size_t>(y) * (w + 1) + x + 1] + na_linha;
        }
    }
}

bool InteriorDaFolha::contem(const Retangulo& r) const {
    const int x0 = static_cast<int>(std::floor(r.x0 + FRAME_TOLERANCE)) - bounds_.x;
    const int y0 = static_cast<int>(std::floor(r.y0 + FRAME_TOLERANCE)) - bounds_.y;
    const int x1 = static_cast<int>(std::ceil(r.x1 - FRAME_TOLERANCE)) - bounds_.x;
    const int y1 = static_cast<int>(std::ceil(r.y1 - FRAME_TOLERANCE)) - bounds_.y;
    if (x0 < 0 || y0 < 0 || x1 > bounds_.width || y1 > bounds_.height) return false;
    if (x1 <= x0 || y1 <= y0) return false;
    const std::size_t L = static_cast<std::size_t>(bounds_.width) + 1;
    const auto em = [&](int x, int y) { return fora_[static_cast<std::size_t>(y) * L + x]; };
    return em(x1, y1) - em(x0, y1) - em(x1, y0) + em(x0, y0) == 0;
}

bool InteriorDaFolha::contem(const Retangulo& r, const PixelRect& de) const {
    if (de.width <= 0 || de.height <= 0) return false;
    const double sx = static_cast<double>(bounds_.width) / de.width;
    const double sy = static_cast<double>(bounds_.height) / de.height;
    return contem({bounds_.x + (r.x0 - de.x) * sx, bounds_.y + (r.y0 - de.y) * sy,
                   bounds_.x + (r.x1 - de.x) * sx, bounds_.y + (r.y1 - de.y) * sy});
}

namespace {

// Share of a head a leaf's feathered edge may take where the photograph's own frame
// already cuts that head (hair past the top of the picture): a leaf never shows its
// photograph's very edge unblended.
constexpr double CORTE_DA_FOTO = 0.1;

}  // namespace

std::vector<Retangulo> cabecas_na_folha(const std::vector<FaceBox>& rostos) {
    std::vector<Retangulo> cabecas;
    for (const FaceBox& r : rostos_do_grupo(rostos)) {
        Retangulo c = cabeca_de(r);
        const double w = c.largura(), h = c.altura();
        if (r.x() - MARGEM_LADOS * r.width() < 0.0) c.x0 += CORTE_DA_FOTO * w;
        if (r.x() + (1 + MARGEM_LADOS) * r.width() > 1.0) c.x1 -= CORTE_DA_FOTO * w;
        if (r.y() - MARGEM_TESTA * r.height() < 0.0) c.y0 += CORTE_DA_FOTO * h;
        if (r.y() + (1 + MARGEM_QUEIXO) * r.height() > 1.0) c.y1 -= CORTE_DA_FOTO * h;
        cabecas.push_back(c);
    }
    return cabecas;
}

namespace {

// How much closer than the largest crop a leaf may show its photograph to keep a
// head whole, in the order tried.
constexpr double ZOOMS_NA_FOLHA[] = {1.0, 1.2, 1.45, 1.75, 2.1};

// Crop origins tried along one axis: the ideal one and an even grid over the axis.
std::vector<double> origens(double ideal, double maximo) {
    constexpr int PASSOS = 32;
    std::vector<double> saida{ideal};
    if (maximo <= 0.0) return saida;
    for (int i = 0; i <= PASSOS; ++i) saida.push_back(maximo * i / PASSOS);
    return saida;
}

}  // namespace

QuadroFolha enquadrar_na_folha(const Imagem& foto, const std::vector<Retangulo>& cabecas,
                               const CurveSlot& slot, const InteriorDaFolha& interior) {
    return enquadrar_na_folha(foto, cabecas, slot,
                              [&interior](const Retangulo& r) { return interior.contem(r); });
}

QuadroFolha enquadrar_na_folha(const Imagem& foto, const std::vector<Retangulo>& cabecas,
                               const CurveSlot& slot,
                               const std::function<bool(const Retangulo&)>& cabe) {
    const PixelRect& b = slot.bounds;
    const double r = static_cast<double>(foto.largura()) / foto.altura();
    const double t = static_cast<double>(b.width) / b.height;
    const double cheia_w = r >= t ? t / r : 1.0, cheia_h = r >= t ? 1.0 : r / t;
    const double fx = slot.preferred_focus.first, fy = slot.preferred_focus.second;
    const auto ideal = [&](double cw, double ch) {
        return std::pair{std::clamp(fx - cw / 2, 0.0, std::max(0.0, 1.0 - cw)),
                         std::clamp(fy - ch / 2, 0.0, std::max(0.0, 1.0 - ch))};
    };
    if (cabecas.empty()) {
        const auto [x, y] = ideal(cheia_w, cheia_h);
        return {CropRect(x, y, cheia_w, cheia_h), true};
    }

    // The largest crop first, nearest the slot's focus, with room around the heads
    // when it has it. A leaf's corners are cut away, so a head in a corner of the
    // photograph fits only a crop that can slide both ways: a closer one.
    struct Melhor {
        int inteiras = -1;
        double distancia = 0.0;
        CropRect recorte{0, 0, 1, 1};
    } melhor;
    for (const double respiro : {RESPIRO_CABECA, 0.0})
        for (const double zoom : ZOOMS_NA_FOLHA) {
            const double cw = cheia_w / zoom, ch = cheia_h / zoom;
            const auto [ideal_x, ideal_y] = ideal(cw, ch);
            std::vector<Retangulo> com_respiro;
            for (const Retangulo& c : cabecas)
                com_respiro.push_back({c.x0 - respiro * cw, c.y0 - respiro * ch,
                                       c.x1 + respiro * cw, c.y1 + respiro * ch});
            for (double x : origens(ideal_x, std::max(0.0, 1.0 - cw)))
                for (double y : origens(ideal_y, std::max(0.0, 1.0 - ch))) {
                    const CropRect recorte(x, y, cw, ch);
                    int inteiras = 0;
                    for (const Retangulo& cabeca : com_respiro)
                        inteiras += cabe(projetar(cabeca, recorte, b)) ? 1 : 0;
                    const double dx = (x - ideal_x) / cw, dy = (y - ideal_y) / ch;
                    const double distancia = dx * dx + dy * dy;
                    if (inteiras > melhor.inteiras ||
                        (inteiras == melhor.inteiras && distancia < melhor.distancia))
                        melhor = {inteiras, distancia, recorte};
                }
            if (melhor.inteiras == static_cast<int>(cabecas.size())) return {melhor.recorte, true};
        }
    return {melhor.recorte, false};
}

CurveSlot folha_menor(const CurveSlot& slot, double fator, bool estreita, int largura, int altura) {
    CurveSlot menor = slot;
    PixelRect& b = menor.bounds;
    if (estreita) {
        const int w = std::max(1, arredondar(slot.bounds.width * fator));
        b.x = slot.bounds.x + (slot.bounds.width - w) / 2;
        b.width = w;
    } else {
        const int h = std::max(1, arredondar(slot.bounds.height * fator));
        b.y = slot.bounds.y + (slot.bounds.height - h) / 2;
        b.height = h;
    }
    // The leaf drawn again into the new bounds: each point keeps its place
    // relative to the leaf's own extent.
    double x0 = 1.0, y0 = 1.0, x1 = 0.0, y1 = 0.0;
    for (const PontoNormalizado& p : slot.path) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const double nx = static_cast<double>(b.x) / largura, ny = static_cast<double>(b.y) / altura;
    const double nw = static_cast<double>(b.width) / largura,
                 nh = static_cast<double>(b.height) / altura;
    for (PontoNormalizado& p : menor.path) {
        p.x = nx + (x1 > x0 ? (p.x - x0) / (x1 - x0) : 0.5) * nw;
        p.y = ny + (y1 > y0 ? (p.y - y0) / (y1 - y0) : 0.5) * nh;
    }
    return menor;
}

// ---- composition ----

namespace {

struct Candidato {
    std::size_t indice;  // into the remaining photographs
    PontuacaoCandidato pontuacao;
    std::vector<Retangulo> cabecas;
    QuadroFolha quadro;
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
Imagem quadro_nitido(const CoverPhoto& foto, const CropRect& c, const PixelRect& b) {
    if (!foto.abrir_nitida) return Imagem();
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

// Shares of its bounds a leaf is drawn at when the photograph's heads cannot all be
// whole in the full one, largest first: a narrower leaf crops a tall photograph
// less, a lower one a wide photograph.
constexpr double FATORES_FOLHA_MENOR[] = {0.85, 0.7, 0.55, 0.4};

// Where the full leaves of the slots before `s` cover its bounds, as one grey image
// of the bounds' size (the most any of them covers each pixel); empty when none
// reaches them. Some orbits let a leaf's edge run into its neighbour's.
Imagem coberto_antes(const std::vector<Imagem>& cheias, const CurveLayout& layout, std::size_t s) {
    const PixelRect& b = layout.slots[s].bounds;
    Imagem coberto;
    for (std::size_t t = 0; t < s; ++t) {
        const PixelRect comum = b.intersection(layout.slots[t].bounds);
        if (comum.area() <= 0) continue;
        if (coberto.vazia()) coberto = Imagem(b.width, b.height, Canais::Cinza, true);
        for (int y = comum.y; y < comum.bottom(); ++y) {
            const std::uint8_t* origem = cheias[t].linha(y);
            std::uint8_t* destino = coberto.linha(y - b.y);
            for (int x = comum.x; x < comum.right(); ++x)
                destino[x - b.x] = std::max(destino[x - b.x], origem[x]);
        }
    }
    return coberto;
}

// The mask of a leaf inside `bounds` less what `coberto` (of the bounds' size, or
// empty) says earlier leaves cover: where they show, this one does not.
void ceder_o_coberto(Imagem& mascara, const Imagem& coberto, const PixelRect& bounds) {
    if (coberto.vazia()) return;
    for (int y = 0; y < coberto.altura(); ++y) {
        const int cy = bounds.y + y;
        if (cy < 0 || cy >= mascara.altura()) continue;
        const std::uint8_t* c = coberto.linha(y);
        std::uint8_t* m = mascara.linha(cy);
        for (int x = 0; x < coberto.largura(); ++x) {
            const int cx = bounds.x + x;
            if (c[x] == 0 || cx < 0 || cx >= mascara.largura()) continue;
            m[cx] = static_cast<std::uint8_t>((m[cx] * (255u - c[x]) + 127u) / 255u);
        }
    }
}

// A photograph in a slot: the leaf (smaller than the orbit's when the photograph
// asked for it), its mask and the crop.
struct Encaixe {
    CurveSlot folha;
    Imagem mascara;
    CropRect recorte{0, 0, 1, 1};
};

// A slot as placed.
struct Colocacao {
    const CoverPhoto* foto;
    std::size_t slot;  // in the layout
    Encaixe encaixe;
    bool cortada = false;  // some head could not be kept whole
};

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
    // The logo is drawn on a panel of background over the photographs: no head
    // goes under it.
    const std::optional<PixelRect> painel_logo =
        logo_is_renderable(identidade.logo_path)
            ? std::optional(painel_do_logo(layout.logo_rect, escala_capa(largura, altura)))
            : std::nullopt;
    // Without a site nothing is drawn in its corner, so no leaf gives it room.
    const bool com_site = !aparar(identidade.site).empty();

    for (const CoverPhoto& foto : itens)  // refused as framing refuses it, before any crop
        if (imagem_de(foto).vazia())
            throw Erro(CodigoErro::valor_invalido, "A imagem deve ser válida e não vazia.");

    // Every photograph is framed for every slot, but its faces are searched once,
    // and not at all when the caller found them on a larger decode.
    std::map<const CoverPhoto*, std::vector<Retangulo>> cabecas_vistas;
    const auto cabecas_de = [&](const CoverPhoto& foto) -> const std::vector<Retangulo>& {
        if (auto it = cabecas_vistas.find(&foto); it != cabecas_vistas.end()) return it->second;
        const std::vector<FaceBox> rostos = foto.rostos ? *foto.rostos : detector(imagem_de(foto));
        return cabecas_vistas.emplace(&foto, cabecas_na_folha(rostos)).first->second;
    };
    // The leaves of each slot, full and smaller, drawn once each, with their interiors.
    struct Folha {
        CurveSlot slot;
        Imagem mascara;
        InteriorDaFolha interior;
        InteriorDaFolha forma;  // the leaf alone, without the logo's panel
    };
    std::map<std::pair<std::size_t, int>, Folha> folhas;
    // What the leaves before each slot cover within its bounds: a leaf gives that up,
    // so that it is never pasted over a photograph already placed.
    std::vector<Imagem> cobertas(layout.slots.size());
    const auto folha = [&](std::size_t s, int tamanho, bool estreita) -> const Folha& {
        const std::pair chave{s, tamanho == 0 ? 0 : (estreita ? tamanho : -tamanho)};
        auto it = folhas.find(chave);
        if (it == folhas.end()) {
            const CurveSlot& slot = layout.slots[s];
            CurveSlot f = tamanho == 0 ? slot
                                       : folha_menor(slot, FATORES_FOLHA_MENOR[tamanho - 1],
                                                     estreita, largura, altura);
            Imagem m = render_mask(f, largura, altura, com_site);
            ceder_o_coberto(m, cobertas[s], slot.bounds);
            InteriorDaFolha interior(m, f.bounds, painel_logo);
            InteriorDaFolha forma(m, f.bounds);
            it = folhas
                     .emplace(chave, Folha{std::move(f), std::move(m), std::move(interior),
                                           std::move(forma)})
                     .first;
        }
        return it->second;
    };
    // The photograph in slot `s` with its heads whole: in the full leaf (unless
    // `so_menores`), else (with `menores`) in the largest smaller leaf that holds
    // them. A smaller leaf is first judged on the full one's shape, and drawn (and
    // judged with the logo's panel) only when that finds room.
    const auto encaixar = [&](const CoverPhoto& foto, std::size_t s, bool so_menores,
                              bool menores) -> std::optional<Encaixe> {
        const Imagem& imagem = imagem_de(foto);
        const std::vector<Retangulo>& cabecas = cabecas_de(foto);
        const Folha& cheia = folha(s, 0, true);
        if (!so_menores) {
            const QuadroFolha quadro =
                enquadrar_na_folha(imagem, cabecas, cheia.slot, cheia.interior);
            if (quadro.cabecas_inteiras)
                return Encaixe{cheia.slot, cheia.mascara.clonar(), quadro.recorte};
        }
        if (!menores || cabecas.empty()) return std::nullopt;
        const PixelRect& b = layout.slots[s].bounds;
        const bool estreita = static_cast<double>(imagem.largura()) / imagem.altura() <
                              static_cast<double>(b.width) / b.height;
        for (int tamanho = 1; tamanho <= static_cast<int>(std::size(FATORES_FOLHA_MENOR));
             ++tamanho) {
            const CurveSlot menor = folha_menor(layout.slots[s], FATORES_FOLHA_MENOR[tamanho - 1],
                                                estreita, largura, altura);
            const QuadroFolha previa = enquadrar_na_folha(
                imagem, cabecas, menor,
                [&](const Retangulo& r) { return cheia.forma.contem(r, menor.bounds); });
            if (!previa.cabecas_inteiras) continue;
            const Folha& f = folha(s, tamanho, estreita);
            const QuadroFolha quadro = enquadrar_na_folha(imagem, cabecas, f.slot, f.interior);
            if (quadro.cabecas_inteiras) return Encaixe{f.slot, f.mascara.clonar(), quadro.recorte};
        }
        return std::nullopt;
    };

    // Every slot's full leaf is needed whatever the choices: drawn side by side on
    // the photograph pool, then each made to give up what the leaves before it cover.
    std::vector<Imagem> cheias(layout.slots.size());
    em_ordem(
        static_cast<int>(layout.slots.size()),
        [&](int s) {
            return render_mask(layout.slots[static_cast<std::size_t>(s)], largura, altura,
                               com_site);
        },
        [&](int s, Imagem m) {
            cheias[static_cast<std::size_t>(s)] = std::move(m);
            return true;
        });
    for (std::size_t s = 0; s < layout.slots.size(); ++s) {
        cobertas[s] = coberto_antes(cheias, layout, s);
        ceder_o_coberto(cheias[s], cobertas[s], layout.slots[s].bounds);
    }
    for (std::size_t s = 0; s < layout.slots.size(); ++s) {
        const CurveSlot& slot = layout.slots[s];
        Imagem& m = cheias[s];
        InteriorDaFolha interior(m, slot.bounds, painel_logo);
        InteriorDaFolha forma(m, slot.bounds);
        folhas.emplace(std::pair{s, 0},
                       Folha{slot, std::move(m), std::move(interior), std::move(forma)});
    }

    std::vector<const CoverPhoto*> restantes;
    for (const CoverPhoto& foto : itens) restantes.push_back(&foto);
    std::set<int> grupos_vistos;
    std::vector<Colocacao> colocacoes;

    for (std::size_t s = 0; s < layout.slots.size(); ++s) {
        const CurveSlot& slot = layout.slots[s];
        const Folha& cheia = folha(s, 0, true);
        const InteriorDaFolha& interior = cheia.interior;
        const Imagem& mascara = cheia.mascara;
        const std::size_t elegiveis = manual ? 1 : restantes.size();

        std::vector<Candidato> candidatos;
        candidatos.reserve(elegiveis);
        for (std::size_t i = 0; i < elegiveis; ++i) {
            const CoverPhoto& foto = *restantes[i];
            const std::vector<Retangulo>& cabecas = cabecas_de(foto);
            candidatos.push_back(Candidato{
                .indice = i,
                .pontuacao = pontuar(foto, slot, grupos_vistos, semente, static_cast<int>(i)),
                .cabecas = cabecas,
                .quadro = enquadrar_na_folha(imagem_de(foto), cabecas, slot, interior),
            });
        }
        std::sort(candidatos.begin(), candidatos.end(),
                  [](const Candidato& a, const Candidato& b) { return a.pontuacao > b.pontuacao; });

        // The best-scored photograph whose heads are whole in the full leaf; else
        // the first that a smaller leaf shows whole; else the best, cut for now.
        std::optional<Colocacao> colocada;
        for (const Candidato& c : candidatos)
            if (c.quadro.cabecas_inteiras) {
                colocada = Colocacao{restantes[c.indice], s,
                                     Encaixe{slot, mascara.clonar(), c.quadro.recorte}};
                break;
            }
        for (std::size_t k = 0; !colocada && k < candidatos.size(); ++k)
            if (auto encaixe = encaixar(*restantes[candidatos[k].indice], s, true, true))
                colocada = Colocacao{restantes[candidatos[k].indice], s, std::move(*encaixe)};
        if (!colocada) {
            const Candidato& melhor = candidatos.front();
            colocada = Colocacao{restantes[melhor.indice], s,
                                 Encaixe{slot, mascara.clonar(), melhor.quadro.recorte}, true};
        }

        const CoverPhoto& foto = *colocada->foto;
        colocacoes.push_back(std::move(*colocada));
        if (const std::optional<int> grupo = grupo_de(foto)) grupos_vistos.insert(*grupo);
        restantes.erase(std::find(restantes.begin(), restantes.end(), &foto));
    }

    // A photograph that no leaf left to it holds whole changes slots with one
    // placed before, when each is whole in the other's slot. The order the
    // photographer fixed by hand is kept.
    // Full leaves are tried first, everywhere, then smaller ones.
    for (std::size_t k = 0; !manual && k < colocacoes.size(); ++k) {
        for (const bool menores : {false, true})
            for (std::size_t j = 0; j < colocacoes.size() && colocacoes[k].cortada; ++j) {
                if (j == k || colocacoes[j].cortada) continue;
                auto aqui = encaixar(*colocacoes[k].foto, colocacoes[j].slot, false, menores);
                if (!aqui) continue;
                auto la = encaixar(*colocacoes[j].foto, colocacoes[k].slot, false, menores);
                if (!la) continue;
                std::swap(colocacoes[k].foto, colocacoes[j].foto);
                colocacoes[k].encaixe = std::move(*la);
                colocacoes[j].encaixe = std::move(*aqui);
                colocacoes[k].cortada = false;
            }
    }
    std::vector<std::string> colocados;
    std::vector<CoverWarning> avisos;
    for (const Colocacao& c : colocacoes) {
        colocados.push_back(c.foto->id);
        if (c.cortada) avisos.push_back(aviso_rosto_em_area_de_risco(c.foto->codigo_exibido()));
    }

    // The choices are all made on thumbnails; the sharp decodes of the chosen crops
    // are independent of each other and run on the photograph pool, pasted in order.
    em_ordem(
        static_cast<int>(colocacoes.size()),
        [&](int i) {
            const Colocacao& c = colocacoes[static_cast<std::size_t>(i)];
            const PixelRect& b = c.encaixe.folha.bounds;
            Imagem quadro = quadro_nitido(*c.foto, c.encaixe.recorte, b);
            if (quadro.vazia())
                quadro =
                    renderizar_recorte(imagem_de(*c.foto), c.encaixe.recorte, {b.width, b.height});
            return quadro;
        },
        [&](int i, Imagem quadro) {
            const Colocacao& c = colocacoes[static_cast<std::size_t>(i)];
            colar_com_mascara(tela, quadro, c.encaixe.mascara, c.encaixe.folha.bounds);
            return true;
        });

    std::vector<TextoCapa> textos;
    std::vector<CoverWarning> da_identidade =
        render_identity(tela, layout, identidade, paleta, fontes_identidade_do_tema(), &textos);
    avisos.insert(avisos.end(), da_identidade.begin(), da_identidade.end());

    std::optional<CampoChamada> chamada;
    if (identidade.com_chamada) {
        const PixelRect c = campo_da_chamada(layout);
        chamada = CampoChamada{static_cast<double>(c.x),       static_cast<double>(c.y),
                               static_cast<double>(c.right()), static_cast<double>(c.bottom()),
                               cor_bytes(paleta.texto),        cor_bytes(paleta.apagado)};
    }
    return Capa{
        .imagem = std::move(tela),
        .ancora = ANCORA_CURVAS,
        .identity_embedded = true,
        .warnings = std::move(avisos),
        .used_photo_ids = std::move(colocados),
        .textos = std::move(textos),
        .chamada = chamada,
    };
}

}  // namespace orvela
