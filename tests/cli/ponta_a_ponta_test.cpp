// The built program run on real files, as a photographer runs it: a small session
// folder in, a published PDF out, reopened and read back.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/fotos/gerador.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using orvela::teste::conteudo_da_pasta;

namespace {

// The readable photographs of the shared session, in natural order.
const std::vector<std::string> LEGIVEIS{"IMG_0001", "IMG_0002", "IMG_0003", "IMG_0004"};
const std::string CORROMPIDA = "IMG_0005.jpg";

// One small session: a JPEG written here, a real sample JPEG, a PNG, a RAW
// container with its embedded preview, and a file that only pretends to be a JPEG.
void criar_sessao(const fs::path& pasta) {
    fs::create_directories(pasta);
    escrever_jpeg(pasta / "IMG_0001.jpg", 360, 240, 1);
    fs::copy_file(jpeg_de_exemplo(), pasta / "IMG_0002.jpg");
    escrever_png(pasta / "IMG_0003.png", 240, 320, 2);
    fs::copy_file(raw_de_exemplo(), pasta / "IMG_0004.nef");
    std::ofstream(pasta / CORROMPIDA) << "isto não é um JPEG";
}

class PontaAPonta : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        raiz_ = std::make_unique<PastaTemporaria>();
        criar_sessao(sessao());
    }
    static void TearDownTestSuite() { raiz_.reset(); }

    static fs::path sessao() { return raiz_->caminho() / "sessao"; }

    // Runs the program on the shared session with `opcoes`, writing to a fresh
    // destination outside the session folder.
    Processo rodar_para(const std::string& nome_pdf, const std::string& opcoes) {
        destino_ = tmp_ / nome_pdf;
        return teste::rodar_orvela(citado(sessao()) + " -o " + citado(destino_) + " " + opcoes,
                                   tmp_.caminho());
    }

    static std::unique_ptr<PastaTemporaria> raiz_;
    PastaTemporaria tmp_;
    fs::path destino_;
};

std::unique_ptr<PastaTemporaria> PontaAPonta::raiz_;

TEST_F(PontaAPonta, SessaoPequenaComPadroes) {
    const fs::path pdf = sessao() / "sessao - provas.pdf";
    ASSERT_FALSE(fs::exists(pdf));
    const Processo p = teste::rodar_orvela(citado(sessao()), tmp_.caminho());
    ASSERT_EQ(p.status, 0) << p.saida << p.erro;

    // Standard output holds the summary alone.
    const Resumo r = ler_resumo(p.saida);
    EXPECT_EQ(r.modo, "prova");
    EXPECT_EQ(r.semente, "0");
    EXPECT_EQ(r.pdf, pdf.string());
    EXPECT_EQ(r.fotos, 4);
    EXPECT_GT(r.paginas, 0);
    EXPECT_EQ(linhas_de(p.saida).size(), 4u) << p.saida;
    EXPECT_EQ(p.saida.find('\r'), std::string::npos);

    // Progress on the error stream, which is no terminal here: one plain line per
    // phase, each once (the export's second look at the folder is not shown).
    std::vector<std::string> fases;
    std::istringstream erro(p.erro);
    for (std::string linha; std::getline(erro, linha);)
        if (linha_de_progresso(linha)) fases.push_back(linha);
    EXPECT_EQ(fases, (std::vector<std::string>{"Procurando fotos…", "Analisando as fotos…",
                                               "Compondo o fotolivro…", "Preparando fotos…",
                                               "Diagramando o PDF…"}));
    EXPECT_EQ(p.erro.find('\r'), std::string::npos);

    // The corrupt file is reported, and only it.
    const std::string prefixo = "  ignorado: " + CORROMPIDA + " (";
    // (The fixtures are small, so low-resolution warnings follow it; they are not failures.)
    EXPECT_EQ(sem_progresso(p.erro).rfind(prefixo, 0), 0u) << p.erro;
    EXPECT_EQ(p.erro.find("ignorado: "), p.erro.rfind("ignorado: ")) << p.erro;

    // The published PDF: the cover plus every page, all A4 landscape.
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const auto paginas = paginas_do_pdf(pdf);
    EXPECT_EQ(static_cast<int>(paginas.size()), r.paginas + 2);  // cover, pages, note
    esperar_a4_paisagem(paginas);
    EXPECT_TRUE(temporarios_em(sessao()).empty());

    // A proof carries every readable photograph's code, and nothing of the corrupt one.
    if (const auto texto = texto_do_pdf(pdf, tmp_.caminho())) {
        const auto achados = codigos(*texto);
        for (const auto& codigo : LEGIVEIS) EXPECT_TRUE(contem(achados, codigo)) << codigo;
        EXPECT_FALSE(contem(achados, "IMG_0005")) << *texto;
    }
    fs::remove(pdf);
}

