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
#include "tests/cli/injecao_de_morte.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using orvela::teste::citado;
using orvela::teste::conteudo_da_pasta;
using orvela::teste::PastaTemporaria;
using namespace orvela::teste::morte;

namespace {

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
    // The photographs are ready when the layout phase opens (as strace writes it).
    const std::string marca = "Diagramando o PDF\\342\\200\\246";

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
        const std::vector<Chamada> chamadas = chamadas_do_rastro(rastro, marca);
        ASSERT_GT(chamadas.size(), 20u);
        if (!cenario.destino_antigo) fs::remove_all(pasta.parent_path());

        int deixaram_temporario = 0;
        for (const Chamada& c : chamadas) {
            SCOPED_TRACE(c.nome + " nº " + std::to_string(c.ordem));
            rodar(morto_em(c, programa(opcoes)));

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
            // Left behind by the dead run: at most its own named temporary and
            // the markers of the folders it made, which the next run removes.
            const auto deixado =
                fs::is_directory(pasta, erro) ? restos(pasta) : std::vector<std::string>{};
            int temporarios = 0;
            for (const std::string& nome : deixado) {
                if (nome.rfind(".album.pdf.", 0) == 0)
                    ++temporarios;
                else
                    EXPECT_EQ(nome.rfind(".orvela-pasta.", 0), 0u) << nome;
            }
            EXPECT_LE(temporarios, 1);
            if (temporarios > 0) ++deixaram_temporario;
            if (!deixado.empty()) {
                EXPECT_EQ(rodar(programa(opcoes + " --sobrescrever")), 0);
                EXPECT_TRUE(restos(pasta).empty()) << testing::PrintToString(restos(pasta));
                EXPECT_EQ(conteudo_da_pasta(pasta.parent_path()),
                          std::vector<std::string>{"album"});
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
