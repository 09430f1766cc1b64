#include "orvela/projeto/config.hpp"
#include "orvela/projeto/config_interno.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace fs = std::filesystem;
using namespace orvela;

namespace {

Config na_pasta(const std::string& pasta) { return Config({.pasta = pasta}); }

}  // namespace

TEST(Config, CamposPadrao) {
    const Config c = na_pasta("x");
    EXPECT_EQ(c.por_pagina, 4);
    EXPECT_EQ(c.qualidade, NivelQualidade::normal);
    EXPECT_DOUBLE_EQ(c.marca_opacidade, 0.2);
    EXPECT_DOUBLE_EQ(c.marca_largura, 0.62);
    EXPECT_EQ(c.cor_fundo, "#16161A");
    EXPECT_EQ(c.fundo_paginas, FundoPaginas::branco);
    EXPECT_EQ(c.estilo_capa, EstiloCapa::classica);
    EXPECT_EQ(c.capa_enquadramento, "automatico");
    EXPECT_EQ(c.chamada, "Escolha suas favoritas");
    EXPECT_EQ(c.modo, Modo::prova);
    EXPECT_TRUE(c.capa_mosaico && c.marca_dagua && c.mostrar_codigos && c.girar_horizontais);
    EXPECT_FALSE(c.paisagem || c.sombra_fotos || c.recursivo);
    EXPECT_TRUE(c.cover_ids.empty());
    EXPECT_EQ(c.formato, FORMATO_A4_PAISAGEM);  // the proof stays A4 landscape
    EXPECT_FALSE(c.impressao);
    EXPECT_TRUE(c.perfil_impressao.empty());
}

TEST(Config, FormatoForaDosLimitesRecusadoNaConstrucao) {
    EXPECT_EQ(Config({.pasta = "x", .formato = {300, 300}}).formato, (FormatoLivro{300, 300}));
    EXPECT_ERRO(Config({.pasta = "x", .formato = {500, 300}}), CodigoErro::valor_invalido);
    EXPECT_ERRO(Config({.pasta = "x", .formato = {0, 0}}), CodigoErro::valor_invalido);
}

TEST(Config, BarrasFinaisNaoMudamPastaTituloNemSaida) {
    teste::PastaTemporaria tmp;
    // This folder is not created here; completion works on the path without needing it to exist.
    const fs::path sessao = tmp / "Casamento Ana";
    const Config base = na_pasta(sessao.string()).com_padroes();
    EXPECT_EQ(base.pasta, sessao.string());
    EXPECT_EQ(base.titulo, "Casamento Ana");
    EXPECT_EQ(base.saida, (sessao / "Casamento Ana - provas.pdf").string());
    // Backslashes count as trailing separators too, also mixed with slashes. If one survived, the
    // last path component would change, and with it both the title and the output name.
    for (const std::string sufixo : {"/", "//", "\\", "/\\/"}) {
        SCOPED_TRACE(sufixo);
        const Config c = na_pasta(sessao.string() + sufixo).com_padroes();
        EXPECT_EQ(c.pasta, base.pasta);
        EXPECT_EQ(c.titulo, base.titulo);
        EXPECT_EQ(c.saida, base.saida);
    }
}

TEST(Config, PastaRelativaFicaAbsolutaERaizNaoViraPastaAtual) {
    const Config relativa = na_pasta("sessao/").com_padroes();
    EXPECT_EQ(relativa.pasta, (fs::current_path() / "sessao").string());
    // Stripping every slash would leave an empty path, which would then turn into the current
    // folder. One slash is kept, and since the root has no last component the title is the slash
    // itself.
    const Config raiz = na_pasta("///").com_padroes();
    EXPECT_EQ(raiz.pasta, "/");
    EXPECT_EQ(raiz.titulo, "/");
}

TEST(Config, TituloSubtituloESaidaAparados) {
    // A title of blanks counts as missing and takes the folder's name, while a real title just
    // loses its outer spaces.
    const std::vector<std::pair<std::string, std::string>> casos{
        {"", "ensaio"}, {"   \t", "ensaio"}, {"  Noivos  ", "Noivos"}};
    for (const auto& [titulo, esperado] : casos) {
        Config c = na_pasta("/tmp/ensaio");
        c.titulo = titulo;
        EXPECT_EQ(c.com_padroes().titulo, esperado) << "'" << titulo << "'";
    }
    Config c = na_pasta("/tmp/ensaio");
    c.subtitulo = "  05.03.2025 ";
    c.saida = " /tmp/x.pdf ";
    EXPECT_EQ(c.com_padroes().subtitulo, "05.03.2025");
    EXPECT_EQ(c.com_padroes().saida, "/tmp/x.pdf");
}

TEST(Config, DataDeHojeNoFormatoDiaMesAno) {
    const Config c = na_pasta("/tmp/ensaio").com_padroes();
    // The pattern fixes the shape independently of data_de_hoje; comparing with that function
    // alone would accept whatever format it returned.
    EXPECT_TRUE(std::regex_match(c.subtitulo, std::regex(R"(\d{2}\.\d{2}\.\d{4})"))) << c.subtitulo;
    EXPECT_EQ(c.subtitulo, data_de_hoje());
}

