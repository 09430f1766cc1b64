/*
 * Checks which folder the assets are served from. pasta_base() takes the program's folder and
 * tries three places in order: that folder, share/orvela next to it, then the source root.
 * Temporary trees imitate each layout, and the last test decodes the real images through
 * caminho().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/sistema/recursos_interno.hpp"
#include "tests/apoio/apoio.hpp"

namespace fs = std::filesystem;
using namespace orvela;

namespace {

const fs::path RAIZ = ORVELA_SOURCE_DIR;

void gravar(const fs::path& arquivo, const std::vector<std::uint8_t>& bytes) {
    std::ofstream saida(arquivo, std::ios::binary);
    // The stream writes char, hence the cast from unsigned bytes; it closes on return, so the file
    // is complete before anyone looks for it.
    saida.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// ---- asset folder ----

TEST(Recursos, FromTheSourceTreeAssetsAreUnderTheRoot) {
    // The test binary has no "assets" folder beside it.
    EXPECT_EQ(caminho("icone.ico"), RAIZ / "assets" / "icone.ico");
    EXPECT_EQ(caminho("fonts/BodoniModa[opsz,wght].ttf"),
              RAIZ / "assets" / "fonts" / "BodoniModa[opsz,wght].ttf");
    // Never checked for existence.
    EXPECT_EQ(caminho("nao-existe.png"), RAIZ / "assets" / "nao-existe.png");
}

TEST(Recursos, BaseFolderIsBesideTheProgramThenItsShareFolderThenTheSourceTree) {
    teste::PastaTemporaria portatil, instalado, os_dois, sem_assets, assets_arquivo;
    fs::create_directory(portatil / "assets");
    fs::create_directories(instalado / "bin");
    fs::create_directories(instalado / "share" / "orvela" / "assets");
    // Both candidates exist in this tree, so only the order of the search decides the result.
    fs::create_directories(os_dois / "bin" / "assets");
    fs::create_directories(os_dois / "share" / "orvela" / "assets");
    fs::create_directories(sem_assets / "bin");
    fs::create_directories(assets_arquivo / "bin");
    // The parent folders must exist first, because gravar() creates the file but no folders.
    fs::create_directories(assets_arquivo / "share" / "orvela");
    gravar(assets_arquivo / "bin" / "assets", {1});  // files named "assets" do not count
    gravar(assets_arquivo / "share" / "orvela" / "assets", {1});

    EXPECT_EQ(pasta_base(portatil.caminho()), portatil.caminho());
    // The share folder is reached from the parent of bin, and the result is the folder that holds
    // assets, not assets itself.
    EXPECT_EQ(pasta_base(instalado / "bin"), instalado / "share" / "orvela");
    EXPECT_EQ(pasta_base(os_dois / "bin"), os_dois / "bin");
    EXPECT_EQ(pasta_base(sem_assets / "bin"), RAIZ);
    EXPECT_EQ(pasta_base(assets_arquivo / "bin"), RAIZ);
    EXPECT_EQ(pasta_base(std::nullopt), RAIZ);
}

TEST(Recursos, CommittedAssetsAreInPlace) {
    const Imagem simbolo = decodificar_arquivo(caminho("orvela-symbol.png").string()).imagem;
    EXPECT_EQ(simbolo.largura(), 1024);
    EXPECT_EQ(simbolo.altura(), 1024);
    EXPECT_EQ(simbolo.canais(), Canais::RGBA);
    const Imagem logo = decodificar_arquivo(caminho("logo.png").string()).imagem;
    EXPECT_EQ(logo.canais(), Canais::RGBA);
    // Alpha zero in the corner: the logo keeps a transparent background there.
    EXPECT_EQ(logo.pixel(0, 0)[3], 0);
    EXPECT_TRUE(fs::is_regular_file(caminho("icone.ico")));
}
