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
// A head must lie where the leaf mask is at least this opaque: inside the leaf's
// feathered edge, where the photograph shows unblended.
inline constexpr int LIMIAR_OPACO_MASCARA = 250;

// The curves cover of `itens` on largura × altura pixels: ancora 0.34, identity
// embedded, the placed ids in slot order. Every slot takes the best-scored
// photograph whose heads (rostos_do_grupo) all lie inside its leaf, off the logo;
// when none can, the leaf shows the photograph smaller; when nothing works, a
// rosto_em_area_de_risco warning names the photograph. The identity's warnings
// follow. `detector` finds the faces of a photograph that brings none.
// Erro valor_invalido for duplicate ids and for the orbit's count and size errors;
// texto_nao_cabe when the identity text cannot fit; the detector's runtime
// errors propagate. No partial cover is ever returned.
Capa gerar_curvas_editoriais(const std::vector<CoverPhoto>& itens, int largura, int altura,
                             const Paleta& paleta, const IdentityData& identidade,
                             std::int64_t semente, const FaceDetector& detector = detect_faces);

}  // namespace orvela