TEST(Config, CompletarEIdempotenteENaoMudaOOriginal) {
    Config original = na_pasta("/tmp/ensaio/");
    original.cover_ids = {"a", "b"};
    const Config copia = original;
    const Config uma = original.com_padroes();
    EXPECT_EQ(original, copia);
    // A second pass must find nothing left to fill or trim, so code may complete a configuration
    // again without knowing whether that was done before.
    EXPECT_EQ(uma.com_padroes(), uma);
    EXPECT_EQ(uma.cover_ids, copia.cover_ids);
}

TEST(Config, ValoresTipadosTemUmNomeDeTextoCadaEOTextoExato) {
    // The stored texts, in order; each reads back to its own value and nothing else.
    const std::vector<std::string> modos{"prova", "fotolivro"};
    for (std::size_t i = 0; i < MODOS.size(); ++i) {
        EXPECT_EQ(nome(MODOS[i]), modos[i]);
        EXPECT_EQ(modo_de_nome(modos[i]), MODOS[i]);
    }
    const std::vector<std::string> estilos{"classica", "mosaico", "curvas_editoriais"};
    for (std::size_t i = 0; i < COVER_STYLES.size(); ++i) {
        EXPECT_EQ(nome(COVER_STYLES[i]), estilos[i]);
        EXPECT_EQ(estilo_de_nome(estilos[i]), COVER_STYLES[i]);
    }
    const std::vector<std::string> papeis{"opening", "sequence", "narrative",
                                          "pause",   "ending",   "cover"};
    for (std::size_t i = 0; i < PAPEIS_DE_PAGINA.size(); ++i) {
        EXPECT_EQ(nome(PAPEIS_DE_PAGINA[i]), papeis[i]);
        EXPECT_EQ(papel_de_nome(papeis[i]), PAPEIS_DE_PAGINA[i]);
    }
    for (const char* texto :
         {"", "Prova", "prova ", "album", "Mosaico", "curvas editoriais", "Opening"}) {
        EXPECT_FALSE(modo_de_nome(texto)) << texto;
        EXPECT_FALSE(estilo_de_nome(texto)) << texto;
        EXPECT_FALSE(papel_de_nome(texto)) << texto;
        EXPECT_FALSE(qualidade_de_nome(texto)) << texto;
    }
}

TEST(Config, FundosDasPaginasPorNomeSoOsTres) {
    for (const FundoDePagina& f : PAGE_BACKGROUNDS) EXPECT_EQ(fundo_de_nome(f.nome), f.fundo);
    EXPECT_EQ(nome(FundoPaginas::preto), "preto");
    for (const std::string fundo : {"azul", "", "Branco"}) EXPECT_FALSE(fundo_de_nome(fundo));
}

TEST(Config, Qualidades) {
    // Guards the indexing that follows, which reads entries 0 and 2 directly.
    ASSERT_EQ(QUALIDADES.size(), 3u);
    EXPECT_EQ(QUALIDADES[0].nome, "leve");
    EXPECT_EQ(QUALIDADES[2].nome, "alta");
    EXPECT_EQ(qualidade_de(NivelQualidade::leve).dpi, 150);
    EXPECT_EQ(qualidade_de(NivelQualidade::leve).jpeg, 78);
    EXPECT_EQ(qualidade_de(NivelQualidade::alta).dpi, 300);
    EXPECT_EQ(qualidade_de(NivelQualidade::alta).jpeg, 91);
    EXPECT_EQ(qualidade_de(NivelQualidade::normal).dpi, 200);
    EXPECT_EQ(qualidade_de(NivelQualidade::normal).jpeg, 85);
    // Ties the table to the parser: each stored name must read back to its own level.
    for (const Qualidade& q : QUALIDADES) EXPECT_EQ(qualidade_de_nome(q.nome), q.nivel);
    EXPECT_EQ(LADO_MINIATURA, 320);
    EXPECT_EQ(DPI_MOSAICO, 150);
}

TEST(Progresso, TokenPredicadoCancelaMesmoSemCallback) {
    bool cancelar = false;
    // The token captures the flag by reference, so changing cancelar later alters what the same
    // token answers.
    const Cancelar token = [&] { return cancelar; };
    EXPECT_NO_THROW(avisar(nullptr, 1, 3, "Analisando", token));
    cancelar = true;
    EXPECT_THROW(avisar(nullptr, 2, 3, "Analisando", token), Cancelado);

    int chamadas = 0;
    const Progresso contar = [&](int, int, const std::string&) { ++chamadas; };
    EXPECT_THROW(avisar(contar, 2, 3, "Analisando", token), Cancelado);
    EXPECT_EQ(chamadas, 0);  // cancellation is read before reporting
    // An empty token means the work cannot be cancelled, so the report goes through and the count
    // reaches 1.
    EXPECT_NO_THROW(avisar(contar, 2, 3, "Analisando", Cancelar{}));
    EXPECT_EQ(chamadas, 1);
}

TEST(Progresso, EventoCompartilhadoEntreCopias) {
    EventoCancelamento evento;
    // The token is made before the copy exists and still sees the copy being set, so copies must
    // share one state. A flag stored separately in each copy would leave this token unaware of the
    // cancellation.
    const Cancelar token = evento;
    EXPECT_FALSE(cancelado(token));
    EventoCancelamento copia = evento;
    copia.set();
    EXPECT_TRUE(cancelado(token));
    EXPECT_THROW(avisar(nullptr, 0, 1, "x", token), Cancelado);
}
