/*
 * Computes areas and overlaps of pixel rectangles, taking negative sides as zero; areas are
 * multiplied as long long, since 50000×50000 = 2,500,000,000 exceeds a 32-bit int.
 */
#include "orvela/base/imagem/geometria.hpp"

#include <algorithm>

namespace orvela {

long long PixelRect::area() const {
    return static_cast<long long>(std::max(0, width)) * std::max(0, height);
}

PixelRect PixelRect::intersection(const PixelRect& outro) const {
    const int ix = std::max(x, outro.x);
    const int iy = std::max(y, outro.y);
    return {ix, iy, std::max(0, std::min(right(), outro.right()) - ix),
            std::max(0, std::min(bottom(), outro.bottom()) - iy)};
}

}  // namespace orvela
