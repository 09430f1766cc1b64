/*
 * Checks how the front cover of a photo book is drawn: which logo it gets, which photographs it
 * shows, how sharp they come out and which warnings are reported. Most tests build a temporary
 * folder of generated photographs, have it analysed into a plan, then draw one cover into a new
 * document and inspect both the returned result and the page count. The analysis has to come
 * first, because the cover takes its photograph ids from the plan and its measurements from the
 * analysed photos. Tests that need another plan edit a copy, so the shared analysis stays as it
 * was.
 */
#include "orvela/motor/capa_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/paginas/marca_dagua.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using teste::gravar_bytes;
using teste::gravar_foto;

// A two-tone logo (dark mark, light dot) on a transparent ground, 2:1.
void gravar_logo(const fs::path& caminho) {
    // Only columns 6 to 73 of rows 8 to 31 are painted opaque, which leaves a margin around the
    // mark. The dot takes the columns from 61 on.
    Imagem logo(80, 40, Canais::RGBA, true);
    for (int y = 8; y < 32; ++y)
        for (int x = 6; x < 74; ++x) {
            std::uint8_t* p = logo.pixel(x, y);
            const bool ponto = x > 60;
            p[0] = ponto ? 240 : 20, p[1] = ponto ? 200 : 20, p[2] = ponto ? 40 : 30, p[3] = 255;
        }
    gravar_bytes(caminho, codificar_png(logo));
}

// The size and channel checks must come before memcmp, which takes its length from `a` alone and
// would read past a smaller `b`.
bool mesmos_pixels(const Imagem& a, const Imagem& b) {
    return a.largura() == b.largura() && a.altura() == b.altura() && a.canais() == b.canais() &&
           std::memcmp(a.dados(), b.dados(), a.tamanho_bytes()) == 0;
}

// Five photographs (one of them larger than a cover thumbnail) and their plan.
struct Sessao {
    teste::PastaTemporaria pasta;
    PlanAnalysisResult analise;
    Sessao() {
        for (int i = 1; i <= 5; ++i)
            gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, i == 2 ? 640 : 160,
                        i == 2 ? 400 : 120);
        // The analysis reads the folder, so it runs in the constructor body once the five files
        // exist.
        analise = analisar_plano(config());
    }
    // The folder and the title overwrite whatever the caller put in `campos`; the other fields
    // pass through. With no argument the cover style is left to the defaults, which the tests
    // below expect to be the classic cover.
    Config config(ConfigCampos campos = {}) const {
        campos.pasta = pasta.caminho().string();
        campos.titulo = "Ensaio Lume";  // the folder's long name would not fit the curves identity
        return Config(std::move(campos)).com_padroes();
    }
    // A photograph's id is its full path as a string, so ids built here can be compared with those
    // in the plan and the results.
    std::string id(int i) const { return (pasta / ("IMG_" + std::to_string(i) + ".png")).string(); }

    // Renders the cover into a fresh document; `paginas` receives its page count.
    std::optional<CoverRenderResult> capa(const Config& cfg, const BookPlan& plano,
                                          int& paginas) const {
        // The logo is resolved once and used twice: the document receives it for drawing, and its
        // warnings go to the cover so they can appear in the result.
        const LogoDocumento logo = logo_do_documento(cfg);
        Documento doc = novo_documento_editorial(cfg, plano.mode, logo);
        auto r = desenhar_capa(doc, cfg, plano, analise.photos, logo.warnings);
        // Counted after drawing, so a cover that was not made shows up as an empty result together
        // with 0 pages.
        paginas = doc.pdf().contar_paginas();
        return r;
    }
};

