/*
 * Checks how the cover's title, studio name, site and logo are sized, refused and painted. The
 * first tests work on measurements alone: they scale ladders of font sizes to the canvas, then ask
 * for the largest block that fits a rectangle and read back the sizes, the gap or the overflow
 * message. The fixture tests run render_identity on a flat grey canvas and judge the result by its
 * ink, meaning pixels that differ from that grey. Expected text heights come from the same fonts
 * the chooser receives, so those checks don't depend on one font's exact metrics.
 */
#include "orvela/capas/identidade_capa.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

// Equals the fixture's palette colour #282828, since 0x28 is 40. The pixel helpers treat a
// difference in one channel as ink, so artwork painted in exactly this grey would go unseen.
constexpr std::array<std::uint8_t, 3> FUNDO{40, 40, 40};

// Fills pixel by pixel with three bytes each, so the image has to be RGB for the copy to match the
// pixel size.
Imagem tela(int largura, int altura) {
    Imagem imagem(largura, altura, Canais::RGB);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) std::copy(FUNDO.begin(), FUNDO.end(), imagem.pixel(x, y));
    return imagem;
}

// The dimensions are compared first, and && stops there on a mismatch, so memcmp doesn't run over
// buffers of different sizes. Channel counts are not compared: both images must have the same
// layout, as a canvas and its clone do.
bool iguais(const Imagem& a, const Imagem& b) {
    return a.largura() == b.largura() && a.altura() == b.altura() &&
           std::memcmp(a.dados(), b.dados(), a.tamanho_bytes()) == 0;
}

bool e_fundo(const Imagem& imagem, int x, int y) {
    const std::uint8_t* p = imagem.pixel(x, y);
    return p[0] == FUNDO[0] && p[1] == FUNDO[1] && p[2] == FUNDO[2];
}

