/*
 * Exercises the classic cover from plain geometry up to a rendered page, with tests that build on
 * each other. The page layout yields the photo band, the band's shape drives the crop box,
 * detected faces move or widen that box, and rendering joins the box with fitted title and studio
 * lines. Photo selection is tested last, ranking candidates by orientation, face safety, quality,
 * index and id. Face detection is passed in as a function, so a test can fix its answer, count its
 * calls or forbid it. Expected failures go through one helper that checks both error code and
 * text.
 */
#include "orvela/capas/capa_classica.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/capas/apoio_capas.hpp"

namespace orvela {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The message of the Erro with code C that `f` raises, or "".
template <CodigoErro C>
std::string mensagem(const std::function<void()>& f) {
    // Exceptions that are not an Erro pass through and fail the test, so a crash of another kind
    // cannot look like the expected message.
    try {
        f();
    } catch (const Erro& e) {
        // An Erro with another code falls through to the empty result. Comparing with a non-empty
        // text therefore checks code and message in one expectation.
        if (e.codigo() == C) return e.what();
    }
    return "";
}

// Captures the list by value, so the detector may outlive the caller's vector, and returns a fresh
// copy of it whatever picture it receives.
FaceDetector fixo(std::vector<FaceBox> rostos) {
    return [rostos](const Imagem&) { return rostos; };
}

const FaceDetector SEM_ROSTOS = fixo({});

// One colour everywhere means that any crop or scaling of the picture should give the same colour,
// so pixel checks do not depend on the framing.
Imagem solida(int largura, int altura, std::array<std::uint8_t, 3> cor) {
    Imagem imagem(largura, altura, Canais::RGB);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) std::copy(cor.begin(), cor.end(), imagem.pixel(x, y));
    return imagem;
}

// The framing test turns face fractions into pixels with a factor of 512, so this fixture must
// stay 512 × 512.
Imagem astronauta() {
    return decodificar_arquivo((teste::pasta_testes() / "capas/fixtures/astronaut.jpg").string())
        .imagem;
}

