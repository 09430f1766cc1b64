// The built program killed at every system call of a publication, one run per
// call: from the moment the photographs are ready to the end of the process, a
// SIGKILL injected by strace at each call of the main thread in turn (one call
// stands for each stretch of calls that leave the disk as it is). After any
// kill the destination is the old file or a complete new one, and what the dead
// run left behind in the folder is gone after the next run there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using orvela::teste::citado;
using orvela::teste::conteudo_da_pasta;
using orvela::teste::PastaTemporaria;

namespace {

// One system call of the traced program's main thread: its name and how many
// calls of that name the thread had made by then (strace's "when=").
struct Chamada {
    std::string nome;
    int ordem = 0;
};

int rodar(const std::string& comando) {
    const int bruto = std::system(comando.c_str());
    if (WIFEXITED(bruto)) return WEXITSTATUS(bruto);
    return -1;
}

bool strace_disponivel(const fs::path& pasta) {
    return rodar("strace -f -qq -o " + citado(pasta / "teste.strace") + " true >/dev/null 2>&1") ==
           0;
}

std::string programa(const std::string& argumentos) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + citado(ORVELA_EXE) + " " +
           argumentos + " </dev/null >/dev/null 2>&1";
}

// Calls that change what is on disk (or end the process). Between two of them
// every call sees the same files, so one kill stands for the whole stretch.
bool muda_o_disco(const std::string& nome) {
    static const std::vector<std::string> nomes{
        "open",      "openat",  "creat",     "write",     "pwrite64",  "writev",
        "mkdir",     "mkdirat", "link",      "linkat",    "rename",    "renameat",
        "renameat2", "unlink",  "unlinkat",  "rmdir",     "fsync",     "fdatasync",
        "close",     "flock",   "ftruncate", "fallocate", "exit_group"};
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// The main thread's calls after `marca` (a text its output carries when the
// photographs are ready), each numbered as strace counts them: every call that
// changes the disk and the first of each stretch of calls between them. Calls
// whose number some other thread also reaches are left out, since the kill could
// land there instead.
std::vector<Chamada> chamadas_da_publicacao(const fs::path& rastro, const std::string& marca) {
    std::ifstream f(rastro);
    const std::regex linha_re(R"(^(\d+)\s+([a-z_0-9]+)\()");
    std::string linha;
    std::string principal;
    std::map<std::string, std::map<std::string, int>> contagem;  // thread → name → calls
    std::vector<Chamada> depois_da_marca;
    bool na_publicacao = false;
    while (std::getline(f, linha)) {
        std::smatch m;
        if (!std::regex_search(linha, m, linha_re)) continue;  // resumed calls, signals, exits
        const std::string tid = m[1], nome = m[2];
        if (principal.empty()) principal = tid;
        const int ordem = ++contagem[tid][nome];
        if (tid != principal) continue;
        if (na_publicacao && nome != "futex" &&
            (muda_o_disco(nome) || depois_da_marca.empty() ||
             muda_o_disco(depois_da_marca.back().nome)))
            depois_da_marca.push_back({nome, ordem});
        if (nome == "write" && linha.find(marca) != std::string::npos) na_publicacao = true;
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

// Names in the folder other than the PDF.
std::vector<std::string> restos(const fs::path& pasta) {
    std::vector<std::string> outros;
    for (const auto& nome : conteudo_da_pasta(pasta))
        if (nome != "album.pdf") outros.push_back(nome);
    return outros;
}

struct Cenario {
    const char* nome;
    bool destino_antigo;  // an earlier PDF is there and is replaced (--sobrescrever)
};

}  // namespace

TEST(MorteNaPublicacao, NenhumTemporarioSobreviveAUmKillEmQualquerChamada) {
    PastaTemporaria tmp;
    if (!strace_disponivel(tmp.caminho())) GTEST_SKIP() << "strace indisponível ou sem ptrace";
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_0001.jpg", 300, 200, 1);
    const std::string marca = "Preparando fotos\\342\\200\\246 1 de 1";  // as strace writes it

    for (const Cenario cenario : {Cenario{"substitui", true}, Cenario{"pasta nova", false}}) {
        SCOPED_TRACE(cenario.nome);
        const fs::path pasta = tmp / (cenario.destino_antigo ? "saida" : "nova") / "album";
        const fs::path destino = pasta / "album.pdf";
        const std::string opcoes = citado(sessao) + " -q leve --sem-capa -o " + citado(destino) +
                                   (cenario.destino_antigo ? " --sobrescrever" : "");
        std::string antigo;
        if (cenario.destino_antigo) {
            ASSERT_EQ(rodar(programa(opcoes)), 0);
            antigo = ler(destino);
        }
        const fs::path rastro = tmp / "rastro.strace";
        ASSERT_EQ(rodar("strace -f -qq -o " + citado(rastro) + " " + programa(opcoes)), 0);
        const std::vector<Chamada> chamadas = chamadas_da_publicacao(rastro, marca);
        ASSERT_GT(chamadas.size(), 20u);
        if (!cenario.destino_antigo) fs::remove_all(pasta.parent_path());

        int deixaram_temporario = 0;
        for (const Chamada& c : chamadas) {
            SCOPED_TRACE(c.nome + " nº " + std::to_string(c.ordem));
            const std::string injecao = "strace -f -qq -o /dev/null -e trace=" + c.nome +
                                        " -e inject=" + c.nome +
                                        ":signal=SIGKILL:when=" + std::to_string(c.ordem) + " ";
            rodar(injecao + programa(opcoes));

            // The destination: the old file untouched, or a complete new one.
            std::error_code erro;
            if (fs::exists(destino, erro)) {
                const std::string agora = ler(destino);
                if (agora != antigo) {
                    EXPECT_EQ(paginas_do_pdf(destino).size(), 2u);  // the page and the note's
                }
                antigo = agora;
            } else {
                EXPECT_FALSE(cenario.destino_antigo);
            }
            // Left behind by the dead run: at most its own named temporary, which
            // the next run in that folder removes.
            const auto deixado =
                fs::is_directory(pasta, erro) ? restos(pasta) : std::vector<std::string>{};
            if (!deixado.empty()) {
                ++deixaram_temporario;
                EXPECT_EQ(deixado.size(), 1u);
                EXPECT_EQ(deixado.front().rfind(".album.pdf.", 0), 0u) << deixado.front();
                EXPECT_EQ(rodar(programa(opcoes + " --sobrescrever")), 0);
                EXPECT_TRUE(restos(pasta).empty()) << testing::PrintToString(restos(pasta));
                if (cenario.destino_antigo) antigo = ler(destino);
            }
            // Each run of the new-folder case starts without the folder, as the traced one did.
            if (!cenario.destino_antigo) fs::remove_all(pasta.parent_path());
        }
        // Replacing a file with an anonymous temporary takes a name for a moment
        // before the rename: that window was hit and cleaned up.
        if (cenario.destino_antigo) {
            EXPECT_GE(deixaram_temporario, 1);
        }
    }
}

#endif  // ORVELA_EXE
