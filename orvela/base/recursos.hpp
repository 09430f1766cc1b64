#pragma once
// The application's own name and files: where the asset folder is, and the
// derivation of the brand symbol and the icon from the authorised artwork (run when
// the assets are prepared, never while the program serves a user).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "orvela/base/imagem.hpp"

namespace orvela {

// The application's own name, shown in the command line's usage and errors, as
// the application name and in the window title.
inline constexpr std::string_view PRODUCT_NAME = "Orvela - Fotolivro";

// The file `nome` (a file name or a relative path) inside the asset folder,
// pasta_de_dados() / "assets" / nome. The file itself is never checked for existence.
std::filesystem::path caminho(const std::filesystem::path& nome);

// The folder that holds "assets" (and the desk's files under orvela/ui, laid out
// as in the source tree), found from the running program's folder.
std::filesystem::path pasta_de_dados();

// The folder that holds "assets", the first of: the program's folder when an
// "assets" folder sits beside it (a portable copy); "../share/orvela" from the
// program's folder when that holds "assets" (an installed program); otherwise the
// root of the source tree (a program run from its build folder).
// `pasta_executavel` empty means the program's folder could not be found.
std::filesystem::path _pasta_base(const std::optional<std::filesystem::path>& pasta_executavel);

// The running program's folder, read from /proc/self/exe; empty when unknown.
std::optional<std::filesystem::path> _pasta_do_executavel();

// ---- brand identity ----

struct Rgb8 {
    std::uint8_t r, g, b;
};
inline constexpr Rgb8 _BRAND_RGB{218, 66, 101};
inline constexpr std::array<int, 9> _ICON_SIZES{16, 20, 24, 32, 40, 48, 64, 128, 256};
inline constexpr int _MASTER_SIZE = 1024;
inline constexpr int _SUPERSAMPLING = 3;
inline constexpr double _SAFE_AREA = 0.04;
// Largest channel difference from the brand pink that still counts as pink.
inline constexpr int _BRAND_TOLERANCE = 8;

// SHA-256 (lower-case hexadecimal) of the one authorised brand artwork file.
extern const std::string_view _FONTE_OFICIAL_SHA256;

// Pixel bounds of the brand-pink silhouette: right and bottom exclusive.
struct LimitesMarca {
    int esquerda = 0, topo = 0, direita = 0, base = 0;
    bool operator==(const LimitesMarca&) const = default;
};

// The smallest rectangle holding every pixel within the tolerance of the brand
// pink. ErroEntrada "A fonte oficial não contém a silhueta rosa esperada." when
// there is none.
LimitesMarca _brand_bounds(const Imagem& imagem);

// Reads the artwork at `fonte` (whose SHA-256 must be the authorised one), writes
// the 1024 × 1024 symbol as PNG to `simbolo` and the multi-size icon to `icone`.
// ErroEntrada "A fonte do símbolo Orvela não corresponde ao arquivo autorizado."
// (nothing written) when the artwork is not the authorised file.
void gerar_identidade_oficial(const std::filesystem::path& fonte,
                              const std::filesystem::path& simbolo,
                              const std::filesystem::path& icone);

// The derived symbol from already-decoded artwork (any channels).
Imagem _derivar_simbolo(const Imagem& arte);

// An ICO file holding one PNG-compressed entry per size in `lados`, each resampled
// from `simbolo` (RGBA) with the Lanczos filter; a 256-pixel side is written as 0
// in the directory.
std::vector<std::uint8_t> _codificar_ico(const Imagem& simbolo, std::span<const int> lados);

}  // namespace orvela
