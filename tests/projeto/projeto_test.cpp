/*
 * Holds the project's JSON form in place from both ends: a reference file must be written byte for
 * byte and read back into the same state, and altered copies of it must be upgraded, held to
 * limits or refused with an exact message. The state estado_pequeno mirrors that file, so the two
 * have to change together. Refusal tests alter the parsed reference, write it to a temporary
 * folder and load it from there. Saving tests compare bytes and folder contents afterwards, so
 * that a failed save shows neither a damaged file nor a leftover one.
 */
#include "orvela/projeto/projeto.hpp"
#include "orvela/projeto/projeto_interno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "orvela/base/texto/texto.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace fs = std::filesystem;
using namespace orvela;
using Json = nlohmann::ordered_json;

namespace {

// The paths contain accents, spaces and an ampersand, so the tests built on them also exercise
// non-ASCII text in the file.
const std::string A = "/sessões/Ana & Léo/IMG_0001.jpg";
const std::string B = "/sessões/Ana & Léo/IMG_0002.jpg";
const std::string C = "/sessões/Ana & Léo/IMG_0003.jpg";

// Binary mode matters because these tests compare whole files byte for byte.
std::string ler(const fs::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream bytes;
    bytes << arquivo.rdbuf();
    return bytes.str();
}

// The unnamed stream is flushed and closed at the end of the statement, so a load right after it
// sees the whole content.
void escrever(const fs::path& caminho, const std::string& bytes) {
    std::ofstream(caminho, std::ios::binary) << bytes;
}

const fs::path GOLDEN = teste::pasta_testes() / "projeto" / "fixtures" / "pequeno.tessela.json";

// The state that the golden file holds.
ProjectState estado_pequeno() {
    // These values are repeated in the reference file. Several differ from the defaults, which
    // lets the upgrade tests tell a value that was read from one that was filled in.
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = "/sessões/Ana & Léo";
    campos.saida = "/sessões/Ana & Léo/Ana & Léo - provas.pdf";
    campos.titulo = "Ana & Léo — Ensaio";
    campos.subtitulo = "12.06.2025";
    campos.paisagem = true;
    campos.girar_horizontais = false;
    campos.qualidade = NivelQualidade::alta;
    // The quotation marks have to be escaped in JSON, while the accents are written as they are.
    campos.estudio = "Ateliê \"Ária\"";
    campos.fundo_paginas = FundoPaginas::cinza;
    campos.sombra_fotos = true;
    campos.foto_capa_id = B;
    campos.capa_foco_x = 0.25;
    campos.capa_foco_y = 1.0;
    campos.capa_enquadramento = "manual";
    campos.semente = 7;
    // The configuration names one cover photograph and the plan below has two. Loading accepts
    // this, since the two lists are not required to be equal.
    campos.cover_ids = {C};
    return ProjectState{
        .config = ProjectConfig(campos),
        .plan = BookPlan{.seed = 7,
                         .mode = Modo::prova,
                         .cover_photo_ids = {C, A},
                         .pages = {{1, "single-full", {A}, PapelPagina::abertura},
                                   {2, "pair-portraits", {B, C}, PapelPagina::fechamento}}},
        .photo_paths = {A, B, C},
    };
}

// A richer state: previous plan, cache keys, a four-photo page.
ProjectState estado_completo() {
    ProjectState estado = estado_pequeno();
    const std::string D = "/sessões/Ana & Léo/IMG_0004.jpg";
    const std::string E = "/sessões/Ana & Léo/Ñandú ção.jpg";
    estado.photo_paths = {A, B, C, D, E};
    estado.cache_keys = {"miniatura:ã1", "b2"};
    // The fields are changed on a plain copy and then passed through the ProjectConfig constructor
    // again, which is where values are checked and held to their limits.
    ConfigCampos campos = estado.config;
    campos.modo = Modo::fotolivro;  // the plan's
    estado.config = ProjectConfig(campos);
    estado.plan = BookPlan{.seed = 8,
                           .mode = Modo::fotolivro,
                           .cover_photo_ids = {E},
                           .pages = {{1, "single-full", {A}, PapelPagina::abertura},
                                     {2, "quad-grid", {B, C, D, E}, PapelPagina::fechamento}}};
    // The previous plan has other photographs on its cover, a different page count and the middle
    // role sequencia, which the current plan lacks. A mix-up between the two plans in the file
    // would therefore show.
    estado.previous_plan = BookPlan{.seed = 7,
                                    .mode = Modo::fotolivro,
                                    .cover_photo_ids = {A, B},
                                    .pages = {{1, "pair-portraits", {A, B}, PapelPagina::abertura},
                                              {2, "pair-breathing", {C, D}, PapelPagina::sequencia},
                                              {3, "single-full", {E}, PapelPagina::fechamento}}};
    return estado;
}

// The golden file's JSON after `mudar`, as text.
std::string golden_alterado(const std::function<void(Json&)>& mudar) {
    Json dados = Json::parse(ler(GOLDEN));
    mudar(dados);
    // The JSON type keeps the keys in the order they were read, so the altered text differs from
    // the reference only where the change was made or where dump writes a value differently.
    return dados.dump(2);
}

// Returns the message of an invalid-project error. An Erro with another code also ends in
// "(carregou)", so a mismatch showing that text can mean a different kind of error as well as a
// successful load.
std::string mensagem_ao_carregar(const fs::path& caminho) {
    try {
        load_project(caminho.string());
    } catch (const Erro& e) {
        if (e.codigo() == CodigoErro::projeto_invalido) return e.what();
    }
    return "(carregou)";
}

}  // namespace

