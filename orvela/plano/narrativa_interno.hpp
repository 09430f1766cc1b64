#pragma once
// Pieces of the narrative, seen by the composition and the tests.
#include "orvela/plano/narrativa.hpp"

namespace orvela {

// A uniform real in [0, total) from one 64-bit output of the generator:
// (x >> 11) * 2^-53 * total, i.e. the top 53 bits as a fraction of 1. Written out
// by hand so that a seed gives the same plan with every compiler and library.
double sorteio_uniforme(std::mt19937_64& gerador, double total);

// One weighted draw: u = sorteio_uniforme(gerador, sum of weights), then the first
// index whose cumulative weight exceeds u (the last index should rounding leave u
// at or beyond the final sum). Always consumes exactly one generator output.
std::size_t sorteio_ponderado(std::mt19937_64& gerador, const std::vector<double>& pesos);

// A middle beat of one, two or four photographs, labelled by its size: four are a
// dense sequence, two a balanced sequence, one an airy pause.
PhotoGroup grupo_do_meio(std::vector<std::string> ids);

// Sizes of the middle groups for `restantes` photographs: never leaves exactly three
// behind (three end in the fixed tail 1, 2) and never three groups of four in a row.
std::vector<int> tamanhos_do_meio(int restantes, std::mt19937_64& gerador);

// Fills one middle group of `tamanho` photographs whose first slot is output
// position `posicao`, taking the chosen photographs out of `pendentes` (kept in
// rank order). Returns the chosen ids in slot order.
std::vector<std::string> tomar_complementos_adjacentes(std::vector<FotoPendente>& pendentes,
                                                       int tamanho, int posicao);

}  // namespace orvela
