#include "orvela/base/sistema/cache_lru.hpp"

#include <gtest/gtest.h>

namespace orvela {
namespace {

TEST(CacheLru, OMenosUsadoSaiPrimeiroEOLimiteManda) {
    CacheLru<int> cache(10);
    cache.guardar("a", 1, 4);
    cache.guardar("b", 2, 4);
    EXPECT_EQ(cache.buscar("a"), 1);  // a is now the newest
    cache.guardar("c", 3, 4);         // b leaves, not a
    EXPECT_EQ(cache.buscar("b"), std::nullopt);
    EXPECT_EQ(cache.buscar("a"), 1);
    EXPECT_EQ(cache.buscar("c"), 3);

    cache.guardar("d", 4, 11);  // larger than the limit: not kept, nobody leaves for it
    EXPECT_EQ(cache.buscar("d"), std::nullopt);
    EXPECT_EQ(cache.estatisticas().entradas, 2u);

    // a value the caller does not accept is no hit and refreshes nothing
    const auto antes = cache.estatisticas().acertos;
    EXPECT_EQ(cache.buscar("a", [](int v) { return v > 1; }), std::nullopt);
    EXPECT_EQ(cache.estatisticas().acertos, antes);

    cache.guardar("a", 5, 2);  // replaced: its bytes counted once
    EXPECT_EQ(cache.estatisticas().bytes, 6u);
    cache.limitar(4);  // c is the least recently used now
    EXPECT_EQ(cache.buscar("c"), std::nullopt);
    EXPECT_EQ(cache.buscar("a"), 5);
    cache.limitar(0);
    EXPECT_EQ(cache.estatisticas().entradas, 0u);
    EXPECT_EQ(cache.estatisticas().guardados, 5u);
}

}  // namespace
}  // namespace orvela
