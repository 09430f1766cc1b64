#pragma once
// Pieces of the curves cover, seen by its tests.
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

// A face (normalized to its photograph) projected through the crop into the slot
// bounds, as real canvas pixels.
Retangulo projetar_rosto(const FaceBox& rosto, const CropRect& recorte, const PixelRect& bounds);

// Every confident face's integer box lies inside the canvas, is not empty, and
// sits where the mask is at least 128.
bool rostos_no_interior(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara);
// Some confident face overlaps the logo field (never when the slot does not reach it).
bool rosto_sob_logo(const FrameResult& quadro, const PixelRect& bounds, const PixelRect& logo_rect);
// Frame safe, faces in the mask's interior, and no face under a usable logo.
bool candidato_seguro(const FrameResult& quadro, const PixelRect& bounds, const Imagem& mascara,
                      const PixelRect& logo_rect, bool logo_utilizavel);

}  // namespace orvela
