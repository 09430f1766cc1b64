/*
 * Turns a command line into a PDF, a folder of JPEGs for the lab, a contact sheet, a list of
 * chosen codes or a copy of the chosen originals, and the outcome into an exit status. executar
 * parses the text into Argumentos, picks one flow and passes the heavy work to the functions held
 * in a Motor. Single values are checked while parsing, combinations of options after it, and
 * destinations before the analysis begins. main must install the signal handlers first, because
 * the cancel callback it gives the engine reads the flag those handlers set.
 */
#include "cli/linha_de_comando.hpp"
#include "cli/linha_de_comando_interno.hpp"

#include <unistd.h>
#include <csignal>
#include <memory>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <set>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/limpeza.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/texto/contagem.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/capas/estilo_capa.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/folha_contato.hpp"
#include "orvela/motor/laboratorio.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/projeto/projeto.hpp"

namespace orvela::cli {

namespace fs = std::filesystem;

namespace {

// A whole number as people type it: surrounding spaces, an optional sign, digits
// with single underscores between them ("1_000"). Absent when it is not one or
// does not fit.
std::optional<std::int64_t> ler_inteiro(const std::string& valor) {
    std::string texto = aparado(valor);
    bool negativo = false;
    // The sign comes off by hand because std::from_chars accepts no leading '+'. A second sign, as
    // in "+-5", then meets the digit loop and makes the value absent.
    if (!texto.empty() && (texto[0] == '+' || texto[0] == '-')) {
        negativo = texto[0] == '-';
        texto.erase(0, 1);
    }
    std::string digitos;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digitos += c;
        } else if (c == '_' && i > 0 && i + 1 < texto.size() &&
                   std::isdigit(static_cast<unsigned char>(texto[i - 1])) &&
                   std::isdigit(static_cast<unsigned char>(texto[i + 1]))) {
            // Dropping the underscore here is allowed only between two digits: "1_000" collects
            // "1000", while "_1", "1_" and "1__0" fail the test and return absent.
            continue;
        } else {
            return std::nullopt;
        }
    }
    // Blank text and a lone sign both arrive here with nothing collected.
    if (digitos.empty()) return std::nullopt;
    // The minus goes back before the conversion, not after it, so that the lowest 64-bit value
    // still parses: its magnitude, 9223372036854775808, does not fit as a positive number.
    if (negativo) digitos.insert(digitos.begin(), '-');
    std::int64_t numero = 0;
    const auto [fim, erro] =
        std::from_chars(digitos.data(), digitos.data() + digitos.size(), numero);
    // Overflow comes back as an error code, so "9223372036854775808" is absent and not clamped to
    // the largest value.
    if (erro != std::errc() || fim != digitos.data() + digitos.size()) return std::nullopt;
    return numero;
}

// A real number: surrounding spaces, an optional sign, decimal or exponent form,
// "inf" and "nan"; the Brazilian decimal comma ("3,5") as well as the point.
std::optional<double> ler_real(const std::string& valor) {
    std::string texto = aparado(valor);
    // A comma becomes the point only when it is the single comma and there is no point. "3,5"
    // reads as 3.5; "1.234,5" and "1,2,3" keep their commas, so the conversion stops early and the
    // end check below refuses them.
    if (const auto virgula = texto.find(','); virgula != std::string::npos &&
                                              texto.find(',', virgula + 1) == std::string::npos &&
                                              texto.find('.') == std::string::npos)
        texto[virgula] = '.';
    // std::from_chars reads a leading '-' but not a '+', so the plus has to go first.
    if (!texto.empty() && texto[0] == '+') texto.erase(0, 1);
    if (texto.empty() || texto[0] == '+') return std::nullopt;
    double numero = 0.0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero,
                                             std::chars_format::general);
    // Comparing the end pointer refuses trailing text such as "3mm", which would otherwise read as
    // 3. Infinity and not-a-number do get through, so each caller has to check its own range.
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return numero;
}

