// Where the built program is told to write, as a careless or hostile user would
// point it: over one of the session's own photographs, over a file it did not make,
// a link, a FIFO, a device, a folder; through a link that points nowhere, a name
// too long, a ".." after a folder that does not exist. Each is refused before any
// photograph is read, naming the path, and what was there is left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using orvela::teste::conteudo_da_pasta;

namespace {

fs::path sessao_de(const fs::path& tmp) {
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_0014.JPG", 300, 200, 1);
    escrever_jpeg(sessao / "IMG_0015.JPG", 200, 300, 2);
    fs::copy_file(raw_de_exemplo(), sessao / "IMG_0015.NEF");
    return sessao;
}

// What a destination is, so that it can be told unchanged afterwards.
std::string retrato(const fs::path& caminho) {
    std::error_code erro;
    const auto estado = fs::symlink_status(caminho, erro);
    if (erro || !fs::exists(estado)) return "ausente";
    if (fs::is_symlink(estado)) return "link para " + fs::read_symlink(caminho).string();
    if (fs::is_regular_file(estado)) return "arquivo: " + ler(caminho);
    if (fs::is_directory(estado)) return "pasta";
    return "especial";
}

struct Caso {
    const char* nome;
    // Builds the hostile destination under `tmp` and returns it.
    std::function<fs::path(const fs::path& tmp, const fs::path& sessao)> preparar;
    const char* mensagem;  // a part of the error line
};

}  // namespace

// --salvar-projeto over what the program did not make: refused, with and without
// --sobrescrever when the rule never allows it, before the analysis.
TEST(Destinos, ProjetoNuncaSobreOQueOProgramaNaoFez) {
    const std::vector<Caso> casos{
        {"uma foto da sessão", [](auto&, auto& s) { return s / "IMG_0014.JPG"; },
         "é uma das fotos da sessão"},
        {"o RAW gêmeo de uma foto", [](auto&, auto& s) { return s / "IMG_0015.NEF"; },
         "é uma das fotos da sessão"},
        {"um link para uma foto",
         [](auto& t, auto& s) {
             fs::create_symlink(s / "IMG_0014.JPG", t / "foto.json");
             return t / "foto.json";
         },
         "é um link para IMG_0014.JPG, uma das fotos da sessão"},
        {"uma pasta",
         [](auto& t, auto&) {
             fs::create_directories(t / "pasta.json");
             return t / "pasta.json";
         },
         "O destino é uma pasta"},
        {"um FIFO",
         [](auto& t, auto&) {
             ::mkfifo((t / "fila.json").c_str(), 0600);
             return t / "fila.json";
         },
         "O destino é um FIFO (pipe nomeado)"},
        {"um link para um dispositivo",
         [](auto& t, auto&) {
             fs::create_symlink("/dev/null", t / "nulo.json");
             return t / "nulo.json";
         },
         "O destino é um link simbólico para um dispositivo"},
        {"um link que não aponta para nada",
         [](auto& t, auto&) {
             fs::create_symlink(t / "nada" / "x.json", t / "solto.json");
             return t / "solto.json";
         },
         "link simbólico que não aponta para nada"},
    };
    for (const bool sobrescrever : {false, true}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.nome) + (sobrescrever ? " com --sobrescrever" : ""));
            PastaTemporaria tmp;
            const fs::path sessao = sessao_de(tmp.caminho());
            const fs::path destino = caso.preparar(tmp.caminho(), sessao);
            const std::string antes = retrato(destino);
            const std::string foto = ler(sessao / "IMG_0014.JPG");
            const Processo p =
                rodar_orvela(citado(sessao) + " -q leve --sem-capa -o " + citado(tmp / "a.pdf") +
                                 " --salvar-projeto " + citado(destino) +
                                 (sobrescrever ? " --sobrescrever" : ""),
                             tmp.caminho());
            EXPECT_EQ(p.status, 1) << p.erro;
            EXPECT_NE(p.erro.find(caso.mensagem), std::string::npos) << p.erro;
            EXPECT_NE(p.erro.find(destino.string()), std::string::npos) << p.erro;
            EXPECT_EQ((p.saida + p.erro).find("Analisando"), std::string::npos)
                << "refused after reading";
            EXPECT_FALSE(fs::exists(tmp / "a.pdf"));
            EXPECT_EQ(retrato(destino), antes);
            EXPECT_EQ(ler(sessao / "IMG_0014.JPG"), foto);
            EXPECT_TRUE(temporarios_em(destino.parent_path()).empty());
        }
    }
}

