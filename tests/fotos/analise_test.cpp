/*
 * Checks the measuring of one image and the analysis of a whole batch, using small synthetic
 * pictures with predictable results. The image builders return pixels in memory; the two file
 * writers put such pixels, or plain text in place of a picture, into a temporary folder and return
 * the Foto that the analysis takes. Measuring gives raw sharpness and density, while the batch
 * rescales them over the photographs it could read, so one picture can score differently in
 * another batch. The batch tests follow order, progress, failures, similarity groups, cancellation
 * and the measurement cache.
 */
#include "orvela/fotos/analise.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "tests/apoio/apoio.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// A flat frame has no edges, so its raw sharpness is zero and its mean colour is exactly the r, g,
// b given here.
Imagem plana(int largura, int altura, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Imagem imagem(largura, altura, Canais::RGB);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b;
        }
    return imagem;
}

// Diagonal stripes: sharp, dense and with a distinctive hash.
Imagem listrada(int largura, int altura, int periodo) {
    Imagem imagem(largura, altura, Canais::RGB);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            // Integer division cuts x + y into bands: with periodo 3, sums 0 to 2 give 30 and sums
            // 3 to 5 give 220. Periodo must not be zero.
            const std::uint8_t v = ((x + y) / periodo) % 2 ? 220 : 30;
            std::uint8_t* p = imagem.pixel(x, y);
            p[0] = p[1] = p[2] = v;
        }
    return imagem;
}

// Brightness falling from left to right: every hash bit set.
Imagem degrade(int largura, int altura) {
    Imagem imagem(largura, altura, Canais::RGB);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            // The width must be at least 2, because largura - 1 divides. At width 64 the value is
            // 255 at x = 0, 251 at x = 1 and 0 at x = 63.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - x * 255 / (largura - 1));
        }
    return imagem;
}

// PNG is lossless, so the analysis measures the very pixels the builder made. The label is the
// name without its extension: IMG_10.png becomes IMG_10.
Foto gravar(const teste::PastaTemporaria& pasta, const std::string& nome, const Imagem& imagem) {
    const fs::path caminho = pasta / nome;
    const Bytes png = codificar_png(imagem, 1);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the returned Foto can be used.
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return Foto{caminho.string(), fs::path(nome).stem().string()};
}

// The name may end like a picture but the content is text, so the analysis has to report it as a
// failure.
Foto gravar_texto(const teste::PastaTemporaria& pasta, const std::string& nome) {
    const fs::path caminho = pasta / nome;
    std::ofstream(caminho) << "isto não é uma foto";
    return Foto{caminho.string(), fs::path(nome).stem().string()};
}

TEST(Medir, CinzaUniformeEPreto) {
    // Of the 20 × 10 = 200 pixels, 18 × 8 = 144 are interior, so the expected density below is the
    // border share, 56 / 200 = 0.28.
    const Medidas cinza = medir(plana(20, 10, 128, 128, 128));
    EXPECT_DOUBLE_EQ(cinza.nitidez_bruta, 0.0);
    // Exposure falls linearly with the distance from mid-grey: 128 / 255 is 0.00196 above 0.5, and
    // twice that taken from 1 leaves about 0.996.
    EXPECT_NEAR(cinza.exposicao, 1.0 - std::abs(128.0 / 255.0 - 0.5) * 2.0, 1e-12);
    EXPECT_NEAR(cinza.exposicao, 0.996, 1e-3);
    // only the unfiltered one-pixel border keeps 128 > 28
    EXPECT_DOUBLE_EQ(cinza.densidade_bruta, (200.0 - 18.0 * 8.0) / 200.0);
    // Equal brightness sets no bit, the opposite of degrade, whose steady fall sets them all.
    EXPECT_EQ(cinza.hash.count(), 0u);
    EXPECT_NEAR(cinza.cor_media[0], 128.0 / 255.0, 1e-12);

    // Black and white both lie 0.5 from mid-grey, the greatest distance possible, so the same
    // formula gives 0 for each.
    EXPECT_DOUBLE_EQ(medir(plana(8, 8, 0, 0, 0)).exposicao, 0.0);
    EXPECT_DOUBLE_EQ(medir(plana(8, 8, 255, 255, 255)).exposicao, 0.0);

    const Medidas listras = medir(listrada(64, 48, 3));
    EXPECT_GT(listras.nitidez_bruta, 0.01);
    EXPECT_GT(listras.densidade_bruta, 0.3);
    EXPECT_GT(listras.hash.count(), 0u);
}

