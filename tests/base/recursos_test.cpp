/*
 * Checks how asset names become paths: caminho() places a name under the assets folder of a base
 * folder, and _pasta_base() picks that base from the program's folder. Expected values are built
 * on the source root fixed at compile time. Temporary folders stand in for program folders, while
 * the last test reads the real images.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "orvela/base/codecs.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/recursos.hpp"
#include "tests/apoio/apoio.hpp"

namespace fs = std::filesystem;
using namespace orvela;

namespace {

const fs::path RAIZ = ORVELA_SOURCE_DIR;

void gravar(const fs::path& arquivo, const std::vector<std::uint8_t>& bytes) {
    std::ofstream saida(arquivo, std::ios::binary);
    saida.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

TEST(Recursos, BaseFolderIsTheProgramsWhenAssetsSitBesideIt) {
    teste::PastaTemporaria instalado, sem_assets, assets_arquivo;
    fs::create_directory(instalado / "assets");
    // A plain file takes the name here, so testing only that the path exists would pick this
    // folder by mistake.
    gravar(assets_arquivo / "assets", {1});

    EXPECT_EQ(_pasta_base(instalado.caminho()), instalado.caminho());
    EXPECT_EQ(_pasta_base(sem_assets.caminho()), RAIZ);
    EXPECT_EQ(_pasta_base(assets_arquivo.caminho()), RAIZ);  // a file named "assets"
    // With no program folder to look in, the source root is the answer.
    EXPECT_EQ(_pasta_base(std::nullopt), RAIZ);
}

TEST(Recursos, CommittedAssetsAreInPlace) {
    const Imagem simbolo = decodificar_arquivo(caminho("orvela-symbol.png").string()).imagem;
    EXPECT_EQ(simbolo.largura(), 1024);
    EXPECT_EQ(simbolo.altura(), 1024);
    EXPECT_EQ(simbolo.canais(), Canais::RGBA);
    const Imagem logo = decodificar_arquivo(caminho("logo.png").string()).imagem;
    EXPECT_EQ(logo.canais(), Canais::RGBA);
    // Channel 3 of an RGBA pixel is alpha, so the logo's top-left corner must be fully
    // transparent.
    EXPECT_EQ(logo.pixel(0, 0)[3], 0);
    EXPECT_TRUE(fs::is_regular_file(caminho("icone.ico")));
}

