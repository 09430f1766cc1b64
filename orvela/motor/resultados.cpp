/*
 * Stores a preview's thumbnails, cover warnings and classic photograph, moving the lists in so
 * that shared thumbnails change hands without an image being copied.
 */
#include "orvela/motor/resultados.hpp"

namespace orvela {

PreviewResult::PreviewResult(std::vector<Miniatura> miniaturas, std::vector<CoverWarning> warnings,
                             std::string classic_photo_id,
                             std::optional<AlvoCapa> classic_photo_target)
    : miniaturas_(std::move(miniaturas)),
      warnings_(std::move(warnings)),
      classic_photo_id_(std::move(classic_photo_id)),
      classic_photo_target_(classic_photo_target) {}

}  // namespace orvela