// ---- the text form ----

TEST(Projeto, TextoIgualAoArquivoDeReferencia) {
    // Byte equality fixes the order of the keys, the indentation and the form of the numbers
    // together. A new field in the configuration changes this text, and the reference file must
    // follow.
    EXPECT_EQ(texto_do_projeto(estado_pequeno()), ler(GOLDEN));
}

TEST(Projeto, ArquivoDeReferenciaCarregaNoMesmoEstado) {
    const ProjectState estado = load_project(GOLDEN.string());
    EXPECT_EQ(estado, estado_pequeno());
    EXPECT_FALSE(estado.previous_plan.has_value());
}

// Saves, loads and saves again. The second file must equal the first, so reading loses nothing
// that writing would show.
TEST(Projeto, IdaEVoltaComAcentosPlanoAnteriorEChavesDeCache) {
    teste::PastaTemporaria tmp;
    const fs::path arquivo = tmp / "álbum.tessela.json";
    const ProjectState estado = estado_completo();
    save_project(arquivo.string(), estado);
    const std::string primeiro = ler(arquivo);

    const ProjectState lido = load_project(arquivo.string());
    EXPECT_EQ(lido, estado);
    // Stops here if the plan is missing, because the next line dereferences the optional.
    ASSERT_TRUE(lido.previous_plan.has_value());
    EXPECT_EQ(*lido.previous_plan, *estado.previous_plan);

    save_project(arquivo.string(), lido);
    EXPECT_EQ(ler(arquivo), primeiro);
    EXPECT_NE(primeiro.find("/Ñandú ção.jpg\""), std::string::npos);  // not \u escapes
    EXPECT_EQ(primeiro.find("\\u"), std::string::npos);
    // The first and the last occurrence are the same, so the key is written a single time.
    EXPECT_EQ(primeiro.rfind("\"previous_plan\": {"), primeiro.find("\"previous_plan\": {"));
}

// A real number must still look like one in the file: 2.0 is not shortened to 2, and minus zero
// keeps its sign. Digits stop as soon as the text reads back to the same double, which for 0.1 +
// 0.2 takes 0.30000000000000004.
TEST(Projeto, ReaisSempreComFracaoOuExpoenteNaFormaMaisCurta) {
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {2.0, "2.0"},   {0.1 + 0.2, "0.30000000000000004"}, {1e-07, "1e-07"}, {1e+20, "1e+20"},
        {-0.0, "-0.0"}, {123456.789, "123456.789"},
    };
    for (const auto& caso : casos) {
        ProjectState estado = estado_pequeno();
        ConfigCampos campos = estado.config;
        // The watermark width serves here because the configuration does not limit it, so values
        // such as 1e+20 reach the writer unchanged.
        campos.marca_largura = caso.valor;
        estado.config = ProjectConfig(campos);
        // The comma and line break after the number are part of the search, so a longer number
        // that merely begins with the expected digits does not match.
        EXPECT_NE(
            texto_do_projeto(estado).find(std::string("\"marca_largura\": ") + caso.texto + ",\n"),
            std::string::npos)
            << caso.texto;
    }
}

// ---- configuration ----

TEST(ProjectConfig, ValidaEnquadraEConverte) {
    // The constructor refuses an opacity of 1.5 instead of lowering it to 1.0, and the framing
    // name must match exactly, capitals included.
    const struct {
        std::function<void(ConfigCampos&)> mudar;
        const char* mensagem;
    } invalidos[] = {
        {[](ConfigCampos& c) { c.marca_opacidade = std::numeric_limits<double>::infinity(); },
         "Opacidade da marca d'água inválida."},
        {[](ConfigCampos& c) { c.marca_opacidade = std::numeric_limits<double>::quiet_NaN(); },
         "Opacidade da marca d'água inválida."},
        {[](ConfigCampos& c) { c.marca_opacidade = 1.5; }, "Opacidade da marca d'água inválida."},
        {[](ConfigCampos& c) { c.capa_enquadramento = "Manual"; },
         "Enquadramento da capa inválido."},
    };
    for (const auto& caso : invalidos) {
        ConfigCampos campos = ProjectConfig::campos_padrao();
        caso.mudar(campos);
        try {
            // The braces are needed: with parentheses, this statement would declare a new variable
            // called campos instead of constructing a configuration from the existing one.
            ProjectConfig{campos};
            // Reached just when the constructor accepted the value.
            ADD_FAILURE() << caso.mensagem;
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
            EXPECT_STREQ(e.what(), caso.mensagem);
        }
    }

    ConfigCampos campos = ProjectConfig::campos_padrao();
    // Focus, zoom and bleed are held to their ranges instead of refused. NaN compares false with
    // everything, so it needs a rule of its own: it goes to the lower limit, 0.0 for the focus and
    // 1.0 for the zoom, while infinity goes to the upper one, 2.5.
    campos.capa_foco_x = -1;
    campos.capa_foco_y = std::numeric_limits<double>::quiet_NaN();
    campos.capa_zoom = std::numeric_limits<double>::infinity();
    const ProjectConfig enquadrada(campos);
    EXPECT_EQ(enquadrada.capa_foco_x, 0.0);
    EXPECT_EQ(enquadrada.capa_foco_y, 0.0);
    EXPECT_EQ(enquadrada.capa_zoom, 2.5);
    campos.capa_zoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ProjectConfig(campos).capa_zoom, 1.0);
    campos.sangria_mm = 9;
    EXPECT_EQ(ProjectConfig(campos).sangria_mm, 5.0);
    campos.sangria_mm = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ProjectConfig(campos).sangria_mm, 0.0);

    // Every field survives Config -> ProjectConfig -> Config.
    Config motor({.pasta = "/s",
                  .titulo = "Ateliê",
                  .marca_opacidade = 0.35,
                  .cor_fundo = "#000000",
                  .sangria_mm = 3,
                  .limite = 12,
                  .semente = -3,
                  .cover_ids = {"x", "y"}});
    // The values set above include a negative seed and a two-photo cover, and both must survive
    // the two conversions.
    EXPECT_EQ(ProjectConfig::from_motor_config(motor).to_motor_config(), motor);
    // The project's own default is #F6F0E8, so finding black here shows that the engine's value
    // was carried over and not replaced.
    EXPECT_EQ(ProjectConfig::from_motor_config(motor).cor_fundo, "#000000");
}

