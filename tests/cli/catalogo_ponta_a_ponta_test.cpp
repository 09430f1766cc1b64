// The photographer's catalogue through the built program, on files whose
// metadata an independent tool (exiftool) wrote: ratings, rejects and picks in
// the file and in sidecars of both namings, capture times of two cameras; and
// the client's choice written back into sidecars that exiftool reads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvela/base/sistema/resumos.hpp"
#include "orvela/motor/escolhas.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/paginas/apoio_pdf.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using Json = nlohmann::json;

namespace {

// The shell looks exiftool up in PATH and its exit status is the answer. Each test asks this first
// and skips itself when the tool is absent, so a machine without exiftool reports skips, not
// failures.
bool tem_exiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }

// exiftool writing tags into a file (or a new .xmp), as a catalogue would.
void exiftool(const std::string& argumentos, const fs::path& arquivo) {
    int status = 0;
    const auto saida = teste::rodar(
        "exiftool", "-q -overwrite_original " + argumentos + " " + citado(arquivo), &status);
    // A failed ASSERT returns only from this helper, which must therefore return void. The test is
    // marked as failed but its body carries on with the next call.
    ASSERT_TRUE(saida);
    ASSERT_EQ(status, 0) << *saida;
}

// What exiftool reads from a file, XMP group only, as JSON.
Json xmp_lido(const fs::path& arquivo) {
    const auto saida = teste::rodar("exiftool", "-j -XMP:all " + citado(arquivo));
    if (!saida) return Json();
    // With -j exiftool prints an array holding one object per file, and a single file was asked
    // for, so element 0 is the whole answer. That object also carries SourceFile, which is no XMP
    // field.
    return Json::parse(*saida).at(0);
}

// Gives the photographs in the order the saved project lists them, each cut to its name without
// folder or extension, so a test can compare selection and order in one step.
std::vector<std::string> caminhos_do_projeto(const fs::path& projeto) {
    std::vector<std::string> codigos;
    const Json dados = Json::parse(ler(projeto));
    for (const auto& caminho : dados.at("photo_paths"))
        codigos.push_back(fs::path(caminho.get<std::string>()).stem().string());
    return codigos;
}

std::string sha256_do_arquivo(const fs::path& arquivo) {
    const std::string bytes = ler(arquivo);
    return sha256_hex(bytes.data(), bytes.size());
}

std::vector<std::string> ignorados(const std::string& erro) {
    std::vector<std::string> linhas;
    std::stringstream fluxo(erro);
    // rfind with position 0 only matches at the start of the line. The 12 cut off is the length of
    // "  ignorado: ", so the two must change together; what remains is the file name and the
    // reason in parentheses.
    for (std::string linha; std::getline(fluxo, linha);)
        if (linha.rfind("  ignorado: ", 0) == 0) linhas.push_back(linha.substr(12));
    return linhas;
}

}  // namespace

