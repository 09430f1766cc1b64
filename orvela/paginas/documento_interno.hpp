#pragma once
// Pieces of the editorial document, seen by its tests.
#include "orvela/paginas/documento.hpp"

namespace orvela {

// The asset for one photo id from whatever source was given.
RenderAsset criar_render_asset(const std::string& photo_id, const OrigemAsset& source);

// A normalised rectangle in the points of a page.
Retangulo em_pontos(const Rect& r, TamanhoPagina pagina);

// Upper case for the Latin letters the cover texts use (accents included).
std::string maiusculas(const std::string& texto);

}  // namespace orvela