TEST_F(PontaAPonta, ModoECapa) {
    struct Caso {
        std::string opcoes;
        std::string modo;
        bool capa;
        bool codigos;
    };
    const std::vector<Caso> casos{
        {"--modo fotolivro", "fotolivro", true, false},
        {"--album --modo prova", "prova", true, true},
        {"--modo prova --album", "fotolivro", true, false},
        {"--sem-capa", "prova", false, true},
        {"--capa classica", "prova", true, true},
        {"--capa mosaico --modo fotolivro", "fotolivro", true, false},
        {"--capa curvas_editoriais", "prova", true, true},
    };
    int k = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.opcoes);
        const Processo p = rodar_para("caso" + std::to_string(k++) + ".pdf", caso.opcoes);
        ASSERT_EQ(p.status, 0) << p.saida << p.erro;
        const Resumo r = ler_resumo(p.saida);
        EXPECT_EQ(r.modo, caso.modo);
        EXPECT_EQ(r.pdf, destino_.string());
        EXPECT_EQ(r.fotos, 4);
        const auto paginas = paginas_do_pdf(destino_);
        EXPECT_EQ(static_cast<int>(paginas.size()),
                  r.paginas + (caso.capa ? 1 : 0) + (caso.modo == "prova" ? 1 : 0));
        esperar_a4_paisagem(paginas);
        EXPECT_TRUE(temporarios_em(tmp_.caminho()).empty());
        if (const auto texto = texto_do_pdf(destino_, tmp_.caminho())) {
            const auto achados = codigos(*texto);
            if (caso.codigos)
                for (const auto& codigo : LEGIVEIS) EXPECT_TRUE(contem(achados, codigo)) << codigo;
            else
                EXPECT_TRUE(achados.empty()) << *texto;
        }
    }
}

TEST_F(PontaAPonta, SementeEscolhida) {
    const Processo p = rodar_para("semente.pdf", "--semente 5");
    ASSERT_EQ(p.status, 0) << p.erro;
    const Resumo r = ler_resumo(p.saida);
    EXPECT_EQ(r.semente, "5");
    EXPECT_EQ(r.fotos, 4);
    const auto paginas = paginas_do_pdf(destino_);
    EXPECT_EQ(static_cast<int>(paginas.size()), r.paginas + 2);  // cover, pages, note
    esperar_a4_paisagem(paginas);
}

// On a terminal: one line overwritten by each message, on the error stream; every
// photograph announced once, though the export looks at the folder again; the
// line ended before the summary.
TEST_F(PontaAPonta, NumTerminalUmaLinhaECadaFaseUmaVez) {
    const Processo t = teste::rodar_orvela_num_terminal(
        {sessao().string(), "-q", "leve", "-o", (tmp_ / "terminal.pdf").string()});
    ASSERT_EQ(t.status, 0) << t.saida;
    for (int i = 1; i <= 5; ++i) {
        const std::string foto =
            "\rAnalisando IMG_000" + std::to_string(i) + " · " + std::to_string(i) + " de 5 fotos";
        const auto primeira = t.saida.find(foto);
        EXPECT_NE(primeira, std::string::npos) << t.saida;
        EXPECT_EQ(t.saida.find(foto, primeira + 1), std::string::npos) << t.saida;
    }
    const auto pronto = t.saida.find("\rPronto.");
    ASSERT_NE(pronto, std::string::npos) << t.saida;
    EXPECT_NE(t.saida.find("\r\nModo: prova\r\n", pronto), std::string::npos) << t.saida;
}

