#pragma once
// Pieces of the photo listing and orientation, seen by the analysis and the tests.
#include "orvela/fotos/imagens.hpp"

namespace orvela {

// Natural sort key: alternating text pieces (lower-cased) and digit runs (as
// integers), always starting with a text piece.
using PedacoChave = std::variant<std::string, unsigned long long>;
std::vector<PedacoChave> chave_natural(const std::string& texto);
// The order of a photograph in its session: the natural key of its file's name
// without the extension, whatever folder it is in (a code that carries its
// sub-folder, "dia2/IMG_0001", still sorts as IMG_0001).
std::vector<PedacoChave> chave_de_ordem(const Foto& foto);

// The operations that make a picture upright for each EXIF orientation (2..8),
// applied in order; other values need none.
extern const std::map<int, std::vector<Transposicao>> TRANSPOSICOES;

}  // namespace orvela
