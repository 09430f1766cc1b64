// The built program sending the photobook out: the lab's JPEG files read back by
// exiftool, the print PDF through a prepress check over qpdf's JSON and through
// poppler and Ghostscript, and the options that go only together.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "orvela/motor/laboratorio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;
using orvela::teste::conteudo_da_pasta;

namespace {

bool existe(const char* programa) {
    return std::system(("command -v " + std::string(programa) + " >/dev/null 2>&1").c_str()) == 0;
}

// exiftool's tags of every file of a folder: file name → tag → value.
std::map<std::string, std::map<std::string, std::string>> etiquetas(const fs::path& pasta) {
    const std::string texto = saida_de(
        "exiftool -s -s -G0 -FileName -ImageWidth -ImageHeight -JFIF:XResolution "
        "-EXIF:XResolution -EXIF:YResolution -EXIF:ResolutionUnit -EXIF:ColorSpace "
        "-ICC_Profile:ProfileDescription -ICC_Profile:ColorSpaceData " +
        citado(pasta) + "/*.jpg");
    std::map<std::string, std::map<std::string, std::string>> arquivos;
    std::map<std::string, std::string>* atual = nullptr;
    std::istringstream linhas(texto);
    const std::regex linha_re(R"(^\[(\w+)\]\s+(\w+): (.*)$)");
    for (std::string linha; std::getline(linhas, linha);) {
        std::smatch m;
        if (!std::regex_match(linha, m, linha_re)) continue;
        if (m[2] == "FileName") atual = &arquivos[m[3]];
        if (atual) (*atual)[m[1].str() + ":" + m[2].str()] = m[3];
    }
    return arquivos;
}

TEST(PontaAPontaLaboratorio, SessaoDeExemploEmLaminasLidaPeloExiftool) {
    // The lab's bleed (3 mm) on every side of a page; a spread is two pages and the
    // outer bleed of each at 300 ppi: 2 × 297 mm + 2 × 3 mm by 210 mm + 2 × 3 mm for
    // A4 landscape, 2 × 300 mm + 2 × 3 mm by 300 mm + 2 × 3 mm for the 30 × 30 album.
    // The cover is a page of its own.
    const struct {
        std::string formato;
        TamanhoImagem capa, lamina;
    } casos[] = {
        {"a4-paisagem", {3579, 2551}, {7086, 2551}},
        {"30x30", {3614, 3614}, {7158, 3614}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formato);
        PastaTemporaria pasta;
        const fs::path lab = pasta / "entrega com espaço" / "lab";
        const Processo p =
            rodar_orvela(citado(teste::pasta_amostras()) + " --modo fotolivro --formato " +
                             caso.formato + " --laboratorio " + citado(lab) + " --laminas",
                         pasta.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_NE(p.saida.find("\n" + lab.string() + "\n"), std::string::npos) << p.saida;
        EXPECT_NE(p.saida.find("5 arquivos JPEG a 300 ppi, em lâminas"), std::string::npos)
            << p.saida;
        const std::vector<std::string> nomes{"00-capa.jpg", "01.jpg", "02-03.jpg", "04-05.jpg",
                                             "06-07.jpg"};
        EXPECT_EQ(conteudo_da_pasta(lab), nomes);
        EXPECT_EQ(conteudo_da_pasta(lab.parent_path()), std::vector<std::string>{"lab"});
        for (const auto& nome : nomes)
            EXPECT_EQ(ler_tamanho((lab / nome).string()),
                      nome == "00-capa.jpg" ? caso.capa : caso.lamina)
                << nome;
        if (!existe("exiftool")) GTEST_SKIP() << "exiftool ausente (libimage-exiftool-perl)";
        const auto lidas = etiquetas(lab);
        ASSERT_EQ(lidas.size(), nomes.size());
        for (const auto& [nome, tags] : lidas) {
            const TamanhoImagem t = nome == "00-capa.jpg" ? caso.capa : caso.lamina;
            EXPECT_EQ(tags.at("File:ImageWidth"), std::to_string(t.largura)) << nome;
            EXPECT_EQ(tags.at("File:ImageHeight"), std::to_string(t.altura)) << nome;
            EXPECT_EQ(tags.at("EXIF:XResolution"), "300") << nome;
            EXPECT_EQ(tags.at("EXIF:YResolution"), "300") << nome;
            EXPECT_EQ(tags.at("EXIF:ResolutionUnit"), "inches") << nome;
            EXPECT_EQ(tags.at("EXIF:ColorSpace"), "sRGB") << nome;
            EXPECT_EQ(tags.at("JFIF:XResolution"), "300") << nome;
            EXPECT_EQ(tags.at("ICC_Profile:ProfileDescription"), "sRGB IEC61966-2.1") << nome;
            EXPECT_EQ(tags.at("ICC_Profile:ColorSpaceData"), "RGB") << nome;
        }
    }
}

// The destination is checked before any photograph is read; a proof, a PDF path
// or a format outside the limits never reach the lab.
TEST(PontaAPontaLaboratorio, OpcoesRecusadasAntesDeLerAsFotos) {
    PastaTemporaria pasta, saidas;  // the runs' own output files go to `saidas`
    const fs::path sessao = pasta / "sessao";
    fs::create_directories(sessao);
    escrever_jpeg(sessao / "IMG_0001.jpg", 600, 400, 1);
    const std::string s = citado(sessao);
    const std::string lab = citado(pasta / "lab");
    const struct {
        std::string argumentos;
        int status;
        std::string mensagem;
    } casos[] = {
        {s + " --laboratorio " + lab, 2,
         "opção --laboratorio: é para o fotolivro; use também --modo fotolivro (a prova leva "
         "marca d'água e códigos)"},
        {s + " --impressao", 2,
         "opção --impressao: é para o fotolivro; use também --modo fotolivro (a prova leva marca "
         "d'água e códigos)"},
        {s + " --modo fotolivro --laminas", 2, "opção --laminas: use-a com --laboratorio"},
        {s + " --modo fotolivro --perfil-impressao x.icc", 2,
         "opção --perfil-impressao: use-a com --impressao"},
        {s + " --modo fotolivro --laboratorio " + lab + " -o a.pdf", 2,
         "opção --laboratorio: não permitida com a opção --saida"},
        {s + " --modo fotolivro --laboratorio " + lab + " --impressao", 2,
         "opção --laboratorio: não permitida com a opção --impressao"},
        {s + " --folha-de-contato --laboratorio " + lab, 2,
         "opção --folha-de-contato: não permitida com a opção --laboratorio"},
        {s + " --formato 50x50", 2, "opção --formato: formato inválido: '50x50'. Use a4-paisagem"},
        {s + " --modo fotolivro --impressao --perfil-impressao " +
             citado("/usr/share/color/icc/ghostscript/srgb.icc") + " -o " + citado(pasta / "x.pdf"),
         1, "não o de uma condição de impressão"},
    };
    for (const auto& caso : casos) {
        const Processo p = rodar_orvela(caso.argumentos, saidas.caminho());
        EXPECT_EQ(p.status, caso.status) << caso.argumentos << "\n" << p.erro;
        EXPECT_NE(p.erro.find(caso.mensagem), std::string::npos) << caso.argumentos << "\n"
                                                                 << p.erro;
        EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), std::vector<std::string>{"sessao"})
            << caso.argumentos;
    }

