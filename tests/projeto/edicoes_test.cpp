// The project edits that compose no new plan, as pure operations on a state.
#include "orvela/projeto/edicoes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "orvela/base/sistema/erros.hpp"

using namespace orvela;

namespace {

// Three photographs on two pages, a fourth out of the book, a previous plan and a
// cache key: what every edit must carry along.
ProjectState estado() {
    // Starting from the project defaults, this sets just the folder and the mode, so a test that
    // compares an edited field with the base compares it with a default.
    ConfigCampos campos = ProjectConfig::campos_padrao();
    campos.pasta = "/s";
    campos.modo = Modo::prova;
    const BookPlan plano{
        .seed = 7,
        .mode = Modo::prova,
        .cover_photo_ids = {"/s/a.jpg", "/s/b.jpg"},
        .pages = {{1, "single-full", {"/s/a.jpg"}, PapelPagina::abertura},
                  {2, "duo-h", {"/s/b.jpg", "/s/c.jpg"}, PapelPagina::fechamento}}};
    // The previous plan differs from the current one by its seed alone, 6 against 7. That is
    // enough to tell the two apart when a test checks which one an edit kept.
    BookPlan anterior = plano;
    anterior.seed = 6;
    return ProjectState{.config = ProjectConfig(campos),
                        .plan = plano,
                        .photo_paths = {"/s/a.jpg", "/s/b.jpg", "/s/c.jpg", "/s/d.jpg"},
                        .cache_keys = {"chave"},
                        .previous_plan = anterior};
}

// Runs an edit and turns its outcome into text: the message of the Erro it throws, or "aceita"
// when it returns. A refusal that stops happening therefore shows up as a mismatch between two
// readable strings. Exceptions of other types are not caught here and fail the test through gtest.
std::string recusa(const std::function<void()>& edicao) {
    try {
        edicao();
    } catch (const Erro& e) {
        // A refused edit must carry the code for an invalid value. The check does not stop the
        // helper, so the message is still returned and compared as well.
        EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
        return e.what();
    }
    return "aceita";
}

}  // namespace

// Runs a table of edits over one shared base. Three cases pass a value beyond the limit and expect
// it to be held there instead of refused: opacity 1.7 becomes 1.0, a bleed of 9.0 becomes
// SANGRIA_MAXIMA_MM, and 500 photographs per page become FOTOS_POR_PAGINA_MAXIMO.
TEST(EdicoesDoProjeto, CadaUmaMudaSoOSeuCampoEGuardaFotosChavesEODesfazer) {
    const ProjectState base = estado();
    const struct {
        const char* nome;
        std::function<ProjectState(const ProjectState&)> editar;
        // Tells whether the edit's own field has the expected value. The comparisons in the loop
        // then cover the rest of the state, so a new edit needs just one row here.
        std::function<bool(const ConfigCampos&)> mudou;
    } casos[] = {
        {"estilo", [](auto& e) { return definir_estilo_capa(e, EstiloCapa::curvas_editoriais); },
         [](auto& c) { return c.estilo_capa == EstiloCapa::curvas_editoriais; }},
        {"aparencia", [](auto& e) { return definir_aparencia(e, FundoPaginas::preto, true); },
         [](auto& c) { return c.fundo_paginas == FundoPaginas::preto && c.sombra_fotos; }},
        {"qualidade", [](auto& e) { return definir_qualidade(e, NivelQualidade::alta); },
         [](auto& c) { return c.qualidade == NivelQualidade::alta; }},
        {"opacidade", [](auto& e) { return definir_opacidade_marca(e, 1.7); },
         [](auto& c) { return c.marca_opacidade == 1.0; }},
        {"sangria", [](auto& e) { return definir_sangria(e, 9.0); },
         [](auto& c) { return c.sangria_mm == SANGRIA_MAXIMA_MM; }},
        {"subpastas", [](auto& e) { return incluir_subpastas(e, true); },
         [](auto& c) { return c.recursivo; }},
        {"por pagina", [](auto& e) { return definir_fotos_por_pagina(e, 500); },
         [](auto& c) { return c.por_pagina == FOTOS_POR_PAGINA_MAXIMO; }},
        {"saida", [](auto& e) { return definir_saida(e, "/s/livro.pdf"); },
         [](auto& c) { return c.saida == "/s/livro.pdf"; }},
    };
    for (const auto& caso : casos) {
        const ProjectState novo = caso.editar(base);
        EXPECT_TRUE(caso.mudou(novo.config)) << caso.nome;
        // Guards the table itself: if a row asked for the value the base already has, mudou would
        // pass even for an edit that does nothing.
        EXPECT_NE(novo.config, base.config) << caso.nome;
        EXPECT_EQ(novo.plan, base.plan) << caso.nome;
        EXPECT_EQ(novo.previous_plan, base.previous_plan) << caso.nome;
        EXPECT_EQ(novo.photo_paths, base.photo_paths) << caso.nome;
        EXPECT_EQ(novo.cache_keys, base.cache_keys) << caso.nome;
        // the same edit again changes nothing
        EXPECT_EQ(caso.editar(novo), novo) << caso.nome;
    }
    // A white background without shadow is what the defaults hold, so asking for it gives back an
    // equal state.
    EXPECT_EQ(definir_aparencia(base, FundoPaginas::branco, false), base);
    // The bleed is first raised to 3.0 so that the second edit has something to change. The
    // negative value is then held to the lower limit, which is the base's own bleed, and the state
    // equals the base again.
    EXPECT_EQ(definir_sangria(definir_sangria(base, 3.0), -2.0), base);
}

