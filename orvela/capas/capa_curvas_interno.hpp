#pragma once
// Pieces of the curves cover, seen by its tests.
#include <functional>
#include <optional>
#include <vector>

#include "orvela/capas/capa_curvas.hpp"

namespace orvela {

// A candidate's score for one slot, compared element by element, higher first.
struct PontuacaoCandidato {
    double principal = 0.0;  // orientation + quality + diversity
    double desempate = 0.0;  // seeded tie-break, 0..1
    int ordem = 0;           // negated source rank: the earlier photograph wins
    auto operator<=>(const PontuacaoCandidato&) const = default;
};

// −|ln(photo ratio / slot ratio)| × 0.45.
double termo_orientacao(int largura_foto, int altura_foto, const PixelRect& bounds);
// quality × 0.6 + sharpness × 0.18 + exposure × 0.14 + density × 0.08, each
// missing measure taken as 0.5.
double termo_qualidade(const CoverPhoto& foto);
// 0 without a group; +0.55 for a group not yet placed; −0.35 for one already placed.
double termo_diversidade(const CoverPhoto& foto, const std::set<int>& grupos_vistos);
// The first 8 bytes of SHA-256("{seed}\0{slot id}\0{photo id}") read big-endian,
// over 2^64 − 1.
double valor_de_desempate(std::int64_t semente, const std::string& slot_id,
                          const std::string& photo_id);
// The full score; the tie-break is 0 for a photograph without metadata.
PontuacaoCandidato pontuar(const CoverPhoto& foto, const CurveSlot& slot,
                           const std::set<int>& grupos_vistos, std::int64_t semente, int posicao);

// A rectangle normalized to a photograph projected through the crop into the slot
// bounds, as real canvas pixels.
Retangulo projetar(const Retangulo& na_foto, const CropRect& recorte, const PixelRect& bounds);

// Where a slot's leaf shows its photograph fully: inside the slot's bounds, where
// the mask is at least LIMIAR_OPACO_MASCARA (inside the feathered edge) and off
// the logo's panel. A rectangle is tested in constant time.
class InteriorDaFolha {
public:
    InteriorDaFolha(const Imagem& mascara, const PixelRect& bounds,
                    const std::optional<PixelRect>& painel_logo = std::nullopt);
    // Every pixel the real rectangle touches (from ⌊x0⌋, ⌊y0⌋ to ⌈x1⌉, ⌈y1⌉) is
    // inside; an empty rectangle is not.
    bool contem(const Retangulo& r) const;
    // The same for a rectangle on the leaf of this shape drawn into `de` instead,
    // carried onto these bounds: a cheap first answer for a smaller leaf, short of
    // its own feathered edge (and of the logo's panel where the leaves differ).
    bool contem(const Retangulo& r, const PixelRect& de) const;

private:
    PixelRect bounds_;
    std::vector<int> fora_;  // summed table of the pixels outside, (width + 1) × (height + 1)
};

// The heads a leaf keeps whole (cabecas_do_grupo), each less a tenth on a side the
// photograph's own frame already cuts: the leaf's feathered edge may take it.
std::vector<Retangulo> cabecas_na_folha(const std::vector<FaceBox>& rostos);

// A photograph's crop for a leaf: the largest of the slot's shape, as near the slot's
// focus as it can be with every head of the group whole in the leaf.
struct QuadroFolha {
    CropRect recorte{0, 0, 1, 1};
    bool cabecas_inteiras = true;  // also true without faces
};
QuadroFolha enquadrar_na_folha(const Imagem& foto, const std::vector<Retangulo>& cabecas,
                               const CurveSlot& slot, const InteriorDaFolha& interior);
// The same with any test of a head's rectangle on the canvas.
QuadroFolha enquadrar_na_folha(const Imagem& foto, const std::vector<Retangulo>& cabecas,
                               const CurveSlot& slot,
                               const std::function<bool(const Retangulo&)>& cabe);

// The slot's leaf made smaller inside its bounds, by `fator` across (`estreita`) or
// down, centred where it was: a narrower leaf crops a tall photograph less.
CurveSlot folha_menor(const CurveSlot& slot, double fator, bool estreita, int largura, int altura);

}  // namespace orvela
