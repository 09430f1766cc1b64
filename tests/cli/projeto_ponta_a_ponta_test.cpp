// Projects through the built program: a plan saved from a folder run is exported
// again exactly as stored, whatever happened to the folder since.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/plano/edicoes.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/projeto/projeto.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/paginas/apoio_pdf.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

void criar_ensaio(const fs::path& pasta) {
    fs::create_directories(pasta);
    escrever_jpeg(pasta / "IMG_0001.jpg", 360, 240, 11);
    escrever_jpeg(pasta / "IMG_0002.jpg", 240, 360, 12);
    escrever_png(pasta / "IMG_0003.png", 320, 240, 13);
    escrever_jpeg(pasta / "IMG_0004.jpg", 300, 300, 14);
    fs::copy_file(raw_de_exemplo(), pasta / "IMG_0005.nef");
}

// A session of `tmp` exported once with its project saved at `projeto`.
void salvar_projeto(const PastaTemporaria& tmp, const fs::path& projeto) {
    const fs::path pasta = tmp / "ensaio";
    criar_ensaio(pasta);
    const Processo salvo =
        teste::rodar_orvela(citado(pasta) + " -q leve -o " + citado(tmp / "a.pdf") +
                                " --salvar-projeto " + citado(projeto),
                            tmp.caminho());
    ASSERT_EQ(salvo.status, 0) << salvo.erro;
}

bool linha_presente(const std::string& saida, const std::string& linha) {
    return ("\n" + saida).find("\n" + linha + "\n") != std::string::npos;
}

TEST(ProjetoPontaAPonta, ReexportaOPlanoGuardadoEAcusaFotoApagada) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    criar_ensaio(pasta);
    const fs::path projeto = tmp / "ensaio.tessela.json";
    const fs::path original = tmp / "original.pdf";

    const Processo salvo =
        teste::rodar_orvela(citado(pasta) + " --semente 3 -o " + citado(original) +
                                " --salvar-projeto " + citado(projeto),
                            tmp.caminho());
    ASSERT_EQ(salvo.status, 0) << salvo.saida << salvo.erro;
    // The line break before it ends the progress line.
    EXPECT_EQ(linhas_de(salvo.saida).front(), "Projeto salvo: " + projeto.string()) << salvo.saida;
    ASSERT_TRUE(fs::is_regular_file(projeto));
    const Resumo antes = ler_resumo(salvo.saida);
    EXPECT_EQ(antes.semente, "3");
    EXPECT_EQ(antes.fotos, 5);
    const ProjectState estado = load_project(projeto.string());
    EXPECT_EQ(estado.plan.seed, 3);
    EXPECT_EQ(static_cast<int>(estado.plan.pages.size()), antes.paginas);

    // New photographs arrive in the folder; the stored plan does not take them.
    escrever_jpeg(pasta / "IMG_0006.jpg", 360, 240, 15);
    escrever_jpeg(pasta / "IMG_0007.jpg", 240, 360, 16);

    // Options other than the destination are ignored when a project is opened.
    const fs::path reexportado = tmp / "novo.pdf";
    const Processo aberto =
        teste::rodar_orvela("--abrir-projeto " + citado(projeto) + " -o " + citado(reexportado) +
                                " --modo fotolivro --semente 9 --sem-capa " + citado(tmp / "outra"),
                            tmp.caminho());
    ASSERT_EQ(aberto.status, 0) << aberto.saida << aberto.erro;
    EXPECT_EQ(linhas_de(aberto.saida).front(), "Projeto aberto: " + projeto.string())
        << aberto.saida;
    const Resumo depois = ler_resumo(aberto.saida);
    EXPECT_EQ(depois.modo, "prova");
    EXPECT_EQ(depois.semente, "3");
    EXPECT_EQ(depois.pdf, reexportado.string());
    EXPECT_EQ(depois.fotos, antes.fotos);
    EXPECT_EQ(depois.paginas, antes.paginas);

    const auto paginas_antes = paginas_do_pdf(original);
    const auto paginas_depois = paginas_do_pdf(reexportado);
    EXPECT_EQ(paginas_depois.size(), paginas_antes.size());
    // the cover, the pages, and the proof's page for the client's note
    EXPECT_EQ(static_cast<int>(paginas_depois.size()), antes.paginas + 2);
    esperar_a4_paisagem(paginas_depois);

    if (const auto texto_antes = texto_do_pdf(original, tmp.caminho())) {
        const auto codigos_antes = codigos(*texto_antes);
        const auto codigos_depois = codigos(*texto_do_pdf(reexportado, tmp.caminho()));
        EXPECT_EQ(codigos_depois, codigos_antes);
        std::vector<std::string> do_plano;
        for (const auto& pagina : estado.plan.pages)
            for (const auto& id : pagina.photo_ids)
                do_plano.push_back(fs::path(id).stem().string());
        std::vector<std::string> achados = codigos_depois;
        std::sort(achados.begin(), achados.end());
        std::sort(do_plano.begin(), do_plano.end());
        EXPECT_EQ(achados, do_plano);
        EXPECT_FALSE(contem(codigos_depois, "IMG_0006"));
        EXPECT_FALSE(contem(codigos_depois, "IMG_0007"));
    }

    // A planned photograph disappears: the export refuses and names it.
    fs::remove(pasta / "IMG_0002.jpg");
    const fs::path sem_foto = tmp / "sem_foto.pdf";
    const Processo falho = teste::rodar_orvela(
        "--abrir-projeto " + citado(projeto) + " -o " + citado(sem_foto), tmp.caminho());
    EXPECT_EQ(falho.status, 1);
    EXPECT_EQ(sem_progresso(falho.erro),
              "Erro: Fotos do plano não puderam ser lidas: IMG_0002.jpg\n");
    EXPECT_FALSE(fs::exists(sem_foto));
    EXPECT_TRUE(temporarios_em(tmp.caminho()).empty());
}

