/*
 * Tests the command line in three layers. The first feeds argument lists to criar_parser through
 * analisar and looks at the values, the messages or the Config that config_dos_argumentos makes of
 * them. The second runs executar over a Motor whose functions record their calls and answer with
 * fixed results, so the order of the steps, the exit status and the two output streams can be
 * compared exactly. The third, built when ORVELA_EXE is defined, starts the real program as a
 * process and repeats two of the refusals there, with the help.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/linha_de_comando.hpp"
#include "cli/linha_de_comando_interno.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/apoio/processo.hpp"

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::cli;

namespace {

// Begins the error line of a refused command line, which ends with status 2 and comes after the
// usage text. Errors of a run that got past the parser begin with a plain "Erro: " and end with
// status 1.
const std::string ERRO = "Orvela - Fotolivro: erro: ";

// Holds one of two outcomes: the parsed args with status -1, or the status and texts the parser
// stopped with. After a stop args keeps its defaults, so a check on args proves something only
// when the expected value is not the default or the status is checked as well.
struct Fim {
    int status = -1;  // -1: parsing went through
    std::string saida;
    std::string erro;
    Argumentos args;
};

// The parser stops by throwing SaidaDoParser, for the help as well as for errors, and this turns
// the throw into a value to compare. A new parser is built for each call, so nothing passes from
// one case to the next. Another kind of exception is not caught and fails the test.
Fim analisar(const std::vector<std::string>& argumentos) {
    Fim fim;
    try {
        fim.args = criar_parser().analisar(argumentos);
    } catch (const SaidaDoParser& s) {
        fim.status = s.status;
        fim.saida = s.saida;
        fim.erro = s.erro;
    }
    return fim;
}

// The message after "Orvela - Fotolivro: erro: ", checking the error's shape.
std::string mensagem_de_erro(const Fim& fim) {
    // These are EXPECT checks because the ASSERT macros need a function that returns void. The
    // function therefore goes on after a mismatch and must still return something readable.
    EXPECT_EQ(fim.status, 2);
    EXPECT_TRUE(fim.saida.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the usage line.
    EXPECT_EQ(fim.erro.rfind("uso: Orvela - Fotolivro ", 0), 0u) << fim.erro;
    const auto pos = fim.erro.find(ERRO);
    // back() runs only when ERRO was found, so it is not called on an empty text. The text
    // returned here matches no expected message and shows what came instead.
    if (pos == std::string::npos || fim.erro.back() != '\n')
        return "<sem linha de erro>: " + fim.erro;
    // Cuts out the message without its prefix and final newline. ERRO is 26 characters long, so in
    // a text of 150 with the prefix at 100 the message starts at 126 and has 150 - 100 - 26 - 1 =
    // 23.
    return fim.erro.substr(pos + ERRO.size(), fim.erro.size() - pos - ERRO.size() - 1);
}

}  // namespace

// Each case is a whole command line and the whole message it must give, so a change of wording,
// quoting or option name fails here. Where "p" comes first it is the session folder, given so that
// the option under test is what gets refused.
TEST(Parser, ErrosDeValorEDeAnalise) {
    struct Caso {
        std::vector<std::string> argumentos;
        std::string mensagem;
    };
    // Near neighbours mark the borders. "-n -2" reaches the range check because a negative number
    // counts as a value, while "-n -h" is a missing value. "-n49" is read as "-n 49". An
    // abbreviation is resolved before it is reported, so "--tit -x" complains about --titulo. A
    // value error names the long option even when the short one was typed.
    const std::vector<Caso> casos{
        // value checks, shown under the option's last name
        {{"p", "-n", "quatro"}, "opção --por-pagina: número inteiro inválido: 'quatro'"},
        {{"p", "--por-pagina=4.5"}, "opção --por-pagina: número inteiro inválido: '4.5'"},
        {{"p", "-n", "0"}, "opção --por-pagina: fotos por página devem ficar entre 1 e 48: '0'"},
        {{"p", "-n49"}, "opção --por-pagina: fotos por página devem ficar entre 1 e 48: '49'"},
        {{"p", "-n", "-2"}, "opção --por-pagina: fotos por página devem ficar entre 1 e 48: '-2'"},
        {{"p", "-o", "x.png"}, "opção --saida: a saída deve terminar em .pdf"},
        {{"p", "--saida", "pdf"}, "opção --saida: a saída deve terminar em .pdf"},
        {{"p", "-o", ""}, "opção --saida: a saída não pode ser vazia; informe um arquivo .pdf"},
        {{"p", "--saida="}, "opção --saida: a saída não pode ser vazia; informe um arquivo .pdf"},
        {{"p", "-q", "ultra"},
         "opção --qualidade: qualidade inválida: 'ultra'. Use leve, normal, alta."},
        {{"p", "--capa", "losango"},
         "opção --capa: capa inválida: 'losango'. Use classica, mosaico, curvas_editoriais."},
        {{"p", "--modo", "livro"},
         "opção --modo: modo inválido: 'livro'. Use 'prova' ou 'fotolivro'."},
        {{"p", "--opacidade", "forte"}, "opção --opacidade: valor inválido: 'forte'"},
        // an opacity is a fraction: out of range or not a finite number
        {{"p", "--opacidade", "inf"}, "opção --opacidade: valor inválido: 'inf'"},
        {{"p", "--opacidade", "1e300"}, "opção --opacidade: valor inválido: '1e300'"},
        {{"p", "--opacidade", "nan"}, "opção --opacidade: valor inválido: 'nan'"},
        {{"p", "--opacidade", "-1"}, "opção --opacidade: valor inválido: '-1'"},
        {{"p", "--opacidade", "1.01"}, "opção --opacidade: valor inválido: '1.01'"},
        {{"p", "--semente", "1.5"}, "opção --semente: valor inválido: '1.5'"},
        {{"p", "--sangria", "6"},
         "opção --sangria: sangria inválida: '6'. Use um valor de 0 a 5 milímetros."},
        {{"p", "--sangria", "-1"},
         "opção --sangria: sangria inválida: '-1'. Use um valor de 0 a 5 milímetros."},
        {{"p", "--sangria", "nan"},
         "opção --sangria: sangria inválida: 'nan'. Use um valor de 0 a 5 milímetros."},
        {{"p", "--sangria", "3,5,1"},
         "opção --sangria: sangria inválida: '3,5,1'. Use um valor de 0 a 5 milímetros."},
        {{"p", "--fundo", "não é cor"},
         "opção --fundo: cor inválida: 'não é cor'. Use #RRGGBB ou #RGB, ex.: #16161A."},
        {{"p", "--fundo", "#12345"},
         "opção --fundo: cor inválida: '#12345'. Use #RRGGBB ou #RGB, ex.: #16161A."},
        // an empty path or list names no file
        {{""}, "pasta: o caminho não pode ser vazio"},
        {{"p", "--selecao", ""}, "opção --selecao: o caminho não pode ser vazio"},
        {{"p", "--escolhas="}, "opção --escolhas: o caminho não pode ser vazio"},
        {{"p", "--copiar-escolhidas", " "},
         "opção --copiar-escolhidas: o caminho não pode ser vazio"},
        {{"p", "--salvar-projeto", ""}, "opção --salvar-projeto: o caminho não pode ser vazio"},
        {{"--abrir-projeto", ""}, "opção --abrir-projeto: o caminho não pode ser vazio"},
        {{"p", "--logo", ""}, "opção --logo: o caminho não pode ser vazio"},
        {{"p", "--medianiz", "21"},
         "opção --medianiz: medianiz inválida: '21'. Use um valor de 0 a 20 milímetros."},
        {{"p", "--medianiz", "-1"},
         "opção --medianiz: medianiz inválida: '-1'. Use um valor de 0 a 20 milímetros."},
        {{"p", "--medianiz", "4,5,1"},
         "opção --medianiz: medianiz inválida: '4,5,1'. Use um valor de 0 a 20 milímetros."},
        {{"p", "--medianiz", "nan"},
         "opção --medianiz: medianiz inválida: 'nan'. Use um valor de 0 a 20 milímetros."},
        {{"p", "--diagramacao", "livre"},
         "opção --diagramacao: diagramação inválida: 'livre'. Use 'catalogo' ou 'ajustada'."},
        // quoting of the typed value
        {{"p", "--modo", "d'agua"},
         "opção --modo: modo inválido: \"d'agua\". Use 'prova' ou 'fotolivro'."},
        {{"p", "--modo", "a'b\"c"},
         "opção --modo: modo inválido: 'a\\'b\"c'. Use 'prova' ou 'fotolivro'."},
        {{"p", "--modo", "a\\b\tc\x01"},
         "opção --modo: modo inválido: 'a\\\\b\\tc\\x01'. Use 'prova' ou 'fotolivro'."},
        // missing values, checked before parsing, named as typed
        {{"p", "-t", "--modo", "prova"}, "a opção -t exige um valor"},
        {{"p", "-o"}, "a opção -o exige um valor"},
        {{"--saida"}, "a opção --saida exige um valor"},
        {{"p", "-n", "-h"}, "a opção -n exige um valor"},
        // a value missing before a text that only looks like an option
        {{"p", "-t", "--mod", "prova"}, "a opção -t exige um valor"},
        {{"p", "--tit", "-x"}, "a opção --titulo exige um valor"},
        // leftovers
        {{"p", "q", "--cor", "azul"}, "argumentos não reconhecidos: q --cor azul"},
        {{"p", "-x"}, "argumentos não reconhecidos: -x"},
        // what was typed never reaches the terminal raw
        {{"p", "fdp.\u202Eexe", "\x1b[2J"}, "argumentos não reconhecidos: fdp.\\u202eexe \\x1b[2J"},
        {{"p", "--\u200Btitulo", "x"}, "argumentos não reconhecidos: --\\u200btitulo x"},
        // abbreviations and flags with values
        {{"p", "--s", "x"},
         "opção ambígua: --s pode corresponder a --saida, --site, --sangria, --sem-capa, "
         "--semente, "
         "--salvar-projeto, --sobrescrever, --subpastas, --sem-formulario, --selecao"},
        {{"p", "--sobrescrever=sim"}, "opção --sobrescrever: argumento explícito ignorado: 'sim'"},
    };
    for (const auto& caso : casos) {
        // All cases share the one expectation below, so the trace is what tells which command line
        // failed.
        SCOPED_TRACE(::testing::PrintToString(caso.argumentos));
        EXPECT_EQ(mensagem_de_erro(analisar(caso.argumentos)), caso.mensagem);
    }
}

TEST(Parser, FormasAceitas) {
    // The equals sign ties the value to the option, so a title may look like an option. Written
    // with a space, "-t --modo" is refused as a missing value.
    EXPECT_EQ(analisar({"p", "--titulo=--modo"}).args.titulo, "--modo");
    // The short form drops the equals sign too: the title is "--modo", not "=--modo", and "-n=6"
    // below gives 6.
    EXPECT_EQ(analisar({"p", "-t=--modo"}).args.titulo, "--modo");
    EXPECT_EQ(analisar({"p", "-n4"}).args.por_pagina, 4);
    EXPECT_EQ(analisar({"p", "-n=6"}).args.por_pagina, 6);
    EXPECT_EQ(analisar({"p", "--por", "2"}).args.por_pagina, 2);  // unambiguous prefix
    EXPECT_EQ(analisar({"p", "-n", "1"}).args.por_pagina, 1);
    EXPECT_EQ(analisar({"p", "-n", "48"}).args.por_pagina, 48);
    EXPECT_TRUE(analisar({"p", "--folha-de-contato"}).args.folha_de_contato);
    EXPECT_FALSE(analisar({"p"}).args.folha_de_contato);
    EXPECT_EQ(analisar({"p", "--sai=a.pdf"}).args.saida, "a.pdf");
    EXPECT_EQ(analisar({"p", "-o", "livro.PDF"}).args.saida, "livro.PDF");
    EXPECT_EQ(analisar({"p", "--semente", "-3"}).args.semente, -3);
    EXPECT_DOUBLE_EQ(analisar({"p", "--opacidade", "0"}).args.opacidade, 0.0);
    EXPECT_DOUBLE_EQ(analisar({"p", "--opacidade", "1"}).args.opacidade, 1.0);
    EXPECT_DOUBLE_EQ(analisar({"p", "--opacidade", ".35"}).args.opacidade, 0.35);
    // The argument stays empty when it was not typed, so config_dos_argumentos can tell "not
    // given" from an explicit 0. With --laboratorio the first becomes 3 mm and the second stays 0.
    EXPECT_FALSE(analisar({"p"}).args.sangria.has_value());
    EXPECT_EQ(analisar({"p", "--sangria", "3"}).args.sangria, 3.0);
    EXPECT_EQ(analisar({"p", "--sangria", "2.5"}).args.sangria, 2.5);
    // Follows the value one step further than args, into the Config, where the default for the
    // mode is chosen. The list is taken by value so that it can be moved into the parser call.
    const auto sangria = [&](std::vector<std::string> argumentos) {
        return config_dos_argumentos(analisar(std::move(argumentos)).args).sangria_mm;
    };
    EXPECT_DOUBLE_EQ(sangria({"p", "--sangria", "5"}), 5.0);
    // The screen PDF has none unless asked; the lab and the press get the lab's 3 mm.
    EXPECT_DOUBLE_EQ(sangria({"p"}), 0.0);
    EXPECT_DOUBLE_EQ(sangria({"p", "--modo", "fotolivro", "--impressao"}), 3.0);
    EXPECT_DOUBLE_EQ(sangria({"p", "--modo", "fotolivro", "--laboratorio", "lab"}), 3.0);
    EXPECT_DOUBLE_EQ(
        sangria({"p", "--modo", "fotolivro", "--laboratorio", "lab", "--sangria", "0"}), 0.0);
    // the gutter with a decimal point or the Brazilian comma; fitted pages unless told
    for (const auto& [texto, mm] :
         {std::pair{"4,5", 4.5}, std::pair{"4.5", 4.5}, std::pair{"0", 0.0}, std::pair{"20", 20.0}})
        EXPECT_DOUBLE_EQ(
            config_dos_argumentos(analisar({"p", "--medianiz", texto}).args).medianiz_mm, mm)
            << texto;
    EXPECT_EQ(config_dos_argumentos(analisar({"p"}).args).diagramacao, ModoDiagramacao::ajustada);
    // A gutter that was not typed is 4 mm, inside the accepted range of 0 to 20 whose two ends are
    // tried above.
    EXPECT_DOUBLE_EQ(config_dos_argumentos(analisar({"p"}).args).medianiz_mm, 4.0);
    EXPECT_EQ(config_dos_argumentos(analisar({"p", "--diagramacao", "catalogo"}).args).diagramacao,
              ModoDiagramacao::catalogo);
    EXPECT_EQ(analisar({"p", "-t", "-5"}).args.titulo, "-5");
    EXPECT_EQ(analisar({"p", "--capa", "classica"}).args.capa, EstiloCapa::classica);
    // The folder may come after the options: "#fff" is used up as the value of --fundo, which
    // leaves "p" as the positional argument.
    EXPECT_EQ(analisar({"--fundo", "#fff", "p"}).args.fundo, "#fff");
    // the Brazilian decimal comma, in every decimal option
    EXPECT_EQ(analisar({"p", "--sangria", "3,5"}).args.sangria, 3.5);
    EXPECT_DOUBLE_EQ(analisar({"p", "--opacidade", "0,35"}).args.opacidade, 0.35);
    // "--sem-c" is the shortest prefix that means --sem-capa alone, since "--sem-" also fits
    // --sem-formulario. A new option beginning with the same letters would make this abbreviation
    // ambiguous.
    EXPECT_EQ(analisar({"-n", "3", "sessao", "--sem-c"}).args.pasta, "sessao");
    // After "--" nothing is read as an option, which is how a folder whose name begins with a
    // hyphen can be given.
    EXPECT_EQ(analisar({"--", "-pasta"}).args.pasta, "-pasta");

    // An empty command line passes the parser. That a folder or a project is needed is checked
    // later, by executar, which refuses its absence with status 2.
    const Fim padrao = analisar({});
    EXPECT_EQ(padrao.status, -1);
    EXPECT_TRUE(padrao.args.pasta.empty());
    EXPECT_EQ(config_dos_argumentos(padrao.args).qualidade, NivelQualidade::normal);
    // The lab's files are 300 ppi: its photographs are prepared for them unless told.
    const auto qualidade = [&](std::vector<std::string> argumentos) {
        return config_dos_argumentos(analisar(std::move(argumentos)).args).qualidade;
    };
    EXPECT_EQ(qualidade({"p", "--modo", "fotolivro", "--laboratorio", "lab"}),
              NivelQualidade::alta);
    // "normal" is also the default outside the lab, so this shows that a typed value wins even
    // when it equals that default. Comparing the value with the default would not be enough to
    // know whether -q was given.
    EXPECT_EQ(qualidade({"p", "--modo", "fotolivro", "--laboratorio", "lab", "-q", "normal"}),
              NivelQualidade::normal);
    EXPECT_EQ(padrao.args.capa, EstiloCapa::mosaico);
    EXPECT_EQ(padrao.args.modo, Modo::prova);
    EXPECT_EQ(padrao.args.fundo, "#16161A");
    // The folders above depend on where the program lives, so the path is compared with
    // logo_padrao() and only its last two parts are fixed below.
    EXPECT_EQ(padrao.args.logo, logo_padrao());
    EXPECT_EQ(fs::path(padrao.args.logo).filename(), "logo.png");
    EXPECT_EQ(fs::path(padrao.args.logo).parent_path().filename(), "assets");
}

// --album and --modo set the same field and are applied from left to right. Giving both is no
// conflict, and the later one decides.
TEST(Parser, ModoPorAlbumEModoUltimoVence) {
    EXPECT_EQ(analisar({"p", "--album"}).args.modo, Modo::fotolivro);
    EXPECT_EQ(analisar({"p", "--album", "--modo", "prova"}).args.modo, Modo::prova);
    EXPECT_EQ(analisar({"p", "--modo", "prova", "--album"}).args.modo, Modo::fotolivro);
    EXPECT_EQ(analisar({"p", "--modo", "fotolivro"}).args.modo, Modo::fotolivro);
}

TEST(Parser, Ajuda) {
    for (const std::string nome : {"-h", "--help", "--ajuda", "--aj"}) {
        // The help ends the parsing before leftovers are looked at. Without that, the unknown
        // "--nada" would turn this into an error with status 2.
        const Fim fim = analisar({"p", nome, "--nada"});
        EXPECT_EQ(fim.status, 0) << nome;
        EXPECT_TRUE(fim.erro.empty());
        EXPECT_EQ(fim.saida.rfind("uso: Orvela - Fotolivro [-h]", 0), 0u) << fim.saida;
    }
    const std::string ajuda = analisar({"-h"}).saida;
    // The spaces and newlines in these fragments are part of the check. "  --folha-de-contato
    // gera" sets the column of the help text: 2 spaces, 18 characters and 4 spaces put it at
    // column 24. A fragment that ends in a newline requires that nothing follows the heading on
    // its line.
    for (const char* trecho :
         {"Orvela - Fotolivro: gera um PDF editorial de uma sessão fotográfica.",
          "\nargumentos posicionais:\n  pasta ",
          "pasta com as fotos da sessão",
          "\nopções:\n",
          "-h, --help, --ajuda",
          "mostra esta ajuda e encerra",
          "-o SAIDA, --saida SAIDA",
          "-n POR_PAGINA, --por-pagina POR_PAGINA",
          "-q {leve,normal,alta}, --qualidade",
          "--capa {mosaico,classica,curvas_editoriais}",
          "--versao",
          "--modo {prova,fotolivro}",
          "--salvar-projeto ARQUIVO",
          "  --sem-capa\n",
          "  --subpastas\n",
          "  --logo LOGO\n",
          "usa só as 12 primeiras fotos",
          "obsoleto: use --modo fotolivro",
          "[pasta]",
          "  --folha-de-contato    gera a folha de contato: todas as fotos em grade,"}) {
        EXPECT_NE(ajuda.find(trecho), std::string::npos) << trecho << "\n" << ajuda;
    }
    // The positional section comes before the options.
    EXPECT_LT(ajuda.find("argumentos posicionais:"), ajuda.find("opções:"));
    std::istringstream linhas(ajuda);
    // The width is asked of largura_texto because size() counts bytes, and an accented letter
    // takes two in UTF-8. A line full of accents would look too long otherwise.
    for (std::string linha; std::getline(linhas, linha);)
        EXPECT_LE(largura_texto(linha), 78u) << linha;
}

// citar uses single quotes, changes to double quotes when the text holds an apostrophe and no
// double quote, and returns to single quotes with the apostrophe escaped when it holds both. A
// backslash is doubled, so a typed backslash cannot be mistaken for the start of an escape.
TEST(Parser, Citacao) {
    EXPECT_EQ(citar("abc"), "'abc'");
    EXPECT_EQ(citar("d'água"), "\"d'água\"");
    EXPECT_EQ(citar("a'\"b"), "'a\\'\"b'");
    EXPECT_EQ(citar("a\\b"), "'a\\\\b'");
    EXPECT_EQ(citar("\n\r\t\x7f"), "'\\n\\r\\t\\x7f'");
    // This byte can't occur in UTF-8. It is shown by its value, so the message stays valid text.
    EXPECT_EQ(citar("\xff"), "'\\xff'");
    // bidirectional and zero-width controls: the text shows as it is stored
    EXPECT_EQ(citar("a\u202Eb\u2066c\u200Dd\uFEFFe\u061Cf"),
              "'a\\u202eb\\u2066c\\u200dd\\ufeffe\\u061cf'");
    // exibivel escapes in the same way but adds no quotes, which suits names inside a longer line.
    // Printable characters outside ASCII pass through unchanged, as the next line shows.
    EXPECT_EQ(exibivel("x\u200Fy\u2069z"), "x\\u200fy\\u2069z");
    EXPECT_EQ(exibivel("ação · café — ✓"), "ação · café — ✓");
}

TEST(Parser, ConfigDosArgumentos) {
    // Sets many options at once to see that each lands in its own field. The quality, the cover
    // and the background differ from their defaults, so a value that was dropped would show.
    const Config prova = config_dos_argumentos(analisar({"sessao",
                                                         "-t",
                                                         "T",
                                                         "-d",
                                                         "1.1.2024",
                                                         "-n",
                                                         "2",
                                                         "-q",
                                                         "alta",
                                                         "--estudio",
                                                         "E",
                                                         "--site",
                                                         "s.br",
                                                         "--fundo",
                                                         "#fff",
                                                         "--opacidade",
                                                         "0.4",
                                                         "--capa",
                                                         "curvas_editoriais",
                                                         "--semente",
                                                         "7",
                                                         "--subpastas",
                                                         "--logo",
                                                         "l.png"})
                                                   .args);
    EXPECT_EQ(prova.pasta, "sessao");
    EXPECT_EQ(prova.titulo, "T");
    // The text of -d goes to the subtitle exactly as typed; it is not read as a date or rewritten.
    EXPECT_EQ(prova.subtitulo, "1.1.2024");
    EXPECT_EQ(prova.por_pagina, 2);
    EXPECT_EQ(prova.qualidade, NivelQualidade::alta);
    EXPECT_EQ(prova.estudio, "E");
    EXPECT_EQ(prova.site, "s.br");
    EXPECT_EQ(prova.cor_fundo, "#fff");
    EXPECT_DOUBLE_EQ(prova.marca_opacidade, 0.4);
    EXPECT_EQ(prova.estilo_capa, EstiloCapa::curvas_editoriais);
    EXPECT_EQ(prova.semente, 7);
    EXPECT_EQ(prova.logo, "l.png");
    EXPECT_TRUE(prova.recursivo);
    EXPECT_TRUE(prova.paisagem);
    EXPECT_FALSE(prova.girar_horizontais);
    EXPECT_TRUE(prova.marca_dagua && prova.mostrar_codigos && prova.capa_mosaico);
    // 0 stands for no limit on the number of photographs. --amostra sets it to 12 in the book
    // below.
    EXPECT_EQ(prova.limite, 0);
    EXPECT_EQ(prova.modo, Modo::prova);
    EXPECT_EQ(prova.fundo_paginas, FundoPaginas::branco);  // untouched fields keep their defaults
    EXPECT_EQ(prova.chamada, "Escolha suas favoritas");

    const Config livro =
        config_dos_argumentos(analisar({"s", "--album", "--amostra", "--sem-capa"}).args);
    EXPECT_EQ(livro.modo, Modo::fotolivro);
    // The three are joined with "or", so one that stayed on is enough to fail. The book has
    // neither watermark nor codes, and no cover because of --sem-capa.
    EXPECT_FALSE(livro.marca_dagua || livro.mostrar_codigos || livro.capa_mosaico);
    EXPECT_EQ(livro.limite, 12);
    // Leaving the cover out does not touch its style: whether there is a cover and how it looks
    // are two separate fields.
    EXPECT_EQ(livro.estilo_capa, EstiloCapa::mosaico);
    EXPECT_EQ(config_dos_argumentos(analisar({"s", "--album", "--modo", "prova"}).args).modo,
              Modo::prova);
}

// ---- the tool's flows over a stand-in engine ----

namespace {

// What one call of executar returned and wrote. The two streams are kept apart because the tests
// require results on standard output and progress and errors on the error stream.
struct Execucao {
    int status = -1;
    std::string saida;
    std::string erro;
};

// Stands in for the engine. Its fields work both ways: the two switches and nome_ignorado are set
// by a test before the run, and the others are read after it. The functions that motor() returns
// hold a pointer to this object, so it must outlive the Motor and stay where it is.
struct MotorFalso {
    std::vector<std::string> chamadas;
    // Holds the Config of the latest call that takes one. In the folder flow both the analysis and
    // the export write it, so what remains is the one the export was given.
    Config config_recebido{{}};
    BookPlan plano_exportado;
    bool falhar_exportacao = false;
    bool cancelar_exportacao = false;
    std::string nome_ignorado = "IMG_9.JPG";

    Motor motor() {
        Motor m;
        m.analisar_plano = [this](const Config& c, const Progresso& p) {
            chamadas.push_back("analisar");
            config_recebido = c;
            // The counts matter as much as the texts. Off a terminal only a report with 0 done
            // gives a line, so "Lendo fotos" is printed once and "Compondo o plano", which comes
            // with 2 of 2, not at all. A terminal shows both messages, each once.
            p(0, 2, "Lendo fotos");
            p(1, 2, "Lendo fotos");
            p(2, 2, "Compondo o plano");
            PlanAnalysisResult r;
            // The seed and the mode are copied from the Config, so the plan carries what the
            // command line asked for.
            r.plan =
                BookPlan{.seed = c.semente, .mode = c.modo, .cover_photo_ids = {}, .pages = {}};
            return r;
        };
        m.exportar = [this](const Config& c, const BookPlan& plano, const Progresso&, bool) {
            chamadas.push_back("exportar");
            config_recebido = c;
            plano_exportado = plano;
            // The call is recorded before either throw, so chamadas still ends in "exportar" for a
            // failed run. Erro must lead to status 1 and Cancelado to 130.
            if (falhar_exportacao) throw Erro(CodigoErro::pdf_invalido, "Falha ao validar o PDF.");
            if (cancelar_exportacao) throw Cancelado();
            Resultado r;
            // The path comes back from the Config, so the one printed in the summary is the
            // destination executar worked out.
            r.saida = c.saida;
            r.fotos = 9;
            r.paginas = 4;
            r.falhas = {{nome_ignorado, "arquivo corrompido"}};
            return r;
        };
        m.salvar_estado = [this](const std::string& arquivo, const Config&,
                                 const PlanAnalysisResult&,
                                 bool) { chamadas.push_back("salvar " + arquivo); };
        m.folha_de_contato = [this](const Config& c, const Progresso& p, bool) {
            chamadas.push_back("folha");
            config_recebido = c;
            // The only report has 1 of 1 done and none opens the phase with 0, so off a terminal
            // this run prints no progress and its error stream holds just the ignored photograph.
            p(1, 1, "Preparando fotos… 1/1");
            Resultado r;
            r.saida = c.saida;
            r.fotos = 13;
            r.paginas = 3;
            r.falhas = {{"IMG_5.NEF", "RAW sem pré-visualização embutida"}};
            return r;
        };
        m.abrir_projeto = [this](const std::string& arquivo) {
            chamadas.push_back("abrir " + arquivo);
            // The folder, mode and seed differ from those the project test types, so the result
            // shows whether the project or the command line wins.
            Config c({.pasta = "/sessao", .saida = "/sessao/antigo.pdf", .modo = Modo::fotolivro});
            return ProjetoAberto{
                c,
                BookPlan{.seed = 41, .mode = Modo::fotolivro, .cover_photo_ids = {}, .pages = {}}};
        };
        return m;
    }
};

// Runs the whole flow in memory. With terminal left false, progress is written as whole lines;
// with true, it rewrites a single line using carriage returns.
Execucao executar_com(const std::vector<std::string>& argumentos, const Motor& motor,
                      bool terminal = false) {
    std::ostringstream saida, erro;
    Execucao e;
    e.status = executar(argumentos, motor, saida, erro, terminal);
    e.saida = saida.str();
    e.erro = erro.str();
    return e;
}

}  // namespace

TEST(LinhaDeComando, FluxoDaPastaCompletaAConfigEImprimeOResumo) {
    teste::PastaTemporaria tmp;
    fs::create_directories(tmp / "ensaio");
    MotorFalso falso;
    // The folder is given with a slash at its end, for which a plain filename() would be empty.
    // The title and the PDF's name must still come out as "ensaio".
    const std::vector<std::string> argumentos{
        (tmp / "ensaio/").string(), "--semente",     "5", "--album",
        "--salvar-projeto",         "p.tessela.json"};
    const auto e = executar_com(argumentos, falso.motor());
    EXPECT_EQ(e.status, 0) << e.erro;
    // The project is saved between the analysis and the export, so the plan is already on disk if
    // the export fails.
    EXPECT_EQ(falso.chamadas,
              (std::vector<std::string>{"analisar", "salvar p.tessela.json", "exportar"}));
    // a clean book is named as one, never "provas"
    const std::string destino = (tmp / "ensaio" / "ensaio - fotolivro.pdf").string();
    EXPECT_EQ(falso.config_recebido.saida, destino);
    EXPECT_EQ(falso.config_recebido.titulo, "ensaio");
    // Standard output holds what the run made, nothing else; progress is on the
    // error stream, one line per phase when that is no terminal.
    const std::string resumo = "Projeto salvo: p.tessela.json\nModo: fotolivro\nSemente: 5\n" +
                               destino + "\n9 fotos · 4 páginas\n";
    EXPECT_EQ(e.saida, resumo);
    EXPECT_EQ(e.erro, "Lendo fotos\n  ignorado: IMG_9.JPG (arquivo corrompido)\n");
    // On a terminal, each message once, padded to 48 characters after a carriage
    // return, and the line ended before anything else is printed.
    MotorFalso outro;
    const auto t = executar_com(argumentos, outro.motor(), true);
    // "Lendo fotos" has 11 characters and gets 37 spaces; "Compondo o plano" has 16 and gets 32.
    // The spaces wipe what a longer message left on the same line.
    const std::string lendo = "\rLendo fotos" + std::string(48 - 11, ' ');
    const std::string compondo = "\rCompondo o plano" + std::string(48 - 16, ' ');
    EXPECT_EQ(t.saida, resumo);
    EXPECT_EQ(t.erro, lendo + compondo + "\n  ignorado: IMG_9.JPG (arquivo corrompido)\n");
}

TEST(LinhaDeComando, ProjetoSalvoMesmoQuandoAExportacaoFalha) {
    teste::PastaTemporaria tmp;
    MotorFalso falso;
    falso.falhar_exportacao = true;
    const auto e =
        executar_com({tmp.caminho().string(), "--salvar-projeto", "p.json"}, falso.motor());
    EXPECT_EQ(e.status, 1);
    // The failing export was reached only after the save. In the other order, an invalid PDF would
    // cost the user the plan as well.
    EXPECT_EQ(falso.chamadas, (std::vector<std::string>{"analisar", "salvar p.json", "exportar"}));
    EXPECT_EQ(e.erro, "Lendo fotos\nErro: Falha ao validar o PDF.\n");
}

TEST(LinhaDeComando, DestinoExistenteRecusadoAntesDaAnalise) {
    teste::PastaTemporaria tmp;
    const fs::path sessao = tmp / "ensaio";
    fs::create_directories(sessao);
    const fs::path destino = sessao / "ensaio - provas.pdf";
    std::ofstream(destino) << "antigo";
    MotorFalso falso;
    const auto e = executar_com({sessao.string()}, falso.motor());
    EXPECT_EQ(e.status, 1);
    // An empty list proves that the refusal came before the engine was called at all, so nobody
    // waits for an analysis whose result can't be written.
    EXPECT_TRUE(falso.chamadas.empty());
    EXPECT_EQ(e.erro, "Erro: O PDF de destino já existe: " + destino.string() +
                          ". Escolha outro caminho ou use --sobrescrever para substituí-lo.\n");

    const auto sobrescrevendo = executar_com({sessao.string(), "--sobrescrever"}, falso.motor());
    EXPECT_EQ(sobrescrevendo.status, 0) << sobrescrevendo.erro;

    // A folder in the way counts as well, and not even --sobrescrever replaces it.
    EXPECT_ERRO(validar_destino_pdf(sessao.string(), false), CodigoErro::destino_recusado);
    EXPECT_NO_THROW(validar_destino_pdf((sessao / "novo.pdf").string(), false));
    const fs::path pasta_pdf = tmp / "album.pdf";
    fs::create_directories(pasta_pdf);
    MotorFalso outro;
    const auto pasta =
        executar_com({sessao.string(), "-o", pasta_pdf.string(), "--sobrescrever"}, outro.motor());
    EXPECT_EQ(pasta.status, 1);
    EXPECT_TRUE(outro.chamadas.empty());
    EXPECT_EQ(pasta.erro, "Erro: O destino é uma pasta: " + pasta_pdf.string() +
                              ". Informe o caminho de um arquivo.\n");
}

TEST(LinhaDeComando, CancelamentoTerminaComStatus130) {
    teste::PastaTemporaria tmp;
    MotorFalso falso;
    falso.cancelar_exportacao = true;
    const auto e = executar_com({tmp.caminho().string()}, falso.motor());
    // 130 is 128 + 2, the status shells give a program ended by Ctrl+C. A cancelled run is not
    // reported as a failure, so its line has no "Erro: " before it.
    EXPECT_EQ(e.status, 130);
    EXPECT_EQ(e.erro, "Lendo fotos\nOperação cancelada.\n");
}

// A file name may hold the terminal's escape sequences: progress, summary and
// error lines show them escaped, never raw.
TEST(LinhaDeComando, ControlesEmNomesSaemEscapados) {
    teste::PastaTemporaria tmp;
    // The folder's name holds the sequence that clears a terminal. It reaches the summary through
    // the default destination, which is named after the folder.
    const fs::path sessao = tmp / "ensaio\x1b[2J";
    fs::create_directories(sessao);
    MotorFalso falso;
    falso.nome_ignorado = "IMG_\x1b]0;titulo\x07.JPG";
    const auto e = executar_com({sessao.string(), "--salvar-projeto", "p\r.json"}, falso.motor());
    EXPECT_EQ(e.status, 0) << e.erro;
    EXPECT_EQ(e.saida.find('\x1b'), std::string::npos) << e.saida;
    EXPECT_NE(e.saida.find("ensaio\\x1b[2J - provas.pdf\n"), std::string::npos) << e.saida;
    EXPECT_NE(e.saida.find("Projeto salvo: p\\r.json\n"), std::string::npos) << e.saida;
    EXPECT_EQ(e.erro,
              "Lendo fotos\n  ignorado: IMG_\\x1b]0;titulo\\x07.JPG (arquivo corrompido)\n");

    std::ostringstream linha;
    progresso_da_linha(linha, true).progresso(0, 1, "Analisando IMG_\x1b[31m");
    // The text is escaped first and padded afterwards. Escaped it has 23 characters, which leaves
    // 25 spaces; counted raw it would have 20, and the line would come out 3 too long.
    EXPECT_EQ(linha.str(), "\rAnalisando IMG_\\x1b[31m" + std::string(48 - 23, ' '));
}

TEST(LinhaDeComando, FluxoDoProjeto) {
    MotorFalso falso;
    // The project already has a destination of its own, yet a new one is demanded. The refusal
    // comes before the file is opened, so the engine is not called.
    const auto sem_saida = executar_com({"--abrir-projeto", "a.tessela.json"}, falso.motor());
    EXPECT_EQ(sem_saida.status, 2);
    EXPECT_NE(sem_saida.erro.find(
                  ERRO + "ao abrir um projeto, informe --saida com um novo arquivo .pdf\n"),
              std::string::npos);
    EXPECT_TRUE(falso.chamadas.empty());

    teste::PastaTemporaria tmp;
    const std::string novo = (tmp / "novo.pdf").string();
    // The folder, mode and seed typed here give way to those of the project: the checks below find
    // "/sessao", fotolivro and 41. Of these arguments only -o changes the Config that is exported.
    const auto e = executar_com({"outra-pasta", "--abrir-projeto", "a.tessela.json", "-o", novo,
                                 "--modo", "prova", "--semente", "3"},
                                falso.motor());
    EXPECT_EQ(e.status, 0) << e.erro;
    // There is no "analisar" between the two, since the plan comes from the project file and is
    // exported as it was saved.
    EXPECT_EQ(falso.chamadas, (std::vector<std::string>{"abrir a.tessela.json", "exportar"}));
    EXPECT_EQ(falso.config_recebido.saida, novo);
    EXPECT_EQ(falso.config_recebido.pasta, "/sessao");
    EXPECT_EQ(falso.plano_exportado.seed, 41);
    EXPECT_NE(e.saida.find("Projeto aberto: a.tessela.json\nModo: fotolivro\nSemente: 41\n" + novo),
              std::string::npos)
        << e.saida;
}

TEST(LinhaDeComando, FolhaDeContato) {
    teste::PastaTemporaria tmp;
    const fs::path sessao = tmp / "ensaio";
    fs::create_directories(sessao);
    MotorFalso falso;
    // The sheet takes its photographs per page and its seed from the command line, but the typed
    // mode has no say in the summary, which names the contact sheet instead.
    const auto e = executar_com({sessao.string(), "--folha-de-contato", "-n", "6", "--modo",
                                 "fotolivro", "--sem-capa", "--semente", "8"},
                                falso.motor());
    EXPECT_EQ(e.status, 0) << e.erro;
    EXPECT_EQ(falso.chamadas, std::vector<std::string>{"folha"});
    // Beside the proofs, never in their place.
    const std::string destino = (sessao / "ensaio - folha de contato.pdf").string();
    const Config& c = falso.config_recebido;
    EXPECT_EQ(c.saida, destino);
    EXPECT_EQ(c.titulo, "ensaio");
    EXPECT_EQ(c.por_pagina, 6);
    EXPECT_TRUE(c.paisagem);
    // The sheet carries no watermark, codes or cover.
    EXPECT_FALSE(c.marca_dagua || c.mostrar_codigos || c.capa_mosaico);
    EXPECT_TRUE(e.saida.ends_with("Modo: folha de contato\nSemente: 8\n" + destino +
                                  "\n13 fotos · 3 páginas\n"))
        << e.saida;
    EXPECT_EQ(e.erro, "  ignorado: IMG_5.NEF (RAW sem pré-visualização embutida)\n");
    EXPECT_EQ(e.saida.find('\r'), std::string::npos);

    // An existing destination is refused before any photograph is read.
    std::ofstream(destino) << "antigo";
    MotorFalso outro;
    const auto existente = executar_com({sessao.string(), "--folha-de-contato"}, outro.motor());
    EXPECT_EQ(existente.status, 1);
    EXPECT_TRUE(outro.chamadas.empty());
    EXPECT_NE(existente.erro.find("O PDF de destino já existe: " + destino), std::string::npos);

    // No plan is made, so there is no project to save or open.
    for (const char* projeto : {"--abrir-projeto", "--salvar-projeto"}) {
        // -o is given so that --abrir-projeto can't be refused for a missing destination, which
        // would hide the conflict between the two options.
        const auto recusado = executar_com(
            {sessao.string(), "--folha-de-contato", projeto, "p.tessela.json", "-o", "x.pdf"},
            outro.motor());
        EXPECT_EQ(recusado.status, 2);
        EXPECT_NE(recusado.erro.find(ERRO + "opção --folha-de-contato: não permitida com a opção " +
                                     projeto + "\n"),
                  std::string::npos)
            << recusado.erro;
    }
    EXPECT_TRUE(outro.chamadas.empty());
}

TEST(LinhaDeComando, ErrosDoFluxoComStatus) {
    MotorFalso falso;
    const auto sem_pasta = executar_com({"-t", "x"}, falso.motor());
    EXPECT_EQ(sem_pasta.status, 2);
    EXPECT_NE(sem_pasta.erro.find(ERRO + "informe a pasta da sessão ou use --abrir-projeto\n"),
              std::string::npos);

    // The help also leaves the parser as a throw. executar must turn it into status 0 with the
    // text on standard output, so that it can be piped like any other result.
    const auto ajuda = executar_com({"-h"}, falso.motor());
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_EQ(ajuda.saida.rfind("uso:", 0), 0u);
    EXPECT_TRUE(ajuda.erro.empty());

    // This build's engine reports what it cannot do yet as an error of the run.
    teste::PastaTemporaria tmp;
    const auto sem_motor = executar_com({tmp.caminho().string()}, motor_padrao());
    EXPECT_EQ(sem_motor.status, 1);
    EXPECT_NE(sem_motor.erro.find("Erro: "), std::string::npos) << sem_motor.erro;
}

TEST(LinhaDeComando, ProgressoImprimeCadaMensagemUmaVez) {
    // The reports of an export: a phase opens with 0 done; the analysis comes
    // again from the cache, as the export measures the folder once more.
    const auto relatar = [](const Progresso& progresso) {
        progresso(0, 2, "Analisando fotos");
        progresso(1, 2, "Analisando fotos 1");
        progresso(2, 2, "Analisando fotos 2");
        progresso(0, 1, "Compondo");
        progresso(0, 2, "Analisando fotos");
        progresso(1, 2, "Analisando fotos 1");
        progresso(0, 1, std::string(60, 'x'));
        progresso(1, 1, "Página 1");
        progresso(1, 1, "Página 1");
    };
    std::ostringstream terminal;
    // ultima points to the last message, which the printer keeps up to date while reports arrive.
    // encerrar ends the open line.
    const auto [progresso, ultima, encerrar] = progresso_da_linha(terminal, true);
    relatar(progresso);
    EXPECT_EQ(*ultima, "Página 1");
    encerrar();
    // A second call must add nothing: the expected text has a single newline at its end. Code that
    // prints after the progress can therefore close the line without asking whether that was done.
    encerrar();
    // A message seen before is skipped even when others came in between, so the second "Analisando
    // fotos" leaves no trace. Padding counts characters and not bytes: "Página 1" has 8 and gets
    // 40 spaces although it takes 9 bytes. The message of 60 is longer than 48 and is written
    // whole without padding.
    EXPECT_EQ(terminal.str(), "\rAnalisando fotos" + std::string(32, ' ') + "\rAnalisando fotos 1" +
                                  std::string(30, ' ') + "\rAnalisando fotos 2" +
                                  std::string(30, ' ') + "\rCompondo" + std::string(40, ' ') +
                                  "\r" + std::string(60, 'x') + "\rPágina 1" +
                                  std::string(40, ' ') + "\n");

    std::ostringstream arquivo;
    const ProgressoDaLinha linhas = progresso_da_linha(arquivo, false);
    relatar(linhas.progresso);
    linhas.encerrar();
    // Only reports with 0 done count here, so "Analisando fotos 1" and "Página 1" are missing, and
    // the phase that opens twice is written once. Each line already has its newline, which leaves
    // encerrar nothing to add.
    EXPECT_EQ(arquivo.str(), "Analisando fotos\nCompondo\n" + std::string(60, 'x') + "\n");
}

// ---- the real executable ----

#ifdef ORVELA_EXE
namespace {

using teste::Processo;

// The arguments are one piece of shell text, so a caller must quote a path that may hold spaces.
// The temporary folder takes the files the run itself leaves.
Processo rodar_programa(const std::string& argumentos, const teste::PastaTemporaria& tmp) {
    return teste::rodar_orvela(argumentos, tmp.caminho());
}

}  // namespace

TEST(Executavel, AjudaSemAplicacaoGrafica) {
    teste::PastaTemporaria tmp;
    const Processo p = rodar_programa("-h", tmp);
    EXPECT_EQ(p.status, 0) << p.erro;
    EXPECT_EQ(p.saida.rfind("uso: Orvela - Fotolivro", 0), 0u) << p.saida;
    EXPECT_NE(p.saida.find("argumentos posicionais:"), std::string::npos);
    EXPECT_TRUE(p.erro.empty()) << p.erro;

    // No folder called "pasta" is made. The bad number is refused during parsing, before the
    // folder is looked for, hence status 2 and not 1.
    const Processo ruim = rodar_programa("pasta -n quatro", tmp);
    EXPECT_EQ(ruim.status, 2);
    EXPECT_NE(ruim.erro.find(ERRO + "opção --por-pagina: número inteiro inválido: 'quatro'\n"),
              std::string::npos)
        << ruim.erro;
}

TEST(Executavel, DestinoPadraoExistenteFalhaAntesDaAnalise) {
    teste::PastaTemporaria tmp;
    const fs::path sessao = tmp / "sessao";
    fs::create_directories(sessao);
    // "sessao - provas.pdf" is the name the program picks for this folder when no -o is given, so
    // the file stands exactly where the run would write.
    std::ofstream(sessao / "sessao - provas.pdf") << "%PDF antigo";
    const Processo p = rodar_programa("'" + sessao.string() + "'", tmp);
    EXPECT_EQ(p.status, 1);
    // The whole error stream is compared, so one progress line before the refusal would fail the
    // test and show that photographs had been read.
    EXPECT_EQ(p.erro,
              "Erro: O PDF de destino já existe: " + (sessao / "sessao - provas.pdf").string() +
                  ". Escolha outro caminho ou use --sobrescrever para substituí-lo.\n");
    std::ifstream antigo(sessao / "sessao - provas.pdf");
    // The old content is read back byte by byte, spaces included, to show that the refused run
    // left the file as it was.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(antigo), {}), "%PDF antigo");
}
#endif
