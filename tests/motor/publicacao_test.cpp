#include "orvela/motor/publicacao_interno.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <thread>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using teste::conteudo_da_pasta;

std::string ler(const fs::path& caminho) { return teste::ler_arquivo(caminho); }

void gravar_pdf(const fs::path& caminho, const std::vector<std::pair<double, double>>& paginas) {
    auto documento = pdf::DocumentoPdf::criar(pdf::Contexto::criar());
    for (const auto& [w, h] : paginas) documento.nova_pagina(w, h);
    documento.salvar(caminho);
    documento.fechar();
}

std::string mensagem(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

TEST(ValidarExportacao, DefeitosNaOrdem) {
    teste::PastaTemporaria pasta;
    const std::pair<double, double> a4{841.89, 595.28};
    const fs::path bom = pasta / "bom.pdf";
    gravar_pdf(bom, {a4, {842.0, 595.1}});
    EXPECT_NO_THROW(validar_exportacao(bom, 2));
    EXPECT_EQ(mensagem([&] { validar_exportacao(bom, 3); }),
              "PDF inválido: esperado 3 páginas, obtido 2");

    const fs::path retrato = pasta / "retrato.pdf";
    gravar_pdf(retrato, {a4, {595.28, 841.89}});
    EXPECT_EQ(mensagem([&] { validar_exportacao(retrato, 2); }),
              "PDF inválido: página editorial não está em A4 horizontal");

    const fs::path carta = pasta / "carta.pdf";
    gravar_pdf(carta, {{792, 612}});
    EXPECT_EQ(mensagem([&] { validar_exportacao(carta, 1); }),
              "PDF inválido: página fora do tamanho A4");

    // A book of another format: each page of its size, a page off it named in cm.
    const TamanhoPagina quadrada{850.3937, 850.3937};  // 30 × 30 cm
    const fs::path album = pasta / "album.pdf", misto = pasta / "misto.pdf";
    gravar_pdf(album, {{850.3937, 850.3937}, {850.45, 850.3}});
    gravar_pdf(misto, {{850.3937, 850.3937}, {850.3937, 850.3937}, {841.89, 595.28}});
    EXPECT_NO_THROW(validar_exportacao(album, std::vector<TamanhoPagina>(2, quadrada)));
    EXPECT_EQ(mensagem([&] { validar_exportacao(misto, std::vector<TamanhoPagina>(3, quadrada)); }),
              "PDF inválido: a página 3 tem 29,7 × 21 cm, não o formato do livro (30 × 30 cm)");
}

TEST(TemporarioIrmao, CriaPastasEApagaOQueNaoFoiPublicado) {
    teste::PastaTemporaria pasta;
    const fs::path destino = pasta / "novo" / "sub" / "album.pdf";
    fs::path reservado;
    {
        auto temporario = novo_temporario_irmao(destino);
        reservado = temporario->caminho();
        EXPECT_TRUE(fs::exists(reservado));
        EXPECT_GE(temporario->descritor(), 0);  // open for the writer
        EXPECT_EQ(temporario->pastas_criadas(),
                  (std::vector<fs::path>{pasta / "novo", pasta / "novo" / "sub"}));
        // Anonymous where the file system allows it: nothing named in the folder
        // while it is written but the marker of a folder made for it, which the
        // next run removes if this one is killed.
        if (temporario->anonimo()) {
            const auto nomes = conteudo_da_pasta(destino.parent_path());
            ASSERT_EQ(nomes.size(), 1u);
            EXPECT_EQ(nomes[0].rfind(".orvela-pasta." + std::to_string(::getpid()) + "-", 0), 0u);
        }
        EXPECT_NE(novo_temporario_irmao(destino)->caminho(), reservado);  // each one its own
    }
    // Not published: the folders made for it went with it.
    EXPECT_TRUE(conteudo_da_pasta(pasta.caminho()).empty());

    // The named sibling where anonymous files cannot be made, in a folder that
    // was there before: the folder stays.
    fs::create_directories(destino.parent_path());
    {
        TemporarioIrmao nomeado(destino, {}, false);
        reservado = nomeado.caminho();
        EXPECT_FALSE(nomeado.anonimo());
        EXPECT_TRUE(nomeado.pastas_criadas().empty());
        EXPECT_EQ(reservado.parent_path(), destino.parent_path());
        const std::string nome = reservado.filename().string();
        EXPECT_EQ(nome.rfind(".album.pdf." + std::to_string(::getpid()) + "-", 0), 0u) << nome;
        EXPECT_EQ(nome.substr(nome.size() - 4), ".tmp");
        EXPECT_EQ(conteudo_da_pasta(destino.parent_path()), std::vector<std::string>{nome});
    }
    EXPECT_TRUE(conteudo_da_pasta(destino.parent_path()).empty());
}

// Folders made for a destination: kept once it is published; removed, deepest
// first, when it is not, but never one that holds something else by then.
TEST(TemporarioIrmao, PastasCriadasSaoDesfeitasSoSeVazias) {
    teste::PastaTemporaria pasta;
    {
        auto publicado = novo_temporario_irmao(pasta / "a" / "b" / "album.pdf");
        publicado->gravar("%PDF");
        publicado->publicar(false);
    }
    EXPECT_TRUE(fs::exists(pasta / "a" / "b" / "album.pdf"));
    {
        auto largado = novo_temporario_irmao(pasta / "c" / "d" / "album.pdf");
        std::ofstream(pasta / "c" / "alheio.txt") << "de outra pessoa";
    }
    EXPECT_FALSE(fs::exists(pasta / "c" / "d"));
    EXPECT_EQ(conteudo_da_pasta(pasta / "c"), std::vector<std::string>{"alheio.txt"});

    // A folder that cannot be made: none of those made before it stays behind.
    std::ofstream(pasta / "arquivo") << "x";
    EXPECT_THROW(PastasCriadas(pasta / "arquivo" / "f"), std::system_error);
    EXPECT_THROW(PastasCriadas(pasta / "e" / std::string(300, 'x') / "f"), std::system_error);
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), (std::vector<std::string>{"a", "arquivo", "c"}));
}