    // A folder with files in it: refused before reading anything, then replaced
    // when asked, and only while it holds nothing but a lab export's files.
    fs::create_directories(pasta / "lab");
    std::ofstream(pasta / "lab" / "01.jpg") << "antigo";
    const std::string para_o_lab = s + " --modo fotolivro --sem-capa --laboratorio " + lab;
    const Processo recusado = rodar_orvela(para_o_lab, saidas.caminho());
    EXPECT_EQ(recusado.status, 1);
    EXPECT_NE(recusado.erro.find("A pasta de destino já existe e não está vazia"),
              std::string::npos)
        << recusado.erro;
    EXPECT_EQ(recusado.saida.find("Analisando"), std::string::npos) << recusado.saida;
    const Processo substituido = rodar_orvela(para_o_lab + " --sobrescrever", saidas.caminho());
    ASSERT_EQ(substituido.status, 0) << substituido.erro;
    EXPECT_EQ(conteudo_da_pasta(pasta / "lab"), std::vector<std::string>{"01.jpg"});
    EXPECT_GT(fs::file_size(pasta / "lab" / "01.jpg"), 1000u);
}

// The print PDF passes the prepress check and every reader opens it; the screen
// PDF of the same book is no PDF/X.
TEST(PontaAPontaImpressao, PdfX4PassaNaConferenciaDePreImpressao) {
    if (!existe("qpdf") || !existe("python3")) GTEST_SKIP() << "qpdf ou python3 ausente";
    if (!fs::exists("/usr/share/color/icc/ghostscript/default_cmyk.icc"))
        GTEST_SKIP() << "perfil CMYK padrão ausente (libgs-common)";
    PastaTemporaria pasta;
    const fs::path sessao = pasta / "sessao";
    fs::create_directories(sessao);
    for (int i = 1; i <= 4; ++i)
        escrever_jpeg(sessao / ("IMG_000" + std::to_string(i) + ".jpg"), 900, 600, i);
    const fs::path x4 = pasta / "grafica.pdf", tela = pasta / "tela.pdf";
    const std::string base = citado(sessao) + " --modo fotolivro -t " + citado("Ana & Léo");
    ASSERT_EQ(rodar_orvela(base + " --impressao -o " + citado(x4), pasta.caminho()).status, 0);
    ASSERT_EQ(rodar_orvela(base + " -o " + citado(tela), pasta.caminho()).status, 0);
    const std::string conferencia =
        "python3 " + citado(teste::pasta_testes() / "cli" / "prepress_pdfx.py") + " ";
    EXPECT_EQ(saida_de(conferencia + citado(x4)), "");
    EXPECT_NE(saida_de(conferencia + citado(tela)).find("Info sem GTS_PDFXVersion"),
              std::string::npos);

    EXPECT_EQ(std::system(("qpdf --check " + citado(x4) + " >/dev/null").c_str()), 0);
    if (existe("pdfinfo")) {
        const std::string info = saida_de("pdfinfo -box " + citado(x4));
        EXPECT_NE(info.find("PDF subtype:    PDF/X-4"), std::string::npos) << info;
        EXPECT_NE(info.find("TrimBox:             8.50     8.50   850.39   603.78"),
                  std::string::npos)
            << info;
    }
    if (existe("gs")) {
        const std::string erros =
            saida_de("gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage " + citado(x4) + " 2>&1");
        EXPECT_EQ(erros, "") << erros;
    }

    // The same book for a portrait album: PDF/X-4 on its own page.
    const fs::path retrato = pasta / "retrato.pdf";
    ASSERT_EQ(
        rodar_orvela(base + " --formato 20x30 --impressao -o " + citado(retrato), pasta.caminho())
            .status,
        0);
    EXPECT_EQ(saida_de(conferencia + citado(retrato)), "");
    if (existe("pdfinfo")) {
        const std::string info = saida_de("pdfinfo -box " + citado(retrato));
        EXPECT_NE(info.find("TrimBox:             8.50     8.50   575.43   858.90"),
                  std::string::npos)
            << info;
    }
}

}  // namespace

#endif  // ORVELA_EXE
