// The built program interrupted, killed and given hostile names, as a tester
// would: Ctrl+C cancels cleanly, a kill leaves nothing behind, a Latin-1 file
// name survives a saved project.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using namespace std::chrono_literals;
using orvela::teste::conteudo_da_pasta;
using orvela::teste::OrvelaRodando;
using orvela::teste::PastaTemporaria;

namespace {

// Enough photographs that a run lasts well past its first progress line.
fs::path sessao_de(const PastaTemporaria& tmp, int fotos) {
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    for (int i = 1; i <= fotos; ++i)
        escrever_jpeg(sessao / ("IMG_" + std::to_string(1000 + i) + ".jpg"), 1200, 800, i);
    return sessao;
}

bool suporta_anonimos(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

TEST(Interrupcao, SinaisCancelamSemDeixarNadaComStatus130) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 16);
    // Before the PDF is begun, and while its pages are laid out: the folders
    // made for -o by then go too.
    for (const auto& [sinal, momento] :
         {std::pair{SIGINT, "Preparando fotos"}, {SIGTERM, "Diagramando"}}) {
        const fs::path saida = tmp / ("saida" + std::to_string(sinal));
        OrvelaRodando orvela({sessao.string(), "-o", (saida / "sub" / "album.pdf").string()});
        ASSERT_TRUE(orvela.esperar_saida(momento, 60s)) << orvela.saida() << orvela.erro();
        orvela.sinalizar(sinal);
        EXPECT_EQ(orvela.esperar_fim(60s), 130) << orvela.erro();
        EXPECT_NE(orvela.erro().find("Operação cancelada."), std::string::npos) << orvela.erro();
        EXPECT_FALSE(fs::exists(saida)) << momento;
    }
}

// A copy of the chosen originals stops at Ctrl+C or SIGTERM, and two in a row end
// it at once: either way nothing new is left, not the destination nor the
// folders made for it nor the temporary copies. The same double Ctrl+C during an
// export takes its folders away too, and says so.
TEST(Interrupcao, CopiaEDuploCtrlCNaoDeixamNadaNovo) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    // Originals of 4 MB: the copy takes long enough to be stopped in the middle.
    std::string lista;
    const std::string bytes(4 << 20, 'x');
    for (int i = 1; i <= 24; ++i) {
        const std::string codigo = "IMG_" + std::to_string(1000 + i);
        std::ofstream(sessao / (codigo + ".CR2"), std::ios::binary) << bytes << i;
        lista += codigo + "\n";
    }
    std::ofstream(tmp / "lista.txt") << lista;
    for (const auto& [sinal, vezes] : {std::pair{SIGINT, 1}, {SIGTERM, 1}, {SIGINT, 2}}) {
        SCOPED_TRACE(std::to_string(sinal) + " × " + std::to_string(vezes));
        const fs::path destino = tmp / "entrega" / "ana";
        OrvelaRodando orvela({sessao.string(), "--selecao", (tmp / "lista.txt").string(),
                              "--copiar-escolhidas", destino.string()});
        ASSERT_TRUE(orvela.esperar_saida("Copiando os originais…", 60s)) << orvela.erro();
        for (int i = 0; i < vezes; ++i) orvela.sinalizar(sinal);
        EXPECT_EQ(orvela.esperar_fim(60s), 130) << orvela.erro();
        EXPECT_NE(orvela.erro().find("Operação cancelada."), std::string::npos) << orvela.erro();
        EXPECT_FALSE(fs::exists(tmp / "entrega"));
        EXPECT_EQ(conteudo_da_pasta(tmp.caminho()),
                  (std::vector<std::string>{"lista.txt", "sessao"}));
    }

    const fs::path sessao_pequena = sessao_de(tmp, 16);
    OrvelaRodando orvela(
        {sessao_pequena.string(), "-o", (tmp / "nova" / "sub" / "album.pdf").string()});
    ASSERT_TRUE(orvela.esperar_saida("Diagramando", 60s)) << orvela.erro();
    orvela.sinalizar(SIGINT);
    orvela.sinalizar(SIGINT);
    EXPECT_EQ(orvela.esperar_fim(60s), 130) << orvela.erro();
    EXPECT_NE(orvela.erro().find("Operação cancelada."), std::string::npos) << orvela.erro();
    EXPECT_FALSE(fs::exists(tmp / "nova"));
}