// What a run killed between naming its temporary and moving it into place left
// behind is removed by the next reservation in that folder, once its process is
// gone and nobody holds its lock; nothing else is touched.
TEST(TemporarioIrmao, TemporariosAbandonadosSaoRemovidos) {
    teste::PastaTemporaria pasta;
    const pid_t morto = ::fork();
    if (morto == 0) ::_exit(0);
    ASSERT_GT(morto, 0);
    ::waitpid(morto, nullptr, 0);
    const std::string hex(16, 'a');
    const std::string m = std::to_string(morto);
    const std::string abandonado = ".album.pdf." + m + "-" + hex + ".tmp";
    const std::string de_projeto =
        ".sessao.tessela.json." + m + "-" + std::string(16, '0') + ".tmp";
    const std::string trancado = ".outro.pdf." + m + "-" + std::string(16, 'b') + ".tmp";
    const std::string de_vivo = ".album.pdf." + std::to_string(::getppid()) + "-" + hex + ".tmp";
    const std::vector<std::string> alheios{".album.pdf.0123456789abcdef.tmp",  // no process id
                                           ".album.pdf." + m + "-" + hex.substr(1) + ".tmp",
                                           ".." + m + "-" + hex + ".tmp",
                                           "album.pdf." + m + "-" + hex + ".tmp",
                                           ".album.pdf." + m + "-" + std::string(16, 'G') + ".tmp"};
    for (const auto& nome : alheios) std::ofstream(pasta / nome) << "x";
    for (const auto& nome : {abandonado, de_projeto, trancado, de_vivo})
        std::ofstream(pasta / nome) << "x";
    // A folder of a dead lab export goes with its files; one holding a folder of
    // its own was never one of ours, and stays whole.
    const std::string pasta_abandonada = ".lab." + m + "-" + hex + ".tmp";
    fs::create_directory(pasta / pasta_abandonada);
    std::ofstream(pasta / pasta_abandonada / "01.jpg") << "x";
    const std::string pasta_alheia = ".pasta.pdf." + m + "-" + hex + ".tmp";
    fs::create_directories(pasta / pasta_alheia / "sub");
    std::ofstream(pasta / pasta_alheia / "foto.jpg") << "x";
    // Held by a live process (one of another PID namespace, say): it stays.
    const int trava = ::open((pasta / trancado).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(trava, 0);
    ASSERT_EQ(::flock(trava, LOCK_EX), 0);

    { auto reservado = novo_temporario_irmao(pasta / "album.pdf"); }
    std::vector<std::string> esperado = alheios;
    esperado.insert(esperado.end(), {trancado, de_vivo, pasta_alheia});
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), esperado);
    EXPECT_TRUE(fs::exists(pasta / pasta_alheia / "foto.jpg"));
    ::close(trava);
    EXPECT_EQ(remover_temporarios_abandonados(pasta.caminho()), 1);  // the lock is free now
}