// A project that the program saved in schema version 4 (its session is made
// again here, the very files it was saved from) opens, takes edits, is saved in
// the current version and exports exactly its edited plan.
TEST(ProjetoPontaAPonta, ProjetoDaVersao4EditadoSalvoEReexportado) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    fs::create_directories(pasta);
    escrever_jpeg(pasta / "IMG_0001.jpg", 360, 240, 11);
    escrever_jpeg(pasta / "IMG_0002.jpg", 240, 360, 12);
    escrever_png(pasta / "IMG_0003.png", 320, 240, 13);
    escrever_jpeg(pasta / "IMG_0004.jpg", 300, 300, 14);
    escrever_jpeg(pasta / "IMG_0005.jpg", 360, 240, 15);
    escrever_jpeg(pasta / "IMG_0006.jpg", 240, 360, 16);
    escrever_jpeg(pasta / "IMG_0007.jpg", 360, 240, 17);
    std::string texto =
        ler(teste::pasta_testes() / "projeto" / "fixtures" / "versao4.tessela.json");
    ASSERT_NE(texto.find("\"schema_version\": 4,"), std::string::npos);
    for (const auto& [marca, valor] :
         {std::pair{std::string("@SESSAO@"), tmp.caminho().string()},
          std::pair{std::string("@FONTES@"), std::string(ORVELA_SOURCE_DIR)}})
        for (auto i = texto.find(marca); i != std::string::npos;
             i = texto.find(marca, i + valor.size()))
            texto.replace(i, marca.size(), valor);
    const fs::path v4 = tmp / "v4.tessela.json";
    std::ofstream(v4, std::ios::binary) << texto;

    const ProjectState aberto = load_project(v4.string());
    ASSERT_EQ(aberto.plan.pages.size(), 4u);
    ProporcoesFotos proporcoes;
    for (const std::string& caminho : aberto.photo_paths) {
        const TamanhoImagem t = ler_tamanho(caminho);
        proporcoes[caminho] = static_cast<double>(t.largura) / t.altura;
    }
    // The square leaves the book (its four-photograph page is laid out again, and
    // the cover keeps it), then the last page opens the book.
    const std::string quadrada = (pasta / "IMG_0004.jpg").string();
    ProjectState editado = aberto;
    editado.plan = remover_foto(aberto.plan, quadrada, proporcoes);
    editado.plan =
        mover_pagina(editado.plan, static_cast<int>(editado.plan.pages.size()), 1, proporcoes);
    ASSERT_NE(editado.plan, aberto.plan);
    const fs::path v5 = tmp / "v5.tessela.json";
    save_project(v5.string(), editado);
    EXPECT_NE(ler(v5).find("\"schema_version\": 6,"), std::string::npos);
    // saved before fitted pages: its pages stay in the catalogue's slots
    EXPECT_NE(ler(v5).find("\"diagramacao\": \"catalogo\""), std::string::npos);
    EXPECT_EQ(load_project(v5.string()), editado);

    const fs::path pdf = tmp / "editado.pdf";
    const Processo p =
        teste::rodar_orvela("--abrir-projeto " + citado(v5) + " -o " + citado(pdf), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.saida << p.erro;
    const Resumo resumo = ler_resumo(p.saida);
    EXPECT_EQ(resumo.fotos, 6);
    EXPECT_EQ(resumo.paginas, static_cast<int>(editado.plan.pages.size()));
    // the cover, the pages, and the proof's page for the client's note
    EXPECT_EQ(paginas_do_pdf(pdf).size(), editado.plan.pages.size() + 2);
    if (const auto texto_pdf = texto_do_pdf(pdf, tmp.caminho())) {
        // the codes under the photographs, page after page, in the edited order
        std::vector<std::string> do_plano;
        for (const auto& pagina : editado.plan.pages)
            for (const auto& id : pagina.photo_ids)
                do_plano.push_back(fs::path(id).stem().string());
        std::vector<std::string> achados = codigos(*texto_pdf);
        EXPECT_FALSE(contem(achados, "IMG_0004"));
        std::sort(achados.begin(), achados.end());
        std::sort(do_plano.begin(), do_plano.end());
        EXPECT_EQ(achados, do_plano);
    }
}

