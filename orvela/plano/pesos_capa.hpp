#pragma once
// How much each measurement counts when photographs compete for the cover: the
// same weights choose the plan's cover photographs, the classic cover's photo and
// the curves cover's leaves.

namespace orvela {

inline constexpr double PESO_QUALIDADE = 0.6;
inline constexpr double PESO_NITIDEZ = 0.18;
inline constexpr double PESO_EXPOSICAO = 0.14;
inline constexpr double PESO_DENSIDADE = 0.08;

}  // namespace orvela