TEST(LogoDocumento, AusenteIlegivelEVersaoPelaPaleta) {
    teste::PastaTemporaria pasta;
    const fs::path logo = pasta / "logo.png";
    gravar_logo(logo);
    // The file exists and has the right extension but holds plain text, which separates an
    // unreadable logo from a missing one.
    std::ofstream(pasta / "texto.png") << "não é PNG";

    // An empty path, a blank path and a path to no file all count as an absent logo; only a file
    // that exists but cannot be decoded is reported as unreadable.
    const struct {
        std::string caminho;
        std::vector<CoverWarning> avisos;
    } sem_logo[] = {
        {"", {aviso_logo_ausente()}},
        {"   ", {aviso_logo_ausente()}},
        {(pasta / "sumiu.png").string(), {aviso_logo_ausente()}},
        {(pasta / "texto.png").string(), {aviso_logo_ilegivel()}},
    };
    for (const auto& caso : sem_logo) {
        const LogoDocumento r = logo_do_documento(Config(ConfigCampos{.logo = caso.caminho}));
        EXPECT_FALSE(r.png) << caso.caminho;
        // Without an image the proportion still has a usable value, 40:21, instead of zero.
        EXPECT_DOUBLE_EQ(r.proporcao, 40.0 / 21.0) << caso.caminho;
        EXPECT_EQ(r.warnings, caso.avisos) << caso.caminho;
    }

    const Imagem carregado = carregar_logo(logo);
    // The space before the path is deliberate: the logo must still be found. The dark background
    // makes the cover palette dark, which selects the two-colour version.
    const LogoDocumento escuro = logo_do_documento(
        Config(ConfigCampos{.logo = " " + logo.string(), .cor_fundo = "#16161A"}));
    ASSERT_TRUE(escuro.png);
    EXPECT_TRUE(escuro.warnings.empty());
    EXPECT_FALSE(escuro.paleta_capa.claro());
    // The PNG is decoded before comparing, so the check rests on pixels and not on how the encoder
    // packed them.
    EXPECT_TRUE(mesmos_pixels(decodificar_bytes(*escuro.png, "logo").imagem,
                              logo_bicolor(carregado, escuro.paleta_capa.fundo_rgb())));
    EXPECT_DOUBLE_EQ(escuro.proporcao,
                     static_cast<double>(carregado.largura()) / carregado.altura());

    const LogoDocumento claro =
        logo_do_documento(Config(ConfigCampos{.logo = logo.string(), .cor_fundo = "#F6F0E8"}));
    ASSERT_TRUE(claro.png);
    EXPECT_TRUE(claro.paleta_capa.claro());
    // On a light palette the loaded logo is used with its pixels unchanged.
    EXPECT_TRUE(mesmos_pixels(decodificar_bytes(*claro.png, "logo").imagem, carregado));
    EXPECT_NE(*claro.png, *escuro.png);
}

TEST(RenderCover, SemCapaOuSemFotosDeCapa) {
    Sessao s;
    // Starts at -1 so that the 0 expected below can only come from the call.
    int paginas = -1;
    // The style here is the default one, so `capa_mosaico = false` turns off the cover as a whole
    // and not just the mosaic.
    EXPECT_FALSE(s.capa(s.config({.capa_mosaico = false}), s.analise.plan, paginas));
    EXPECT_EQ(paginas, 0);

    BookPlan sem_ids = s.analise.plan;
    sem_ids.cover_photo_ids.clear();
    for (const EstiloCapa estilo : {EstiloCapa::mosaico, EstiloCapa::curvas_editoriais}) {
        EXPECT_FALSE(s.capa(s.config({.estilo_capa = estilo}), sem_ids, paginas)) << nome(estilo);
        EXPECT_EQ(paginas, 0) << nome(estilo);
    }
    // the classic cover picks from every measured photograph
    const auto classica = s.capa(s.config({.estilo_capa = EstiloCapa::classica}), sem_ids, paginas);
    ASSERT_TRUE(classica);
    EXPECT_EQ(paginas, 1);
    EXPECT_FALSE(classica->classic_photo_id.empty());
    // the cover at the quality's resolution (200 ppi for "normal")
    EXPECT_EQ(classica->classic_photo_target, classic_photo_target(2339, 1654));
}

