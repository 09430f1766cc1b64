/*
 * Exercises the book engine from start to finish: choosing pixel sizes, preparing photographs with
 * or without a watermark, drawing previews and single pages, cycling a page's layout, and reusing
 * cached work. Most tests write small images into a temporary folder, let the planner build a plan
 * from it or write one by hand, and pass both to the engine. Photographs are identified throughout
 * by their full path, which links the plan, the prepared assets and the file on disk. Sizing tests
 * compare against arithmetic in points and dots per inch, while cache tests rely on object
 * identity and on counters. Where `Caches` is shared between calls, the order of those calls
 * matters, because later expectations build on what earlier ones stored.
 */
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "orvela/paginas/preview.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using teste::gravar_foto;

// A dark logo on a transparent ground; `largura` changes its file size.
void gravar_logo(const fs::path& caminho, int largura = 60) {
    // With the default width of 60 the opaque block covers columns 4 to 55 and rows 6 to 23, so a
    // margin remains on all four sides.
    Imagem logo(largura, 30, Canais::RGBA, true);
    for (int y = 6; y < 24; ++y)
        for (int x = 4; x < largura - 4; ++x) {
            std::uint8_t* p = logo.pixel(x, y);
            p[0] = 20, p[1] = 20, p[2] = 30, p[3] = 255;
        }
    const Bytes png = codificar_png(logo);
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Six photographs, landscape and portrait.
struct Sessao {
    // Photographs 3 and 6 are 120x160 and the other four are 160x120. The folder belongs to the
    // fixture, so a test must keep its `Sessao` alive while it uses the paths.
    teste::PastaTemporaria pasta;
    Sessao() {
        for (int i = 1; i <= 6; ++i)
            gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, i % 3 == 0 ? 120 : 160,
                        i % 3 == 0 ? 160 : 120);
    }
    // Takes the fields by value and overwrites `pasta`, so a test can list just the settings it
    // cares about and still read this fixture's folder.
    Config config(ConfigCampos campos = {}) const {
        campos.pasta = pasta.caminho().string();
        return Config(std::move(campos));
    }
    // Must build the same name as the constructor. Its string form doubles as the photograph's id
    // in plans and asset maps, so a mismatch would make lookups with `at` throw.
    fs::path foto(int i) const { return pasta / ("IMG_" + std::to_string(i) + ".png"); }
};

// Dimensions and channels are compared first, and the short circuit keeps `memcmp` from reading
// buffers of different shapes.
bool mesmos_pixels(const Imagem& a, const Imagem& b) {
    return a.largura() == b.largura() && a.altura() == b.altura() && a.canais() == b.canais() &&
           std::memcmp(a.dados(), b.dados(), a.tamanho_bytes()) == 0;
}

// Returns an empty string when nothing is thrown, so comparing with a non-empty message also fails
// if the action succeeds. Exceptions that are not `Erro` pass through and fail the test.
std::string mensagem_de_erro(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

using Relato = std::tuple<int, int, std::string>;

TEST(LadoParaQualidade, LadoMaiorPorQualidadeSemAmpliar) {
    // These are the 297 mm side of landscape A4 at 150, 200 and 300 dpi: 297 / 25.4 * 150 =
    // 1753.9, rounded to 1754, and likewise 2338.6 and 3507.9.
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::leve), 1754);
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::normal), 2339);
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::alta), 3508);
    // the longest side of the book's page: 40 cm, 20 cm, 30 cm standing
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::alta, tamanho_da_pagina({400, 300})), 4724);
    // The same rule on other pages: 200 / 25.4 * 150 = 1181.1 gives 1181, and the 300 mm height at
    // 200 dpi gives 2362.
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::leve, tamanho_da_pagina({200, 200})), 1181);
    EXPECT_EQ(lado_para_qualidade(NivelQualidade::normal, tamanho_da_pagina({200, 300})), 2362);

    // a large photograph is reduced to its side on the page, a small one kept as is
    Sessao s;
    // At 2000x1000 this photograph exceeds the 1754 px full-page side for this quality, so it has
    // to be reduced, and its 2:1 shape makes the expected height simple to state.
    gravar_foto(s.pasta / "IMG_7.png", 7, 2000, 1000);
    // `preparar_render_assets` is given a configuration already completed by `com_padroes`, here
    // and in the other tests that call it.
    const Config cfg = s.config({.qualidade = NivelQualidade::leve}).com_padroes();
    const BookPlan plano = analisar_plano(cfg).plan;
    Caches caches;
    const auto [assets, analise] = preparar_render_assets(caches, cfg, plano, {}, {});
    const RenderAsset& grande = assets.at(s.foto(7).string());
    // sized by its place on its page, fitted with the page's other photographs
    GeometriaDoPlano geometria{.ajuste = ajuste_do_livro(cfg, plano.mode), .proporcoes = {}};
    // Every analysed photograph goes in, not just the one under test, because one neighbour of
    // unknown shape is enough to make the size fall back to the full page.
    for (const PhotoInfo& f : analise.photos)
        geometria.proporcoes[f.id] = static_cast<double>(f.width) / f.height;
    const int lado = lado_no_plano(plano, s.foto(7).string(), 2.0, NivelQualidade::leve, geometria);
    // Shows that the size came from the photograph's place on its page; a result of 1754 would
    // mean the full-page rule was used instead.
    EXPECT_LT(lado, 1754);
    EXPECT_EQ(std::make_pair(grande.width(), grande.height()), std::make_pair(lado, lado / 2));
    const RenderAsset& pequena = assets.at(s.foto(1).string());
    EXPECT_EQ(std::make_pair(pequena.width(), pequena.height()), std::make_pair(160, 120));
    EXPECT_EQ(pequena.label(), "IMG_1");
    // Reads the size back from the JPEG bytes, so the recorded width and height cannot drift from
    // the encoded image.
    EXPECT_EQ(ler_tamanho(pequena.jpeg(), "IMG_1"), (TamanhoImagem{160, 120}));
}

