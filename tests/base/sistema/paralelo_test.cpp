#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/sistema/paralelo_interno.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "tests/apoio/apoio.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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
                sempre_na_chamadora =
                    sempre_na_chamadora && std::this_thread::get_id() == chamadora;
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

TEST(EmOrdem, JanelaLargaNaoPrendeOsOutrosAtrasDeUmLento) {
    // Item 0 waits for the last one: only a window spanning every item lets the
    // other thread get there (the default window would leave 0 to its deadline).
    Trabalhadores t(2);
    std::mutex m;
    std::condition_variable cv;
    bool ultimo = false;
    std::vector<int> entregues;
    em_ordem(
        8,
        [&](int i) {
            std::unique_lock trava(m);
            if (i == 7) {
                ultimo = true;
                cv.notify_all();
            }
            if (i == 0) cv.wait_for(trava, std::chrono::seconds(30), [&] { return ultimo; });
            return ultimo || i != 0;
        },
        [&](int i, bool chegou) {
            EXPECT_TRUE(chegou) << i;
            entregues.push_back(i);
            return true;
        },
        8);
    EXPECT_EQ(entregues.size(), 8u);
}

// A cgroup tree written under a temporary folder: each file with its text.
void escrever(const std::filesystem::path& caminho, const std::string& texto) {
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream(caminho) << texto;
}

TEST(Trabalhadores, ContaACotaDoCgroupV2EmProcessadoresAMenorNoCaminho) {
    teste::PastaTemporaria raiz;
    escrever(raiz / "cpu.max", "max 100000\n");
    escrever(raiz / "sessao/cpu.max", "300000 100000\n");
    escrever(raiz / "sessao/mesa/cpu.max", "150000 100000\n");
    EXPECT_EQ(cota_de_cpu(raiz.caminho(), "0::/sessao/mesa\n"), 1.5);
    // a parent tighter than the group itself holds
    escrever(raiz / "sessao/cpu.max", "100000 100000\n");
    EXPECT_EQ(cota_de_cpu(raiz.caminho(), "0::/sessao/mesa\n"), 1.0);
    // no limit anywhere
    teste::PastaTemporaria livre;
    escrever(livre / "cpu.max", "max 100000\n");
    EXPECT_EQ(cota_de_cpu(livre.caminho(), "0::/\n"), std::nullopt);
    // inside a container the group's own path is not mounted: its root is the group
    teste::PastaTemporaria container;
    escrever(container / "cpu.max", "200000 100000\n");
    EXPECT_EQ(cota_de_cpu(container.caminho(), "0::/docker/abc\n"), 2.0);
}

TEST(Trabalhadores, ContaACotaDoCgroupV1EIgnoraOsOutrosControladores) {
    teste::PastaTemporaria raiz;
    escrever(raiz / "cpu,cpuacct/tarefas/cpu.cfs_quota_us", "250000\n");
    escrever(raiz / "cpu,cpuacct/tarefas/cpu.cfs_period_us", "100000\n");
    escrever(raiz / "memory/tarefas/cpu.max", "100000 100000\n");
    const std::string proc = "9:memory:/tarefas\n4:cpu,cpuacct:/tarefas\n0::/\n";
    EXPECT_EQ(cota_de_cpu(raiz.caminho(), proc), 2.5);
    escrever(raiz / "cpu,cpuacct/tarefas/cpu.cfs_quota_us", "-1\n");
    EXPECT_EQ(cota_de_cpu(raiz.caminho(), proc), std::nullopt);
    EXPECT_EQ(cota_de_cpu(raiz.caminho(), "lixo\n"), std::nullopt);
}

TEST(Trabalhadores, NuncaPassaDosProcessadoresPermitidosNemDoTeto) {
    const auto permitidos = processadores_permitidos();
    ASSERT_TRUE(permitidos.has_value());  // Linux always tells the affinity mask
    EXPECT_GE(*permitidos, 1);
    EXPECT_EQ(trabalhadores(), std::min(*permitidos, MAX_TRABALHADORES));
}

}  // namespace
}  // namespace orvela
