// Every error code is raised by the real engine, with its kind and a message in
// Portuguese; no message written at a raise site in the sources is English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/linha_de_comando_interno.hpp"
#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/capas/enquadramento_interno.hpp"
#include "orvela/capas/identidade_capa.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/publicacao_interno.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/templates.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/projeto.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/fotos/gerador.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Words of English that are no Portuguese word: one of them in a message means an
// English sentence (or a library's diagnosis) slipped through.
const std::set<std::string> PALAVRAS_INGLESAS = {
    "the",        "of",        "to",        "for",     "with",     "without",     "must",
    "cannot",     "can",       "could",     "be",      "is",       "are",         "was",
    "not",        "and",       "or",        "at",      "in",       "on",          "by",
    "from",       "than",      "too",       "has",     "have",     "should",      "does",
    "unknown",    "invalid",   "missing",   "empty",   "positive", "negative",    "expected",
    "found",      "error",     "failed",    "failure", "unable",   "unsupported", "file",
    "page",       "photo",     "photos",    "image",   "size",     "width",       "height",
    "dimensions", "greater",   "least",     "large",   "only",     "got",         "thumbnail",
    "render",     "asset",     "assets",    "context", "closed",   "encode",      "crop",
    "watermark",  "mosaic",    "grid",      "ratio",   "number",   "premature",   "corrupt",
    "data",       "bitstream", "truncated", "memory",  "out",
};

// What shows a sentence is Portuguese: an accented letter, one of these function
// words, or a word of this program's own vocabulary.
const std::set<std::string> PALAVRAS_PORTUGUESAS = {
    "de",    "da",      "do",     "das",     "dos",        "em",         "no",    "na",
    "nessa", "um",      "uma",    "o",       "a",          "os",         "as",    "para",
    "por",   "com",     "sem",    "deve",    "pode",       "foi",        "ser",   "ou",
    "e",     "que",     "nenhum", "nenhuma", "foto",       "fotos",      "pasta", "arquivo",
    "capa",  "projeto", "plano",  "imagem",  "incompleto", "corrompido",
};

// Splits text into lower-case words. A byte of 0x80 or more counts as a letter, so an accented
// word in UTF-8 stays whole, while digits, spaces and punctuation end a word: "foto.jpg: JPEG"
// gives foto, jpg, jpeg.
std::vector<std::string> palavras(const std::string& texto) {
    std::vector<std::string> lista;
    std::string atual;
    // The added space ends the last word, which would otherwise stay in `atual` and be lost when
    // the text stops on a letter.
    for (const char c : texto + " ") {
        // `isalpha` and `tolower` are undefined for negative values, which a plain `char` above
        // 0x7F can be, hence the cast.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || u >= 0x80) {
            atual += static_cast<char>(std::tolower(u));
        } else if (!atual.empty()) {
            lista.push_back(atual);
            atual.clear();
        }
    }
    return lista;
}

// The English words of `texto`, empty when there are none.
std::string ingles_em(const std::string& texto) {
    std::string achadas;
    // Only whole words count, so "informe" does not match "for". Each hit brings its own leading
    // space, which lets a failure message append the result straight after the quoted text.
    for (const std::string& p : palavras(texto))
        if (PALAVRAS_INGLESAS.contains(p)) achadas += " " + p;
    return achadas;
}