// Works byte by byte. The cast to unsigned char is required: std::tolower is undefined for
// negative values, and the bytes of accented UTF-8 letters are negative where char is signed.
std::string minusculas(std::string texto) {
    for (auto& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

}  // namespace

// ---- value checks ----

Modo modo_editorial(const std::string& valor) {
    // An unknown name comes back as an empty optional, which becomes the exception here; the other
    // named values below follow the same pattern, so the parser deals with one error type.
    const auto modo = modo_de_nome(valor);
    if (!modo)
        throw ValorInvalido("modo inválido: " + citar(valor) + ". Use 'prova' ou 'fotolivro'.");
    return *modo;
}

std::string caminho_pdf(const std::string& valor) {
    // An empty path is no file: it would put the PDF in the session folder unasked.
    if (valor.empty()) throw ValorInvalido("a saída não pode ser vazia; informe um arquivo .pdf");
    // The extension is lowered only for the comparison, so "Livro.PDF" passes. A file named just
    // ".pdf" is refused, because std::filesystem takes a leading dot as part of the name and finds
    // no extension.
    if (minusculas(fs::path(valor).extension().string()) != ".pdf")
        throw ValorInvalido("a saída deve terminar em .pdf");
    // Returned as typed: the lowered extension is not carried into the file name.
    return valor;
}

// Reads 64 bits and then narrows, so 3000000000 is refused by the range test instead of wrapping
// to a negative int.
int numero_inteiro(const std::string& valor) {
    const auto numero = ler_inteiro(valor);
    if (!numero || *numero < std::numeric_limits<int>::min() ||
        *numero > std::numeric_limits<int>::max())
        throw ValorInvalido("número inteiro inválido: " + citar(valor));
    return static_cast<int>(*numero);
}

// Two different messages can come out: text that is no number fails inside numero_inteiro, and a
// number out of range fails here. Zero is out of range.
int fotos_por_pagina(const std::string& valor) {
    const int numero = numero_inteiro(valor);
    if (numero < 1 || numero > POR_PAGINA_MAXIMO)
        throw ValorInvalido("fotos por página devem ficar entre 1 e " +
                            std::to_string(POR_PAGINA_MAXIMO) + ": " + citar(valor));
    return numero;
}

NivelQualidade qualidade_editorial(const std::string& valor) {
    const auto qualidade = qualidade_de_nome(valor);
    if (!qualidade)
        throw ValorInvalido("qualidade inválida: " + citar(valor) + ". Use leve, normal, alta.");
    return *qualidade;
}

// The list in the error message is built from COVER_STYLES, so a new style appears there by
// itself. The choices shown in the help are literal text in criar_parser and must be updated by
// hand.
EstiloCapa estilo_capa(const std::string& valor) {
    const auto estilo = estilo_de_nome(valor);
    if (!estilo) {
        std::string lista;
        for (const EstiloCapa e : COVER_STYLES)
            lista += (lista.empty() ? "" : ", ") + std::string(nome(e));
        throw ValorInvalido("capa inválida: " + citar(valor) + ". Use " + lista + ".");
    }
    return *estilo;
}

ModoDiagramacao modo_de_diagramacao(const std::string& valor) {
    const auto modo = diagramacao_de_nome(valor);
    if (!modo)
        throw ValorInvalido("diagramação inválida: " + citar(valor) +
                            ". Use 'catalogo' ou 'ajustada'.");
    return *modo;
}

double medianiz_em_mm(const std::string& valor) {
    const auto numero = ler_real(valor);  // "4,5" as the photographer writes it
    // The accepted range is written out and negated on purpose: for not-a-number both comparisons
    // are false, so "nan" is refused too, which a test for values outside the range would let
    // through. The 20 in the message is literal text and must follow MEDIANIZ_MAXIMA_MM.
    if (!numero || !(*numero >= 0.0 && *numero <= MEDIANIZ_MAXIMA_MM))
        throw ValorInvalido("medianiz inválida: " + citar(valor) +
                            ". Use um valor de 0 a 20 milímetros.");
    return *numero;
}

// Used twice with one meaning: as the default of --logo, and in config_dos_argumentos to tell that
// no other logo was named. The two must keep returning the same string, or the wordmark rule there
// stops working.
std::string logo_padrao() { return caminho("logo.png").string(); }

// ---- parser ----

namespace {

using Guardar = std::function<void(Argumentos&, const std::string&)>;

// A text printed on the cover or the pages: bounded like a project's, so that a
// run saved with --salvar-projeto can always be opened again.
Guardar texto_exibido(std::string Argumentos::*campo) {
    // The closure holds a pointer to a member, so one check serves several text fields. The length
    // compared is what largura_texto returns, not the byte count of the string.
    return [campo](Argumentos& a, const std::string& v) {
        if (largura_texto(v) > TEXTO_MAXIMO_PROJETO)
            throw ValorInvalido("texto longo demais: no máximo " +
                                std::to_string(TEXTO_MAXIMO_PROJETO) + " caracteres");
        a.*campo = v;
    };
}
// A path or a list of codes: an empty one names no file (an empty --selecao would
// build the whole session, an empty --escolhas would write into the session folder).
Guardar caminho_dado(std::string Argumentos::*campo) {
    return [campo](Argumentos& a, const std::string& v) {
        // Text made only of spaces counts as empty, but a path that passes is stored untrimmed,
        // since spaces may belong to a file name.
        if (aparado(v).empty()) throw ValorInvalido("o caminho não pode ser vazio");
        a.*campo = v;
    };
}
// The text argument is ignored: the presence of the option is the value. Nothing here sets the
// field back to false.
Guardar sinal(bool Argumentos::*campo) {
    return [campo](Argumentos& a, const std::string&) { a.*campo = true; };
}

}  // namespace

// Builds the option table. An entry joins names and help to a guardar closure that checks the text
// and writes one field of Argumentos, so a bad value throws before a flow starts. Several fields
// are optionals left absent when the option is not given; later code depends on telling that apart
// from a value equal to the default.
ParserEmPortugues criar_parser() {
    const std::string programa(PRODUCT_NAME);
    ParserEmPortugues parser(programa,
                             programa + ": gera um PDF editorial de uma sessão fotográfica.");
    using T = TipoOpcao;
    // Whether the folder is needed depends on the flow, so the flows test for it themselves:
    // opening a project works without one.
    parser.adicionar({.nomes = {"pasta"},
                      .tipo = T::Posicional,
                      .campo = "pasta",
                      .ajuda = "pasta com as fotos da sessão",
                      .guardar = caminho_dado(&Argumentos::pasta)});
    parser.adicionar({.nomes = {"-h", "--help", "--ajuda"},
                      .tipo = T::Ajuda,
                      .campo = "help",
                      .ajuda = "mostra esta ajuda e encerra"});
    parser.adicionar({.nomes = {"--versao"},
                      .tipo = T::Sinal,
                      .campo = "versao",
                      .ajuda = "mostra a versão e encerra",
                      .guardar = [programa](Argumentos&, const std::string&) {
                          // Throwing from the setter ends the parse on the spot, and executar
                          // turns the exception into output and status 0. The program name is
                          // captured by copy because the parser, and this closure with it,
                          // outlives the local variable.
                          throw SaidaDoParser(0, programa + " " + ORVELA_VERSAO + "\n", "");
                      }});
    parser.adicionar(
        {.nomes = {"-o", "--saida"},
         .campo = "saida",
         .ajuda = "caminho do PDF (padrão: PASTA/NOME - provas.pdf, ou PASTA/NOME - "
                  "fotolivro.pdf com --modo fotolivro)",
         .guardar = [](Argumentos& a, const std::string& v) { a.saida = caminho_pdf(v); }});
    parser.adicionar({.nomes = {"-t", "--titulo"},
                      .campo = "titulo",
                      .padrao = "",
                      .ajuda = "título da capa",
                      .guardar = texto_exibido(&Argumentos::titulo)});
    parser.adicionar({.nomes = {"-d", "--data"},
                      .campo = "data",
                      .padrao = "",
                      .ajuda = "data mostrada na capa",
                      .guardar = texto_exibido(&Argumentos::data)});
    parser.adicionar({.nomes = {"-n", "--por-pagina"},
                      .campo = "por_pagina",
                      .ajuda = "fotos por página",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          a.por_pagina = fotos_por_pagina(v);
                      }});
    parser.adicionar({.nomes = {"-q", "--qualidade"},
                      .campo = "qualidade",
                      .exibicao = "{leve,normal,alta}",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          a.qualidade = qualidade_editorial(v);
                      }});
    parser.adicionar({.nomes = {"--logo"},
                      .campo = "logo",
                      .padrao = logo_padrao(),
                      .guardar = caminho_dado(&Argumentos::logo)});
    parser.adicionar({.nomes = {"--estudio"},
                      .campo = "estudio",
                      .padrao = "",
                      .ajuda = "nome exibido quando não há logotipo",
                      .guardar = texto_exibido(&Argumentos::estudio)});
    parser.adicionar({.nomes = {"--site"},
                      .campo = "site",
                      .padrao = "",
                      .ajuda = "endereço mostrado no rodapé",
                      .guardar = texto_exibido(&Argumentos::site)});
    parser.adicionar({.nomes = {"--fundo"},
                      .campo = "fundo",
                      .padrao = std::string(FUNDO_PADRAO),
                      .ajuda = "cor de fundo, ex.: #16161A",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          // a colour that reads as none would quietly give the default
                          if (!cor_hex(v))
                              throw ValorInvalido("cor inválida: " + citar(v) +
                                                  ". Use #RRGGBB ou #RGB, ex.: #16161A.");
                          // cor_hex is called above only as a test; what is stored is the text
                          // itself, not the parsed colour.
                          a.fundo = v;
                      }});
    parser.adicionar({.nomes = {"--opacidade"},
                      .campo = "opacidade",
                      .ajuda = "força da marca d'água",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          // a fraction: infinities and not-a-number would unmark the proof
                          const auto numero = ler_real(v);
                          // Zero is accepted as a value, so a proof can be made with no visible
                          // watermark; prova_sem_marca finds that case and the summary warns about
                          // it. "0,3" and "0.3" both read as 0.3.
                          if (!numero || !(*numero >= 0.0 && *numero <= 1.0))
                              throw ValorInvalido("valor inválido: " + citar(v));
                          a.opacidade = *numero;
                      }});
    parser.adicionar({.nomes = {"--sangria"},
                      .campo = "sangria",
                      .exibicao = "MM",
                      .ajuda = "sangria para a gráfica, em milímetros de 0 a 5 (padrão: 0; 3 com "
                               "--laboratorio ou --impressao)",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          const auto numero = ler_real(v);
                          if (!numero || !(*numero >= 0.0 && *numero <= SANGRIA_MAXIMA_MM))
                              throw ValorInvalido("sangria inválida: " + citar(v) +
                                                  ". Use um valor de 0 a 5 milímetros.");
                          // Kept as an optional so that an explicit 0 differs from silence:
                          // "--impressao --sangria 0" stays at 0, while "--impressao" alone gets
                          // the lab's bleed.
                          a.sangria = *numero;
                      }});
    parser.adicionar({.nomes = {"--diagramacao"},
                      .campo = "diagramacao",
                      .exibicao = "{ajustada,catalogo}",
                      .ajuda = "páginas ajustadas às fotos (padrão) ou nos quadros fixos do "
                               "catálogo, como antes; um projeto guarda a sua",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          a.diagramacao = modo_de_diagramacao(v);
                      }});
    parser.adicionar(
        {.nomes = {"--medianiz"},
         .campo = "medianiz",
         .exibicao = "MM",
         .ajuda = "espaço entre as fotos de uma página, em milímetros de 0 a 20 "
                  "(padrão: 4; aceita vírgula)",
         .guardar = [](Argumentos& a, const std::string& v) { a.medianiz = medianiz_em_mm(v); }});
    parser.adicionar({.nomes = {"--formato"},
                      .campo = "formato",
                      .ajuda = "formato do livro: a4-paisagem (padrão), 30x30, 25x25, 20x20, "
                               "30x20, 40x30, 20x30 ou LxA em centímetros",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          const auto formato = formato_de_nome(v);
                          if (!formato)
                              throw ValorInvalido("formato inválido: " + citar(v) + ". Use " +
                                                  formatos_aceitos() + ".");
                          // The parsed format is stored, not its name, so later code does not have
                          // to read the text again or handle a bad one.
                          a.formato = *formato;
                      }});
    parser.adicionar({.nomes = {"--impressao"},
                      .tipo = T::Sinal,
                      .campo = "impressao",
                      .ajuda = "fotolivro em PDF/X-4 para a gráfica, com o perfil de impressão "
                               "como intenção de saída",
                      .guardar = sinal(&Argumentos::impressao)});
    parser.adicionar({.nomes = {"--perfil-impressao"},
                      .campo = "perfil_impressao",
                      .exibicao = "ARQUIVO",
                      .ajuda = "com --impressao, o perfil ICC da condição de impressão da "
                               "gráfica (padrão: o CMYK SWOP do Ghostscript)",
                      .guardar = caminho_dado(&Argumentos::perfil_impressao)});
    parser.adicionar({.nomes = {"--laboratorio"},
                      .campo = "laboratorio",
                      .exibicao = "PASTA",
                      .ajuda = "exporta o fotolivro para o laboratório: um JPEG sRGB a 300 ppi por "
                               "página, com sangria, na PASTA (em vez do PDF)",
                      .guardar = caminho_dado(&Argumentos::laboratorio)});
    parser.adicionar({.nomes = {"--laminas"},
                      .tipo = T::Sinal,
                      .campo = "laminas",
                      .ajuda = "com --laboratorio, um JPEG por lâmina: duas páginas lado a lado, "
                               "a primeira sozinha à direita",
                      .guardar = sinal(&Argumentos::laminas)});
    parser.adicionar(
        // The command line opens on the mosaic: from a terminal nobody picks cover photographs,
        // and the mosaic shows the session at a glance. The engine's own default stays the
        // classic cover, which a project or the desk chooses with its photographs.
        {.nomes = {"--capa"},
         .campo = "capa",
         .exibicao = "{mosaico,classica,curvas_editoriais}",
         .padrao = "mosaico",
         .ajuda = "estilo da capa: mosaico, clássica ou curvas editoriais",
         .guardar = [](Argumentos& a, const std::string& v) { a.capa = estilo_capa(v); }});
    parser.adicionar({.nomes = {"--sem-capa"},
                      .tipo = T::Sinal,
                      .campo = "sem_capa",
                      .guardar = sinal(&Argumentos::sem_capa)});
    parser.adicionar(
        {.nomes = {"--modo"},
         .campo = "modo",
         .exibicao = "{prova,fotolivro}",
         .padrao = "prova",
         .ajuda = "prova com marca e códigos, ou fotolivro limpo",
         .guardar = [](Argumentos& a, const std::string& v) { a.modo = modo_editorial(v); }});
    // Writes the same field as --modo, so later code cannot tell which of the two was used and
    // needs no case for the old option.
    parser.adicionar(
        {.nomes = {"--album"},
         .tipo = T::Sinal,
         .campo = "modo",
         .ajuda = "obsoleto: use --modo fotolivro",
         .guardar = [](Argumentos& a, const std::string&) { a.modo = Modo::fotolivro; }});
    parser.adicionar({.nomes = {"--semente"},
                      .campo = "semente",
                      .ajuda = "semente reproduzível do plano editorial",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          const auto numero = ler_inteiro(v);
                          // The seed takes the whole 64-bit range, negatives included, and so
                          // calls ler_inteiro directly: numero_inteiro would refuse values beyond
                          // an int.
                          if (!numero) throw ValorInvalido("valor inválido: " + citar(v));
                          a.semente = *numero;
                      }});
    parser.adicionar({.nomes = {"--salvar-projeto"},
                      .campo = "salvar_projeto",
                      .exibicao = "ARQUIVO",
                      .ajuda = "salva o plano reproduzível em um arquivo .tessela.json",
                      .guardar = caminho_dado(&Argumentos::salvar_projeto)});
    parser.adicionar({.nomes = {"--abrir-projeto"},
                      .campo = "abrir_projeto",
                      .exibicao = "ARQUIVO",
                      .ajuda = "abre um projeto salvo e exporta exatamente seu plano",
                      .guardar = caminho_dado(&Argumentos::abrir_projeto)});
    parser.adicionar({.nomes = {"--sobrescrever"},
                      .tipo = T::Sinal,
                      .campo = "sobrescrever",
                      .ajuda = "permite substituir explicitamente um PDF de destino existente (ou "
                               "os arquivos de uma exportação anterior para o laboratório)",
                      .guardar = sinal(&Argumentos::sobrescrever)});
    parser.adicionar({.nomes = {"--subpastas"},
                      .tipo = T::Sinal,
                      .campo = "subpastas",
                      .guardar = sinal(&Argumentos::subpastas)});
    parser.adicionar({.nomes = {"--amostra"},
                      .tipo = T::Sinal,
                      .campo = "amostra",
                      .ajuda = "usa só as 12 primeiras fotos",
                      .guardar = sinal(&Argumentos::amostra)});
    parser.adicionar({.nomes = {"--ordem"},
                      .campo = "ordem",
                      .exibicao = "{nome,captura}",
                      .padrao = "nome",
                      .ajuda = "ordem da sessão: nomes dos arquivos ou hora da captura (duas "
                               "câmeras)",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          // Spaces around the name are trimmed for the lookup, while the error
                          // message quotes the text as it was typed.
                          const auto ordem = ordem_de_nome(aparado(v));
                          if (!ordem)
                              throw ValorInvalido("ordem inválida: " + citar(v) +
                                                  ". Use nome ou captura.");
                          a.ordem = *ordem;
                      }});
    parser.adicionar({.nomes = {"--avaliacao-minima"},
                      .campo = "avaliacao_minima",
                      .exibicao = "N",
                      .ajuda = "só as fotos com pelo menos N estrelas no catálogo (padrão: 0, "
                               "sem as rejeitadas; -1 inclui as rejeitadas)",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          const auto n = ler_inteiro(v);
                          if (!n || *n < AVALIACAO_REJEITADA || *n > AVALIACAO_MAXIMA)
                              throw ValorInvalido("avaliação inválida: " + citar(v) +
                                                  ". Use de -1 a 5.");
                          // The bounds were compared on the 64-bit number, so this cast cannot
                          // change the value.
                          a.avaliacao_minima = static_cast<int>(*n);
                      }});
    parser.adicionar(
        {.nomes = {"--folha-de-contato"},
         .tipo = T::Sinal,
         .campo = "folha_de_contato",
         .ajuda = "gera a folha de contato: todas as fotos em grade, na ordem dos arquivos",
         .guardar = sinal(&Argumentos::folha_de_contato)});
    parser.adicionar({.nomes = {"--sem-formulario"},
                      .tipo = T::Sinal,
                      .campo = "sem_formulario",
                      .ajuda = "prova sem as caixas de favoritas que o cliente marca no PDF",
                      .guardar = sinal(&Argumentos::sem_formulario)});
    parser.adicionar({.nomes = {"--pacote"},
                      .campo = "pacote",
                      .exibicao = "N",
                      .ajuda = "fotos incluídas no pacote do cliente: a prova pede \"Escolha "
                               "até N fotos\" e a leitura das escolhas conta contra N",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          const auto n = ler_inteiro(v);
                          // Zero is refused because it already has a meaning further on:
                          // mostrar_escolhas takes a package of 0 as not given and uses the number
                          // read from the proof.
                          if (!n || *n < 1 || *n > PACOTE_MAXIMO)
                              throw ValorInvalido("pacote inválido: " + citar(v) +
                                                  ". Use um número de fotos a partir de 1.");
                          a.pacote = static_cast<int>(*n);
                      }});
    parser.adicionar({.nomes = {"--escolhas"},
                      .campo = "escolhas",
                      .exibicao = "ARQUIVO",
                      .ajuda =
                          "mostra as fotos escolhidas na prova devolvida pelo cliente ou numa "
                          "lista de códigos (com PASTA, confere os códigos nas fotos da sessão)",
                      .guardar = caminho_dado(&Argumentos::escolhas)});
    parser.adicionar({.nomes = {"--formato-lista"},
                      .campo = "formato_lista",
                      .exibicao = "{lista,csv,filtro}",
                      .padrao = "lista",
                      .ajuda = "com --escolhas: um código por linha, CSV (código, arquivo, "
                               "página) ou filtro separado por vírgulas para o catálogo",
                      .guardar = [](Argumentos& a, const std::string& v) {
                          // After trimming, the comparison is exact: " csv " is accepted and "CSV"
                          // is not.
                          const std::string formato = aparado(v);
                          if (formato == "lista")
                              a.formato_lista = FormatoLista::lista;
                          else if (formato == "csv")
                              a.formato_lista = FormatoLista::csv;
                          else if (formato == "filtro")
                              a.formato_lista = FormatoLista::filtro;
                          else
                              throw ValorInvalido("formato inválido: " + citar(v) +
                                                  ". Use lista, csv ou filtro.");
                      }});
    parser.adicionar({.nomes = {"--marcar-escolhidas"},
                      .tipo = T::Sinal,
                      .campo = "marcar_escolhidas",
                      .ajuda = "com --escolhas e PASTA: marca as escolhidas no catálogo (rótulo "
                               "verde e palavra-chave em arquivos .xmp ao lado dos originais, "
                               "sem tocar nas fotos)",
                      .guardar = sinal(&Argumentos::marcar_escolhidas)});
    parser.adicionar(
        {.nomes = {"--selecao"},
         .campo = "selecao",
         .exibicao = "ARQUIVO",
         .ajuda = "monta o PDF só com as fotos escolhidas na prova devolvida ou na lista",
         .guardar = caminho_dado(&Argumentos::selecao)});
    parser.adicionar({.nomes = {"--copiar-escolhidas"},
                      .campo = "copiar_escolhidas",
                      .exibicao = "DESTINO",
                      .ajuda = "com --selecao, copia os originais das fotos escolhidas (RAW "
                               "incluídos) para a pasta DESTINO, sem substituir nada",
                      .guardar = caminho_dado(&Argumentos::copiar_escolhidas)});
    // Served before the command line runs (the entry starts the desk instead);
    // listed here so that the help shows it.
    parser.adicionar({.nomes = {"--mesa"},
                      .tipo = T::Sinal,
                      .campo = "mesa",
                      .ajuda = "abre a mesa de edição; com PASTA, analisa a pasta; com "
                               "ARQUIVO.tessela.json, abre o projeto",
                      .guardar = [](Argumentos&, const std::string&) {}});
    return parser;
}

