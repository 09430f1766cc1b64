#pragma once
// Pieces of the framing, seen by its tests.
#include "orvela/capas/enquadramento.hpp"

namespace orvela {

// detect_faces with the frontal cascade file given (its second opinion is looked
// for beside it); the picture is searched reduced to `lado_maximo` on its longest
// side (0: as it is).
std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho_cascade);
std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho_cascade,
                                      int lado_maximo,
                                      ClassificadoresRosto* classificadores = nullptr);

// One frontal find with the evidence the cascades give for it, in pixels of the
// searched picture (it may reach past the picture's edges).
struct IndicioRosto {
    PixelRect caixa;
    int vizinhos = 0;  // raw hits the cascade grouped into it
    // hits of the second frontal cascade where it agrees; absent when it does not
    std::optional<int> vizinhos_confirmacao;
};
// The finds of a picture of largura × altura that count as faces, strongest
// evidence first (see detect_faces).
std::vector<PixelRect> rostos_com_indicios(std::vector<IndicioRosto> indicios, int largura,
                                           int altura);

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
