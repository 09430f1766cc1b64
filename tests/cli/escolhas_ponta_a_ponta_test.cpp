// The client's choice through the built program: a proof exported with its
// boxes, three of them ticked as a reader would, read back, and the photobook
// and the copies made from exactly those photographs; the same from a pasted
// list; and every way the choice can be wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "orvela/base/pdf/pdf.hpp"
#include "tests/apoio/prova.hpp"
#include "tests/cli/ponta_a_ponta.hpp"
#include "tests/paginas/apoio_pdf.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

const std::vector<std::string> CODIGOS{"IMG_0001", "IMG_0002", "IMG_0003",
                                       "IMG_0004", "IMG_0005", "IMG_0006"};

// Six photographs; IMG_0003 also has its RAW twin.
fs::path sessao(const fs::path& pasta) {
    fs::create_directories(pasta);
    for (int i = 0; i < 6; ++i)
        escrever_jpeg(pasta / (CODIGOS[i] + ".jpg"), i % 2 ? 427 : 640, i % 2 ? 640 : 427, i + 1);
    fs::copy_file(raw_de_exemplo(), pasta / "IMG_0003.NEF");
    return pasta;
}

std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> saida;
    std::stringstream fluxo(texto);
    for (std::string linha; std::getline(fluxo, linha);) saida.push_back(linha);
    return saida;
}

std::vector<std::string> nomes_dos_campos(const fs::path& pdf) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pdf);
    std::vector<std::string> nomes;
    for (const auto& campo : documento.caixas_de_marcar()) nomes.push_back(campo.nome);
    return nomes;
}

TEST(EscolhasPontaAPonta, ProvaTicadaLidaEUsada) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp / "ensaio");
    const fs::path prova = tmp / "prova.pdf";
    Processo p = rodar_orvela(citado(pasta) + " -o " + citado(prova), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;

    // One box per photograph, named by its code; a valid form; the cover asks for it back.
    std::vector<std::string> campos = nomes_dos_campos(prova);
    std::sort(campos.begin(), campos.end());
    EXPECT_EQ(campos, CODIGOS);
    int status = 0;
    if (const auto qpdf = teste::rodar("qpdf", "--check " + citado(prova), &status)) {
        EXPECT_EQ(status, 0) << *qpdf;
        EXPECT_NE(qpdf->find("No syntax or stream encoding errors"), std::string::npos) << *qpdf;
    }
    if (const auto texto = texto_do_pdf(prova, tmp.caminho())) {
        EXPECT_NE(texto->find("DEVOLVA ESTE PDF"), std::string::npos) << *texto;
    }

    // Returned unticked: zero choices, said plainly, and nothing to build from.
    p = rodar_orvela("--escolhas " + citado(prova), tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida),
              (std::vector<std::string>{
                  "Nenhuma foto escolhida: nenhuma caixa de favorita está marcada nesta prova.",
                  "0 fotos escolhidas"}));
    p = rodar_orvela(citado(pasta) + " --selecao " + citado(prova) + " --modo fotolivro",
                     tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("Nenhuma foto escolhida"), std::string::npos) << p.erro;

    // Three boxes ticked in a reader.
    ASSERT_EQ(teste::marcar_favoritas(prova, {"IMG_0005", "IMG_0002", "IMG_0003"}), 3);
    const std::vector<std::string> tres{"IMG_0002", "IMG_0003", "IMG_0005", "3 fotos escolhidas"};
    p = rodar_orvela("--escolhas " + citado(prova), tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida), tres);
    p = rodar_orvela(citado(pasta) + " --escolhas " + citado(prova), tmp.caminho());
    EXPECT_EQ(linhas(p.saida), tres);

    // The photobook of exactly those three, next to the proof, with no boxes.
    p = rodar_orvela(citado(pasta) + " --selecao " + citado(prova) + " --modo fotolivro --sem-capa",
                     tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    const Resumo resumo = ler_resumo(p.saida);
    EXPECT_EQ(resumo.modo, "fotolivro");
    EXPECT_EQ(resumo.fotos, 3);
    EXPECT_EQ(resumo.pdf, (pasta / "ensaio - escolhidas.pdf").string());
    EXPECT_TRUE(nomes_dos_campos(resumo.pdf).empty());

    // The chosen originals, the RAW twin with its JPEG; never over what is there.
    const fs::path destino = tmp / "para o cliente";
    p = rodar_orvela(
        citado(pasta) + " --selecao " + citado(prova) + " --copiar-escolhidas " + citado(destino),
        tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida),
              (std::vector<std::string>{"3 fotos escolhidas · 4 arquivos copiados para " +
                                        destino.string()}));
    std::vector<std::string> copiados;
    for (const auto& e : fs::directory_iterator(destino))
        copiados.push_back(e.path().filename().string());
    std::sort(copiados.begin(), copiados.end());
    EXPECT_EQ(copiados, (std::vector<std::string>{"IMG_0002.jpg", "IMG_0003.NEF", "IMG_0003.jpg",
                                                  "IMG_0005.jpg"}));
    EXPECT_EQ(ler(destino / "IMG_0003.NEF"), ler(pasta / "IMG_0003.NEF"));
    fs::remove(destino / "IMG_0002.jpg");
    p = rodar_orvela(
        citado(pasta) + " --selecao " + citado(prova) + " --copiar-escolhidas " + citado(destino),
        tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("IMG_0003.NEF"), std::string::npos) << p.erro;
    EXPECT_FALSE(fs::exists(destino / "IMG_0002.jpg"));
}