TEST(ProjectConfig, DadosNaOrdemDosCamposEDefaultsDoProjeto) {
    const Json dados = ProjectConfig(ProjectConfig::campos_padrao()).to_data();
    std::vector<std::string> chaves;
    for (const auto& [chave, valor] : dados.items()) chaves.push_back(chave);
    // Adding or removing a field has to be reflected here. The assertion also stops the test
    // before the fixed positions below are read from a list that is too short.
    ASSERT_EQ(chaves.size(), 41U);
    // These positions pin the order of the fields in the file. Moving a field would change the
    // text of saved projects even if its value stayed the same.
    EXPECT_EQ(chaves.front(), "pasta");
    EXPECT_EQ(chaves[15], "cor_fundo");
    EXPECT_EQ(chaves[35], "cover_ids");
    EXPECT_EQ(chaves[37], "medianiz_mm");
    EXPECT_EQ(chaves.back(), "pacote");
    EXPECT_EQ(dados["diagramacao"], "ajustada");

    // Missing keys take the project's defaults, except pasta, which has none and must be given. An
    // unknown key such as cor is refused instead of ignored.
    const ProjectConfig so_pasta = ProjectConfig::from_data(Json{{"pasta", "/s"}});
    EXPECT_EQ(so_pasta.cor_fundo, "#F6F0E8");
    EXPECT_EQ(so_pasta.estilo_capa, EstiloCapa::classica);
    EXPECT_ERRO(ProjectConfig::from_data(Json{{"titulo", "x"}}), CodigoErro::projeto_invalido);
    EXPECT_ERRO(ProjectConfig::from_data(Json{{"pasta", "/s"}, {"cor", "#fff"}}),
                CodigoErro::projeto_invalido);
}

// ---- reading and upgrading ----