// Box of the pixels that differ from the background, right and bottom exclusive;
// width 0 when none.
PixelRect tinta(const Imagem& imagem) {
    // The minima start at the far edges and the maxima at zero, so the first ink pixel sets all
    // four. One ink pixel at (5, 7) gives x0 = 5, x1 = 6, y0 = 7, y1 = 8, a 1 × 1 box.
    int x0 = imagem.largura(), y0 = imagem.altura(), x1 = 0, y1 = 0;
    for (int y = 0; y < imagem.altura(); ++y)
        for (int x = 0; x < imagem.largura(); ++x)
            if (!e_fundo(imagem, x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    // x1 is at least 1 once a pixel has been found, so zero can only mean a blank image. Without
    // this return the box would get a negative width.
    if (x1 == 0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Edges may touch: right and bottom are exclusive, so a rectangle contains itself.
bool contem(const PixelRect& fora, const PixelRect& dentro) {
    return dentro.x >= fora.x && dentro.y >= fora.y && dentro.right() <= fora.right() &&
           dentro.bottom() <= fora.bottom();
}

// The theme's fonts are looked up on the first call and shared by later tests through the static.
const FontesIdentidade& fontes() {
    static const FontesIdentidade f = fontes_identidade_do_tema();
    return f;
}

// Measures with the font at an exact pixel size, with no ladder involved. Tests use it to work out
// which heights a given size needs before asking the chooser.
CaixaTexto caixa(const std::optional<std::filesystem::path>& fonte, int tamanho,
                 std::string_view texto) {
    return FonteRaster::abrir_ou_padrao(fonte, tamanho).medir(texto);
}

// Gives the message of a texto_nao_cabe error. No exception, or an Erro with another code, gives
// an empty string, which then fails the caller's comparison with the expected text. Exceptions
// that are not an Erro pass through and fail the test.
std::string mensagem_transbordo(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        if (e.codigo() == CodigoErro::texto_nao_cabe) return e.what();
    }
    return "";
}

// The general message is compared whole. The messages for one field are matched by their start,
// because they go on to a number that depends on the font.
const std::string TRANSBORDO(TEXTO_DA_CAPA_NAO_CABE);

TEST(EscadaIdentidade, SizesScaleWithTheCanvasWidthOrHeight) {
    struct Caso {
        int largura, altura;
        double escala;
        std::vector<int> titulo, estudio, site;
        int vao;
    };
    const std::vector<Caso> casos{
        {1600,
         1131,
         1.0,
         {54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32},
         {26, 25, 24, 23, 22, 21, 20, 19, 18},
         {18, 17, 16, 15, 14},
         18},
        {1754,
         1240,
         1.09625,
         {59, 57, 55, 53, 50, 48, 46, 44, 42, 39, 37, 35},
         {29, 27, 26, 25, 24, 23, 22, 21, 20},
         {20, 19, 18, 16, 15},
         20},
        // Tiny canvas: never below one pixel.
        {16, 11, 11.0 / 1131, std::vector<int>(12, 1), std::vector<int>(9, 1),
         std::vector<int>(5, 1), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.largura);
        const double escala = escala_capa(c.largura, c.altura);
        EXPECT_NEAR(escala, c.escala, 1e-9);
        EXPECT_EQ(escada_escalada(TITLE_LADDER, escala), c.titulo);
        EXPECT_EQ(escada_escalada(STUDIO_LADDER, escala), c.estudio);
        EXPECT_EQ(escada_escalada(SITE_LADDER, escala), c.site);
        EXPECT_EQ(tamanho_escalado(TITLE_STUDIO_GAP, escala), c.vao);
    }
}

// Channels are scaled by 255, and exact halves go to the even neighbour: 127.5 becomes 128 and
// 25.5 becomes 26, but 76.5 becomes 76. Rounding halves up would give 77 for the last one.
TEST(EscadaIdentidade, ColoursRoundHalvesToEven) {
    EXPECT_EQ(cor_bytes(Cor{0.5, 0.0, 1.0}), (std::array<std::uint8_t, 3>{128, 0, 255}));
    EXPECT_EQ(cor_bytes(Cor{0.1, 0.2, 0.3}), (std::array<std::uint8_t, 3>{26, 51, 76}));
}

// Texts are trimmed at both ends, tabs and newlines included, while inner spaces stay. The area is
// far larger than needed, so both texts get the first size of their ladders.
TEST(BlocoIdentidade, LargestSizesWhenThereIsRoom) {
    const PixelRect area{0, 0, 2000, 1000};
    const auto bloco =
        escolher_bloco_identidade(area, "  Ensaio  ", "\tEstúdio Luz\n", 1.0, fontes());
    ASSERT_TRUE(bloco.titulo && bloco.estudio);
    EXPECT_EQ(bloco.titulo->texto, "Ensaio");
    EXPECT_EQ(bloco.titulo->tamanho_px, 54);
    EXPECT_EQ(bloco.estudio->texto, "Estúdio Luz");
    EXPECT_EQ(bloco.estudio->tamanho_px, 26);
    EXPECT_EQ(bloco.vao, 18);

    // The gap separates two texts, so it drops to 0 when one is blank. With both blank the result
    // is an empty block, not an error.
    const auto so_titulo = escolher_bloco_identidade(area, "Ensaio", "   ", 1.0, fontes());
    EXPECT_TRUE(so_titulo.titulo && !so_titulo.estudio);
    EXPECT_EQ(so_titulo.vao, 0);
    EXPECT_EQ(escolher_bloco_identidade(area, "", "", 1.0, fontes()), BlocoIdentidade{});

    // Font files that cannot be opened fall back silently to the built-in font.
    const FontesIdentidade ausentes{"/nao/existe/serif.ttf", std::nullopt};
    // One path does not exist and the other is absent, and both must measure exactly as the
    // built-in font does at the same sizes.
    const auto reserva = escolher_bloco_identidade(area, "Ensaio", "Luz", 1.0, ausentes);
    ASSERT_TRUE(reserva.titulo && reserva.estudio);
    EXPECT_EQ(reserva.titulo->caixa, FonteRaster::padrao(54).medir("Ensaio"));
    EXPECT_EQ(reserva.estudio->caixa, FonteRaster::padrao(26).medir("Luz"));
}

// Fixes the search order: for each title size the studio sizes are tried from large to small, and
// the title shrinks only after the smallest studio has failed.
TEST(BlocoIdentidade, StudioStepsDownBeforeTheTitle) {
    const std::string titulo = "Ensaio Aurora", estudio = "Estúdio Gaveta";
    const auto th = [&](int t) { return caixa(fontes().titulo, t, titulo).altura(); };
    const auto sh = [&](int t) { return caixa(fontes().texto, t, estudio).altura(); };
    // Preconditions for the heights built below. If sizes 18 and 26 were equally tall, the studio
    // would have no reason to step down; a 50 px title must also free at least one row compared
    // with 54.
    ASSERT_LT(sh(18), sh(26));
    ASSERT_LT(th(50), th(54));

    // Room for the largest title with the smallest studio only: the studio steps down.
    const int alto1 = 18 + th(54) + sh(18);
    // 18 is the gap at scale 1. The studio is expected below 26 rather than at exactly 18, because
    // a slightly larger size can round to the same height and still fit.
    const auto b1 = escolher_bloco_identidade({0, 0, 2000, alto1}, titulo, estudio, 1.0, fontes());
    EXPECT_EQ(b1.titulo->tamanho_px, 54);
    EXPECT_LT(b1.estudio->tamanho_px, 26);
    EXPECT_LE(18 + th(54) + b1.estudio->caixa.altura(), alto1);

    // One row less: no studio fits under 54, so the title steps down, and the
    // studio is again the largest that fits beneath it.
    const int alto2 = alto1 - 1;
    const auto b2 = escolher_bloco_identidade({0, 0, 2000, alto2}, titulo, estudio, 1.0, fontes());
    EXPECT_LT(b2.titulo->tamanho_px, 54);
    // What the gap and the chosen title leave for the studio.
    const int resto = alto2 - 18 - b2.titulo->caixa.altura();
    EXPECT_LE(b2.estudio->caixa.altura(), resto);
    // At 26 there is no larger size to rule out. Below it the ladder goes in steps of one, so the
    // next size up must be too tall for the remaining rows.
    if (b2.estudio->tamanho_px < 26) {
        EXPECT_GT(sh(b2.estudio->tamanho_px + 1), resto);
    }
}

// Overflow is judged at the smallest sizes, 32 for the title and 18 for the studio. In the first
// case the height is one row more than the taller text, so either fits alone but title, gap and
// studio together do not.
TEST(BlocoIdentidade, TextThatCannotFitOverflows) {
    const std::string titulo = "Ensaio", estudio = "Estúdio";
    const int th = caixa(fontes().titulo, 32, titulo).altura();
    const int sh = caixa(fontes().texto, 18, estudio).altura();
    struct Caso {
        const char* nome;
        PixelRect area;
        std::string titulo, estudio;
    };
    // A title or studio the field cannot hold is named with its length and how
    // many characters fit; a pair that fits only apart gets the general message.
    const std::string titulo_longo =
        "O título da capa não cabe: tem 200 caracteres, e esta capa comporta até ";
    const std::string estudio_longo =
        "O nome do estúdio não cabe: tem 300 caracteres, e esta capa comporta até ";
    const std::vector<Caso> casos{
        {"each fits alone, never together", {0, 0, 2000, std::max(th, sh) + 1}, titulo, estudio},
        {"title too wide alone", {0, 0, 2000, 1000}, std::string(200, 'M'), ""},
        {"studio too wide alone", {0, 0, 2000, 1000}, "", std::string(300, 'M')},
    };
    // The expected message is picked by text length. The long texts are plain ASCII, so size() in
    // bytes equals the number of characters quoted in the message.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string m = mensagem_transbordo(
            [&] { escolher_bloco_identidade(c.area, c.titulo, c.estudio, 1.0, fontes()); });
        if (c.titulo.size() == 200)
            EXPECT_TRUE(m.starts_with(titulo_longo)) << m;
        else if (c.estudio.size() == 300)
            EXPECT_TRUE(m.starts_with(estudio_longo) &&
                        m.ends_with(". Abrevie o estúdio antes de exportar."))
                << m;
        else
            EXPECT_EQ(m, TRANSBORDO);
    }
    // The site: named, with how many of its characters the field holds (38 do).
    const std::string site = std::string(80, 'w') + ".com.br";
    const std::string m = mensagem_transbordo([&] {
        escolher_linha_site({0, 0, 288, 57}, site, 1.0, fontes());
    });
    EXPECT_TRUE(m.starts_with("O site não cabe: tem 87 caracteres, e esta capa comporta até "))
        << m;
    // "até " is five bytes in UTF-8 because é takes two, so + 5 lands on the first digit. stoul
    // then stops at the first character that is not a digit.
    const std::size_t cabem = std::stoul(m.substr(m.find("até ") + 5));
    // Checks that the quoted number is the exact limit: that many characters fit and one more
    // throws. The site is ASCII, so cutting by bytes cuts by characters.
    EXPECT_NO_THROW(escolher_linha_site({0, 0, 288, 57}, site.substr(0, cabem), 1.0, fontes()));
    EXPECT_ERRO(escolher_linha_site({0, 0, 288, 57}, site.substr(0, cabem + 1), 1.0, fontes()),
                CodigoErro::texto_nao_cabe);
    // A blank site is no error; the result is simply empty. A short one takes the largest site
    // size, 18.
    EXPECT_FALSE(escolher_linha_site({0, 0, 288, 57}, " \t ", 1.0, fontes()));
    EXPECT_EQ(escolher_linha_site({0, 0, 288, 57}, "luz.com.br", 1.0, fontes())->tamanho_px, 18);
}

TEST(BlocoIdentidade, LongTitleWrapsOntoTwoBalancedLines) {
    // The cover's own field at 1754 × 1240.
    const CurveLayout layout = layout_orbita(1754, 1240, 9);
    const PixelRect campo = layout.identity_safe_rect;
    const double escala = escala_capa(1754, 1240);
    const auto bloco = escolher_bloco_identidade(campo, "Casamento Marina e Rafael", "Estúdio Lume",
                                                 escala, fontes());
    // The two lines joined by one space must give back the title, so the break falls between words
    // and loses only that space. Both lines share one size.
    ASSERT_TRUE(bloco.titulo && bloco.titulo_segunda && bloco.estudio);
    EXPECT_EQ(bloco.titulo->texto + " " + bloco.titulo_segunda->texto, "Casamento Marina e Rafael");
    EXPECT_EQ(bloco.titulo->tamanho_px, bloco.titulo_segunda->tamanho_px);
    for (const auto* l : {&*bloco.titulo, &*bloco.titulo_segunda})
        EXPECT_LE(l->caixa.largura(), campo.width);
    EXPECT_LE(bloco.altura_titulo() + bloco.vao + bloco.estudio->caixa.altura(), campo.height);
    // Balanced: no other split between words makes the longer line shorter.
    const int mais_larga =
        std::max(bloco.titulo->caixa.largura(), bloco.titulo_segunda->caixa.largura());
    const int px = bloco.titulo->tamanho_px;
    // Four words can be split in three places. These are two of them, and the third is "Casamento
    // Marina" over "e Rafael". Equal widths pass, so a tie may go either way.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"Casamento", "Marina e Rafael"}, {"Casamento Marina e", "Rafael"}})
        EXPECT_GE(std::max(caixa(fontes().titulo, px, a).largura(),
                           caixa(fontes().titulo, px, b).largura()),
                  mais_larga);
    // A title that fits on one line at the largest size keeps one line; one too
    // long for two lines at the smallest overflows.
    const auto curto = escolher_bloco_identidade(campo, "Marina", "", escala, fontes());
    EXPECT_FALSE(curto.titulo_segunda);
    EXPECT_TRUE(
        mensagem_transbordo([&] {
            // The message counts characters, not bytes: í and ã take two bytes each, so this title
            // is 93 bytes long but is reported as 91.
            escolher_bloco_identidade(campo,
                                      "Casamento de Marina Albuquerque e Rafael Nogueira "
                                      "na Fazenda Santa Cecília em Itu São Paulo",
                                      "", escala, fontes());
        }).starts_with("O título da capa não cabe: tem 91 caracteres, e esta capa comporta até "));
}

// ---- drawing ----

class RenderIdentidade : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta;
    const CurveLayout layout = layout_orbita(1600, 1131, 1);
    const Paleta cores = paleta("#282828");

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is returned for reading.
    std::string gravar_png(const std::string& nome, const Imagem& imagem) {
        const auto arquivo = pasta / nome;
        const Bytes bytes = codificar_png(imagem);
        std::ofstream(arquivo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return arquivo.string();
    }
};

// In the second case title and studio fit and the site alone fails. An unchanged canvas therefore
// shows that the texts are measured before the first one is painted; drawing the title first would
// leave ink behind.
TEST_F(RenderIdentidade, OverflowLeavesTheCanvasUntouched) {
    const std::vector<IdentityData> casos{
        {.title = std::string(60, 'M'), .studio = "Estúdio", .site = "luz.com.br", .logo_path = ""},
        {.title = "Ensaio",
         .studio = "Estúdio",
         .site = std::string(60, 'w') + ".com.br",
         .logo_path = ""},
    };
    for (const auto& dados : casos) {
        Imagem canvas = tela(1600, 1131);
        const Imagem antes = canvas.clonar();
        const std::string m =
            mensagem_transbordo([&] { render_identity(canvas, layout, dados, cores); });
        // each text is refused with its field and its limit
        if (dados.title.size() == 60)
            EXPECT_TRUE(m.starts_with("O título da capa não cabe: tem 60 caracteres")) << m;
        else
            EXPECT_TRUE(m.starts_with("O site não cabe: tem 67 caracteres")) << m;
        EXPECT_TRUE(iguais(canvas, antes));
    }
}

TEST_F(RenderIdentidade, LinesAreCentredInsideTheirFields) {
    Imagem canvas = tela(1600, 1131);
    const IdentityData dados{
        .title = "Ensaio", .studio = "Estúdio Luz", .site = "luz.com.br", .logo_path = ""};
    // the studio's name stands in for the missing logo: nothing to warn about
    const auto avisos = render_identity(canvas, layout, dados, cores);
    EXPECT_TRUE(avisos.empty());

    // Nothing outside the identity and site fields.
    const PixelRect campo = layout.identity_safe_rect, site = layout.site_rect;
    for (int y = 0; y < canvas.altura(); ++y)
        for (int x = 0; x < canvas.largura(); ++x) {
            // A one-pixel rectangle turns the containment test into a point test that respects the
            // exclusive edges. ASSERT stops at the first stray pixel instead of reporting up to
            // 1.8 million of them.
            const PixelRect p{x, y, 1, 1};
            if (!contem(campo, p) && !contem(site, p)) {
                ASSERT_TRUE(e_fundo(canvas, x, y)) << x << "," << y;
            }
        }

    // The ink of each field is centred (floored halves) within one pixel.
    for (const PixelRect& r : {campo, site}) {
        // The field is copied row by row into its own image so that tinta gives coordinates
        // relative to the field. Its margins can then be compared directly: 50 pixels of ink in a
        // width of 101 leave 25 on the left and 26 on the right, which is within the tolerance.
        Imagem recorte(r.width, r.height, Canais::RGB);
        for (int y = 0; y < r.height; ++y)
            std::copy_n(canvas.pixel(r.x, r.y + y), recorte.passo(), recorte.linha(y));
        const PixelRect t = tinta(recorte);
        ASSERT_GT(t.width, 0);
        EXPECT_LE(std::abs(t.x - (r.width - t.right())), 1);
        EXPECT_LE(std::abs(t.y - (r.height - t.bottom())), 1);
    }

    // Title colour (texto) and site colour (acento) appear as solid ink.
    const auto tem_cor = [&](const PixelRect& r, std::array<std::uint8_t, 3> cor) {
        // Looks for an exact match, which a blended edge pixel would not normally give. One fully
        // covered pixel is enough.
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                if (std::equal(cor.begin(), cor.end(), canvas.pixel(x, y))) return true;
        return false;
    };
    EXPECT_TRUE(tem_cor(campo, cor_bytes(cores.texto)));
    // The identity field has to show a second colour, apagado, so drawing title and studio in the
    // same colour would fail.
    EXPECT_TRUE(tem_cor(campo, cor_bytes(cores.apagado)));
    EXPECT_TRUE(tem_cor(site, cor_bytes(cores.acento)));
}

// Text made of spaces or newlines counts as empty. With no studio name to stand in for the logo,
// the missing logo is now reported, unlike in the test above.
TEST_F(RenderIdentidade, EmptyIdentityDrawsNothing) {
    Imagem canvas = tela(1600, 1131);
    const Imagem antes = canvas.clonar();
    const IdentityData vazio{.title = " ", .studio = "", .site = "\n", .logo_path = "   "};
    EXPECT_EQ(render_identity(canvas, layout, vazio, cores),
              std::vector<CoverWarning>{aviso_logo_ausente()});
    EXPECT_TRUE(iguais(canvas, antes));
}

// Cropping to 60 × 30 and scaling to the field's height, 101, gives a width of 202, and (288 -
// 202) / 2 = 43 is the left offset. Scaled without the crop, the red block would be only about 61
// pixels wide.
TEST_F(RenderIdentidade, LogoIsCroppedToItsVisiblePixelsWithHardEdges) {
    // A 200 × 100 transparent image with a 60 × 30 red block at (20, 10) whose
    // border ring is half transparent.
    Imagem logo(200, 100, Canais::RGBA, true);
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 80; ++x) {
            std::uint8_t* p = logo.pixel(x, y);
            p[0] = 200, p[1] = 30, p[2] = 30;
            p[3] = (y == 10 || y == 39 || x == 20 || x == 79) ? 90 : 255;
        }
    Imagem canvas = tela(1600, 1131);
    const IdentityData dados{
        .title = "", .studio = "", .site = "", .logo_path = gravar_png("logo.png", logo)};
    EXPECT_TRUE(render_identity(canvas, layout, dados, cores).empty());

    // The visible 60 × 30 (2:1) fills the height of the wider field, centred.
    const PixelRect r = layout.logo_rect;
    // Pins the field first, because the literal numbers below hold for this rectangle alone.
    ASSERT_EQ(r, (PixelRect{64, 57, 288, 101}));
    const PixelRect t = tinta(canvas);
    EXPECT_EQ(t, (PixelRect{64 + 43, 57, 202, 101}));
    for (int y = t.y; y < t.bottom(); ++y)
        for (int x = t.x; x < t.right(); ++x) {
            const std::uint8_t* p = canvas.pixel(x, y);
            // Each pixel is either untouched background or solid red. Blending the ring at alpha
            // 90 over grey 40 would give a red value near 96, below the 150 demanded here. Green
            // and blue are equal in both the block and the background, so they stay equal.
            ASSERT_TRUE(e_fundo(canvas, x, y) || (p[1] == p[2] && p[0] > 150)) << x << "," << y;
        }
}