TEST(CatalogoPontaAPonta, RejeitadasForaEAvaliacaoMinima) {
    if (!tem_exiftool()) GTEST_SKIP() << "exiftool não instalado";
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    fs::create_directories(pasta);
    for (int i = 1; i <= 6; ++i)
        escrever_jpeg(pasta / ("IMG_000" + std::to_string(i) + ".jpg"), 480, 320, i);
    // In the file itself; in NOME.xmp (a new sidecar); in NOME.EXT.xmp; a pick flag.
    exiftool("-XMP-xmp:Rating=-1", pasta / "IMG_0002.jpg");
    exiftool("-XMP-xmp:Rating=2", pasta / "IMG_0003.xmp");
    // The rating alone would keep this photograph, even at a minimum of 3. Its absence from the
    // default run shows that the pick flag is enough to reject it.
    exiftool("-XMP-xmp:Rating=4 -XMP-digiKam:PickLabel=1", pasta / "IMG_0004.jpg.xmp");
    exiftool("-XMP-xmp:Rating=4 -XMP-xmp:Label=Red", pasta / "IMG_0005.jpg");
    // The sidecar says 5 and the JPEG below says 1, so the run with minimum 3 tells them apart:
    // IMG_0006 stays only if the 5 is the one used.
    exiftool("-XMP-xmp:Rating=5", pasta / "IMG_0006.xmp");
    // the sidecar speaks after the file: its rating wins
    exiftool("-XMP-xmp:Rating=1", pasta / "IMG_0006.jpg");

    // Runs the program once and returns the kept codes with the ignored lines. `opcoes` is
    // appended straight after a quoted path, so it must be empty or begin with a space. `nome`
    // gives every run its own PDF and project, so none meets an existing destination.
    const auto rodar = [&](const std::string& opcoes, const std::string& nome) {
        const fs::path projeto = tmp / (nome + ".tessela.json");
        Processo p = rodar_orvela(citado(pasta) + " -o " + citado(tmp / (nome + ".pdf")) +
                                      " --sem-capa --salvar-projeto " + citado(projeto) + opcoes,
                                  tmp.caminho());
        EXPECT_EQ(p.status, 0) << p.erro;
        // After a failed run the project may not exist, so an empty list is returned in place of
        // parsing it.
        return std::pair{p.status == 0 ? caminhos_do_projeto(projeto) : std::vector<std::string>{},
                         ignorados(p.erro)};
    };

    const auto [padrao, fora] = rodar("", "padrao");
    // By default a low rating or none at all does not exclude: IMG_0001 has no rating and IMG_0003
    // has 2, and both stay.
    EXPECT_EQ(padrao, (std::vector<std::string>{"IMG_0001", "IMG_0003", "IMG_0005", "IMG_0006"}));
    EXPECT_EQ(fora, (std::vector<std::string>{"IMG_0002.jpg (rejeitada no catálogo)",
                                              "IMG_0004.jpg (rejeitada no catálogo)"}));

    const auto [tres, abaixo] = rodar(" --avaliacao-minima 3", "minima");
    EXPECT_EQ(tres, (std::vector<std::string>{"IMG_0005", "IMG_0006"}));
    EXPECT_TRUE(contem(abaixo, "IMG_0003.jpg (avaliação 2 no catálogo, abaixo da mínima 3)"));
    // A photograph without a rating counts as 0 once a minimum is set.
    EXPECT_TRUE(contem(abaixo, "IMG_0001.jpg (avaliação 0 no catálogo, abaixo da mínima 3)"));

    // A minimum of -1 admits rejects too, both the one rated -1 and the one rejected by its flag,
    // so all six stay and nothing is reported.
    const auto [todas, nenhuma] = rodar(" --avaliacao-minima -1", "todas");
    EXPECT_EQ(todas.size(), 6u);
    EXPECT_TRUE(nenhuma.empty());

    Processo p = rodar_orvela(citado(pasta) + " --avaliacao-minima 6", tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.erro.find("opção --avaliacao-minima: avaliação inválida: '6'. Use de -1 a 5."),
              std::string::npos)
        << p.erro;
}

