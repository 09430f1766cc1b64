#pragma once
// Operations on an open project for reviewing an album: regeneration with the
// next seed and one-step undo, and the diagnostic summary. All are pure: they
// return new values and change nothing they are given.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orvela/fotos/captura.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/projeto.hpp"

namespace orvela {

// More internal pages than this make the album long.
inline constexpr int LONG_ALBUM_PAGE_LIMIT = 20;
// A photograph of lower quality than this (strictly) is low quality.
inline constexpr double LOW_QUALITY_THRESHOLD = 0.35;

// The composer as regeneration calls it: (photos, mode, seed, cover_ids) -> plan.
// Empty means the engine's `compose`.
using Compor =
    std::function<BookPlan(const std::vector<PhotoInfo>& photos, Modo mode, std::int64_t seed,
                           const std::vector<std::string>& cover_ids)>;

// A different plan of the same photographs with the next seed, the configured
// mode and the manual cover ids; the current plan is kept as previous_plan (only
// one is kept). Photographs of photo_paths that the current plan leaves out stay
// out; photographs the project does not know yet come in. The composer's input
// errors pass through.
ProjectState regenerate(const ProjectState& state, const std::vector<PhotoInfo>& photos,
                        const Compor& compor = {});

// The photobook of the client's choice: the measured photographs whose codes are
// among `codigos`, composed anew in the photobook mode with the project's seed and
// the chosen ones among the cover photographs picked by hand (a classic cover
// photograph that was not chosen is forgotten, with its framing). Every measured
// photograph stays in the project, so the others are out of the book and a later
// regeneration leaves them out too; the current plan is kept as previous_plan.
// Throws Erro valor_invalido when no measured photograph has one of the codes.
ProjectState livro_das_escolhidas(const ProjectState& state, const std::vector<PhotoInfo>& photos,
                                  const std::vector<std::string>& codigos,
                                  const Compor& compor = {});

// Back to the plan before the last regeneration, with its seed. Throws Erro valor_invalido
// "Não há uma regeneração para desfazer." when there is none.
ProjectState undo_regeneration(const ProjectState& state);

// A project condensed for the diagnostics panel.
struct DiagnosticSummary {
    int valid_count = 0;
    int failed_count = 0;
    int page_count = 0;
    std::map<int, int> distribution;  // keys 1, 2 and 4: pages with that many photos
    double preserved_order_percent = 0.0;
    std::vector<std::string> missing_paths;
    std::vector<std::string> warnings;

    bool operator==(const DiagnosticSummary&) const = default;
};

// `photos` are the measured photographs in source order; `failures` are
// (file name, message) pairs.
DiagnosticSummary diagnostic_summary(const ProjectState& state,
                                     const std::vector<PhotoInfo>& photos,
                                     const std::vector<Falha>& failures = {});

}  // namespace orvela
