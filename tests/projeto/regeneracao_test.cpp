/*
 * Exercises how a photo book plan is laid out again with a new seed, undone, narrowed to a
 * client's choice and summarised for diagnosis. Most regeneration tests pass regenerate a
 * composing function that records its arguments, so they can check what it hands over without
 * depending on real layouts; two others run the engine's own composer and send the result through
 * save and load. The diagnostic tests build small plans by hand and compare exact percentages,
 * counts and warning texts. An ID links a plan to its photographs, and the fixtures use the same
 * string as ID and path, which lets page contents be compared with photo_paths.
 */
#include "orvela/projeto/regeneracao.hpp"
#include "orvela/projeto/regeneracao_interno.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "orvela/plano/compositor.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace fs = std::filesystem;
using namespace orvela;

namespace {

// The ID doubles as path and label, so a test can name a photograph by one short string. Only the
// quality varies, for the low-quality warning.
PhotoInfo foto(const std::string& id, double quality = 0.5) {
    return PhotoInfo{
        .id = id, .path = id, .label = id, .width = 3, .height = 2, .quality = quality};
}

std::vector<PhotoInfo> fotos(const std::vector<std::string>& ids) {
    std::vector<PhotoInfo> resultado;
    for (const auto& id : ids) resultado.push_back(foto(id));
    return resultado;
}

// A stand-in composer: records its arguments and makes a recognisable plan.
struct ComposicaoFalsa {
    // The three vectors grow together, one entry per call, so comparing one with a single-element
    // vector also proves that the composer ran exactly once.
    std::vector<Modo> modos;
    std::vector<std::int64_t> sementes;
    std::vector<std::vector<std::string>> capas;

    // The returned function captures this, so the object must outlive every use of it; each test
    // keeps it as a local for that reason.
    Compor compor() {
        return [this](const std::vector<PhotoInfo>& photos, Modo mode, std::int64_t seed,
                      const std::vector<std::string>& cover_ids) {
            modos.push_back(mode);
            sementes.push_back(seed);
            capas.push_back(cover_ids);
            BookPlan plano{.seed = seed, .mode = mode, .cover_photo_ids = cover_ids, .pages = {}};
            // One page per photograph, numbered from 1 in the order received, which makes the plan
            // show exactly which photographs arrived.
            for (std::size_t i = 0; i < photos.size(); ++i)
                plano.pages.push_back({static_cast<int>(i) + 1,
                                       "single-full",
                                       {photos[i].id},
                                       PapelPagina::sequencia});
            return plano;
        };
    }
};

// The seed goes into both the config and the plan, because undo is expected to bring the two back
// in step.
ProjectState estado_com_semente(std::int64_t semente) {
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = "/s";
    campos.modo = Modo::fotolivro;
    campos.semente = semente;
    // Deliberately different from the plan's own cover, {"a"}: a regeneration that took its covers
    // from the old plan instead of the config would be caught.
    campos.cover_ids = {"c", "a"};
    return ProjectState{
        .config = ProjectConfig(campos),
        .plan = BookPlan{.seed = semente,
                         .mode = Modo::fotolivro,
                         .cover_photo_ids = {"a"},
                         .pages = {{1, "pair-breathing", {"a", "b"}, PapelPagina::abertura},
                                   {2, "single-full", {"c"}, PapelPagina::fechamento}}},
        .photo_paths = {"a", "b", "c"},
        .cache_keys = {"k1"},
    };
}

// A plan whose pages hold the given photo-id groups.
BookPlan plano_de(const std::vector<std::vector<std::string>>& paginas) {
    BookPlan plano{.seed = 0, .mode = Modo::prova, .cover_photo_ids = {}, .pages = {}};
    for (std::size_t i = 0; i < paginas.size(); ++i)
        plano.pages.push_back({static_cast<int>(i) + 1, "t", paginas[i], PapelPagina::sequencia});
    return plano;
}

// With no paths given, photo_paths stays empty and no photograph can be reported missing, so order
// and page-count tests need no files on disk.
ProjectState estado_com_plano(BookPlan plano, std::vector<std::string> caminhos = {}) {
    return ProjectState{.config = ProjectConfig(ConfigCampos{.pasta = "/s"}),
                        .plan = std::move(plano),
                        .photo_paths = std::move(caminhos)};
}

}  // namespace

