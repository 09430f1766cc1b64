// The photographer's marks and the client's choice in the project: their rules,
// where they start (the catalogue), and the file that keeps them (schema 6, older
// files and files without them read as they always did).
#include "orvela/projeto/marcas.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/projeto/projeto.hpp"
#include "orvela/projeto/projeto_interno.hpp"
#include "orvela/projeto/regeneracao.hpp"
#include "tests/apoio/apoio.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace orvela {
namespace {

// The three ids follow one another in name and in photo_paths, which makes "project order" below
// simply A, B, C.
const std::string A = "/sessão/IMG_0001.jpg";
const std::string B = "/sessão/IMG_0002.jpg";
const std::string C = "/sessão/IMG_0003.jpg";

// Reads in binary mode, so the text searched is exactly what was written.
std::string ler(const fs::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream bytes;
    bytes << arquivo.rdbuf();
    return bytes.str();
}

// A state with no marks, no client's choice and no previous plan, so whatever appears in those
// fields later was put there by the test.
ProjectState estado() {
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = "/sessão";
    return ProjectState{
        .config = ProjectConfig(campos),
        .plan = BookPlan{.seed = 7,
                         .mode = Modo::prova,
                         .cover_photo_ids = {A},
                         .pages = {{1, "single-full", {A}, PapelPagina::abertura},
                                   {2, "pair-portraits", {B, C}, PapelPagina::fechamento}}},
        .photo_paths = {A, B, C},
    };
}

// Returns the message of the refusal, or "aceita" when nothing is thrown, so that both outcomes
// can be compared as text.
std::string recusa(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    }
    return "aceita";
}

// Follows one map of marks through a chain of edits. A flag or label given again is a toggle,
// while stars are set to the number asked for.
TEST(Marcas, BandeiraERotuloAlternamEstrelasSaoDadas) {
    MarcasDasFotos m = marcar({}, {A, B}, Bandeira::escolhida);
    EXPECT_EQ(m.at(A).bandeira, Bandeira::escolhida);
    EXPECT_EQ(m.at(B).bandeira, Bandeira::escolhida);
    // the same key again over photographs that all have it takes it off
    m = marcar(m, {A, B}, Bandeira::escolhida);
    // Once its last mark is gone a photograph leaves the map, instead of staying with an empty
    // entry. The file relies on this to have no marks key when nothing is marked.
    EXPECT_TRUE(m.empty());
    // over a mixed selection it is given to all
    m = marcar(marcar({}, {A}, RotuloCor::vermelho), {A, B}, RotuloCor::vermelho);
    // A already had the red label and B did not. The toggle takes a label off just when the whole
    // selection has it, so here B gains it and A keeps it.
    EXPECT_EQ(m.at(B).rotulo, RotuloCor::vermelho);
    m = marcar(m, {A}, Bandeira::rejeitada);
    m = marcar(m, {A}, Estrelas{3});
    // Flag, stars and label are independent: giving one leaves the other two as they were.
    EXPECT_EQ(m.at(A), (MarcasFoto{Bandeira::rejeitada, 3, RotuloCor::vermelho}));
    m = marcar(m, {A}, Estrelas{0});
    // Zero stars clears the rating, yet the entry stays because A still has a flag and a label.
    // The call to at would throw if it had been removed.
    EXPECT_EQ(m.at(A).estrelas, 0);
    // Six stars are refused, not held to five.
    EXPECT_EQ(recusa([&] { marcar(m, {A}, Estrelas{6}); }), "Use de 0 a 5 estrelas.");

    // As a project edit: only photographs of the project; everything else stays.
    const ProjectState antes = estado();
    const ProjectState marcado = marcar_fotos(antes, {B}, Estrelas{5});
    EXPECT_EQ(marcado.marcas.at(B).estrelas, 5);
    EXPECT_EQ(marcado.plan, antes.plan);
    EXPECT_EQ(marcado.config, antes.config);
    // An empty selection and an id from elsewhere get the same refusal.
    for (const std::vector<std::string>& ids :
         {std::vector<std::string>{}, std::vector<std::string>{"/outra/IMG_9.jpg"}})
        EXPECT_EQ(recusa([&] { marcar_fotos(antes, ids, Bandeira::escolhida); }),
                  "A fotografia escolhida não pertence a este projeto.");
}

