#pragma once
// Killing the built program at a chosen system call: strace traces a whole run,
// the calls of its main thread that change the disk are listed, and a SIGKILL is
// injected at one of them in a run of its own.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/apoio/processo.hpp"

#ifdef ORVELA_EXE

namespace orvela::teste::morte {

namespace fs = std::filesystem;

// One system call of the traced program's main thread: its name and how many
// calls of that name the thread had made by then (strace's "when=").
struct Chamada {
    std::string nome;
    int ordem = 0;
};

inline int rodar(const std::string& comando) {
    const int bruto = std::system(comando.c_str());
    if (WIFEXITED(bruto)) return WEXITSTATUS(bruto);
    return -1;
}

inline bool strace_disponivel(const fs::path& pasta) {
    return rodar("strace -f -qq -o " + citado(pasta / "teste.strace") + " true >/dev/null 2>&1") ==
           0;
}

inline std::string programa(const std::string& argumentos) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + citado(ORVELA_EXE) + " " +
           argumentos + " </dev/null >/dev/null 2>&1";
}

// The command that runs `comando` (one of programa()) killed at `chamada`.
inline std::string morto_em(const Chamada& chamada, const std::string& comando) {
    return "strace -f -qq -o /dev/null -e trace=" + chamada.nome + " -e inject=" + chamada.nome +
           ":signal=SIGKILL:when=" + std::to_string(chamada.ordem) + " " + comando;
}

// Calls that change what is on disk (or end the process). Between two of them
// every call sees the same files, so one kill stands for the whole stretch.
inline bool muda_o_disco(const std::string& nome) {
    static const std::vector<std::string> nomes{
        "open",      "openat",  "creat",     "write",     "pwrite64",  "writev",
        "mkdir",     "mkdirat", "link",      "linkat",    "rename",    "renameat",
        "renameat2", "unlink",  "unlinkat",  "rmdir",     "fsync",     "fdatasync",
        "close",     "flock",   "ftruncate", "fallocate", "exit_group"};
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// Where the listing of calls begins: after a write that carries `texto` (what the
// program prints at some moment), or at the first call of any kind whose line
// names `texto` (a path).
enum class Inicio { depois_da_escrita, na_chamada };

// The main thread's calls from `marca` on, each numbered as strace counts them:
// every call that changes the disk and the first of each stretch of calls
// between them. Calls whose number some other thread also reaches are left out,
// since the kill could land there instead.
inline std::vector<Chamada> chamadas_do_rastro(const fs::path& rastro, const std::string& marca,
                                               Inicio inicio = Inicio::depois_da_escrita) {
    std::ifstream f(rastro);
    const std::regex linha_re(R"(^(\d+)\s+([a-z_0-9]+)\()");
    std::string linha;
    std::string principal;
    std::map<std::string, std::map<std::string, int>> contagem;  // thread → name → calls
    std::vector<Chamada> depois_da_marca;
    bool na_marca = false;
    while (std::getline(f, linha)) {
        std::smatch m;
        if (!std::regex_search(linha, m, linha_re)) continue;  // resumed calls, signals, exits
        const std::string tid = m[1], nome = m[2];
        if (principal.empty()) principal = tid;
        const int ordem = ++contagem[tid][nome];
        if (tid != principal) continue;
        if (!na_marca && inicio == Inicio::na_chamada && linha.find(marca) != std::string::npos)
            na_marca = true;
        if (na_marca && nome != "futex" &&
            (muda_o_disco(nome) || depois_da_marca.empty() ||
             muda_o_disco(depois_da_marca.back().nome)))
            depois_da_marca.push_back({nome, ordem});
        if (inicio == Inicio::depois_da_escrita && nome == "write" &&
            linha.find(marca) != std::string::npos)
            na_marca = true;
    }
    std::vector<Chamada> chamadas;
    for (const Chamada& c : depois_da_marca) {
        bool unica = true;
        for (const auto& [tid, nomes] : contagem)
            if (tid != principal && nomes.count(c.nome) && nomes.at(c.nome) >= c.ordem)
                unica = false;
        if (unica) chamadas.push_back(c);
    }
    return chamadas;
}

// `n` of `chamadas`, evenly spaced from the first to the last.
inline std::vector<Chamada> espalhadas(const std::vector<Chamada>& chamadas, std::size_t n) {
    if (chamadas.size() <= n) return chamadas;
    std::vector<Chamada> escolhidas;
    for (std::size_t i = 0; i < n; ++i)
        escolhidas.push_back(chamadas[i * (chamadas.size() - 1) / (n - 1)]);
    return escolhidas;
}

}  // namespace orvela::teste::morte

#endif  // ORVELA_EXE
