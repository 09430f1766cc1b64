#pragma once
// The cover styles as a typed value. Text exists only where a style enters or
// leaves the engine (command line, project file, desk).
#include <array>
#include <optional>
#include <string_view>

namespace orvela {

enum class EstiloCapa { classica, mosaico, curvas_editoriais };

// The cover styles in their order of presentation.
inline constexpr std::array<EstiloCapa, 3> COVER_STYLES{EstiloCapa::classica, EstiloCapa::mosaico,
                                                        EstiloCapa::curvas_editoriais};

// "classica", "mosaico" or "curvas_editoriais".
constexpr std::string_view nome(EstiloCapa estilo) {
    switch (estilo) {
        case EstiloCapa::classica: return "classica";
        case EstiloCapa::mosaico: return "mosaico";
        case EstiloCapa::curvas_editoriais: return "curvas_editoriais";
    }
    return "";
}
// The style of exactly that name.
constexpr std::optional<EstiloCapa> estilo_de_nome(std::string_view texto) {
    for (const EstiloCapa estilo : COVER_STYLES)
        if (nome(estilo) == texto) return estilo;
    return std::nullopt;
}

}  // namespace orvela