// Used by the folder and contact sheet flows, which both call com_padroes() on the result; the
// output path can still be empty at this point. The project flow starts from the stored
// configuration instead, so an option handled only here has no effect on an opened project.
Config config_dos_argumentos(const Argumentos& args) {
    // The mode alone decides the watermark and the codes. Opacity stays a separate value, which is
    // why prova_sem_marca has to look at both.
    const bool limpo = args.modo == Modo::fotolivro;
    // Designated initialisers must follow the order in which the fields are declared, so a new one
    // goes in its declared place. value_or fills only what was not given: --laboratorio alone
    // yields quality alta and the lab's bleed, while --laboratorio with "-q leve" keeps leve. The
    // press raises the bleed in the same way but leaves the quality at normal.
    return Config({
        .pasta = args.pasta,
        .saida = args.saida,
        .titulo = args.titulo,
        .subtitulo = args.data,
        .por_pagina = args.por_pagina,
        .paisagem = true,
        .girar_horizontais = false,
        .qualidade = args.qualidade.value_or(args.laboratorio.empty() ? NivelQualidade::normal
                                                                      : NivelQualidade::alta),
        .marca_dagua = !limpo,
        .mostrar_codigos = !limpo,
        .marca_opacidade = args.opacidade,
        // the program's own placeholder never stands in for a studio: with a studio
        // name and no logo of its own, the covers show the name as a wordmark
        .logo = args.logo == logo_padrao() && !aparado(args.estudio).empty() ? std::string()
                                                                             : args.logo,
        .estudio = args.estudio,
        .site = args.site,
        .cor_fundo = args.fundo,
        .recursivo = args.subpastas,
        // the lab and the press get the bleed they ask for unless another is given
        .sangria_mm = args.sangria.value_or(
            args.impressao || !args.laboratorio.empty() ? SANGRIA_LABORATORIO_MM : 0.0),
        .formato = args.formato,
        .impressao = args.impressao,
        .perfil_impressao = args.perfil_impressao,
        .capa_mosaico = !args.sem_capa,
        .estilo_capa = args.capa,
        .limite = args.amostra ? 12 : 0,
        .modo = args.modo,
        .semente = args.semente,
        .formulario = !args.sem_formulario,
        .diagramacao = args.diagramacao.value_or(ModoDiagramacao::ajustada),
        .medianiz_mm = args.medianiz.value_or(MEDIANIZ_PADRAO_MM),
        .ordem = args.ordem,
        .avaliacao_minima = args.avaliacao_minima,
        .pacote = args.pacote,
    });
}