// A photograph out of the book never fronts it; one picked by hand still does.
TEST(RenderCover, CapaClassicaEscolheEntreAsFotosDoLivro) {
    Sessao s;
    const Config cfg = s.config({.estilo_capa = EstiloCapa::classica});
    int paginas = -1;
    const auto todas = s.capa(cfg, s.analise.plan, paginas);
    ASSERT_TRUE(todas);
    BookPlan sem_ela = s.analise.plan;  // the photograph the cover chose leaves the pages
    // Only the pages lose the photograph; `cover_photo_ids` is left alone. Being on a page is
    // therefore what lets the automatic choice take it. Pages left without photographs are dropped
    // next.
    for (PagePlan& pagina : sem_ela.pages) std::erase(pagina.photo_ids, todas->classic_photo_id);
    std::erase_if(sem_ela.pages, [](const PagePlan& p) { return p.photo_ids.empty(); });
    const auto outra = s.capa(cfg, sem_ela, paginas);
    ASSERT_TRUE(outra);
    EXPECT_NE(outra->classic_photo_id, todas->classic_photo_id);
    EXPECT_FALSE(outra->classic_photo_id.empty());
    const auto manual = s.capa(
        s.config({.estilo_capa = EstiloCapa::classica, .foto_capa_id = todas->classic_photo_id}),
        sem_ela, paginas);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->classic_photo_id, todas->classic_photo_id);
}

TEST(RenderCover, SemLogoUmUnicoAvisoNaCapaDeMiniaturas) {
    Sessao s;
    for (const EstiloCapa estilo : {EstiloCapa::mosaico, EstiloCapa::curvas_editoriais}) {
        int paginas = 0;
        const auto r = s.capa(s.config({.estilo_capa = estilo}), s.analise.plan, paginas);
        ASSERT_TRUE(r) << nome(estilo);
        EXPECT_EQ(paginas, 1);
        // Exactly one: the count fails if the logo's warning is lost on its way through
        // `desenhar_capa`, and also if it is reported twice.
        EXPECT_EQ(std::count(r->warnings.begin(), r->warnings.end(), aviso_logo_ausente()), 1)
            << nome(estilo);
        EXPECT_EQ(r->classic_photo_id, "");
        EXPECT_FALSE(r->classic_photo_target);
    }
    // the classic cover does not show the logo and carries no logo warning
    int paginas = 0;
    const auto classica = s.capa(s.config(), s.analise.plan, paginas);
    ASSERT_TRUE(classica);
    EXPECT_TRUE(std::none_of(classica->warnings.begin(), classica->warnings.end(),
                             [](const CoverWarning& w) { return w.code == "logo_ausente"; }));
}

TEST(RenderCover, ClassicaUsaFotoEscolhidaMedidaMesmoForaDaCapaDoPlano) {
    Sessao s;
    BookPlan plano = s.analise.plan;
    plano.cover_photo_ids = {s.id(1)};
    int paginas = 0;
    const auto automatica = s.capa(s.config(), plano, paginas);
    ASSERT_TRUE(automatica);
    // Picks a photograph that is outside the plan's cover list and differs from the automatic
    // choice: if that was IMG_4, IMG_5 is used, otherwise IMG_4. A match below then cannot be a
    // coincidence.
    const std::string escolhida = automatica->classic_photo_id == s.id(4) ? s.id(5) : s.id(4);

    const auto manual = s.capa(s.config({.foto_capa_id = escolhida}), plano, paginas);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->classic_photo_id, escolhida);

    // An id that was never measured is no error: the cover falls back to its automatic choice.
    const auto desconhecida =
        s.capa(s.config({.foto_capa_id = (s.pasta / "fora.png").string()}), plano, paginas);
    ASSERT_TRUE(desconhecida);
    EXPECT_EQ(desconhecida->classic_photo_id, automatica->classic_photo_id);
}

