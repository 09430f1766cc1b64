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

// A returned proof read for what it is: protected by a password, cut off in the
// middle of its last save, from another session, too big to walk. Each is said,
// and no choice is taken from it.
TEST(EscolhasPontaAPonta, ProvaLidaPeloQueE) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao(tmp / "ensaio");
    const fs::path prova = tmp / "prova.pdf";
    Processo p =
        rodar_orvela(citado(pasta) + " -q leve --sem-capa -o " + citado(prova), tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    const std::uintmax_t antes = fs::file_size(prova);
    ASSERT_EQ(teste::marcar_favoritas(prova, {"IMG_0002", "IMG_0005"}), 2);
    const std::uintmax_t depois = fs::file_size(prova);

    const auto escolhas = [&](const fs::path& arquivo, const fs::path& da_pasta) {
        return rodar_orvela(citado(da_pasta) + " --escolhas " + citado(arquivo), tmp.caminho());
    };
    const std::vector<std::string> duas{"IMG_0002", "IMG_0005", "2 fotos escolhidas"};
    EXPECT_EQ(linhas(escolhas(prova, pasta).saida), duas);

    // Protected by a user password (as a client's viewer may save it), with every
    // cipher: said so, with how to get an open copy. A password against changes
    // only opens with the empty one: read.
    int status = 0;
    if (teste::rodar("qpdf", "--version", &status)) {
        for (const char* cifra : {"256", "128 --use-aes=y", "40"}) {
            SCOPED_TRACE(cifra);
            const fs::path cifrada = tmp / "cifrada.pdf";
            teste::rodar("qpdf", "--allow-weak-crypto --encrypt cliente dono " +
                                     std::string(cifra) + " -- " + citado(prova) + " " +
                                     citado(cifrada));
            p = escolhas(cifrada, pasta);
            EXPECT_EQ(p.status, 1);
            EXPECT_EQ(p.saida, "");
            EXPECT_NE(p.erro.find("O PDF " + cifrada.string() +
                                  " está protegido por senha e não pode ser lido. Abra-o com a "
                                  "senha no leitor de PDF e salve uma cópia sem proteção"),
                      std::string::npos)
                << p.erro;
        }
        teste::rodar("qpdf", "--encrypt '' dono 256 -- " + citado(prova) + " " +
                                 citado(tmp / "so_dono.pdf"));
        EXPECT_EQ(linhas(escolhas(tmp / "so_dono.pdf", pasta).saida), duas);
    }

    // The client's save (appended to the proof) cut off half-way: the ticks may be
    // in the part that is missing.
    const std::string inteira = ler(prova);
    for (const std::uintmax_t corte : {antes + (depois - antes) / 2, depois - 7}) {
        SCOPED_TRACE(corte);
        const fs::path cortada = tmp / "cortada.pdf";
        std::ofstream(cortada, std::ios::binary) << inteira.substr(0, corte);
        p = escolhas(cortada, pasta);
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.erro.find("está incompleto: a gravação foi interrompida ou o arquivo chegou "
                              "cortado"),
                  std::string::npos)
            << p.erro;
    }

    // Another session numbered the same way: its photographs are other files. The
    // proof is refused there, naming what differs; this session renamed still reads.
    const fs::path outra = tmp / "outra";
    fs::create_directories(outra);
    for (int i = 0; i < 6; ++i) escrever_jpeg(outra / (CODIGOS[i] + ".jpg"), 500, 375, 40 + i);
    p = escolhas(prova, outra);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.saida, "");
    EXPECT_NE(p.erro.find("A prova " + prova.string() +
                          " é de outra sessão: foi feita da pasta "
                          "“ensaio”, e as fotos marcadas nela não são as desta pasta (IMG_0002, "
                          "IMG_0005 têm outro conteúdo aqui). Nenhuma escolha foi aceita"),
              std::string::npos)
        << p.erro;
    p = rodar_orvela(
        citado(outra) + " --selecao " + citado(prova) + " -o " + citado(tmp / "livro.pdf"),
        tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_FALSE(fs::exists(tmp / "livro.pdf"));
    fs::rename(pasta, tmp / "ensaio renomeado");
    EXPECT_EQ(linhas(escolhas(prova, tmp / "ensaio renomeado").saida), duas);
}