// The folders a run made on its way to a file, left by a kill (with their markers)
// before it could keep or remove them, go at the next run toward that path, as
// long as nothing else is in them; those of a live run stay.
TEST(TemporarioIrmao, PastasDeUmaExecucaoMortaVaoNaProxima) {
    teste::PastaTemporaria pasta;
    const auto deixar = [](const fs::path& caminho) {
        const pid_t filho = ::fork();
        if (filho == 0) {
            PastasCriadas criadas(caminho);
            ::_exit(0);  // killed: nothing unwinds
        }
        ::waitpid(filho, nullptr, 0);
    };
    deixar(pasta / "a" / "b" / "c");
    deixar(pasta / "x" / "y");
    std::ofstream(pasta / "x" / "do fotógrafo.txt") << "x";
    ASSERT_EQ(conteudo_da_pasta(pasta / "a" / "b" / "c").size(), 1u);  // its marker

    { PastasCriadas proxima(pasta / "a" / "b" / "c"); }
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), (std::vector<std::string>{"x"}));
    limpar_restos(pasta / "x" / "y" / "album.pdf");
    EXPECT_EQ(conteudo_da_pasta(pasta / "x"), std::vector<std::string>{"do fotógrafo.txt"});

    // A live run's folders are its own business.
    PastasCriadas viva(pasta / "v" / "w");
    limpar_restos(pasta / "v" / "w");
    EXPECT_TRUE(fs::is_directory(pasta / "v" / "w"));
}

// A full disk while the PDF is written says so in Portuguese, naming the file,
// never MuPDF's "cannot fwrite".
TEST(TemporarioIrmao, DiscoCheioNaGravacaoDoPdf) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "sem /dev/full";
    auto documento = pdf::DocumentoPdf::criar(pdf::Contexto::criar());
    documento.nova_pagina(841.89, 595.28);
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    try {
        documento.salvar(fd);
        ADD_FAILURE() << "gravou";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOSPC);
    }
    ::close(fd);
    EXPECT_EQ(causa_do_erro(ENOSPC), "não há espaço no disco");
}

TEST(PublicarPdf, ComESemSubstituir) {
    teste::PastaTemporaria pasta;
    const fs::path destino = pasta / "album.pdf";
    std::ofstream(destino) << "antigo";

    auto primeiro = novo_temporario_irmao(destino);
    std::ofstream(primeiro->caminho()) << "novo";
    EXPECT_EQ(mensagem([&] { publicar_pdf(*primeiro, destino, regra_do_pdf(false)); }),
              "O PDF de destino já existe: " + destino.string() +
                  ". Escolha outro caminho ou use --sobrescrever para substituí-lo.");
    EXPECT_EQ(ler(destino), "antigo");
    primeiro.reset();
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), std::vector<std::string>{"album.pdf"});

    auto segundo = novo_temporario_irmao(destino);
    std::ofstream(segundo->caminho()) << "novo";
    publicar_pdf(*segundo, destino, regra_do_pdf(true));
    segundo.reset();
    EXPECT_EQ(ler(destino), "novo");
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()), std::vector<std::string>{"album.pdf"});

    const fs::path outro = pasta / "outro.pdf";
    auto terceiro = novo_temporario_irmao(outro);
    std::ofstream(terceiro->caminho()) << "terceiro";
    publicar_pdf(*terceiro, outro, regra_do_pdf(false));
    terceiro.reset();
    EXPECT_EQ(ler(outro), "terceiro");
    EXPECT_EQ(conteudo_da_pasta(pasta.caminho()),
              (std::vector<std::string>{"album.pdf", "outro.pdf"}));
}

TEST(TravaDePublicacao, FormasDoMesmoCaminhoDividemATrava) {
    teste::PastaTemporaria pasta;
    const fs::path anterior = fs::current_path();
    fs::current_path(pasta.caminho());
    std::ofstream("x.pdf") << "pdf";
    fs::create_symlink(pasta / "x.pdf", pasta / "atalho.pdf");

    auto trava = trava_de_publicacao("x.pdf");
    EXPECT_EQ(trava_de_publicacao("./x.pdf"), trava);
    EXPECT_EQ(trava_de_publicacao(pasta / "atalho.pdf"), trava);
    EXPECT_EQ(trava_de_publicacao(pasta / "sub" / ".." / "x.pdf"), trava);
    EXPECT_NE(trava_de_publicacao("y.pdf"), trava);

    // nobody holds it any more: the registry forgets it and hands out a new one
    std::weak_ptr<std::mutex> fraca = trava;
    trava.reset();
    EXPECT_TRUE(fraca.expired());
    fs::current_path(anterior);
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

bool so_jpg(const std::string& nome) { return nome.ends_with(".jpg"); }

std::vector<std::string> ocultos_em(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& nome : conteudo_da_pasta(pasta))
        if (nome.front() == '.') nomes.push_back(nome);
    return nomes;
}