TEST(LadoNoPlano, ResolucaoDaQualidadeSobreOMaiorLugarDaFoto) {
    // Fixes the seed and leaves the cover empty, so that the cases differ just in mode, pages,
    // photograph, proportion and quality.
    const auto plano = [](Modo modo, std::vector<PagePlan> paginas) {
        return BookPlan{
            .seed = 1, .mode = modo, .cover_photo_ids = {}, .pages = std::move(paginas)};
    };
    // Photograph "a" is on this page and also on `grade`, which lets one case check a photograph
    // with two places of different size.
    const PagePlan cheia{1, "single-full", {"a"}, PapelPagina::abertura};
    const PagePlan grade{2, "quad-grid", {"b", "a", "c", "d"}, PapelPagina::sequencia};
    const PagePlan colunas{3, "quad-columns", {"e", "f", "g", "h"}, PapelPagina::sequencia};
    struct Caso {
        BookPlan plano;
        std::string id;
        double proporcao;
        NivelQualidade qualidade;
        int esperado;
    };
    // Each expected side is points / 72 * dpi, rounded. On the full page 749.28 / 72 = 10.407 in,
    // which gives 2081 px at 200 dpi, 1561 at 150 and 3122 at 300. For the portrait the long side
    // is its height: 503.01 / 72 * 200 = 1397. A proportion of 0.0 stands for an unknown shape.
    const Caso casos[] = {
        // 749.28 pt wide on a full page, 200 dpi
        {plano(Modo::prova, {cheia}), "a", 1.5, NivelQualidade::normal, 2081},
        {plano(Modo::fotolivro, {cheia}), "a", 1.5, NivelQualidade::normal, 2081},
        {plano(Modo::prova, {cheia}), "a", 1.5, NivelQualidade::leve, 1561},
        {plano(Modo::prova, {cheia}), "a", 1.5, NivelQualidade::alta, 3122},
        // a portrait is bounded by the slot's height above its caption: 503.01 pt
        {plano(Modo::prova, {cheia}), "a", 2.0 / 3.0, NivelQualidade::normal, 1397},
        // a quarter of the page: 334.85 pt
        {plano(Modo::prova, {grade}), "b", 1.5, NivelQualidade::normal, 930},
        // on two pages, the larger place wins
        {plano(Modo::prova, {cheia, grade}), "a", 1.5, NivelQualidade::normal, 2081},
        // a narrow column needs 468 px, never fewer than 640
        {plano(Modo::prova, {colunas}), "f", 1.5, NivelQualidade::normal, 640},
        // on no page, or of no known shape: the quality's full-page side
        {plano(Modo::prova, {grade}), "z", 1.5, NivelQualidade::normal, 2339},
        {plano(Modo::prova, {grade}), "b", 0.0, NivelQualidade::normal, 2339},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lado_no_plano(c.plano, c.id, c.proporcao, c.qualidade), c.esperado)
            << c.id << " " << c.proporcao << " " << nome(c.qualidade);
}

TEST(LadoNoPlano, PaginaAjustadaPeloLugarComAsOutrasFotos) {
    Config cfg({.pasta = "/tmp"});
    const BookPlan plano{.seed = 1,
                         .mode = Modo::fotolivro,
                         .cover_photo_ids = {},
                         .pages = {{1, "single-full", {"a"}, PapelPagina::abertura},
                                   {2, "pair-portraits", {"b", "c"}, PapelPagina::fechamento}}};
    // The adjustment is derived from the plan's own mode, so the area measured below is the one
    // that applies to this plan.
    const AjusteDoLivro ajuste = ajuste_do_livro(cfg, plano.mode);
    const GeometriaDoPlano geometria{
        .ajuste = ajuste, .proporcoes = {{"a", 1.5}, {"b", 2.0 / 3.0}, {"c", 2.0 / 3.0}}};
    // the whole live area's width, 200 dpi
    const double largura = ajuste.area.viva().width();
    EXPECT_EQ(lado_no_plano(plano, "a", 1.5, NivelQualidade::normal, geometria),
              static_cast<int>(std::nearbyint(largura / 72.0 * 200)));
    // two portraits side by side take the live area's height
    EXPECT_EQ(lado_no_plano(plano, "b", 2.0 / 3.0, NivelQualidade::normal, geometria),
              static_cast<int>(std::nearbyint(ajuste.area.viva().height() / 72.0 * 200)));
    // a neighbour of unknown shape: sized as for a full page
    GeometriaDoPlano sem_c = geometria;
    // The shape of "b" itself is still known; losing a single neighbour is enough, because the two
    // photographs are fitted together.
    sem_c.proporcoes.erase("c");
    EXPECT_EQ(lado_no_plano(plano, "b", 2.0 / 3.0, NivelQualidade::normal, sem_c), 2339);
}

