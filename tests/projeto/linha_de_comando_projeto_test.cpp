// Saving and reopening projects from the command line, over the real project
// files and a stand-in analysis and export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "cli/linha_de_comando.hpp"
#include "orvela/projeto/projeto.hpp"
#include "tests/apoio/apoio.hpp"

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::cli;

namespace {

struct Exportacao {
    Config config{{}};
    BookPlan plano;
};

struct Rodada {
    // Starts at a status that neither test expects, so a Rodada that was not filled in cannot pass
    // for a success (0) or an input error (1).
    int status = -1;
    std::string saida;
    std::string erro;
};

// Replaces the analysis and the export of the default engine and leaves the rest of it as it is.
// The export writes through a reference, so the Exportacao passed in must outlive the returned
// Motor.
Motor motor_com_projetos(const fs::path& sessao, Exportacao& exportada) {
    Motor motor = motor_padrao();
    // The folder is captured by value because the lambda is called after this function has
    // returned.
    motor.analisar_plano = [sessao](const Config& config, const Progresso&) {
        PlanAnalysisResult analise;
        for (const char* nome : {"IMG_01.jpg", "IMG_02.jpg", "IMG_03.jpg"}) {
            const std::string caminho = (sessao / nome).string();
            // The photograph's path doubles as its id, which is what lets the plan's ids be
            // matched with the project's photo_paths later.
            analise.photos.push_back(PhotoInfo{.id = caminho, .path = caminho, .label = nome});
        }
        const std::string a = analise.photos[0].id, b = analise.photos[1].id,
                          c = analise.photos[2].id;
        // Seed and mode come from the configuration, so the plan shows which switches were in
        // force when it was made. The cover order {b, a} differs from the page order, so a
        // reordering on the way through the file would be noticed.
        analise.plan = BookPlan{.seed = config.semente,
                                .mode = config.modo,
                                .cover_photo_ids = {b, a},
                                .pages = {{1, "pair-landscapes", {a, b}, PapelPagina::abertura},
                                          {2, "single-landscape", {c}, PapelPagina::fechamento}}};
        // One unreadable photograph is reported next to three good ones. The save test expects
        // just the three in photo_paths.
        analise.failures = {{"IMG_04.jpg", "corrompido"}};
        return analise;
    };
    motor.exportar = [&exportada](const Config& config, const BookPlan& plano, const Progresso&,
                                  bool) {
        // Records the arguments and hands back the output path from the configuration, with no PDF
        // rendered.
        exportada = {config, plano};
        Resultado r;
        r.saida = config.saida;
        return r;
    };
    return motor;
}

// Runs the command line inside the test process, with string streams in place of the terminal, and
// returns the status and both texts together.
Rodada rodar(const std::vector<std::string>& argumentos, const Motor& motor) {
    std::ostringstream saida, erro;
    Rodada r;
    r.status = executar(argumentos, motor, saida, erro);
    r.saida = saida.str();
    r.erro = erro.str();
    return r;
}

}  // namespace

TEST(LinhaDeComandoProjeto, SalvaEReabreOMesmoPlanoEConfiguracao) {
    teste::PastaTemporaria tmp;
    const fs::path sessao = tmp / "Sessão Ana";
    fs::create_directories(sessao);
    const std::string projeto = (tmp / "ana.tessela.json").string();
    Exportacao primeira, segunda;

    // Seed 9 and --album are not what the second run asks for, so its output shows which of the
    // two runs the values came from.
    const Rodada salvando = rodar({sessao.string(), "--semente", "9", "--album", "-t", "Ana & Léo",
                                   "--salvar-projeto", projeto},
                                  motor_com_projetos(sessao, primeira));
    // Stops the test here on failure, since everything below reads the file this run should have
    // written.
    ASSERT_EQ(salvando.status, 0) << salvando.erro;
    EXPECT_NE(salvando.saida.find("Projeto salvo: " + projeto + "\n"), std::string::npos);

    // The file is read directly, apart from the command line, and compared with what the export
    // received in the same run.
    const ProjectState salvo = load_project(projeto);
    EXPECT_EQ(salvo.config.to_motor_config(), primeira.config);
    EXPECT_EQ(salvo.plan, primeira.plano);
    EXPECT_EQ(salvo.photo_paths, (std::vector<std::string>{(sessao / "IMG_01.jpg").string(),
                                                           (sessao / "IMG_02.jpg").string(),
                                                           (sessao / "IMG_03.jpg").string()}));
    EXPECT_TRUE(salvo.cache_keys.empty());
    EXPECT_FALSE(salvo.previous_plan.has_value());

    // Reopening ignores every other switch and exports the stored plan to the new PDF.
    const std::string novo = (tmp / "de novo.pdf").string();
    // The switches contradict the stored project on purpose. Had the analysis run again, its plan
    // would have seed 1 and mode prova, and the comparison with the first plan would fail.
    const Rodada abrindo = rodar({"outra", "--abrir-projeto", projeto, "-o", novo, "--semente", "1",
                                  "--modo", "prova", "-t", "Outro"},
                                 motor_com_projetos(sessao, segunda));
    ASSERT_EQ(abrindo.status, 0) << abrindo.erro;
    EXPECT_NE(abrindo.saida.find("Projeto aberto: " + projeto + "\nModo: fotolivro\nSemente: 9\n"),
              std::string::npos)
        << abrindo.saida;
    EXPECT_EQ(segunda.plano, primeira.plano);
    // The output path is the one setting taken from the new command line; the rest must equal the
    // first run.
    Config esperada = primeira.config;
    esperada.saida = novo;
    EXPECT_EQ(segunda.config, esperada);
}

TEST(LinhaDeComandoProjeto, ProjetoInvalidoEhErroDeEntrada) {
    std::ifstream golden(teste::pasta_testes() / "projeto" / "fixtures" / "pequeno.tessela.json");
    const std::string bom((std::istreambuf_iterator<char>(golden)),
                          std::istreambuf_iterator<char>());
    // Returns the good file with the first occurrence of one text replaced. That text must be
    // present: otherwise find returns npos and replace throws std::out_of_range.
    const auto trocado = [&](const std::string& de, const std::string& para) {
        std::string texto = bom;
        texto.replace(texto.find(de), de.size(), para);
        return texto;
    };
    // A hand-edited mode reaches the user as the project's own message.
    const std::pair<std::string, std::string> casos[] = {
        {"{\"schema_version\": 4, \"config\": ", "Projeto inválido: JSON não pôde ser lido."},
        {trocado("\"modo\": \"prova\"", "\"modo\": \"album\""),
         "Projeto inválido: metadados malformados."},
        {trocado("\"mode\": \"prova\"", "\"mode\": \"album\""),
         "Projeto inválido: plano malformado."},
    };
    // A temporary folder per case keeps one case's files away from the next.
    for (const auto& [conteudo, mensagem] : casos) {
        teste::PastaTemporaria tmp;
        const fs::path projeto = tmp / "ruim.tessela.json";
        // The unnamed stream is closed at the end of this statement, so the content is on disk
        // before the command line opens it.
        std::ofstream(projeto) << conteudo;
        Exportacao exportada;
        const Rodada r =
            rodar({"--abrir-projeto", projeto.string(), "-o", (tmp / "x.pdf").string()},
                  motor_com_projetos(tmp.caminho(), exportada));
        EXPECT_EQ(r.status, 1);
        // The whole error text is compared, so nothing may be printed before the message or after
        // it.
        EXPECT_EQ(r.erro, "Erro: " + mensagem + "\n");
        EXPECT_FALSE(fs::exists(tmp / "x.pdf"));
    }
}