TEST_F(PontaAPonta, DestinoExistenteSoComSobrescrever) {
    const fs::path destino = tmp_ / "existente.pdf";
    std::ofstream(destino) << "%PDF antigo";

    const Processo recusado = rodar_para("existente.pdf", "");
    EXPECT_EQ(recusado.status, 1);
    EXPECT_EQ(recusado.erro,
              "Erro: O PDF de destino já existe: " + destino.string() +
                  ". Escolha outro caminho ou use --sobrescrever para substituí-lo.\n");
    EXPECT_EQ(ler(destino), "%PDF antigo");

    const Processo substituido = rodar_para("existente.pdf", "--sobrescrever");
    ASSERT_EQ(substituido.status, 0) << substituido.erro;
    const Resumo r = ler_resumo(substituido.saida);
    EXPECT_EQ(r.pdf, destino.string());
    EXPECT_EQ(static_cast<int>(paginas_do_pdf(destino).size()),
              r.paginas + 2);  // cover, pages, note
    EXPECT_TRUE(temporarios_em(tmp_.caminho()).empty());
}

TEST(PontaAPontaAmostra, UsaAsDozePrimeirasEmOrdemNatural) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "muitas";
    fs::create_directories(pasta);
    // foto_1 … foto_14: natural order puts foto_13 and foto_14 last, while plain
    // text order would put them among the first.
    for (int i = 1; i <= 14; ++i)
        escrever_jpeg(pasta / ("foto_" + std::to_string(i) + ".jpg"), 200, 140 + 5 * i, i);
    const fs::path destino = tmp / "amostra.pdf";
    const Processo p = teste::rodar_orvela(
        citado(pasta) + " --amostra -q leve -o " + citado(destino), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    const Resumo r = ler_resumo(p.saida);
    EXPECT_EQ(r.fotos, 12);
    EXPECT_EQ(static_cast<int>(paginas_do_pdf(destino).size()),
              r.paginas + 2);  // cover, pages, note
    if (const auto texto = texto_do_pdf(destino, tmp.caminho())) {
        auto achados = codigos(*texto, "foto_[0-9]+");
        std::sort(achados.begin(), achados.end());
        achados.erase(std::unique(achados.begin(), achados.end()), achados.end());
        std::vector<std::string> esperados;
        for (int i = 1; i <= 12; ++i) esperados.push_back("foto_" + std::to_string(i));
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(achados, esperados) << *texto;
    }
}

TEST_F(PontaAPonta, AvisosDaCapaNoFluxoDeErros) {
    // After the summary, one line per cover warning on the error stream.
    const Processo p = rodar_para("aviso.pdf", "--logo " + citado(tmp_ / "sumiu.png"));
    ASSERT_EQ(p.status, 0) << p.saida << p.erro;
    ler_resumo(p.saida);
    const std::string aviso =
        "  aviso: O logotipo não foi encontrado; a capa foi criada sem ele.\n";
    EXPECT_NE(p.erro.find(aviso), std::string::npos) << p.erro;
    EXPECT_EQ(p.erro.find(aviso), p.erro.rfind(aviso)) << p.erro;  // once
    EXPECT_LT(p.erro.find("  ignorado: "), p.erro.find(aviso)) << p.erro;
}

// The words pdftotext finds on the cover, with their boxes.
struct Palavra {
    std::string texto;
    double x0, y0, x1, y1;
};
std::vector<Palavra> palavras_da_capa(const fs::path& pdf, const fs::path& pasta) {
    const fs::path saida = pasta / "capa.html";
    const std::string comando =
        "pdftotext -enc UTF-8 -bbox -f 1 -l 1 " + citado(pdf) + " " + citado(saida);
    if (std::system(comando.c_str()) != 0) return {};
    const std::string html = ler(saida);
    const std::regex re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Palavra> palavras;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it)
        palavras.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                            std::stod((*it)[3].str()), std::stod((*it)[4].str())});
    return palavras;
}