TEST(Projeto, VersoesAntigasSaoAtualizadasSemSobrescreverChaves) {
    teste::PastaTemporaria tmp;
    const fs::path v1 = tmp / "v1.json";
    escrever(
        v1, golden_alterado([](Json& d) {
            // The version number alone does not make an old file. The keys that version 1 lacked
            // are taken out too, because the upgrade leaves existing keys as they are.
            d["schema_version"] = 1;
            for (const char* chave : {"estilo_capa", "foto_capa_id", "capa_foco_x", "capa_foco_y",
                                      "capa_zoom", "capa_enquadramento", "fundo_paginas",
                                      "sombra_fotos", "cor_fundo", "diagramacao", "medianiz_mm"})
                d["config"].erase(chave);
        }));
    const ProjectConfig c1 = load_project(v1.string()).config;
    // The upgrade fills in mosaico, not the default classica of a new project, so an old book
    // keeps its look.
    EXPECT_EQ(c1.estilo_capa, EstiloCapa::mosaico);
    EXPECT_EQ(c1.foto_capa_id, "");
    EXPECT_EQ(c1.capa_foco_x, 0.5);
    EXPECT_EQ(c1.capa_foco_y, 0.5);
    EXPECT_EQ(c1.capa_zoom, 1.0);
    EXPECT_EQ(c1.capa_enquadramento, "automatico");
    // The reference has grey pages with shadow. White without shadow can therefore come only from
    // the values filled in for the erased keys.
    EXPECT_EQ(c1.fundo_paginas, FundoPaginas::branco);
    EXPECT_FALSE(c1.sombra_fotos);
    EXPECT_EQ(c1.cor_fundo, "#F6F0E8");
    EXPECT_EQ(c1.diagramacao, ModoDiagramacao::catalogo);

    // An old file's own keys win: a version 3 "classica" stays, as do page settings
    // that a version 2 file happens to carry.
    const fs::path v3 = tmp / "v3.json";
    escrever(v3, golden_alterado([](Json& d) { d["schema_version"] = 3; }));
    EXPECT_EQ(load_project(v3.string()).config, estado_pequeno().config);
    const fs::path v2 = tmp / "v2.json";
    escrever(v2, golden_alterado([](Json& d) {
                 d["schema_version"] = 2;
                 // One key is removed and the others stay: the style is filled in, while the grey
                 // background and the manual framing survive.
                 d["config"].erase("estilo_capa");
             }));
    const ProjectConfig c2 = load_project(v2.string()).config;
    EXPECT_EQ(c2.estilo_capa, EstiloCapa::mosaico);
    EXPECT_EQ(c2.fundo_paginas, FundoPaginas::cinza);
    EXPECT_EQ(c2.capa_enquadramento, "manual");

    // Before version 6 every photograph went in, in the order of the names, and no
    // package was named; a version 5 file keeps meaning that.
    const fs::path sem_catalogo = tmp / "v5-sem-catalogo.json";
    escrever(sem_catalogo, golden_alterado([](Json& d) {
                 d["schema_version"] = 5;
                 for (const char* chave :
                      {"ordem", "avaliacao_minima", "pacote", "diagramacao", "medianiz_mm"})
                     d["config"].erase(chave);
             }));
    const ProjectConfig antigo5 = load_project(sem_catalogo.string()).config;
    EXPECT_EQ(antigo5.avaliacao_minima, AVALIACAO_REJEITADA);
    EXPECT_EQ(antigo5.ordem, OrdemFotos::nome);
    EXPECT_EQ(antigo5.pacote, 0);
    // The whole configuration is compared, so the upgrade may differ from the reference in these
    // two fields and in no other. The remaining erased keys come back with the values the
    // reference already had.
    ConfigCampos esperado = estado_pequeno().config;
    esperado.avaliacao_minima = AVALIACAO_REJEITADA;
    esperado.diagramacao = ModoDiagramacao::catalogo;
    EXPECT_EQ(antigo5, ProjectConfig(esperado));
    // out of range in a file: refused with its reason
    escrever(sem_catalogo, golden_alterado([](Json& d) { d["config"]["avaliacao_minima"] = 9; }));
    EXPECT_EQ(mensagem_ao_carregar(sem_catalogo),
              "Projeto inválido: a avaliação mínima deve ficar entre -1 e 5.");

    // The upgrade works on a copy.
    const Json antigo = Json::parse(ler(v1));
    const Json copia = antigo;
    // One call takes a version 1 document up to version 6, without a separate call per version.
    EXPECT_EQ(migrar_projeto(antigo)["schema_version"], 6);
    EXPECT_EQ(antigo, copia);

    // A version 5 project was drawn in the catalogue's slots and keeps them, so its
    // export does not change; a version 6 file says how its pages are laid out.
    const fs::path v5 = tmp / "v5.json";
    escrever(v5, golden_alterado([](Json& d) {
                 d["schema_version"] = 5;
                 d["config"].erase("diagramacao");
                 d["config"].erase("medianiz_mm");
             }));
    const ProjectConfig c5 = load_project(v5.string()).config;
    EXPECT_EQ(c5.diagramacao, ModoDiagramacao::catalogo);
    EXPECT_EQ(c5.medianiz_mm, MEDIANIZ_PADRAO_MM);
    const ProjectConfig c6 = load_project(GOLDEN.string()).config;
    EXPECT_EQ(c6.diagramacao, ModoDiagramacao::ajustada);
    ProjectState catalogo = estado_pequeno();
    ConfigCampos campos = catalogo.config;
    campos.diagramacao = ModoDiagramacao::catalogo;
    // A gutter of 6.5 lies inside the accepted range, so it must return exactly, next to a layout
    // mode that is not the default.
    campos.medianiz_mm = 6.5;
    catalogo.config = ProjectConfig(campos);
    escrever(tmp / "v6.json", texto_do_projeto(catalogo));
    EXPECT_EQ(load_project((tmp / "v6.json").string()), catalogo);
}

// A version 5 file is the A4 book as a screen PDF; version 6 keeps the format and
// the print settings it was saved with.
TEST(Projeto, Versao5ELidaComoOLivroA4ParaTelaEAVersao6GuardaOFormato) {
    // This fixture is a file of its own, not an altered copy of the reference, so it shows how a
    // complete version 5 document is read.
    const fs::path v5 = teste::pasta_testes() / "projeto" / "fixtures" / "versao5.tessela.json";
    ProjectState esperado = estado_pequeno();
    ConfigCampos do_catalogo = esperado.config;
    do_catalogo.diagramacao = ModoDiagramacao::catalogo;  // pages saved before fitted pages
    do_catalogo.avaliacao_minima = AVALIACAO_REJEITADA;   // and before the catalogue was read
    esperado.config = ProjectConfig(do_catalogo);
    EXPECT_EQ(load_project(v5.string()), esperado);

    teste::PastaTemporaria tmp;
    ProjectState estado = estado_pequeno();
    ConfigCampos campos = estado.config;
    // The lookup by name returns an optional, and the dereference relies on "21x29,7" being a
    // known format. The same name, decimal comma included, is what the file must contain.
    campos.formato = *formato_de_nome("21x29,7");
    campos.impressao = true;
    // The test creates no such profile, so neither saving nor loading may depend on the file being
    // there.
    campos.perfil_impressao = "/perfis/gráfica.icc";
    estado.config = ProjectConfig(campos);
    save_project((tmp / "v6.json").string(), estado);
    EXPECT_NE(ler(tmp / "v6.json").find("\"formato\": \"21x29,7\""), std::string::npos);
    EXPECT_EQ(load_project((tmp / "v6.json").string()), estado);

    // An unknown format name has a message of its own, not the general one for malformed metadata.
    escrever(tmp / "ruim.json", golden_alterado([](Json& d) { d["config"]["formato"] = "50x50"; }));
    EXPECT_EQ(mensagem_ao_carregar(tmp / "ruim.json"),
              "Projeto inválido: formato do livro inválido.");
}