TEST(EscolhasPontaAPonta, ListaColadaDeUmaMensagem) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp / "ensaio");
    const fs::path lista = tmp / "mensagem.txt";
    std::ofstream(lista) << "img_0006.JPG, IMG_0001\nIMG_0004.\n";

    Processo p = rodar_orvela(citado(pasta) + " --escolhas " + citado(lista), tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida),
              (std::vector<std::string>{"IMG_0001", "IMG_0004", "IMG_0006", "3 fotos escolhidas"}));
    p = rodar_orvela(citado(pasta) + " --selecao " + citado(lista) +
                         " --modo fotolivro --sem-capa -o " + citado(tmp / "livro.pdf"),
                     tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(ler_resumo(p.saida).fotos, 3);

    // A list is checked against a session, so it needs the folder.
    p = rodar_orvela("--escolhas " + citado(lista), tmp.caminho());
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.erro.find("informe também a pasta da sessão"), std::string::npos) << p.erro;
    // Codes that match no photograph are named, and nothing is built.
    std::ofstream(lista) << "IMG_0001 IMG_0099 foto7";
    p = rodar_orvela(
        citado(pasta) + " --selecao " + citado(lista) + " -o " + citado(tmp / "outro.pdf"),
        tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(
        p.erro.find("Códigos que não correspondem a nenhuma foto da sessão: IMG_0099, foto7."),
        std::string::npos)
        << p.erro;
    EXPECT_FALSE(fs::exists(tmp / "outro.pdf"));
}

TEST(EscolhasPontaAPonta, PdfAlheioESemFormulario) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp / "ensaio");
    Processo p =
        rodar_orvela(citado(pasta) + " --sem-formulario --sem-capa -o " + citado(tmp / "prova.pdf"),
                     tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_TRUE(nomes_dos_campos(tmp / "prova.pdf").empty());
    p = rodar_orvela("--escolhas " + citado(tmp / "prova.pdf"), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("não é uma prova do Orvela - Fotolivro com caixas de favoritas"),
              std::string::npos)
        << p.erro;

    // The contact sheet of a proof has its boxes too.
    p = rodar_orvela(
        citado(pasta) + " --folha-de-contato --sem-capa -o " + citado(tmp / "folha.pdf"),
        tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(nomes_dos_campos(tmp / "folha.pdf"), CODIGOS);
}

}  // namespace

