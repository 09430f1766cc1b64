#pragma once
// Narrative grouping: the measured photographs of a session, in session order,
// become beats of one, two or four photographs (an opening photograph, middle
// groups, an ending photograph). No photograph moves more than eight positions
// from its place in the session; within that limit a group gathers photographs
// that differ from each other. Deterministic for a given seed.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "orvela/plano/modelos.hpp"

namespace orvela {

// One narrative beat; becomes one page.
class PhotoGroup {
public:
    // Fails with an input error for a length other than 1, 2 or 4 or an unknown density.
    PhotoGroup(std::vector<std::string> photo_ids, PapelPagina role, std::string density);

    const std::vector<std::string>& photo_ids() const { return photo_ids_; }
    PapelPagina role() const { return role_; }               // opening, sequence, pause or ending
    const std::string& density() const { return density_; }  // airy, balanced, dense

    bool operator==(const PhotoGroup&) const = default;

private:
    std::vector<std::string> photo_ids_;
    PapelPagina role_;
    std::string density_;
};

// The photographs sorted by (index, id): the session order. A photograph's rank
// is its position in this order.
std::vector<PhotoInfo> ordenar_por_sessao(std::vector<PhotoInfo> fotos);

// A photograph still waiting for its place, with its rank.
struct FotoPendente {
    int rank = 0;
    PhotoInfo foto;
};

// The beats of the session: opening, middle groups, ending. Ids must be unique.
std::vector<PhotoGroup> agrupar_fotos(const std::vector<PhotoInfo>& items, std::int64_t seed);

// All photographs ranked as cover candidates, best first, without randomness.
std::vector<PhotoInfo> score_cover(const std::vector<PhotoInfo>& items);

}  // namespace orvela
