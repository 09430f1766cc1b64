/*
 * Pins down the colours, page measures and font lookup that the pages are drawn with. Hex text is
 * read into Cor, palettes are derived from a background by moving tones until they reach a
 * contrast, and hexes turns a palette back into text for comparison. The font tests run the lookup
 * on temporary folders holding dummy files, except the last, which uses the fonts installed on the
 * machine and is skipped without them.
 */
#include "orvela/paginas/tema.hpp"
#include "orvela/paginas/tema_interno.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

const Cor PADRAO{22 / 255.0, 22 / 255.0, 26 / 255.0};

// Comparison with PADRAO is exact, so each channel must come out as byte / 255.0. Surrounding
// blanks, repeated # signs and either letter case are accepted, and three digits are doubled: 0a0
// becomes 00AA00, hence 170 / 255. Several bad inputs have six characters, such as +12345 and
// 0x1234, so checking the length alone would let them through.
TEST(Tema, LerHex) {
    EXPECT_EQ(ler_hex("#16161A"), PADRAO);
    EXPECT_EQ(ler_hex("  #fff \n"), (Cor{1, 1, 1}));
    EXPECT_EQ(ler_hex("##d2D2d2"), (Cor{210 / 255.0, 210 / 255.0, 210 / 255.0}));
    EXPECT_EQ(ler_hex("0a0"), (Cor{0, 170 / 255.0, 0}));
    for (const char* ruim :
         {"#12345", "zzzzzz", "", "   ", "#", "#1234567", "+12345", "12 345", "#ggg", "0x1234"})
        EXPECT_EQ(ler_hex(ruim), PADRAO) << '"' << ruim << '"';
    EXPECT_EQ(ler_hex(std::nullopt), PADRAO);
}

TEST(Tema, EscreverHexArredondaMetadesParaOPar) {
    EXPECT_EQ(escrever_hex({1.0, 0.5, 0.0}), "#FF8000");  // 127.5 → 128
    // Ties at 0.5, 1.5 and 2.5 go to 0, 2 and 2; rounding halves up would give #010203.
    EXPECT_EQ(escrever_hex({0.5 / 255, 1.5 / 255, 2.5 / 255}), "#000202");
    EXPECT_EQ(escrever_hex(ler_hex("#a1b2c3")), "#A1B2C3");
}

// The expected lists below depend on this order: fundo, texto, apagado, filete, moldura, acento.
std::vector<std::string> hexes(const Paleta& p) {
    return {escrever_hex(p.fundo),  escrever_hex(p.texto),   escrever_hex(p.apagado),
            escrever_hex(p.filete), escrever_hex(p.moldura), escrever_hex(p.acento)};
}

TEST(Tema, PaletasDasPaginas) {
    using V = std::vector<std::string>;
    EXPECT_EQ(hexes(paleta_paginas(FundoPaginas::branco)),
              (V{"#FFFFFF", "#1C1C21", "#76767A", "#959597", "#8B8B8E", "#D43F5E"}));
    EXPECT_EQ(hexes(paleta_paginas(FundoPaginas::cinza)),
              (V{"#D2D2D2", "#1C1C21", "#5B5B5E", "#767678", "#6D6D70", "#9F354D"}));
    EXPECT_EQ(hexes(paleta_paginas(FundoPaginas::preto)),
              (V{"#111215", "#ECECF1", "#7C7C80", "#606064", "#68696C", "#D94766"}));
}

TEST(Tema, TonsDasPaginasAtingemOContrasteMinimoPorPouco) {
    for (const auto& [fundo, nome, rotulo, hex] : PAGE_BACKGROUNDS) {
        const Paleta p = paleta_paginas(fundo);
        EXPECT_EQ(escrever_hex(p.fundo), hex) << nome;
        const std::pair<Cor, double> tons[] = {
            {p.apagado, 4.5}, {p.filete, 3.0}, {p.moldura, 3.4}, {p.acento, 4.5}};
        // The two bounds together require each tone to stop right at its minimum: enough contrast,
        // but no further from the background than needed. The check uses the unrounded colours,
        // since rounding to whole bytes would shift the ratio by more than 1e-6.
        for (const auto& [tom, minimo] : tons) {
            EXPECT_GE(razao_de_contraste(tom, p.fundo), minimo) << nome;
            EXPECT_LT(razao_de_contraste(tom, p.fundo), minimo + 1e-6) << nome;
        }
    }
    // The default rose already reaches 4.5 on none of them; on grey it moves ~30%
    // toward the text.
    const Paleta cinza = paleta_paginas(FundoPaginas::cinza);
    // Solves acento = padrão + t * (texto - padrão) for t on the red channel. With the rounded
    // bytes that is (216 - 159) / (216 - 28), about 0.30.
    const double t = (ACENTO_PADRAO.r - cinza.acento.r) / (ACENTO_PADRAO.r - cinza.texto.r);
    EXPECT_NEAR(t, 0.30, 0.02);
}

