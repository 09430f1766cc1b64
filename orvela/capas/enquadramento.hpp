#pragma once
// Face-protected framing: crops a photograph to fill a target size without cutting
// a confidently detected face (each keeps an 8 % margin inside the crop whenever
// some crop position allows it), the head a cover keeps whole around each face, and
// local face detection with OpenCV's frontal-face Haar cascade (a second frontal
// cascade confirms weak finds; covers also look for faces in profile). Coordinates
// are normalized to the photograph (0..1, origin top left).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/capas/caches.hpp"

namespace orvela {

// Margin a protected face keeps from each crop edge, as a fraction of the crop's
// own width (horizontally) or height (vertically).
inline constexpr double SAFE_INSET = 0.08;
// Only faces at least this confident steer or judge a crop.
inline constexpr double MIN_FACE_CONFIDENCE = 0.7;
inline constexpr const char* CASCADE_FILE_NAME = "haarcascade_frontalface_default.xml";
// OpenCV's other frontal cascade, trained apart: its agreement confirms a face the
// first one found with few hits.
inline constexpr const char* CASCADE_CONFIRMACAO_FILE_NAME = "haarcascade_frontalface_alt2.xml";
// Beside it, OpenCV's profile-face cascade: covers also look for faces turned aside.
inline constexpr const char* CASCADE_PERFIL_FILE_NAME = "haarcascade_profileface.xml";
// Longest side of the picture the face search runs on: a face under 40 pixels
// there (2.5 % of the picture) is too small to steer a cover crop.
inline constexpr int LADO_DETECCAO_ROSTOS = 1600;
// Longest side of the decode on which a cover's faces are searched: a face keeps
// the detector's 40 pixels there down to 6 % of the photograph, where a cover
// thumbnail (320) would lose every face under an eighth of it. A 24-megapixel
// JPEG reaches it at its cheapest DCT scale.
inline constexpr int LADO_ROSTOS_CAPA = 640;
// Slack of every containment and bounds comparison of the framing.
inline constexpr double FRAME_TOLERANCE = 1e-9;
// The detector's box runs from the brows to the mouth: the whole head needs the
// forehead above it, the chin below it and some room at the sides, as shares of
// the box's own height and width.
inline constexpr double MARGEM_TESTA = 0.45;
inline constexpr double MARGEM_QUEIXO = 0.35;
inline constexpr double MARGEM_LADOS = 0.15;
// Share of a crop's size a head keeps from the crop's edges when the crop has room
// for it: a head that touches the frame looks cut even when it is not.
inline constexpr double RESPIRO_CABECA = 0.05;
// In a group every face at least this share of the largest one's width is kept
// whole; smaller ones are people far behind.
inline constexpr double FRACAO_DO_MAIOR_ROSTO = 0.25;

// One face, normalized to its image. Validated when built (Erro valor_invalido).
class FaceBox {
public:
    FaceBox(double x, double y, double width, double height, double confidence);

    // From a pixel box (x, y, width, height) of an image of the given size.
    static FaceBox from_pixels(const std::array<double, 4>& caixa,
                               std::pair<int, int> tamanho_imagem, double confidence);

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double confidence() const { return confidence_; }
    std::pair<double, double> center() const { return {x_ + width_ / 2, y_ + height_ / 2}; }

    bool operator==(const FaceBox&) const = default;

private:
    double x_, y_, width_, height_, confidence_;
};

// The part of a photograph a framing used, normalized. Validated when built.
class CropRect {
public:
    CropRect(double x, double y, double width, double height);

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }

    bool operator==(const CropRect&) const = default;

private:
    double x_, y_, width_, height_;
};

struct FrameResult {
    Imagem image;                     // exactly the target size; belongs to the receiver
    CropRect crop;                    // the part of the source that was used
    std::vector<FaceBox> face_boxes;  // every detected face, confident or not, as detected
    int faces_protected = 0;          // confident faces inside the crop's inset
    bool safe = true;                 // every confident face is protected
};

using FaceDetector = std::function<std::vector<FaceBox>(const Imagem&)>;

// The head around a face, normalized, held inside the photograph (a head the
// frame itself cuts is whole as far as the photograph goes).
Retangulo cabeca_de(const FaceBox& rosto);
// The faces a cover keeps whole: the confident ones at least FRACAO_DO_MAIOR_ROSTO
// of the widest confident one's width, in the order given.
std::vector<FaceBox> rostos_do_grupo(const std::vector<FaceBox>& rostos);
// The heads of rostos_do_grupo, in the same order.
std::vector<Retangulo> cabecas_do_grupo(const std::vector<FaceBox>& rostos);
// The smallest rectangle holding them all; empty (vazio()) for none.
Retangulo uniao(const std::vector<Retangulo>& retangulos);

// OpenCV's frontal-face cascade in the data folder found at build time, or the bare
// file name (resolved against the working folder) when it is not there.
std::string cascade_path();

// The faces in a decoded image, sorted by pixel box (x, then y, width, height), each
// with confidence 1.0. A picture larger than LADO_DETECCAO_ROSTOS is searched
// reduced. A face counts when the cascade's own evidence holds it up: many
// neighbouring hits, the second frontal cascade agreeing, or the size and place of
// a portrait's subject; a small find far from a larger confirmed face, and faces
// under FRACAO_DO_MAIOR_ROSTO of the widest, are left out. The picture is searched
// with a border repeated around it, so that a face the frame cuts gathers its hits.
// Erro valor_invalido for an empty image; Erro recurso_ausente when the cascade cannot
// be found or loaded. The cascades are read for this call.
std::vector<FaceBox> detect_faces(const Imagem& imagem);
// detect_faces with the classifiers kept in `classificadores` (none: read for this
// call).
std::vector<FaceBox> detectar_rostos(const Imagem& imagem, ClassificadoresRosto* classificadores);
// The faces of a photograph for a cover, searched as detect_faces searches on
// `imagem` reduced to `lado_maximo` when it is larger: frontal faces, else faces in
// profile turned either way. None when the frontal cascade is missing (the cover
// then crops as it would without faces). An input Erro for an empty image.
std::vector<FaceBox> rostos_para_capa(const Imagem& imagem, int lado_maximo = LADO_ROSTOS_CAPA,
                                      ClassificadoresRosto* classificadores = nullptr);

// The crop of ratio tamanho_alvo that fills the target, centred on
// `preferred_focus` (or the visual centre) and moved, when possible, so that every
// confident face keeps the safety inset; rendered bicubic at exactly tamanho_alvo.
// Erro valor_invalido for an empty image or a non-positive target size.
FrameResult frame_for_mask(const Imagem& imagem, std::pair<int, int> tamanho_alvo,
                           std::optional<std::pair<double, double>> preferred_focus = std::nullopt,
                           const FaceDetector& detector = detect_faces);

}  // namespace orvela
