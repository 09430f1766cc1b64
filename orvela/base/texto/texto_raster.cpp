/*
 * Opens a scalable font with FreeType and turns UTF-8 text into a grey coverage mask, which is
 * then measured or blended into an image. Measuring and drawing share the same rasterizing path,
 * so a measured box and the drawn pixels agree for the same text and stroke. The mask is cut to
 * the inked area and carries its offset from the anchor, which is added back when drawing. A font
 * that has been moved from holds no state and must not be used until it is assigned again.
 */
#include "orvela/base/texto/texto_raster.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {

struct FonteRaster::Estado {
    FT_Library biblioteca = nullptr;
    FT_Face face = nullptr;
    int tamanho = 0;

    // The face goes before the library that owns it: FT_Done_FreeType also destroys its remaining
    // faces, so the reverse order would release the face through a dead handle. Either pointer may
    // still be null when opening stopped halfway.
    ~Estado() {
        if (face) FT_Done_Face(face);
        if (biblioteca) FT_Done_FreeType(biblioteca);
    }
};

FonteRaster::FonteRaster(std::unique_ptr<Estado> estado) : estado_(std::move(estado)) {}
// The moves and the destructor are defaulted here because unique_ptr needs the complete Estado to
// delete it.
FonteRaster::FonteRaster(FonteRaster&&) noexcept = default;
FonteRaster& FonteRaster::operator=(FonteRaster&&) noexcept = default;
FonteRaster::~FonteRaster() = default;

