#pragma once
// A measured photograph: what the analysis hands to the plan. The plan's records
// refer to photographs by id; this record carries the measures they are chosen by.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvela {

// A measured photograph (built by the analysis). Only the proportion of width to
// height matters to the layout.
struct PhotoInfo {
    std::string id;     // identity in plans: the file's path
    std::string path;   // file path
    std::string label;  // the photograph's code: file name without extension
    int width = 0;
    int height = 0;
    int index = 0;  // position in the session's natural order
    double sharpness = 0.0;
    double exposure = 0.5;
    double density = 0.5;
    double quality = 0.5;
    std::optional<int> similarity_group;
    // The catalogue's rating: 0 unrated, 1 to 5 stars, -1 a rejected frame kept by
    // asking for it. Ratings weigh the opening, the ending and the cover.
    int avaliacao = 0;
    // The rest of the catalogue's word, what the desk starts its marks from: the
    // colour label as the catalogue wrote it (empty: none) and its pick flag.
    std::string rotulo_cor{};
    bool escolhida = false;

    bool operator==(const PhotoInfo&) const = default;
};

}  // namespace orvela

template <>
struct std::hash<orvela::PhotoInfo> {
    std::size_t operator()(const orvela::PhotoInfo& p) const noexcept;
};
