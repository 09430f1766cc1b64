// The photographer's marks and the client's choice written into the session's XMP
// sidecars: merged into the sidecars a capture has (everything else kept), a new
// one where it has none, only where the catalogue says otherwise, and read back by
// the catalogue as the marks that were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/motor/escolhas.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

std::string ler(const fs::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream bytes;
    bytes << arquivo.rdbuf();
    return bytes.str();
}

const char* SIDECAR_DE_C =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmp:Label=\"Red\" xmp:Rating=\"2\"><dc:subject><rdf:Bag><rdf:li>noiva</rdf:li></rdf:Bag>"
    "</dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";

TEST(MarcasNoCatalogo, GravadasSoOndeMudamELidasDeVolta) {
    teste::PastaTemporaria pasta;
    const Imagem foto(8, 6, Canais::RGB, true);
    for (const char* nome : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        teste::gravar_bytes(pasta / nome, codificar_jpeg(foto, 80));
    std::ofstream(pasta / "IMG_3.xmp") << SIDECAR_DE_C;
    std::vector<Foto> fotos = listar_fotos(pasta.caminho().string());
    ASSERT_EQ(fotos.size(), 3u);
    const std::string a = fotos[0].caminho, b = fotos[1].caminho, c = fotos[2].caminho;

    // A picked with stars and a label, B rejected with stars (a reject keeps none),
    // C with nothing: its sidecar's red label and stars come off, its keyword stays.
    const MarcasDasFotos marcas{{a, {Bandeira::escolhida, 3, RotuloCor::verde}},
                                {b, {Bandeira::rejeitada, 4, RotuloCor::nenhum}}};
    const MarcacaoCatalogo feita = gravar_marcas_no_catalogo(fotos, marcas);
    EXPECT_EQ(feita.fotos, 3);
    EXPECT_EQ(feita.sidecars, 3);
    EXPECT_EQ(feita.novos, 2);
    EXPECT_EQ(marcas_do_catalogo(ler_catalogo(fotos[0])), marcas.at(a));
    EXPECT_EQ(marcas_do_catalogo(ler_catalogo(fotos[1])),
              (MarcasFoto{Bandeira::rejeitada, 0, RotuloCor::nenhum}));
    EXPECT_TRUE(marcas_do_catalogo(ler_catalogo(fotos[2])).vazia());
    EXPECT_NE(ler(pasta / "IMG_3.xmp").find("noiva"), std::string::npos);

    // Written again, nothing differs: nothing is written.
    const auto antes = fs::last_write_time(pasta / "IMG_1.xmp");
    EXPECT_EQ(gravar_marcas_no_catalogo(fotos, marcas).fotos, 0);
    EXPECT_EQ(fs::last_write_time(pasta / "IMG_1.xmp"), antes);

    // The client's choice goes the same way: the green label and its keyword.
    EXPECT_EQ(marcar_no_catalogo({fotos[1]}).sidecars, 1);
    const MetadadosCatalogo escolhida = ler_catalogo(fotos[1]);
    EXPECT_EQ(escolhida.rotulo_cor, std::string(ROTULO_ESCOLHIDA));
    EXPECT_NE(ler(pasta / "IMG_2.xmp").find(std::string(PALAVRA_CHAVE_ESCOLHIDA)),
              std::string::npos);
}

}  // namespace
}  // namespace orvela
