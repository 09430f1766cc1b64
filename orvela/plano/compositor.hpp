#pragma once
// Composition of a whole plan: one page per narrative beat with a layout drawn
// by weighted chance from the catalog, cover photographs spread over the session,
// and the validation of any plan against its photographs.
#include <cstdint>
#include <string>
#include <vector>

#include "orvela/plano/modelos.hpp"
#include "orvela/plano/narrativa.hpp"

namespace orvela {

// A panorama: the longer side at least 2.5 times the shorter, either way. It is
// laid on a page of its own, across the page's full usable width (or height).
bool e_panorama(const PhotoInfo& foto);
// The same for a proportion (width / height).
bool e_panorama(double proporcao);

// "portrait" (taller than wide), "landscape" (wider than tall) or "square".
std::string orientacao_da_foto(const PhotoInfo& foto);

// A valid plan of the photographs, whatever their count and orientations; only
// an unknown mode, shared ids or more than 12 manual cover ids are input errors.
// Equal photographs, mode, seed and manual cover ids always give an equal plan.
BookPlan compose(const std::vector<PhotoInfo>& photos, Modo mode, std::int64_t seed,
                 const std::vector<std::string>& cover_ids = {});

// The cover photograph ids in order: the manual ids (unknown and repeated ones
// dropped, at most 12) followed by photographs spread evenly over the session.
std::vector<std::string> selecionar_capa(const std::vector<PhotoInfo>& photos, int quantidade,
                                         const std::vector<std::string>& manual_ids = {});

// Every violation of the plan's invariants, in check order; empty for a valid plan.
// Callers join the messages with "; " into one input error.
std::vector<std::string> validate_plan(const BookPlan& plan, const std::vector<PhotoInfo>& photos);

}  // namespace orvela
