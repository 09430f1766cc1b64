#pragma once
// Cover identity: title, studio, site and logo drawn into a cover.
//
// Text is fitted by stepping down fixed ladders of design sizes (at 1600 × 1131,
// scaled to the canvas); everything is fitted before anything is drawn, so text
// that cannot fit (Erro texto_nao_cabe) leaves the canvas untouched. A missing or
// unreadable logo only adds a warning.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/texto/texto_raster.hpp"
#include "orvela/capas/orbita.hpp"
#include "orvela/capas/registros.hpp"
#include "orvela/paginas/regra_titulo.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// ---- sizes ----

inline constexpr int LARGURA_PROJETO = 1600;
inline constexpr int ALTURA_PROJETO = 1131;
inline constexpr std::array<int, 12> TITLE_LADDER{54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32};
inline constexpr std::array<int, 9> STUDIO_LADDER{26, 25, 24, 23, 22, 21, 20, 19, 18};
inline constexpr std::array<int, 5> SITE_LADDER{18, 17, 16, 15, 14};
inline constexpr int TITLE_STUDIO_GAP = 18;
// Margin of the quiet panel of cover background under the logo.
inline constexpr int MARGEM_PAINEL_LOGO = 14;

// min(largura / 1600, altura / 1131).
double escala_capa(int largura, int altura);
// max(1, design size × scale rounded, halves to even).
int tamanho_escalado(int tamanho_projeto, double escala);
// A ladder of design sizes in pixels at a scale, same order.
std::vector<int> escada_escalada(std::span<const int> escada, double escala);

// A byte colour from a 0..1 colour (each channel × 255 rounded, halves to even).
std::array<std::uint8_t, 3> cor_bytes(const Cor& cor);

// ---- fitting ----

// One line of text at its chosen pixel size, with its ink box at that size.
struct LinhaTexto {
    std::string texto;
    int tamanho_px = 0;
    CaixaTexto caixa;
    bool operator==(const LinhaTexto&) const = default;
};

// The title and studio block of the identity field. A title too wide for one
// line at the smallest size takes two balanced lines, `passo_titulo` pixels apart
// from baseline to baseline.
struct BlocoIdentidade {
    std::optional<LinhaTexto> titulo;
    std::optional<LinhaTexto> estudio;
    int vao = 0;  // between title and studio; 0 unless both are present
    std::optional<LinhaTexto> titulo_segunda;
    int passo_titulo = 0;
    // Ink height of the title, one line or two.
    int altura_titulo() const;
    bool operator==(const BlocoIdentidade&) const = default;
};

// Font files of the identity; a missing or unopenable file falls back silently to
// the built-in font.
struct FontesIdentidade {
    std::optional<std::filesystem::path> titulo;  // the theme's SERIF
    std::optional<std::filesystem::path> texto;   // SANS_MEDIO: studio and site
};
FontesIdentidade fontes_identidade_do_tema();

// The largest title that still leaves room beneath it for some studio size, then
// the largest such studio. A title that fits on one line at no size is tried on two
// balanced lines (split between words), largest size first. Texts are stripped;
// empty texts are absent. Erro texto_nao_cabe when a text fits at no size, alone or
// together.
BlocoIdentidade escolher_bloco_identidade(const PixelRect& area, std::string_view titulo,
                                          std::string_view estudio, double escala,
                                          const FontesIdentidade& fontes);
// The site at the largest ladder size that fits `area`; nothing for an empty site.
// Erro texto_nao_cabe when it fits at no size.
std::optional<LinhaTexto> escolher_linha_site(const PixelRect& area, std::string_view site,
                                              double escala, const FontesIdentidade& fontes);

// Share of the identity field's height a proof gives to the call and the note.
inline constexpr double FRACAO_CHAMADA = 0.24;
// The field of the title and studio: the layout's identity field, less its lower
// FRACAO_CHAMADA on a proof (com_chamada).
PixelRect campo_do_titulo(const CurveLayout& layout, bool com_chamada);
// The field of a proof's call and note: the lower FRACAO_CHAMADA of the identity field.
PixelRect campo_da_chamada(const CurveLayout& layout);

// Title, studio and site fitted to a layout's fields as render_identity fits them,
// without drawing anything: an Erro texto_nao_cabe when they cannot be set.
void verificar_identidade(const CurveLayout& layout, const IdentityData& data, double escala);

// ---- logo ----

// The logo file opened upright in RGBA, its alpha made all-or-nothing and cropped
// to its visible pixels; or the warning that replaces it. Never raises for a bad
// file.
std::variant<Imagem, CoverWarning> abrir_logo(std::string_view caminho);
// The opened logo resized (Lanczos) to the largest size of its aspect ratio that
// fits `area`, alpha made all-or-nothing again. Erro valor_invalido when a side would be 0.
Imagem ajustar_logo(const Imagem& logo, const PixelRect& area);
// Whether abrir_logo gives an image for this path. Never raises.
bool logo_is_renderable(std::string_view caminho);
// The most of the canvas the logo and its quiet panel can cover: its field grown
// by the panel's margin at the cover's scale.
PixelRect painel_do_logo(const PixelRect& logo_rect, double escala);

// ---- drawing ----

// Draws title (texto), studio (apagado), site (acento) and logo onto the RGB
// canvas, inside the fields of `layout` (made for this canvas size); on a dark
// palette the logo is drawn in its light version (logo_bicolor). Gives the
// logo warning, if any. Erro texto_nao_cabe before anything is drawn when a text
// cannot fit; ErroContrato for a canvas that is not RGB.
std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette);
// The same with the identity's font files given. With `textos`, the title, studio
// and site are not drawn into the canvas but added there, to be written as PDF
// text over the cover at the same places; the logo is drawn either way.
std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette,
                                          const FontesIdentidade& fontes,
                                          std::vector<TextoCapa>* textos = nullptr);

}  // namespace orvela
