#pragma once
// What a process ended at once must not leave behind. Every named temporary, every
// marker and every folder a run creates on its way to a destination is entered
// here while it lives; a front end that has to end the process without unwinding
// (a second Ctrl+C) calls limpar_para_sair() from its signal handler, which
// removes them with async-signal-safe calls only, newest first. A SIGKILL cannot
// be caught: what it leaves is recognised by the next run (arquivo_atomico.hpp).
#include <filesystem>

namespace orvela {

enum class TipoDeResto {
    arquivo,     // unlinked
    pasta,       // removed while empty
    pasta_rasa,  // its files unlinked, then removed (a temporary folder of copies)
};

// An entry of the registry, removed from it when destroyed (or by esquecer()).
class RestoRegistrado {
public:
    RestoRegistrado() = default;
    RestoRegistrado(const std::filesystem::path& caminho, TipoDeResto tipo);
    ~RestoRegistrado();
    RestoRegistrado(RestoRegistrado&& outro) noexcept;
    RestoRegistrado& operator=(RestoRegistrado&& outro) noexcept;
    RestoRegistrado(const RestoRegistrado&) = delete;
    RestoRegistrado& operator=(const RestoRegistrado&) = delete;

    // The thing is no leftover any more (published, or removed by its owner).
    void esquecer() noexcept;

private:
    int vaga_ = -1;
};

// Removes every registered leftover. Async-signal-safe; the registry is left
// empty. Paths longer than PATH_MAX are never registered (nothing could make them).
void limpar_para_sair() noexcept;

}  // namespace orvela
