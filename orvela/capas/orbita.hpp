#pragma once
// Geometry of the editorial curves cover: a fixed table of orbit variants (one to
// nine leaf-shaped slots around a central title field) in normalized canvas
// coordinates, drawn for a landscape page and turned on its side for a portrait one,
// its scaling to a canvas in pixels, and the anti-aliased grey mask of one slot. Pure
// functions; the tables are built once and never change.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

// A point in normalized coordinates (0..1 across the canvas width and height).
struct PontoNormalizado {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PontoNormalizado&) const = default;
};

// One slot of a layout scaled to a canvas.
struct CurveSlot {
    std::string id;
    std::vector<PontoNormalizado> path;         // closed leaf outline, 97 points, first == last
    PixelRect bounds;                           // bounding rectangle in canvas pixels
    std::pair<double, double> preferred_focus;  // crop centre, normalized to the photograph

    bool operator==(const CurveSlot&) const = default;
};

// One orbit scaled to a canvas: the slots in the order they are filled, and the
// fields kept for the title and studio, the logo and the site line.
struct CurveLayout {
    std::vector<CurveSlot> slots;
    PixelRect identity_safe_rect;
    PixelRect logo_rect;
    PixelRect site_rect;

    bool operator==(const CurveLayout&) const = default;
};

// One slot of the variant table, in normalized canvas coordinates.
struct OrbitSlotDefinition {
    std::string id;
    Rect bounds;
    bool mirror_x = false;
    bool mirror_y = false;
    std::pair<double, double> preferred_focus;
    std::vector<PontoNormalizado> path;  // the leaf drawn into `bounds`, mirrored as flagged
};

// Photo count (1..9) → the slots of that orbit, in order of choice: for a landscape or
// square canvas, and the same reflected across the diagonal for a portrait one (slots
// renamed: left becomes upper, lower becomes right, and back).
extern const std::map<int, std::vector<OrbitSlotDefinition>> ORBIT_VARIANTS;
extern const std::map<int, std::vector<OrbitSlotDefinition>> ORBIT_VARIANTS_EM_PE;

inline constexpr int MIN_ORBIT_WIDTH = 16;
inline constexpr int MIN_ORBIT_HEIGHT = 11;

// Masks are drawn at this many times the canvas size in each direction.
inline constexpr int SUPERSAMPLING = 3;
// Canvas pixels cleared around the site field in every mask.
inline constexpr int FEATHER_MARGIN = 3;

// Normalized fields of the cover identity on a landscape or square canvas.
inline constexpr double IDENTITY_SAFE_REGION[4] = {0.38, 0.34, 0.24, 0.3};
inline constexpr double LOGO_SAFE_REGION[4] = {0.04, 0.05, 0.18, 0.09};
inline constexpr double SITE_SAFE_REGION[4] = {0.78, 0.9, 0.18, 0.05};

// The site's field on a canvas of that size, in pixels: bottom right, the same on
// every orbit of that canvas.
PixelRect campo_do_site(int largura, int altura);

// The closed leaf outline (97 points) of normalized bounds, mirrored as asked.
std::vector<PontoNormalizado> leaf_path(const Rect& bounds, bool mirror_x, bool mirror_y);

// A normalized rectangle on a canvas of largura × altura pixels: each edge rounded
// (halves to even), so rectangles sharing an edge keep sharing it.
PixelRect escalar_retangulo(double x, double y, double w, double h, int largura, int altura);

// The orbit for `quantidade` photographs on a canvas: the landscape table on a
// landscape or square one, the portrait table on a tall one. Erro valor_invalido when
// a side is not positive, the count is outside 1..9, or the canvas is below 16 × 11
// (11 × 16 standing).
CurveLayout layout_orbita(int largura, int altura, int quantidade);

// The slot's leaf as an 8-bit grey mask of the whole canvas (largura × altura, the
// size its layout was made for): 255 inside, 0 outside the slot's bounds and over
// the site field, anti-aliased at the edge. Erro valor_invalido for a non-positive size.
// Without a site line (`com_site` false) the leaf keeps its whole shape.
Imagem render_mask(const CurveSlot& slot, int largura, int altura, bool com_site = true);

}  // namespace orvela