TEST(AnalisarFotos, UmaFotoLegivel) {
    teste::PastaTemporaria pasta;
    const auto resultado = analisar_fotos({gravar(pasta, "a.png", listrada(40, 30, 4))});
    ASSERT_EQ(resultado.photos.size(), 1u);
    const PhotoInfo& foto = resultado.photos[0];
    EXPECT_EQ(foto.label, "a");
    EXPECT_EQ(foto.id, (pasta / "a.png").string());
    EXPECT_EQ(foto.path, foto.id);
    EXPECT_EQ(foto.width, 40);
    EXPECT_EQ(foto.height, 30);
    // One photograph has no range to normalise over, so sharpness and density become 0 although
    // the stripes have raw values above 0. Quality is then left with its exposure term alone,
    // weighted 0.3.
    EXPECT_EQ(foto.sharpness, 0.0);
    EXPECT_EQ(foto.density, 0.0);
    EXPECT_DOUBLE_EQ(foto.quality, 0.3 * foto.exposure);
    EXPECT_EQ(foto.similarity_group, 0);
    EXPECT_TRUE(analisar_fotos({}).photos.empty());
}

TEST(AnalisarFotos, ArquivoCorrompidoNoMeioEProgresso) {
    teste::PastaTemporaria pasta;
    // given out of order: the analysis sorts by the natural key of the label
    const std::vector<Foto> fotos = {gravar(pasta, "IMG_10.png", listrada(60, 40, 5)),
                                     gravar_texto(pasta, "IMG_9.jpg"),
                                     gravar(pasta, "IMG_8.png", plana(60, 40, 90, 120, 150))};
    std::vector<std::tuple<int, int, std::string>> relatos;
    const auto resultado =
        analisar_fotos(fotos, {}, [&](int feitas, int total, const std::string& rotulo) {
            relatos.emplace_back(feitas, total, rotulo);
        });
    ASSERT_EQ(resultado.photos.size(), 2u);
    // Natural order compares 8, 9 and 10 as numbers; plain text order would put IMG_10 first.
    EXPECT_EQ(resultado.photos[0].label, "IMG_8");
    EXPECT_EQ(resultado.photos[0].index, 0);
    EXPECT_EQ(resultado.photos[1].label, "IMG_10");
    // The index is the place in the sorted input, so the unreadable IMG_9 still uses up number 1
    // and leaves a gap.
    EXPECT_EQ(resultado.photos[1].index, 2);
    ASSERT_EQ(resultado.failures.size(), 1u);
    // Failures carry the file name with its extension, whereas the progress reports carry the
    // label.
    EXPECT_EQ(resultado.failures[0].first, "IMG_9.jpg");
    EXPECT_FALSE(resultado.failures[0].second.empty());
    // every file counted, the unreadable one too
    const std::vector<std::tuple<int, int, std::string>> esperado = {
        {1, 3, "IMG_8"}, {2, 3, "IMG_9"}, {3, 3, "IMG_10"}};
    EXPECT_EQ(relatos, esperado);
    // normalised over the two measured photographs
    EXPECT_EQ(resultado.photos[0].sharpness, 0.0);
    EXPECT_EQ(resultado.photos[1].sharpness, 1.0);
}

// A capture is read through the first of its files that reads; the files that
// failed, and a readable twin left out, come back as failures in that order.
TEST(AnalisarFotos, GemeasDaMesmaCaptura) {
    teste::PastaTemporaria pasta;
    // The three captures cover a first file that fails, a first file that reads, and a pair in
    // which neither reads.
    gravar_texto(pasta, "a.jpg");
    gravar(pasta, "a.png", listrada(60, 40, 5));
    gravar(pasta, "b.png", plana(40, 60, 90, 120, 150));
    gravar_texto(pasta, "b.tif");
    gravar_texto(pasta, "c.png");
    gravar_texto(pasta, "c.tif");
    const auto resultado = analisar_fotos(listar_fotos(pasta.caminho().string()));
    ASSERT_EQ(resultado.photos.size(), 2u);
    EXPECT_EQ(resultado.photos[0].id, (pasta / "a.png").string());
    EXPECT_EQ(resultado.photos[0].label, "a");
    EXPECT_EQ(resultado.photos[1].id, (pasta / "b.png").string());
    // Indices count captures and not files: b is number 1 although two files of a come before it.
    EXPECT_EQ(resultado.photos[1].index, 1);
    std::vector<std::string> ignorados;
    for (const auto& [nome, mensagem] : resultado.failures) {
        ignorados.push_back(nome);
        EXPECT_FALSE(mensagem.empty()) << nome;
    }
    EXPECT_EQ(ignorados, (std::vector<std::string>{"a.jpg", "b.tif", "c.png", "c.tif"}));
}

