#pragma once
// The classic cover: one photograph on a white page, the session title in Bodoni
// at the top, the studio name below it in widely tracked light sans-serif, and the
// photograph cropped to fill a wide band beneath. The crop is automatic (centred on
// the confident faces, or on the stored focus when there are none) or manual (a
// focus point and a zoom); the crop box is shared with the crop dialog so that the
// dialog shows exactly what will be exported.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvela/base/texto/texto_raster.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/identidade_capa.hpp"
#include "orvela/capas/orbita.hpp"
#include "orvela/paginas/regra_titulo.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

inline constexpr std::string_view MODO_AUTOMATICO = "automatico";
inline constexpr std::string_view MODO_MANUAL = "manual";
inline constexpr double ZOOM_MINIMO = 1.0;
inline constexpr double ZOOM_MAXIMO = 2.5;

// The crop request of the classic cover. Checked where it is used (crop_box).
struct ClassicCrop {
    double focus_x = 0.5;  // crop centre, fraction of the photograph's width
    double focus_y = 0.5;  // and of its height
    double zoom = 1.0;     // 1.0: the largest crop of the band's shape; up to 2.5
    std::string mode = std::string(MODO_AUTOMATICO);
    bool operator==(const ClassicCrop&) const = default;
};

// The three fields of the classic cover, in canvas pixels.
struct ClassicLayout {
    PixelRect title;
    PixelRect studio;
    PixelRect photo;
    bool operator==(const ClassicLayout&) const = default;
};

// Each value a fraction of the canvas, rounded on its own (halves to even).
// Erro valor_invalido "A capa clássica exige dimensões positivas." for a non-positive size.
ClassicLayout layout_classico(int width, int height);

// The photo band's (width, height) on a canvas.
std::pair<int, int> classic_photo_target(int width = LARGURA_PROJETO, int height = ALTURA_PROJETO);

// The box of a crop request for a photograph of `source` size in a band of
// `target` size, ignoring faces: the largest box of the band's shape, shrunk by
// the zoom (clamped to 1..2.5) and centred on the focus as far as the photograph
// allows. Erro valor_invalido for non-positive sizes or an unknown mode.
Retangulo crop_box(std::pair<int, int> source, std::pair<int, int> target, const ClassicCrop& crop);

// The box the cover really uses: in automatic mode with faces of a group
// (rostos_do_grupo), centred on their weighted centre, zoomed out as far as needed
// (to 1.0 at most) and slid as little as it can so that their heads are whole;
// otherwise crop_box of the request.
Retangulo resolve_classic_crop_box(std::pair<int, int> source, std::pair<int, int> target,
                                   const ClassicCrop& requested,
                                   const std::vector<FaceBox>& faces = {});
// Every head of the group (cabecas_do_grupo) lies inside the box, in source pixels.
bool cabecas_inteiras_na_caixa(std::pair<int, int> source, const Retangulo& caixa,
                               const std::vector<FaceBox>& faces);

// ---- typography ----

inline constexpr std::array<std::uint8_t, 3> COR_TITULO_CLASSICO{17, 17, 17};
inline constexpr std::array<std::uint8_t, 3> COR_ESTUDIO_CLASSICO{35, 35, 35};
inline constexpr std::array<std::uint8_t, 3> COR_NOTA_CLASSICA{110, 110, 110};
inline constexpr double TRACKING_ESTUDIO = 0.26;  // × the studio font's pixel size
inline constexpr std::string_view ARQUIVO_FONTE_TITULO = "fonts/BodoniModa[opsz,wght].ttf";
inline constexpr std::string_view ARQUIVO_FONTE_ESTUDIO = "segoeuil.ttf";
inline constexpr std::string_view FONTE_ESTUDIO_RESERVA = "fonts/OpenSans-Light.ttf";