TEST(PontaAPontaCapa, TextoDaCapaDaAmostraCabeNaPagina) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    // Logos of extreme shapes: 4:1 and 1:3.
    const auto logo = [&](const std::string& nome, int w, int h) {
        Imagem img(w, h, Canais::RGBA, true);
        for (int y = h / 10; y < h - h / 10; ++y)
            for (int x = w / 10; x < w - w / 10; ++x) {
                std::uint8_t* p = img.pixel(x, y);
                p[0] = 30, p[1] = 30, p[2] = 40, p[3] = 255;
            }
        gravar(tmp / nome, codificar_png(img));
        return citado(tmp / nome);
    };
    const std::string site = " --site www.estudiolume.com.br";
    const std::string titulo_longo =
        " -t " + citado("Casamento de Marina Albuquerque e Rafael Nogueira em Itu");
    struct Caso {
        std::string nome, opcoes;
    };
    const std::vector<Caso> casos{
        {"logo padrão", ""},
        {"logo largo", " --logo " + logo("largo.png", 800, 200) + site},
        {"logo alto", " --logo " + logo("alto.png", 200, 600) + site},
        {"título longo", titulo_longo + site},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const fs::path pdf = tmp / "capa.pdf";
        const Processo p =
            teste::rodar_orvela(citado(teste::pasta_amostras()) + " -q leve --sobrescrever -o " +
                                    citado(pdf) + caso.opcoes,
                                tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        const auto palavras = palavras_da_capa(pdf, tmp.caminho());
        std::string junto;
        for (const Palavra& w : palavras) {
            junto += w.texto;
            // Every word on the page.
            EXPECT_GE(w.y0, 0.0) << w.texto;
            EXPECT_LE(w.y1, 595.28) << w.texto;
            EXPECT_GE(w.x0, 0.0) << w.texto;
            EXPECT_LE(w.x1, 841.89) << w.texto;
        }
        // Letter-spaced text may come out in pieces or with its spaces inside one
        // word: compare without spaces.
        junto.erase(std::remove(junto.begin(), junto.end(), ' '), junto.end());
        for (const std::string esperado :
             {"PROVASDOENSAIO", "Escolhasuasfavoritas",
              "MARQUEASCAIXASDASFAVORITASAOLADODOSCÓDIGOSEDEVOLVAESTEPDF"})
            EXPECT_NE(junto.find(esperado), std::string::npos) << esperado << "\n" << junto;
        // No two lines of text overlap, the site included.
        for (std::size_t i = 0; i < palavras.size(); ++i)
            for (std::size_t j = i + 1; j < palavras.size(); ++j) {
                const Palavra &a = palavras[i], &b = palavras[j];
                const bool sobrepostas = a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 &&
                                         a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
                EXPECT_FALSE(sobrepostas) << a.texto << " × " << b.texto;
            }
    }
}