// Any other existing file is replaced only when asked; a link to one is replaced
// by the new project, never written through.
TEST(Destinos, ArquivoExistenteSoComSobrescrever) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp.caminho());
    const fs::path alheio = tmp / "notas.txt";
    std::ofstream(alheio) << "notas do fotógrafo";
    fs::create_symlink(alheio, tmp / "projeto.json");
    const std::string base =
        citado(sessao) + " -q leve --sem-capa -o " + citado(tmp / "a.pdf") + " --salvar-projeto ";

    Processo p = rodar_orvela(base + citado(alheio), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("O projeto de destino já existe: " + alheio.string() +
                          ". Escolha outro caminho ou use --sobrescrever para substituí-lo."),
              std::string::npos)
        << p.erro;
    EXPECT_EQ(ler(alheio), "notas do fotógrafo");

    p = rodar_orvela(base + citado(tmp / "projeto.json") + " --sobrescrever", tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_FALSE(fs::is_symlink(tmp / "projeto.json"));
    EXPECT_NE(ler(tmp / "projeto.json").find("\"schema_version\""), std::string::npos);
    EXPECT_EQ(ler(alheio), "notas do fotógrafo");

    // The project and the PDF cannot be one file.
    p = rodar_orvela(citado(sessao) + " -o " + citado(tmp / "b.pdf") + " --salvar-projeto " +
                         citado(tmp / "b.pdf"),
                     tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.erro.find("o projeto e o PDF não podem ter o mesmo caminho"), std::string::npos);
}

// -o problems that used to surface only after the whole run: each is said before
// any photograph is read, and leaves no folder behind.
TEST(Destinos, SaidaImpossivelRecusadaAntesDaAnalise) {
    const std::vector<Caso> casos{
        {"link que não aponta para nada",
         [](auto& t, auto&) {
             fs::create_symlink(t / "sumiu" / "album.pdf", t / "album.pdf");
             return t / "album.pdf";
         },
         "link simbólico que não aponta para nada"},
        {"nome longo demais", [](auto& t, auto&) { return t / (std::string(300, 'a') + ".pdf"); },
         "o limite do sistema de arquivos"},
        {"\"..\" depois de uma pasta que não existe",
         [](auto& t, auto&) { return t / "nul" / ".." / "x.pdf"; },
         "volta com \"..\" de uma pasta que não existe"},
        {"parte do caminho que é um arquivo",
         [](auto&, auto& s) { return s / "IMG_0014.JPG" / "x.pdf"; },
         "Uma parte do caminho do destino não é uma pasta"},
        {"FIFO",
         [](auto& t, auto&) {
             ::mkfifo((t / "fila.pdf").c_str(), 0600);
             return t / "fila.pdf";
         },
         "O destino é um FIFO"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria tmp;
        const fs::path sessao = sessao_de(tmp.caminho());
        const fs::path area = tmp / "area";
        fs::create_directories(area);
        const fs::path destino = caso.preparar(area, sessao);
        const auto antes = conteudo_da_pasta(area);
        const Processo p = rodar_orvela(
            citado(sessao) + " -q leve --sem-capa --sobrescrever -o " + citado(destino),
            tmp.caminho());
        EXPECT_EQ(p.status, 1) << p.erro;
        EXPECT_NE(p.erro.find(caso.mensagem), std::string::npos) << p.erro;
        EXPECT_EQ((p.saida + p.erro).find("Analisando"), std::string::npos);
        EXPECT_EQ(conteudo_da_pasta(area), antes);
    }
}

// An empty path or list is no file: refused at once, nothing built or written.
TEST(Destinos, CaminhoVazioRecusado) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp.caminho());
    const auto antes = conteudo_da_pasta(sessao);
    for (const std::string opcao : {"--selecao", "--escolhas", "--salvar-projeto"}) {
        SCOPED_TRACE(opcao);
        const Processo p = rodar_orvela(citado(sessao) + " " + opcao + " ''", tmp.caminho());
        EXPECT_EQ(p.status, 2);
        EXPECT_NE(p.erro.find("opção " + opcao + ": o caminho não pode ser vazio"),
                  std::string::npos)
            << p.erro;
        EXPECT_EQ(conteudo_da_pasta(sessao), antes);
    }
}

#endif  // ORVELA_EXE
