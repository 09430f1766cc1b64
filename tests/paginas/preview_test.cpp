/*
 * Exercises page thumbnails from the plan and assets through the cache key to the drawn picture. A
 * request whose key is already cached must hand back the very same image, so the tests compare
 * pointers and count how often the document factory runs. The remaining tests pin down which
 * inputs change a key, how each kind of photo source is fingerprinted, which entry a full cache
 * drops, the error texts, and concurrent requests on one cache. Each test owns its caches and
 * counters, so they do not depend on the order they run in.
 */
#include "orvela/paginas/preview.hpp"
#include "orvela/paginas/preview_interno.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "orvela/base/sistema/resumos.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

using nlohmann::json;
using teste::asset_teste;

// Returns a fresh plan each time, so tests may edit it freely. Page 2 holds two photos so that
// their order can be tested, and its neighbours serve as the pages whose edits must not matter to
// it.
BookPlan plano() {
    return BookPlan{
        .seed = 7,
        .mode = Modo::prova,
        .cover_photo_ids = {"a"},
        .pages = {PagePlan{1, "single-full", {"a"}, PapelPagina::abertura},
                  PagePlan{2, "pair-portraits", {"b", "c"}, PapelPagina::sequencia},
                  PagePlan{3, "single-portrait", {"d"}, PapelPagina::fechamento}},
    };
}

// Covers each photo id used in plano(). The last argument varies the content: the key test
// replaces the 3 of photo c with a 9 at the same size and expects a new key.
MapaAssets assets() {
    return {{"a", asset_teste("a", 300, 200, 1)},
            {"b", asset_teste("b", 200, 300, 2)},
            {"c", asset_teste("c", 200, 300, 3)},
            {"d", asset_teste("d", 200, 300, 4)}};
}

// A factory that counts the documents it makes (one per drawing), with a cache of
// its own.
struct Contador {
    // Atomic because the threaded test runs the factory from several threads at once.
    std::atomic<int> desenhos{0};
    CacheMiniaturas cache{LIMITE_MINIATURAS};
    // The options keep this and a pointer to the member cache, so the Contador must outlive them
    // and stay where it is. Calling it anew for each request is fine, since the cache and count
    // are shared. With no argument the style is a JSON null.
    OpcoesMiniatura opcoes(json estilo = nullptr) {
        return {.document_factory =
                    [this] {
                        // Counted before the document is built, so an attempt that fails later
                        // still counts.
                        ++desenhos;
                        return Documento("", "", A4_PAISAGEM, Tipografia(teste::papeis_base14()));
                    },
                .style_fingerprint = std::move(estilo),
                .cache = &cache};
    }
};