// Where the studio font is looked for, in order: the Windows fonts folder, the
// theme's platform font folders, then the light sans shipped with the assets.
struct LocaisFonteEstudio {
    std::vector<std::filesystem::path> pastas;
    std::optional<std::filesystem::path> reserva;
};
// WINDIR\Fonts (C:\Windows when WINDIR is unset), pastas_de_fontes(), and the
// asset OpenSans-Light.ttf.
LocaisFonteEstudio locais_fonte_estudio();
// The studio font at a pixel size; Erro recurso_ausente "A fonte Segoe UI Light não está
// disponível. Instale-a antes de exportar." when none of the places has one that opens.
FonteRaster abrir_fonte_estudio(int tamanho_px, const LocaisFonteEstudio& locais);
// The first studio font file of those places that opens.
std::optional<std::filesystem::path> arquivo_fonte_estudio(const LocaisFonteEstudio& locais);

// How the classic cover sets its title on a canvas: Bodoni from 34 × scale down to
// 22 × scale (escala_tipo_classica), lines no wider than the title field, two lines
// only where they stay above the studio's field.
RegraTitulo regra_titulo_classica(int width, int height);

// The studio set as the classic cover sets it on that canvas, with nothing drawn:
// an Erro texto_nao_cabe naming how many characters the field holds.
void exigir_estudio_classico(std::string_view studio, int width, int height,
                             const std::optional<LocaisFonteEstudio>& locais = std::nullopt);

// The scale of the classic cover's type on a canvas: its short side over 1131, so
// that the type keeps its size on a page as wide as it is tall, or taller (the
// fields run across 84 % of the width and hold it), and is the design's on A4.
double escala_tipo_classica(int width, int height);

// Title sizes in pixels for a scale, largest first (34 × scale down to 22 × scale).
std::vector<int> tamanhos_titulo_classico(double escala);
// The studio's width with tracking: the sum of each character's own advance plus
// (characters − 1) × tracking.
double largura_com_tracking(const FonteRaster& fonte, std::string_view texto, double tracking);

// ---- cover ----

// Composes the classic cover on a white canvas of width × height and gives a Capa
// (ancora 0.0, identity embedded, used_photo_ids = the photo's id). Title and
// studio are fitted before anything is drawn (texto_nao_cabe). Faces are
// detected with `detector` in automatic mode only; a head the band cannot hold
// whole gives a rosto_em_area_de_risco warning naming the photograph. The caller's photograph is
// not touched. `locais` says where the studio font is looked for.
Capa render_classic_cover(const CoverPhoto& photo, int width, int height, const std::string& title,
                          const std::string& studio, const ClassicCrop& crop = {},
                          const FaceDetector& detector = detect_faces,
                          const std::optional<LocaisFonteEstudio>& locais = std::nullopt);

// The cover photograph: the manual id when it names one of the photos; otherwise
// photographs of the band's orientation first (landscape for a wide band, portrait
// for a tall one), then face-safe (every head of the group inside the resolved box),
// then higher quality score, smaller index, smaller id. Erro valor_invalido when there
// are no photos. Each candidate is decoded once, reduced to the face search's size.
std::string selecionar_foto_classica(
    const std::vector<PhotoInfo>& photos, const std::optional<std::string>& manual_id,
    const std::optional<ClassicCrop>& crop = std::nullopt,
    const std::optional<std::pair<int, int>>& target = std::nullopt,
    const FaceDetector& detector = detect_faces);

// The chosen photograph with the faces found on it while choosing (absent when
// the manual id short-cut needed no search), so that rendering need not search
// again. Each candidate is decoded for the search at `lado_da_busca` on its longest
// side: the size `detector` searches at is all it needs.
struct EscolhaClassica {
    std::string id;
    std::optional<std::vector<FaceBox>> rostos;
};
EscolhaClassica escolher_foto_classica(
    const std::vector<PhotoInfo>& photos, const std::optional<std::string>& manual_id,
    const std::optional<ClassicCrop>& crop = std::nullopt,
    const std::optional<std::pair<int, int>>& target = std::nullopt,
    const FaceDetector& detector = detect_faces, int lado_da_busca = LADO_DETECCAO_ROSTOS);

}  // namespace orvela