// The photographs drawn on each internal page of an exported PDF, top-down points.
std::vector<std::vector<teste::ImagemDesenhada>> imagens_das_paginas(const fs::path& pdf) {
    auto doc = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pdf);
    std::vector<std::vector<teste::ImagemDesenhada>> paginas;
    // the cover first; a proof ends on the page for the client's note, without photographs
    const int ultima = doc.contar_paginas() - (doc.campos_de_texto().empty() ? 0 : 1);
    for (int i = 1; i < ultima; ++i)
        paginas.push_back(teste::imagens_desenhadas(teste::conteudo_pagina(doc, i), 595.28));
    return paginas;
}

// A project saved before fitted pages exports the catalogue's own rectangles, as it
// always did; asked for, the same plan is fitted to its photographs with the gutter given.
TEST(ProjetoPontaAPonta, ProjetoAntigoNosQuadrosDoCatalogoOuAjustadoComAMedianizPedida) {
    PastaTemporaria tmp;
    const fs::path projeto = tmp / "sessao.tessela.json";
    salvar_projeto(tmp, projeto);
    // as version 5 wrote it: without the keys of fitted pages
    nlohmann::ordered_json dados = nlohmann::ordered_json::parse(ler(projeto));
    dados["schema_version"] = 5;
    dados["config"].erase("diagramacao");
    dados["config"].erase("medianiz_mm");
    std::ofstream(projeto, std::ios::binary) << dados.dump(2);
    const ProjectState estado = load_project(projeto.string());
    ASSERT_EQ(estado.config.diagramacao, ModoDiagramacao::catalogo);

    const auto exportar = [&](const std::string& nome, const std::string& opcoes) {
        const fs::path pdf = tmp / nome;
        const Processo p = teste::rodar_orvela(
            "--abrir-projeto " + citado(projeto) + " -o " + citado(pdf) + opcoes, tmp.caminho());
        EXPECT_EQ(p.status, 0) << p.erro;
        return imagens_das_paginas(pdf);
    };
    const auto antigo = exportar("antigo.pdf", "");
    ASSERT_EQ(antigo.size(), estado.plan.pages.size());
    AjusteDoLivro catalogo;
    catalogo.area = {.largura = 841.89, .altura = 595.28};
    for (std::size_t k = 0; k < antigo.size(); ++k) {
        const PagePlan& pagina = estado.plan.pages[k];
        std::vector<double> razoes;
        for (std::size_t i = 0; i < antigo[k].size(); ++i)
            razoes.push_back(antigo[k][i].largura / antigo[k][i].altura);
        const auto lugares = diagramar_pagina(template_por_id(pagina.template_id), estado.plan.mode,
                                              razoes, catalogo);
        ASSERT_EQ(lugares.size(), antigo[k].size());
        for (std::size_t i = 0; i < lugares.size(); ++i) {
            EXPECT_NEAR(antigo[k][i].x, lugares[i].rect.x(), 0.01) << k << " " << i;
            EXPECT_NEAR(antigo[k][i].y, lugares[i].rect.y(), 0.01) << k << " " << i;
            EXPECT_NEAR(antigo[k][i].largura, lugares[i].rect.width(), 0.01) << k << " " << i;
        }
    }
    // fitted with a 12 mm gutter: photographs side by side are 34.02 pt apart
    const auto ajustado = exportar("ajustado.pdf", " --diagramacao ajustada --medianiz 12");
    int vaos = 0;
    for (const auto& pagina : ajustado)
        for (const auto& a : pagina)
            for (const auto& b : pagina) {
                const bool ao_lado =
                    b.x > a.x + a.largura - 0.5 &&
                    std::min(a.y + a.altura, b.y + b.altura) - std::max(a.y, b.y) > 1;
                if (!ao_lado || b.x - (a.x + a.largura) > 60) continue;
                EXPECT_NEAR(b.x - (a.x + a.largura), 12 * 72 / 25.4, 0.02);
                ++vaos;
            }
    EXPECT_GT(vaos, 0);
}

