// The session's order of photographs given by path, as the desk's strip sorts
// them: the natural order of their codes, or the moments of capture their
// catalogue holds (sidecars first).
#include <gtest/gtest.h>

#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

TEST(OrdemDaSessao, PorNomeOuPelaHoraDaCaptura) {
    teste::PastaTemporaria pasta;
    const Imagem foto(8, 6, Canais::RGB, true);
    std::vector<std::string> caminhos;
    // IMG_10 was taken first, IMG_2 last; IMG_3 has no moment and keeps its place by name.
    const char* momentos[] = {"2024-05-01T10:00:02", "", "2024-05-01T10:00:00"};
    const char* nomes[] = {"IMG_2", "IMG_3", "IMG_10"};
    for (int i = 0; i < 3; ++i) {
        const auto arquivo = pasta / (std::string(nomes[i]) + ".jpg");
        teste::gravar_bytes(arquivo, codificar_jpeg(foto, 80));
        if (*momentos[i])
            std::ofstream(pasta / (std::string(nomes[i]) + ".xmp"))
                << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                   "rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                   "exif:DateTimeOriginal=\""
                << momentos[i] << "\"/></rdf:RDF></x:xmpmeta>";
        caminhos.push_back(arquivo.string());
    }
    const std::vector<std::string> desordem{caminhos[2], caminhos[0], caminhos[1]};
    EXPECT_EQ(em_ordem_da_sessao(desordem, OrdemFotos::nome), caminhos);
    EXPECT_EQ(em_ordem_da_sessao(desordem, OrdemFotos::captura),
              (std::vector<std::string>{caminhos[2], caminhos[1], caminhos[0]}));
}

}  // namespace
}  // namespace orvela
