/*
 * Checks that caracteres_utf8 cuts text into one piece per code point and gives each byte of a
 * malformed sequence a piece of its own.
 */
#include "orvela/base/texto/texto.hpp"

#include <gtest/gtest.h>

namespace orvela {
namespace {

TEST(Texto, CaracteresUtf8UmPedacoPorPontoSemPerderBytes) {
    struct Caso {
        std::string texto;
        std::vector<std::string> pedacos;
    };
    // The last case stops mid-character: E2 announces three bytes but only 82 follows, so both
    // stand alone.
    const std::vector<Caso> casos = {
        {"", {}},
        {"Léo", {"L", "é", "o"}},
        {"a€𝄞", {"a", "€", "𝄞"}},
        // a stray continuation byte and an overlong form are pieces of their own
        {"a\x80z", {"a", "\x80", "z"}},
        {"\xC0\xAF", {"\xC0", "\xAF"}},
        {"fim\xE2\x82", {"f", "i", "m", "\xE2", "\x82"}},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> obtidos;
        std::string juntos;
        for (std::string_view p : caracteres_utf8(c.texto)) {
            obtidos.emplace_back(p);
            juntos += p;
        }
        EXPECT_EQ(obtidos, c.pedacos) << c.texto;
        // Pieces joined again must equal the input, invalid bytes included.
        EXPECT_EQ(juntos, c.texto);
    }
}

}  // namespace
}  // namespace orvela
