// The catalogue's metadata: moments of capture as EXIF and XMP write them,
// ratings, labels and flags of a packet, and the merge of a choice that keeps
// everything else.
#include "orvela/base/metadados/metadados.hpp"

#include <gtest/gtest.h>

#include <string>

#include "orvela/base/sistema/erros.hpp"

using namespace orvela;

namespace {

std::string pacote(const std::string& atributos, const std::string& corpo = "") {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
           "xmlns:digiKam=\"http://www.digikam.org/ns/1.0/\" " +
           atributos + ">" + corpo + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

}  // namespace

TEST(Metadados, MomentoDeCapturaDaExifEDoXmp) {
    const auto base = momento_de_captura("2024:05:01 10:00:00");
    ASSERT_TRUE(base);
    struct Caso {
        const char* data;
        const char* fracao;
        std::optional<std::int64_t> depois_de_base_us;
    };
    for (const Caso& c :
         {Caso{"2024:05:01 10:00:00", "5", 500000}, Caso{"2024:05:01 10:00:00", "050", 50000},
          Caso{"2024-05-01T10:00:01.25+02:00", "", 1250000}, Caso{"2024-05-01T10:01", "", 60000000},
          Caso{"2024:05:02 10:00:00", "", 86400000000},
          Caso{"2023:12:31 23:59:59", "", -(121 * 86400LL + 36001) * 1000000},
          Caso{"0000:00:00 00:00:00", "", std::nullopt},
          Caso{"    :  :     :  :  ", "", std::nullopt},
          Caso{"2024:13:01 10:00:00", "", std::nullopt}}) {
        const auto momento = momento_de_captura(c.data, c.fracao);
        if (!c.depois_de_base_us) {
            EXPECT_FALSE(momento) << c.data;
        } else {
            ASSERT_TRUE(momento) << c.data;
            EXPECT_EQ(*momento - *base, *c.depois_de_base_us) << c.data;
        }
    }
}

TEST(Metadados, AvaliacaoRotuloEEscolhaDoPacote) {
    MetadadosCatalogo m =
        ler_metadados_xmp(pacote("xmp:Rating=\"4\" xmp:Label=\"Verde\" "
                                 "exif:DateTimeOriginal=\"2024-05-01T10:00:00\""));
    EXPECT_EQ(m.avaliacao, 4);
    EXPECT_EQ(m.rotulo_cor, "Verde");
    EXPECT_EQ(m.captura_us, momento_de_captura("2024:05:01 10:00:00"));
    EXPECT_FALSE(m.rejeitada());
    EXPECT_EQ(m.avaliacao_efetiva(), 4);

    // rejected by the rating, or by the pick flag whatever the stars
    EXPECT_TRUE(ler_metadados_xmp(pacote("xmp:Rating=\"-1\"")).rejeitada());
    m = ler_metadados_xmp(pacote("xmp:Rating=\"5\" digiKam:PickLabel=\"1\""));
    EXPECT_TRUE(m.rejeitada());
    EXPECT_EQ(m.avaliacao_efetiva(), AVALIACAO_REJEITADA);
    EXPECT_EQ(ler_metadados_xmp(pacote("digiKam:PickLabel=\"3\"")).escolhida, true);
    // out-of-range ratings are held to the scale; no packet says nothing
    EXPECT_EQ(ler_metadados_xmp(pacote("xmp:Rating=\"7.0\"")).avaliacao, 5);
    EXPECT_TRUE(ler_metadados_xmp("não é xmp").vazio());
    EXPECT_TRUE(
        ler_metadados_imagem(reinterpret_cast<const std::uint8_t*>("\xFF\xD8\xFF"), 3).vazio());

    // the first source to say wins, field by field
    MetadadosCatalogo primeiro;
    primeiro.avaliacao = 2;
    primeiro.completar(m);
    EXPECT_EQ(primeiro.avaliacao, 2);
    EXPECT_EQ(primeiro.escolhida, false);
}

TEST(Metadados, EscolhaMesclada) {
    const MarcacaoXmp escolha{.rotulo_cor = "Green", .palavras_chave = {"Escolhida"}};
    const std::string antes =
        pacote("xmp:Rating=\"3\" xmp:Label=\"Red\"",
               "<dc:subject><rdf:Bag><rdf:li>noiva</rdf:li></rdf:Bag></dc:subject>");
    const std::string depois = marcar_no_xmp(antes, escolha, "a.xmp");
    const MetadadosCatalogo m = ler_metadados_xmp(depois);
    EXPECT_EQ(m.rotulo_cor, "Green");
    EXPECT_EQ(m.avaliacao, 3);
    EXPECT_NE(depois.find("noiva"), std::string::npos);
    // marking twice holds the keyword once
    const std::string outra_vez = marcar_no_xmp(depois, escolha, "a.xmp");
    EXPECT_EQ(outra_vez, depois);
    EXPECT_EQ(ler_metadados_xmp(marcar_no_xmp("", escolha, "b.xmp")).rotulo_cor, "Green");
    try {
        marcar_no_xmp("<x:xmpmeta", escolha, "c.xmp");
        ADD_FAILURE() << "um XMP ilegível não pode ser reescrito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
        EXPECT_NE(std::string(e.what()).find("c.xmp"), std::string::npos);
    }
}

TEST(Metadados, MarcasMescladasELidasDeVolta) {
    // Stars, a label and a pick flag take the place of the packet's own; the rest stays.
    const std::string antes = pacote(
        "xmp:Rating=\"2\" xmp:Label=\"Red\" "
        "xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\" xmpDM:good=\"True\"",
        "<dc:subject><rdf:Bag><rdf:li>noiva</rdf:li></rdf:Bag></dc:subject>");
    const std::string marcado = marcar_no_xmp(
        antes, {.rotulo_cor = "Blue", .avaliacao = 4, .pick = PICK_ESCOLHIDA}, "a.xmp");
    MetadadosCatalogo m = ler_metadados_xmp(marcado);
    EXPECT_EQ(m.rotulo_cor, "Blue");
    EXPECT_EQ(m.avaliacao, 4);
    EXPECT_EQ(m.escolhida, true);
    EXPECT_NE(marcado.find("noiva"), std::string::npos);
    // rejected: the rating catalogues read as a reject, and digiKam's flag
    m = ler_metadados_xmp(marcar_no_xmp(
        marcado, {.avaliacao = AVALIACAO_REJEITADA, .pick = PICK_REJEITADA}, "a.xmp"));
    EXPECT_TRUE(m.rejeitada());
    EXPECT_EQ(m.rotulo_cor, "Blue");
    // taken off: no label, no flag (the other tool's "good" neither), unrated
    m = ler_metadados_xmp(
        marcar_no_xmp(antes, {.rotulo_cor = "", .avaliacao = 0, .pick = PICK_NENHUM}, "a.xmp"));
    EXPECT_FALSE(m.rotulo_cor.has_value());
    EXPECT_FALSE(m.escolhida.has_value());
    EXPECT_EQ(m.avaliacao, 0);
}