TEST(Projeto, FocoEZoomForaDosLimitesSaoEnquadradosAoCarregar) {
    teste::PastaTemporaria tmp;
    // A whole number is accepted where a real is expected and then held to the range: 7 becomes
    // 2.5, and a focus of -1 becomes 0.0.
    escrever(tmp / "p.json", golden_alterado([](Json& d) {
                 d["config"]["capa_zoom"] = 7;  // a whole number where a real is usual
                 d["config"]["capa_foco_x"] = -1;
             }));
    const ProjectConfig c = load_project((tmp / "p.json").string()).config;
    EXPECT_EQ(c.capa_zoom, 2.5);
    EXPECT_EQ(c.capa_foco_x, 0.0);
    // The gutter is held between 0 and 20 millimetres on loading, so 25 becomes 20. This differs
    // from the bleed, which is refused when a file has it out of range.
    for (const auto& [gravada, lida] : {std::pair{25.0, 20.0}, std::pair{-1.0, 0.0}}) {
        escrever(tmp / "m.json",
                 golden_alterado([v = gravada](Json& d) { d["config"]["medianiz_mm"] = v; }));
        EXPECT_EQ(load_project((tmp / "m.json").string()).config.medianiz_mm, lida) << gravada;
    }
    // A layout name has no nearest valid value to fall back on, so an unknown one is refused.
    escrever(tmp / "d.json",
             golden_alterado([](Json& d) { d["config"]["diagramacao"] = "livre"; }));
    EXPECT_EQ(mensagem_ao_carregar(tmp / "d.json"), "Projeto inválido: metadados malformados.");
}

