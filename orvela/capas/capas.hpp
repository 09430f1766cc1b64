#pragma once
// Cover styles: the style names and their check, the dispatch for the mosaic and
// curves styles, and the mosaic cover itself.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/estilo_capa.hpp"
#include "orvela/capas/identidade_capa.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

inline constexpr double ANCORA_CLASSICA = 0.0;
inline constexpr double ANCORA_MOSAICO = 0.72;
inline constexpr double ANCORA_CURVAS = 0.34;
// Share of the mosaic cover's height taken by the photographs.
inline constexpr double FAIXA_MOSAICO = 0.66;

// The style named `estilo` (exact match); otherwise Erro valor_invalido
// "Estilo de capa inválido. Use classica, mosaico ou curvas_editoriais.".
EstiloCapa validate_cover_style(std::string_view estilo);

// `Capa` (the rendered cover) and `CoverPhoto` (a photograph handed to a style,
// with its optional measures) are shared with the classic cover and live in
// identidade_capa.hpp.

// A measure of a cover photograph, or 0.5 when it is missing or not a finite number.
double medida_ou_padrao(const std::optional<double>& valor);
// The photograph's similarity group, when the entry is present and holds one.
std::optional<int> grupo_de(const CoverPhoto& foto);

// A multi-photo cover of largura × altura pixels in the cover palette.
// The mosaic style lays out copies of the images of `itens`. Any other style is the
// curves cover, which needs `identidade` (Erro valor_invalido "A capa curvas_editoriais
// exige os dados de identidade." when it is absent, before any image is touched).
// The classic cover has its own renderer and is never made through here.
Capa gerar(EstiloCapa estilo, const std::vector<CoverPhoto>& itens, int largura, int altura,
           const Paleta& paleta, const std::optional<IdentityData>& identidade = std::nullopt,
           std::int64_t semente = 0);

// The mosaic cover: the images as a crop-to-fill mosaic over the top `faixa` of
// the canvas (66 % unless the document's text block needs more room), plain
// background below for the document's own cover text.
// Erro valor_invalido "A capa exige largura e altura positivas." for a non-positive size, and
// "A imagem deve ser válida e não vazia." for an empty image.
// `rostos`, when given, are the faces of each image (see montar_mosaico); a
// photograph whose heads no cell holds whole gets a rosto_em_area_de_risco warning
// naming it by `codigos[i]` (by its position without codes).
Capa gerar_mosaico_editorial(std::span<const Imagem> itens, int largura, int altura,
                             const Paleta& paleta, double faixa = FAIXA_MOSAICO,
                             std::span<const std::vector<FaceBox>> rostos = {},
                             std::span<const std::string> codigos = {});
// The mosaic band's height in pixels for a canvas height and a band share.
int altura_faixa_mosaico(int altura, double faixa = FAIXA_MOSAICO);

}  // namespace orvela