// An English word settles the matter first, so Portuguese words beside it cannot rescue a message.
// Only then does a non-ASCII byte or a word of the Portuguese list accept it. Text with neither
// sign, the empty string included, is refused.
bool parece_portugues(const std::string& texto) {
    if (!ingles_em(texto).empty()) return false;
    if (std::any_of(texto.begin(), texto.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return true;
    for (const std::string& p : palavras(texto))
        if (PALAVRAS_PORTUGUESAS.contains(p)) return true;
    return false;
}

TEST(Erros, DetectorDeInglesSeparaAsDuasLinguas) {
    EXPECT_FALSE(parece_portugues("No compatible template for 4 photos"));
    // The file name supplies "foto", a word of the Portuguese list; "premature" and "file" must
    // still win.
    EXPECT_FALSE(parece_portugues("foto.jpg: Premature end of JPEG file"));
    EXPECT_FALSE(parece_portugues("Cover dimensions must be positive"));
    EXPECT_FALSE(parece_portugues(""));
    EXPECT_TRUE(parece_portugues("Nenhuma diagramação comporta 4 fotos nessas orientações."));
    // With no accent to go by, this one passes through the word list alone, by "foto" and
    // "incompleto".
    EXPECT_TRUE(parece_portugues("foto.jpg: JPEG incompleto"));
}

// ---- every code, raised by the engine ----

struct Gatilho {
    // Checked twice for each code: against `tipo_do_codigo` and against the `tipo()` of the error
    // really thrown.
    TipoErro tipo;
    // Each raises the code, through the real operation that raises it.
    std::vector<std::function<void(const teste::PastaTemporaria&)>> acoes;
};

Bytes bytes_de(const std::string& texto) { return Bytes(texto.begin(), texto.end()); }

// Keeps the first half of a genuine encoded JPEG, so the data starts properly and breaks off
// before its end.
Bytes jpeg_cortado() {
    Imagem imagem(64, 48, Canais::RGB, true);
    const Bytes inteiro = codificar_jpeg(imagem, 90);
    return Bytes(inteiro.begin(), inteiro.begin() + static_cast<long>(inteiro.size() / 2));
}

// The smallest plan that the page-based triggers need: one page with one photograph, whose id must
// match the "a.jpg" in the ratio map they pass.
BookPlan plano_de_uma_pagina() {
    return BookPlan{.seed = 1,
                    .mode = Modo::prova,
                    .cover_photo_ids = {},
                    .pages = {PagePlan{.number = 1,
                                       .template_id = "single-landscape",
                                       .photo_ids = {"a.jpg"},
                                       .role = PapelPagina::abertura}}};
}

// Maps each code to its expected kind and the actions that raise it. The table is built once, on
// the first call, but building it runs no action; each lambda waits for a test to hand it a
// folder. A new code needs an entry here, or the loop over the codes stops on it.
const std::map<CodigoErro, Gatilho>& gatilhos() {
    using P = const teste::PastaTemporaria&;
    static const std::map<CodigoErro, Gatilho> tabela = {
        {CodigoErro::valor_invalido,
         {TipoErro::entrada, {[](P) { ProjectConfig({.pasta = "x", .marca_opacidade = 7.0}); }}}},
        {CodigoErro::imagem_invalida,
         {TipoErro::entrada,
          {[](P) { decodificar_bytes(bytes_de("isto não é uma imagem"), "x.jpg"); },
           [](P) { decodificar_bytes(jpeg_cortado(), "cortado.jpg"); },
           [](P) {
               // This trigger and the three after it begin with the signature of the format their
               // name claims and end a few bytes later. Each announces itself properly yet holds
               // no picture, and all must end in the same code, whichever format is being decoded.
               decodificar_bytes(Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1}, "lixo.jpg");
           },
           [](P) {
               decodificar_bytes(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2},
                                 "lixo.png");
           },
           [](P) {
               decodificar_bytes(Bytes{'I', 'I', 42, 0, 200, 0, 0, 0}, "lixo.tif");
           },
           [](P) {
               decodificar_bytes(Bytes{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'E', 'B', 'P', 0},
                                 "lixo.webp");
           }}}},
        {CodigoErro::imagem_grande_demais,
         {TipoErro::entrada,
          {[](P) { decodificar_bytes(teste::png_so_cabecalho(70000, 70000), "enorme.png"); }}}},
        {CodigoErro::sem_fotos, {TipoErro::entrada, {[](P pasta) {
                                     // Nothing is written to the folder first, so there is no
                                     // photograph to list.
                                     analisar_plano(Config({.pasta = pasta.caminho().string()}));
                                 }}}},
        {CodigoErro::nenhuma_foto_legivel,
         {TipoErro::entrada, {[](P pasta) {
              // A file with a photograph's extension but plain text inside: the folder is not
              // without candidates, yet none can be read, which sets this code apart from
              // `sem_fotos`.
              teste::gravar_bytes(pasta / "a.jpg", bytes_de("não é foto"));
              analisar_plano(Config({.pasta = pasta.caminho().string()}));
          }}}},
        {CodigoErro::plano_invalido,
         {TipoErro::entrada,
          {[](P) { template_por_id("nenhuma"); }, [](P) { Rect(0, 0, -1, 1); }}}},
        {CodigoErro::pagina_inexistente,
         {TipoErro::entrada, {[](P) {
              // Page 9 lies outside the one-page plan.
              tem_alternativa(plano_de_uma_pagina(), 9, {{"a.jpg", 1.5}});
          }}}},
        {CodigoErro::sem_alternativa,
         {TipoErro::entrada, {[](P) {
              // Index 0 reaches the sole page, although its `number` is 1, so the complaint is
              // about alternatives and not about a page that does not exist.
              tem_alternativa(plano_de_uma_pagina(), 0, {{"a.jpg", 1.5}});
          }}}},
        {CodigoErro::projeto_invalido,
         {TipoErro::entrada,
          {[](P pasta) {
               // Well-formed JSON in both project triggers, so the refusal comes from the content:
               // here an array where a project is expected, next a schema version that is not
               // accepted.
               teste::gravar_bytes(pasta / "p.tessela.json", bytes_de("[1, 2]"));
               load_project((pasta / "p.tessela.json").string());
           },
           [](P pasta) {
               teste::gravar_bytes(pasta / "p.tessela.json", bytes_de("{\"schema_version\": 99}"));
               load_project((pasta / "p.tessela.json").string());
           }}}},
        {CodigoErro::texto_nao_cabe, {TipoErro::entrada, {[](P) {
                                          // A box of 12 by 4 pixels leaves no room for the long
                                          // address.
                                          escolher_linha_site(PixelRect{0, 0, 12, 4},
                                                              "www.um-site-comprido.com.br", 1.0,
                                                              fontes_identidade_do_tema());
                                      }}}},
        {CodigoErro::pdf_invalido, {TipoErro::entrada, {[](P pasta) {
                                        // Writes a sound PDF of one A4 landscape page, measured in
                                        // points, then validates it against a count of two.
                                        auto doc = pdf::DocumentoPdf::criar(pdf::Contexto::criar());
                                        doc.nova_pagina(841.89, 595.28);
                                        doc.salvar(pasta / "um.pdf");
                                        validar_exportacao(pasta / "um.pdf", 2);
                                    }}}},
        {CodigoErro::arquivo_ilegivel,
         {TipoErro::arquivo,
          {[](P pasta) { decodificar_arquivo((pasta / "nao-existe.jpg").string()); },
           [](P pasta) { load_project((pasta / "nao-existe.tessela.json").string()); }}}},
        {CodigoErro::pasta_ilegivel,
         {TipoErro::arquivo, {[](P pasta) { listar_fotos((pasta / "nao-existe").string()); }}}},
        {CodigoErro::destino_existe, {TipoErro::arquivo, {[](P pasta) {
                                          // The destination must already be there for this code;
                                          // its content plays no part in the setup beyond making
                                          // the file exist.
                                          teste::gravar_bytes(pasta / "a.pdf", bytes_de("%PDF"));
                                          cli::validar_destino_pdf((pasta / "a.pdf").string(),
                                                                   false);
                                      }}}},
        {CodigoErro::destino_recusado,
         {TipoErro::arquivo, {[](P pasta) {
              // The destination is the folder itself, and permission to overwrite is granted,
              // which shows that the permission does not extend to a folder.
              conferir_destino(pasta.caminho(), RegraDePublicacao{.sobrescrever = true});
          }}}},
        {CodigoErro::gravacao_falhou, {TipoErro::arquivo, {[](P pasta) {
                                           auto doc =
                                               pdf::DocumentoPdf::criar(pdf::Contexto::criar());
                                           doc.nova_pagina(10, 10);
                                           // The folder "sem-pasta" is never created, so saving
                                           // has nowhere to put the file.
                                           doc.salvar(pasta / "sem-pasta" / "x.pdf");
                                       }}}},
        {CodigoErro::recurso_ausente, {TipoErro::execucao, {[](P pasta) {
                                           detect_faces_com(Imagem(8, 8, Canais::RGB, true),
                                                            (pasta / "nada.xml").string());
                                       }}}},
        {CodigoErro::biblioteca_falhou, {TipoErro::execucao, {[](P) {
                                             auto doc =
                                                 pdf::DocumentoPdf::criar(pdf::Contexto::criar());
                                             // Eight bytes that form no image go straight to the
                                             // PDF document without passing through
                                             // `decodificar_bytes`, so the failure is expected as
                                             // a library error of kind `execucao`, not as
                                             // `imagem_invalida`.
                                             const std::uint8_t lixo[] = {1, 2, 3, 4, 5, 6, 7, 8};
                                             doc.imagem(lixo, sizeof lixo);
                                         }}}},
    };
    return tabela;
}