TEST(PontaAPontaCapa, CurvasAceitaTituloComumEmDuasLinhas) {
    PastaTemporaria tmp;
    const fs::path pdf = tmp / "curvas.pdf";
    const Processo p = teste::rodar_orvela(
        citado(teste::pasta_amostras()) + " -q leve --capa curvas_editoriais -t " +
            citado("Casamento Marina e Rafael") + " -o " + citado(pdf),
        tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_TRUE(fs::is_regular_file(pdf));
}

TEST(PontaAPontaErros, PastasSemFotosLegiveis) {
    PastaTemporaria tmp;
    const fs::path vazia = tmp / "vazia";
    fs::create_directories(vazia);
    std::ofstream(vazia / "notas.txt") << "não é foto";
    const fs::path ilegiveis = tmp / "ilegiveis";
    fs::create_directories(ilegiveis);
    std::ofstream(ilegiveis / "a.jpg") << "nada";
    std::ofstream(ilegiveis / "b.png") << "nada";
    const fs::path ausente = tmp / "ausente";

    struct Caso {
        fs::path pasta;
        std::string opcoes;
        std::string erro;
    };
    // "Veja a lista de erros." is followed by the list, whatever made it.
    const std::string lista = "  ignorado: a.jpg (a.jpg: ";
    const std::vector<Caso> casos{
        {vazia, "", "Nenhuma foto encontrada nessa pasta.\n"},
        {ilegiveis, "", "Nenhuma foto pôde ser lida. Veja a lista de erros.\n" + lista},
        {ilegiveis, " --folha-de-contato",
         "Nenhuma foto pôde ser lida. Veja a lista de erros.\n" + lista},
        {ausente, "", "Pasta não encontrada: " + ausente.string() + "\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pasta.filename().string() + caso.opcoes);
        const Processo p = teste::rodar_orvela(citado(caso.pasta) + caso.opcoes, tmp.caminho());
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(sem_progresso(p.erro).rfind("Erro: " + caso.erro, 0), 0u) << p.erro;
        const bool com_lista = caso.erro.ends_with(lista);
        EXPECT_EQ(p.erro.find("\n  ignorado: b.png (b.png: ") != std::string::npos, com_lista)
            << p.erro;
        if (!com_lista) {
            EXPECT_EQ(sem_progresso(p.erro), "Erro: " + caso.erro);
        }
        EXPECT_EQ(p.saida.find("Modo:"), std::string::npos) << p.saida;
        const fs::path pdf = caso.pasta / (caso.pasta.filename().string() + " - provas.pdf");
        EXPECT_FALSE(fs::exists(pdf));
        if (fs::exists(caso.pasta)) {
            EXPECT_TRUE(temporarios_em(caso.pasta).empty());
        }
    }
    EXPECT_FALSE(fs::exists(ausente)) << "a pasta ausente não deve ser criada";
}

// Control characters in a file's name and in the texts typed reach nothing in
// the PDF, and one warning says where they were; a link that points nowhere and an
// empty file are named as what they are.
TEST(PontaAPontaErros, ControlesRetiradosComUmAvisoEArquivosDitosComoSao) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG\x1b_1.jpg", 300, 200, 1);
    escrever_jpeg(sessao / "IMG_2.jpg", 200, 300, 2);
    fs::create_symlink(tmp / "sumiu.jpg", sessao / "IMG_3.jpg");
    std::ofstream(sessao / "IMG_4.jpg").close();
    const fs::path pdf = tmp / "prova.pdf";
    const Processo p =
        teste::rodar_orvela(citado(sessao) + " -q leve --sem-capa -o " + citado(pdf) + " -t " +
                                citado("T\x07itulo") + " --estudio " + citado("Est\x1b[2Judio"),
                            tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(sem_avisos_de_resolucao(p.erro),
              "  ignorado: IMG_3.jpg (IMG_3.jpg: é um link simbólico que não aponta para nada)\n"
              "  ignorado: IMG_4.jpg (IMG_4.jpg: arquivo vazio (0 bytes))\n"
              "  aviso: Caracteres de controle (como ESC e BEL, que nada desenham) foram retirados "
              "do título, do nome do estúdio e de um código de foto no PDF.\n");
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pdf);
    std::string textos = documento.info("Title") + documento.info("Author");
    for (const auto& campo : documento.caixas_de_marcar()) textos += campo.nome;
    if (const auto texto = texto_do_pdf(pdf, tmp.caminho())) textos += *texto;
    for (const char c : textos)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\f') << textos;
    EXPECT_NE(textos.find("IMG_1"), std::string::npos) << textos;
    EXPECT_NE(textos.find("Titulo"), std::string::npos) << textos;

    // The code as printed picks the photograph.
    std::ofstream(tmp / "lista.txt") << "IMG_1";
    const Processo lista = teste::rodar_orvela(
        citado(sessao) + " --escolhas " + citado(tmp / "lista.txt"), tmp.caminho());
    EXPECT_EQ(lista.saida, "IMG\\x1b_1\n1 foto escolhida\n") << lista.erro;
}

// A photograph deleted while the folder is analysed is reported, not left out
// without a word.
TEST(PontaAPontaErros, FotoApagadaDuranteAAnaliseEDita) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    for (int i = 1; i <= 24; ++i)
        escrever_jpeg(sessao / ("IMG_" + std::to_string(1000 + i) + ".jpg"), 1600, 1067, i);
    teste::OrvelaRodando orvela(
        {sessao.string(), "-q", "leve", "--sem-capa", "-o", (tmp / "a.pdf").string()});
    using namespace std::chrono_literals;
    // Listed by now; the last one in order is measured last.
    ASSERT_TRUE(orvela.esperar_saida("Analisando as fotos…", 60s)) << orvela.erro();
    orvela.sinalizar(SIGSTOP);
    fs::remove(sessao / "IMG_1024.jpg");
    orvela.sinalizar(SIGCONT);
    ASSERT_EQ(orvela.esperar_fim(60s), 0) << orvela.erro();
    EXPECT_NE(orvela.erro().find("  ignorado: IMG_1024.jpg (IMG_1024.jpg: o arquivo não existe "
                                 "(foi apagado ou movido?))"),
              std::string::npos)
        << orvela.erro();
    EXPECT_NE(orvela.saida().find("23 fotos"), std::string::npos) << orvela.saida();
}

