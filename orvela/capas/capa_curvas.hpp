#pragma once
// The editorial curves cover: one to nine photographs in the leaf-shaped slots of
// the orbit, each framed with face protection and chosen per slot by orientation,
// quality, diversity and a seeded tie-break, with the cover identity drawn into
// the same image. Deterministic for equal inputs and seed.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "orvela/capas/capas.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/identidade_capa.hpp"
#include "orvela/capas/orbita.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/pesos_capa.hpp"

namespace orvela {

// Scoring weights.
inline constexpr double PESO_ORIENTACAO = 0.45;
inline constexpr double BONUS_GRUPO_NOVO = 0.55;
inline constexpr double PENALIDADE_GRUPO_VISTO = -0.35;
// 2^64 − 1: the tie-break's 64-bit integer becomes a value from 0 to 1.
inline constexpr double DIVISOR_DESEMPATE = 18446744073709551615.0;
// A face must lie where the leaf mask is at least this opaque.
inline constexpr int LIMIAR_INTERIOR_MASCARA = 128;

// The curves cover of `itens` on largura × altura pixels: ancora 0.34, identity
// embedded, the warnings of unsafe slots followed by the identity's, and the
// placed ids in slot order. `detector` finds the faces of every framing.
// ErroEntrada for duplicate ids and for the orbit's count and size errors;
// CoverTextOverflow when the identity text cannot fit; the detector's runtime
// errors propagate. No partial cover is ever returned.
Capa gerar_curvas_editoriais(const std::vector<CoverPhoto>& itens, int largura, int altura,
                             const Paleta& paleta, const IdentityData& identidade,
                             std::int64_t semente, const FaceDetector& detector = detect_faces);

// ---- scoring, exposed for tests ----

// A candidate's score for one slot, compared element by element, higher first.
struct PontuacaoCandidato {
    double principal = 0.0;  // orientation + quality + diversity
    double desempate = 0.0;  // seeded tie-break, 0..1
    int ordem = 0;           // negated source rank: the earlier photograph wins
    auto operator<=>(const PontuacaoCandidato&) const = default;
};

// −|ln(photo ratio / slot ratio)| × 0.45.
double _termo_orientacao(int largura_foto, int altura_foto, const PixelRect& bounds);
// quality × 0.6 + sharpness × 0.18 + exposure × 0.14 + density × 0.08, each
// missing measure taken as 0.5.
double _termo_qualidade(const CoverPhoto& foto);
// 0 without a group; +0.55 for a group not yet placed; −0.35 for one already placed.
double _termo_diversidade(const CoverPhoto& foto, const std::set<int>& grupos_vistos);
// The first 8 bytes of SHA-256("{seed}\0{slot id}\0{photo id}") read big-endian,
// over 2^64 − 1.
double _desempate(std::int64_t semente, const std::string& slot_id, const std::string& photo_id);
// The full score; the tie-break is 0 for a photograph without metadata.
PontuacaoCandidato _pontuar(const CoverPhoto& foto, const CurveSlot& slot,
                            const std::set<int>& grupos_vistos, std::int64_t semente, int posicao);

// ---- face safety, exposed for tests ----

// A face (normalized to its photograph) projected through the crop into the slot
// bounds, as real canvas pixels.
struct CaixaProjetada {
    double esquerda, topo, direita, base;
};
CaixaProjetada _projetar_rosto(const FaceBox& rosto, const CropRect& recorte, const PixelRect& bounds);

// Every confident face's integer box lies inside the canvas, is not empty, and
// sits where the mask is at least 128.
bool _rostos_no_interior(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara);
// Some confident face overlaps the logo field (never when the slot does not reach it).
bool _rosto_sob_logo(const FrameResult& quadro, const PixelRect& bounds, const PixelRect& logo_rect);
// Frame safe, faces in the mask's interior, and no face under a usable logo.
bool _candidato_seguro(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara,
                       const PixelRect& logo_rect, bool logo_utilizavel);

}  // namespace orvela
