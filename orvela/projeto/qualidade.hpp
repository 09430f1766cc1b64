#pragma once
// The quality levels of embedded page photographs as a typed value, with their
// resolution and JPEG quality. Text exists only where a level enters or leaves
// the engine (command line, project file, desk).
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvela {

// The quality levels of embedded page photographs.
enum class NivelQualidade { leve, normal, alta };

// A quality level: resolution of embedded page photographs and their JPEG quality.
struct Qualidade {
    NivelQualidade nivel;
    std::string_view nome;
    int dpi;
    int jpeg;
};

// Quality levels in their order of presentation.
inline constexpr std::array<Qualidade, 3> QUALIDADES{{
    {NivelQualidade::leve, "leve", 150, 78},
    {NivelQualidade::normal, "normal", 200, 85},
    {NivelQualidade::alta, "alta", 300, 91},
}};

constexpr const Qualidade& qualidade_de(NivelQualidade nivel) {
    return QUALIDADES[static_cast<std::size_t>(nivel)];
}
constexpr std::string_view nome(NivelQualidade nivel) { return qualidade_de(nivel).nome; }
// The level of exactly that name.
constexpr std::optional<NivelQualidade> qualidade_de_nome(std::string_view texto) {
    for (const Qualidade& q : QUALIDADES)
        if (q.nome == texto) return q.nivel;
    return std::nullopt;
}

}  // namespace orvela
