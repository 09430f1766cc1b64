#pragma once
// The rectangles that are not records of the editorial plan: whole pixels, and real
// edges (page points or fractional pixels). The plan's own `Rect` is in
// plano/modelos.hpp; normalised crops and faces are in capas/enquadramento.hpp.

namespace orvela {

// An integer rectangle in pixels (x, y, width, height). Not validated.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    long long area() const;
    // Starts at the larger origin on each axis; disjoint rectangles give zero area.
    PixelRect intersection(const PixelRect& outro) const;

    bool operator==(const PixelRect&) const = default;
};

// A rectangle by its real edges: left x0, top y0, right x1, bottom y1 (top-down).
// Page points in the document, fractional pixels of a source image elsewhere.
struct Retangulo {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    double largura() const { return x1 - x0; }
    double altura() const { return y1 - y0; }
    bool vazio() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Retangulo&) const = default;
};

}  // namespace orvela