// ---- regeneration and undo ----

TEST(Regeneracao, ProximaSementeEDesfazer) {
    const ProjectState original = estado_com_semente(41);
    ComposicaoFalsa falsa;
    const auto photos = fotos({"a", "b", "c"});

    // The seed moves from 41 to 42, while the mode and cover IDs come from the config unchanged.
    const ProjectState nova = regenerate(original, photos, falsa.compor());
    EXPECT_EQ(falsa.sementes, std::vector<std::int64_t>{42});
    EXPECT_EQ(falsa.modos, std::vector<Modo>{Modo::fotolivro});
    EXPECT_EQ(falsa.capas,
              (std::vector<std::vector<std::string>>{{"c", "a"}}));  // manual cover first
    EXPECT_EQ(nova.plan.seed, 42);
    EXPECT_EQ(nova.config.semente, 42);
    // ASSERT rather than EXPECT, since the next line dereferences the optional and must not run if
    // it is empty.
    ASSERT_TRUE(nova.previous_plan.has_value());
    EXPECT_EQ(*nova.previous_plan, original.plan);
    EXPECT_EQ(nova.photo_paths, original.photo_paths);
    EXPECT_EQ(nova.cache_keys, original.cache_keys);
    EXPECT_EQ(original, estado_com_semente(41));  // the argument is untouched

    // Undo puts the previous plan back, returns the config seed to 41 and empties previous_plan,
    // so the whole state equals the original again.
    const ProjectState desfeita = undo_regeneration(nova);
    EXPECT_EQ(desfeita, original);
    EXPECT_FALSE(desfeita.previous_plan.has_value());
    EXPECT_EQ(desfeita.config.semente, 41);

    // Undo goes back a single step, so a second one has nothing to restore and must throw.
    // ADD_FAILURE covers the case where it returns normally.
    try {
        undo_regeneration(desfeita);
        ADD_FAILURE() << "desfez sem regeneração";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "Não há uma regeneração para desfazer.");
    }
}

TEST(Regeneracao, DuasRegeneracoesEUmDesfazerVoltamAPrimeira) {
    ComposicaoFalsa falsa;
    const auto photos = fotos({"a", "b", "c"});
    const ProjectState primeira = regenerate(estado_com_semente(41), photos, falsa.compor());
    const ProjectState segunda = regenerate(primeira, photos, falsa.compor());
    EXPECT_EQ(segunda.plan.seed, 43);
    EXPECT_EQ(*segunda.previous_plan, primeira.plan);

    // Only the plan just before the latest regeneration is kept: the second one replaces plan 41
    // with plan 42 in previous_plan, so undo lands on seed 42 and cannot reach 41.
    const ProjectState desfeita = undo_regeneration(segunda);
    EXPECT_EQ(desfeita.plan, primeira.plan);
    EXPECT_EQ(desfeita.config.semente, 42);
    EXPECT_FALSE(desfeita.previous_plan.has_value());
}

TEST(Regeneracao, FotosTiradasDoLivroFicamDeFora) {
    // "d" was taken out of the book; "e" arrived in the folder since.
    ProjectState estado = estado_com_semente(41);
    // "d" is in photo_paths but on no page of the plan, which is how a removed photograph is told
    // apart from a new one such as "e", which is in neither.
    estado.photo_paths = {"a", "b", "c", "d"};
    std::vector<std::string> recebidas;
    // Only the photographs passed in matter here, so the composer returns an empty plan and the
    // regenerated state is discarded.
    const Compor compor = [&](const std::vector<PhotoInfo>& photos, Modo, std::int64_t,
                              const std::vector<std::string>&) {
        for (const PhotoInfo& f : photos) recebidas.push_back(f.id);
        return BookPlan{};
    };
    regenerate(estado, fotos({"a", "b", "c", "d", "e"}), compor);
    EXPECT_EQ(recebidas, (std::vector<std::string>{"a", "b", "c", "e"}));
}