TEST_F(RenderIdentidade, TwoLineTitleIsDrawnInsideItsField) {
    const CurveLayout capa = layout_orbita(1754, 1240, 9);
    Imagem canvas = tela(1754, 1240);
    const IdentityData dados{.title = "Casamento Marina e Rafael",
                             .studio = "Estúdio Lume",
                             .site = "",
                             .logo_path = ""};
    // Site and logo are blank, so the ink box of the whole canvas is that of the title and studio
    // alone.
    render_identity(canvas, capa, dados, cores);
    const PixelRect t = tinta(canvas);
    ASSERT_GT(t.width, 0);
    EXPECT_TRUE(contem(capa.identity_safe_rect, t));
    // The smallest title size scales to 35 here (32 × 1.09625 = 35.08), so the ink must be taller
    // than 105 rows.
    EXPECT_GT(t.height,
              3 * tamanho_escalado(32, escala_capa(1754, 1240)));  // two lines and the studio
}

// Both runs paint on the same grey canvas and differ only in the palette passed in, so it is the
// palette that decides whether the black turns white.
TEST_F(RenderIdentidade, DarkCoverDrawsTheLightLogo) {
    // A black mark with a rose dot: on a dark cover the black turns white and the
    // rose stays; on a light cover the logo is drawn as it is.
    Imagem logo(120, 60, Canais::RGBA, true);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            std::uint8_t* p = logo.pixel(x, y);
            const bool rosa = x >= 90 && y < 30;
            p[0] = rosa ? 216 : 0, p[1] = rosa ? 64 : 0, p[2] = rosa ? 96 : 0, p[3] = 255;
        }
    const std::string arquivo = gravar_png("marca.png", logo);
    const IdentityData dados{.title = "", .studio = "", .site = "", .logo_path = arquivo};
    const PixelRect r = layout.logo_rect;
    // Counts exact matches inside the logo field. The 2:1 logo fills 202 × 101 = 20402 pixels; the
    // rose corner is an eighth of it, about 2550, and the dark part about 17850. The limits of
    // 1000 and 10000 leave room for pixels lost along scaled edges.
    const auto conta = [&](const Imagem& c, std::array<std::uint8_t, 3> cor) {
        int n = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                n += std::equal(cor.begin(), cor.end(), c.pixel(x, y));
        return n;
    };
    Imagem escura = tela(1600, 1131);
    render_identity(escura, layout, dados, paleta("#16161A"));
    EXPECT_GT(conta(escura, {255, 255, 255}), 10000);
    EXPECT_EQ(conta(escura, {0, 0, 0}), 0);
    EXPECT_GT(conta(escura, {216, 64, 96}), 1000);
    Imagem clara = tela(1600, 1131);
    render_identity(clara, layout, dados, paleta("#F6F0E8"));
    EXPECT_GT(conta(clara, {0, 0, 0}), 10000);
    EXPECT_EQ(conta(clara, {255, 255, 255}), 0);
}

