#pragma once
// Face-protected framing: crops a photograph to fill a target size without cutting
// a confidently detected face (each keeps an 8 % margin inside the crop whenever
// some crop position allows it), and local face detection with OpenCV's frontal-face
// Haar cascade (and, for covers, its profile-face one). Coordinates are normalized to the
// photograph (0..1, origin top left).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"

namespace orvela {

// Margin a protected face keeps from each crop edge, as a fraction of the crop's
// own width (horizontally) or height (vertically).
inline constexpr double SAFE_INSET = 0.08;
// Only faces at least this confident steer or judge a crop.
inline constexpr double MIN_FACE_CONFIDENCE = 0.7;
inline constexpr const char* CASCADE_FILE_NAME = "haarcascade_frontalface_default.xml";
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

// OpenCV's frontal-face cascade in the data folder found at build time, or the bare
// file name (resolved against the working folder) when it is not there.
std::string cascade_path();

// The faces in a decoded image, sorted by pixel box (x, then y, width, height), each
// with confidence 1.0. Erro valor_invalido for an empty image; Erro recurso_ausente when the
// cascade cannot be found or loaded. The cascade is loaded once per process and shared by every
// thread; a picture larger than LADO_DETECCAO_ROSTOS is searched reduced.
std::vector<FaceBox> detect_faces(const Imagem& imagem);
// The faces of a photograph for a cover, searched on `imagem` reduced to
// `lado_maximo` when it is larger: frontal faces, else faces in profile turned
// either way; detections far weaker than the strongest are left out. Each has
// confidence 1.0, sorted as detect_faces sorts. None when the frontal cascade is
// missing (the cover then crops as it would without faces). An input Erro for an
// empty image.
std::vector<FaceBox> rostos_para_capa(const Imagem& imagem, int lado_maximo = LADO_ROSTOS_CAPA);

// The crop of ratio tamanho_alvo that fills the target, centred on
// `preferred_focus` (or the visual centre) and moved, when possible, so that every
// confident face keeps the safety inset; rendered bicubic at exactly tamanho_alvo.
// Erro valor_invalido for an empty image or a non-positive target size.
FrameResult frame_for_mask(const Imagem& imagem, std::pair<int, int> tamanho_alvo,
                           std::optional<std::pair<double, double>> preferred_focus = std::nullopt,
                           const FaceDetector& detector = detect_faces);

}  // namespace orvela