TEST(Regeneracao, ComOCompositorDoMotorOPlanoSalvoContinuaValido) {
    teste::PastaTemporaria tmp;
    std::vector<PhotoInfo> photos;
    std::vector<std::string> caminhos;
    for (int i = 0; i < 9; ++i) {
        const std::string caminho = (tmp / ("IMG_" + std::to_string(i) + ".jpg")).string();
        // Indexes 0, 3 and 6 become portrait (3 by 4) and the rest landscape (3 by 2), giving the
        // real composer mixed shapes to place.
        photos.push_back(PhotoInfo{.id = caminho,
                                   .path = caminho,
                                   .label = "IMG",
                                   .width = 3,
                                   .height = i % 3 == 0 ? 4 : 2,
                                   .index = i});
        caminhos.push_back(caminho);
    }
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = tmp.caminho().string();
    campos.semente = 41;
    campos.cover_ids = {caminhos[5]};
    const ProjectState original{.config = ProjectConfig(campos),
                                .plan = compose(photos, Modo::prova, 41, campos.cover_ids),
                                .photo_paths = caminhos};

    // Without a third argument regenerate uses the engine's composer, so the result must match a
    // direct compose call with seed 42.
    const ProjectState nova = regenerate(original, photos);
    EXPECT_EQ(nova.plan, compose(photos, Modo::prova, 42, {caminhos[5]}));
    EXPECT_EQ(nova.plan.cover_photo_ids.front(), caminhos[5]);
    EXPECT_TRUE(validate_plan(nova.plan, photos).empty());

    const fs::path arquivo = tmp / "p.tessela.json";
    // Undo must still work after the project is closed and reopened, so the previous plan has to
    // survive the file as well as the current one.
    save_project(arquivo.string(), nova);
    EXPECT_EQ(undo_regeneration(load_project(arquivo.string())), original);
}

// The client chose three of nine: the book holds exactly them, as a photobook,
// and the six left out stay out when the book is laid out again.
TEST(Regeneracao, LivroDasEscolhasDoCliente) {
    teste::PastaTemporaria tmp;
    std::vector<PhotoInfo> photos;
    std::vector<std::string> caminhos;
    for (int i = 0; i < 9; ++i) {
        const std::string caminho = (tmp / ("IMG_" + std::to_string(i) + ".jpg")).string();
        // Labels are distinct here because the client's choices are matched by label, not by ID or
        // path.
        photos.push_back(PhotoInfo{.id = caminho,
                                   .path = caminho,
                                   .label = "IMG_" + std::to_string(i),
                                   .width = 3,
                                   .height = i % 3 == 0 ? 4 : 2,
                                   .index = i});
        caminhos.push_back(caminho);
    }
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = tmp.caminho().string();
    campos.semente = 41;
    campos.cover_ids = {caminhos[5], caminhos[2]};
    campos.foto_capa_id = caminhos[3];  // a classic cover photograph the client did not choose
    campos.capa_zoom = 2.0;
    const ProjectState prova{.config = ProjectConfig(campos),
                             .plan = compose(photos, Modo::prova, 41, campos.cover_ids),
                             .photo_paths = caminhos};

    // The choices come in the order 7, 1, 5, but the book follows the order of photos: 1, 5, 7.
    // "XYZ" matches no label and is ignored as long as another choice matches.
    const ProjectState livro =
        livro_das_escolhidas(prova, photos, {"IMG_7", "IMG_1", "IMG_5", "XYZ"});
    const std::vector<PhotoInfo> tres{photos[1], photos[5], photos[7]};
    EXPECT_EQ(livro.plan, compose(tres, Modo::fotolivro, 41, {caminhos[5]}));
    EXPECT_TRUE(validate_plan(livro.plan, tres).empty());
    EXPECT_EQ(livro.config.modo, Modo::fotolivro);
    EXPECT_FALSE(livro.config.marca_dagua);
    // Of the covers 5 and 2 only 5 was chosen, so 2 is dropped. The classic cover photograph, 3,
    // was not chosen either, so it is cleared and its zoom goes back to 1.0.
    EXPECT_EQ(livro.config.cover_ids, std::vector<std::string>{caminhos[5]});
    EXPECT_EQ(livro.config.foto_capa_id, "");
    EXPECT_DOUBLE_EQ(livro.config.capa_zoom, 1.0);
    // All nine paths stay although the plan holds three photographs. If the list were cut to
    // three, the next regeneration would take the other six for new arrivals and put them back.
    EXPECT_EQ(livro.photo_paths, caminhos);
    EXPECT_EQ(livro.previous_plan, prova.plan);

    std::set<std::string> depois;
    for (const PagePlan& pagina : regenerate(livro, photos).plan.pages)
        depois.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    EXPECT_EQ(depois, (std::set<std::string>{caminhos[1], caminhos[5], caminhos[7]}));

    const fs::path arquivo = tmp / "p.tessela.json";
    save_project(arquivo.string(), livro);
    EXPECT_EQ(load_project(arquivo.string()), livro);
    // When no choice matches any label there is no book to make, and the call fails instead of
    // producing an empty one.
    EXPECT_ERRO(livro_das_escolhidas(prova, photos, {"XYZ"}), CodigoErro::valor_invalido);
}