// A background that is no colour is refused instead of quietly becoming the
// default; a bleed written with the Brazilian decimal comma is the bleed meant.
TEST(PontaAPontaErros, ValoresDasOpcoesComoOFotografoEscreve) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_1.jpg", 300, 200, 1);
    Processo p = teste::rodar_orvela(
        citado(sessao) + " -o " + citado(tmp / "a.pdf") + " --fundo azulado", tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.erro.find("opção --fundo: cor inválida: 'azulado'. Use #RRGGBB ou #RGB, ex.: "
                          "#16161A."),
              std::string::npos)
        << p.erro;
    EXPECT_FALSE(fs::exists(tmp / "a.pdf"));
    p = teste::rodar_orvela(
        citado(sessao) + " -q leve -o " + citado(tmp / "b.pdf") + " --sem-capa --sangria 3,5",
        tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), tmp / "b.pdf");
    const auto midia = documento.caixa_midia(0);
    const auto corte = documento.caixa_corte(0);
    EXPECT_NEAR(corte[0] - midia[0], 3.5 / 25.4 * 72.0, 0.01);  // 3.5 mm of bleed
}

// A name built to mislead (a right-to-left override that shows "gpj.exe" as
// "exe.jpg", a zero-width space) is shown escaped wherever it reaches the
// terminal: progress, the PDF's path, the list of files left out.
TEST(PontaAPontaErros, ControlesInvisiveisChegamEscapadosAoTerminal) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG\u200B_1.jpg", 240, 160, 1);
    std::ofstream(sessao / "foto\u202Egpj.exe.jpg") << "nada";
    const fs::path pdf = tmp / "a\u2067b.pdf";
    const Processo p =
        teste::rodar_orvela(citado(sessao) + " -q leve -o " + citado(pdf), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    // On a terminal the progress names each photograph.
    const Processo t = teste::rodar_orvela_num_terminal(
        {sessao.string(), "-q", "leve", "--sobrescrever", "-o", pdf.string()});
    ASSERT_EQ(t.status, 0) << t.saida;
    for (const std::string* texto : {&p.saida, &p.erro, &t.saida})
        for (const char* cru : {"\u200B", "\u202E", "\u2067"})
            EXPECT_EQ(texto->find(cru), std::string::npos) << *texto;
    EXPECT_NE(t.saida.find("Analisando IMG\\u200b_1"), std::string::npos) << t.saida;
    EXPECT_NE(p.saida.find("a\\u2067b.pdf\n"), std::string::npos) << p.saida;
    EXPECT_EQ(sem_progresso(p.erro).rfind("  ignorado: foto\\u202egpj.exe.jpg (", 0), 0u) << p.erro;
}

