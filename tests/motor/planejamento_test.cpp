/*
 * Tests how a folder of photographs becomes a plan, through analisar_plano and gerar_plano and
 * through analisar_config, which does the measuring with caches supplied by the caller. Small
 * generated pictures are written to a temporary folder, and the tests compare the measured
 * photographs, the failures and the exact sequence of progress reports. They also pin down what
 * callers depend on: equal input gives an equal plan, a limit keeps the first files in natural
 * order, and a cancelled analysis makes no further report.
 */
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/planejamento_interno.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/plano/compositor.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// A small photograph whose content depends on `semente`, landscape or portrait.
void gravar_foto(const fs::path& caminho, int semente, bool retrato = false) {
    // 60 by 40 pixels, or 40 by 60 for a portrait; the tests below rely on these sizes.
    const int w = retrato ? 40 : 60, h = retrato ? 60 : 40;
    Imagem imagem(w, h, Canais::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            // Each channel moves by a different amount with the seed, wrapping at 256. The first
            // pixel is 31, 17, 13 for seed 1 and 62, 34, 26 for seed 2, so different seeds give
            // different pictures.
            p[0] = static_cast<std::uint8_t>((x * 7 + semente * 31) % 256);
            p[1] = static_cast<std::uint8_t>((y * 5 + semente * 17) % 256);
            p[2] = static_cast<std::uint8_t>(((x ^ y) + semente * 13) % 256);
        }
    const Bytes png = codificar_png(imagem, 1);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

Config config_da_pasta(const fs::path& pasta, ConfigCampos campos = {}) {
    campos.pasta = pasta.string();
    return Config(std::move(campos));
}

// Returns an empty string when the action succeeds. Only Erro is caught; another kind of exception
// goes on and fails the test.
std::string mensagem_de_erro(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

TEST(AnalisarConfig, ASegundaMedicaoRepeteAPrimeiraAteUmArquivoMudar) {
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 3; ++i) gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i);
    const Config config = config_da_pasta(pasta.caminho()).com_padroes();
    // Shared by the three measurements: with new caches for each call, there would be nothing to
    // reuse.
    Caches caches;
    auto medir = [&](std::vector<std::string>& mensagens) {
        return analisar_config(caches, config,
                               [&](int, int, const std::string& m) { mensagens.push_back(m); });
    };
    std::vector<std::string> primeira, segunda, terceira;
    const AnalysisResult a = medir(primeira);
    const AnalysisResult b = medir(segunda);
    EXPECT_EQ(b, a);
    // Reusing a measurement must not silence it: the caller sees the same reports as the first
    // time.
    EXPECT_EQ(segunda, primeira);
    ASSERT_EQ(primeira.size(), 4u);  // the phase, then each photograph

    // A photograph replaced by another (here turned to portrait) is measured again.
    const fs::path mudada = pasta / "IMG_2.png";
    gravar_foto(mudada, 9, true);
    // Moves the file's time two seconds ahead, so it differs from the first version even on a file
    // system with coarse timestamps.
    fs::last_write_time(mudada, fs::last_write_time(mudada) + std::chrono::seconds(2));
    const AnalysisResult c = medir(terceira);
    ASSERT_EQ(c.photos.size(), 3u);
    // IMG_2 is the second photograph. It was 60 by 40 before, so 40 by 60 can only come from a new
    // measurement.
    EXPECT_EQ(c.photos[1].width, 40);
    EXPECT_EQ(c.photos[1].height, 60);
}