// The mode is stored in the configuration and in both plans, and the edit must move them together.
// Otherwise an undo would bring back a plan whose mode disagrees with the configuration.
TEST(EdicoesDoProjeto, ModoLevaMarcaECodigosERetomaOsDoisPlanos) {
    const ProjectState livro = definir_modo(estado(), Modo::fotolivro);
    EXPECT_EQ(livro.config.modo, Modo::fotolivro);
    EXPECT_FALSE(livro.config.marca_dagua);
    EXPECT_FALSE(livro.config.mostrar_codigos);
    EXPECT_EQ(livro.plan.mode, Modo::fotolivro);
    EXPECT_EQ(livro.previous_plan->mode, Modo::fotolivro);
    // Changing the mode composes nothing: the pages stay as they were, and the previous plan keeps
    // its seed of 6.
    EXPECT_EQ(livro.plan.pages, estado().plan.pages);
    EXPECT_EQ(livro.previous_plan->seed, 6);
    // Going back to prova restores the whole state, so the watermark and the codes are switched on
    // again along with the mode.
    EXPECT_EQ(definir_modo(livro, Modo::prova), estado());
    // a folder's configuration before it has a project follows the same rule
    const ConfigCampos pasta = definir_modo(ConfigCampos{.pasta = "/s"}, Modo::fotolivro);
    EXPECT_FALSE(pasta.marca_dagua || pasta.mostrar_codigos);
}

// An optional text that is left out keeps its old value, while an empty one that is given clears
// it. The two must stay distinct, or saving the identity alone would wipe the cover texts.
TEST(EdicoesDoProjeto, IdentidadeAparadaETextosDaCapaSoQuandoDados) {
    const ProjectState base = estado();
    const ProjectState novo = definir_identidade(
        base, {.titulo = "  Ana & Léo ", .estudio = "Estúdio\t", .site = "", .logo = " "});
    // Trimming takes the blanks at both ends and leaves those inside, and a logo made of a single
    // blank ends up empty.
    EXPECT_EQ(novo.config.titulo, "Ana & Léo");
    EXPECT_EQ(novo.config.estudio, "Estúdio");
    EXPECT_EQ(novo.config.logo, "");
    EXPECT_EQ(novo.config.chamada, base.config.chamada);  // not given: kept
    EXPECT_EQ(novo.config.nota_capa, base.config.nota_capa);
    const ProjectState com_textos =
        definir_identidade(novo, {.titulo = "Ana & Léo", .chamada = " Marque ", .nota = ""});
    EXPECT_EQ(com_textos.config.chamada, "Marque");
    EXPECT_EQ(com_textos.config.nota_capa, "");
    EXPECT_EQ(com_textos.config.estudio, "");  // the four are the whole identity
}