std::optional<FonteRaster> FonteRaster::abrir(const std::filesystem::path& arquivo, int tamanho_px,
                                              const std::vector<std::filesystem::path>& pastas) {
    if (arquivo.empty() || tamanho_px < 1) return std::nullopt;
    std::vector<std::filesystem::path> candidatos{arquivo};
    // A bare name is tried as given first, relative to the current directory, and then in each
    // folder; a path with a folder has itself as the sole candidate.
    if (!arquivo.has_parent_path())
        for (const auto& pasta : pastas) candidatos.push_back(pasta / arquivo);

    for (const auto& candidato : candidatos) {
        std::error_code erro;
        if (!std::filesystem::is_regular_file(candidato, erro)) continue;
        // Each candidate gets a fresh Estado, so a `continue` below releases whatever was opened
        // for the one that failed.
        auto estado = std::make_unique<Estado>();
        // A library that does not start has nothing to do with the candidate, so the search ends
        // here instead of trying the next file.
        if (FT_Init_FreeType(&estado->biblioteca) != 0) return std::nullopt;
        if (FT_New_Face(estado->biblioteca, candidato.string().c_str(), 0, &estado->face) != 0)
            continue;
        // Fonts made of fixed bitmaps are passed over because they cannot take an arbitrary size.
        // The 0 for the width means "same as the height".
        if (!FT_IS_SCALABLE(estado->face) ||
            FT_Set_Pixel_Sizes(estado->face, 0, static_cast<FT_UInt>(tamanho_px)) != 0)
            continue;
        estado->tamanho = tamanho_px;
        return FonteRaster(std::move(estado));
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FonteRaster::arquivo_padrao() {
    const std::filesystem::path arquivo =
        caminho(std::filesystem::path("fonts") / "OpenSans-Light.ttf");
    std::error_code erro;
    if (std::filesystem::is_regular_file(arquivo, erro)) return arquivo;
    return std::nullopt;
}

FonteRaster FonteRaster::padrao(int tamanho_px) {
    // A file that exists but cannot be opened ends in the same error as a missing one. The size is
    // raised to 1 because `abrir` refuses anything smaller.
    if (auto arquivo = arquivo_padrao())
        if (auto fonte = abrir(*arquivo, std::max(1, tamanho_px))) return std::move(*fonte);
    throw Erro(CodigoErro::recurso_ausente, "Fonte padrão não encontrada: OpenSans-Light.ttf");
}

FonteRaster FonteRaster::abrir_ou_padrao(const std::optional<std::filesystem::path>& arquivo,
                                         int tamanho_px) {
    if (arquivo)
        if (auto fonte = abrir(*arquivo, tamanho_px)) return std::move(*fonte);
    return padrao(tamanho_px);
}

int FonteRaster::tamanho() const { return estado_->tamanho; }

int FonteRaster::ascendente() const {
    // The metric is in 26.6 fixed point, and adding 63 rounds it up: 1217 (just over 19 pixels)
    // becomes 1280 >> 6 = 20.
    return static_cast<int>((estado_->face->size->metrics.ascender + 63) >> 6);
}

namespace {

// The coverage of a whole text in one grey mask, with the mask's position relative
// to the anchor (left edge, top of the ascender line).
struct Mascara {
    int esquerda = 0, topo = 0;
    Imagem cinza;
    int avanco = 0;
};

// FreeType objects owned in RAII, so an allocation failing midway (a glyph list
// growing, the mask image) releases every glyph and the stroker.
struct DescartarGlifo {
    void operator()(FT_Glyph g) const { FT_Done_Glyph(g); }
};
using Glifo = std::unique_ptr<FT_GlyphRec_, DescartarGlifo>;
struct DescartarTracejador {
    void operator()(FT_Stroker s) const { FT_Stroker_Done(s); }
};
using Tracejador = std::unique_ptr<FT_StrokerRec_, DescartarTracejador>;

// Runs a FreeType operation that, on success, puts a new glyph in place of the
// old one and destroys the old one itself (FT_Glyph_To_Bitmap, FT_Glyph_Stroke
// with destroy set); on failure the glyph is left as it was.
template <class Operacao>
bool substituir(Glifo& glifo, Operacao&& operacao) {
    // The operation works on a copy of the pointer, so `glifo` keeps its ownership if the
    // operation fails.
    FT_Glyph g = glifo.get();
    if (operacao(&g) != 0) return false;
    (void)glifo.release();  // FreeType has already destroyed it (or returned it unchanged)
    glifo.reset(g);
    return true;
}

struct GlifoPronto {
    Glifo bitmap;  // an FT_BitmapGlyph
    int x, y;      // top-left of the bitmap relative to the anchor
    // The cast holds because a glyph enters this struct after FT_Glyph_To_Bitmap has succeeded on
    // it.
    const FT_Bitmap& pixels() const {
        return reinterpret_cast<FT_BitmapGlyph>(bitmap.get())->bitmap;
    }
};

// Works in two passes: the first lays the glyphs along the pen and renders them to bitmaps, the
// second finds their common box and merges them into one mask. The box has to be known before the
// mask can be allocated.
Mascara rasterizar(FT_Library biblioteca, FT_Face face, int ascendente, std::string_view texto,
                   int contorno) {
    const std::u32string codigos = decodificar_impresso(texto);
    Tracejador tracejador;
    // If the stroker cannot be created, the text is still drawn, without its outline.
    if (contorno > 0) {
        FT_Stroker novo = nullptr;
        if (FT_Stroker_New(biblioteca, &novo) == 0) tracejador.reset(novo);
    }
    if (tracejador)
        FT_Stroker_Set(tracejador.get(), static_cast<FT_Fixed>(contorno) * 64,
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    std::vector<GlifoPronto> glifos;
    FT_Pos caneta = 0;  // 26.6
    FT_UInt anterior = 0;
    const bool kerning = FT_HAS_KERNING(face);
    const auto acrescentar = [&](Glifo g, FT_Pos x) {
        // The pen's fraction goes into the rendering and its whole pixels into the position: x =
        // 650 gives a shift of 10/64 and 10 whole pixels.
        FT_Vector origem{x & 63, 0};
        if (!substituir(g, [&](FT_Glyph* p) {
                return FT_Glyph_To_Bitmap(p, FT_RENDER_MODE_NORMAL, &origem, 1);
            }))
            return;
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(g.get());
        // `top` counts upwards from the baseline, while the mask counts downwards from the
        // ascender line: an ascender of 20 and a top of 14 put the bitmap at y = 6.
        const int gx = static_cast<int>(x >> 6) + bg->left, gy = ascendente - bg->top;
        glifos.push_back({std::move(g), gx, gy});
    };
    for (char32_t c : codigos) {
        // Index 0 means the font lacks the character; its missing-glyph shape is then loaded, and
        // no kerning is applied on either side of it.
        const FT_UInt indice = FT_Get_Char_Index(face, c);
        if (kerning && anterior && indice) {
            FT_Vector k;
            if (FT_Get_Kerning(face, anterior, indice, FT_KERNING_DEFAULT, &k) == 0) caneta += k.x;
        }
        if (FT_Load_Glyph(face, indice, FT_LOAD_DEFAULT) == 0) {
            FT_Glyph bruto = nullptr;
            if (FT_Get_Glyph(face->glyph, &bruto) == 0) {
                Glifo preenchido(bruto);
                if (tracejador) {
                    // Stroking replaces the glyph it is given, so it works on a copy and the
                    // original remains for the fill.
                    FT_Glyph copia = nullptr;
                    if (FT_Glyph_Copy(preenchido.get(), &copia) == 0) {
                        Glifo traco(copia);
                        if (substituir(traco, [&](FT_Glyph* p) {
                                return FT_Glyph_Stroke(p, tracejador.get(), 1);
                            }))
                            acrescentar(std::move(traco), caneta);
                    }
                }
                acrescentar(std::move(preenchido), caneta);
            }
            caneta += face->glyph->advance.x;
        }
        anterior = indice;
    }

    Mascara m;
    // Rounds 26.6 to the nearest pixel: 650 + 32 = 682, and 682 >> 6 = 10.
    m.avanco = static_cast<int>((caneta + 32) >> 6);
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const auto& g : glifos) {
        const auto& b = g.pixels();
        // Spaces have an empty bitmap and must not stretch the ink box. When nothing has ink, the
        // limits keep their starting values and the mask stays empty, though the advance is still
        // reported.
        if (b.width == 0 || b.rows == 0) continue;
        x0 = std::min(x0, g.x);
        y0 = std::min(y0, g.y);
        x1 = std::max(x1, g.x + static_cast<int>(b.width));
        y1 = std::max(y1, g.y + static_cast<int>(b.rows));
    }
    if (x0 < x1 && y0 < y1) {
        m.esquerda = x0;
        m.topo = y0;
        m.cinza = Imagem(x1 - x0, y1 - y0, Canais::Cinza, true);
        for (const auto& g : glifos) {
            const auto& b = g.pixels();
            for (unsigned r = 0; r < b.rows; ++r) {
                // `pitch` is the signed distance between rows and may differ from the width, hence
                // the signed arithmetic.
                const unsigned char* origem = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
                std::uint8_t* destino = m.cinza.pixel(g.x - x0, g.y - y0 + static_cast<int>(r));
                for (unsigned col = 0; col < b.width; ++col)
                    destino[col] = std::max(destino[col], origem[col]);
            }
        }
    }
    return m;
}

}  // namespace

Imagem FonteRaster::cobertura(std::string_view texto, CaixaTexto* caixa, int contorno) const {
    Mascara m = rasterizar(estado_->biblioteca, estado_->face, ascendente(), texto, contorno);
    if (caixa) {
        *caixa = CaixaTexto{m.esquerda, m.topo, m.esquerda + m.cinza.largura(),
                            m.topo + m.cinza.altura(), m.avanco};
    }
    // The explicit move is needed because a member of a local is not moved implicitly; the box has
    // to be read from the mask before this.
    return std::move(m.cinza);
}

// Measuring rasterizes the whole text and discards the mask, so it costs about as much as
// producing the coverage.
CaixaTexto FonteRaster::medir(std::string_view texto, int contorno) const {
    CaixaTexto caixa;
    cobertura(texto, &caixa, contorno);
    return caixa;
}

void FonteRaster::desenhar(Imagem& imagem, int x, int y, std::string_view texto,
                           std::array<std::uint8_t, 3> cor, double opacidade, int contorno) const {
    CaixaTexto caixa;
    const Imagem mascara = cobertura(texto, &caixa, contorno);
    if (mascara.vazia() || imagem.vazia()) return;
    const double alfa_texto = std::clamp(opacidade, 0.0, 1.0);
    const int n = imagem.n_canais();
    const double cinza_cor = 0.299 * cor[0] + 0.587 * cor[1] + 0.114 * cor[2];

    for (int my = 0; my < mascara.altura(); ++my) {
        // Clipping is done per row and per pixel, so the anchor may lie outside the image, even at
        // negative coordinates.
        const int py = y + caixa.topo + my;
        if (py < 0 || py >= imagem.altura()) continue;
        for (int mx = 0; mx < mascara.largura(); ++mx) {
            const int px = x + caixa.esquerda + mx;
            if (px < 0 || px >= imagem.largura()) continue;
            const double a = mascara.pixel(mx, my)[0] / 255.0 * alfa_texto;
            if (a <= 0.0) continue;
            std::uint8_t* p = imagem.pixel(px, py);
            if (n == 1) {
                p[0] = static_cast<std::uint8_t>(std::lround(cinza_cor * a + p[0] * (1.0 - a)));
            } else if (n == 3) {
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(std::lround(cor[k] * a + p[k] * (1.0 - a)));
            } else {
                // The stored colour is not premultiplied, so the mix is divided by the resulting
                // alpha. With a = 0.5 over a destination alpha of 0.5, ao is 0.75, and 255 over 0
                // gives 127.5 / 0.75 = 170. The skip of a <= 0 above keeps ao from being zero.
                const double ad = p[3] / 255.0;
                const double ao = a + ad * (1.0 - a);
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(
                        std::lround((cor[k] * a + p[k] * ad * (1.0 - a)) / ao));
                p[3] = static_cast<std::uint8_t>(std::lround(ao * 255.0));
            }
        }
    }
}

}  // namespace orvela