// ---- progress and destination ----

ProgressoDaLinha progresso_da_linha(std::ostream& saida, bool terminal) {
    // The state shared by the callback, the closing function and the pointer to the last message.
    // It lives on the heap because those three outlast this call. The stream is held by reference
    // instead, so it must outlive both functions.
    struct Estado {
        std::string ultima;
        std::set<std::string> fases;  // the phases shown so far
        bool repetida = false;        // the running phase was shown before (a replay)
        bool aberta = false;          // an overwritten line waits for its line break
    };
    auto estado = std::make_shared<Estado>();
    // The aliasing constructor of shared_ptr: it points at the string inside Estado but owns the
    // whole object, so the text stays readable even after both functions have been destroyed.
    auto ultima = std::shared_ptr<std::string>(estado, &estado->ultima);
    // On a terminal the messages overwrite one line. Elsewhere only the first opening of a phase
    // is printed, so a log gets one line per phase and not one per photograph.
    Progresso progresso = [&saida, terminal, estado](int feito, int, const std::string& mensagem) {
        Estado& e = *estado;
        if (feito == 0) {  // a phase opens
            // insert tells whether the name was new. A phase that opens a second time marks itself
            // as a replay, and its later messages stay silent too, because the mark changes only
            // when a call with feito equal to 0 arrives.
            e.repetida = !e.fases.insert(mensagem).second;
            if (e.repetida) return;
            if (!terminal) {
                e.ultima = mensagem;
                saida << exibivel(mensagem) << "\n" << std::flush;
                return;
            }
        }
        // The opening message of a new phase on a terminal also falls through to here and is drawn
        // like the others. A text equal to the last one is dropped, which spares a redraw when the
        // engine reports the same message again.
        if (!terminal || e.repetida || mensagem == e.ultima) return;
        e.ultima = mensagem;
        const std::string texto = exibivel(mensagem);
        const std::size_t largura = largura_texto(texto);
        saida << '\r' << texto;
        // The carriage return moves the cursor but erases nothing, so spaces cover the end of an
        // earlier, longer message: a text 20 wide gets 28 of them. The width is used and not the
        // byte count, since accents take more than one byte.
        if (largura < 48) saida << std::string(48 - largura, ' ');
        saida.flush();
        e.aberta = true;
    };
    // Clearing the mark makes a second call do nothing, so a flow can close the line before it
    // prints and executar can close it again at the end without leaving a blank line.
    std::function<void()> encerrar = [&saida, estado] {
        if (!estado->aberta) return;
        saida << "\n" << std::flush;
        estado->aberta = false;
    };
    return {std::move(progresso), std::move(ultima), std::move(encerrar)};
}

ProgressoDaLinha progresso_da_linha() {
    // It is the error stream that is tested, because the progress goes there: with standard output
    // sent to a file, the line on the terminal still updates in place.
    return progresso_da_linha(std::cerr, ::isatty(STDERR_FILENO) == 1);
}

void validar_destino_pdf(const std::string& caminho, bool sobrescrever,
                         const std::vector<std::string>& fotos) {
    conferir_destino(caminho, regra_do_pdf(sobrescrever, fotos));
}

void limpar_restos_do_destino(const std::string& caminho) {
    std::error_code erro;
    // Made absolute first because a bare name such as "livro.pdf" has an empty parent path;
    // absolute, its parent is the current folder. If that fails the cleaning is skipped and the
    // run goes on, since it is a courtesy and not a condition.
    const fs::path absoluto = fs::absolute(caminho, erro);
    if (!erro) limpar_restos(absoluto.parent_path());
}

// Gathers the paths of the photographs and of their twins for the destination rules.
// fluxo_da_pasta asks for it only when overwriting is allowed or a project is to be saved, which
// spares an extra listing of the folder otherwise. A folder that cannot be listed gives an empty
// list, because the listing throws before the loop starts; the error is not reported from here.
std::vector<std::string> fotos_intocaveis(const std::string& pasta, bool recursivo) {
    std::vector<std::string> caminhos;
    try {
        for (const Foto& foto : listar_fotos(pasta, recursivo)) {
            caminhos.push_back(foto.caminho);
            for (const Foto& gemea : foto.gemeas) caminhos.push_back(gemea.caminho);
        }
    } catch (const Erro&) {
    }
    return caminhos;
}

// ---- projects ----

void gravar_estado_do_projeto(const std::string& path, const Config& config,
                              const PlanAnalysisResult& analysis, bool sobrescrever) {
    // The paths are copied in the order of analysis.photos. Keep that order, since the plan saved
    // beside them comes from the same analysis.
    std::vector<std::string> caminhos;
    caminhos.reserve(analysis.photos.size());
    for (const PhotoInfo& foto : analysis.photos) caminhos.push_back(foto.path);
    save_project(path,
                 ProjectState{
                     .config = ProjectConfig::from_motor_config(config),
                     .plan = analysis.plan,
                     .photo_paths = std::move(caminhos),
                 },
                 sobrescrever);
}

