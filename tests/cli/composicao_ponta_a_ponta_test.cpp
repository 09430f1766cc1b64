// Hostile but ordinary sessions through the built program: squares only, one
// orientation, panoramas both ways, tiny files, and captures whose same-name
// files cannot all be read. Every one exports, and no readable photograph is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

// A session whose photograph i (code S000, S001, …) has the size formatos[i % size].
struct Sessao {
    const char* nome;
    std::vector<std::pair<int, int>> formatos;
    int fotos;
    int semente;
};

const std::pair<int, int> QUADRADA{300, 300}, RETRATO{200, 300}, PAISAGEM{300, 200};

// Each mix of orientations at a count or two, among them the counts and seeds that
// once could not be composed (16, 20 and 22 squares).
const Sessao SESSOES[] = {
    {"quadradas", {QUADRADA}, 16, 0},
    {"quadradas", {QUADRADA}, 20, 0},
    {"quadradas", {QUADRADA}, 22, 1},
    {"quadradas", {QUADRADA}, 22, 2},
    {"retratos", {RETRATO}, 7, 3},
    {"paisagens", {PAISAGEM}, 9, 4},
    {"alternadas", {RETRATO, QUADRADA, PAISAGEM}, 13, 5},
    {"panoramas", {PAISAGEM, {600, 100}, RETRATO, QUADRADA, {100, 600}, {500, 200}}, 12, 6},
    {"minusculas", {{64, 48}, {48, 64}, {64, 64}, {64, 16}, {25, 64}}, 60, 7},
};

std::string codigo(int i) {
    const std::string numero = std::to_string(i);
    return "S" + std::string(3 - std::min<std::size_t>(3, numero.size()), '0') + numero;
}

TEST(ComposicaoPontaAPonta, TodaMisturaExporta) {
    for (const Sessao& s : SESSOES) {
        const std::string ctx = std::string(s.nome) + " " + std::to_string(s.fotos) +
                                " --semente " + std::to_string(s.semente);
        SCOPED_TRACE(ctx);
        PastaTemporaria tmp;
        const fs::path pasta = tmp / "sessao";
        fs::create_directories(pasta);
        std::vector<std::string> esperados;
        for (int i = 0; i < s.fotos; ++i) {
            const auto [w, h] = s.formatos[static_cast<std::size_t>(i) % s.formatos.size()];
            escrever_jpeg(pasta / (codigo(i) + ".jpg"), w, h, i);
            esperados.push_back(codigo(i));
        }
        const fs::path pdf = tmp / "prova.pdf";
        const Processo p = teste::rodar_orvela(citado(pasta) + " -q leve --semente " +
                                                   std::to_string(s.semente) + " -o " + citado(pdf),
                                               tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.saida << p.erro;
        EXPECT_EQ(sem_avisos_de_resolucao(p.erro), "");
        const Resumo r = ler_resumo(p.saida);
        EXPECT_EQ(r.fotos, s.fotos);
        EXPECT_EQ(static_cast<int>(paginas_do_pdf(pdf).size()), r.paginas + 2);  // cover, note
        // every code once under its photograph
        if (const auto texto = texto_do_pdf(pdf, tmp.caminho())) {
            auto achados = codigos(*texto, "S[0-9]{3}");
            std::sort(achados.begin(), achados.end());
            EXPECT_EQ(achados, esperados);
        }
    }
}

// Same-name files of one capture, one of them unreadable or both readable: the
// photograph comes from the file that reads, and the file left out is reported.
TEST(ComposicaoPontaAPonta, GemeasIlegiveisNaoPerdemAFoto) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "sessao";
    fs::create_directories(pasta);
    const auto corromper = [&](const std::string& nome) {
        std::ofstream(pasta / nome) << "isto não é uma foto";
    };
    escrever_jpeg(pasta / "G01.jpg", 300, 200, 1);  // a readable JPEG beside a broken PNG
    corromper("G01.png");
    corromper("G02.jpg");  // a broken JPEG beside its good RAW
    fs::copy_file(raw_de_exemplo(), pasta / "G02.nef");
    escrever_jpeg(pasta / "G03.jpg", 300, 200, 3);  // two readable developed files
    escrever_png(pasta / "G03.png", 200, 300, 4);
    corromper("G04.jpg");  // a broken JPEG beside a good PNG
    escrever_png(pasta / "G04.png", 200, 300, 5);

    const fs::path pdf = tmp / "prova.pdf";
    const Processo p =
        teste::rodar_orvela(citado(pasta) + " -q leve -o " + citado(pdf), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.saida << p.erro;
    EXPECT_EQ(ler_resumo(p.saida).fotos, 4);
    for (const char* ignorado : {"G01.png", "G02.jpg", "G03.png", "G04.jpg"})
        EXPECT_NE(p.erro.find(std::string("  ignorado: ") + ignorado + " ("), std::string::npos)
            << ignorado << "\n"
            << p.erro;
    const std::string relatado = sem_avisos_de_resolucao(p.erro);
    EXPECT_EQ(std::count(relatado.begin(), relatado.end(), '\n'), 4) << p.erro;
    if (const auto texto = texto_do_pdf(pdf, tmp.caminho())) {
        auto achados = codigos(*texto, "G0[0-9]");
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, (std::vector<std::string>{"G01", "G02", "G03", "G04"})) << *texto;
    }
}

}  // namespace

#endif