TEST(AnalisarPlano, CincoFotosEUmArquivoCorrompido) {
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 5; ++i)
        gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, i % 2 == 0);
    std::ofstream(pasta / "IMG_3b.jpg") << "não é JPEG";

    std::vector<std::string> mensagens;
    std::vector<std::pair<int, int>> contagens;
    const PlanAnalysisResult r = analisar_plano(config_da_pasta(pasta.caminho()),
                                                [&](int feito, int total, const std::string& m) {
                                                    // Checked on every report: the count done never
                                                    // passes the total.
                                                    EXPECT_LE(feito, total);
                                                    mensagens.push_back(m);
                                                    contagens.emplace_back(feito, total);
                                                });
    EXPECT_EQ(r.photos.size(), 5u);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].first, "IMG_3b.jpg");
    EXPECT_TRUE(validate_plan(r.plan, r.photos).empty());
    // The mode and the seed were not set by the test, so these are the defaults.
    EXPECT_EQ(r.plan.mode, Modo::prova);
    EXPECT_EQ(r.plan.seed, 0);
    // each photograph counted, the unreadable one too
    const std::vector<std::string> esperadas = {"Procurando fotos…",
                                                "Analisando as fotos…",
                                                "Analisando IMG_1 · 1 de 6 fotos",
                                                "Analisando IMG_2 · 2 de 6 fotos",
                                                "Analisando IMG_3 · 3 de 6 fotos",
                                                "Analisando IMG_3b · 4 de 6 fotos",
                                                "Analisando IMG_4 · 5 de 6 fotos",
                                                "Analisando IMG_5 · 6 de 6 fotos",
                                                "Compondo o fotolivro…"};
    EXPECT_EQ(mensagens, esperadas);
    EXPECT_EQ(contagens[1], std::make_pair(0, 6));  // a phase opens with nothing done
    // The two vectors grow together, so index 4 is the report for IMG_3, the third of six files.
    EXPECT_EQ(contagens[4], std::make_pair(3, 6));

    // equal arguments, equal plans
    EXPECT_EQ(gerar_plano(config_da_pasta(pasta.caminho())), r.plan);
}

TEST(AnalisarPlano, LimiteGuardaAsPrimeirasEmOrdemNatural) {
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 30; ++i) gravar_foto(pasta / ("f" + std::to_string(i) + ".png"), i);
    const auto r = analisar_plano(config_da_pasta(pasta.caminho(), {.limite = 12}));
    ASSERT_EQ(r.photos.size(), 12u);
    EXPECT_EQ(r.photos.front().label, "f1");
    // Natural order puts f2 before f10. In plain text order the twelve kept would be f1, f10 to
    // f19 and f2, ending in f2.
    EXPECT_EQ(r.photos.back().label, "f12");
}

TEST(AnalisarPlano, Erros) {
    teste::PastaTemporaria vazia;
    EXPECT_EQ(mensagem_de_erro([&] { analisar_plano(config_da_pasta(vazia.caminho())); }),
              "Nenhuma foto encontrada nessa pasta.");

    teste::PastaTemporaria ilegiveis;
    std::ofstream(ilegiveis / "a.jpg") << "x";
    std::ofstream(ilegiveis / "b.png") << "y";
    EXPECT_EQ(mensagem_de_erro([&] { analisar_plano(config_da_pasta(ilegiveis.caminho())); }),
              "Nenhuma foto pôde ser lida. Veja a lista de erros.");
    // preview and export ask without requiring photographs
    Caches caches;
    // The final false lifts the requirement for photographs: the result comes back empty, with
    // both failures listed, where analisar_plano above threw.
    const auto sem_fotos =
        analisar_config(caches, config_da_pasta(ilegiveis.caminho()).com_padroes(), {}, {}, false);
    EXPECT_TRUE(sem_fotos.photos.empty());
    EXPECT_EQ(sem_fotos.failures.size(), 2u);

    // A folder that does not exist has an error code of its own and is not treated as an empty
    // one.
    EXPECT_ERRO(analisar_plano(config_da_pasta(vazia / "nao-existe")), CodigoErro::pasta_ilegivel);
}

TEST(AnalisarPlano, CancelarNoDecimoDeVinte) {
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 20; ++i) gravar_foto(pasta / ("f" + std::to_string(i) + ".png"), i);
    EventoCancelamento evento;
    int analisadas = 0;
    const auto progresso = [&](int, int, const std::string& m) {
        // The report that opens the phase also begins with "Analisando" and is counted first, so
        // the tenth match is the ninth photograph.
        if (m.rfind("Analisando", 0) == 0 && ++analisadas == 10) evento.set();
    };
    EXPECT_THROW(analisar_plano(config_da_pasta(pasta.caminho()), progresso, evento), Cancelado);
    // The count stops at exactly ten: no further analysis report arrives once the event is set.
    EXPECT_EQ(analisadas, 10);

    // a token already set stops before the first report, even without a callback
    EXPECT_THROW(analisar_plano(config_da_pasta(pasta.caminho()), {}, evento), Cancelado);
}

}  // namespace
}  // namespace orvela