// The counterpart of gravar_estado_do_projeto: the stored configuration is converted back to the
// engine's type. Only the configuration and the plan leave this function; the photo_paths of the
// loaded state go no further.
ProjetoAberto abrir_arquivo_de_projeto(const std::string& path) {
    ProjectState estado = load_project(path);
    return ProjetoAberto{.config = estado.config.to_motor_config(), .plan = std::move(estado.plan)};
}

// ---- the engine's seam ----

Motor motor_padrao(Cancelar cancelar) {
    // The engine operations the command line calls; tests put fakes in their place.
    // One set of caches for the run: the export finds the folder measured by the
    // plan and the logo already read.
    auto caches = std::make_shared<Caches>();
    // The closures that need the caches copy the shared pointer, so the caches live as long as any
    // copy of this Motor. The engine receives a plain pointer, which is good for the length of the
    // call. Saving and opening a project take no cancel callback, so an interruption is not
    // noticed inside them.
    return Motor{
        .analisar_plano =
            [cancelar, caches](const Config& config, const Progresso& progresso) {
                return analisar_plano(config, progresso, cancelar, caches.get());
            },
        .exportar =
            [cancelar, caches](const Config& config, const BookPlan& plan,
                               const Progresso& progresso, bool sobrescrever) {
                return exportar(config, plan, progresso, cancelar, sobrescrever, caches.get());
            },
        .salvar_estado = gravar_estado_do_projeto,
        .abrir_projeto = abrir_arquivo_de_projeto,
        .copiar_escolhidas =
            [cancelar](const std::vector<Foto>& fotos, const std::string& destino,
                       const Progresso& progresso) {
                return copiar_escolhidas(fotos, destino, progresso, cancelar);
            },
        .folha_de_contato =
            [cancelar, caches](const Config& config, const Progresso& progresso,
                               bool sobrescrever) {
                return gerar(config, progresso, cancelar, sobrescrever, caches.get());
            },
        .laboratorio =
            [cancelar, caches](const Config& config, const BookPlan& plan,
                               const OpcoesLaboratorio& opcoes, const Progresso& progresso,
                               bool sobrescrever) {
                return exportar_laboratorio(config, plan, opcoes, progresso, cancelar, sobrescrever,
                                            caches.get());
            },
    };
}

// ---- main ----

namespace {

// What the summary prints: the result, its mode and its seed, and whether a proof
// went out without its watermark.
struct Execucao {
    Resultado resultado;
    // Text and not a Modo, because the contact sheet puts its own name here and has no plan to
    // take a mode from.
    std::string modo;
    std::int64_t semente = 0;
    bool sem_marca = false;
};

// The book out of a plan: the lab's files into their folder, or the PDF.
Resultado exportar_livro(const Argumentos& args, const Motor& motor, const Config& config,
                         const BookPlan& plan, const Progresso& progresso) {
    // Choosing the lab means no PDF at all. conferir_saida_do_livro has already refused --saida
    // beside --laboratorio, so no output path given by the user is dropped here.
    if (!args.laboratorio.empty())
        return motor.laboratorio(config, plan, {args.laboratorio, args.laminas}, progresso,
                                 args.sobrescrever);
    return motor.exportar(config, plan, progresso, args.sobrescrever);
}

// Where the book goes may not be taken, checked before any photograph is read.
void validar_destino_do_livro(const Argumentos& args, const Config& config,
                              const std::vector<std::string>& intocaveis = {}) {
    // The list of untouchable photographs is used for the PDF alone; the lab's destination is a
    // folder and goes through a check of its own.
    if (!args.laboratorio.empty())
        verificar_pasta_do_laboratorio(args.laboratorio, args.sobrescrever);
    else
        validar_destino_pdf(config.saida, args.sobrescrever, intocaveis);
}

// A proof asks for its watermark; at opacity 0 nothing is burnt into the photographs.
bool prova_sem_marca(const Config& config, Modo modo) {
    // Written as "not greater than zero" so that not-a-number counts as unmarked as well. A book
    // is excluded by its mode, since it is meant to go out clean.
    return modo == Modo::prova && config.marca_dagua && !(config.marca_opacidade > 0.0);
}

// The page layout and gutter asked for on the command line, over a project's own.
void aplicar_diagramacao(const Argumentos& args, Config& config) {
    // Both are optionals, so an option that was not given leaves the stored value alone; a plain
    // default would silently replace the layout saved in the project.
    if (args.diagramacao) config.diagramacao = *args.diagramacao;
    if (args.medianiz) config.medianiz_mm = *args.medianiz;
}

// Exports a stored plan without analysing the folder again. The options copied into the project's
// configuration are the output, the layout, the gutter, the press, its profile and the bleed; the
// rest of the configuration is the project's own.
Execucao fluxo_do_projeto(const ParserEmPortugues& parser, const Argumentos& args,
                          const Motor& motor, const ProgressoDaLinha& linha, std::ostream& saida) {
    // One of the two destinations is required because no default is offered for a project. As
    // elsewhere in these flows, the code below relies on parser.erro not returning.
    if (args.saida.empty() && args.laboratorio.empty())
        parser.erro("ao abrir um projeto, informe --saida com um novo arquivo .pdf");
    ProjetoAberto projeto = motor.abrir_projeto(args.abrir_projeto);
    projeto.config = Config(definir_saida(projeto.config, args.saida));
    // Runs once the configuration holds its new output. With --laboratorio the path is the lab's
    // folder, so it is the folder containing it that gets cleaned.
    limpar_restos_do_destino(args.laboratorio.empty() ? projeto.config.saida : args.laboratorio);
    aplicar_diagramacao(args, projeto.config);
    // How the stored plan goes out is this run's choice: the press, the lab, and the
    // bleed they take (the project's own, or the lab's when it has none).
    if (args.impressao) projeto.config.impressao = true;
    if (!args.perfil_impressao.empty()) projeto.config.perfil_impressao = args.perfil_impressao;
    // Three cases, in order. A given --sangria wins, even 0. Otherwise the press or the lab fills
    // in its own bleed when the project has none: a stored 0 becomes SANGRIA_LABORATORIO_MM, a
    // stored 2 stays 2. An ordinary export leaves the stored value as it is.
    if (args.sangria)
        projeto.config.sangria_mm = *args.sangria;
    else if ((args.impressao || !args.laboratorio.empty()) && !(projeto.config.sangria_mm > 0.0))
        projeto.config.sangria_mm = SANGRIA_LABORATORIO_MM;
    // Comes after the changes above because it reads the final output path, and before the export
    // so that a refused destination costs no work.
    validar_destino_do_livro(args, projeto.config);
    Resultado resultado =
        exportar_livro(args, motor, projeto.config, projeto.plan, linha.progresso);
    // Ends the overwritten line before anything goes to standard output; on a terminal the next
    // text would otherwise continue on the progress line.
    linha.encerrar();
    saida << "Projeto aberto: " << exibivel(args.abrir_projeto) << "\n";
    // Mode and seed are read from the plan and not from the arguments: --modo and --semente do not
    // alter a plan that is already made.
    return {std::move(resultado), std::string(nome(projeto.plan.mode)), projeto.plan.seed,
            prova_sem_marca(projeto.config, projeto.plan.mode)};
}

// The chosen codes of a returned proof or a list, checked against the session's
// photographs when a folder is given, else against the proof's own boxes. An
// entry that matches no photograph is an input error naming it.
struct EscolhaConferida {
    EscolhasLidas lidas;
    // The codes that conferir matched, not the entries as the client typed them; those remain in
    // lidas.
    std::vector<std::string> codigos;
    std::vector<Foto> fotos;  // the session's, when a folder was given
};

EscolhaConferida conferir_escolhas(const ParserEmPortugues& parser, const std::string& arquivo,
                                   const Argumentos& args) {
    EscolhaConferida escolha{ler_escolhas(arquivo), {}, {}};
    std::vector<std::string> codigos;
    // A given folder takes precedence even for a returned proof, because the callers then need the
    // photographs themselves and not just their codes. Without it, escolha.fotos stays empty.
    if (!args.pasta.empty()) {
        escolha.fotos = listar_fotos(args.pasta, args.subpastas);
        codigos = codigos_das_fotos(escolha.fotos);
    } else if (escolha.lidas.da_prova) {
        // A returned proof brings its own full set of boxes to check against. A plain list has
        // nothing of the kind, so it falls to the error below and needs the folder.
        codigos = escolha.lidas.da_prova_toda;
    } else {
        parser.erro("para conferir uma lista de códigos, informe também a pasta da sessão");
    }
    Conferencia conferencia = conferir(escolha.lidas.entradas, codigos);
    if (!conferencia.desconhecidos.empty()) {
        const std::size_t n = conferencia.desconhecidos.size();
        std::vector<std::string> nomeados;
        // At most 12 codes are named, to keep the message readable: with 15 unknown ones it lists
        // 12 and adds " e mais 3".
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 12); ++i)
            nomeados.push_back(conferencia.desconhecidos[i]);
        std::string lista = juntar(nomeados, ", ");
        if (n > nomeados.size()) lista += " e mais " + std::to_string(n - nomeados.size());
        throw Erro(CodigoErro::valor_invalido,
                   (n == 1 ? "Código que não corresponde a nenhuma foto"
                           : "Códigos que não correspondem a nenhuma foto") +
                       std::string(args.pasta.empty() ? " da prova: " : " da sessão: ") + lista +
                       ".");
    }
    // Comes after the unknown codes have been refused, so it works on matched codes only, and
    // before the move below, which empties conferencia.escolhidos. It needs the photographs, hence
    // the test for a folder.
    if (!args.pasta.empty())
        conferir_sessao(escolha.lidas, conferencia.escolhidos, escolha.fotos, args.pasta, arquivo);
    escolha.codigos = std::move(conferencia.escolhidos);
    return escolha;
}