// Mean absolute difference between horizontal neighbours along row y, x0..x1:
// fine stripes that survive give a large value, a blurred enlargement a small one.
double contraste_da_linha(const Imagem& img, int y, int x0, int x1) {
    // Reads the green channel only, and pixel x + 1, so x1 must be below the width and above x0.
    // Sharp stripes two pixels wide, 25 25 230 230, give differences of 0 and 205 in turn, a mean
    // near 102; flat grey gives 0.
    double soma = 0.0;
    for (int x = x0; x < x1; ++x)
        soma += std::abs(int(img.pixel(x + 1, y)[1]) - int(img.pixel(x, y)[1]));
    return soma / (x1 - x0);
}

TEST(RenderCover, FotosDaCapaNitidasNaResolucaoDaCapa) {
    // One 3000 × 2000 photograph of 4-pixel stripes: at the cover's 150 dpi they are
    // about 2 pixels wide; a 320-pixel thumbnail enlarged would smear them to grey.
    teste::PastaTemporaria pasta;
    Imagem listras(3000, 2000, Canais::RGB);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x) std::memset(listras.pixel(x, y), (x / 4) % 2 ? 230 : 25, 3);
    gravar_bytes(pasta / "IMG_1.jpg", codificar_jpeg(listras, 95));
    ConfigCampos campos{.pasta = pasta.caminho().string(), .titulo = "Listras"};
    // One analysis serves the three styles; `campos` is copied into each Config, so the loop can
    // change the style and build again.
    const PlanAnalysisResult analise = analisar_plano(Config(campos).com_padroes());
    struct Caso {
        EstiloCapa estilo;
        double y, x0, x1;  // a row through the photograph, as page fractions
    };
    for (const Caso& caso : {Caso{EstiloCapa::mosaico, 0.3, 0.3, 0.7},
                             Caso{EstiloCapa::curvas_editoriais, 0.5, 0.1, 0.25},
                             Caso{EstiloCapa::classica, 0.55, 0.3, 0.7}}) {
        SCOPED_TRACE(std::string(nome(caso.estilo)));
        campos.estilo_capa = caso.estilo;
        const Config cfg = Config(campos).com_padroes();
        Documento doc = novo_documento_editorial(cfg, analise.plan.mode);
        ASSERT_TRUE(desenhar_capa(doc, cfg, analise.plan, analise.photos, {}));
        // PDF units are 1/72 inch, so a scale of 150/72 renders the cover, page 0, at 150 pixels
        // per inch.
        const Imagem pagina = doc.pdf().rasterizar(0, 150.0 / 72.0);
        const int W = pagina.largura(), H = pagina.altura();
        EXPECT_GT(contraste_da_linha(pagina, static_cast<int>(caso.y * H),
                                     static_cast<int>(caso.x0 * W), static_cast<int>(caso.x1 * W)),
                  40.0);
        doc.fechar();
    }
}

TEST(CoverThumbnails, ReduzidasComMedidasEOrdemManual) {
    Sessao s;
    std::vector<const PhotoInfo*> selecionadas;
    // These pointers refer to elements of `s.analise.photos`, which must stay unchanged while they
    // are in use.
    for (const PhotoInfo& p : s.analise.photos) selecionadas.push_back(&p);

    const MiniaturasCapa automaticas = miniaturas_da_capa(s.config(), selecionadas);
    ASSERT_EQ(automaticas.fotos.size(), selecionadas.size());
    for (std::size_t i = 0; i < selecionadas.size(); ++i) {
        const CoverPhoto& foto = automaticas.fotos[i];
        EXPECT_EQ(foto.id, selecionadas[i]->id);
        // The cover photo does not own its image: it points into `imagens` of the same result,
        // which has to outlive it.
        EXPECT_EQ(foto.image, &automaticas.imagens[i]);
        EXPECT_LE(std::max(foto.image->largura(), foto.image->altura()), LADO_MINIATURA);
        EXPECT_EQ(foto.quality, selecionadas[i]->quality);
        EXPECT_EQ(foto.similarity_group, selecionadas[i]->similarity_group);
        EXPECT_FALSE(foto.manual_order);
    }
    EXPECT_EQ(automaticas.imagens[1].largura(), LADO_MINIATURA);  // 640 x 400 reduced
    EXPECT_EQ(automaticas.imagens[0].largura(), 160);             // small ones kept

    const MiniaturasCapa manuais =
        miniaturas_da_capa(s.config({.cover_ids = {s.id(3)}}), selecionadas);
    // Only IMG_3 is listed by hand, yet all the photographs carry the flag: a manual order applies
    // to the whole set.
    for (const CoverPhoto& foto : manuais.fotos) EXPECT_TRUE(foto.manual_order);
}