// A FIFO, a device and a folder where a photograph or the logo should be are named
// as what they are, and the run neither waits on them nor reads without end.
TEST(PontaAPontaErros, EntradasQueNaoSaoArquivosComunsSaoNomeadas) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao / "IMG_4.jpg");
    escrever_jpeg(sessao / "IMG_1.jpg", 240, 160, 1);
    ASSERT_EQ(::mkfifo((sessao / "IMG_2.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", sessao / "IMG_3.jpg");
    ASSERT_EQ(::mkfifo((tmp / "logo.png").c_str(), 0600), 0);

    for (const fs::path& logo : {tmp / "logo.png", fs::path("/dev/zero"), sessao / "IMG_4.jpg"}) {
        SCOPED_TRACE(logo);
        const fs::path pdf = tmp / "saida.pdf";
        const Processo p = teste::rodar_orvela(citado(sessao) + " -q leve --sobrescrever -o " +
                                                   citado(pdf) + " --logo " + citado(logo),
                                               tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(ler_resumo(p.saida).fotos, 1);
        EXPECT_EQ(sem_avisos_de_resolucao(p.erro),
                  "  ignorado: IMG_2.jpg (IMG_2.jpg: não é um arquivo comum)\n"
                  "  ignorado: IMG_3.jpg (IMG_3.jpg: não é um arquivo comum)\n"
                  "  ignorado: IMG_4.jpg (IMG_4.jpg: não é um arquivo comum)\n"
                  "  aviso: O logotipo não é um arquivo comum; a capa foi criada sem ele.\n");
    }
}

// A logo of a megabyte declaring 15000 × 16000 pixels is decoded straight to the
// size the cover and the watermark use: the run stays small. One whose header
// declares more than any photograph may have is refused before any pixel.
TEST(PontaAPontaErros, LogoBombaReduzidoAoLerEAlemDoLimiteRecusado) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_1.jpg", 240, 160, 1);
    teste::gravar(tmp / "bomba.png", teste::png_bomba(15000, 16000));
    teste::gravar(tmp / "alem.png", teste::png_so_cabecalho(20000, 20000));

    const Processo bomba =
        teste::rodar_orvela(citado(sessao) + " -q leve -o " + citado(tmp / "a.pdf") + " --logo " +
                                citado(tmp / "bomba.png"),
                            tmp.caminho());
    ASSERT_EQ(bomba.status, 0) << bomba.erro;
    EXPECT_EQ(sem_avisos_de_resolucao(bomba.erro), "");
    rusage uso{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &uso), 0);
    EXPECT_LT(uso.ru_maxrss, 400 * 1024) << "KB no pico";  // a whole decode is 960 MB

    const Processo alem =
        teste::rodar_orvela(citado(sessao) + " -q leve -o " + citado(tmp / "b.pdf") + " --logo " +
                                citado(tmp / "alem.png"),
                            tmp.caminho());
    ASSERT_EQ(alem.status, 0) << alem.erro;
    EXPECT_EQ(sem_avisos_de_resolucao(alem.erro),
              "  aviso: O logotipo não pôde ser lido; a capa foi criada sem ele.\n");
}

// An empty -o is a mistake, not "the default place".
TEST(PontaAPontaErros, SaidaVaziaRecusada) {
    PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_1.jpg", 240, 160, 1);
    const Processo p = teste::rodar_orvela(citado(sessao) + " -o ''", tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_TRUE(p.erro.ends_with(
        "erro: opção --saida: a saída não pode ser vazia; informe um arquivo .pdf\n"))
        << p.erro;
    EXPECT_EQ(conteudo_da_pasta(sessao), std::vector<std::string>{"IMG_1.jpg"});
}

}  // namespace

#endif