TEST(ProjetoPontaAPonta, AbrirSemSaidaEhErroDeOpcao) {
    PastaTemporaria tmp;
    const Processo p =
        teste::rodar_orvela("--abrir-projeto " + citado(tmp / "x.tessela.json"), tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_TRUE(
        p.erro.ends_with("Orvela - Fotolivro: erro: ao abrir um projeto, informe --saida com um "
                         "novo arquivo .pdf\n"))
        << p.erro;
}

TEST(ProjetoPontaAPonta, ProjetoFicaSalvoQuandoAExportacaoNaoTermina) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    criar_ensaio(pasta);
    for (int i = 6; i <= 16; ++i)
        escrever_jpeg(pasta / ("IMG_00" + std::to_string(10 + i) + ".jpg"), 1200, 800, i);
    const fs::path projeto = tmp / "ensaio.tessela.json";
    // The export is stopped once it has begun: the project saved before it stays.
    teste::OrvelaRodando orvela(
        {pasta.string(), "-o", (tmp / "album.pdf").string(), "--salvar-projeto", projeto.string()});
    using namespace std::chrono_literals;
    ASSERT_TRUE(orvela.esperar_saida("Preparando fotos", 60s)) << orvela.saida() << orvela.erro();
    orvela.sinalizar(SIGINT);
    EXPECT_EQ(orvela.esperar_fim(60s), 130) << orvela.erro();
    EXPECT_TRUE(linha_presente(orvela.saida(), "Projeto salvo: " + projeto.string()))
        << orvela.saida();
    ASSERT_TRUE(fs::is_regular_file(projeto));
    const ProjectState estado = load_project(projeto.string());
    EXPECT_FALSE(estado.plan.pages.empty());
    EXPECT_EQ(estado.photo_paths.size(), 16u);
    EXPECT_FALSE(fs::exists(tmp / "album.pdf"));
}

// A destination that cannot be made is said before anything is read or saved.
TEST(ProjetoPontaAPonta, DestinoImpossivelNaoSalvaNada) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    criar_ensaio(pasta);
    // The destination's folder cannot be made: a file stands where it should be.
    const fs::path bloqueio = tmp / "bloqueio";
    std::ofstream(bloqueio) << "um arquivo";
    const fs::path destino = bloqueio / "sub" / "album.pdf";
    const fs::path projeto = tmp / "ensaio.tessela.json";

    const Processo p = teste::rodar_orvela(
        citado(pasta) + " -q leve -o " + citado(destino) + " --salvar-projeto " + citado(projeto),
        tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("Uma parte do caminho do destino não é uma pasta (" + bloqueio.string() +
                          "): " + destino.string()),
              std::string::npos)
        << p.erro;
    EXPECT_FALSE(fs::exists(projeto));
    EXPECT_EQ(ler(bloqueio), "um arquivo");
}

