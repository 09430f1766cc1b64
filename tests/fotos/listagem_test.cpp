#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/fotos/imagens_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because an ofstream does not create them. The unnamed stream
// closes at the end of its statement, so the one-byte file is complete on return.
void tocar(const fs::path& caminho) {
    fs::create_directories(caminho.parent_path());
    std::ofstream(caminho) << "x";
}

// Listing order and repeated labels are kept, so a comparison checks the sort as well as the
// content.
std::vector<std::string> rotulos(const std::vector<Foto>& fotos) {
    std::vector<std::string> r;
    for (const Foto& f : fotos) r.push_back(f.rotulo);
    return r;
}

// The folder part is dropped and the extension kept, which tells twins with the same label apart.
std::vector<std::string> nomes(const std::vector<Foto>& fotos) {
    std::vector<std::string> r;
    for (const Foto& f : fotos) r.push_back(fs::path(f.caminho).filename().string());
    return r;
}

TEST(ListarFotos, GemeosRawEJpegFicamComOJpegEmQualquerOrdem) {
    // Many pairs, so the platform's listing order puts the RAW first for some and
    // the JPEG first for others.
    teste::PastaTemporaria pasta;
    for (int i = 0; i < 16; ++i) {
        const std::string base = "IMG_00" + std::to_string(10 + i);
        tocar(pasta / (base + ".CR2"));
        tocar(pasta / (base + (i % 2 ? ".JPG" : ".jpeg")));
    }
    tocar(pasta / "SO_RAW.nef");
    const auto fotos = listar_fotos(pasta.caminho().string());
    ASSERT_EQ(fotos.size(), 17u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_FALSE(fotos[i].e_raw()) << fotos[i].caminho;
        EXPECT_EQ(fotos[i].rotulo, "IMG_00" + std::to_string(10 + i));
        EXPECT_EQ(fotos[i].caminho,
                  (pasta / (fotos[i].rotulo + (i % 2 ? ".JPG" : ".jpeg"))).string());
        ASSERT_EQ(fotos[i].gemeas.size(), 1u);
        EXPECT_EQ(fotos[i].gemeas[0].caminho, (pasta / (fotos[i].rotulo + ".CR2")).string());
    }
    EXPECT_TRUE(fotos[16].e_raw());
}

