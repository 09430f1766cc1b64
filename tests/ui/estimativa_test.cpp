// The time left of a step: known only after its first few items, from their pace,
// and started again with every new step.
#include <gtest/gtest.h>

#include "orvela/ui/estimativa.hpp"

namespace orvela::ui {
namespace {

TEST(Estimativa, SoDepoisDasPrimeirasFotosEPorEtapa) {
    EstimativaRestante e;
    EXPECT_FALSE(e.restante_ms());
    // One photograph every 600 ms from the first report on.
    e.relatar(1, 24, 0);
    e.relatar(2, 24, 600);
    e.relatar(3, 24, 1200);
    EXPECT_FALSE(e.restante_ms());  // two items, 1.2 s: too few to tell
    e.relatar(4, 24, 1800);
    ASSERT_TRUE(e.restante_ms());
    EXPECT_EQ(*e.restante_ms(), 20 * 600);
    // Many quick items are not enough either: the pace needs time.
    EstimativaRestante rapida;
    for (int i = 1; i <= 10; ++i) rapida.relatar(i, 100, i * 10);
    EXPECT_FALSE(rapida.restante_ms());

    // The next step (pages to draw) starts from nothing.
    e.relatar(0, 11, 2000);
    e.relatar(1, 11, 2100);
    EXPECT_FALSE(e.restante_ms());
    // The last item done leaves nothing to estimate.
    e.relatar(11, 11, 9000);
    EXPECT_FALSE(e.restante_ms());
    // Fewer done than before is a new step too, even with the same total.
    e.relatar(2, 11, 9100);
    EXPECT_FALSE(e.restante_ms());
}

TEST(Estimativa, Texto) {
    const struct {
        long long ms;
        const char* texto;
    } casos[] = {{0, "menos de 10 s restantes"},          {9'000, "menos de 10 s restantes"},
                 {9'001, "cerca de 10 s restantes"},      {31'000, "cerca de 35 s restantes"},
                 {55'000, "cerca de 55 s restantes"},     {56'000, "cerca de 1 min restante"},
                 {89'000, "cerca de 1 min restante"},     {150'000, "cerca de 3 min restantes"},
                 {3'600'000, "cerca de 60 min restantes"}};
    for (const auto& c : casos) EXPECT_EQ(texto_restante(c.ms), QString::fromUtf8(c.texto)) << c.ms;
}

}  // namespace
}  // namespace orvela::ui