TEST(AnalisarFotos, GruposDeSemelhanca) {
    teste::PastaTemporaria pasta;
    // flat frames share an all-zero hash; only their mean colours tell them apart
    const std::vector<Foto> fotos = {
        gravar(pasta, "1.png", plana(32, 24, 128, 128, 128)),
        gravar(pasta, "2.png", plana(32, 24, 128, 128, 128)),  // identical: group 0
        gravar(pasta, "3.png", plana(32, 24, 153, 128, 128)),  // 0.098 from 1: group 0
        gravar(pasta, "4.png", plana(32, 24, 179, 128, 128)),  // 0.2 from 1: group 1
        gravar(pasta, "5.png", plana(32, 24, 128, 128, 200)),  // colour cast: group 2
        gravar(pasta, "6.png", degrade(64, 24)),               // other hash: group 3
    };
    const auto resultado = analisar_fotos(fotos);
    std::vector<int> grupos;
    // Dereferencing needs a value, so this loop relies on each analysed photograph having been
    // given a group.
    for (const auto& f : resultado.photos) grupos.push_back(*f.similarity_group);
    // Groups are numbered in order of first appearance. Photo 4 is only 26 / 255 = 0.102 from
    // photo 3, yet it opens group 1.
    EXPECT_EQ(grupos, (std::vector<int>{0, 0, 0, 1, 2, 3}));
}

TEST(AnalisarFotos, CancelarDepoisDaSegunda) {
    teste::PastaTemporaria pasta;
    std::vector<Foto> fotos;
    // Stripe periods 2 to 6 give the frames different sharpness; with equal values the range
    // checked below would collapse to 0.
    for (int i = 1; i <= 5; ++i)
        fotos.push_back(gravar(pasta, "f" + std::to_string(i) + ".png", listrada(30, 20, i + 1)));
    int relatados = 0;
    // The predicate turns true once two files are reported, and the analysis then returns what it
    // has measured instead of throwing.
    const auto resultado = analisar_fotos(
        fotos, [&] { return relatados >= 2; }, [&](int, int, const std::string&) { ++relatados; });
    ASSERT_EQ(resultado.photos.size(), 2u);
    EXPECT_EQ(relatados, 2);
    // normalised among themselves
    EXPECT_EQ(std::min(resultado.photos[0].sharpness, resultado.photos[1].sharpness), 0.0);
    EXPECT_EQ(std::max(resultado.photos[0].sharpness, resultado.photos[1].sharpness), 1.0);

    // a callback that raises cancellation leaves at once
    EXPECT_THROW(analisar_fotos(fotos, {}, [](int, int, const std::string&) { throw Cancelado(); }),
                 Cancelado);
}

TEST(AnalisarFotos, ArquivoInalteradoNaoEDecodificadoDeNovo) {
    teste::PastaTemporaria pasta;
    const Foto foto = gravar(pasta, "a.png", listrada(40, 30, 3));
    CachesFotos caches;
    const auto primeira = analisar_fotos({foto}, {}, {}, &caches);

    // Same size and modification time, other bytes: the remembered measurements
    // come back, so nothing was decoded.
    const auto quando = fs::last_write_time(foto.caminho);
    const auto tamanho = fs::file_size(foto.caminho);
    // The rewrite must come before the time is restored, since writing sets a new modification
    // time. The temporary stream has closed by then.
    std::ofstream(foto.caminho, std::ios::binary | std::ios::trunc) << std::string(tamanho, 'x');
    fs::last_write_time(foto.caminho, quando);
    EXPECT_EQ(analisar_fotos({foto}, {}, {}, &caches), primeira);
    // The first analysis filled the cache and the second found its entry, hence exactly one hit.
    EXPECT_EQ(caches.medidas.estatisticas().acertos, 1u);
    // Without the caches, or with others, the file is read and found broken.
    EXPECT_TRUE(analisar_fotos({foto}).photos.empty());
    CachesFotos outras;
    EXPECT_TRUE(analisar_fotos({foto}, {}, {}, &outras).photos.empty());

    // A file that changed is measured again.
    fs::last_write_time(foto.caminho, quando + std::chrono::seconds(5));
    // Only the time has moved since the hit, by five seconds, and that is enough to make the
    // remembered entry stale. The file is read again and its run of x bytes fails to decode.
    const auto depois = analisar_fotos({foto}, {}, {}, &caches);
    EXPECT_TRUE(depois.photos.empty());
    ASSERT_EQ(depois.failures.size(), 1u);
    EXPECT_EQ(depois.failures[0].first, "a.png");
}

}  // namespace
}  // namespace orvela
