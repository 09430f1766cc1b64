#include "orvela/base/sistema/regra_de_publicacao.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// What arrives at the destination while the file is being written is met at the
// last moment: a FIFO or a folder put there is never replaced, even when replacing
// was asked; a file put there is replaced only when it was; the temporary goes in
// every refusal.
TEST(RegraDePublicacao, ODestinoEConferidoDeNovoNaHoraDePublicar) {
    struct Caso {
        const char* nome;
        void (*por_no_caminho)(const fs::path&);
        bool sobrescrever;
        std::optional<CodigoErro> esperado;  // nothing: published
    };
    const Caso casos[] = {
        {"FIFO", [](const fs::path& d) { ::mkfifo(d.c_str(), 0600); }, true,
         CodigoErro::destino_recusado},
        {"pasta", [](const fs::path& d) { fs::create_directory(d); }, true,
         CodigoErro::destino_recusado},
        {"arquivo sem pedir", [](const fs::path& d) { std::ofstream(d) << "de outro"; }, false,
         CodigoErro::destino_existe},
        {"arquivo pedindo", [](const fs::path& d) { std::ofstream(d) << "de outro"; }, true,
         std::nullopt},
        {"foto da sessão",
         [](const fs::path& d) { fs::create_hard_link(d.parent_path() / "foto.jpg", d); }, true,
         CodigoErro::destino_recusado},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const teste::PastaTemporaria tmp;
        std::ofstream(tmp / "foto.jpg") << "pixels";
        const fs::path destino = tmp / "saida.json";
        const RegraDePublicacao regra{.sobrescrever = caso.sobrescrever,
                                      .intocaveis = {tmp / "foto.jpg"},
                                      .nome = "O projeto"};
        conferir_destino(destino, regra);  // nothing there yet
        {
            TemporarioIrmao temporario(destino, {}, false);
            temporario.gravar("novo");
            caso.por_no_caminho(destino);
            EXPECT_EQ(teste::codigo_do_erro([&] { publicar(temporario, regra); }), caso.esperado);
        }
        EXPECT_EQ(teste::conteudo_da_pasta(tmp.caminho()),
                  (std::vector<std::string>{"foto.jpg", "saida.json"}));
        if (!caso.esperado) {
            EXPECT_EQ(teste::ler_arquivo(destino), "novo");
        }
        EXPECT_EQ(teste::ler_arquivo(tmp / "foto.jpg"), "pixels");
    }
}

TEST(RegraDePublicacao, UmaPastaDeDestinoRecebeArquivos) {
    const teste::PastaTemporaria tmp;
    const RegraDePublicacao regra{.nome = "A pasta", .pasta = true};
    EXPECT_NO_THROW(conferir_destino(tmp / "nova", regra));
    EXPECT_NO_THROW(conferir_destino(tmp.caminho(), regra));
    std::ofstream(tmp / "arquivo") << "x";
    EXPECT_EQ(teste::codigo_do_erro([&] { conferir_destino(tmp / "arquivo", regra); }),
              CodigoErro::destino_recusado);
}

}  // namespace
}  // namespace orvela