// One wording for two uses: --escolhas prints it as an ordinary report and still succeeds, while
// --selecao and --copiar-escolhidas throw it as an error.
std::string nenhuma_escolhida(const EscolhaConferida& escolha) {
    return escolha.lidas.da_prova
               ? "Nenhuma foto escolhida: nenhuma caixa de favorita está marcada nesta prova."
               : "Nenhuma foto escolhida: a lista não traz nenhum código.";
}

std::string contagem_de_escolhidas(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " foto escolhida" : " fotos escolhidas");
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string campo_csv(const std::string& texto) {
    if (texto.find_first_of(",\"\r\n") == std::string::npos) return texto;
    std::string citado = "\"";
    for (const char c : texto) {
        // An inner quote is doubled, as CSV readers expect: the text a"b comes out as "a""b".
        if (c == '"') citado += '"';
        citado += c;
    }
    return citado + "\"";
}

// The chosen codes in the asked form: one per line; CSV rows of code, file (with
// the session's folder) and the proof's page; or one line for a catalogue's
// search field.
void imprimir_lista(const EscolhaConferida& escolha, FormatoLista formato, std::ostream& saida) {
    if (formato == FormatoLista::filtro) {
        std::vector<std::string> codigos;
        // The codes pass through exibivel one by one and are joined afterwards, so the separating
        // commas are added to finished text. They are not quoted as in the CSV form.
        for (const std::string& codigo : escolha.codigos) codigos.push_back(exibivel(codigo));
        saida << juntar(codigos, ",") << "\n";
        return;
    }
    if (formato == FormatoLista::lista) {
        for (const std::string& codigo : escolha.codigos) saida << exibivel(codigo) << "\n";
        return;
    }
    // Built only for CSV, after the two simpler forms have returned. emplace does not replace an
    // entry, so if two photographs share a code the first one in the list names the file. Without
    // a folder the map is empty.
    std::map<std::string, std::string> arquivos;
    for (const Foto& foto : escolha.fotos)
        arquivos.emplace(foto.rotulo, nome_arquivo(foto.caminho));
    saida << "codigo,arquivo,pagina\n";
    for (const std::string& codigo : escolha.codigos) {
        const auto arquivo = arquivos.find(codigo);
        const auto pagina = escolha.lidas.paginas.find(codigo);
        // What is not known leaves an empty column, so a row keeps its three columns: a code with
        // neither file nor page prints as "A12,,". Page 0 counts as not known.
        saida << campo_csv(exibivel(codigo)) << ","
              << (arquivo == arquivos.end() ? "" : campo_csv(exibivel(arquivo->second))) << ","
              << (pagina == escolha.lidas.paginas.end() || pagina->second == 0
                      ? std::string()
                      : std::to_string(pagina->second))
              << "\n";
    }
}

// A text the client wrote, its later lines indented under the label.
std::string escrito_pelo_cliente(const std::string& texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find_first_of("\r\n", inicio)) != std::string::npos;) {
        // The split comes before exibivel, which then gets one line at a time; the breaks added at
        // the end are ours and not the client's.
        linhas.push_back(exibivel(texto.substr(inicio, fim - inicio)));
        // A carriage return followed by a line feed counts as one break: in "a\r\nb" the break is
        // found at 1 and reading resumes at 3. A lone "\r" as the last character is compared as a
        // one-character piece, differs from the pair and advances by 1.
        inicio = fim + (texto.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
    }
    // Takes what follows the last break. When the text ends in a break, inicio equals its length;
    // substr allows that and gives an empty last line.
    linhas.push_back(exibivel(texto.substr(inicio)));
    return juntar(linhas, "\n  ");
}

// --escolhas: the chosen codes (one per line by default), then their count
// against the package and what the client wrote. A proof returned with no box
// ticked is no error: it says so, with a count of zero. In CSV and filter form
// standard output holds the list alone; the rest goes to the error stream.
int mostrar_escolhas(const ParserEmPortugues& parser, const Argumentos& args, std::ostream& saida,
                     std::ostream& erros) {
    // These options would start other work or another output in the same run. They are refused
    // instead of ignored, so the user is not left believing that both were done.
    if (!args.abrir_projeto.empty() || !args.selecao.empty() || !args.copiar_escolhidas.empty() ||
        args.folha_de_contato)
        parser.erro("opção --escolhas: use-a só com a PASTA da sessão (e --subpastas)");
    if (args.marcar_escolhidas && args.pasta.empty())
        parser.erro("opção --marcar-escolhidas: informe também a PASTA da sessão");
    const EscolhaConferida escolha = conferir_escolhas(parser, args.escolhas, args);
    std::ostream& relato = args.formato_lista == FormatoLista::lista ? saida : erros;
    if (escolha.codigos.empty()) relato << nenhuma_escolhida(escolha) << "\n";
    imprimir_lista(escolha, args.formato_lista, saida);
    // Flushed before the report because the two may be different streams; on one terminal the
    // count could otherwise appear before the list it counts.
    saida.flush();
    // A package given on this command line wins over the number read from the proof.
    const int pacote = args.pacote > 0 ? args.pacote : escolha.lidas.pacote;
    relato << contagem_contra_o_pacote(escolha.codigos.size(), pacote) << "\n";
    if (!escolha.lidas.cliente.empty())
        relato << "Cliente: " << escrito_pelo_cliente(escolha.lidas.cliente) << "\n";
    if (!escolha.lidas.observacoes.empty())
        relato << "Observações: " << escrito_pelo_cliente(escolha.lidas.observacoes) << "\n";
    relato.flush();
    // The marks are written after the list and the count have gone out, so a failure here does not
    // take the answer away from the user. The folder is known to be given, by the check at the
    // top, so escolha.fotos is filled.
    if (args.marcar_escolhidas && !escolha.codigos.empty()) {
        const MarcacaoCatalogo marcacao =
            marcar_no_catalogo(so_escolhidas(escolha.fotos, escolha.codigos));
        relato << "Escolha marcada no catálogo: "
               << contagem(marcacao.sidecars, "arquivo .xmp", "arquivos .xmp") << " ("
               << marcacao.novos << (marcacao.novos == 1 ? " novo" : " novos") << "), rótulo "
               << ROTULO_ESCOLHIDA << " e palavra-chave \"" << PALAVRA_CHAVE_ESCOLHIDA << "\"\n"
               << std::flush;
    }
    return 0;
}

// The chosen codes for --selecao; choosing nothing leaves nothing to build or copy.
std::vector<std::string> codigos_da_selecao(const ParserEmPortugues& parser,
                                            const Argumentos& args) {
    const EscolhaConferida escolha = conferir_escolhas(parser, args.selecao, args);
    // An error and not an empty result: the callers store what comes back in config.selecao, and
    // here an empty choice is no order for a book.
    if (escolha.codigos.empty()) throw Erro(CodigoErro::valor_invalido, nenhuma_escolhida(escolha));
    return escolha.codigos;
}

