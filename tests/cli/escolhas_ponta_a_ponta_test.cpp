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
    // Run again after one copy went missing: the copies that are the originals
    // byte for byte are kept, the missing one is made.
    fs::remove(destino / "IMG_0002.jpg");
    const std::string copiar =
        citado(pasta) + " --selecao " + citado(prova) + " --copiar-escolhidas " + citado(destino);
    p = rodar_orvela(copiar, tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(
        linhas(p.saida),
        (std::vector<std::string>{"3 fotos escolhidas · 1 arquivo copiado para " +
                                  destino.string() + " (3 já estavam lá, iguais aos originais)"}));
    EXPECT_EQ(ler(destino / "IMG_0002.jpg"), ler(pasta / "IMG_0002.jpg"));
    // A file of the client's under one of the names: nothing is copied or replaced.
    fs::remove(destino / "IMG_0005.jpg");
    std::ofstream(destino / "IMG_0003.NEF") << "outro arquivo";
    p = rodar_orvela(copiar, tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("diferentes dos originais: IMG_0003.NEF"), std::string::npos) << p.erro;
    EXPECT_FALSE(fs::exists(destino / "IMG_0005.jpg"));
    EXPECT_EQ(ler(destino / "IMG_0003.NEF"), "outro arquivo");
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

#endif