// Ticked and written by pypdf's own form call, which stores each box's value as
// text and its state in the widget: the codes, the name, the note and the count
// against the package come back exactly. Flattened by qpdf, the proof is
// recognised and explained.
TEST(EscolhasPontaAPonta, ProvaPreenchidaPeloPypdfEAchatada) {
    if (std::system("/usr/bin/python3 -c 'import pypdf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pypdf não instalado";
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp / "ensaio");
    const fs::path prova = tmp / "prova.pdf";
    Processo p =
        rodar_orvela(citado(pasta) + " -o " + citado(prova) + " --pacote 2", tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    if (const auto texto = texto_do_pdf(prova, tmp.caminho())) {
        EXPECT_NE(texto->find("Escolha até 2 fotos"), std::string::npos) << *texto;
        EXPECT_NE(texto->find("O seu pacote inclui 2 fotos."), std::string::npos) << *texto;
    }

    const fs::path marcada = tmp / "marcada.pdf";
    const std::string script = (teste::pasta_testes() / "cli" / "marcar_com_pypdf.py").string();
    int status = 0;
    const auto saida_pypdf = teste::rodar(
        "/usr/bin/python3",
        citado(script) + " " + citado(prova) + " " + citado(marcada) +
            " IMG_0006,IMG_0001,IMG_0004 " + citado("Observações=a 12 sem as olheiras, por favor") +
            " " + citado("Cliente=Ana & Léo"),
        &status);
    ASSERT_TRUE(saida_pypdf);
    ASSERT_EQ(status, 0) << *saida_pypdf;

    p = rodar_orvela(citado(pasta) + " --escolhas " + citado(marcada), tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida),
              (std::vector<std::string>{
                  "IMG_0001", "IMG_0004", "IMG_0006", "3 escolhidas — 1 além das 2 do pacote",
                  "Cliente: Ana & Léo", "Observações: a 12 sem as olheiras, por favor"}));
    // CSV for a lab order and one line for a catalogue's search; the rest apart
    p = rodar_orvela(citado(pasta) + " --escolhas " + citado(marcada) + " --formato-lista csv",
                     tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    const std::vector<std::string> csv = linhas(p.saida);
    ASSERT_EQ(csv.size(), 4u) << p.saida;
    EXPECT_EQ(csv[0], "codigo,arquivo,pagina");
    EXPECT_EQ(csv[1].rfind("IMG_0001,IMG_0001.jpg,", 0), 0u) << csv[1];
    EXPECT_GT(std::stoi(csv[1].substr(csv[1].rfind(',') + 1)), 1);
    EXPECT_NE(p.erro.find("3 escolhidas — 1 além das 2 do pacote"), std::string::npos);
    p = rodar_orvela(
        citado(pasta) + " --escolhas " + citado(marcada) + " --formato-lista filtro --pacote 3",
        tmp.caminho());
    EXPECT_EQ(linhas(p.saida), (std::vector<std::string>{"IMG_0001,IMG_0004,IMG_0006"}));
    EXPECT_NE(p.erro.find("3 escolhidas — as 3 do pacote"), std::string::npos) << p.erro;

    // A box whose widget shows the ticked state while its value says otherwise.
    int status_qpdf = 0;
    const fs::path achatada = tmp / "achatada.pdf";
    ASSERT_EQ(teste::marcar_favoritas(prova, {"IMG_0002"}), 1);
    if (!teste::rodar("qpdf", "--flatten-annotations=all " + citado(prova) + " " + citado(achatada),
                      &status_qpdf))
        GTEST_SKIP() << "qpdf não instalado";
    p = rodar_orvela("--escolhas " + citado(achatada), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("o PDF voltou sem as caixas — o leitor do cliente as achatou; peça a "
                          "lista de códigos"),
              std::string::npos)
        << p.erro;
}

#endif