// --copiar-escolhidas: the chosen originals, twins included, into a folder.
int copiar(const ParserEmPortugues& parser, const Argumentos& args, const Motor& motor,
           const ProgressoDaLinha& linha, std::ostream& saida) {
    if (args.selecao.empty())
        parser.erro(
            "opção --copiar-escolhidas: informe também --selecao com a prova devolvida ou a lista");
    if (args.pasta.empty()) parser.erro("informe a pasta da sessão");
    if (aparado(args.copiar_escolhidas).empty())
        parser.erro("opção --copiar-escolhidas: informe a pasta de destino");
    // Calls conferir_escolhas directly, and not codigos_da_selecao, because the copy needs the
    // photographs as well as the codes. The folder was required above, so they are there.
    const EscolhaConferida escolha = conferir_escolhas(parser, args.selecao, args);
    if (escolha.codigos.empty()) throw Erro(CodigoErro::valor_invalido, nenhuma_escolhida(escolha));
    const std::vector<Foto> fotos = so_escolhidas(escolha.fotos, escolha.codigos);
    // An empty std::function tests false, so a Motor may leave this entry unset. The program's own
    // function then runs directly, without the cancel callback that motor_padrao binds.
    const CopiaDasEscolhidas feito =
        motor.copiar_escolhidas
            ? motor.copiar_escolhidas(fotos, args.copiar_escolhidas, linha.progresso)
            : copiar_escolhidas(fotos, args.copiar_escolhidas, linha.progresso);
    linha.encerrar();
    // Photographs and files are counted apart, since the twins are copied too: one photograph with
    // a RAW beside it can mean two files.
    saida << contagem_de_escolhidas(fotos.size()) << " · " << feito.copiados
          << (feito.copiados == 1 ? " arquivo copiado para " : " arquivos copiados para ")
          << exibivel(args.copiar_escolhidas);
    if (feito.ja_estavam > 0)
        saida << " (" << feito.ja_estavam
              << (feito.ja_estavam == 1 ? " já estava lá, igual ao original)"
                                        : " já estavam lá, iguais aos originais)");
    saida << "\n" << std::flush;
    return 0;
}

// Where a book of the chosen photographs goes when no -o is given: beside the
// proof, never over it.
std::string saida_das_escolhidas(const Config& completa, const std::string& sufixo) {
    // For the folder /fotos/praia and the suffix "escolhidas" the result is /fotos/praia/praia -
    // escolhidas.pdf. The suffix is what keeps it apart from the default names of the proof and
    // the book.
    const fs::path pasta(completa.pasta);
    std::string nome = pasta.filename().string();
    if (nome.empty()) nome = pasta.string();
    return (pasta / (nome + " - " + sufixo + ".pdf")).string();
}

// Plans and exports a session folder. The order matters: selection, destinations, analysis,
// project, export. Wrong codes and refused destinations thus end the run before the long part, and
// the analysis result feeds both the saved project and the book.
Execucao fluxo_da_pasta(const ParserEmPortugues& parser, const Argumentos& args, const Motor& motor,
                        const ProgressoDaLinha& linha, std::ostream& saida) {
    if (args.pasta.empty()) parser.erro("informe a pasta da sessão ou use --abrir-projeto");
    Config config = config_dos_argumentos(args).com_padroes();
    if (!args.selecao.empty()) {
        config.selecao = codigos_da_selecao(parser, args);
        // The test looks at what the user gave and not at config.saida, because the configuration
        // has been through com_padroes by now.
        if (aparado(args.saida).empty()) config.saida = saida_das_escolhidas(config, "escolhidas");
    }
    // Both destinations are checked before any photograph is read. A project may
    // be named anything, a photograph's name too: its refusal says so.
    const std::vector<std::string> intocaveis =
        args.sobrescrever || !args.salvar_projeto.empty()
            ? fotos_intocaveis(config.pasta, config.recursivo)
            : std::vector<std::string>{};
    limpar_restos_do_destino(args.laboratorio.empty() ? config.saida : args.laboratorio);
    validar_destino_do_livro(args, config, intocaveis);
    if (!args.salvar_projeto.empty()) {
        limpar_restos_do_destino(args.salvar_projeto);
        std::error_code erro;
        // weakly_canonical resolves links and dots in the part of the path that exists and tidies
        // the rest, so "./a.pdf" and "a.pdf" compare equal even before either file is there.
        // Comparing the texts would miss that, and the PDF would then be written over the project.
        if (fs::weakly_canonical(fs::absolute(args.salvar_projeto), erro) ==
            fs::weakly_canonical(fs::absolute(config.saida), erro))
            parser.erro("opção --salvar-projeto: o projeto e o PDF não podem ter o mesmo caminho");
        conferir_destino(args.salvar_projeto, regra_do_projeto(args.sobrescrever, intocaveis));
    }
    PlanAnalysisResult analise = motor.analisar_plano(config, linha.progresso);
    // The project is saved before the export, so a failed or cancelled export still leaves a plan
    // that --abrir-projeto can take up again.
    if (!args.salvar_projeto.empty()) {
        motor.salvar_estado(args.salvar_projeto, config, analise, args.sobrescrever);
        linha.encerrar();
        saida << "Projeto salvo: " << exibivel(args.salvar_projeto) << "\n" << std::flush;
    }
    // Not const because failures of the analysis are appended below. The comparison is by name
    // only: a photograph that failed in both steps is listed once, with the message from the
    // export.
    Resultado resultado = exportar_livro(args, motor, config, analise.plan, linha.progresso);
    // A file the analysis could not read and that was gone by the export (deleted
    // meanwhile) is still reported: what the plan lacks is said.
    for (const Falha& falha : analise.failures)
        if (std::none_of(resultado.falhas.begin(), resultado.falhas.end(),
                         [&](const Falha& f) { return f.first == falha.first; }))
            resultado.falhas.push_back(falha);
    return {std::move(resultado), std::string(nome(analise.plan.mode)), analise.plan.seed,
            prova_sem_marca(config, analise.plan.mode)};
}

// The contact sheet: every photograph of the folder in a grid, no editorial plan,
// so nothing to save or reopen as a project.
Execucao fluxo_da_folha(const ParserEmPortugues& parser, const Argumentos& args, const Motor& motor,
                        const ProgressoDaLinha& linha) {
    // These refusals come first so that the sheet does not silently drop a request about a
    // project.
    if (!args.abrir_projeto.empty())
        parser.erro("opção --folha-de-contato: não permitida com a opção --abrir-projeto");
    if (!args.salvar_projeto.empty())
        parser.erro("opção --folha-de-contato: não permitida com a opção --salvar-projeto");
    if (args.pasta.empty()) parser.erro("informe a pasta da sessão");
    Config config = config_dos_argumentos(args).com_padroes();
    // The ordinary default is set first and replaced below when there is a selection. An -o from
    // the user survives both steps, since the two tests look at args.saida.
    if (aparado(args.saida).empty()) config.saida = saida_da_folha(config);
    if (!args.selecao.empty()) {
        config.selecao = codigos_da_selecao(parser, args);
        if (aparado(args.saida).empty())
            config.saida = saida_das_escolhidas(config, "folha de contato das escolhidas");
    }
    limpar_restos_do_destino(config.saida);
    validar_destino_pdf(config.saida, args.sobrescrever);
    Resultado resultado = motor.folha_de_contato(config, linha.progresso, args.sobrescrever);
    // the sheet burns its watermark whatever the mode, whenever one is asked for
    return {std::move(resultado), "folha de contato", config.semente,
            prova_sem_marca(config, Modo::prova)};
}

// Options of the book's output that go only together, and never with a proof: a
// proof carries a watermark and codes, and is no file for the press or the lab.
void conferir_saida_do_livro(const ParserEmPortugues& parser, const Argumentos& args) {
    // Called by executar before the flow is chosen, so these combinations are refused without
    // reading the folder or opening the project.
    if (args.laminas && args.laboratorio.empty())
        parser.erro("opção --laminas: use-a com --laboratorio");
    if (!args.perfil_impressao.empty() && !args.impressao)
        parser.erro("opção --perfil-impressao: use-a com --impressao");
    // The lab and the press share the same two refusals. The second half of the pair is the
    // option's name as the message shows it.
    for (const auto& [usada, nome_opcao] :
         {std::pair{!args.laboratorio.empty(), "--laboratorio"}, {args.impressao, "--impressao"}}) {
        if (!usada) continue;
        if (args.folha_de_contato)
            parser.erro(std::string("opção --folha-de-contato: não permitida com a opção ") +
                        nome_opcao);
        // With --abrir-projeto the mode belongs to the stored plan, which has not been loaded yet,
        // so args.modo says nothing about it and cannot be a reason to refuse.
        if (args.abrir_projeto.empty() && args.modo == Modo::prova)
            parser.erro(std::string("opção ") + nome_opcao +
                        ": é para o fotolivro; use também --modo fotolivro (a prova leva marca "
                        "d'água e códigos)");
    }
    if (args.laboratorio.empty()) return;
    if (aparado(args.laboratorio).empty())
        parser.erro("opção --laboratorio: informe a pasta de destino");
    // The lab's output replaces the PDF, so a path given for one would go unused.
    if (!args.saida.empty()) parser.erro("opção --laboratorio: não permitida com a opção --saida");
    if (args.impressao) parser.erro("opção --laboratorio: não permitida com a opção --impressao");
}

