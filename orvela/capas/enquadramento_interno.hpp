#pragma once
// Pieces of the framing, seen by its tests.
#include "orvela/capas/enquadramento.hpp"

namespace orvela {

// The faces in a decoded image, sorted by pixel box (x, then y, width, height), each
// with confidence 1.0. ErroEntrada for an empty image; ErroExecucao when the cascade
// cannot be found or loaded. The classifier is loaded anew on every call.
std::vector<FaceBox> detect_faces(const Imagem& imagem);
// detect_faces with the cascade file given.
std::vector<FaceBox> detectar_rostos(const Imagem& imagem, const std::string& caminho_cascade);

// The 24 × 24 grid cell of strongest local contrast (ties to the centre), as a
// normalized point at the cell's centre.
std::pair<double, double> centro_visual(const Imagem& imagem);

}  // namespace orvela
