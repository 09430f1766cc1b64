#include "orvela/base/sistema/arquivos.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/processo.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string mensagem_ao_ler(const fs::path& caminho) {
    try {
        ler_arquivo(caminho, caminho.filename().string());
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::arquivo_ilegivel);
        return e.what();
    }
    return "(leu)";
}

// A FIFO blocks an ordinary open forever and /dev/zero never ends; both are
// refused at once, like a folder. Each read runs in a child with a deadline.
TEST(LerArquivo, SoArquivosComunsSemEsperarNemLerSemFim) {
    teste::PastaTemporaria pasta;
    ASSERT_EQ(::mkfifo((pasta / "fila.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", pasta / "zero.jpg");
    fs::create_directory(pasta / "pasta.jpg");
    const struct {
        const char* nome;
        std::string mensagem;
    } casos[] = {
        {"fila.jpg", "fila.jpg: não é um arquivo comum"},
        {"zero.jpg", "zero.jpg: não é um arquivo comum"},
        {"pasta.jpg", "pasta.jpg: não é um arquivo comum"},
        {"ausente.jpg", "ausente.jpg: o arquivo não existe (foi apagado ou movido?)"},
    };
    for (const auto& caso : casos) {
        const auto desfecho =
            teste::com_prazo(10s, [&] { return mensagem_ao_ler(pasta / caso.nome); });
        EXPECT_TRUE(desfecho.terminou) << caso.nome;
        EXPECT_EQ(desfecho.texto, caso.mensagem) << caso.nome;
    }
    // The header-only size reader opens files the same way.
    const auto tamanho = teste::com_prazo(10s, [&] {
        try {
            ler_tamanho((pasta / "fila.jpg").string());
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::arquivo_ilegivel);
            return std::string(e.what());
        }
        return std::string("(leu)");
    });
    EXPECT_TRUE(tamanho.terminou);
    EXPECT_EQ(tamanho.texto, "fila.jpg: não é um arquivo comum");
}

TEST(LerArquivo, LimiteDeBytes) {
    teste::PastaTemporaria pasta;
    std::ofstream(pasta / "pequeno.bin") << "0123456789";
    EXPECT_EQ(ler_arquivo(pasta / "pequeno.bin", 10).size(), 10u);
    EXPECT_THROW(ler_arquivo(pasta / "pequeno.bin", 9), FalhaDeLeitura);

    // A sparse file past the cap is refused from its size, without reading it.
    const fs::path enorme = pasta / "enorme.jpg";
    std::ofstream(enorme).close();
    fs::resize_file(enorme, LIMITE_BYTES_ARQUIVO + 1);
    const auto desfecho = teste::com_prazo(10s, [&] { return mensagem_ao_ler(enorme); });
    EXPECT_TRUE(desfecho.terminou);
    EXPECT_EQ(desfecho.texto, "enorme.jpg: arquivo grande demais");
}

}  // namespace
}  // namespace orvela