// The files left out, one line each.
void imprimir_ignorados(std::ostream& erros, const std::vector<Falha>& falhas) {
    for (const auto& [nome, mensagem] : falhas)
        erros << "  ignorado: " << exibivel(nome) << " (" << exibivel(mensagem) << ")\n";
}

}  // namespace

// Runs one command line from parse to summary and returns the exit status: 0 when done, 1 for an
// error, STATUS_CANCELADO after a cancellation, or the status the parser's exception carries.
// Exceptions of other types pass through to the caller. The engine and the streams are parameters,
// so the whole run can be driven without real files or a terminal.
int executar(const std::vector<std::string>& argumentos, const Motor& motor, std::ostream& saida,
             std::ostream& erros, bool terminal) {
    // Declared outside the try block because the handlers below need it to close a progress line
    // left open by the exception.
    const ProgressoDaLinha linha = progresso_da_linha(erros, terminal);
    try {
        const ParserEmPortugues parser = criar_parser();
        const Argumentos args = parser.analisar(argumentos);
        // The order of these tests sets the precedence. --escolhas answers and returns before the
        // options of the book are examined, and mostrar_escolhas itself refuses the ones that do
        // not go with it.
        if (!args.escolhas.empty()) return mostrar_escolhas(parser, args, saida, erros);
        // Reached only when --escolhas was not given, since that case has already returned; there
        // is then no choice to mark.
        if (args.marcar_escolhidas)
            parser.erro("opção --marcar-escolhidas: use-a com --escolhas e a PASTA da sessão");
        if (!args.copiar_escolhidas.empty()) return copiar(parser, args, motor, linha, saida);
        if (!args.selecao.empty() && !args.abrir_projeto.empty())
            parser.erro("opção --selecao: não permitida com a opção --abrir-projeto");
        conferir_saida_do_livro(parser, args);
        // The sheet is tested first so that fluxo_da_folha can refuse --abrir-projeto with its own
        // message. After that, the presence of a project path decides between the two book flows.
        const Execucao execucao = args.folha_de_contato ? fluxo_da_folha(parser, args, motor, linha)
                                  : args.abrir_projeto.empty()
                                      ? fluxo_da_pasta(parser, args, motor, linha, saida)
                                      : fluxo_do_projeto(parser, args, motor, linha, saida);
        const Resultado& r = execucao.resultado;
        linha.encerrar();
        saida << "Modo: " << execucao.modo << "\n"
              << "Semente: " << execucao.semente << "\n"
              << exibivel(r.saida) << "\n"
              << contagem(r.fotos, "foto", "fotos") << " · "
              << contagem(r.paginas, "página", "páginas") << "\n";
        if (!args.laboratorio.empty())
            saida << contagem(static_cast<int>(r.arquivos.size()), "arquivo JPEG", "arquivos JPEG")
                  << " a " << PPI_LABORATORIO << " ppi, "
                  << (args.laminas ? "em lâminas" : "página a página") << "\n";
        saida.flush();
        // Files left out and warnings go to the error stream and do not change the status: a book
        // that lacks some photographs still returns 0, so a script has to read this output to
        // notice.
        imprimir_ignorados(erros, r.falhas);
        // What the cover could not do as asked (a missing logo, an unprotected face).
        for (const CoverWarning& aviso : r.warnings)
            erros << "  aviso: " << exibivel(aviso.message) << "\n";
        if (execucao.sem_marca) erros << "  aviso: a prova saiu sem marca d'água (opacidade 0).\n";
        // Photographs that will print soft at the chosen quality.
        for (const AvisoResolucao& aviso : r.resolucao)
            erros << "  aviso: " << exibivel(aviso.codigo) << ": " << aviso.ppi << " ppi na página "
                  << aviso.pagina_pdf << " (abaixo de " << aviso.limite << ")\n";
        erros.flush();
        return 0;
    } catch (const SaidaDoParser& fim) {
        // Not always a failure: --versao arrives here with status 0. The texts are printed as the
        // exception holds them, each on its own stream.
        linha.encerrar();
        saida << fim.saida << std::flush;
        erros << fim.erro << std::flush;
        return fim.status;
    } catch (const NenhumaFotoLegivel& e) {
        // The message sends the user to the list: it follows.
        saida.flush();
        linha.encerrar();
        erros << "Erro: " << exibivel(e.what()) << "\n";
        // The names of the unreadable files come from the exception because no Resultado exists at
        // this point.
        imprimir_ignorados(erros, e.falhas);
        erros.flush();
        return 1;
    } catch (const Erro& e) {
        // Input and file errors, and a facility this build lacks.
        saida.flush();
        // Gives the error a line of its own when a progress line was still being drawn.
        linha.encerrar();
        erros << "Erro: " << exibivel(e.what()) << "\n" << std::flush;
        return 1;
    } catch (const ErroContrato& e) {
        // Standard output is buffered apart from the error stream, so flushing it first keeps what
        // was already reported ahead of the error.
        saida.flush();
        linha.encerrar();
        // No "Erro: " is put in front: mensagem_para_usuario supplies the whole line.
        erros << exibivel(mensagem_para_usuario(e)) << "\n" << std::flush;
        return 1;
    } catch (const Cancelado&) {
        saida.flush();
        linha.encerrar();
        erros << "Operação cancelada.\n" << std::flush;
        // The same status the signal handler uses on a second interruption, so a caller sees one
        // code for a cancelled run whichever way it ended.
        return STATUS_CANCELADO;
    }
}

namespace {

// Set in the signal handler and read by the cancel callback that main gives the engine. Nothing
// here sets it back, so after one interruption later operations in the same process see it too.
std::atomic<bool> interrompido{false};

// The first Ctrl+C or SIGTERM asks the running operation to stop at its next
// progress report, so that it cleans up after itself. A second one ends the
// process at once, but not before what the run had begun on disk (temporaries,
// the folders made for the destination) is removed and the user told.
void ao_interromper(int) {
    // exchange sets the flag and returns the old value in one step: the first signal finds false
    // and returns, and the next one finds true and goes on to end the process.
    if (!interrompido.exchange(true)) return;
    // Has to come before ::_exit, which runs no destructors and no exit handlers, so nothing after
    // that point would remove the temporaries.
    limpar_para_sair();
    static constexpr char AVISO[] = "\nOperação cancelada.\n";
    // The plain system call is used because the C++ streams may not be used in a signal handler:
    // the signal may have interrupted them halfway. The subtraction leaves out the terminating
    // zero of the literal.
    [[maybe_unused]] const ssize_t escrito = ::write(STDERR_FILENO, AVISO, sizeof AVISO - 1);
    ::_exit(STATUS_CANCELADO);
}

void vigiar_interrupcoes() {
    struct sigaction acao {};
    acao.sa_handler = ao_interromper;
    sigemptyset(&acao.sa_mask);
    // Each of the two signals is held back while the handler runs for the other, so a SIGTERM
    // during a Ctrl+C waits its turn and does not start a second cleaning inside the first.
    sigaddset(&acao.sa_mask, SIGINT);
    sigaddset(&acao.sa_mask, SIGTERM);
    // System calls that can be restarted resume after the handler returns instead of failing with
    // EINTR. The first interruption therefore does not look like a read or write error; the
    // operation stops through the flag.
    acao.sa_flags = SA_RESTART;
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
    // A reader that closes the pipe early (| head) must not kill an export: writes
    // to it fail quietly instead, and the PDF is published all the same.
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(const std::vector<std::string>& argumentos) {
    static_assert(std::atomic<bool>::is_always_lock_free,
                  "the signal handler needs a lock-free flag");
    // Installed before the engine is built, so that a Ctrl+C during the first steps already sets
    // the flag and does not kill the process by the default action.
    vigiar_interrupcoes();
    // The callback only reads the flag, so it costs little however often the engine asks. The
    // terminal test is made on the error stream because the progress goes to std::cerr.
    return executar(argumentos, motor_padrao([] { return interrompido.load(); }), std::cout,
                    std::cerr, ::isatty(STDERR_FILENO) == 1);
}

}  // namespace orvela::cli