// A capture's other files are kept as its twins, in the order they are read when
// the listed one cannot be: developed files, then RAW files, each by name.
TEST(ListarFotos, GemeasEmOrdemDeLeitura) {
    teste::PastaTemporaria pasta;
    for (const char* nome : {"a.png", "a.cr2", "a.jpg", "A.NEF", "b.nef", "b.dng", "c.webp"})
        tocar(pasta / nome);
    const auto fotos = listar_fotos(pasta.caminho().string());
    ASSERT_EQ(rotulos(fotos), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(nomes({fotos[0]}), std::vector<std::string>{"a.jpg"});
    // The name order among twins is by bytes: 'A' comes before 'a', so A.NEF precedes a.cr2,
    // although ignoring case would put cr2 before nef.
    EXPECT_EQ(nomes(fotos[0].gemeas), (std::vector<std::string>{"a.png", "A.NEF", "a.cr2"}));
    // A twin keeps the label from its own file name, not that of the listed photograph.
    EXPECT_EQ(fotos[0].gemeas[1].rotulo, "A");
    // With no developed file, the first RAW by name is listed: b.dng before b.nef.
    EXPECT_EQ(nomes({fotos[1]}), std::vector<std::string>{"b.dng"});
    EXPECT_EQ(nomes(fotos[1].gemeas), std::vector<std::string>{"b.nef"});
    EXPECT_TRUE(fotos[2].gemeas.empty());
}

TEST(ListarFotos, ExtensoesAceitasSemAbrirArquivos) {
    teste::PastaTemporaria pasta;
    for (const char* nome : {"Foto.JPEG", "outra.Tif", "c.png", "d.webp", "e.TIFF", "f.ARW",
                             ".oculta.jpg", "notes.txt", "IMG_1.xmp", "semextensao", "g.jpg.bak"})
        tocar(pasta / nome);
    std::ofstream(pasta / "vazio.jpg");  // empty files are candidates too
    // a folder named like a photograph is listed so that reading it reports it
    fs::create_directory(pasta / "pasta.jpg");
    const auto fotos = listar_fotos(pasta.caminho().string());
    auto lista = nomes(fotos);
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(lista,
              (std::vector<std::string>{".oculta.jpg", "Foto.JPEG", "c.png", "d.webp", "e.TIFF",
                                        "f.ARW", "outra.Tif", "pasta.jpg", "vazio.jpg"}));
}

TEST(ListarFotos, OrdemNaturalEstavel) {
    teste::PastaTemporaria pasta;
    for (const char* nome : {"img_11.jpg", "IMG_10.jpg", "IMG_9.jpg", "a2.png", "a10.png", "b.png"})
        tocar(pasta / nome);
    // Digits compare as numbers, so a2 precedes a10, and case is ignored, so img_11 follows
    // IMG_10.
    EXPECT_EQ(rotulos(listar_fotos(pasta.caminho().string())),
              (std::vector<std::string>{"a2", "a10", "b", "IMG_9", "IMG_10", "img_11"}));
}

TEST(ChaveNatural, PedacosAlternados) {
    using K = std::vector<PedacoChave>;
    // A key starts with text and alternates with numbers, so a leading digit gets an empty text
    // first. A number too big for 64 bits stays at the maximum instead of wrapping.
    const std::pair<std::string, K> casos[] = {
        {"IMG_0010", K{"img_", 10ull}},
        {"7", K{"", 7ull}},
        {"", K{""}},
        {"a1b22c", K{"a", 1ull, "b", 22ull, "c"}},
        {"ÁGUA_2", K{"água_", 2ull}},
        {"x99999999999999999999999", K{"x", 18446744073709551615ull}},
    };
    for (const auto& [texto, chave] : casos) EXPECT_EQ(chave_natural(texto), chave) << texto;
    // Leading zeros and case vanish from the key, so different names can have equal keys.
    EXPECT_EQ(chave_natural("img_01"), chave_natural("IMG_1"));
    EXPECT_LT(chave_natural("IMG_9"), chave_natural("IMG_10"));
    EXPECT_LT(chave_natural("IMG_10"), chave_natural("img_11"));
    EXPECT_LT(chave_natural("10"), chave_natural("a"));  // text "" before text "a"
}

TEST(ListarFotos, RecursivoMesmosRotulosLrdataELinks) {
    teste::PastaTemporaria pasta;
    tocar(pasta / "x" / "a.jpg");
    tocar(pasta / "y" / "a.nef");
    tocar(pasta / "Catalog Previews.lrdata" / "p.jpg");
    tocar(pasta / "Catalog Previews.lrdata" / "sub" / "q.jpg");
    tocar(pasta / "fora" / "z.jpg");
    fs::create_directory_symlink(pasta / "fora", pasta / "x" / "ligacao");

    const auto fotos = listar_fotos(pasta.caminho().string(), true);
    auto lista = nomes(fotos);
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(lista, (std::vector<std::string>{"a.jpg", "a.nef", "q.jpg",
                                               "z.jpg"}));  // z once, not via the link
    // Codes are unique in the session: a name two sub-folders hold carries its
    // folder; the others keep their plain name. The order is still by name.
    EXPECT_EQ(rotulos(fotos), (std::vector<std::string>{"x/a", "y/a", "q", "z"}));
    for (const Foto& f : fotos) {
        if (f.rotulo == "q") {
            EXPECT_EQ(f.caminho, (pasta / "Catalog Previews.lrdata" / "sub" / "q.jpg").string());
        }
    }
    // The session folder's own photograph keeps its name; nested folders go in full.
    tocar(pasta / "A.jpg");
    tocar(pasta / "y" / "dia 2" / "a.tif");
    EXPECT_EQ(rotulos(listar_fotos(pasta.caminho().string(), true)),
              (std::vector<std::string>{"A", "x/a", "y/a", "y/dia 2/a", "q", "z"}));
    fs::remove(pasta / "A.jpg");
    fs::remove(pasta / "y" / "dia 2" / "a.tif");
    // Without recursion a folder named *.lrdata lists nothing, and sub-folders are ignored.
    EXPECT_TRUE(listar_fotos((pasta / "Catalog Previews.lrdata").string()).empty());
    EXPECT_TRUE(listar_fotos((pasta / "Catalog Previews.lrdata/").string()).empty());
    EXPECT_TRUE(listar_fotos(pasta.caminho().string()).empty());
}

TEST(ListarFotos, PastasIlegiveis) {
    teste::PastaTemporaria pasta;
    tocar(pasta / "arquivo.jpg");
    EXPECT_ERRO(listar_fotos((pasta / "nao-existe").string()), CodigoErro::pasta_ilegivel);
    EXPECT_ERRO(listar_fotos((pasta / "arquivo.jpg").string()), CodigoErro::pasta_ilegivel);
    // A missing root is an error without recursion but an empty list with it.
    EXPECT_TRUE(listar_fotos((pasta / "nao-existe").string(), true).empty());
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    tocar(pasta / "fechada" / "b.jpg");
    fs::permissions(pasta / "fechada", fs::perms::none);
    EXPECT_ERRO(listar_fotos((pasta / "fechada").string()), CodigoErro::pasta_ilegivel);
    EXPECT_EQ(listar_fotos(pasta.caminho().string(), true).size(), 1u);
    // Access is given back because a folder without permissions cannot have its contents deleted.
    fs::permissions(pasta / "fechada", fs::perms::owner_all);
}

// FIFOs, devices and dangling links named like photographs are listed too, never
// opened by the listing: reading them fails at once and the run names them.
TEST(ListarFotos, EntradasQueNaoSaoArquivosComunsTambemSaoListadas) {
    teste::PastaTemporaria pasta;
    tocar(pasta / "IMG_1.jpg");
    fs::create_symlink(pasta / "IMG_1.jpg", pasta / "IMG_2.jpg");
    ASSERT_EQ(::mkfifo((pasta / "IMG_3.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", pasta / "IMG_4.jpg");
    // A check that follows links would find nothing here, yet the entry must still be listed.
    fs::create_symlink(pasta / "nao-existe.jpg", pasta / "IMG_5.jpg");
    for (const bool recursivo : {false, true})
        EXPECT_EQ(rotulos(listar_fotos(pasta.caminho().string(), recursivo)),
                  (std::vector<std::string>{"IMG_1", "IMG_2", "IMG_3", "IMG_4", "IMG_5"}));
}

}  // namespace
}  // namespace orvela