TEST(Marcas, ComecamPeloCatalogo) {
    struct Caso {
        int avaliacao;
        bool escolhida;
        std::string rotulo;
        MarcasFoto marcas;
    };
    // A rating of -1 means rejected: it gives the rejected flag and no stars, and wins over
    // escolhida being true. Colour names are understood in English and Portuguese with differing
    // capitals, as in "Red", "green" and "Azul", and an unknown name leaves the label unset
    // without an error.
    for (const Caso& c : {
             Caso{0, false, "", {}},
             Caso{-1, true, "Red", {Bandeira::rejeitada, 0, RotuloCor::vermelho}},
             Caso{4, true, "green", {Bandeira::escolhida, 4, RotuloCor::verde}},
             Caso{2, false, "Azul", {Bandeira::nenhuma, 2, RotuloCor::azul}},
             Caso{0, false, "Rosa choque", {}},  // a label no catalogue of ours has
         }) {
        const PhotoInfo foto{
            .id = A, .avaliacao = c.avaliacao, .rotulo_cor = c.rotulo, .escolhida = c.escolhida};
        EXPECT_EQ(marcas_do_catalogo(foto), c.marcas) << c.rotulo;
    }
    // A photograph the project knows keeps its marks; a new one takes its catalogue's.
    ProjectState comeco = marcar_fotos(estado(), {A}, Estrelas{1});
    const std::vector<PhotoInfo> medidas{PhotoInfo{.id = A, .avaliacao = 5},
                                         PhotoInfo{.id = B, .avaliacao = 2}};
    // The last argument lists the photographs already known. A is in it and keeps its 1 star
    // although the catalogue now says 5; B is not, so it takes the catalogue's 2.
    const ProjectState depois = com_marcas_do_catalogo(comeco, medidas, {A});
    EXPECT_EQ(depois.marcas.at(A).estrelas, 1);
    EXPECT_EQ(depois.marcas.at(B).estrelas, 2);
}

// Takes marks and choices through the file, a regeneration with its undo, the upgrade from version
// 5, and the refusals on reading.
TEST(Marcas, GuardadasNoProjetoVersao6ESoQuandoHa) {
    teste::PastaTemporaria tmp;
    // Without marks or a choice the file is what it always was: no key of theirs.
    const ProjectState sem = estado();
    EXPECT_EQ(texto_do_projeto(sem).find("marcas"), std::string::npos);
    EXPECT_EQ(texto_do_projeto(sem).find("escolhas_do_cliente"), std::string::npos);

    ProjectState com = marcar_fotos(sem, {A}, Bandeira::escolhida);
    com = marcar_fotos(com, {B}, Estrelas{4});
    com = marcar_fotos(com, {B}, RotuloCor::roxo);
    // The client's list arrives as C, A and an unknown path. The edit drops the unknown one
    // without an error and puts the others in the project's order.
    com = definir_escolhidas_do_cliente(com, {C, A, "/fora.jpg"});
    EXPECT_EQ(com.escolhidas_do_cliente, (std::vector<std::string>{A, C}));  // project order
    const fs::path arquivo = tmp / "com.tessela.json";
    save_project(arquivo.string(), com);
    EXPECT_NE(ler(arquivo).find("\"estrelas\": 4"), std::string::npos);
    EXPECT_NE(ler(arquivo).find("\"rotulo\": \"roxo\""), std::string::npos);
    EXPECT_EQ(load_project(arquivo.string()), com);

    // A regeneration and its undo keep them.
    const ProjectState regenerado = regenerate(com, {PhotoInfo{.id = A, .width = 3, .height = 2},
                                                     PhotoInfo{.id = B, .width = 2, .height = 3},
                                                     PhotoInfo{.id = C, .width = 2, .height = 3}});
    EXPECT_EQ(regenerado.marcas, com.marcas);
    // Undo brings back the earlier plan, but the client's choice belongs to the project and not to
    // a plan, so it must be the same afterwards.
    EXPECT_EQ(undo_regeneration(regenerado).escolhidas_do_cliente, com.escolhidas_do_cliente);

    // A version 5 file has neither.
    Json v5 = Json::parse(texto_do_projeto(sem));
    // The state without marks has none of the new keys, so changing the version number is enough
    // to make an older document of it here.
    v5["schema_version"] = 5;
    const ProjectState lido = estado_dos_dados(migrar_projeto(v5));
    EXPECT_TRUE(lido.marcas.empty());
    EXPECT_TRUE(lido.escolhidas_do_cliente.empty());

    // Marks no project holds are refused, named.
    const Json base = Json::parse(texto_do_projeto(com));
    struct Caso {
        std::function<void(Json&)> mudar;
        std::string mensagem;
    };
    // The first four cases break the form of the marks: seven stars, an unknown label, an unknown
    // key, and a list where an object belongs. The last two are well formed but name a photograph
    // outside the project, and each has its own message.
    for (const Caso& c : {
             Caso{[](Json& d) { d["marcas"][B]["estrelas"] = 7; },
                  "Projeto inválido: marcas malformadas."},
             Caso{[](Json& d) { d["marcas"][B]["rotulo"] = "rosa"; },
                  "Projeto inválido: marcas malformadas."},
             Caso{[](Json& d) { d["marcas"][B]["cor"] = "verde"; },
                  "Projeto inválido: marcas malformadas."},
             Caso{[](Json& d) { d["marcas"] = Json::array(); },
                  "Projeto inválido: marcas malformadas."},
             Caso{[](Json& d) { d["marcas"]["/fora.jpg"]["estrelas"] = 1; },
                  "Projeto inválido: uma foto marcada não pertence ao projeto."},
             Caso{[](Json& d) { d["escolhas_do_cliente"].push_back("/fora.jpg"); },
                  "Projeto inválido: uma foto escolhida pelo cliente não pertence ao projeto."},
         }) {
        // Each case changes its own copy, so one fault does not carry over into the next.
        Json dados = base;
        c.mudar(dados);
        // The text goes straight to the reader without a file on disk.
        EXPECT_EQ(recusa([&] { ler_projeto(dados.dump(2), "p.json"); }), c.mensagem);
    }
}

}  // namespace
}  // namespace orvela