// Cover positions count from zero: with the cover {a, b}, putting c at position 1 gives {a, c}.
TEST(EdicoesDoProjeto, FotoDaCapaTrocaSoASuaPosicaoEVaiParaAConfiguracao) {
    const ProjectState novo = trocar_foto_da_capa(estado(), 1, "/s/c.jpg");
    EXPECT_EQ(novo.plan.cover_photo_ids, (std::vector<std::string>{"/s/a.jpg", "/s/c.jpg"}));
    EXPECT_EQ(novo.config.cover_ids, novo.plan.cover_photo_ids);  // a regeneration keeps it
    EXPECT_EQ(novo.plan.pages, estado().plan.pages);
    // With two cover photographs the valid positions are 0 and 1, so 2 and -1 fall just outside.
    // The d photograph is among the project's paths but on no page, and b already stands at
    // position 1, so it cannot be put at 0 too.
    const struct {
        int posicao;
        const char* foto;
        const char* mensagem;
    } recusas[] = {
        {2, "/s/c.jpg", "Posição de capa inválida."},
        {-1, "/s/c.jpg", "Posição de capa inválida."},
        {0, "/s/d.jpg", "A fotografia escolhida não pertence a este projeto."},  // on no page
        {0, "/s/b.jpg", "Essa fotografia já está na capa."},
    };
    for (const auto& r : recusas)
        EXPECT_EQ(recusa([&] { trocar_foto_da_capa(estado(), r.posicao, r.foto); }), r.mensagem)
            << r.posicao << " " << r.foto;
    // itself: the plan stays, and the cover is now the photographer's own choice
    const ProjectState mesma = trocar_foto_da_capa(estado(), 0, "/s/a.jpg");
    EXPECT_EQ(mesma.plan, estado().plan);
    EXPECT_EQ(mesma.config.cover_ids, estado().plan.cover_photo_ids);
}

// The crop 2.0, -1.0, 7.0 is held to 1.0, 0.0 and 2.5. Choosing another photograph then discards
// it and returns to the centre, no zoom and automatic framing, since a crop made for one picture
// means nothing on the next.
TEST(EdicoesDoProjeto, CapaClassicaFotoRecomecaORecorteQueSeAjustaEmSeguida) {
    const ProjectState recortado =
        definir_recorte_classico(estado(), ClassicCrop{2.0, -1.0, 7.0, "manual"}, "/s/b.jpg");
    EXPECT_EQ(recortado.config.foto_capa_id, "/s/b.jpg");
    EXPECT_EQ(recortado.config.capa_foco_x, 1.0);  // held to the configuration's ranges
    EXPECT_EQ(recortado.config.capa_foco_y, 0.0);
    EXPECT_EQ(recortado.config.capa_zoom, 2.5);
    EXPECT_EQ(recortado.config.capa_enquadramento, "manual");
    // without a photograph, the crop is of the one chosen before
    EXPECT_EQ(definir_recorte_classico(recortado, ClassicCrop{0.3, 0.4, 1.2, "manual"})
                  .config.foto_capa_id,
              "/s/b.jpg");

    // a photograph out of the book still belongs to the project
    const ProjectState escolhida = escolher_foto_classica(recortado, "/s/d.jpg");
    EXPECT_EQ(escolhida.config.foto_capa_id, "/s/d.jpg");
    EXPECT_EQ(escolhida.config.capa_foco_x, 0.5);
    EXPECT_EQ(escolhida.config.capa_foco_y, 0.5);
    EXPECT_EQ(escolhida.config.capa_zoom, 1.0);
    EXPECT_EQ(escolhida.config.capa_enquadramento, "automatico");

    EXPECT_EQ(recusa([] { escolher_foto_classica(estado(), "/outra/x.jpg"); }),
              "A fotografia escolhida não pertence a este projeto.");
    // The numbers here are in range, so the refusal comes from the framing name alone. It is
    // compared exactly, and a capital letter is enough to make it unknown.
    EXPECT_EQ(recusa([] {
                  definir_recorte_classico(estado(), ClassicCrop{0.5, 0.5, 1.0, "Manual"});
              }),
              "Enquadramento da capa inválido.");
    EXPECT_EQ(recusa([] {
                  definir_recorte_classico(estado(), ClassicCrop{}, std::string("/outra/x.jpg"));
              }),
              "A fotografia exibida não pertence a este projeto.");
}

// NaN and infinity are refused with a message, unlike finite values out of range, which are held
// to the nearest limit. The last line shows that other rule: 0 photographs per page becomes 1.
TEST(EdicoesDoProjeto, NumerosQueNaoSaoNumerosRecusados) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(recusa([&] { definir_opacidade_marca(estado(), nan); }),
              "Opacidade da marca d'água inválida.");
    EXPECT_EQ(recusa([&] { definir_sangria(estado(), inf); }), "Sangria inválida.");
    EXPECT_EQ(definir_fotos_por_pagina(estado(), 0).config.por_pagina, 1);
}
