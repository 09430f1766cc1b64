/*
 * Builds the leaf layouts of a cover and draws the grey mask of one leaf. One fixed leaf outline
 * is sampled, mirrored and stretched into normalized slots while the static tables are built, and
 * the portrait table is derived from the landscape one by swapping x and y. A layout call picks a
 * table by canvas shape and turns slot bounds into pixels, but leaves the outlines normalized. The
 * mask call takes such a slot with the same canvas size, draws its outline enlarged, clears the
 * site field and reduces the result. Both calls find the site field through one function, so they
 * agree on it.
 */
#include "orvela/capas/orbita.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"

namespace orvela {
namespace {

// The leaf in a local unit square: four cubic Bézier segments (start, two
// controls, end), each ending where the next starts.
using Segmento = std::array<PontoNormalizado, 4>;
// The joints touch all four sides of the unit square (x = 0, y = 0, x = 1, y = 1) and no control
// point lies outside it, so a leaf fills its bounds exactly and never leaves them. The last end
// must equal the first start, or the outline would not close.
constexpr std::array<Segmento, 4> FOLHA = {{
    {{{0.0, 0.22}, {0.2, 0.04}, {0.48, 0.0}, {0.7, 0.0}}},
    {{{0.7, 0.0}, {0.92, 0.08}, {1.0, 0.3}, {1.0, 0.55}}},
    {{{1.0, 0.55}, {0.9, 0.78}, {0.6, 1.0}, {0.22, 1.0}}},
    {{{0.22, 1.0}, {0.04, 0.9}, {0.0, 0.55}, {0.0, 0.22}}},
}};
// Four segments of 24 samples plus the closing point make the 97 points of an outline.
constexpr int AMOSTRAS_POR_SEGMENTO = 24;

// The four weights are non-negative for t in 0..1 and sum to 1, so a sample stays within the hull
// of its controls; t = 0 gives the start and t = 1 the end.
PontoNormalizado bezier(const Segmento& s, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
    return {a * s[0].x + b * s[1].x + c * s[2].x + d * s[3].x,
            a * s[0].y + b * s[1].y + c * s[2].y + d * s[3].y};
}

// Bounds and outline come from the same rectangle and flags, so they cannot disagree. The numbers
// are x, y, width and height as shares of the canvas, then the focus within the photograph.
OrbitSlotDefinition definir(std::string id, double x, double y, double w, double h, bool mirror_x,
                            bool mirror_y, double fx, double fy) {
    const Rect bounds(x, y, w, h);
    return {std::move(id), bounds,   mirror_x,
            mirror_y,      {fx, fy}, leaf_path(bounds, mirror_x, mirror_y)};
}

// The keys must cover 1 to 9 without a gap, because layout_orbita looks them up with at(). Slot
// order is kept through to the layout, so reordering a row changes which slot is filled first.
std::map<int, std::vector<OrbitSlotDefinition>> construir_variantes() {
    constexpr bool N = false, S = true;
    std::map<int, std::vector<OrbitSlotDefinition>> v;
    v[1] = {definir("hero_left", 0.02, 0.06, 0.33, 0.88, N, N, 0.46, 0.4)};
    // The right hero mirrors the left one: the left ends at 0.02 + 0.33 = 0.35, so the right
    // starts at 1 − 0.35 = 0.65, and its focus moves from 0.46 to 0.54.
    v[2] = {definir("hero_left", 0.02, 0.06, 0.33, 0.88, N, N, 0.46, 0.4),
            definir("hero_right", 0.65, 0.06, 0.33, 0.88, S, N, 0.54, 0.4)};
    // Bounds may overlap: the left hero and the lower arc share x 0.30..0.36 and y 0.70..0.92.
    // Slots cannot be treated as disjoint rectangles.
    v[3] = {definir("hero_left", 0.02, 0.05, 0.34, 0.87, N, N, 0.46, 0.4),
            definir("hero_right", 0.64, 0.05, 0.34, 0.87, S, N, 0.54, 0.4),
            definir("lower_arc", 0.3, 0.7, 0.4, 0.28, N, S, 0.5, 0.36)};
    v[4] = {definir("hero_left", 0.02, 0.2, 0.34, 0.72, N, N, 0.46, 0.4),
            definir("hero_right", 0.64, 0.18, 0.34, 0.74, S, N, 0.54, 0.4),
            definir("upper_arc", 0.28, 0.03, 0.44, 0.27, S, N, 0.5, 0.55),
            definir("lower_arc", 0.29, 0.7, 0.42, 0.27, N, S, 0.5, 0.35)};
    v[5] = {definir("left_upper", 0.02, 0.04, 0.34, 0.42, N, N, 0.46, 0.45),
            definir("left_lower", 0.02, 0.53, 0.34, 0.43, N, S, 0.46, 0.35),
            definir("right_upper", 0.64, 0.03, 0.34, 0.43, S, N, 0.54, 0.45),
            definir("right_lower", 0.64, 0.52, 0.34, 0.44, S, S, 0.54, 0.35),
            definir("lower_arc", 0.31, 0.69, 0.38, 0.29, N, S, 0.5, 0.35)};
    v[6] = {definir("upper_left", 0.03, 0.03, 0.44, 0.27, N, N, 0.45, 0.52),
            definir("upper_right", 0.53, 0.03, 0.44, 0.27, S, N, 0.55, 0.52),
            definir("side_left", 0.02, 0.28, 0.33, 0.41, N, N, 0.46, 0.42),
            definir("side_right", 0.65, 0.28, 0.33, 0.41, S, N, 0.54, 0.42),
            definir("lower_left", 0.03, 0.7, 0.44, 0.27, N, S, 0.45, 0.34),
            definir("lower_right", 0.53, 0.7, 0.44, 0.27, S, S, 0.55, 0.34)};
    // Three slots share the bottom here, 0.03..0.32, 0.355..0.645 and 0.68..0.97, with gaps of
    // 0.035 between them.
    v[7] = {definir("upper_left", 0.03, 0.03, 0.44, 0.27, N, N, 0.45, 0.52),
            definir("upper_right", 0.53, 0.03, 0.44, 0.27, S, N, 0.55, 0.52),
            definir("side_left", 0.02, 0.28, 0.33, 0.41, N, N, 0.46, 0.42),
            definir("side_right", 0.65, 0.28, 0.33, 0.41, S, N, 0.54, 0.42),
            definir("lower_left", 0.03, 0.7, 0.29, 0.27, N, S, 0.45, 0.34),
            definir("lower_center", 0.355, 0.69, 0.29, 0.28, S, S, 0.5, 0.34),
            definir("lower_right", 0.68, 0.7, 0.29, 0.27, S, S, 0.55, 0.34)};
    v[8] = {definir("upper_left", 0.03, 0.03, 0.29, 0.27, N, N, 0.45, 0.52),
            definir("upper_center", 0.355, 0.02, 0.29, 0.28, S, N, 0.5, 0.52),
            definir("upper_right", 0.68, 0.03, 0.29, 0.27, S, N, 0.55, 0.52),
            definir("side_left", 0.02, 0.28, 0.33, 0.41, N, N, 0.46, 0.42),
            definir("side_right", 0.65, 0.28, 0.33, 0.41, S, N, 0.54, 0.42),
            definir("lower_left", 0.03, 0.7, 0.29, 0.27, N, S, 0.45, 0.34),
            definir("lower_center", 0.355, 0.69, 0.29, 0.28, S, S, 0.5, 0.34),
            definir("lower_right", 0.68, 0.7, 0.29, 0.27, S, S, 0.55, 0.34)};
    // The bottom row holds four slots, so they narrow to 0.225 or 0.23 and their horizontal
    // mirroring alternates.
    v[9] = {definir("upper_left", 0.03, 0.03, 0.29, 0.27, N, N, 0.45, 0.52),
            definir("upper_center", 0.355, 0.02, 0.29, 0.28, S, N, 0.5, 0.52),
            definir("upper_right", 0.68, 0.03, 0.29, 0.27, S, N, 0.55, 0.52),
            definir("side_left", 0.02, 0.28, 0.33, 0.41, N, N, 0.46, 0.42),
            definir("side_right", 0.65, 0.28, 0.33, 0.41, S, N, 0.54, 0.42),
            definir("lower_left", 0.02, 0.7, 0.23, 0.27, N, S, 0.45, 0.34),
            definir("lower_center_left", 0.265, 0.7, 0.225, 0.27, S, S, 0.48, 0.34),
            definir("lower_center_right", 0.51, 0.7, 0.225, 0.27, N, S, 0.52, 0.34),
            definir("lower_right", 0.75, 0.7, 0.23, 0.27, S, S, 0.55, 0.34)};
    return v;
}

// The array is taken by reference to exactly four values, in the order x, y, width, height; an
// array of another length does not compile.
PixelRect escalar(const double (&r)[4], int largura, int altura) {
    return escalar_retangulo(r[0], r[1], r[2], r[3], largura, altura);
}

// A slot's name on the orbit turned on its side: what stood left stands above, what
// stood below stands right.
std::string nome_em_pe(std::string id) {
    // A single pass writes to a new string, so a replaced word is never read again; successive
    // replacements would turn left into upper and then back. For example, lower_center_left
    // becomes right_center_upper.
    std::string saida;
    for (std::size_t i = 0; i < id.size();) {
        bool trocado = false;
        for (const auto& [de, para] :
             {std::pair<std::string_view, std::string_view>{"left", "upper"},
              {"right", "lower"},
              {"upper", "left"},
              {"lower", "right"}})
            if (std::string_view(id).substr(i, de.size()) == de) {
                saida += para;
                i += de.size();
                trocado = true;
                break;
            }
        if (!trocado) saida += id[i++];
    }
    return saida;
}

// The landscape orbit turned on its side for a portrait canvas: every slot, its leaf
// and its focus reflected across the diagonal, so the heroes that flank the title on
// a landscape page stand above and below it on a tall one.
std::map<int, std::vector<OrbitSlotDefinition>> construir_variantes_em_pe(
    const std::map<int, std::vector<OrbitSlotDefinition>>& deitadas) {
    std::map<int, std::vector<OrbitSlotDefinition>> v;
    for (const auto& [quantidade, slots] : deitadas)
        for (const OrbitSlotDefinition& d : slots) {
            // The swapped bounds put the single hero, 0.33 wide and 0.88 high, across the top as
            // 0.88 wide and 0.33 high. The mirror flags swap too, since a left-right flip becomes
            // a top-bottom one.
            OrbitSlotDefinition t{
                nome_em_pe(d.id),
                Rect(d.bounds.y(), d.bounds.x(), d.bounds.height(), d.bounds.width()),
                d.mirror_y,
                d.mirror_x,
                {d.preferred_focus.second, d.preferred_focus.first},
                {}};
            // The outline is reflected point by point, not rebuilt with leaf_path: the leaf is not
            // symmetric about the diagonal, so the swapped bounds and flags alone would give
            // another shape.
            for (const PontoNormalizado& p : d.path) t.path.push_back({p.y, p.x});
            v[quantidade].push_back(std::move(t));
        }
    return v;
}

// The fields of the identity on a portrait canvas: the title's between the columns
// of leaves, the logo and the site as wide and as low as a landscape page has them.
constexpr double IDENTIDADE_EM_PE[4] = {0.33, 0.38, 0.34, 0.24};
constexpr double LOGO_EM_PE[4] = {0.04, 0.03, 0.26, 0.06};
// On 800 × 1000 this spans x 560..768 and y 935..970; its right edge, 0.96, is that of the
// landscape field.
constexpr double SITE_EM_PE[4] = {0.70, 0.935, 0.26, 0.035};

// The comparison is strict, so a square canvas uses the landscape tables and fields.
bool em_pe(int largura, int altura) { return altura > largura; }

}  // namespace

// The definition order matters: the portrait table is built from this one, and objects in one
// source file are initialized from top to bottom.
const std::map<int, std::vector<OrbitSlotDefinition>> ORBIT_VARIANTS = construir_variantes();
const std::map<int, std::vector<OrbitSlotDefinition>> ORBIT_VARIANTS_EM_PE =
    construir_variantes_em_pe(ORBIT_VARIANTS);

PixelRect campo_do_site(int largura, int altura) {
    return escalar(em_pe(largura, altura) ? SITE_EM_PE : SITE_SAFE_REGION, largura, altura);
}

std::vector<PontoNormalizado> leaf_path(const Rect& bounds, bool mirror_x, bool mirror_y) {
    std::vector<PontoNormalizado> locais;
    // Each segment is sampled from t = 0 to 23/24, leaving its end to the next segment's start, so
    // no joint appears twice.
    locais.reserve(FOLHA.size() * AMOSTRAS_POR_SEGMENTO + 1);
    for (const Segmento& segmento : FOLHA)
        for (int k = 0; k < AMOSTRAS_POR_SEGMENTO; ++k)
            locais.push_back(bezier(segmento, static_cast<double>(k) / AMOSTRAS_POR_SEGMENTO));
    locais.push_back(FOLHA.back()[3]);  // close the outline on its first point

    std::vector<PontoNormalizado> caminho;
    caminho.reserve(locais.size());
    for (PontoNormalizado p : locais) {
        // Mirroring happens in the unit square, before scaling, so the leaf flips inside its own
        // bounds and not across the canvas. With x = 0.65 and width 0.33, local 0.7 becomes 0.3
        // and lands at 0.749.
        if (mirror_x) p.x = 1.0 - p.x;
        if (mirror_y) p.y = 1.0 - p.y;
        caminho.push_back({bounds.x() + p.x * bounds.width(), bounds.y() + p.y * bounds.height()});
    }
    return caminho;
}

// The size is the difference of the rounded edges, not a rounded size: x = 0.03 and w = 0.44 on
// 120 pixels give edges 4 and 56, hence 52, where rounding 52.8 would give 53.
PixelRect escalar_retangulo(double x, double y, double w, double h, int largura, int altura) {
    const int esquerda = arredondar(x * largura);
    const int topo = arredondar(y * altura);
    const int direita = arredondar((x + w) * largura);
    const int base = arredondar((y + h) * altura);
    return {esquerda, topo, direita - esquerda, base - topo};
}

CurveLayout layout_orbita(int largura, int altura, int quantidade) {
    if (largura <= 0 || altura <= 0 || quantidade < 1 || quantidade > 9)
        throw Erro(CodigoErro::valor_invalido,
                   "A órbita exige dimensões positivas e de 1 a 9 fotografias.");
    // The longer and shorter sides are tested, so 16 × 11 and 11 × 16 both pass while 15 × 15
    // fails.
    if (std::max(largura, altura) < MIN_ORBIT_WIDTH || std::min(largura, altura) < MIN_ORBIT_HEIGHT)
        throw Erro(CodigoErro::valor_invalido,
                   "A órbita exige no mínimo 16×11 pixels para manter todas as fotos visíveis.");

    const bool de_pe = em_pe(largura, altura);
    CurveLayout layout;
    for (const OrbitSlotDefinition& d :
         (de_pe ? ORBIT_VARIANTS_EM_PE : ORBIT_VARIANTS).at(quantidade)) {
        const Rect& b = d.bounds;
        layout.slots.push_back(
            {d.id, d.path, escalar_retangulo(b.x(), b.y(), b.width(), b.height(), largura, altura),
             d.preferred_focus});
    }
    layout.identity_safe_rect =
        escalar(de_pe ? IDENTIDADE_EM_PE : IDENTITY_SAFE_REGION, largura, altura);
    layout.logo_rect = escalar(de_pe ? LOGO_EM_PE : LOGO_SAFE_REGION, largura, altura);
    layout.site_rect = campo_do_site(largura, altura);
    return layout;
}

Imagem render_mask(const CurveSlot& slot, int largura, int altura, bool com_site) {
    if (largura <= 0 || altura <= 0)
        throw Erro(CodigoErro::valor_invalido, "A máscara exige dimensões positivas.");

    Imagem mascara(largura, altura, Canais::Cinza, true);
    // Pixels outside this intersection are never written below. A slot wholly off the canvas
    // returns here, before any reduction to an empty size.
    const PixelRect dentro = slot.bounds.intersection({0, 0, largura, altura});
    if (dentro.area() == 0) return mascara;

    // Only the slot's own pixels are reduced, and each reads a supersampled
    // neighbourhood of three lobes of the filter (3 × SUPERSAMPLING) around it: the
    // leaf is drawn only inside the slot grown by a little more than that, which
    // gives the very pixels a drawing of the whole canvas would (a window edge on the
    // canvas edge is clamped as the canvas is), at a fraction of its size.
    const int ls = largura * SUPERSAMPLING;
    const int as = altura * SUPERSAMPLING;
    // This is 12 enlarged pixels against the filter's 9. A slot starting at x = 20 gives a window
    // from 60 − 12 = 48; one at x = 2 is held at 0.
    const int alcance = 4 * SUPERSAMPLING;
    const int x0 = std::max(0, SUPERSAMPLING * dentro.x - alcance);
    const int y0 = std::max(0, SUPERSAMPLING * dentro.y - alcance);
    const int x1 = std::min(ls, SUPERSAMPLING * dentro.right() + alcance);
    const int y1 = std::min(as, SUPERSAMPLING * dentro.bottom() + alcance);
    Imagem grande(x1 - x0, y1 - y0, Canais::Cinza, true);
    // The matrix wraps the image's own buffer with its row stride, so what is drawn here lands in
    // `grande` without a copy.
    cv::Mat tela(grande.altura(), grande.largura(), CV_8UC1, grande.dados(), grande.passo());

    std::vector<cv::Point> poligono;
    poligono.reserve(slot.path.size());
    // Points are rounded in whole-canvas coordinates and only then shifted, so the window's origin
    // cannot change where an edge falls.
    for (const PontoNormalizado& p : slot.path)
        poligono.emplace_back(arredondar(p.x * ls) - x0, arredondar(p.y * as) - y0);
    if (!poligono.empty()) {
        const std::vector<std::vector<cv::Point>> contornos{std::move(poligono)};
        cv::fillPoly(tela, contornos, cv::Scalar(255));
    }

    // The site line sits on the background: its field, grown by the feather margin,
    // is cleared before the reduction so that it stays exactly 0 afterwards.
    const PixelRect site = campo_do_site(largura, altura);
    // A leaf can cover the site field: the last of nine landscape slots spans 0.75..0.98 by
    // 0.70..0.97, around the field at 0.78..0.96 by 0.90..0.95. The margin is 3 × 3 = 9 enlarged
    // pixels, the filter's own reach.
    if (com_site && site.width > 0 && site.height > 0) {
        const int margem = FEATHER_MARGIN * SUPERSAMPLING;
        const cv::Rect limpar(
            cv::Point(SUPERSAMPLING * site.x - margem - x0, SUPERSAMPLING * site.y - margem - y0),
            cv::Point(SUPERSAMPLING * site.right() + margem - x0,
                      SUPERSAMPLING * site.bottom() + margem - y0));
        // Clipping to the window is required, as a region outside the matrix would throw; a field
        // that misses the window gives an empty region and clears nothing.
        tela(limpar & cv::Rect(0, 0, tela.cols, tela.rows)).setTo(cv::Scalar(0));
    }

    // The source box is the slot without its surrounding reach, in window coordinates, so the
    // reduction is exactly threefold. With the slot at x = 20 and the window at 48, it starts at
    // 12, leaving real pixels beside it for the filter.
    const Imagem reduzida =
        reamostrar(grande, dentro.width, dentro.height, Filtro::Lanczos3,
                   Retangulo{static_cast<double>(SUPERSAMPLING * dentro.x - x0),
                             static_cast<double>(SUPERSAMPLING * dentro.y - y0),
                             static_cast<double>(SUPERSAMPLING * dentro.right() - x0),
                             static_cast<double>(SUPERSAMPLING * dentro.bottom() - y0)});
    // Rows are copied one by one because the two images differ in width; a grey pixel is one byte,
    // so the width is also the byte count.
    for (int y = 0; y < dentro.height; ++y)
        std::memcpy(mascara.pixel(dentro.x, dentro.y + y), reduzida.pixel(0, y),
                    static_cast<std::size_t>(dentro.width));
    return mascara;
}

}  // namespace orvela
