#pragma once
// Pieces of the theme, seen by its tests.
#include "orvela/paginas/tema.hpp"

namespace orvela {

// Colour arithmetic used by the palettes.
Cor misturar(const Cor& a, const Cor& b, double t);
double luminancia_simples(const Cor& c);
double razao_de_contraste(const Cor& a, const Cor& b);  // WCAG contrast ratio
// The tone between background and text nearest the background that still reaches
// `minimo` contrast; Erro valor_invalido "A paleta não possui contraste suficiente." when
// the text itself does not.
Cor tom_com_contraste(const Cor& fundo, const Cor& texto, double minimo);
// The accent moved toward the text colour only as far as needed to reach `minimo`.
Cor acento_com_contraste(const Cor& fundo, const Cor& acento, const Cor& texto, double minimo);

}  // namespace orvela