// An original far larger than the memory the copy keeps (a RAW of hundreds of MB)
// is streamed: the run stays small, and the copy is the original byte for byte.
TEST(Interrupcao, OriginalGrandeCopiadoEmPedacos) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    const fs::path raw = sessao / "IMG_0001.CR2";
    {
        std::ofstream f(raw, std::ios::binary);
        f << "cabecalho";
    }
    fs::resize_file(raw, std::uintmax_t{160} << 20);  // 160 MB, sparse
    std::ofstream(tmp / "lista.txt") << "IMG_0001";
    const auto p = teste::rodar_orvela(teste::citado(sessao) + " --selecao " +
                                           teste::citado(tmp / "lista.txt") +
                                           " --copiar-escolhidas " + teste::citado(tmp / "copias"),
                                       tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    rusage uso{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &uso), 0);
    EXPECT_LT(uso.ru_maxrss, 100 * 1024) << "KB no pico";  // the file alone is 160 MB
    EXPECT_EQ(fs::file_size(tmp / "copias" / "IMG_0001.CR2"), fs::file_size(raw));
    std::string inicio(9, '\0');
    std::ifstream(tmp / "copias" / "IMG_0001.CR2", std::ios::binary).read(inicio.data(), 9);
    EXPECT_EQ(inicio, "cabecalho");
}

// A reader that closes the pipe before the program is done (| head -1) never
// stops the export: the PDF is published and the status is 0.
TEST(Interrupcao, LeitorQueFechaOPipeNaoParaAExportacao) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 3);
    const fs::path pdf = tmp / "album.pdf";
    const std::string comando = "( env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                teste::citado(ORVELA_EXE) + " " + teste::citado(sessao) +
                                " -q leve -o " + teste::citado(pdf) + " 2>/dev/null; echo $? >" +
                                teste::citado(tmp / "status") + " ) | true";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    EXPECT_EQ(ler(tmp / "status"), "0\n");
    EXPECT_GE(paginas_do_pdf(pdf).size(), 2u);
}

// A run that fails after making the folders for -o removes them, and only them:
// a folder that was there before stays, as it was.
TEST(Interrupcao, FalhaRemoveAsPastasQueCriouParaASaida) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 1);
    fs::create_directories(tmp / "existente");
    const std::string titulo(900, 'W');  // fits the classic cover at no size
    for (const fs::path& destino :
         {tmp / "nova" / "sub" / "album.pdf", tmp / "existente" / "sub" / "album.pdf"}) {
        const auto p = teste::rodar_orvela(teste::citado(sessao) + " -q leve --capa classica -t " +
                                               titulo + " -o " + teste::citado(destino),
                                           tmp.caminho());
        EXPECT_EQ(p.status, 1) << p.erro;
    }
    EXPECT_FALSE(fs::exists(tmp / "nova"));
    EXPECT_TRUE(conteudo_da_pasta(tmp / "existente").empty());
}

TEST(Interrupcao, MortoNoMeioDaGravacaoNaoDeixaTemporario) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 16);
    const fs::path saida = tmp / "saida";
    fs::create_directories(saida);
    if (!suporta_anonimos(saida)) GTEST_SKIP() << "sem O_TMPFILE neste sistema de arquivos";
    OrvelaRodando orvela({sessao.string(), "-o", (saida / "album.pdf").string()});
    // The temporary exists from the first page on.
    ASSERT_TRUE(orvela.esperar_saida("Diagramando", 60s)) << orvela.saida() << orvela.erro();
    orvela.sinalizar(SIGKILL);
    EXPECT_EQ(orvela.esperar_fim(60s), 128 + SIGKILL);
    const auto restos = conteudo_da_pasta(saida);
    EXPECT_TRUE(restos.empty() || restos == std::vector<std::string>{"album.pdf"});
}