// A form of 250,000 boxes, half of them ticked, is past what a proof can be: said
// so, never read in part.
TEST(EscolhasPontaAPonta, FormularioGrandeDemaisNaoELidoPelaMetade) {
    PastaTemporaria tmp;
    constexpr int CAMPOS = 250'000;
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> posicoes;
    const auto objeto = [&](const std::string& corpo) {
        posicoes.push_back(pdf.size());
        pdf += std::to_string(posicoes.size()) + " 0 obj\n" + corpo + "\nendobj\n";
    };
    objeto("<</Type/Catalog/Pages 2 0 R/AcroForm 4 0 R>>");
    objeto("<</Type/Pages/Kids[3 0 R]/Count 1>>");
    objeto("<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>");
    std::string campos = "<</Fields[";
    for (int i = 0; i < CAMPOS; ++i) campos += std::to_string(i + 6) + " 0 R ";
    objeto(campos + "]>>");
    objeto("<<>>stream\nendstream");  // 5: the appearance every box shares
    for (int i = 0; i < CAMPOS; ++i)
        objeto("<</FT/Btn/T(IMG_" + std::to_string(i) + ")/V/" + (i % 2 ? "Favorita" : "Off") +
               "/AP<</N<</Favorita 5 0 R/Off 5 0 R>>>>>>");
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(posicoes.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t posicao : posicoes) {
        char linha[24];
        std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", posicao);
        pdf += linha;
    }
    pdf += "trailer\n<</Size " + std::to_string(posicoes.size() + 1) +
           "/Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(tmp / "enorme.pdf", std::ios::binary) << pdf;

    const Processo p = rodar_orvela("--escolhas " + citado(tmp / "enorme.pdf"), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.saida, "");
    EXPECT_NE(p.erro.find("tem um formulário grande demais para ser lido (mais de 200000 "
                          "objetos)"),
              std::string::npos)
        << p.erro;
}

// Codes with a space or a comma, quoted in a list as a message would carry them;
// a list through a pipe, as "-" or as /dev/stdin.
TEST(EscolhasPontaAPonta, ListaComAspasEPorUmPipe) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "ensaio";
    fs::create_directories(pasta);
    for (const char* nome : {"IMG 0001", "casal, praia", "IMG_0003", "D'Ávila"})
        escrever_jpeg(pasta / (std::string(nome) + ".jpg"), 64, 48, 1);
    std::ofstream(tmp / "lista.txt") << "\"IMG 0001\", “casal, praia”; D'Ávila\n";
    // in the session's order
    const std::vector<std::string> esperadas{"casal, praia", "D'Ávila", "IMG 0001",
                                             "3 fotos escolhidas"};
    Processo p =
        rodar_orvela(citado(pasta) + " --escolhas " + citado(tmp / "lista.txt"), tmp.caminho());
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(linhas(p.saida), esperadas);
    for (const char* entrada : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(entrada);
        const std::string comando = "cat " + citado(tmp / "lista.txt") + " | env -u DISPLAY " +
                                    citado(ORVELA_EXE) + " " + citado(pasta) + " --escolhas " +
                                    entrada + " >" + citado(tmp / "saida.txt") + " 2>&1";
        EXPECT_EQ(std::system(comando.c_str()), 0) << ler(tmp / "saida.txt");
        EXPECT_EQ(linhas(ler(tmp / "saida.txt")), esperadas);
    }
}

// With --subpastas, two photographs of one name in two folders are two codes, on
// the proof, in its boxes and in what is read back: ticking one chooses it alone.
TEST(EscolhasPontaAPonta, MesmoNomeEmDuasSubpastasSaoDuasFotos) {
    PastaTemporaria tmp;
    const fs::path pasta = tmp / "casamento";
    fs::create_directories(pasta / "dia1");
    fs::create_directories(pasta / "dia2");
    escrever_jpeg(pasta / "dia1" / "IMG_0001.jpg", 640, 427, 1);
    escrever_jpeg(pasta / "dia2" / "IMG_0001.jpg", 427, 640, 2);
    escrever_jpeg(pasta / "dia2" / "IMG_0002.jpg", 640, 427, 3);
    const fs::path prova = tmp / "prova.pdf";
    Processo p = rodar_orvela(citado(pasta) + " --subpastas -q leve --sem-capa -o " + citado(prova),
                              tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    std::vector<std::string> campos = nomes_dos_campos(prova);
    std::sort(campos.begin(), campos.end());
    EXPECT_EQ(campos, (std::vector<std::string>{"IMG_0002", "dia1/IMG_0001", "dia2/IMG_0001"}));
    if (const auto texto = texto_do_pdf(prova, tmp.caminho())) {
        EXPECT_NE(texto->find("dia2/IMG_0001"), std::string::npos) << *texto;
    }

    ASSERT_EQ(teste::marcar_favoritas(prova, {"dia2/IMG_0001"}), 1);
    p = rodar_orvela(citado(pasta) + " --subpastas --escolhas " + citado(prova), tmp.caminho());
    EXPECT_EQ(linhas(p.saida), (std::vector<std::string>{"dia2/IMG_0001", "1 foto escolhida"}));
    p = rodar_orvela(citado(pasta) + " --subpastas --selecao " + citado(prova) +
                         " --modo fotolivro --sem-capa -o " + citado(tmp / "livro.pdf"),
                     tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(ler_resumo(p.saida).fotos, 1);
    // The same from a list.
    std::ofstream(tmp / "lista.txt") << "dia1/IMG_0001\n";
    p = rodar_orvela(citado(pasta) + " --subpastas --escolhas " + citado(tmp / "lista.txt"),
                     tmp.caminho());
    EXPECT_EQ(linhas(p.saida), (std::vector<std::string>{"dia1/IMG_0001", "1 foto escolhida"}));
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