TEST(Regeneracao, ProximaSementeSempreDifere) {
    EXPECT_EQ(proxima_semente(41), 42);
    EXPECT_EQ(proxima_semente(-1), 0);
    // Adding one to the largest value would overflow a signed integer, which is undefined
    // behaviour. The test requires only a different seed, not a particular one.
    const auto maior = std::numeric_limits<std::int64_t>::max();
    EXPECT_NE(proxima_semente(maior), maior);
}

// ---- diagnostic summary ----

TEST(Diagnostico, SubsequenciaCrescenteMaisLonga) {
    // In the last row 2, 3, 7, 8, 10, 13 is the longest strictly rising run when elements may be
    // skipped, hence 6.
    const struct {
        std::vector<int> valores;
        int esperado;
    } casos[] = {
        {{}, 0},
        {{5}, 1},
        {{0, 1, 2, 3}, 4},
        {{3, 2, 1, 0}, 1},
        {{1, 1, 1}, 1},  // strictly increasing
        {{2, 5, 3, 7, 11, 8, 10, 13, 6}, 6},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(maior_subsequencia_crescente(caso.valores), caso.esperado);
}

// The percentage is the longest increasing subsequence of the photographs' positions, read in page
// order, over a count. For d, c, b, a the positions are 3, 2, 1, 0, so 1 of 4 gives 25. With x, b,
// a, y only b and a are known, so 1 of 2 gives 50. No photographs gives 0, not a division by zero.
TEST(Diagnostico, OrdemPreservada) {
    const auto quatro = fotos({"a", "b", "c", "d"});
    const struct {
        std::vector<PhotoInfo> photos;
        BookPlan plano;
        double esperado;
    } casos[] = {
        {quatro, plano_de({{"a"}, {"b", "c"}, {"d"}}), 100.0},
        {quatro, plano_de({{"d", "c"}, {"b", "a"}}), 25.0},
        {{}, plano_de({}), 0.0},
        // ids outside the given photographs are skipped; the denominator is the
        // smaller count
        {quatro, plano_de({{"x", "b"}, {"a", "y"}}), 50.0},
        // 1 of 8 is 12.5; 1 of 16 is 6.25, a half that goes to the even 6.2
        {fotos({"a", "b", "c", "d", "e", "f", "g", "h"}),
         plano_de({{"h", "g", "f", "e"}, {"d", "c", "b", "a"}}), 12.5},
        {fotos({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"}),
         plano_de({{"F", "E", "D", "C"},
                   {"B", "A", "9", "8"},
                   {"7", "6", "5", "4"},
                   {"3", "2", "1", "0"}}),
         6.2},
        // 2 of 3 is 66.666… -> 66.7
        {fotos({"a", "b", "c"}), plano_de({{"b"}, {"c", "a"}}), 66.7},
    };
    for (const auto& caso : casos)
        EXPECT_DOUBLE_EQ(
            diagnostic_summary(estado_com_plano(caso.plano), caso.photos).preserved_order_percent,
            caso.esperado);

    // An id given twice keeps its later position: "a" counts at 2, after "b".
    const auto repetida = fotos({"a", "b", "a"});
    EXPECT_DOUBLE_EQ(diagnostic_summary(estado_com_plano(plano_de({{"a"}, {"b"}})), repetida)
                         .preserved_order_percent,
                     50.0);
}

TEST(Diagnostico, ContagensDistribuicaoEAvisos) {
    teste::PastaTemporaria tmp;
    const std::string presente = (tmp / "a.jpg").string();
    // The temporary stream closes at the end of the statement, so this file exists on disk before
    // the summary looks for it; the other two paths are never created.
    std::ofstream(presente) << "x";
    const std::string ausente1 = (tmp / "b.jpg").string();
    const std::string ausente2 = (tmp / "c.jpg").string();

    // Of the three qualities only 0.2 counts as low; 0.35 does not, which is why the warning
    // speaks of one photograph.
    std::vector<PhotoInfo> photos{foto(presente, 0.2), foto(ausente1, 0.35), foto(ausente2, 0.9)};
    const ProjectState estado =
        estado_com_plano(plano_de({{presente}, {ausente1, ausente2}, {"x", "y", "z"}}),
                         {presente, ausente1, ausente2});
    // Failures and missing paths are merged by name before counting: IMG_9.JPG is listed twice but
    // counts once.
    const DiagnosticSummary resumo = diagnostic_summary(
        estado, photos,
        {{"IMG_9.JPG", "corrompido"}, {ausente1, "sumiu"}, {"IMG_9.JPG", "de novo"}});
    EXPECT_EQ(resumo.valid_count, 3);
    EXPECT_EQ(resumo.page_count, 3);
    // The keys 1, 2 and 4 are present even at zero, so a reader can look them up directly.
    EXPECT_EQ(resumo.distribution,
              (std::map<int, int>{{1, 1}, {2, 1}, {4, 0}}));  // 3 counts nowhere
    EXPECT_EQ(resumo.missing_paths, (std::vector<std::string>{ausente1, ausente2}));
    EXPECT_EQ(resumo.failed_count, 3);  // IMG_9.JPG, b.jpg (failure and missing), c.jpg
    EXPECT_EQ(resumo.warnings,
              (std::vector<std::string>{
                  "1 foto(s) com baixa qualidade; elas continuam no álbum.",
                  "2 foto(s) de origem ausente(s); o projeto foi mantido intacto."}));
}

TEST(Diagnostico, AlbumLongoAPartirDe21Paginas) {
    // The two lengths sit on either side of the limit: 20 pages give no warning, 21 give one. The
    // photograph list is empty, which shows that pages are counted from the plan alone.
    for (const int paginas : {20, 21}) {
        std::vector<std::vector<std::string>> grupos;
        for (int i = 0; i < paginas; ++i) grupos.push_back({"f" + std::to_string(i)});
        const DiagnosticSummary resumo = diagnostic_summary(estado_com_plano(plano_de(grupos)), {});
        EXPECT_EQ(resumo.distribution.at(1), paginas);
        const std::vector<std::string> esperado =
            paginas > 20 ? std::vector<std::string>{"Álbum muito longo; considere dividir a seleção em "
                                                    "volumes menores."}
                         : std::vector<std::string>{};
        EXPECT_EQ(resumo.warnings, esperado) << paginas;
    }
}