// A folder appears whole or not at all; it takes an absent or empty place, and
// replaces only what it may.
TEST(PublicarPasta, InteiraOuNadaESoSubstituiOQueLheCabe) {
    teste::PastaTemporaria pasta;
    const fs::path destino = pasta / "sub" / "lab";
    {
        auto abandonada = nova_pasta_irma(destino);
        abandonada->gravar("01.jpg", {1, 2, 3});
        EXPECT_TRUE(fs::is_directory(abandonada->caminho()));
    }
    EXPECT_FALSE(fs::exists(pasta / "sub"));  // its folders went with it

    auto primeira = nova_pasta_irma(destino);
    primeira->gravar("01.jpg", {1});
    primeira->gravar("02.jpg", {2});
    EXPECT_FALSE(fs::exists(destino));
    publicar_pasta(*primeira, destino, false, so_jpg);
    primeira.reset();
    EXPECT_EQ(conteudo_da_pasta(destino), (std::vector<std::string>{"01.jpg", "02.jpg"}));
    EXPECT_TRUE(ocultos_em(destino.parent_path()).empty());

    const std::string existe =
        "A pasta de destino já existe e não está vazia: " + destino.string() +
        ". Escolha outra pasta ou use --sobrescrever para substituí-la.";
    auto segunda = nova_pasta_irma(destino);
    segunda->gravar("01.jpg", {9});
    EXPECT_EQ(mensagem([&] { publicar_pasta(*segunda, destino, false, so_jpg); }), existe);
    EXPECT_EQ(ler(destino / "01.jpg"), std::string(1, '\1'));
    publicar_pasta(*segunda, destino, true, so_jpg);
    segunda.reset();
    EXPECT_EQ(conteudo_da_pasta(destino), std::vector<std::string>{"01.jpg"});
    EXPECT_EQ(ler(destino / "01.jpg"), std::string(1, '\x09'));
    EXPECT_TRUE(ocultos_em(destino.parent_path()).empty());

    // Someone else's file in it: not even --sobrescrever replaces the folder.
    std::ofstream(destino / "notas.txt") << "minhas";
    auto terceira = nova_pasta_irma(destino);
    EXPECT_EQ(mensagem([&] { publicar_pasta(*terceira, destino, true, so_jpg); }),
              "A pasta " + destino.string() +
                  " guarda outros arquivos além dos de uma exportação anterior (notas.txt): ela "
                  "não é substituída. Escolha outra pasta.");
    terceira.reset();
    EXPECT_EQ(conteudo_da_pasta(destino), (std::vector<std::string>{"01.jpg", "notas.txt"}));

    // An empty folder is taken as it is; a file in the folder's place never.
    fs::create_directory(pasta / "vazia");
    auto quarta = nova_pasta_irma(pasta / "vazia");
    quarta->gravar("00-capa.jpg", {0});
    publicar_pasta(*quarta, pasta / "vazia", false, so_jpg);
    EXPECT_EQ(conteudo_da_pasta(pasta / "vazia"), std::vector<std::string>{"00-capa.jpg"});
    std::ofstream(pasta / "arquivo") << "x";
    EXPECT_EQ(mensagem([&] { verificar_pasta_de_destino(pasta / "arquivo", true, so_jpg); }),
              "O destino já existe e não é uma pasta: " + (pasta / "arquivo").string() +
                  ". Informe uma pasta para os arquivos.");
}

// A file that slips in after the last check is never deleted: the folder it is in
// is swapped out and kept beside the destination.
TEST(PublicarPasta, ArquivoAlheioQueChegaNoUltimoInstanteFica) {
    teste::PastaTemporaria pasta;
    const fs::path destino = pasta / "lab";
    fs::create_directory(destino);
    std::ofstream(destino / "01.jpg") << "velho";
    std::ofstream(destino / "intruso.txt") << "meu";
    PastaIrma nova(destino);
    nova.gravar("01.jpg", {'n'});
    nova.publicar(true, so_jpg);
    EXPECT_EQ(ler(destino / "01.jpg"), "n");
    const auto ocultos = ocultos_em(pasta.caminho());
    ASSERT_EQ(ocultos.size(), 1u);
    EXPECT_TRUE(ocultos[0].ends_with(".anterior")) << ocultos[0];
    EXPECT_EQ(conteudo_da_pasta(pasta / ocultos[0]), std::vector<std::string>{"intruso.txt"});
}

}  // namespace
}  // namespace orvela
