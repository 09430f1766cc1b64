#pragma once
// Pieces of the framing, seen by its tests.
#include "orvela/capas/enquadramento.hpp"

namespace orvela {

// detect_faces with the cascade file given; the picture is searched reduced to
// `lado_maximo` on its longest side (0: as it is).
std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho_cascade);
std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho_cascade,
                                      int lado_maximo);

// frame_for_mask without the picture: the crop, the faces and their safety, for
// callers that judge many framings and render only the one they keep.
FrameResult escolher_recorte(const Imagem& imagem, std::pair<int, int> tamanho_alvo,
                             std::optional<std::pair<double, double>> preferred_focus,
                             const FaceDetector& detector);

// The normalized crop of an image mapped bicubic onto exactly `alvo` pixels,
// fractional edges honoured.
Imagem renderizar_recorte(const Imagem& imagem, const CropRect& recorte, std::pair<int, int> alvo);

// The 24 × 24 grid cell of strongest local contrast (ties to the centre), as a
// normalized point at the cell's centre.
std::pair<double, double> centro_visual(const Imagem& imagem);

}  // namespace orvela