TEST(Tema, PaletaDaCapaPadraoEClareza) {
    const Paleta p = paleta();
    using V = std::vector<std::string>;
    EXPECT_EQ(hexes(p), (V{"#16161A", "#ECECF1", "#9B9B9F", "#2E2E32", "#38383C", "#D84060"}));
    EXPECT_FALSE(p.claro());
    EXPECT_EQ(p.fundo_rgb(), (std::array<int, 3>{22, 22, 26}));
    EXPECT_EQ(p.acento, ACENTO_PADRAO);

    const Paleta branca = paleta("#FFFFFF");
    EXPECT_TRUE(branca.claro());
    EXPECT_EQ(branca.texto, (Cor{0.11, 0.11, 0.13}));
    EXPECT_TRUE(paleta("#808080").claro());  // 128/255 just above 0.5
    EXPECT_FALSE(paleta("#7F7F7F").claro());
    EXPECT_EQ(paleta("não é cor"), p);  // an unusable colour is the default background
}

TEST(Tema, ErrosDePaleta) {
    const Cor cinza{0.5, 0.5, 0.5};
    // By the WCAG formula this mid grey has a contrast of only about 4 on white, so moving a tone
    // all the way to the text colour still misses 4.5 and the call must throw.
    EXPECT_ERRO(tom_com_contraste({1, 1, 1}, cinza, 4.5), CodigoErro::valor_invalido);
    // An accent that cannot get there even as the text colour becomes the text colour.
    EXPECT_EQ(acento_com_contraste({1, 1, 1}, {1, 0.9, 0.9}, cinza, 7.0), cinza);
    // An accent that already has the contrast stays as it is.
    EXPECT_EQ(acento_com_contraste({1, 1, 1}, {0, 0, 0.5}, cinza, 4.5), (Cor{0, 0, 0.5}));
}

TEST(Tema, Medidas) {
    EXPECT_DOUBLE_EQ(A4_PAISAGEM.largura, 841.89);
    EXPECT_DOUBLE_EQ(A4_PAISAGEM.altura, 595.28);
    EXPECT_DOUBLE_EQ(A4.largura, A4_PAISAGEM.altura);
    EXPECT_EQ(fundo_de(FundoPaginas::preto).hex, "#111215");
    // Names must match exactly: a capital letter, an empty name or a hex value gives no
    // background.
    for (const char* nome : {"verde", "", "Branco", "#FFFFFF"}) EXPECT_FALSE(fundo_de_nome(nome));
}

// ---------------------------------------------------------------------------
// Font lookup, on fixture folders.

void tocar(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    // One byte is enough because the lookup goes by file name; the content is never a real font
    // here.
    std::ofstream(p) << "x";
}

TEST(TemaFontes, PastaVemAntesDoNomeESemRecursao) {
    teste::PastaTemporaria raiz;
    const auto a = raiz / "a";
    const auto b = raiz / "b";
    tocar(a / "LiberationSans-Regular.ttf");  // last name of the role, first folder
    tocar(b / "segoeuil.ttf");                // first name of the role, second folder
    tocar(a / "sub" / "Arial.ttf");           // in a sub-folder: never found
    const Fonte f = procurar_fonte(papel_sans(), {a, b});
    // Folders are the outer loop and names the inner one: a poor name in folder a beats the best
    // name in folder b. The embedded name is filled in even when a file is found.
    EXPECT_EQ(f.arquivo, a / "LiberationSans-Regular.ttf");
    EXPECT_EQ(f.embutida, "helv");

    // Within a folder, name order decides.
    tocar(a / "Verdana.ttf");
    EXPECT_EQ(procurar_fonte(papel_sans(), {a, b}).arquivo, a / "Verdana.ttf");
    // Only the sub-folder holds a match: nothing.
    EXPECT_FALSE(procurar_fonte(papel_sans_medio(), {a}).arquivo);
}

TEST(TemaFontes, SemArquivosCadaPapelUsaSuaFonteEmbutida) {
    teste::PastaTemporaria vazia;
    // The second folder does not exist; the lookup must pass over it instead of throwing.
    const std::vector<std::filesystem::path> pastas{vazia.caminho(), vazia / "nao-existe"};
    const std::pair<const PapelFonte*, const char*> casos[] = {
        {&papel_serif(), "tiro"},
        {&papel_serif_italico(), "tiit"},
        {&papel_sans(), "helv"},
        {&papel_sans_medio(), "hebo"},
    };
    for (const auto& [papel, embutida] : casos) {
        const Fonte f = procurar_fonte(*papel, pastas);
        EXPECT_FALSE(f.arquivo);
        EXPECT_EQ(f.embutida, embutida);
    }
}

TEST(TemaFontes, NoLinuxComDejaVuTodosOsPapeisUsamDejaVu) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu / "DejaVuSans.ttf")) GTEST_SKIP() << "sem DejaVu";
    // Because folder order outranks name order, having this folder first makes its fonts win over
    // others installed on the machine.
    EXPECT_EQ(pastas_de_fontes().front(), dejavu);
    EXPECT_EQ(SERIF().arquivo, dejavu / "DejaVuSerif.ttf");
    EXPECT_EQ(SERIF_ITALICO().arquivo, dejavu / "DejaVuSerif-Italic.ttf");
    EXPECT_EQ(SANS().arquivo, dejavu / "DejaVuSans.ttf");
    EXPECT_EQ(SANS_MEDIO().arquivo, dejavu / "DejaVuSans-Bold.ttf");
    EXPECT_EQ(&SANS(), &SANS());  // resolved once
}

}  // namespace
}  // namespace orvela
