#pragma once
// A line of cover text as the cover styles hand it to the document.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvela {

// One line of a cover's own text, written by the document as PDF text over the
// cover picture (searchable, sharp at any size), in the very font file the style
// measured it with. Positions and sizes are in cover pixels.
struct TextoCapa {
    std::string texto;
    std::filesystem::path fonte;
    double tamanho = 0.0;     // em size
    double x = 0.0, y = 0.0;  // where the pen starts, on the baseline
    std::array<std::uint8_t, 3> cor{};
    double entreletra = 0.0;  // added between characters
    bool operator==(const TextoCapa&) const = default;
};

}  // namespace orvela
