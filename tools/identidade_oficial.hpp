#pragma once
// Derivation of the application's symbol and icon from the authorised brand
// artwork: run when the assets are prepared, never while the program serves a user.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"

namespace orvela::ferramentas {

struct Rgb8 {
    std::uint8_t r, g, b;
};
inline constexpr Rgb8 ROSA_DA_IDENTIDADE{218, 66, 101};
inline constexpr std::array<int, 9> LADOS_DO_ICONE{16, 20, 24, 32, 40, 48, 64, 128, 256};
// Sizes of the installed icon in the desktop's icon theme (hicolor), in pixels.
inline constexpr std::array<int, 9> LADOS_DO_TEMA{16, 22, 24, 32, 48, 64, 128, 256, 512};
inline constexpr int LADO_DO_SIMBOLO = 1024;
inline constexpr int SUPERAMOSTRAGEM = 3;
inline constexpr double MARGEM_DE_SEGURANCA = 0.04;
// Largest channel difference from the brand pink that still counts as pink.
inline constexpr int TOLERANCIA_DO_ROSA = 8;

// SHA-256 (lower-case hexadecimal) of the one authorised brand artwork file.
extern const std::string_view SHA256_DA_ARTE_OFICIAL;

// The smallest rectangle holding every pixel within the tolerance of the brand
// pink, in pixels. Erro valor_invalido "A fonte oficial não contém a silhueta rosa esperada." when
// there is none.
PixelRect limites_do_rosa(const Imagem& imagem);

// Reads the artwork at `arte` (whose SHA-256 must be the authorised one), writes
// the 1024 × 1024 symbol as PNG to `simbolo` and the multi-size icon to `icone`.
// Erro valor_invalido "A fonte do símbolo Orvela não corresponde ao arquivo autorizado."
// (nothing written) when the artwork is not the authorised file.
void gerar_identidade_oficial(const std::filesystem::path& arte,
                              const std::filesystem::path& simbolo,
                              const std::filesystem::path& icone);

// The derived symbol from already-decoded artwork (any channels).
Imagem derivar_simbolo(const Imagem& arte);

// The symbol (RGBA) as a `lado`-pixel square, resampled with the Lanczos filter.
Imagem reduzir_simbolo(const Imagem& simbolo, int lado);

// An ICO file holding one PNG-compressed entry per size in `lados`, each reduced
// from `simbolo` (RGBA); a 256-pixel side is written as 0 in the directory.
std::vector<std::uint8_t> codificar_ico(const Imagem& simbolo, std::span<const int> lados);

// The icon theme's files from the derived symbol PNG at `simbolo`: one
// `pasta`/NxN/apps/orvela.png per size in LADOS_DO_TEMA, folders created.
void gerar_icones_do_tema(const std::filesystem::path& simbolo, const std::filesystem::path& pasta);

}  // namespace orvela::ferramentas