TEST(DecodificacoesDaCapa, AExportacaoLeCadaFotoDaCapaUmaVezSo) {
    // Photographs larger than any cell or leaf: the pages' decodes are kept at the
    // size each cover needs, and the cover is drawn with the files gone.
    teste::PastaTemporaria pasta;
    for (int i = 1; i <= 4; ++i)
        gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, i == 3 ? 1000 : 1500,
                    i == 3 ? 1500 : 1000);
    for (const EstiloCapa estilo :
         {EstiloCapa::mosaico, EstiloCapa::curvas_editoriais, EstiloCapa::classica}) {
        SCOPED_TRACE(std::string(nome(estilo)));
        // Each style works on its own copy of the photographs, because the files are deleted
        // further down and the next style needs the originals.
        const fs::path copia = pasta / std::string(nome(estilo));
        fs::create_directories(copia);
        for (int i = 1; i <= 4; ++i)
            fs::copy_file(pasta / ("IMG_" + std::to_string(i) + ".png"),
                          copia / ("IMG_" + std::to_string(i) + ".png"));
        ConfigCampos campos;
        campos.pasta = copia.string();
        campos.titulo = "Ensaio Lume";
        campos.estilo_capa = estilo;
        campos.qualidade = NivelQualidade::leve;
        const Config cfg = Config(std::move(campos)).com_padroes();
        const PlanAnalysisResult analise = analisar_plano(cfg);
        Documento doc = novo_documento_editorial(cfg, analise.plan.mode);
        // Order matters from here: the store is set up from the plan and the document, filled
        // while the pages' assets are prepared, and read when the cover is drawn.
        DecodificacoesDaCapa da_capa = decodificacoes_para_a_capa(cfg, analise.plan, doc);
        Caches caches;
        const auto [assets, medidas] =
            preparar_render_assets(caches, cfg, analise.plan, {}, {}, false, {}, &da_capa);
        for (const std::string& id : analise.plan.cover_photo_ids) {
            const PhotoInfo& info = *std::find_if(medidas.photos.begin(), medidas.photos.end(),
                                                  [&](const PhotoInfo& p) { return p.id == id; });
            // The cast keeps the division fractional: 1500 x 1000 gives 1.5, where integers would
            // give 1. A side above 0 means the cover wants that photograph kept.
            const int lado = da_capa.lado(id, static_cast<double>(info.width) / info.height);
            // the classic cover keeps nothing: it reads its one photograph once chosen
            EXPECT_EQ(lado > 0, estilo != EstiloCapa::classica);
        }
        // The classic style stops here because it still needs its file on disk.
        if (estilo == EstiloCapa::classica) {
            doc.fechar();
            continue;
        }
        // Ids are paths, so this deletes the cover's source files. The drawing below can then
        // succeed only from the decodes kept in `da_capa`.
        for (const std::string& id : analise.plan.cover_photo_ids) fs::remove(id);
        EXPECT_TRUE(
            desenhar_capa(doc, cfg, analise.plan, medidas.photos, {}, std::nullopt, &da_capa));
        EXPECT_EQ(doc.pdf().contar_paginas(), 1);
        doc.fechar();
    }
}

}  // namespace
}  // namespace orvela