TEST(Erros, CadaCodigoTemTipoEMensagemEmPortugues) {
    // Walks the enumeration by number, which relies on its values running from 0 without gaps and
    // on `fim` staying last.
    for (int i = 0; i < static_cast<int>(CodigoErro::fim); ++i) {
        const auto codigo = static_cast<CodigoErro>(i);
        const auto achado = gatilhos().find(codigo);
        // An assertion that ends the test, because the next line dereferences `achado`.
        ASSERT_NE(achado, gatilhos().end()) << "code " << i << " has no trigger in this test";
        const Gatilho& gatilho = achado->second;
        EXPECT_EQ(tipo_do_codigo(codigo), gatilho.tipo) << "code " << i;
        for (std::size_t k = 0; k < gatilho.acoes.size(); ++k) {
            // A new folder for each trigger keeps leftovers apart; both project triggers, for
            // instance, write the same "p.tessela.json".
            const teste::PastaTemporaria pasta;
            try {
                gatilho.acoes[k](pasta);
                // Reached only when the action returns normally. An exception that is not an
                // `Erro` is not caught here either: it leaves the loop and GoogleTest fails the
                // test.
                ADD_FAILURE() << "code " << i << ", trigger " << k << ": nothing raised";
            } catch (const Erro& e) {
                EXPECT_EQ(e.codigo(), codigo) << "trigger " << k << ": " << e.what();
                EXPECT_EQ(e.tipo(), gatilho.tipo) << e.what();
                EXPECT_TRUE(parece_portugues(e.what()))
                    << "code " << i << ": \"" << e.what() << "\"" << ingles_em(e.what());
            }
        }
    }
}