// A saved project edited by hand: each refusal says what is wrong with it.
TEST(ProjetoPontaAPonta, ProjetoEditadoDizOQueHouve) {
    PastaTemporaria tmp;
    const fs::path projeto = tmp / "ensaio.tessela.json";
    ASSERT_NO_FATAL_FAILURE(salvar_projeto(tmp, projeto));
    const auto original = nlohmann::ordered_json::parse(ler(projeto));

    const struct {
        const char* campo;
        nlohmann::ordered_json valor;
        std::string erro;
    } casos[] = {
        // the plan keeps photographs past the first one: the limit left them out
        {"limite", 1, "Erro: Fotos do plano ficaram fora do limite de 1 foto do projeto: "},
        {"marca_opacidade", 1e300,
         "Erro: Projeto inválido: a opacidade da marca d'água deve ficar entre 0 e 1.\n"},
        // values out of their range named by their field, never brought in quietly
        {"qualidade", "ultra",
         "Erro: Projeto inválido: o campo qualidade não aceita 'ultra'. Use leve, normal ou "
         "alta.\n"},
        {"sangria_mm", -50,
         "Erro: Projeto inválido: o campo sangria_mm deve ficar entre 0 e 5 milímetros.\n"},
        {"sangria_mm", 1e308,
         "Erro: Projeto inválido: o campo sangria_mm deve ficar entre 0 e 5 milímetros.\n"},
        {"por_pagina", 0,
         "Erro: Projeto inválido: o campo por_pagina deve ficar entre 1 e 48 fotos.\n"},
        {"modo", "fotolivro",
         "Erro: Projeto inválido: o plano está no modo prova e o campo modo da configuração diz "
         "fotolivro.\n"},
        {"titulo", std::string(5000, 'T'),
         "Erro: Projeto inválido: o campo titulo passa de 1000 caracteres.\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        auto editado = original;
        editado["config"][caso.campo] = caso.valor;
        const fs::path arquivo = tmp / "editado.tessela.json";
        std::ofstream(arquivo) << editado.dump(2);
        const Processo p = teste::rodar_orvela(
            "--abrir-projeto " + citado(arquivo) + " --sobrescrever -o " + citado(tmp / "b.pdf"),
            tmp.caminho());
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(sem_progresso(p.erro).rfind(caso.erro, 0), 0u) << p.erro;
        EXPECT_EQ(p.erro.find("não puderam ser lidas"), std::string::npos) << p.erro;
    }
}

// Reading a project of tens of megabytes costs at most four times its size and
// a hundred megabytes: a session's worth of paths, or a key never read holding a
// huge array (dropped while parsing).
TEST(ProjetoPontaAPonta, ProjetoGrandeLidoEmMemoriaLimitada) {
    PastaTemporaria tmp;
    const fs::path projeto = tmp / "ensaio.tessela.json";
    ASSERT_NO_FATAL_FAILURE(salvar_projeto(tmp, projeto));
    const std::string texto = ler(projeto);

    // 590 000 paths of 95 bytes, or 28 million zeros: 56 MB either way.
    std::string caminhos, zeros;
    for (int i = 0; i < 590'000; ++i) {
        char nome[128];
        std::snprintf(nome, sizeof nome,
                      "\"/sessoes/casamento/originais/subpasta-%06d/IMG_%08d_nome_comprido.JPG\",",
                      i / 100, i);
        caminhos += nome;
    }
    zeros.reserve(56'000'000);
    for (int i = 0; i < 28'000'000; ++i) zeros += "0,";
    const auto abertura = texto.find("\"photo_paths\": [");
    ASSERT_NE(abertura, std::string::npos);
    const std::size_t depois = abertura + std::string("\"photo_paths\": [").size();
    const std::string muitos_caminhos = texto.substr(0, depois) + caminhos + texto.substr(depois);
    const std::string com_lixo = "{\"lixo\": [" + zeros + "0]," + texto.substr(texto.find('{') + 1);

    for (const std::string* conteudo : {&muitos_caminhos, &com_lixo}) {
        const fs::path arquivo = tmp / "grande.tessela.json";
        std::ofstream(arquivo, std::ios::binary) << *conteudo;
        const long tamanho_kb = static_cast<long>(conteudo->size() / 1024);
        const Processo p =
            teste::rodar_orvela("--abrir-projeto " + citado(arquivo) +
                                    " -q leve --sobrescrever -o " + citado(tmp / "b.pdf"),
                                tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        // The largest child so far: this one, the save above is far smaller.
        rusage uso{};
        ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &uso), 0);
        EXPECT_LE(uso.ru_maxrss, 4 * tamanho_kb + 100 * 1024)
            << "KB no pico, arquivo de " << tamanho_kb << " KB";
    }
}

}  // namespace

#endif
