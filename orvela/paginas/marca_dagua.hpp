#pragma once
// Raster work on the studio's logo and on the photographs that the PDF does not do
// itself: loading a logo with a usable transparency, its light variant for dark
// covers and its white silhouette, the typographic watermark used when there is no
// logo, burning the watermark into a proof photograph. Nothing here keeps state.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/cache_lru.hpp"
#include "orvela/base/texto/texto_raster.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

inline constexpr std::string_view TEXTO_MARCA_DAGUA_PADRAO = "PROVA PARA SELEÇÃO";
// Watermark fonts, tried in order, looked up by bare file name in the font folders.
inline constexpr std::array<std::string_view, 2> FONTES_MARCA_DAGUA{"arialbd.ttf",
                                                                    "DejaVuSans-Bold.ttf"};
inline constexpr int TAMANHO_FONTE_MARCA_DAGUA = 72;

// The longest side a logo is decoded at. Its largest use is the watermark over a
// full-page photograph at the highest quality (0.62 of A4's width at 300 dpi,
// 2175 pixels); the cover's logo field is far smaller.
inline constexpr int LADO_MAXIMO_LOGO = 2400;

// Logos as read (ler_logo), by path, size and modification time, counted by their
// pixels' bytes: room for the largest RGBA logo. One export reads its logo for the
// document and the watermark, and a huge one takes seconds to decode even reduced.
using LogosLidos = CacheLru<std::shared_ptr<const Imagem>>;
inline constexpr std::size_t LIMITE_LOGOS = std::size_t{4} * LADO_MAXIMO_LOGO * LADO_MAXIMO_LOGO;

// A logo file read as the session's photographs are: a regular file only, its
// header held to the pixel limit before any pixel is decoded, and the pixels
// decoded straight to at most LADO_MAXIMO_LOGO (a JPEG at its DCT scale, a PNG or
// TIFF reduced row by row), so that a small file declaring a huge picture costs
// neither gigabytes nor a minute. Upright, in the file's own channels. Errors as
// decodificar_arquivo's. With `lidos`, an unchanged file read before is not read
// again.
Imagem ler_logo(const std::filesystem::path& caminho, LogosLidos* lidos = nullptr);

// The logo as RGBA (read by ler_logo), trimmed to the bounding box of its
// non-zero alpha. A logo without any transparency gets an alpha made from its
// brightness (white becomes transparent, black opaque, mid-tones strengthened by
// 1.6). A fully transparent logo comes back uncropped. Decoding errors pass
// through: Erro arquivo_ilegivel for a file that cannot be read, imagem_invalida for
// one that is not a decodable image.
Imagem carregar_logo(const std::filesystem::path& caminho, LogosLidos* lidos = nullptr);

// The variant for a dark background `fundo` (the cover's): the logo keeps its own
// colours, and only what would vanish against the background is lifted to white:
// a neutral pixel (black, grey) of contrast under 3:1 with it, a coloured one of
// contrast under 1.2:1. Coloured parts and light lettering stay as they are; the
// alpha stays the logo's own.
Imagem logo_bicolor(const Imagem& logo, std::array<int, 3> fundo = paleta().fundo_rgb());

// The white silhouette: all white, with the logo's alpha.
Imagem logo_branco(const Imagem& logo);

// The typographic watermark: the label in opaque white (1-pixel white stroke) on a
// transparent white RGBA canvas with 44 pixels of margin left and right and 24
// above and below. The font is the first of FONTES_MARCA_DAGUA found in `pastas`
// (searched recursively) that loads at 72 pixels; otherwise the built-in font with
// the label reduced to ASCII.
Imagem marca_textual(std::string_view texto = TEXTO_MARCA_DAGUA_PADRAO);
Imagem marca_textual(std::string_view texto, const std::vector<std::filesystem::path>& pastas);

// Burns the watermark into the photograph: `largura_relativa` of the photo's width
// (at most 60% of its height), Lanczos-resampled, its alpha scaled by `opacidade`,
// centred, over a soft dark edge (a blur of its alpha, about 0.4% of its width,
// shown outside the strokes at up to `opacidade`) so that it reads on bright
// photographs too. Returns RGB; with `opacidade` <= 0 the photograph comes back
// untouched.
Imagem aplicar_marca_dagua(Imagem imagem, const Imagem& logo_alvo, double largura_relativa = 0.62,
                           double opacidade = 0.2);

}  // namespace orvela