// An `Erro` shows its own text, a broken contract gets a prefix, and exhausted memory has a fixed
// sentence. Other standard exceptions lose their `what()`, so library text such as
// "vector::_M_range_check" does not reach the user.
TEST(Erros, FrentesMostramQualquerFalhaEmPortugues) {
    EXPECT_EQ(mensagem_para_usuario(Erro(CodigoErro::sem_fotos, "Nenhuma foto.")), "Nenhuma foto.");
    EXPECT_EQ(mensagem_para_usuario(ErroContrato("índice fora do plano")),
              "Erro interno: índice fora do plano");
    EXPECT_EQ(mensagem_para_usuario(std::bad_alloc()), "Memória insuficiente.");
    EXPECT_EQ(mensagem_para_usuario(std::out_of_range("vector::_M_range_check")),
              "Erro interno: erro inesperado.");
    // Even an error with no message must yield a sentence: `parece_portugues` refuses the empty
    // string, so passing it through unchanged would fail.
    EXPECT_TRUE(parece_portugues(mensagem_para_usuario(Erro(CodigoErro::fim, ""))));
}

// ---- every message written at a raise site ----

// The string literals inside each `Erro(CodigoErro::…, …)` and `ErroContrato(…)`
// of a source text, one entry per call.
std::vector<std::string> literais_levantados(const std::string& fonte) {
    // Each alternative consumes the opening parenthesis, and the first also the code and its
    // comma, so the scan starts among the message arguments. An `Erro` whose first argument is not
    // a literal `CodigoErro::` name is not matched.
    static const std::regex chamada(R"(\b(Erro\(\s*CodigoErro::\w+\s*,|ErroContrato\())");
    std::vector<std::string> achados;
    for (auto it = std::sregex_iterator(fonte.begin(), fonte.end(), chamada);
         it != std::sregex_iterator(); ++it) {
        std::size_t i = static_cast<std::size_t>(it->position() + it->length());
        // Starts at 1 for the parenthesis the pattern already consumed; the call ends when the
        // count returns to 0, even several lines further on.
        int profundidade = 1;
        std::string literais;
        while (i < fonte.size() && profundidade > 0) {
            const char c = fonte[i];
            if (c == '"') {
                // Consuming the literal here keeps parentheses inside a message out of the depth
                // count. The loop stops on the closing quote, which the `++i` at the bottom then
                // passes.
                for (++i; i < fonte.size() && fonte[i] != '"'; ++i) {
                    // Drops the backslash and keeps the character after it, so an escaped quote
                    // does not end the literal.
                    if (fonte[i] == '\\') ++i;
                    literais += fonte[i];
                }
                // Keeps the last word of one literal from merging with the first of the next.
                literais += ' ';
            } else if (c == '\'') {
                // Jumps to the closing quote of a character literal: two places for ')' and three
                // for an escape such as '\n'. Without it, a ')' in quotes would close the call too
                // early.
                i += fonte[i + 1] == '\\' ? 3 : 2;
            } else if (c == '(') {
                ++profundidade;
            } else if (c == ')') {
                --profundidade;
            }
            ++i;
        }
        // Added even when empty, so a call whose message is a named constant still counts.
        achados.push_back(literais);
    }
    return achados;
}