TEST(Projeto, ArquivosRecusadosComSuaMensagemENadaMuda) {
    // Several rows sit just past a limit or clash with the reference on purpose. A title of 1001
    // characters is one too many, and a slash with 4096 letters makes a path of 4097 bytes.
    // Photograph A is already on the reference cover, so adding it makes a duplicate. Template
    // quad-grid takes four photographs, while page 1 has one. Messages count pages from 1, so the
    // array index 1 is reported as page 2.
    const struct {
        const char* nome;
        // Receives the parsed reference and puts the fault into it, so the rest of the document
        // stays valid and the message can be traced to that change.
        std::function<void(Json&)> mudar;
        std::string mensagem;
    } casos[] = {
        {"versao 7", [](Json& d) { d["schema_version"] = 7; },
         "A versão do projeto 7 não é suportada."},
        {"versao texto", [](Json& d) { d["schema_version"] = "4"; },
         "A versão do projeto '4' não é suportada."},
        {"versao real", [](Json& d) { d["schema_version"] = 4.5; },
         "A versão do projeto 4.5 não é suportada."},
        {"versao booleana", [](Json& d) { d["schema_version"] = true; },
         "A versão do projeto true não é suportada."},
        {"sem versao", [](Json& d) { d.erase("schema_version"); },
         "A versão do projeto ausente não é suportada."},
        {"topo lista", [](Json& d) { d = Json::array({1}); },
         "Projeto inválido: conteúdo JSON esperado."},
        {"config numero", [](Json& d) { d["config"] = 5; },
         "Projeto inválido: metadados malformados."},
        {"config numero v1",
         [](Json& d) {
             // An old version goes through the upgrade before the configuration is read. The
             // upgrade has to cope with a number where it would add keys, and the result must be
             // the same message as for a current file.
             d["schema_version"] = 1;
             d["config"] = 5;
         },
         "Projeto inválido: metadados malformados."},
        {"chave cor", [](Json& d) { d["config"]["cor"] = "#fff"; },
         "Projeto inválido: metadados malformados."},
        {"sem pasta", [](Json& d) { d["config"].erase("pasta"); },
         "Projeto inválido: metadados malformados."},
        {"tipo errado", [](Json& d) { d["config"]["por_pagina"] = "4"; },
         "Projeto inválido: metadados malformados."},
        {"fundo invalido", [](Json& d) { d["config"]["fundo_paginas"] = "azul"; },
         "Projeto inválido: fundo das páginas inválido."},
        {"opacidade enorme", [](Json& d) { d["config"]["marca_opacidade"] = 1e300; },
         "Projeto inválido: a opacidade da marca d'água deve ficar entre 0 e 1."},
        {"opacidade negativa", [](Json& d) { d["config"]["marca_opacidade"] = -1.0; },
         "Projeto inválido: a opacidade da marca d'água deve ficar entre 0 e 1."},
        {"enquadramento", [](Json& d) { d["config"]["capa_enquadramento"] = "torto"; },
         "Projeto inválido: enquadramento da capa inválido."},
        // refused while parsing, before the tree holds a hostile count of values
        {"valores demais", [](Json& d) { d["cache_keys"] = Json::array_t(1'000'000, Json("")); },
         "Projeto inválido: o arquivo tem mais de 1000000 valores."},
        // texts that name no mode, style or role are refused where they enter
        {"modo desconhecido", [](Json& d) { d["config"]["modo"] = "album"; },
         "Projeto inválido: metadados malformados."},
        {"estilo desconhecido", [](Json& d) { d["config"]["estilo_capa"] = "losango"; },
         "Projeto inválido: metadados malformados."},
        {"modo do plano", [](Json& d) { d["plan"]["mode"] = "album"; },
         "Projeto inválido: plano malformado."},
        {"papel da pagina", [](Json& d) { d["plan"]["pages"][0]["role"] = "prologue"; },
         "Projeto inválido: plano malformado."},
        {"caminhos nao lista", [](Json& d) { d["photo_paths"] = "a"; },
         "Projeto inválido: metadados malformados."},
        {"plano numero", [](Json& d) { d["plan"] = 5; },
         "Projeto inválido: plano ausente ou malformado."},
        {"sem plano", [](Json& d) { d.erase("plan"); },
         "Projeto inválido: plano ausente ou malformado."},
        {"anterior lista", [](Json& d) { d["previous_plan"] = Json::array(); },
         "Projeto inválido: plano ausente ou malformado."},
        {"semente texto", [](Json& d) { d["plan"]["seed"] = "7"; },
         "Projeto inválido: plano malformado."},
        {"pagina sem template", [](Json& d) { d["plan"]["pages"][1].erase("template_id"); },
         "Projeto inválido: plano malformado."},
        {"paginas objeto", [](Json& d) { d["plan"]["pages"] = Json::object(); },
         "Projeto inválido: plano malformado."},
        {"capa estranha", [](Json& d) { d["plan"]["cover_photo_ids"].push_back("/outra.jpg"); },
         "Projeto inválido: a foto da capa não pertence ao projeto."},
        {"capa repetida", [](Json& d) { d["plan"]["cover_photo_ids"].push_back(A); },
         "Projeto inválido: a capa contém fotos duplicadas."},
        {"foto fora", [](Json& d) { d["plan"]["pages"][1]["photo_ids"][1] = "/fora.jpg"; },
         "Projeto inválido: a foto da página 2 não pertence ao projeto."},
        {"template inexistente",
         [](Json& d) { d["plan"]["pages"][1]["template_id"] = "pair-circles"; },
         "Projeto inválido: o template da página 2 não existe."},
        {"contagem", [](Json& d) { d["plan"]["pages"][0]["template_id"] = "quad-grid"; },
         "Projeto inválido: a página 1 tem quantidade de fotos incompatível com o template."},
        {"anterior invalido",
         [](Json& d) {
             // The current plan is copied before one path is broken, so the current plan itself
             // remains valid and the refusal must come from checking the previous one.
             d["previous_plan"] = d["plan"];
             d["previous_plan"]["pages"][0]["photo_ids"][0] = "/fora.jpg";
         },
         "Projeto inválido: a foto da página 1 não pertence ao projeto."},
        {"plano vazio",
         [](Json& d) {
             // Pages and cover are both emptied, since the refusal is for a plan that has neither.
             d["plan"]["pages"] = Json::array();
             d["plan"]["cover_photo_ids"] = Json::array();
         },
         "Projeto inválido: o plano não tem páginas nem capa."},
        // Texts are bounded: 1,000 characters for what is printed, 4,096 bytes for paths.
        {"titulo longo", [](Json& d) { d["config"]["titulo"] = std::string(1001, 'a'); },
         "Projeto inválido: o campo titulo passa de 1000 caracteres."},
        {"titulo enorme", [](Json& d) { d["config"]["titulo"] = std::string(100'000, 'a'); },
         "Projeto inválido: o campo titulo passa de 1000 caracteres."},
        // Values of the right type out of their range, named by their field.
        {"qualidade", [](Json& d) { d["config"]["qualidade"] = "ultra"; },
         "Projeto inválido: o campo qualidade não aceita 'ultra'. Use leve, normal ou alta."},
        {"sangria negativa", [](Json& d) { d["config"]["sangria_mm"] = -50; },
         "Projeto inválido: o campo sangria_mm deve ficar entre 0 e 5 milímetros."},
        {"sangria enorme", [](Json& d) { d["config"]["sangria_mm"] = 1e308; },
         "Projeto inválido: o campo sangria_mm deve ficar entre 0 e 5 milímetros."},
        {"por pagina", [](Json& d) { d["config"]["por_pagina"] = 0; },
         "Projeto inválido: o campo por_pagina deve ficar entre 1 e 48 fotos."},
        {"modos diferentes", [](Json& d) { d["config"]["modo"] = "fotolivro"; },
         "Projeto inválido: o plano está no modo prova e o campo modo da configuração diz "
         "fotolivro."},
        {"caminho longo", [](Json& d) { d["photo_paths"].push_back("/" + std::string(4096, 'a')); },
         "Projeto inválido: metadados malformados."},
        {"bytes marcados acima de U+00FF",
         [](Json& d) { d["config"]["pasta"] = std::string("\0/s/\u0101", 6); },
         "Projeto inválido: metadados malformados."},
        // A broken plan is reported before a broken configuration.
        {"plano antes da config",
         [](Json& d) {
             // Both parts are broken here so that the message reveals which is checked first.
             d["config"]["cor"] = 1;
             d["plan"]["mode"] = 3;
         },
         "Projeto inválido: plano malformado."},
    };
    teste::PastaTemporaria tmp;
    for (const auto& caso : casos) {
        // The case name is also the file name, so it must not contain characters that a path
        // cannot hold.
        const fs::path arquivo = tmp / (std::string(caso.nome) + ".json");
        const std::string conteudo = golden_alterado(caso.mudar);
        escrever(arquivo, conteudo);
        EXPECT_EQ(mensagem_ao_carregar(arquivo), caso.mensagem) << caso.nome;
        // A refused load must leave the file exactly as it was, which matters most for old
        // versions: the upgrade happens in memory and is not written back.
        EXPECT_EQ(ler(arquivo), conteudo) << caso.nome;
    }
}

TEST(Projeto, ArquivoDanificado) {
    teste::PastaTemporaria tmp;
    const std::string bom = ler(GOLDEN);

    const fs::path truncado = tmp / "truncado.json";
    // The text is cut just before a key inside the configuration, leaving its objects unclosed.
    escrever(truncado, bom.substr(0, bom.find("\"chamada\"")));
    EXPECT_EQ(mensagem_ao_carregar(truncado), "Projeto inválido: JSON não pôde ser lido.");
    const fs::path vazio = tmp / "vazio.json";
    // An empty file gets the same message as a truncated one.
    escrever(vazio, "");
    EXPECT_EQ(mensagem_ao_carregar(vazio), "Projeto inválido: JSON não pôde ser lido.");

    // Latin-1 "ã" inside a text, and a UTF-8-encoded surrogate: input errors that
    // are not schema errors.
    for (const std::string& ruim : {std::string("\xe3"), std::string("\xed\xa0\x80")}) {
        std::string bytes = bom;
        // The bad bytes take the place of the E in "Ensaio". A lone e3 opens a three-byte sequence
        // that the following n does not continue, and ed a0 80 encodes the surrogate U+D800, which
        // UTF-8 does not allow.
        bytes.replace(bytes.find("Ensaio"), 1, ruim);
        const fs::path arquivo = tmp / "latin1.json";
        escrever(arquivo, bytes);
        // The error is caught here and not through mensagem_ao_carregar, because that helper
        // returns the message of invalid-project errors alone and this one has another code.
        try {
            load_project(arquivo.string());
            ADD_FAILURE() << "carregou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido) << e.what();
            EXPECT_NE(std::string(e.what()).find("não é um texto UTF-8 válido"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ler(arquivo), bytes);
    }

    // A path that does not exist and a path that is a folder are both reported as unreadable
    // files, apart from errors in the content.
    EXPECT_ERRO(load_project((tmp / "nao-existe.json").string()), CodigoErro::arquivo_ilegivel);
    EXPECT_ERRO(load_project(tmp.caminho().string()), CodigoErro::arquivo_ilegivel);
}

TEST(Projeto, FotosMovidasCarregamEAparecemEmMissingPaths) {
    teste::PastaTemporaria tmp;
    std::vector<std::string> caminhos;
    for (const char* nome : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        // One byte is enough, since this test concerns whether the files exist and not what is in
        // them.
        escrever(tmp / nome, "x");
        caminhos.push_back((tmp / nome).string());
    }
    ProjectState estado = estado_pequeno();
    estado.photo_paths = caminhos;
    // The plan has to be replaced together with the paths: loading refuses a plan whose
    // photographs are not in photo_paths.
    estado.plan = BookPlan{.seed = 1,
                           .mode = Modo::prova,
                           .cover_photo_ids = {caminhos[0]},
                           .pages = {{1, "quad-grid", caminhos, PapelPagina::abertura}}};
    const fs::path arquivo = tmp / "p.tessela.json";
    save_project(arquivo.string(), estado);
    EXPECT_TRUE(load_project(arquivo.string()).missing_paths().empty());

    fs::create_directories(tmp / "movidas");
    // The last photograph is moved before the second one, so the order expected below cannot come
    // from the order of the moves.
    fs::rename(tmp / "d.jpg", tmp / "movidas" / "d.jpg");
    fs::rename(tmp / "b.jpg", tmp / "movidas" / "b.jpg");
    const ProjectState lido = load_project(arquivo.string());
    // Loading still succeeds with photographs missing. They are listed in the order of
    // photo_paths, and the subfolder they were moved to is not searched.
    EXPECT_EQ(lido.missing_paths(), (std::vector<std::string>{caminhos[1], caminhos[3]}));
}

// ---- saving ----

namespace {

// Directory iteration has no defined order, so the names are sorted before they are compared.
std::vector<std::string> nomes_na_pasta(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta))
        nomes.push_back(entrada.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

}  // namespace

TEST(Projeto, SalvarCriaPastasESubstituiOArquivo) {
    teste::PastaTemporaria tmp;
    const fs::path arquivo = tmp / "novas" / "pastas" / "p.tessela.json";
    // The larger state is saved first. The second save must leave exactly the reference bytes,
    // with no tail of the longer file behind them.
    save_project(arquivo.string(), estado_completo());
    save_project(arquivo.string(), estado_pequeno());
    EXPECT_EQ(ler(arquivo), ler(GOLDEN));
    // A single name in the folder shows that no temporary file was left after either save.
    EXPECT_EQ(nomes_na_pasta(arquivo.parent_path()), std::vector<std::string>{"p.tessela.json"});
}

TEST(Projeto, SalvamentoQueFalhaNaoTocaNoArquivoAnteriorNemDeixaTemporario) {
    teste::PastaTemporaria tmp;
    const fs::path arquivo = tmp / "p.tessela.json";
    save_project(arquivo.string(), estado_pequeno());
    const std::string anterior = ler(arquivo);

    // A watermark width without a JSON form: refused before anything is written.
    ProjectState sem_forma = estado_completo();
    ConfigCampos campos = sem_forma.config;
    // The constructor accepts an infinite width, but JSON has no way to write infinity, so the
    // refusal comes when the text is made.
    campos.marca_largura = std::numeric_limits<double>::infinity();
    sem_forma.config = ProjectConfig(campos);
    EXPECT_ERRO(save_project(arquivo.string(), sem_forma), CodigoErro::valor_invalido);
    // The earlier project must still be there byte for byte, since a failed save may not cost the
    // user the last good one.
    EXPECT_EQ(ler(arquivo), anterior);

    // A folder in the destination's place, no file name at all, a file where the
    // destination's folder should be: the publication rule refuses them before
    // anything is written.
    fs::create_directories(tmp / "pasta.tessela.json" / "dentro");
    EXPECT_ERRO(save_project((tmp / "pasta.tessela.json").string(), estado_pequeno()),
                CodigoErro::destino_recusado);
    EXPECT_TRUE(fs::is_directory(tmp / "pasta.tessela.json" / "dentro"));
    EXPECT_ERRO(save_project("", estado_pequeno()), CodigoErro::destino_recusado);
    EXPECT_ERRO(save_project(tmp.caminho().string() + "/", estado_pequeno()),
                CodigoErro::destino_recusado);
    // Here the existing project file stands where a folder is needed. It must not be removed to
    // make room, which the comparison that follows confirms.
    EXPECT_ERRO(save_project((tmp / "p.tessela.json" / "x.json").string(), estado_pequeno()),
                CodigoErro::destino_recusado);

    EXPECT_EQ(ler(arquivo), anterior);
    // The listing covers the whole temporary folder, so a temporary file left by one of the
    // refused saves would appear as an extra name.
    EXPECT_EQ(nomes_na_pasta(tmp.caminho()),
              (std::vector<std::string>{"p.tessela.json", "pasta.tessela.json"}));
}

// A file name copied from another system in Latin-1 ("Jo\xe3o.jpg") is no UTF-8:
// the project stores it so that reopening finds the very same bytes.
TEST(Projeto, CaminhosQueNaoSaoUtf8VoltamIguais) {
    teste::PastaTemporaria tmp;
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow it.
    // Written in one piece, the e of "es" would become part of the escape.
    const std::string pasta =
        "/sess\xf5"
        "es/Jo\xe3o";
    const std::string foto = pasta + "/Jo\xe3o 1.jpg";
    ProjectState estado = estado_pequeno();
    ConfigCampos campos = estado.config;
    campos.pasta = pasta;
    // The explicit length of 16 counts the zero byte and the 15 characters after it; without it
    // the text would end at the zero and be empty. A title that really begins with a zero byte
    // must come back unchanged as well.
    campos.titulo = std::string("\0comeca com nulo", 16);
    estado.config = ProjectConfig(campos);
    // The path is added to the project before the plan uses it on its cover and first page, or
    // loading would refuse the plan.
    estado.photo_paths.push_back(foto);
    estado.plan = BookPlan{.seed = 7,
                           .mode = Modo::prova,
                           .cover_photo_ids = {foto},
                           .pages = {{1, "single-full", {foto}, PapelPagina::abertura},
                                     {2, "pair-portraits", {B, C}, PapelPagina::fechamento}}};
    const fs::path arquivo = tmp / "p.tessela.json";
    save_project(arquivo.string(), estado);
    // The file itself has to be valid UTF-8 even though the paths are not, because loading refuses
    // one that is not. A result of npos means no invalid byte was found.
    EXPECT_EQ(primeiro_byte_invalido_utf8(ler(arquivo)), std::string::npos);
    const ProjectState lido = load_project(arquivo.string());
    EXPECT_EQ(lido.config, estado.config);
    EXPECT_EQ(lido.photo_paths, estado.photo_paths);
    EXPECT_EQ(lido.plan, estado.plan);
}

// Nesting is refused while parsing: 150,000 levels (a 300 KB file) once
// overflowed the stack in the upgrade's copy of the document.
TEST(Projeto, AninhamentoProfundoEhProjetoInvalido) {
    teste::PastaTemporaria tmp;
    const std::string fundo = std::string(150'000, '[') + std::string(150'000, ']');
    // Both versions are older than the current one and would go through the upgrade, so the
    // refusal has to come before that step.
    for (const int versao : {4, 3}) {
        const fs::path arquivo = tmp / ("fundo" + std::to_string(versao) + ".json");
        escrever(arquivo, "{\"schema_version\":" + std::to_string(versao) +
                              ",\"config\":{},\"x\":" + fundo + "}");
        EXPECT_EQ(mensagem_ao_carregar(arquivo), "Projeto inválido: JSON não pôde ser lido.")
            << versao;
    }
    // A modest depth in a key nobody reads is dropped unread.
    const fs::path raso = tmp / "raso.json";
    // Fifty levels are within what the parser accepts. An unknown key at the top of the document
    // is dropped, whereas one inside the configuration makes the project invalid.
    escrever(raso, golden_alterado([](Json& d) {
                 d["x"] = Json::parse(std::string(50, '[') + std::string(50, ']'));
             }));
    EXPECT_EQ(load_project(raso.string()).plan, estado_pequeno().plan);
}
