#pragma once
// The pool for photograph work (analysis, export preparation): as many threads
// as the processors this process may use (its affinity mask and its cgroup's CPU
// quota), capped, each taking the next photograph in order, and
// the results handed back to the calling thread in index order, so reports,
// failures and results come out exactly as in a single-threaded run.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvela {

// Every thread holds one photograph's pixels at a time; more threads than this
// would only raise the peak memory on large machines without a real gain.
inline constexpr int MAX_TRABALHADORES = 6;

// Threads of the pool: the processors the process may use (the affinity mask,
// lowered to the cgroup's CPU quota rounded up), at most MAX_TRABALHADORES, or the
// count fixed by definir_trabalhadores. A thread more than the quota allows only
// waits for its turn, holding a photograph's pixels meanwhile.
int trabalhadores();
// Fixes the pool's thread count for the whole process (1 runs everything on the
// calling thread); 0 goes back to the processor count.
void definir_trabalhadores(int quantos);

// Runs fazer(i) for every i in [0, n) on the pool and calls entregar(i, result) on
// the calling thread in index order; entregar returns false to stop (nothing
// after i is delivered). An exception of fazer(i) is raised at i's turn, after
// everything before it was delivered; one of entregar stops the rest. Either
// way the threads still running finish their photograph and are joined before
// the exception leaves. At most `janela` results (2 × threads when 0) wait to be
// delivered: small results may take a wider window, so that one slow item does
// not hold the other threads back.
template <class Fazer, class Entregar>
void em_ordem(int n, Fazer&& fazer, Entregar&& entregar, int janela = 0) {
    using T = std::invoke_result_t<Fazer&, int>;
    if (n <= 0) return;
    const int quantos = std::clamp(trabalhadores(), 1, n);
    if (quantos == 1) {
        for (int i = 0; i < n; ++i)
            if (!entregar(i, fazer(i))) return;
        return;
    }
    using Saida = std::variant<T, std::exception_ptr>;
    if (janela <= 0) janela = 2 * quantos;
    std::mutex guarda;
    std::condition_variable pronto, livre;
    std::vector<std::optional<Saida>> saidas(static_cast<std::size_t>(n));
    int proxima = 0, entregues = 0;
    bool parar = false;

    const auto trabalhar = [&] {
        for (;;) {
            int i;
            {
                std::unique_lock trava(guarda);
                livre.wait(trava,
                           [&] { return parar || proxima >= n || proxima < entregues + janela; });
                if (parar || proxima >= n) return;
                i = proxima++;
            }
            std::optional<Saida> saida;
            try {
                saida.emplace(std::in_place_index<0>, fazer(i));
            } catch (...) {
                saida.emplace(std::in_place_index<1>, std::current_exception());
            }
            {
                std::lock_guard trava(guarda);
                saidas[static_cast<std::size_t>(i)] = std::move(saida);
            }
            pronto.notify_all();
        }
    };

    std::vector<std::thread> threads;
    std::exception_ptr erro;
    try {
        threads.reserve(static_cast<std::size_t>(quantos));
        for (int t = 0; t < quantos; ++t) threads.emplace_back(trabalhar);
    } catch (...) {
        if (threads.empty()) erro = std::current_exception();  // not even one thread
    }
    if (!erro) {
        try {
            for (int i = 0; i < n; ++i) {
                std::optional<Saida> saida;
                {
                    std::unique_lock trava(guarda);
                    pronto.wait(trava,
                                [&] { return saidas[static_cast<std::size_t>(i)].has_value(); });
                    saida = std::move(saidas[static_cast<std::size_t>(i)]);
                    saidas[static_cast<std::size_t>(i)].reset();
                    entregues = i + 1;
                }
                livre.notify_all();
                if (saida->index() == 1) std::rethrow_exception(std::get<1>(*saida));
                if (!entregar(i, std::move(std::get<0>(*saida)))) break;
            }
        } catch (...) {
            erro = std::current_exception();
        }
    }
    {
        std::lock_guard trava(guarda);
        parar = true;
    }
    livre.notify_all();
    for (std::thread& t : threads) t.join();
    if (erro) std::rethrow_exception(erro);
}

}  // namespace orvela