// Searches for English words instead of asking for `parece_portugues`, since the fragments of a
// message, or a call with no literal, may carry no sign of Portuguese at all.
TEST(Erros, NenhumaMensagemLevantadaNoCodigoEIngles) {
    const fs::path raiz = ORVELA_SOURCE_DIR;
    int chamadas = 0;
    for (const char* pasta : {"orvela", "cli", "tools"}) {
        for (const auto& entrada : fs::recursive_directory_iterator(raiz / pasta)) {
            const std::string extensao = entrada.path().extension().string();
            if (extensao != ".cpp" && extensao != ".hpp") continue;
            std::ifstream arquivo(entrada.path());
            std::stringstream texto;
            texto << arquivo.rdbuf();
            for (const std::string& literais : literais_levantados(texto.str())) {
                ++chamadas;
                EXPECT_EQ(ingles_em(literais), "")
                    << entrada.path().lexically_relative(raiz) << ": \"" << literais << "\"";
            }
        }
    }
    EXPECT_GT(chamadas, 100);  // the scan does find the raise sites
}

TEST(Erros, LeitorDeLiteraisAchaCadaChamada) {
    // The sample must not contain a closing parenthesis directly followed by a double quote, which
    // would end this raw string early.
    const std::string fonte = R"(
        throw Erro(CodigoErro::valor_invalido, "Fundo " + nome + " inválido (" + f(')') + ").");
        throw ErroContrato("lado \"alvo\" negativo");
        if (x) throw Erro(CodigoErro::sem_fotos,
                          MENSAGEM);
    )";
    // "Fundo " and " inválido (" each bring a space and the reader adds one after each literal,
    // hence three in a row. The quoted ')' passed to `f` leaves the depth alone, and MENSAGEM
    // yields the empty third entry.
    EXPECT_EQ(literais_levantados(fonte),
              (std::vector<std::string>{"Fundo   inválido ( ). ", "lado \"alvo\" negativo ", ""}));
}

}  // namespace
}  // namespace orvela