// JPEG has no alpha channel, so there is nothing to crop and the square fills the field's height:
// 101 × 101, starting at x = 64 + (288 - 101) / 2 = 157 with the half floored. Only the ink box is
// checked, so small colour shifts from lossy compression don't matter.
TEST_F(RenderIdentidade, OpaqueLogoFillsTheFieldAsASolidRectangle) {
    Imagem jpeg_fonte(100, 100, Canais::RGB);
    std::memset(jpeg_fonte.dados(), 220, jpeg_fonte.tamanho_bytes());
    const auto arquivo = pasta / "logo.jpg";
    const Bytes bytes = codificar_jpeg(jpeg_fonte, 95);
    std::ofstream(arquivo, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Imagem canvas = tela(1600, 1131);
    const IdentityData dados{.title = "", .studio = "", .site = "", .logo_path = arquivo.string()};
    EXPECT_TRUE(render_identity(canvas, layout, dados, cores).empty());
    const PixelRect r = layout.logo_rect;
    EXPECT_EQ(tinta(canvas), (PixelRect{r.x + (r.width - r.height) / 2, r.y, r.height, r.height}));
}

// A bad logo does not throw. render_identity returns one warning and leaves the canvas blank, and
// logo_is_renderable must give the same verdict for the same path.
TEST_F(RenderIdentidade, LogoProblemsAreWarnings) {
    std::filesystem::create_directory(pasta / "pasta");
    std::ofstream(pasta / "lixo.png") << "not an image";
    const std::string transparente = gravar_png("vazio.png", Imagem(20, 20, Canais::RGBA, true));
    Imagem opaco(4, 4, Canais::RGBA, true);
    opaco.pixel(1, 2)[3] = 1;  // one barely visible pixel is enough
    const std::string um_pixel = gravar_png("um.png", opaco);

    struct Caso {
        std::string caminho;
        std::optional<CoverWarning> aviso;
    };
    // A missing path, a directory and a file that is no image get three different warnings. A
    // fully transparent image counts as unreadable, since it has no visible pixel to crop to. The
    // last path has spaces around it and must still open, so paths are trimmed like the texts.
    const std::vector<Caso> casos{
        {"", aviso_logo_ausente()},
        {"  \t ", aviso_logo_ausente()},
        {(pasta / "falta.png").string(), aviso_logo_ausente()},
        {(pasta / "pasta").string(), aviso_logo_nao_comum()},
        {(pasta / "lixo.png").string(), aviso_logo_ilegivel()},
        {transparente, aviso_logo_ilegivel()},
        {"  " + um_pixel + " ", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        EXPECT_EQ(logo_is_renderable(c.caminho), !c.aviso);
        Imagem canvas = tela(1600, 1131);
        const IdentityData dados{.title = "", .studio = "", .site = "", .logo_path = c.caminho};
        const auto avisos = render_identity(canvas, layout, dados, cores);
        EXPECT_EQ(avisos,
                  c.aviso ? std::vector<CoverWarning>{*c.aviso} : std::vector<CoverWarning>{});
        // Even the logo whose single visible pixel has alpha 1 must leave ink.
        EXPECT_EQ(tinta(canvas).width > 0, !c.aviso);
    }
}

// Compares code and text together, so rewording a message or renaming a code fails here.
TEST(AvisosCapa, CodesAndMessages) {
    EXPECT_EQ(aviso_logo_ausente(),
              (CoverWarning{"logo_ausente",
                            "O logotipo não foi encontrado; a capa foi criada sem ele."}));
    EXPECT_EQ(aviso_logo_ilegivel(),
              (CoverWarning{"logo_ilegivel",
                            "O logotipo não pôde ser lido; a capa foi criada sem ele."}));
    // The photo's name is inserted into the sentence, while the code stays the same for every
    // photo.
    EXPECT_EQ(aviso_rosto_em_area_de_risco("IMG_0003"),
              (CoverWarning{"rosto_em_area_de_risco",
                            "A cabeça de uma pessoa em IMG_0003 não coube inteira na capa; troque "
                            "a foto ou revise a capa."}));
    EXPECT_EQ(aviso_logo_sem_lugar(), (CoverWarning{"logo_sem_lugar",
                                                    "A capa clássica não leva logotipo; o logotipo "
                                                    "informado ficou fora dela."}));
}

}  // namespace
}  // namespace orvela