// Demands exactly 255 in all three channels, so the pale edge pixels of antialiased text count as
// ink. It reads three bytes per pixel and expects an RGB picture.
bool branco(const Imagem& imagem, int x, int y) {
    const std::uint8_t* p = imagem.pixel(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// Box of the non-white pixels of a region, right and bottom exclusive.
PixelRect tinta(const Imagem& imagem, const PixelRect& r) {
    // Starting from inverted extremes lets the first ink pixel set all four sides, and leaves x1
    // below x0 when there is none.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    // The region is clipped to the picture, so callers may pass one that reaches past its edges.
    for (int y = std::max(0, r.y); y < std::min(imagem.altura(), r.bottom()); ++y)
        for (int x = std::max(0, r.x); x < std::min(imagem.largura(), r.right()); ++x)
            if (!branco(imagem, x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
    // No ink gives an empty rectangle, which callers recognise by a width of 0. Without this test
    // the subtraction below would overflow.
    if (x1 < x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Crop boxes are fractional source pixels, so they are compared within a small tolerance instead
// of exactly.
void expect_box(const Retangulo& real, const Retangulo& esperado) {
    EXPECT_NEAR(real.x0, esperado.x0, 1e-6);
    EXPECT_NEAR(real.y0, esperado.y0, 1e-6);
    EXPECT_NEAR(real.x1, esperado.x1, 1e-6);
    EXPECT_NEAR(real.y1, esperado.y1, 1e-6);
}

// ---- layout and crop box ----

TEST(LayoutClassico, FieldsAndBandAtTheUsualSizes) {
    // The three fields share left edge and width: 128 is 8% of 1600, and 1600 - 2 × 128 = 1344.
    // The band ends at 211 + 824 = 1035, which leaves 96 pixels below it.
    EXPECT_EQ(layout_classico(1600, 1131), (ClassicLayout{.title = {128, 69, 1344, 69},
                                                          .studio = {128, 159, 1344, 34},
                                                          .photo = {128, 211, 1344, 824}}));
    // Called without a size, the target is that of the 1600 × 1131 page.
    EXPECT_EQ(classic_photo_target(), (std::pair{1344, 824}));
    EXPECT_EQ(classic_photo_target(1754, 1240), (std::pair{1473, 904}));
    // One zero width and one negative height: either dimension alone is enough to be refused.
    for (auto [w, h] : {std::pair{0, 1131}, std::pair{1600, -1}})
        EXPECT_EQ(mensagem<CodigoErro::valor_invalido>([&] { layout_classico(w, h); }),
                  "A capa clássica exige dimensões positivas.");
}

TEST(CropBoxClassico, LargestBoxOfTheBandShapeCentredOnTheFocus) {
    // The photo's ratio is 1.5 and the band's about 1.63, so the photo is relatively narrower: the
    // box takes the full 6000 of width and gives up height.
    const std::pair<int, int> foto{6000, 4000}, faixa{1344, 824};
    const double h = 6000.0 * 824 / 1344;  // 3678.57…
    expect_box(crop_box(foto, faixa, {}), {0, (4000 - h) / 2, 6000, (4000 + h) / 2});
    EXPECT_NEAR((4000 - h) / 2, 160.71, 0.005);

    // A photograph relatively wider than the band keeps its full height.
    const double w = 3000.0 * 1344 / 824;
    // Here 8000 / 3000 is about 2.67, wider than the band, so the full height stays and the width
    // shrinks to about 4893, centred.
    expect_box(crop_box({8000, 3000}, faixa, {}), {(8000 - w) / 2, 0, (8000 + w) / 2, 3000});

    struct Caso {
        const char* nome;
        ClassicCrop crop;
        Retangulo esperado;
    };
    // Zoom divides both sides of the largest box, which keeps the band's shape: 2400 × about 1471.
    const double w25 = 6000 / 2.5, h25 = h / 2.5;
    // Finite zoom is clamped to 1..2.5, while NaN and infinity fall back to 1, so infinity does
    // not become 2.5. The focus is held within the photo and the box is then shifted inside it:
    // focus 0 would put the left edge at -1200, and the box starts at 0 instead. A NaN focus
    // counts as 0.5.
    const std::vector<Caso> casos{
        {"zoom 2.5",
         {.zoom = 2.5},
         {3000 - w25 / 2, 2000 - h25 / 2, 3000 + w25 / 2, 2000 + h25 / 2}},
        {"zoom 3 acts as 2.5",
         {.zoom = 3.0},
         {3000 - w25 / 2, 2000 - h25 / 2, 3000 + w25 / 2, 2000 + h25 / 2}},
        {"zoom 0.5 acts as 1", {.zoom = 0.5}, {0, (4000 - h) / 2, 6000, (4000 + h) / 2}},
        {"zoom NaN acts as 1", {.zoom = NaN}, {0, (4000 - h) / 2, 6000, (4000 + h) / 2}},
        {"zoom infinite acts as 1", {.zoom = INF}, {0, (4000 - h) / 2, 6000, (4000 + h) / 2}},
        {"focus top-left", {.focus_x = 0, .focus_y = 0, .zoom = 2.5}, {0, 0, w25, h25}},
        {"focus bottom-right",
         {.focus_x = 1, .focus_y = 1, .zoom = 2.5},
         {6000 - w25, 4000 - h25, 6000, 4000}},
        {"focus beyond the photo",
         {.focus_x = -3, .focus_y = 7, .zoom = 2.5},
         {0, 4000 - h25, w25, 4000}},
        {"focus NaN is the centre",
         {.focus_x = NaN, .focus_y = NaN, .zoom = 2.5, .mode = "manual"},
         {3000 - w25 / 2, 2000 - h25 / 2, 3000 + w25 / 2, 2000 + h25 / 2}},
    };
    // The trace puts the row's name into a failure, since the expectations inside expect_box share
    // the same source lines for all rows.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        expect_box(crop_box(foto, faixa, c.crop), c.esperado);
    }
}

TEST(CropBoxClassico, InvalidSizesAndModes) {
    // The first pair spoils the source size and the second the target size; both must be positive.
    for (auto [fonte, alvo] : {std::pair{std::pair{0, 10}, std::pair{10, 10}},
                               std::pair{std::pair{10, 10}, std::pair{10, -1}}})
        EXPECT_EQ(mensagem<CodigoErro::valor_invalido>([&] { crop_box(fonte, alvo, {}); }),
                  "O recorte da capa exige dimensões positivas.");
    // Mode names are matched exactly, including case. An empty string is refused too and does not
    // select the default.
    for (const char* modo : {"Manual", "", "auto"})
        EXPECT_EQ(mensagem<CodigoErro::valor_invalido>([&] {
                      crop_box({10, 10}, {10, 10}, {.mode = modo});
                  }),
                  "Enquadramento da capa inválido.");
}

TEST(CropBoxClassico, AutomaticModeCentresOnConfidentFaces) {
    const std::pair<int, int> foto{6000, 4000}, faixa{1344, 824};
    // No mode is given, so this request is automatic. Its stored focus of 0.1 lies far from the
    // faces below, which makes it plain whether the box followed a face or the stored focus.
    const ClassicCrop auto25{.focus_x = 0.1, .focus_y = 0.1, .zoom = 2.5};
    const ClassicCrop manual25{.focus_x = 0.1, .focus_y = 0.1, .zoom = 2.5, .mode = "manual"};
    // A face is left, top, width and height as fractions of the photo, then a confidence. The 0.69
    // of the weak face lies just under what the framing accepts.
    const FaceBox direita(0.7, 0.5, 0.1, 0.1, 1.0), esquerda(0.3, 0.5, 0.1, 0.1, 1.0);
    const FaceBox canto(0.9, 0.9, 0.1, 0.1, 1.0), fraco(0.7, 0.5, 0.1, 0.1, 0.69);

    // Expected boxes are written as requests to crop_box, which the tests above pin down, so each
    // row states a focus and zoom instead of pixels.
    struct Caso {
        const char* nome;
        ClassicCrop crop;
        std::vector<FaceBox> rostos;
        ClassicCrop equivalente;  // the request the box must match
    };
    // One face centres at 0.7 + 0.1 / 2 = 0.75 across and 0.55 down. Two equal faces at 0.75 and
    // 0.35 average to 0.55, and their heads need (0.815 - 0.285) × 6000 = 3180 pixels, more than
    // the 2400 that zoom 2.5 gives, so the zoom drops to about 1.89. The corner face would push
    // the right edge to 5700 + 1200 = 6900, so the box stops at 6000.
    const std::vector<Caso> casos{
        {"one face", auto25, {direita}, {.focus_x = 0.75, .focus_y = 0.55, .zoom = 2.5}},
        // their heads span 0.285..0.815 of the width: the box zooms out to hold them
        {"two equal faces: halfway, zoomed out to hold both heads",
         auto25,
         {direita, esquerda},
         {.focus_x = 0.55, .focus_y = 0.55, .zoom = 6000.0 / 3180.0}},
        {"face in the corner: clamped", auto25, {canto}, {.focus_x = 1, .focus_y = 1, .zoom = 2.5}},
        {"manual ignores faces", manual25, {direita}, manual25},
        {"no confident face: stored focus", auto25, {fraco}, auto25},
        {"no faces: stored focus", auto25, {}, auto25},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        expect_box(resolve_classic_crop_box(foto, faixa, c.crop, c.rostos),
                   crop_box(foto, faixa, c.equivalente));
    }
    // A larger face pulls the centre toward itself.
    const FaceBox grande(0.3, 0.3, 0.2, 0.2, 1.0), pequeno(0.48, 0.35, 0.06, 0.06, 1.0);
    const Retangulo caixa = resolve_classic_crop_box(foto, faixa, {.zoom = 2.5}, {grande, pequeno});
    // Face centres are weighted by area: 0.04 at 0.4 and 0.0036 at 0.51 give about 0.409, or
    // 2454.5 pixels. The plain average would be 0.455. At 2400 wide the box stays clear of both
    // sides, so no clamping disturbs its centre.
    const double cx = (0.4 * 0.04 + 0.51 * 0.0036) / 0.0436 * 6000;
    EXPECT_NEAR((caixa.x0 + caixa.x1) / 2, cx, 1e-6);
    EXPECT_TRUE(cabecas_inteiras_na_caixa(foto, caixa, {grande, pequeno}));
    // Heads that no box of the band's shape holds: the largest box, centred on them.
    const FaceBox alto(0.45, 0.05, 0.1, 0.7, 1.0);  // its head runs from 0 to 0.995
    const Retangulo inteira = resolve_classic_crop_box(foto, faixa, {.zoom = 2.5}, {alto});
    // The largest box covers 3678.57 / 4000, about 0.92 of the height, less than the 0.995 the
    // head needs. Zoom falls to 1 and the centre is the middle of the head, 0.995 / 2 = 0.4975,
    // not the middle of the face at 0.4.
    expect_box(inteira, crop_box(foto, faixa, {.focus_x = 0.5, .focus_y = 0.4975, .zoom = 1.0}));
    EXPECT_FALSE(cabecas_inteiras_na_caixa(foto, inteira, {alto}));
}

// ---- studio font and tracking ----

TEST(FonteEstudio, LooksInTheFoldersThenTheShippedLightSans) {
    teste::PastaTemporaria pasta;
    const auto vazia = pasta / "vazia";
    const auto com_segoe = pasta / "windows";
    std::filesystem::create_directories(vazia);
    std::filesystem::create_directories(com_segoe);
    // Any scalable font stands in for the Segoe UI Light file.
    std::filesystem::copy_file(caminho(std::string(ARQUIVO_FONTE_TITULO)),
                               com_segoe / "segoeuil.ttf");
    const auto reserva = caminho(std::string(FONTE_ESTUDIO_RESERVA));

    // The width of a sample text serves as the font's fingerprint, because the opened font is
    // judged here by its measurements alone.
    const auto largura_m = [](const FonteRaster& f) { return f.medir("Mmm").largura(); };
    const int bodoni = largura_m(*FonteRaster::abrir(com_segoe / "segoeuil.ttf", 30));
    const int open_sans = largura_m(*FonteRaster::abrir(reserva, 30));
    // If both fonts measured the same, the expectations below could not tell which one was opened.
    ASSERT_NE(bodoni, open_sans);

    // The empty folder comes first, so the search has to go on past a folder without the file.
    EXPECT_EQ(
        largura_m(abrir_fonte_estudio(30, {.pastas = {vazia, com_segoe}, .reserva = reserva})),
        bodoni);
    EXPECT_EQ(largura_m(abrir_fonte_estudio(30, {.pastas = {vazia}, .reserva = reserva})),
              open_sans);

    // A damaged Segoe file and no usable fallback.
    const auto estragada = pasta / "estragada";
    std::filesystem::create_directories(estragada);
    // The file exists but cannot be read as a font. Finding the name must not end the search, so
    // the fallback still has to be reached.
    std::ofstream(estragada / "segoeuil.ttf") << "not a font";
    const std::string indisponivel =
        "A fonte Segoe UI Light não está disponível. Instale-a antes de exportar.";
    EXPECT_EQ(largura_m(abrir_fonte_estudio(30, {.pastas = {estragada}, .reserva = reserva})),
              open_sans);
    // A fallback path that does not exist gives the same error as having no folders and no
    // fallback at all.
    EXPECT_EQ(
        mensagem<CodigoErro::recurso_ausente>([&] {
            abrir_fonte_estudio(30, {.pastas = {estragada, vazia}, .reserva = pasta / "falta.ttf"});
        }),
        indisponivel);
    EXPECT_EQ(mensagem<CodigoErro::recurso_ausente>(
                  [&] { abrir_fonte_estudio(30, {.pastas = {}, .reserva = std::nullopt}); }),
              indisponivel);
}

TEST(FonteEstudio, DefaultPlacesStartWithTheWindowsFontsFolder) {
    const char* antes = std::getenv("WINDIR");
    // The value is copied before setenv, which may invalidate the pointer from getenv. The pointer
    // itself is kept just to tell an unset variable from an empty one.
    const std::string guardado = antes ? antes : "";
    setenv("WINDIR", "/tmp/janelas", 1);
    const LocaisFonteEstudio locais = locais_fonte_estudio();
    // The environment is shared by the whole process, so it is restored before the assertions: a
    // failing ASSERT returns at once and would leave the false folder in place for later tests.
    if (antes)
        setenv("WINDIR", guardado.c_str(), 1);
    else
        unsetenv("WINDIR");

    // Calling front() on an empty vector is undefined, so this check has to stop the test.
    ASSERT_FALSE(locais.pastas.empty());
    EXPECT_EQ(locais.pastas.front(), std::filesystem::path("/tmp/janelas") / "Fonts");
    const auto tema = pastas_de_fontes();
    // The form with four iterators also compares lengths, so the theme's folders must follow in
    // the same order with nothing after them.
    EXPECT_TRUE(
        std::equal(tema.begin(), tema.end(), locais.pastas.begin() + 1, locais.pastas.end()));
    EXPECT_EQ(locais.reserva, caminho("fonts/OpenSans-Light.ttf"));
}

TEST(FonteEstudio, TrackingGoesBetweenCharactersOnly) {
    const FonteRaster f = *FonteRaster::abrir(caminho(std::string(FONTE_ESTUDIO_RESERVA)), 20);
    // An empty text has no gap and must not yield a negative one. A single character also has
    // none, while two characters have one gap of 5.2; counting bytes in the last case would add
    // 10.4.
    EXPECT_EQ(largura_com_tracking(f, "", 5.2), 0.0);
    EXPECT_EQ(largura_com_tracking(f, "A", 5.2), f.medir("A").avanco);
    // "é" is one character of two bytes.
    EXPECT_DOUBLE_EQ(largura_com_tracking(f, "Aé", 5.2),
                     f.medir("A").avanco + f.medir("é").avanco + 5.2);
}

TEST(TituloClassico, SizesStepOnePixelFrom34To22TimesTheScale) {
    EXPECT_EQ(tamanhos_titulo_classico(1.0).front(), 34);
    EXPECT_EQ(tamanhos_titulo_classico(1.0).back(), 22);
    EXPECT_EQ(tamanhos_titulo_classico(1.0).size(), 13u);
    // Both ends are scaled and rounded: 34 × 1.09625 = 37.27 gives 37 and 22 × 1.09625 = 24.12
    // gives 24. The step stays one pixel, so a larger page tries more sizes, here 14 instead of
    // 13.
    EXPECT_EQ(tamanhos_titulo_classico(1.09625),
              (std::vector<int>{37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}));
}

// ---- rendering ----

class CapaClassica : public ::testing::Test {
protected:
    // The photo below points at this picture, so it must be declared first and live as long as the
    // fixture.
    const Imagem azul = solida(600, 400, {20, 40, 200});
    const CoverPhoto foto{.id = "/ensaio/a.jpg", .image = &azul};
};

TEST_F(CapaClassica, WhitePageWithBandTitleAndStudio) {
    // An independent copy taken before rendering, compared byte by byte afterwards to show that
    // the caller's photo is left untouched.
    const Imagem antes = azul.clonar();
    Capa capa = render_classic_cover(foto, 1600, 1131, "Ensaio de Verão", "ESTÚDIO LUZ",
                                     {.mode = "manual"}, SEM_ROSTOS);
    EXPECT_EQ(capa.ancora, 0.0);
    EXPECT_TRUE(capa.identity_embedded);
    EXPECT_TRUE(capa.warnings.empty());
    EXPECT_EQ(capa.used_photo_ids, std::vector<std::string>{"/ensaio/a.jpg"});
    EXPECT_EQ(std::memcmp(azul.dados(), antes.dados(), azul.tamanho_bytes()), 0);

    // The lines are PDF text over the picture, none in its pixels.
    EXPECT_EQ(tinta(capa.imagem, {0, 0, 1600, layout_classico(1600, 1131).photo.y - 2}).width, 0);
    // Draws the text lines onto the picture so that their ink can be measured in pixels.
    const Imagem img = teste::capa_com_textos(capa);
    ASSERT_EQ(img.largura(), 1600);
    ASSERT_EQ(img.altura(), 1131);
    ASSERT_EQ(img.canais(), Canais::RGB);
    const ClassicLayout l = layout_classico(1600, 1131);

    // The band is the photograph, edge to edge.
    EXPECT_EQ(tinta(img, {0, l.photo.y - 2, 1600, l.photo.height + 4}), l.photo);
    for (auto [x, y] :
         {std::pair{l.photo.x, l.photo.y}, std::pair{l.photo.right() - 1, l.photo.bottom() - 1}})
        EXPECT_EQ(std::vector<int>(img.pixel(x, y), img.pixel(x, y) + 3),
                  (std::vector<int>{20, 40, 200}));

    // Title and studio inks: centred horizontally, inside the page's margins.
    const PixelRect titulo = tinta(img, {0, 0, 1600, l.studio.y});
    // The region stops two rows above the band so that no photo pixel is counted as studio ink.
    const PixelRect estudio = tinta(img, {0, l.studio.y, 1600, l.photo.y - l.studio.y - 2});
    for (const PixelRect& t : {titulo, estudio}) {
        ASSERT_GT(t.width, 0);
        EXPECT_GE(t.x, l.title.x);
        EXPECT_LE(t.right(), l.title.right());
        // Compares the left gap with the right one. A difference of 2 means the ink is at most one
        // pixel off centre, which leaves room for rounding and glyph side bearings.
        EXPECT_LE(std::abs((t.x - l.title.x) - (l.title.right() - t.right())), 2);
    }
    // The title sits within its field vertically; the studio within its own.
    EXPECT_LE(std::abs((titulo.y - l.title.y) - (l.title.bottom() - titulo.bottom())), 2);
    EXPECT_LE(std::abs((estudio.y - l.studio.y) - (l.studio.bottom() - estudio.bottom())), 2);
    // Colours: the darkest title pixel is the title colour.
    int minimo = 255;
    for (int y = titulo.y; y < titulo.bottom(); ++y)
        for (int x = titulo.x; x < titulo.right(); ++x)
            minimo = std::min<int>(minimo, img.pixel(x, y)[0]);
    // The minimum is taken over the red channel. Strokes thick enough to be fully covered show the
    // pure colour, while antialiased edges are lighter.
    EXPECT_EQ(minimo, 17);
}

TEST_F(CapaClassica, EmptyStudioDrawsNothing) {
    Capa capa =
        render_classic_cover(foto, 1600, 1131, "Ensaio", "", {.mode = "manual"}, SEM_ROSTOS);
    const ClassicLayout l = layout_classico(1600, 1131);
    EXPECT_EQ(
        tinta(capa.imagem, {0, l.title.bottom() + 10, 1600, l.photo.y - l.title.bottom() - 10})
            .width,
        0);
}

TEST_F(CapaClassica, TextIsFittedBeforeThePhotoIsLooked) {
    // With no picture behind the photo, a message about the text proves that fitting ran before
    // the photo was checked.
    const CoverPhoto sem_imagem{.id = "x", .image = nullptr};
    const std::string titulo_longo(80, 'M');
    // Wide enough at 22 × scale only: the smallest size is used.
    const auto fonte22 = FonteRaster::abrir(caminho(std::string(ARQUIVO_FONTE_TITULO)), 22);
    std::string titulo;
    while (fonte22->medir(titulo + "M").largura() <= 1344) titulo += "M";
    // Makes sure the title fits at 22 pixels but not at 23, so the successful render below must
    // have gone down to the last size.
    ASSERT_GT(
        FonteRaster::abrir(caminho(std::string(ARQUIVO_FONTE_TITULO)), 23)->medir(titulo).largura(),
        1344);
    EXPECT_NO_THROW(
        render_classic_cover(foto, 1600, 1131, titulo, "", {.mode = "manual"}, SEM_ROSTOS));

    struct Caso {
        std::string titulo, estudio, mensagem;
    };
    // A single word cannot take two lines: the message names what the cover holds.
    const std::string cabem = std::to_string(titulo.size());
    const FonteRaster fonte_estudio = abrir_fonte_estudio(10, locais_fonte_estudio());
    std::size_t estudio_cabe = 0;
    // Tries one more W before counting it, so the loop ends on the largest number that fits. The
    // tracking is a multiple of the font size and has to be scaled along with it.
    while (largura_com_tracking(fonte_estudio, std::string(estudio_cabe + 1, 'W'),
                                TRACKING_ESTUDIO * fonte_estudio.tamanho()) <= 1344)
        ++estudio_cabe;
    const std::vector<Caso> casos{
        {titulo + "M", "",
         "O título da capa não cabe: tem " + std::to_string(titulo.size() + 1) +
             " caracteres, e esta capa comporta até " + cabem +
             ". Abrevie o título antes de exportar."},
        {titulo_longo, "ESTÚDIO",
         "O título da capa não cabe: tem 80 caracteres, e esta capa comporta até " + cabem +
             ". Abrevie o título antes de exportar."},
        {"Ensaio", std::string(200, 'W'),
         "O nome do estúdio não cabe: tem 200 caracteres, e esta capa comporta até " +
             std::to_string(estudio_cabe) + ". Abrevie o estúdio antes de exportar."},
    };
    // The titles consist of M and the long studio name of W because the reported capacity depends
    // on the widths of the letters, and the limits were measured with those same letters.
    for (const auto& c : casos) {
        EXPECT_EQ(mensagem<CodigoErro::texto_nao_cabe>([&] {
                      render_classic_cover(sem_imagem, 1600, 1131, c.titulo, c.estudio, {},
                                           SEM_ROSTOS);
                  }),
                  c.mensagem);
    }
    // These texts fit, so the check of the photo is reached at last.
    EXPECT_EQ(mensagem<CodigoErro::valor_invalido>(
                  [&] { render_classic_cover(sem_imagem, 1600, 1131, "T", "S", {}, SEM_ROSTOS); }),
              "Forneça uma fotografia de capa válida.");
    // A picture without pixels is refused like a null pointer, with the same message.
    const Imagem vazia;
    EXPECT_EQ(mensagem<CodigoErro::valor_invalido>([&] {
                  render_classic_cover({.id = "x", .image = &vazia}, 1600, 1131, "T", "S", {},
                                       SEM_ROSTOS);
              }),
              "Forneça uma fotografia de capa válida.");
    EXPECT_EQ(mensagem<CodigoErro::valor_invalido>(
                  [&] { render_classic_cover(foto, 0, 1131, "T", "S", {}, SEM_ROSTOS); }),
              "A capa clássica exige dimensões positivas.");
}

TEST_F(CapaClassica, AutomaticFramingKeepsADetectedFace) {
    const Imagem foto_rosto = astronauta();
    const auto rostos = detect_faces(foto_rosto);
    ASSERT_FALSE(rostos.empty());
    const auto alvo = classic_photo_target();
    // Faces below the confidence limit are skipped because automatic framing ignores them too;
    // requiring them inside the box could fail a correct result.
    const auto contem_rostos = [&](const Retangulo& c) {
        for (const auto& f : rostos) {
            if (f.confidence() < MIN_FACE_CONFIDENCE) continue;
            const double l = f.x() * 512, t = f.y() * 512, r = (f.x() + f.width()) * 512,
                         b = (f.y() + f.height()) * 512;
            if (l < c.x0 || t < c.y0 || r > c.x1 || b > c.y1) return false;
        }
        return true;
    };
    // A stored focus at the bottom would cut the face; automatic mode keeps it.
    const ClassicCrop embaixo{.focus_x = 0.5, .focus_y = 1.0, .zoom = 1.3};
    ClassicCrop embaixo_manual = embaixo;
    embaixo_manual.mode = "manual";
    EXPECT_FALSE(contem_rostos(crop_box({512, 512}, alvo, embaixo_manual)));
    EXPECT_TRUE(contem_rostos(resolve_classic_crop_box({512, 512}, alvo, embaixo, rostos)));

    // Rendering detects once in automatic mode, never in manual mode.
    int chamadas = 0;
    // Counts the calls but still returns real detections, so the framing is the one a normal
    // render would produce.
    const FaceDetector contador = [&](const Imagem& i) {
        ++chamadas;
        return detect_faces(i);
    };
    const CoverPhoto astronauta_capa{.id = "astronaut.jpg", .image = &foto_rosto};
    Capa automatica =
        render_classic_cover(astronauta_capa, 1600, 1131, "Ensaio", "Estúdio", embaixo, contador);
    EXPECT_EQ(chamadas, 1);
    render_classic_cover(astronauta_capa, 1600, 1131, "Ensaio", "Estúdio", embaixo_manual,
                         contador);
    // The count is unchanged after the second render: manual framing has no use for faces and
    // skips the detection.
    EXPECT_EQ(chamadas, 1);

    // The band holds the face: it is found again in the rendered band.
    const ClassicLayout l = layout_classico(1600, 1131);
    Imagem faixa(l.photo.width, l.photo.height, Canais::RGB);
    // Copied row by row because the page's rows are longer than the band's, 1600 pixels against
    // 1344.
    for (int y = 0; y < faixa.altura(); ++y)
        std::memcpy(faixa.linha(y), automatica.imagem.pixel(l.photo.x, l.photo.y + y),
                    faixa.passo());
    EXPECT_FALSE(detect_faces(faixa).empty());
}

// ---- photo selection ----

class SelecaoClassica : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta;

    // Writes a real PNG, since ranking hands decoded pictures to the detector. The recorded size
    // matches the file; quality and index are free values, so a test can set each ranking key
    // separately.
    PhotoInfo foto(const std::string& nome, int largura, int altura, double qualidade, int indice) {
        const auto arquivo = pasta / nome;
        const Bytes bytes = codificar_png(solida(largura, altura, {90, 90, 90}));
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(arquivo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return PhotoInfo{.id = arquivo.string(),
                         .path = arquivo.string(),
                         .label = nome.substr(0, nome.find('.')),
                         .width = largura,
                         .height = altura,
                         .index = indice,
                         .quality = qualidade};
    }
};

TEST_F(SelecaoClassica, ManualIdWinsWithoutDecoding) {
    // The files do not exist and the detector throws, so the test passes only if a listed manual
    // id is returned before any decoding or detection.
    const std::vector<PhotoInfo> fotos{
        {.id = "/nao/existe/a.jpg", .path = "/nao/existe/a.jpg", .label = "a"},
        {.id = "/nao/existe/b.jpg", .path = "/nao/existe/b.jpg", .label = "b"}};
    const FaceDetector proibido = [](const Imagem&) -> std::vector<FaceBox> {
        throw std::logic_error("detected");
    };
    EXPECT_EQ(
        selecionar_foto_classica(fotos, "/nao/existe/b.jpg", std::nullopt, std::nullopt, proibido),
        "/nao/existe/b.jpg");
    // An empty list is an error even with a manual id, because an id counts only when it names a
    // listed photo.
    EXPECT_EQ(mensagem<CodigoErro::valor_invalido>(
                  [&] { selecionar_foto_classica({}, "x", std::nullopt, std::nullopt, proibido); }),
              "A capa clássica exige ao menos uma fotografia válida.");
}

TEST_F(SelecaoClassica, RankingOrdersLandscapeFaceSafetyQualityIndexId) {
    // Faces at the very top and bottom of a landscape photo cannot both fit the band.
    const FaceDetector rostos_por_largura = [](const Imagem& i) {
        // The detector sees just the picture, so the odd width of 301 marks the unsafe photo. Its
        // faces touch top and bottom, while the largest box covers 301 × 824 / 1344, about 184.5
        // of the 200 rows.
        if (i.largura() == 301)
            return std::vector<FaceBox>{FaceBox(0.4, 0.0, 0.1, 0.05, 1.0),
                                        FaceBox(0.4, 0.95, 0.1, 0.05, 1.0)};
        return std::vector<FaceBox>{};
    };
    // Quality and index run against the earlier rules: the portrait has the best of both and the
    // unsafe photo comes second. Each expectation would therefore change if a later key were
    // applied too soon.
    const PhotoInfo retrato_bom = foto("r.png", 200, 300, 1.0, 0);
    const PhotoInfo inseguro = foto("i.png", 301, 200, 0.9, 1);
    const PhotoInfo seguro = foto("s.png", 300, 200, 0.5, 2);
    const PhotoInfo seguro_igual = foto("t.png", 300, 200, 0.5, 3);

    const auto escolher = [&](std::vector<PhotoInfo> fotos,
                              std::optional<std::string> manual = std::nullopt) {
        return selecionar_foto_classica(fotos, manual, std::nullopt, std::nullopt,
                                        rostos_por_largura);
    };
    EXPECT_EQ(escolher({retrato_bom, inseguro}), inseguro.id);        // landscape before quality
    EXPECT_EQ(escolher({retrato_bom, inseguro, seguro}), seguro.id);  // face-safe before quality
    // The better photo is passed second, so the order of the list cannot decide the tie.
    EXPECT_EQ(escolher({seguro_igual, seguro}), seguro.id);           // then the smaller index
    EXPECT_EQ(escolher({retrato_bom}), retrato_bom.id);  // portraits still give a photo
    EXPECT_EQ(escolher({retrato_bom, seguro}, "/nao/e/daqui.jpg"),
              seguro.id);  // unknown manual id ignored
    PhotoInfo mesmo_indice = seguro_igual;
    mesmo_indice.index = 2;
    // With orientation, face safety, quality and index equal, the smaller id wins, which keeps the
    // choice independent of the order of the input.
    EXPECT_EQ(escolher({mesmo_indice, seguro}), std::min(seguro.id, mesmo_indice.id));

    // The tall band of a portrait book wants a portrait first, whatever its quality.
    const std::pair<int, int> banda_em_pe = classic_photo_target(1181, 1772);
    ASSERT_LT(banda_em_pe.first, banda_em_pe.second);
    // Lower quality and a higher index than its landscape rival, so nothing but its orientation
    // can make it win.
    const PhotoInfo retrato_fraco = foto("q.png", 200, 300, 0.1, 4);
    EXPECT_EQ(selecionar_foto_classica({seguro, retrato_fraco}, std::nullopt, std::nullopt,
                                       banda_em_pe, rostos_por_largura),
              retrato_fraco.id);
}

TEST(TipografiaClassica, OLadoCurtoDaPaginaDaOTamanho) {
    // A4 keeps the design's sizes; a page as small as 20 × 20 cm keeps them nearly
    // (its short side is 20 cm), where the width alone would set them at two thirds.
    EXPECT_EQ(tamanhos_titulo_classico(escala_tipo_classica(1754, 1240)).front(), 37);
    // Both pages with a short side of 1181 give 36, whatever their height. The values agree with
    // the short side over 1131: 34 × 1181 / 1131 = 35.5 rounds to 36, and 34 × 1772 / 1131 = 53.3
    // to 53.
    EXPECT_EQ(tamanhos_titulo_classico(escala_tipo_classica(1181, 1181)).front(), 36);
    EXPECT_EQ(tamanhos_titulo_classico(escala_tipo_classica(1181, 1772)).front(), 36);
    EXPECT_EQ(tamanhos_titulo_classico(escala_tipo_classica(1772, 1772)).front(), 53);
    // For contrast, the cover's general scale gives 25 on the same square page, in line with its
    // width: 34 × 1181 / 1600 = 25.1.
    EXPECT_EQ(tamanhos_titulo_classico(escala_capa(1181, 1181)).front(), 25);
}

}  // namespace
}  // namespace orvela
