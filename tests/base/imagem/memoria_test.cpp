#include "orvela/base/imagem/memoria.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace orvela {
namespace {

using namespace std::chrono_literals;

TEST(OrcamentoImagens, EsperaPeloQueOutrasThreadsSeguramENuncaPorSiMesma) {
    const std::size_t metade = ORCAMENTO_IMAGENS / 2 + 1;
    // a thread that holds a reservation and asks again must not wait for itself
    auto mesma = std::async(std::launch::async, [&] {
        ReservaMemoria a = reservar_memoria(metade);
        ReservaMemoria b = reservar_memoria(metade);
        return a.bytes() + b.bytes();
    });
    ASSERT_EQ(mesma.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(mesma.get(), 2 * metade);
    EXPECT_EQ(memoria_reservada(), 0u);

    ReservaMemoria primeira = reservar_memoria(metade);
    EXPECT_EQ(memoria_reservada(), metade);
    // another thread that does not fit waits until the first is released
    std::atomic<bool> passou{false};
    std::thread outra([&] {
        ReservaMemoria r = reservar_memoria(metade);
        passou = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(passou.load());
    primeira.liberar();
    outra.join();
    EXPECT_TRUE(passou.load());
    EXPECT_EQ(memoria_reservada(), 0u);

    // larger than the whole budget: goes through alone
    EXPECT_EQ(reservar_memoria(3 * ORCAMENTO_IMAGENS).bytes(), 3 * ORCAMENTO_IMAGENS);
    EXPECT_EQ(memoria_reservada(), 0u);
}

}  // namespace
}  // namespace orvela