TEST(AvisosDeResolucao, UmaVezPorFotoOndeTemMenosPixelsPorPolegada) {
    // "a" is 749.28 pt (10.41 in) wide on the full page and about a quarter of that
    // in the grid; 1200 px give 115 ppi there and plenty in the grid.
    const PagePlan grade{1, "quad-grid", {"b", "a", "c", "d"}, PapelPagina::sequencia};
    // The full page comes second on purpose: "a" is met first in the grid, where it is sharp
    // enough for 150 ppi, and the warning must still name page 2.
    const PagePlan cheia{2, "single-full", {"a"}, PapelPagina::abertura};
    const BookPlan plano{
        .seed = 1, .mode = Modo::prova, .cover_photo_ids = {}, .pages = {grade, cheia}};
    const std::map<std::string, TamanhoImagem> pixels{
        {"a", {1200, 800}},  // soft on page 2 only
        {"b", {300, 200}},   // soft in the grid
        {"c", {6000, 4000}},
    };  // "d": size unknown, not judged
    // Returning `nullopt` for an id without a recorded size is how "d" stays out of the warnings
    // instead of being treated as zero pixels wide.
    const auto de = [&](const std::string& id) -> std::optional<TamanhoImagem> {
        const auto it = pixels.find(id);
        return it == pixels.end() ? std::nullopt : std::optional(it->second);
    };
    const auto avisos = avisos_de_resolucao(plano, de);
    // One warning each for "b" and "a", ordered by page: "b" on page 1 comes before "a" on page 2,
    // although "a" is on both pages.
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0].photo_id, "b");
    EXPECT_EQ(avisos[0].pagina, 1);
    EXPECT_EQ(avisos[0].pagina_pdf, 1);  // no cover before it
    EXPECT_LT(avisos[0].ppi, 150);
    EXPECT_EQ(avisos[1].photo_id, "a");
    EXPECT_EQ(avisos[1].pagina, 2);
    EXPECT_EQ(avisos[1].ppi, 115);  // 1200 / (749.28 / 72), rounded
    EXPECT_EQ(avisos[1].limite, 150);

    // At 300 ppi "c" in the grid is still sharp; the PDF counts the cover first.
    const auto a_300 = avisos_de_resolucao(plano, de, {}, 300, 1);
    // In a slot as wide as the 334.85 pt used in the sizing test, 1200 px give about 258 ppi,
    // which is also under 300. "a" would then be soft on both pages, yet it still gets a single
    // warning, tied to the full page where its resolution is lowest.
    ASSERT_EQ(a_300.size(), 2u);
    EXPECT_EQ(a_300[1].pagina, 2);
    // The plan's second page becomes the third in the PDF because the last argument counts one
    // cover page ahead of it.
    EXPECT_EQ(a_300[1].pagina_pdf, 3);
    EXPECT_EQ(a_300[1].limite, 300);
    // Pages numbered apart from their order (a plan being edited): the PDF's order counts.
    BookPlan reordenado = plano;
    // Only the numbers are swapped; the grid is still first in the vector. "a" now sits on the
    // page numbered 1 and is therefore listed first, while its PDF page follows the vector: second
    // position plus one cover gives 3.
    std::swap(reordenado.pages[0].number, reordenado.pages[1].number);
    const auto r = avisos_de_resolucao(reordenado, de, {}, 150, 1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].photo_id, "a");  // on the plan's page 1, the PDF's page 3
    EXPECT_EQ(r[0].pagina_pdf, 3);

    // Exactly at the threshold once rounded: no warning.
    const BookPlan so_cheia{
        .seed = 1, .mode = Modo::prova, .cover_photo_ids = {}, .pages = {cheia}};
    // The product is 1555.8, so `limiar` is 1556 px. Over 10.407 in that is 149.52 ppi, which
    // rounds to 150 and so does not fall below the limit; an unrounded comparison would warn here.
    const int limiar = static_cast<int>(std::ceil(149.5 * 749.28 / 72.0));
    EXPECT_TRUE(avisos_de_resolucao(so_cheia, [&](const std::string&) {
                    return std::optional(TamanhoImagem{limiar, limiar * 2 / 3});
                }).empty());
}

TEST(PrepararAssets, PlanoInvalidoOuFotoApagadaFalhamAntesDeQualquerAsset) {
    Sessao s;
    const Config cfg = s.config().com_padroes();
    const BookPlan plano = analisar_plano(cfg).plan;

    std::vector<std::string> mensagens;
    // Collects every progress message, so the checks below can tell which phase had been reached
    // when the failure came.
    const Progresso registrar = [&](int, int, const std::string& m) { mensagens.push_back(m); };

    // a cover that repeats a photograph
    BookPlan capa_repetida = plano;
    // Repeating the first cover id makes the plan invalid while every file it names still exists,
    // so the error can come from validation alone.
    capa_repetida.cover_photo_ids.push_back(plano.cover_photo_ids.front());
    Caches caches;
    EXPECT_EQ(mensagem_de_erro(
                  [&] { preparar_render_assets(caches, cfg, capa_repetida, registrar, {}); }),
              "Plano inválido: a capa não pode repetir fotos.");
    // `rfind` with position 0 can match at the start only, so this is a prefix test. If a message
    // from the preparation phase were present, work on the assets would have begun before the plan
    // was rejected.
    for (const auto& m : mensagens) EXPECT_EQ(m.rfind("Analisando ", 0), 0u) << m;

    // A cover photograph measured in the folder but on no page (taken out of the
    // book after the cover was chosen) is prepared like the others.
    gravar_foto(s.pasta / "IMG_9.png", 9);
    BookPlan capa_fora = plano;
    // The id is added to the cover list and to no page, so the asset can come from nowhere but the
    // cover. `plano` was made before the file was written and does not know it.
    capa_fora.cover_photo_ids.push_back(s.foto(9).string());
    EXPECT_TRUE(
        preparar_render_assets(caches, cfg, capa_fora, {}, {}).first.contains(s.foto(9).string()));
    // Brings the folder back to the six planned photographs before the next case deletes one of
    // them.
    fs::remove(s.pasta / "IMG_9.png");

    // a page photograph deleted since planning
    mensagens.clear();
    // The plan still lists this path. The expected message gives the bare file name, not the full
    // path.
    fs::remove(s.foto(2));
    EXPECT_EQ(mensagem_de_erro([&] { gerar_preview(cfg, plano, 420, registrar); }),
              "Fotos do plano não puderam ser lidas: IMG_2.png");
    for (const auto& m : mensagens) EXPECT_EQ(m.rfind("Analisando ", 0), 0u) << m;
}