// The lab's folder appears whole or not at all: Ctrl+C while its files are written
// leaves nothing; a kill leaves only the hidden temporary beside it, which the next
// export there removes.
TEST(Interrupcao, ExportacaoParaOLaboratorioInterrompidaNaoDeixaPastaPelaMetade) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 16);
    const fs::path entrega = tmp / "entrega";
    fs::create_directories(entrega);
    const std::vector<std::string> argumentos{sessao.string(),
                                              "--modo",
                                              "fotolivro",
                                              "-q",
                                              "normal",
                                              "--laboratorio",
                                              (entrega / "lab").string(),
                                              "--laminas"};
    {
        OrvelaRodando orvela(argumentos);
        ASSERT_TRUE(orvela.esperar_saida("Gravando os arquivos do laboratório", 60s))
            << orvela.saida() << orvela.erro();
        orvela.sinalizar(SIGINT);
        EXPECT_EQ(orvela.esperar_fim(60s), 130) << orvela.erro();
        EXPECT_TRUE(conteudo_da_pasta(entrega).empty());
    }
    {
        OrvelaRodando orvela(argumentos);
        ASSERT_TRUE(orvela.esperar_saida("Gravando os arquivos do laboratório", 60s))
            << orvela.saida() << orvela.erro();
        orvela.sinalizar(SIGKILL);
        EXPECT_EQ(orvela.esperar_fim(60s), 128 + SIGKILL);
        const auto restos = conteudo_da_pasta(entrega);
        EXPECT_EQ(restos.size(), 1u);
        for (const auto& resto : restos) EXPECT_TRUE(resto.rfind(".lab.", 0) == 0) << resto;
    }
    std::vector<std::string> citados;
    for (const auto& a : argumentos) citados.push_back(teste::citado(a));
    std::string linha;
    for (const auto& a : citados) linha += a + " ";
    const auto p = teste::rodar_orvela(linha, tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(conteudo_da_pasta(entrega), std::vector<std::string>{"lab"});
}

// A Latin-1 file name, as copied from another system, is saved in the project and
// found again when the project is reopened; the terminal sees it escaped.
TEST(Interrupcao, NomeLatin1SalvoNoProjetoEReaberto) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "Jo\xe3o.jpg", 360, 240, 1);
    escrever_jpeg(sessao / "IMG_2.jpg", 240, 360, 2);
    const fs::path projeto = tmp / "p.tessela.json";
    const auto salvo =
        teste::rodar_orvela(teste::citado(sessao) + " -o " + teste::citado(tmp / "a.pdf") +
                                " --salvar-projeto " + teste::citado(projeto),
                            tmp.caminho());
    ASSERT_EQ(salvo.status, 0) << salvo.erro;
    EXPECT_NE(salvo.saida.find("2 fotos"), std::string::npos) << salvo.saida;
    EXPECT_EQ((salvo.saida + salvo.erro).find("Jo\xe3o"), std::string::npos);

    const auto reaberto = teste::rodar_orvela(
        " --abrir-projeto " + teste::citado(projeto) + " -o " + teste::citado(tmp / "b.pdf"),
        tmp.caminho());
    ASSERT_EQ(reaberto.status, 0) << reaberto.erro;
    EXPECT_NE(reaberto.saida.find("2 fotos"), std::string::npos) << reaberto.saida;
    EXPECT_EQ(paginas_do_pdf(tmp / "b.pdf").size(), paginas_do_pdf(tmp / "a.pdf").size());
}

// A pasted title of 100,000 characters is refused at once, like in a project.
TEST(Interrupcao, TituloEnormeRecusadoDeImediato) {
    PastaTemporaria tmp;
    const fs::path sessao = sessao_de(tmp, 1);
    std::string titulo;
    for (int i = 0; i < 50'000; ++i) titulo += "Ab";
    OrvelaRodando orvela({sessao.string(), "-o", (tmp / "a.pdf").string(), "-t", titulo});
    EXPECT_EQ(orvela.esperar_fim(30s), 2);
    EXPECT_NE(orvela.erro().find("opção --titulo: texto longo demais: no máximo 1000 caracteres"),
              std::string::npos)
        << orvela.erro();
}

#endif  // ORVELA_EXE