// Turns either project error type into its text. The fallback string makes a call that did not
// throw fail the comparison with a readable message; other exception types pass through and fail
// the test.
std::string mensagem_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    } catch (const ErroContrato& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// The size checks come first so that memcmp never runs on images of different dimensions. The byte
// count comes from a alone, so both images must have the same number of channels.
bool pixels_iguais(const Imagem& a, const Imagem& b) {
    return a.largura() == b.largura() && a.altura() == b.altura() &&
           std::memcmp(a.dados(), b.dados(), a.tamanho_bytes()) == 0;
}

TEST(Miniatura, ChamadaIgualDevolveAMesmaImagemSemDesenhar) {
    CacheMiniaturas cache(LIMITE_MINIATURAS);
    const OpcoesMiniatura padrao{.cache = &cache};  // default document
    const BookPlan p = plano();
    const MapaAssets a = assets();
    const auto primeira = render_page_thumbnail(p, 1, a, 420, padrao);
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->canais(), Canais::RGB);
    EXPECT_EQ(primeira->largura(), 420);
    EXPECT_EQ(primeira->altura(), 297);  // 420 × 595.28 / 841.89, rounded by MuPDF
    // The page background of the default palette at a corner; the photograph at the centre.
    const auto fundo = paleta().fundo_rgb();
    const auto* canto = primeira->pixel(3, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(canto[k], fundo[k], 2);
    EXPECT_GT(std::abs(primeira->pixel(210, 148)[0] - fundo[0]), 30);

    const auto segunda = render_page_thumbnail(p, 1, a, 420, padrao);
    // Equal pointers prove a hit, where equal pixels would not. The first image is still held
    // here, so a newly drawn one could not have its address.
    EXPECT_EQ(segunda.get(), primeira.get());
    EXPECT_EQ(cache.estatisticas().entradas, 1u);
    // without a cache every call draws
    EXPECT_NE(render_page_thumbnail(p, 1, a, 420).get(), primeira.get());

    Contador contador;
    const auto outra = render_page_thumbnail(p, 2, a, 200, contador.opcoes());
    EXPECT_EQ(render_page_thumbnail(p, 2, a, 200, contador.opcoes()).get(), outra.get());
    // Two requests, one drawing: the second was served from the counter's cache.
    EXPECT_EQ(contador.desenhos, 1);
    // another cache holds nothing of this one
    EXPECT_EQ(contador.cache.estatisticas().entradas, 1u);
    EXPECT_EQ(cache.estatisticas().entradas, 1u);
}

TEST(Miniatura, CadaComponenteMudaAChave) {
    const BookPlan base = plano();
    const MapaAssets a = assets();
    const json estilo = {{"fundo", "branco"}, {"sombra", true}, {"lista", {1, 2}}};
    // numero is the 1-based position in the vector, not the number field of the page. The two part
    // ways once pages are moved, which is why the moved plan below calls chave_miniatura directly.
    const auto chave = [&](const BookPlan& p, int numero, const MapaAssets& m, const json& e,
                           int w) { return chave_miniatura(p, p.pages[numero - 1], m, e, w); };
    const ChaveMiniatura referencia = chave(base, 2, a, estilo, 420);

    // Another key order in the style, or the style built as an ordered object, hits.
    nlohmann::ordered_json invertido;
    // Lists the same members in reverse. ordered_json keeps insertion order while json sorts
    // object keys, so the conversion below removes the difference; the order inside a list
    // remains.
    invertido["lista"] = {1, 2};
    invertido["sombra"] = true;
    invertido["fundo"] = "branco";
    EXPECT_EQ(chave(base, 2, a, json(invertido), 420), referencia);
    EXPECT_EQ(estilo_estavel(json(invertido)), estilo_estavel(estilo));

    // What the page is not drawn from keeps its key: the rest of the plan, and its
    // own number and role (a page only moved is not drawn again).
    const auto com_plano = [&](auto mudar) {
        // Works on a copy, so each change is tested alone and none carries over to the next. The
        // key is for page 2, at index 1.
        BookPlan p = base;
        mudar(p);
        return chave(p, 2, a, estilo, 420);
    };
    EXPECT_EQ(com_plano([](BookPlan& p) { p.seed = 8; }), referencia);
    EXPECT_EQ(com_plano([](BookPlan& p) { p.cover_photo_ids = {"b"}; }), referencia);
    EXPECT_EQ(com_plano([](BookPlan& p) { p.pages[2].template_id = "single-full"; }), referencia);
    EXPECT_EQ(com_plano([](BookPlan& p) { p.pages[0].role = PapelPagina::pausa; }), referencia);
    EXPECT_EQ(com_plano([](BookPlan& p) { p.pages[2].photo_ids = {"a"}; }), referencia);
    BookPlan movida = base;  // page 2 becomes the last
    movida.pages[1].number = 3;
    movida.pages[1].role = PapelPagina::fechamento;
    movida.pages[2].number = 2;
    // The fields are renumbered before the swap, so the old page 2, now number 3, ends at index 2
    // and is the one keyed below.
    std::swap(movida.pages[1], movida.pages[2]);
    EXPECT_EQ(chave_miniatura(movida, movida.pages[2], a, estilo, 420), referencia);

    // Gathers each change with a name before comparing, so a failure says which component the key
    // ignored and the others are still checked.
    std::vector<std::pair<std::string, ChaveMiniatura>> mudadas;
    const auto mudar_plano = [&](const std::string& nome, auto mudar) {
        mudadas.emplace_back(nome, com_plano(mudar));
    };
    mudar_plano("modo", [](BookPlan& p) { p.mode = Modo::fotolivro; });
    mudar_plano("template da página",
                [](BookPlan& p) { p.pages[1].template_id = "pair-landscapes"; });
    mudar_plano("fotos da página",
                [](BookPlan& p) { std::swap(p.pages[1].photo_ids[0], p.pages[1].photo_ids[1]); });
    mudadas.emplace_back("outra página", chave(base, 3, a, estilo, 420));
    MapaAssets bytes = a;
    bytes.insert_or_assign("c", asset_teste("c", 200, 300, 9));
    mudadas.emplace_back("conteúdo do asset", chave(base, 2, bytes, estilo, 420));
    MapaAssets rotulo = a;
    const auto& c = std::get<RenderAsset>(a.at("c"));
    // Reuses the bytes and dimensions of c, so the label is the only difference.
    rotulo.insert_or_assign("c", RenderAsset("c", "outro", c.jpeg(), c.width(), c.height()));
    mudadas.emplace_back("rótulo do asset", chave(base, 2, rotulo, estilo, 420));
    mudadas.emplace_back(
        "estilo",
        chave(base, 2, a, json{{"fundo", "preto"}, {"sombra", true}, {"lista", {1, 2}}}, 420));
    mudadas.emplace_back(
        "ordem de uma lista",
        chave(base, 2, a, json{{"fundo", "branco"}, {"sombra", true}, {"lista", {2, 1}}}, 420));
    mudadas.emplace_back("largura", chave(base, 2, a, estilo, 421));
    for (const auto& [nome, mudada] : mudadas) EXPECT_NE(mudada, referencia) << nome;
}

// An edit of another page, or a move, leaves the page as it was drawn; an edit of
// the page itself draws it again.
TEST(Miniatura, SoAPaginaMudadaEDesenhadaDeNovo) {
    Contador contador;
    BookPlan p = plano();
    const MapaAssets a = assets();
    const auto primeira = render_page_thumbnail(p, 2, a, 160, contador.opcoes());
    p.pages[2].template_id = "single-full";
    // The pair of photos b and c moves to index 0 and becomes page 1. The request for page 1 below
    // must therefore return the picture first drawn for page 2.
    std::swap(p.pages[0], p.pages[1]);
    p.pages[0].number = 1;
    p.pages[1].number = 2;
    EXPECT_EQ(render_page_thumbnail(p, 1, a, 160, contador.opcoes()).get(), primeira.get());
    EXPECT_EQ(contador.desenhos, 1);
    // The same two photos in the other order, which must cost a second drawing.
    p.pages[0].photo_ids = {"c", "b"};
    EXPECT_NE(render_page_thumbnail(p, 1, a, 160, contador.opcoes()).get(), primeira.get());
    EXPECT_EQ(contador.desenhos, 2);
}

TEST(Miniatura, ImpressaoDeCadaFonte) {
    teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta / "IMG_1.jpg").string();
    const auto gravar = [&](const Bytes& b) {
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    gravar(teste::jpeg_teste(30, 20));
    // The declared 30 × 20 stays the same throughout the test, so a changed signature can only
    // come from the file on disk.
    const PhotoInfo info{
        .id = arquivo, .path = arquivo, .label = "IMG_1", .width = 30, .height = 20};
    const std::string antes = assinatura_do_asset(arquivo, info);
    EXPECT_EQ(assinatura_do_asset(arquivo, info), antes);
    gravar(teste::jpeg_teste(60, 40));  // rewritten: new size
    const std::string depois = assinatura_do_asset(arquivo, info);
    EXPECT_NE(depois, antes);
    std::filesystem::remove(arquivo);  // vanished: fingerprints without failing
    // The signature is JSON text whose last element is an array. Its second and third values
    // become null when the file cannot be found.
    const json sumido = json::parse(assinatura_do_asset(arquivo, info));
    EXPECT_TRUE(sumido.back()[1].is_null());
    EXPECT_TRUE(sumido.back()[2].is_null());

    Imagem im(4, 2, Canais::RGB, true);
    // Cloned before the next line marks one blue value, so the two images differ in a single byte.
    const auto preta = std::make_shared<const Imagem>(im.clonar());
    im.pixel(1, 1)[2] = 9;
    const auto marcada = std::make_shared<const Imagem>(std::move(im));
    EXPECT_NE(assinatura_do_asset("x", preta), assinatura_do_asset("x", marcada));
    // Same length, different last byte: the content has to count, not just the size. The next line
    // shows that the id counts too.
    EXPECT_NE(assinatura_do_asset("x", Bytes{1, 2}), assinatura_do_asset("x", Bytes{1, 3}));
    EXPECT_NE(assinatura_do_asset("x", Bytes{1, 2}), assinatura_do_asset("y", Bytes{1, 2}));
    EXPECT_EQ(sha256_hex("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Miniatura, LruDe128) {
    const BookPlan p = plano();
    const MapaAssets a = assets();
    Contador contador;
    // Width is the only thing that varies, so each width stands for one cache entry.
    const auto pedir = [&](int largura) {
        return render_page_thumbnail(p, 1, a, largura, contador.opcoes());
    };
    // The null style matches what opcoes() passes by default; otherwise these texts would not
    // equal the keys held in the cache.
    const auto chave = [&](int largura) {
        return chave_miniatura(p, p.pages[0], a, nullptr, largura).texto();
    };

    // 129 distinct thumbnails: the first one is gone.
    for (int w = 1; w <= 129; ++w) pedir(w);
    EXPECT_EQ(contador.cache.estatisticas().entradas, LIMITE_MINIATURAS);
    auto chaves = contador.cache.chaves();
    // Keys are listed from least to most recently used. After widths 1 to 129 with room for 128,
    // they run from 2 to 129. The literal widths have to change along with LIMITE_MINIATURAS.
    EXPECT_EQ(chaves.front(), chave(2));
    EXPECT_EQ(chaves.back(), chave(129));
    contador.desenhos = 0;
    pedir(1);
    EXPECT_EQ(contador.desenhos, 1);

    // Reading the first before the 129th keeps it and drops the second instead.
    contador.cache.limpar();
    // Fills the cache exactly, with nothing dropped. The hit on 1 then moves it behind 128, so 129
    // pushes out 2 and the order becomes 3 to 128, 1, 129.
    for (int w = 1; w <= 128; ++w) pedir(w);
    const auto primeira = pedir(1);  // a hit, now the most recently used
    pedir(129);
    chaves = contador.cache.chaves();
    ASSERT_EQ(chaves.size(), LIMITE_MINIATURAS);
    EXPECT_EQ(chaves.front(), chave(3));
    EXPECT_EQ(chaves[chaves.size() - 2], chave(1));
    contador.desenhos = 0;
    EXPECT_EQ(pedir(1).get(), primeira.get());
    EXPECT_EQ(contador.desenhos, 0);
    // Drawn again because it was the entry dropped, which confirms the listing above by behaviour.
    pedir(2);
    EXPECT_EQ(contador.desenhos, 1);
}

// Messages are compared word for word, accents included, so rewording one means editing it here as
// well.
TEST(Miniatura, Erros) {
    BookPlan p = plano();
    MapaAssets a = assets();
    EXPECT_EQ(mensagem_de([&] { render_page_thumbnail(p, 1, a, 0); }),
              "A largura da prévia deve ser maior que zero.");
    EXPECT_EQ(mensagem_de([&] { render_page_thumbnail(p, 99, a, 100); }),
              "Página 99 não encontrada no plano.");
    a.erase("b");
    a.erase("c");
    EXPECT_EQ(mensagem_de([&] { render_page_thumbnail(p, 2, a, 100); }),
              "Faltam fotos para desenhar a página: b, c.");
    // Page 1 uses only photo a, which is still in the map, so the request gets past the
    // missing-photo check and reaches the template error.
    p.pages[0].template_id = "nope";
    EXPECT_EQ(mensagem_de([&] { render_page_thumbnail(p, 1, a, 100); }),
              "Diagramação desconhecida: nope.");

    // A drawing failure propagates and leaves nothing cached.
    CacheMiniaturas cache(LIMITE_MINIATURAS);
    const OpcoesMiniatura com_cache{
        .document_factory =
            [] { return Documento("", "", A4_PAISAGEM, Tipografia(teste::papeis_base14())); },
        .cache = &cache};
    // Starts from a new plan and new assets, since the ones above have been damaged. One photo too
    // many makes the request fail.
    BookPlan demais = plano();
    demais.pages[0].photo_ids = {"a", "b"};
    EXPECT_EQ(mensagem_de([&] { render_page_thumbnail(demais, 1, assets(), 100, com_cache); }),
              "A diagramação single-full comporta 1 fotos, não 2.");
    EXPECT_EQ(cache.estatisticas().entradas, 0u);
}

TEST(Miniatura, VariasThreadsAoMesmoTempo) {
    const BookPlan p = plano();
    const MapaAssets a = assets();
    const int larguras[] = {96, 128};

    // Reference pictures, drawn alone and then forgotten.
    Contador contador;
    // Holds clones, so the references share no pixels with the cache that is cleared next.
    std::map<std::pair<int, int>, Imagem> referencia;
    for (int pagina = 1; pagina <= 3; ++pagina)
        for (int w : larguras)
            referencia[{pagina, w}] =
                render_page_thumbnail(p, pagina, a, w, contador.opcoes())->clonar();
    // Clearing the cache and the count makes the threads start cold, so the drawings counted later
    // are theirs alone.
    contador.cache.limpar();
    contador.desenhos = 0;

    // Threads only count mismatches; the assertion is made on the main thread after the join.
    std::atomic<int> erradas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int volta = 0; volta < 3; ++volta)
                for (int i = 0; i < 6; ++i) {
                    // Over the six steps a thread visits all three pages at one width, then at the
                    // other. The offset t gives each a different start: pages 1, 2, 3, 1 at widths
                    // 96, 128, 96, 128. The threads thus both overlap and race on different keys.
                    const int pagina = 1 + (i + t) % 3;
                    const int w = larguras[(i / 3 + t) % 2];
                    const auto img = render_page_thumbnail(p, pagina, a, w, contador.opcoes());
                    if (!img || !pixels_iguais(*img, referencia.at({pagina, w}))) ++erradas;
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(erradas, 0);
    // Six distinct keys, each drawn at least once and at most once per thread.
    const auto chaves = contador.cache.chaves();
    EXPECT_EQ(chaves.size(), 6u);
    EXPECT_EQ(std::set<std::string>(chaves.begin(), chaves.end()).size(), 6u);
    EXPECT_GE(contador.desenhos, 6);
    // 4 threads × 6 keys = 24. Threads may draw the same key at the same time, so the exact count
    // varies from run to run, but later laps must hit.
    EXPECT_LE(contador.desenhos, 24);
    // After the race every key hits.
    const int antes = contador.desenhos;
    for (int pagina = 1; pagina <= 3; ++pagina)
        for (int w : larguras) render_page_thumbnail(p, pagina, a, w, contador.opcoes());
    EXPECT_EQ(contador.desenhos, antes);
}

}  // namespace
}  // namespace orvela
