#include "orvela/base/paralelo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvela {
namespace {

// Fixes the pool's size for one test.
struct Trabalhadores {
    explicit Trabalhadores(int n) { definir_trabalhadores(n); }
    ~Trabalhadores() { definir_trabalhadores(0); }
};

TEST(EmOrdem, EntregaNaOrdemNaThreadQueChamaQualquerQueSejaOTamanhoDoPool) {
    for (int tamanho : {1, 2, 5}) {
        Trabalhadores t(tamanho);
        const auto chamadora = std::this_thread::get_id();
        std::vector<int> entregues;
        bool sempre_na_chamadora = true;
        // later indices finish first: the order must still hold
        em_ordem(
            40, [](int i) { return std::to_string(i * i); },
            [&](int i, std::string s) {
                sempre_na_chamadora = sempre_na_chamadora && std::this_thread::get_id() == chamadora;
                EXPECT_EQ(s, std::to_string(i * i));
                entregues.push_back(i);
                return true;
            });
        std::vector<int> esperado(40);
        for (int i = 0; i < 40; ++i) esperado[i] = i;
        EXPECT_EQ(entregues, esperado) << tamanho;
        EXPECT_TRUE(sempre_na_chamadora);
    }
}

TEST(EmOrdem, ErroDoTrabalhoSaiNaSuaVezEParadaPelaEntrega) {
    Trabalhadores t(3);
    std::vector<int> entregues;
    EXPECT_THROW(em_ordem(
                     20,
                     [](int i) {
                         if (i == 7) throw std::runtime_error("sete");
                         return i;
                     },
                     [&](int i, int) {
                         entregues.push_back(i);
                         return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(entregues.size(), 7u);  // 0..6, then the error of 7

    // stopping (false) or raising from the delivery ends the pool; no thread is
    // left running and nothing after it is delivered
    std::atomic<int> feitos{0};
    entregues.clear();
    em_ordem(
        100, [&](int i) { return ++feitos, i; },
        [&](int i, int) {
            entregues.push_back(i);
            return i < 4;
        });
    EXPECT_EQ(entregues.size(), 5u);
    EXPECT_LE(feitos.load(), 5 + 2 * 3 + 3);  // the window bounds the work done ahead
    EXPECT_THROW(em_ordem(
                     100, [](int i) { return i; },
                     [](int i, int) -> bool {
                         if (i == 2) throw std::logic_error("parar");
                         return true;
                     }),
                 std::logic_error);
}

}  // namespace
}  // namespace orvela