TEST(CatalogoPontaAPonta, DuasCamerasNaOrdemDaCaptura) {
    if (!tem_exiftool()) GTEST_SKIP() << "exiftool não instalado";
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "casamento";
    fs::create_directories(pasta);
    // Camera A names its frames A_*, camera B DSC_*; B_SEM_HORA has no time.
    const std::vector<std::pair<std::string, std::string>> quadros{
        {"A_0001", "2024:05:01 10:00:00"},   {"A_0002", "2024:05:01 10:00:10"},
        {"A_0003", "2024:05:01 10:01:00"},   {"B_SEM_HORA", ""},
        {"DSC_0001", "2024:05:01 09:59:58"}, {"DSC_0002", "2024:05:01 10:00:10"},
        {"DSC_0003", "2024:05:01 10:00:30"}};
    int semente = 0;
    for (const auto& [codigo, hora] : quadros) {
        const fs::path arquivo = pasta / (codigo + ".jpg");
        escrever_jpeg(arquivo, 480, 320, ++semente);
        // The time contains a space, so it is quoted to reach exiftool as one argument. An empty
        // time leaves the JPEG without the tag.
        if (!hora.empty()) exiftool("-DateTimeOriginal=" + citado(hora), arquivo);
    }
    // Two frames in the same second: the fraction orders them.
    exiftool("-SubSecTimeOriginal=50", pasta / "A_0002.jpg");
    // Both frames were taken at 10:00:10; .20 puts DSC_0002 before A_0002 at .50, the reverse of
    // their order by name.
    exiftool("-SubSecTimeOriginal=20", pasta / "DSC_0002.jpg");

    const fs::path projeto = tmp / "p.tessela.json";
    Processo p = rodar_orvela(citado(pasta) + " -o " + citado(tmp / "p.pdf") +
                                  " --sem-capa --ordem captura --salvar-projeto " + citado(projeto),
                              tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    // B_SEM_HORA keeps the fourth place it has by name; the others by time.
    EXPECT_EQ(caminhos_do_projeto(projeto),
              (std::vector<std::string>{"DSC_0001", "A_0001", "DSC_0002", "B_SEM_HORA", "A_0002",
                                        "DSC_0003", "A_0003"}));
    EXPECT_EQ(Json::parse(ler(projeto)).at("config").at("ordem"), "captura");

    // The same project path is written again, hence --sobrescrever. Without --ordem the order goes
    // back to names, although the project being replaced had recorded "captura".
    p = rodar_orvela(citado(pasta) + " -o " + citado(tmp / "n.pdf") +
                         " --sem-capa --salvar-projeto " + citado(projeto) + " --sobrescrever",
                     tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(caminhos_do_projeto(projeto),
              (std::vector<std::string>{"A_0001", "A_0002", "A_0003", "B_SEM_HORA", "DSC_0001",
                                        "DSC_0002", "DSC_0003"}));
}

TEST(CatalogoPontaAPonta, EscolhaMarcadaEmSidecarsQueOExiftoolLe) {
    if (!tem_exiftool()) GTEST_SKIP() << "exiftool não instalado";
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    fs::create_directories(pasta);
    for (int i = 1; i <= 4; ++i)
        escrever_jpeg(pasta / ("IMG_000" + std::to_string(i) + ".jpg"), 320, 240, i);
    // IMG_0003 is now a JPEG and a RAW of the same name. Choosing it must yield one IMG_0003.xmp
    // for the pair, the single new file in the count below.
    fs::copy_file(raw_de_exemplo(), pasta / "IMG_0003.NEF");
    // A catalogue's sidecar with fields of its own; a NOME.EXT.xmp of another one.
    exiftool(
        "-XMP-xmp:Rating=3 -XMP-xmp:Label=Red -XMP-dc:Subject=noiva "
        "-XMP-dc:Subject=igreja -XMP-dc:Creator='Ana Lima' -XMP-crs:Exposure2012=0.35",
        pasta / "IMG_0001.xmp");
    exiftool("-XMP-xmp:Rating=2 -XMP-photoshop:Instructions='sem olheiras'",
             pasta / "IMG_0002.jpg.xmp");
    // Both sidecars are read before the program touches them; `marcado` later compares against
    // these copies.
    const Json antes_1 = xmp_lido(pasta / "IMG_0001.xmp");
    const Json antes_2 = xmp_lido(pasta / "IMG_0002.jpg.xmp");
    std::map<std::string, std::string> fotos;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().extension() != ".xmp")
            fotos[e.path().filename().string()] = sha256_do_arquivo(e.path());

    const fs::path lista = tmp / "escolhas.txt";
    // The bytes spell "IMG_0001 IMG_0002 IMG_0003", which leaves IMG_0004 unchosen.
    gravar(lista, Bytes{'I', 'M', 'G', '_', '0', '0', '0', '1', ' ', 'I', 'M', 'G', '_',
                        '0', '0', '0', '2', ' ', 'I', 'M', 'G', '_', '0', '0', '0', '3'});
    const std::string comando =
        citado(pasta) + " --escolhas " + citado(lista) + " --marcar-escolhidas";
    Processo p = rodar_orvela(comando, tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_NE(p.saida.find("Escolha marcada no catálogo: 3 arquivos .xmp (1 novo)"),
              std::string::npos)
        << p.saida;
    // Twice: the keyword is not repeated, nothing else changes.
    p = rodar_orvela(comando, tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;

    // Compares a sidecar with its state before marking. `antes` is taken by value because fields
    // are erased from it below.
    const auto marcado = [&](const fs::path& sidecar, Json antes) {
        Json depois = xmp_lido(sidecar);
        EXPECT_EQ(depois.value("Label", ""), ROTULO_ESCOLHIDA) << sidecar;
        Json palavras = depois.value("Subject", Json::array());
        // exiftool writes a list with a single entry as a bare string. IMG_0003, whose only
        // keyword is the new one, comes back that way and is wrapped so that counting and
        // comparing work.
        if (!palavras.is_array()) palavras = Json::array({palavras});
        EXPECT_EQ(std::count(palavras.begin(), palavras.end(), PALAVRA_CHAVE_ESCOLHIDA), 1)
            << depois.dump();
        // every other field as the catalogue left it (the writer's name aside)
        Json antes_palavras = antes.value("Subject", Json::array());
        if (!antes_palavras.is_array()) antes_palavras = Json::array({antes_palavras});
        // The new keyword is expected last, after the existing ones in their order: noiva, igreja,
        // then the mark.
        antes_palavras.push_back(PALAVRA_CHAVE_ESCOLHIDA);
        // Label and Subject are checked on their own. SourceFile is added by exiftool to its
        // output and would be missing from the empty `antes` used for IMG_0003.
        for (Json* j : {&antes, &depois}) {
            j->erase("Label");
            j->erase("Subject");
            j->erase("XMPToolkit");
            j->erase("SourceFile");
        }
        EXPECT_EQ(depois, antes) << sidecar;
        EXPECT_EQ(palavras, antes_palavras) << sidecar;
    };
    marcado(pasta / "IMG_0001.xmp", antes_1);
    marcado(pasta / "IMG_0002.jpg.xmp", antes_2);
    // An empty object stands for a sidecar that did not exist, so the new file may hold nothing
    // beyond the label and the keyword.
    marcado(pasta / "IMG_0003.xmp", Json::object());
    // IMG_0002 already had a sidecar named with the extension; the mark belongs there, and a
    // second one under the other naming would split its metadata.
    EXPECT_FALSE(fs::exists(pasta / "IMG_0002.xmp"));
    EXPECT_FALSE(fs::exists(pasta / "IMG_0004.xmp"));
    // The hashes cover all five photographs, RAW included: marking writes to sidecars and leaves
    // the image files byte for byte the same.
    for (const auto& [nome, resumo] : fotos)
        EXPECT_EQ(sha256_do_arquivo(pasta / nome), resumo) << nome;

    // The catalogue's choice read back as this program reads it.
    p = rodar_orvela(citado(pasta) + " -o " + citado(tmp / "x.pdf") + " --sem-capa", tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;

    // A sidecar that is no XMP is refused, and nothing is written.
    gravar(pasta / "IMG_0004.xmp", Bytes{'<', 'x', ':', 'x', 'm', 'p'});
    const auto antes_3 = ler(pasta / "IMG_0003.xmp");
    // `comando` names this list by path, so rewriting the file changes the choice to IMG_0003 and
    // IMG_0004 without a new command.
    gravar(lista, Bytes{'I', 'M', 'G', '_', '0', '0', '0', '3', ' ', 'I', 'M', 'G', '_', '0', '0',
                        '0', '4'});
    p = rodar_orvela(comando, tmp.caminho());
    // The status is 1 here, where the invalid option value in the first test gave 2.
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("IMG_0004.xmp não é um XMP que se possa ler; ele não foi alterado."),
              std::string::npos)
        << p.erro;
    EXPECT_EQ(ler(pasta / "IMG_0004.xmp"), "<x:xmp");
    // IMG_0003 was chosen together with the unreadable one, and its sidecar is compared as raw
    // bytes, so even a rewrite with equal fields but other formatting would show.
    EXPECT_EQ(ler(pasta / "IMG_0003.xmp"), antes_3);
}

#endif
