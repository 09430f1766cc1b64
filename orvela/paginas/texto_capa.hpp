#pragma once
// A line of cover text as the cover styles hand it to the document, and the room a
// style leaves for a proof's call to the client.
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

// Where a cover whose picture carries its identity leaves room for a proof's call
// to the client and the note under it (in cover pixels), and their colours on
// what lies beneath.
struct CampoChamada {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    std::array<std::uint8_t, 3> cor_chamada{};
    std::array<std::uint8_t, 3> cor_nota{};
    bool operator==(const CampoChamada&) const = default;
};

}  // namespace orvela