TEST(MarcaDagua, SoEmProvaComMarcaEOpacidade) {
    Sessao s;
    teste::PastaTemporaria outra;
    const fs::path texto = outra / "logo.png";
    // The file exists and has an image extension, but its content cannot be decoded, which
    // separates an unreadable logo from a missing one.
    std::ofstream(texto) << "isto não é uma imagem";

    const BookPlan prova = analisar_plano(s.config()).plan;
    BookPlan fotolivro = prova;
    fotolivro.mode = Modo::fotolivro;
    const std::string id = s.foto(1).string();
    // Prepares with a fresh `Caches` on each call, so an image made under one configuration cannot
    // be returned for another. Comparing whole JPEGs works because the same pixels and settings
    // encode to the same bytes.
    auto asset_de = [&](ConfigCampos campos, const BookPlan& plano) {
        const Config cfg = s.config(std::move(campos)).com_padroes();
        Caches caches;
        return preparar_render_assets(caches, cfg, plano, {}, {}).first.at(id).jpeg();
    };

    // `limpa` and `marcada` are the two references for the checks that follow; they must differ
    // first, or the later equalities would prove nothing.
    const Bytes limpa = asset_de({.marca_dagua = false}, prova);
    const Bytes marcada = asset_de({}, prova);
    EXPECT_NE(marcada, limpa);
    // the plan's mode decides, not the configuration's
    EXPECT_EQ(asset_de({.modo = Modo::fotolivro}, prova), marcada);
    // Asking for the watermark explicitly does not bring it into a photobook plan.
    EXPECT_EQ(asset_de({.marca_dagua = true}, fotolivro), limpa);
    EXPECT_EQ(asset_de({.marca_opacidade = 0.0}, prova), limpa);
    // an unreadable logo gives the same typographic watermark as no logo at all
    EXPECT_EQ(asset_de({.logo = texto.string()}, prova), marcada);

    // The same conditions checked again on the path used when cycling a page, where the absence of
    // a watermark shows as an empty optional.
    const struct {
        ConfigCampos campos;
        Modo modo;
        bool tem_marca;
    } casos[] = {
        {{}, Modo::prova, true},
        {{.marca_dagua = false}, Modo::prova, false},
        {{.marca_opacidade = 0.0}, Modo::prova, false},
        {{}, Modo::fotolivro, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(marca_dagua_do_ciclo(s.config(caso.campos), caso.modo).has_value(),
                  caso.tem_marca)
            << nome(caso.modo);

    const auto com_estudio = marca_dagua_do_ciclo(
        s.config({.logo = "  " + texto.string() + " ", .estudio = "Lume"}), Modo::prova);
    ASSERT_TRUE(com_estudio);
    EXPECT_TRUE(mesmos_pixels(*com_estudio, marca_textual("Lume · PROVA")));
    // A studio name made of spaces counts as no name, so the text falls back to the general one
    // instead of starting with a blank before the separator.
    const auto sem_estudio =
        marca_dagua_do_ciclo(s.config({.logo = texto.string(), .estudio = "  "}), Modo::prova);
    ASSERT_TRUE(sem_estudio);
    EXPECT_TRUE(mesmos_pixels(*sem_estudio, marca_textual("PROVA PARA SELEÇÃO")));

    // a readable logo gives its white silhouette
    gravar_logo(outra / "bom.png");
    // The expected image is built from the same file through `carregar_logo` and `logo_branco`, so
    // this checks that the readable logo is chosen over the text.
    const auto de_logo =
        marca_dagua_do_ciclo(s.config({.logo = (outra / "bom.png").string()}), Modo::prova);
    ASSERT_TRUE(de_logo);
    EXPECT_TRUE(mesmos_pixels(*de_logo, logo_branco(carregar_logo(outra / "bom.png"))));
}

TEST(DocumentoEditorial, NotaDaCapaPorModoEAvisosDoLogo) {
    Sessao s;
    const Config cfg = s.config({.estudio = "Lume", .sombra_fotos = true}).com_padroes();
    Documento prova = novo_documento_editorial(cfg, Modo::prova);
    EXPECT_EQ(prova.nota_capa(),
              "MARQUE AS CAIXAS DAS FAVORITAS AO LADO DOS CÓDIGOS E DEVOLVA ESTE PDF");
    EXPECT_TRUE(prova.com_caixas());
    Config sem_caixas = cfg;
    // The cover note asks the client to tick boxes, so it has to change when the form is switched
    // off and the document has none.
    sem_caixas.formulario = false;
    EXPECT_EQ(novo_documento_editorial(sem_caixas, Modo::prova).nota_capa(),
              "CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO");
    Config propria = cfg;  // the photographer's own line stays, boxes or not
    propria.nota_capa = "Escolha até 30 fotos";
    EXPECT_EQ(novo_documento_editorial(propria, Modo::prova).nota_capa(), "Escolha até 30 fotos");
    EXPECT_TRUE(
        logo_do_documento(cfg).warnings.empty());  // the studio's name stands in for the logo
    EXPECT_FALSE(prova.logo());
    // With no logo loaded the document still reports a proportion, 40:21, so code that reads it
    // gets a usable number.
    EXPECT_DOUBLE_EQ(prova.logo_proporcao(), 40.0 / 21.0);
    EXPECT_TRUE(prova.sombra_fotos());
    EXPECT_EQ(prova.estudio(), "Lume");
    EXPECT_EQ(prova.titulo(), cfg.titulo);
    // The note belongs to proofs; the same configuration in photobook mode leaves it empty.
    EXPECT_EQ(novo_documento_editorial(cfg, Modo::fotolivro).nota_capa(), "");
}

TEST(GerarPreview, SemCapaUmaMiniaturaPorPaginaEAvisosDoLogo) {
    Sessao s;
    teste::PastaTemporaria outra;
    std::ofstream(outra / "logo.png") << "texto";
    const BookPlan plano = analisar_plano(s.config()).plan;

    // With `capa_mosaico` off there is no cover entry, so index 0 of the result is the first page
    // and not the cover.
    const PreviewResult sem_logo = gerar_preview(s.config({.capa_mosaico = false}), plano, 300);
    ASSERT_EQ(sem_logo.size(), plano.pages.size());
    for (const Miniatura& miniatura : sem_logo) {
        EXPECT_EQ(miniatura->largura(), 300);
        EXPECT_EQ(miniatura->canais(), Canais::RGB);
    }
    // Neither a logo nor a studio name is configured here. A studio name alone is enough to avoid
    // this warning, as the document test above shows.
    EXPECT_EQ(sem_logo.warnings(), std::vector<CoverWarning>{aviso_logo_ausente()});
    EXPECT_EQ(sem_logo.classic_photo_id(), "");
    EXPECT_FALSE(sem_logo.classic_photo_target());

    // a logo that is unreadable, no regular file or nothing at all is a warning, never a failure
    const struct {
        std::string logo;
        CoverWarning aviso;
    } logos[] = {
        {(outra / "logo.png").string(), aviso_logo_ilegivel()},
        {outra.caminho().string(), aviso_logo_nao_comum()},
        {(outra / (std::string(300, 'a') + ".png")).string(), aviso_logo_ausente()},
    };
    // The three paths fail in different ways: a text file cannot be decoded, a folder is no
    // regular file, and a name of 304 characters exceeds the 255 that common file systems allow.
    // Looking up that last one can end in an error rather than a plain "not found", and it must
    // still count as missing.
    for (const auto& caso : logos) {
        const Config cfg = s.config({.logo = caso.logo, .capa_mosaico = false});
        EXPECT_EQ(gerar_preview(cfg, plano, 100).warnings(), std::vector<CoverWarning>{caso.aviso})
            << caso.logo;
        // The watermark reads the same logo setting by its own route, so it has to tolerate these
        // paths as well.
        EXPECT_NO_THROW(marca_dagua_do_ciclo(cfg, Modo::prova)) << caso.logo;
    }

    // a mosaic plan without cover photographs attempts no cover either
    BookPlan sem_ids = plano;
    // The cover setting is left on and a mosaic is requested, so the empty id list is what removes
    // the extra entry.
    sem_ids.cover_photo_ids.clear();
    EXPECT_EQ(gerar_preview(s.config({.estilo_capa = EstiloCapa::mosaico}), sem_ids, 300).size(),
              plano.pages.size());
}

TEST(GerarPreview, CapaClassicaPrimeiroERelatosNaOrdem) {
    Sessao s;
    const Config cfg = s.config();
    const BookPlan plano = analisar_plano(cfg).plan;
    const int paginas = static_cast<int>(plano.pages.size());

    std::vector<Relato> relatos;
    const PreviewResult r = gerar_preview(
        cfg, plano, 420,
        [&](int feito, int total, const std::string& m) { relatos.emplace_back(feito, total, m); });
    // The cover takes index 0 and shifts the pages by one, so page n is at index n.
    ASSERT_EQ(static_cast<int>(r.size()), paginas + 1);
    EXPECT_EQ(r[0].largura(), 420);
    EXPECT_EQ(r[0].canais(), Canais::RGB);
    EXPECT_FALSE(r.classic_photo_id().empty());
    EXPECT_TRUE(r.classic_photo_target());
    EXPECT_TRUE(r.warnings().empty());  // the classic cover shows no logo

    for (const auto& [feito, total, m] : relatos) {
        EXPECT_LE(feito, total) << m;
        EXPECT_GE(feito, 0) << m;
    }
    std::size_t k = 0;
    // Walks over the leading analysis reports and leaves `k` at the first report of the next
    // phase.
    while (k < relatos.size() && std::get<2>(relatos[k]).rfind("Analisando ", 0) == 0) {
        // the phase opens, then counted in photographs, one report each
        EXPECT_EQ(std::get<0>(relatos[k]), static_cast<int>(k));
        EXPECT_EQ(std::get<1>(relatos[k]), 6);
        ++k;
    }
    // Six photographs give seven reports: the opening one at 0 of 6, then 1 to 6.
    EXPECT_EQ(k, 7u);
    std::vector<Relato> esperados;
    // Each photograph reports twice, before and after its work. The first gives (0, 6) and then
    // (1, 6) with "1 de 6", so the count rises only once the work is done.
    for (int i = 1; i <= 6; ++i) {
        esperados.emplace_back(i - 1, 6, "Preparando fotos…");
        esperados.emplace_back(i, 6, "Preparando fotos… " + std::to_string(i) + " de 6");
    }
    // The cover counts as one unit in the total. It opens at 0, page i starts at i and ends at i +
    // 1, and the last report therefore reaches `paginas + 1` of `paginas + 1`.
    esperados.emplace_back(0, paginas + 1, "Renderizando capa…");
    for (int i = 1; i <= paginas; ++i) {
        esperados.emplace_back(i, paginas + 1, "Renderizando prévia…");
        esperados.emplace_back(
            i + 1, paginas + 1,
            "Prévia… página " + std::to_string(i) + " de " + std::to_string(paginas));
    }
    EXPECT_EQ(std::vector<Relato>(relatos.begin() + static_cast<long>(k), relatos.end()),
              esperados);
}

TEST(GerarPreview, CancelarNumRelatoInterrompe) {
    Sessao s;
    const BookPlan plano = analisar_plano(s.config()).plan;
    EventoCancelamento evento;
    EXPECT_THROW(gerar_preview(
                     s.config(), plano, 200,
                     [&](int, int, const std::string& m) {
                         // Sets the event from inside the callback when the first page starts.
                         // Photographs and cover are done by then, so the exception shows that
                         // cancelling is noticed in the middle of drawing and not just on entry.
                         if (m == "Renderizando prévia…") evento.set();
                     },
                     evento),
                 Cancelado);
}

TEST(GerarPreview, CacheReaproveitaMiniaturasDasPaginasAteOEstiloMudar) {
    Sessao s;
    teste::PastaTemporaria outra;
    const fs::path logo = outra / "logo.png";
    gravar_logo(logo, 60);
    const BookPlan plano = analisar_plano(s.config()).plan;
    const ConfigCampos base{.logo = logo.string(), .estilo_capa = EstiloCapa::mosaico};
    Caches caches;
    // Every call shares the same `caches` and `plano`, so differences between results come from
    // the fields passed in or from the logo file.
    auto preview = [&](ConfigCampos campos) {
        campos.pasta = s.pasta.caminho().string();
        return gerar_preview(Config(std::move(campos)), plano, 240, {}, {}, &caches);
    };
    // Compares addresses, not pixels: the same pointer means the thumbnail was reused, whereas an
    // equal picture drawn again would not count. It starts at 1 because index 0 is the cover, and
    // it expects `b` to have at least as many entries as `a`.
    auto mesmas_paginas = [](const PreviewResult& a, const PreviewResult& b) {
        bool todas = true;
        for (std::size_t i = 1; i < a.size(); ++i)
            todas = todas && a.miniatura(i).get() == b.miniatura(i).get();
        return todas;
    };
    // Stricter than negating the function above: a single reused page makes it false, so it
    // catches a style change that refreshes just some pages.
    auto nenhuma_pagina_igual = [](const PreviewResult& a, const PreviewResult& b) {
        bool nenhuma = true;
        for (std::size_t i = 1; i < a.size(); ++i)
            nenhuma = nenhuma && a.miniatura(i).get() != b.miniatura(i).get();
        return nenhuma;
    };

    const PreviewResult primeira = preview(base);
    const PreviewResult segunda = preview(base);
    ASSERT_EQ(primeira.size(), plano.pages.size() + 1);
    EXPECT_TRUE(mesmas_paginas(primeira, segunda));
    EXPECT_NE(primeira.miniatura(0).get(), segunda.miniatura(0).get());  // the cover is fresh

    ConfigCampos sombra = base;
    sombra.sombra_fotos = true;
    EXPECT_TRUE(nenhuma_pagina_igual(primeira, preview(sombra)));
    ConfigCampos qualidade = base;
    // Quality changes the signature of the style, so the pages are drawn again even though the
    // requested preview width stays at 240.
    qualidade.qualidade = NivelQualidade::leve;
    EXPECT_TRUE(nenhuma_pagina_igual(primeira, preview(qualidade)));
    // another format draws every page, and the cover, on its own page
    ConfigCampos quadrado = base;
    quadrado.formato = {300, 300};
    const PreviewResult no_quadrado = preview(quadrado);
    EXPECT_TRUE(nenhuma_pagina_igual(primeira, no_quadrado));
    // Starts at 0, unlike the page helpers, so the cover's shape is checked too. A 300x300 format
    // must give thumbnails as tall as they are wide.
    for (std::size_t i = 0; i < no_quadrado.size(); ++i)
        EXPECT_EQ(no_quadrado.miniatura(i)->largura(), no_quadrado.miniatura(i)->altura()) << i;
    gravar_logo(logo, 90);  // same name, new contents
    EXPECT_TRUE(nenhuma_pagina_igual(primeira, preview(base)));
}

TEST(ImpressaoDoEstilo, LogoPorCaminhoTamanhoEData) {
    teste::PastaTemporaria pasta;
    const fs::path logo = pasta / "logo.png";
    gravar_logo(logo, 60);
    // The leading space in the logo path is deliberate: the signature below must hold the trimmed
    // path, or the file could not be found and measured.
    const Config cfg(ConfigCampos{.pasta = pasta.caminho().string(), .logo = " " + logo.string()});
    const nlohmann::json estilo = assinatura_do_estilo(cfg, Modo::prova, 7);
    // The entries are read by position, so adding or moving one in the signature means updating
    // the indices used here.
    ASSERT_EQ(estilo.size(), 24u);
    EXPECT_EQ(estilo[23], "a4-paisagem");
    EXPECT_EQ(estilo[21], "ajustada");
    // The gutter is kept in points, converted from millimetres, hence the tolerance instead of
    // exact equality.
    EXPECT_NEAR(estilo[22].get<double>(), MEDIANIZ_PADRAO_MM * PONTOS_POR_MM, 1e-9);
    EXPECT_EQ(estilo[0], "prova");
    EXPECT_EQ(estilo[1], 7);
    EXPECT_EQ(estilo[19][0], logo.string());
    EXPECT_EQ(estilo[19][1], fs::file_size(logo));

    // The configuration is untouched and the path is the same; just the file differs. The
    // signature must therefore look at the disk each time it is built.
    gravar_logo(logo, 90);
    EXPECT_NE(assinatura_do_estilo(cfg, Modo::prova, 7), estilo);
    Config outra_semente = cfg;
    // `outra_semente` is still an exact copy of `cfg` at this point, so the seed argument, 8
    // instead of 7, is the sole cause of the difference.
    EXPECT_NE(assinatura_do_estilo(outra_semente, Modo::prova, 8), estilo);
    outra_semente.logo = (pasta / "nao-existe.png").string();
    const auto ausente = assinatura_do_estilo(outra_semente, Modo::prova, 7)[19];
    // A missing logo leaves null in place of its size and time instead of throwing, so a signature
    // can be built for any path.
    EXPECT_TRUE(ausente[1].is_null());
    EXPECT_TRUE(ausente[2].is_null());
}

// Three single landscape pages whose neighbours leave the middle page no other layout.
struct PlanoSemAlternativa {
    // The ids in `plano` are paths inside this folder, so the folder has to live as long as the
    // plan does.
    teste::PastaTemporaria pasta;
    BookPlan plano;
    PlanoSemAlternativa() {
        std::vector<std::string> ids;
        for (int i = 1; i <= 3; ++i) {
            const fs::path caminho = pasta / ("P" + std::to_string(i) + ".png");
            gravar_foto(caminho, i + 10);
            ids.push_back(caminho.string());
        }
        // Page 2 is `single-full` between two `single-landscape` pages. Tests depend on exactly
        // this arrangement, and one of them changes the middle template to free up a choice for
        // page 1.
        plano = BookPlan{.seed = 3,
                         .mode = Modo::prova,
                         .cover_photo_ids = ids,
                         .pages = {
                             PagePlan{.number = 1,
                                      .template_id = "single-landscape",
                                      .photo_ids = {ids[0]},
                                      .role = PapelPagina::abertura},
                             PagePlan{.number = 2,
                                      .template_id = "single-full",
                                      .photo_ids = {ids[1]},
                                      .role = PapelPagina::sequencia},
                             PagePlan{.number = 3,
                                      .template_id = "single-landscape",
                                      .photo_ids = {ids[2]},
                                      .role = PapelPagina::fechamento},
                         }};
    }
};

// The large view draws the cover as the preview does, at any width; a page the plan
// does not have, or the cover of a book drawn without one, is said.
TEST(DesenharPagina, CapaEPaginasNaLarguraDaVista) {
    Sessao s;
    const Config cfg = s.config();
    const BookPlan plano = analisar_plano(cfg).plan;
    const PreviewResult previa = gerar_preview(cfg, plano, 420);
    // Page number 0 stands for the cover, which matches the cover's index in the preview.
    const Imagem capa = desenhar_pagina(cfg, plano, 0, 420);
    // Sizes are asserted before the loop below, which indexes both images with the same
    // coordinates.
    ASSERT_EQ(capa.largura(), previa[0].largura());
    ASSERT_EQ(capa.altura(), previa[0].altura());
    double diferenca = 0;
    for (int y = 0; y < capa.altura(); ++y)
        for (int x = 0; x < capa.largura(); ++x)
            diferenca += std::abs(capa.pixel(x, y)[0] - previa[0].pixel(x, y)[0]);
    // Averages the first channel alone and allows two levels out of 255, so the two drawings may
    // differ slightly without being different pictures.
    EXPECT_LT(diferenca / (capa.largura() * capa.altura()), 2.0);

    const Imagem grande = desenhar_pagina(cfg, plano, 0, 1400);
    EXPECT_EQ(grande.largura(), 1400);
    // Heights are whole pixels, so the proportions at 420 and 1400 px can differ a little through
    // rounding.
    EXPECT_NEAR(static_cast<double>(grande.altura()) / grande.largura(),
                static_cast<double>(capa.altura()) / capa.largura(), 0.01);
    EXPECT_EQ(desenhar_pagina(cfg, plano, 1, 900).largura(), 900);

    // Gives an empty optional when the page is drawn without error, so a missing failure shows up
    // as a mismatch with the expected code.
    const auto codigo = [&](const Config& c, int pagina) {
        try {
            desenhar_pagina(c, plano, pagina, 300);
        } catch (const Erro& e) {
            return std::optional(e.codigo());
        }
        return std::optional<CodigoErro>();
    };
    EXPECT_EQ(codigo(cfg, 99), CodigoErro::pagina_inexistente);
    Config sem_capa = cfg;
    // Page 0 was drawn successfully above with the same plan; turning the cover off is what makes
    // it a page that does not exist.
    sem_capa.capa_mosaico = false;
    EXPECT_EQ(codigo(sem_capa, 0), CodigoErro::pagina_inexistente);
}

TEST(CiclarPreviewPagina, SemAlternativaDevolveOMesmoPlanoEMiniaturaPropria) {
    PlanoSemAlternativa f;
    const Config cfg(ConfigCampos{.pasta = f.pasta.caminho().string(), .capa_mosaico = false});
    const PageCycleResult r = ciclar_preview_pagina(cfg, f.plano, 2, 300);
    EXPECT_EQ(r.plan, f.plano);
    EXPECT_EQ(r.page_number, 2);
    EXPECT_EQ(r.thumbnail.largura(), 300);
    // the same picture as the page's preview thumbnail, yet an image of its own
    const PreviewResult preview = gerar_preview(cfg, f.plano, 300);
    ASSERT_EQ(preview.size(), 3u);
    // Without a cover the preview starts at page 1, so index 1 is page 2, the page that was
    // cycled.
    EXPECT_TRUE(mesmos_pixels(r.thumbnail, preview[1]));
    EXPECT_NE(r.thumbnail.dados(), preview[1].dados());
}

TEST(CiclarPreviewPagina, PaginaComAlternativaMudaSoElaEErros) {
    PlanoSemAlternativa f;
    BookPlan plano = f.plano;
    // Changes a copy of the plan, leaving the fixture's own plan as it was.
    plano.pages[1].template_id = "single-landscape";  // the first page may now become single-full
    const Config cfg(ConfigCampos{.pasta = f.pasta.caminho().string()});
    const PageCycleResult r = ciclar_preview_pagina(cfg, plano, 1, 200);
    EXPECT_EQ(r.plan.pages[0].template_id, "single-full");
    // Skips the first page and compares the remaining two whole, so a change to any of their
    // fields would be noticed, not just to the template.
    EXPECT_EQ(std::vector<PagePlan>(r.plan.pages.begin() + 1, r.plan.pages.end()),
              std::vector<PagePlan>(plano.pages.begin() + 1, plano.pages.end()));

    EXPECT_EQ(mensagem_de_erro([&] { ciclar_preview_pagina(cfg, plano, 9); }),
              "Página 9 não encontrada no plano.");
    EventoCancelamento evento;
    // The event is set before the call, so the cancellation must be noticed without any progress
    // report to trigger it.
    evento.set();
    EXPECT_THROW(ciclar_preview_pagina(cfg, plano, 1, 200, evento), Cancelado);
}

TEST(PrepararAssetsDoCiclo, ProporcoesAntesDaReducaoECodigoDoNome) {
    teste::PastaTemporaria pasta;
    const fs::path grande = pasta / "Grande.png";
    gravar_foto(grande, 1, 2400, 1000);
    const BookPlan plano{.seed = 0,
                         .mode = Modo::fotolivro,
                         .cover_photo_ids = {},
                         .pages = {PagePlan{.number = 1,
                                            .template_id = "single-landscape",
                                            .photo_ids = {grande.string()},
                                            .role = PapelPagina::abertura}}};
    const Config cfg =
        Config(ConfigCampos{.pasta = pasta.caminho().string(), .qualidade = NivelQualidade::leve})
            .com_padroes();
    const auto [assets, proporcoes] = preparar_assets_do_ciclo(cfg, plano, 1, {});
    // The proportion has to come from the original 2400x1000. Taken from the reduced image, about
    // 1561x650, it would be 2.4015, and the page would be laid out slightly off.
    EXPECT_DOUBLE_EQ(proporcoes.at(grande.string()), 2.4);
    const RenderAsset& asset = assets.at(grande.string());
    EXPECT_EQ(asset.label(), "Grande");
    EXPECT_EQ(asset.width(), 1561);  // 749.28 pt wide on its page, at 150 dpi
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

// Mean absolute difference of two RGB images of the same size.
double diferenca_media(const Imagem& a, const Imagem& b) {
    // The subtraction is done in `int`, so darker minus lighter does not wrap around. The loops
    // follow the size of `a`, so `b` must be at least as large, and an empty image would divide
    // zero by zero.
    double soma = 0;
    for (int y = 0; y < a.altura(); ++y)
        for (int x = 0; x < a.largura(); ++x)
            for (int c = 0; c < 3; ++c) soma += std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]);
    return soma / (3.0 * a.largura() * a.altura());
}

// A flat grey photograph, so that the watermark is the only thing on it.
void gravar_lisa(const fs::path& caminho, int largura, int altura, std::uint8_t tom) {
    Imagem foto(largura, altura, Canais::RGB);
    // Fills by row stride times height, which covers any padding at the end of the rows, and
    // relies on the rows lying one after another in memory.
    std::memset(foto.pixel(0, 0), tom, foto.passo() * static_cast<std::size_t>(altura));
    const Bytes png = codificar_png(foto);
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

Imagem decodificada(const RenderAsset& asset) {
    return decodificar_jpeg(asset.jpeg(), asset.id()).imagem;
}

TEST(AssetsDePrevia, ReduzidosEmCacheESoPreparadosQuandoOsPixelsMudam) {
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 2; ++i)
        gravar_lisa(pasta / ("IMG_" + std::to_string(i) + ".png"), 2400, 1600, 90);
    Config cfg({.pasta = pasta.caminho().string(), .qualidade = NivelQualidade::leve});
    const Config completa = cfg.com_padroes();
    Caches caches;
    const BookPlan plano = gerar_plano(cfg, {}, {}, &caches);

    // The last argument fixes one side for every photograph; the next call leaves it out and gets
    // the size from each photograph's place on its page.
    const auto [previa, a1] = preparar_render_assets(caches, completa, plano, {}, {}, LADO_PREVIA);
    const auto [exportacao, a2] = preparar_render_assets(caches, completa, plano, {}, {});
    const RenderAsset& p = previa.begin()->second;
    // Looks the photograph up by id, so that the preview and the export compared below show the
    // same picture.
    const RenderAsset& e = exportacao.at(p.id());
    // the export sized by the page's rule, the preview at its one side
    const GeometriaDoPlano geometria{.ajuste = ajuste_do_livro(completa, plano.mode),
                                     .proporcoes = {{exportacao.begin()->first, 1.5},
                                                    {std::next(exportacao.begin())->first, 1.5}}};
    const int lado = lado_no_plano(plano, p.id(), 1.5, NivelQualidade::leve, geometria);
    // If the export were no larger than the preview, the comparisons that follow would pass
    // without testing any reduction.
    ASSERT_GT(lado, LADO_PREVIA);
    EXPECT_EQ(std::max(p.width(), p.height()), LADO_PREVIA);
    EXPECT_NEAR(std::max(e.width(), e.height()), lado, 1);  // proportion measured on a reduction
    // Both runs have finished by now, so a count equal to the preview's photographs shows that the
    // export stored nothing in this cache.
    EXPECT_EQ(caches.previa.estatisticas().guardados, previa.size());

    // The proof watermark covers the same share of the photograph: the export
    // reduced to the preview's size looks like the preview.
    const Imagem reduzida = redimensionar(decodificada(e), LADO_PREVIA);
    Config sem_marca_cfg = completa;
    sem_marca_cfg.marca_dagua = false;
    const auto [sem_marca, a3] =
        preparar_render_assets(caches, sem_marca_cfg, plano, {}, {}, LADO_PREVIA);
    const double com = diferenca_media(decodificada(p), reduzida);
    // The grey is flat, so the distance between the unmarked preview and the reduced export comes
    // almost entirely from the watermark. It serves as the scale: the marked preview must be more
    // than three times closer.
    const double sem = diferenca_media(decodificada(sem_marca.at(p.id())), reduzida);
    EXPECT_LT(com * 3, sem) << com << " " << sem;

    // An appearance or identity edit prepares nothing; the watermark's settings do.
    const auto antes = caches.previa.estatisticas();
    Config aparencia = completa;
    aparencia.fundo_paginas = FundoPaginas::preto;
    aparencia.sombra_fotos = true;
    aparencia.titulo = "Outro título";
    // The cache can be hit only if a 512 px preview asks for the side already prepared; with
    // another side the check on stored entries would fail for the wrong reason.
    ASSERT_EQ(lado_da_previa(NivelQualidade::leve, 512), LADO_PREVIA);
    const PreviewResult r = gerar_preview(aparencia, plano, 512, {}, {}, &caches);
    EXPECT_EQ(r.size(), plano.pages.size() + 1);
    EXPECT_EQ(caches.previa.estatisticas().guardados, antes.guardados);
    // An unchanged store count alone could also mean that the cache was skipped; the extra hits
    // show it was consulted.
    EXPECT_GT(caches.previa.estatisticas().acertos, antes.acertos);
    Config opacidade = completa;
    opacidade.marca_opacidade = 0.5;
    preparar_render_assets(caches, opacidade, plano, {}, {}, LADO_PREVIA);
    // The opacity is part of what identifies a prepared photograph, so each one is stored once
    // more.
    EXPECT_EQ(caches.previa.estatisticas().guardados, antes.guardados + previa.size());

    // A photograph that changes on disk is prepared again.
    gravar_lisa(fs::path(p.id()), 2400, 1600, 60);
    // Moves the file's time two seconds ahead, so the change is visible even where the file system
    // keeps coarse timestamps or the rewrite falls in the same instant.
    fs::last_write_time(p.id(), fs::last_write_time(p.id()) + std::chrono::seconds(2));
    preparar_render_assets(caches, completa, plano, {}, {}, LADO_PREVIA);
    // One more entry than before: the repainted photograph is prepared again, while the other is
    // still found under the original settings, even after the run with a different opacity.
    EXPECT_EQ(caches.previa.estatisticas().guardados, antes.guardados + previa.size() + 1);
}

}  // namespace
}  // namespace orvela
