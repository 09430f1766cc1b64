#pragma once
// How much each measurement counts when photographs compete for the cover: the
// same weights choose the plan's cover photographs, the classic cover's photo and
// the curves cover's leaves. The rating's weight also picks the opening and the
// ending page.

namespace orvela {

inline constexpr double PESO_QUALIDADE = 0.6;
inline constexpr double PESO_NITIDEZ = 0.18;
inline constexpr double PESO_EXPOSICAO = 0.14;
inline constexpr double PESO_DENSIDADE = 0.08;

// The catalogue's stars on top of the measures: a five-star frame counts half a
// quality point more than an unrated one, so the photographer's favourites open,
// close and front the book wherever the narrative allows. Unrated photographs
// (and a session without ratings) are chosen exactly as by their measures alone.
inline constexpr double PESO_AVALIACAO = 0.5;
inline constexpr double peso_da_avaliacao(int avaliacao) {
    return avaliacao > 0 ? PESO_AVALIACAO * avaliacao / 5.0 : 0.0;
}

}  // namespace orvela
