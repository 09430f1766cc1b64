// The built program killed at ten points of a run, from the moment it makes the
// first folder on the way to its destination to its end: an export into folders that do not exist
// yet, and a copy of the chosen originals. After each kill the destination is
// complete or untouched, and after the next run of the same command it is whole
// and nothing of the dead run is left anywhere on the way to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.hpp"
#include "tests/cli/injecao_de_morte.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using namespace orvela::teste::morte;
using orvela::teste::conteudo_da_pasta;

namespace {

constexpr std::size_t PONTOS = 10;

// Every name under `raiz`, with its path below it, sorted: folders, files, markers
// and temporaries alike.
std::vector<std::string> tudo_sob(const fs::path& raiz) {
    std::vector<std::string> nomes;
    std::error_code erro;
    if (!fs::exists(raiz, erro)) return nomes;
    for (fs::recursive_directory_iterator it(raiz, erro), fim; !erro && it != fim;
         it.increment(erro))
        nomes.push_back(fs::relative(it->path(), raiz).string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

struct Cenario {
    const char* nome;
    std::string comando;               // the run, as programa() gives it
    fs::path raiz;                     // where the destination and every folder made for it are
    std::vector<std::string> inteiro;  // tudo_sob(raiz) when the run went to its end
    // The destination as a dead run may leave it: complete or untouched.
    std::function<void()> conferir_destino;
};

void varrer(const fs::path& tmp, const Cenario& cenario) {
    SCOPED_TRACE(cenario.nome);
    const fs::path rastro = tmp / "rastro.strace";
    ASSERT_EQ(rodar("strace -f -qq -o " + citado(rastro) + " " + cenario.comando), 0);
    ASSERT_EQ(tudo_sob(cenario.raiz), cenario.inteiro);
    cenario.conferir_destino();
    // From the moment the first folder on the way is made.
    const auto chamadas = espalhadas(
        chamadas_do_rastro(rastro, "mkdir(\"" + cenario.raiz.string(), Inicio::na_chamada), PONTOS);
    ASSERT_EQ(chamadas.size(), PONTOS);
    for (const Chamada& c : chamadas) {
        SCOPED_TRACE(c.nome + " nº " + std::to_string(c.ordem));
        fs::remove_all(cenario.raiz);
        rodar(morto_em(c, cenario.comando));
        cenario.conferir_destino();
        // The next run completes the work and takes away what the dead one left.
        EXPECT_EQ(rodar(cenario.comando), 0);
        EXPECT_EQ(tudo_sob(cenario.raiz), cenario.inteiro);
    }
}

}  // namespace

TEST(VarreduraDeMortes, ExportacaoECopiaInteirasOuIntocadas) {
    PastaTemporaria tmp;
    if (!strace_disponivel(tmp.caminho())) GTEST_SKIP() << "strace indisponível ou sem ptrace";
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_0001.jpg", 300, 200, 1);
    escrever_jpeg(sessao / "IMG_0002.jpg", 200, 300, 2);
    escrever_jpeg(sessao / "IMG_0003.jpg", 240, 240, 3);
    std::ofstream(tmp / "escolhidas.txt") << "IMG_0001 IMG_0003\n";

    const fs::path saida = tmp / "saida";
    const fs::path pdf = saida / "cliente" / "album" / "album.pdf";
    std::size_t paginas = 0;  // those of the run that went to its end
    varrer(tmp.caminho(),
           {"exportação em pastas novas",
            programa(citado(sessao) + " -q leve --sem-capa --sobrescrever -o " + citado(pdf)),
            saida,
            {"cliente", "cliente/album", "cliente/album/album.pdf"},
            [&] {
                std::error_code erro;
                if (!fs::exists(pdf, erro)) return;
                if (paginas == 0) paginas = paginas_do_pdf(pdf).size();
                EXPECT_EQ(paginas_do_pdf(pdf).size(), paginas);
            }});

    const fs::path copias = tmp / "copias";
    const fs::path destino = copias / "entrega" / "ana";
    varrer(tmp.caminho(),
           {"cópia das escolhidas",
            programa(citado(sessao) + " --selecao " + citado(tmp / "escolhidas.txt") +
                     " --copiar-escolhidas " + citado(destino)),
            copias,
            {"entrega", "entrega/ana", "entrega/ana/IMG_0001.jpg", "entrega/ana/IMG_0003.jpg"},
            [&] {
                std::error_code erro;
                if (!fs::exists(destino, erro)) return;
                EXPECT_EQ(conteudo_da_pasta(destino),
                          (std::vector<std::string>{"IMG_0001.jpg", "IMG_0003.jpg"}));
                for (const char* nome : {"IMG_0001.jpg", "IMG_0003.jpg"})
                    EXPECT_EQ(ler(destino / nome), ler(sessao / nome));
            }});
}

#endif  // ORVELA_EXE
