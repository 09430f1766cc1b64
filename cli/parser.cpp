/*
 * Turns the words of a command line into an Argumentos and builds the usage, help and error texts
 * from the same list of declared options. analisar first scans for options left without a value,
 * then stores the text defaults, then reads the words from left to right and reports the leftovers
 * together at the end. Values reach the result through guardar, which turns a refused value into a
 * parser error. Help and errors leave as a thrown SaidaDoParser, so the caller does the printing.
 * Options have to be added before parsing, since analisar works with pointers into opcoes_.
 */
#include "cli/parser.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "orvela/base/texto/texto.hpp"

namespace orvela::cli {

namespace {

// Columns of the usage and help texts.
constexpr std::size_t LARGURA = 78;
// Help texts start at this column, which leaves 78 - 24 = 54 characters for each of their lines.
constexpr std::size_t COLUNA_AJUDA = 24;

// A bare "--" is not a long name: as a prefix it would match every long option declared.
bool e_longo(const std::string& nome) { return nome.size() > 2 && nome.rfind("--", 0) == 0; }

// "-5", "-0.5", "-.5": a negative number, taken as a value, never as an option.
bool parece_numero_negativo(const std::string& texto) {
    if (texto.size() < 2 || texto[0] != '-') return false;
    std::size_t i = 1;
    std::size_t digitos_antes = 0;
    while (i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i]))) {
        ++i;
        ++digitos_antes;
    }
    // Only digits after the sign: "-5" ends here with one digit counted.
    if (i == texto.size()) return digitos_antes > 0;
    if (texto[i] != '.') return false;
    ++i;
    std::size_t digitos_depois = 0;
    while (i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i]))) {
        ++i;
        ++digitos_depois;
    }
    // Digits are required after the point but not before it, so "-.5" passes while "-5." does not.
    // Exponents such as "-1e3" were already refused at the test for the point.
    return i == texto.size() && digitos_depois > 0;
}

// Greedy word wrap of `palavras` into lines of at most `largura` characters.
std::vector<std::string> quebrar(const std::vector<std::string>& palavras, std::size_t largura) {
    std::vector<std::string> linhas;
    std::string linha;
    for (const auto& palavra : palavras) {
        // The 1 is the joining space: with a width of 10, "abcd" and "efghi" share a line (4 + 1 +
        // 5). The test for an empty line lets a word wider than the limit stand on a line of its
        // own, uncut, without a blank line before it.
        if (!linha.empty() && largura_texto(linha) + 1 + largura_texto(palavra) > largura) {
            linhas.push_back(linha);
            linha.clear();
        }
        if (!linha.empty()) linha += ' ';
        linha += palavra;
    }
    // No words give no lines, so an empty description adds nothing to the help.
    if (!linha.empty()) linhas.push_back(linha);
    return linhas;
}

// Runs of separators produce no empty words, and line breaks in the source text are lost: only the
// wrapping decides where lines end.
std::vector<std::string> palavras_de(const std::string& texto) {
    std::vector<std::string> palavras;
    std::string atual;
    for (char c : texto) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!atual.empty()) palavras.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) palavras.push_back(atual);
    return palavras;
}

// Works byte by byte; "por_pagina" becomes "POR_PAGINA". The cast to unsigned char is needed
// because std::toupper is undefined for negative values other than EOF.
std::string maiusculas(std::string texto) {
    for (auto& c : texto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texto;
}

std::string hex2(unsigned valor) {
    char texto[8];
    std::snprintf(texto, sizeof texto, "\\x%02x", valor & 0xFF);
    return texto;
}

// Characters that print nothing of their own but reorder or join what is around
// them: a right-to-left override in a file name shows the name reversed, a
// zero-width space makes two names look alike.
bool invisivel(char32_t ponto) {
    // These are Unicode code points. All of them fit in four hexadecimal digits, the form hex4
    // writes; a range added above U+FFFF would give longer escapes.
    return ponto == 0x061C || ponto == 0x180E || (ponto >= 0x200B && ponto <= 0x200F) ||
           (ponto >= 0x202A && ponto <= 0x202E) || (ponto >= 0x2060 && ponto <= 0x2069) ||
           ponto == 0xFEFF;
}

std::string hex4(char32_t ponto) {
    // Escaped points are all under U+10000, but the buffer holds any char32_t.
    char texto[16];
    std::snprintf(texto, sizeof texto, "\\u%04x", static_cast<unsigned>(ponto));
    return texto;
}

}  // namespace

// Counts code points, not bytes, so accented texts line up: "opção" counts 5 although it takes 7
// bytes.
std::size_t largura_texto(const std::string& texto) { return caracteres_utf8(texto).size(); }

namespace {

// Control characters (the terminal's escape sequences among them), bidirectional
// and zero-width controls, and bytes that are not UTF-8 written as backslash
// escapes; `aspa` (when not 0) and the backslash escaped too, for texts shown
// between quotes.
void escapar(std::string& saida, std::string_view texto, char aspa) {
    // The loop header does not advance: an invalid byte moves i by one, and a decoded character by
    // its own length n. A new branch has to keep one of these two steps.
    for (std::size_t i = 0; i < texto.size();) {
        char32_t ponto = 0;
        const std::size_t n = ler_utf8(texto, i, ponto);
        if (n == 0) {  // a byte that is not UTF-8 is shown by its value
            saida += hex2(static_cast<unsigned char>(texto[i]));
            ++i;
            continue;
        }
        // Inside quotes the backslash is doubled, so a typed backslash followed by "n" differs
        // from a real line break. With aspa 0 it passes unchanged.
        if (aspa != 0 && ponto == U'\\')
            saida += "\\\\";
        else if (aspa != 0 && ponto == static_cast<char32_t>(aspa))
            saida += std::string("\\") + aspa;
        else if (ponto == U'\n')
            saida += "\\n";
        else if (ponto == U'\r')
            saida += "\\r";
        else if (ponto == U'\t')
            saida += "\\t";
        else if (ponto < 0x20 || (ponto >= 0x7F && ponto < 0xA0))
            saida += hex2(ponto);
        else if (invisivel(ponto))
            saida += hex4(ponto);
        else
            saida.append(texto, i, n);
        i += n;
    }
}

}  // namespace

std::string citar(const std::string& texto) {
    const bool tem_simples = texto.find('\'') != std::string::npos;
    const bool tem_duplas = texto.find('"') != std::string::npos;
    // A text holding both kinds of quote goes between single quotes, with its own single quotes
    // escaped: a'b"c is shown as 'a\'b"c'.
    const char aspa = (tem_simples && !tem_duplas) ? '"' : '\'';
    std::string saida(1, aspa);
    escapar(saida, texto, aspa);
    saida += aspa;
    return saida;
}

// Can run over a text that citar already escaped without changing it, because plain backslashes
// are left alone. erro depends on this when a message quotes a value.
std::string exibivel(std::string_view texto) {
    std::string saida;
    escapar(saida, texto, 0);
    return saida;
}

std::string Opcao::nome_do_valor() const { return exibicao.empty() ? maiusculas(campo) : exibicao; }

ParserEmPortugues::ParserEmPortugues(std::string programa, std::string descricao)
    : programa_(std::move(programa)), descricao_(std::move(descricao)) {}

// The order of addition is the order in the usage and help, and the order in which defaults are
// stored. Adding may move the stored options, so pointers into the list do not survive it.
void ParserEmPortugues::adicionar(Opcao opcao) { opcoes_.push_back(std::move(opcao)); }

// Positionals are skipped, so a typed word equal to a positional's name stays a plain text. The
// pointer returned belongs to opcoes_; null means that no option has exactly this name.
const Opcao* ParserEmPortugues::opcao_exata(const std::string& nome) const {
    for (const auto& opcao : opcoes_) {
        if (opcao.tipo == TipoOpcao::Posicional) continue;
        if (std::find(opcao.nomes.begin(), opcao.nomes.end(), nome) != opcao.nomes.end())
            return &opcao;
    }
    return nullptr;
}

bool ParserEmPortugues::e_nome_declarado(const std::string& nome) const {
    return opcao_exata(nome) != nullptr;
}

// Callers rely on this not returning: analisar dereferences an option or reads the next word right
// after a check that ends here.
void ParserEmPortugues::erro(const std::string& mensagem) const {
    // The message may carry what was typed (an unknown option, a value).
    throw SaidaDoParser(2, "", uso() + programa_ + ": erro: " + exibivel(mensagem) + "\n");
}

// Before any parsing: an option that takes a value, written alone, must not be the
// last element nor be followed by another declared option name.
void ParserEmPortugues::verificar_valores_ausentes(
    const std::vector<std::string>& argumentos) const {
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& elemento = argumentos[i];
        // An element with "=" carries its own value. Only exact names are examined in this scan;
        // abbreviated names and glued letters are checked in the main loop of analisar.
        if (elemento.find('=') != std::string::npos) continue;
        const Opcao* opcao = opcao_exata(elemento);
        if (!opcao || !opcao->leva_valor()) continue;
        // Since this runs before anything is read, a missing value found here is reported even
        // when a help flag comes earlier on the line.
        if (i + 1 == argumentos.size() || e_nome_declarado(argumentos[i + 1]))
            erro("a opção " + elemento + " exige um valor");
    }
}

void ParserEmPortugues::guardar(Argumentos& args, const Opcao& opcao,
                                const std::string& valor) const {
    try {
        opcao.guardar(args, valor);
    } catch (const ValorInvalido& e) {
        // Messages use the last declared name, so {"-n", "--por-pagina"} is reported as "opção
        // --por-pagina". Only ValorInvalido is translated; other exceptions pass through.
        erro((opcao.tipo == TipoOpcao::Posicional ? "" : "opção ") + opcao.nomes.back() + ": " +
             e.what());
    }
}

Argumentos ParserEmPortugues::analisar(const std::vector<std::string>& argumentos) const {
    verificar_valores_ausentes(argumentos);

    // How one element reads: a positional text, a known option (with the value
    // glued to it, if any) or an option this parser does not declare.
    struct Leitura {
        enum { Texto, Conhecida, Desconhecida } tipo = Texto;
        const Opcao* opcao = nullptr;
        std::string nome;                   // the option name as resolved
        std::optional<std::string> colado;  // value after "=" or glued to a short name
    };

    // The order of the tests matters: an exact name wins over being the prefix of a longer one,
    // and declared names win over negative numbers. It also serves to peek at the following word,
    // where an ambiguous prefix throws as well.
    auto ler = [&](const std::string& elemento) -> Leitura {
        // An empty element and a lone "-" are texts.
        if (elemento.size() < 2 || elemento[0] != '-') return {};
        if (const Opcao* o = opcao_exata(elemento)) return {Leitura::Conhecida, o, elemento, {}};
        const auto igual = elemento.find('=');
        const std::string antes = elemento.substr(0, igual);
        std::optional<std::string> depois;
        // Splits at the first "=", so "--titulo=a=b" yields "a=b". "--titulo=" yields a present
        // but empty value, which is different from no glued value.
        if (igual != std::string::npos) depois = elemento.substr(igual + 1);
        if (depois)
            if (const Opcao* o = opcao_exata(antes)) return {Leitura::Conhecida, o, antes, depois};
        if (e_longo(antes)) {
            // Matches are counted by name. With --saida and --sangria declared, "--sa" is
            // ambiguous, while "--sai" resolves to --saida and later messages show the full name.
            std::vector<std::pair<const Opcao*, std::string>> candidatas;
            for (const auto& opcao : opcoes_) {
                if (opcao.tipo == TipoOpcao::Posicional) continue;
                for (const auto& nome : opcao.nomes)
                    if (e_longo(nome) && nome.rfind(antes, 0) == 0)
                        candidatas.emplace_back(&opcao, nome);
            }
            if (candidatas.size() > 1) {
                std::vector<std::string> nomes;
                for (const auto& [o, nome] : candidatas) nomes.push_back(nome);
                erro("opção ambígua: " + antes + " pode corresponder a " + juntar(nomes, ", "));
            }
            if (candidatas.size() == 1)
                return {Leitura::Conhecida, candidatas[0].first, candidatas[0].second, depois};
        } else if (elemento[1] != '-' && elemento.size() > 2) {
            // For "-n4" the name is "-n" and the glued value is "4".
            if (const Opcao* o = opcao_exata(elemento.substr(0, 2)))
                return {Leitura::Conhecida, o, elemento.substr(0, 2), elemento.substr(2)};
        }
        // Reached only when no declared option claimed the element, so "-5" can serve as a value
        // or as the positional.
        if (parece_numero_negativo(elemento)) return {};
        if (elemento.find(' ') != std::string::npos) return {};
        return {Leitura::Desconhecida, nullptr, elemento, {}};
    };

    // Text defaults pass through the same checks as typed values. They are stored
    // first, so an option that shares a field with another (--album and --modo)
    // never has its value put back by the other's default.
    Argumentos args;
    // Options without a text default leave their field at the initial value given in Argumentos.
    for (const auto& opcao : opcoes_)
        if (opcao.padrao) guardar(args, opcao, *opcao.padrao);
    std::vector<std::string> sobras;
    bool so_textos = false;  // after "--" every element is a positional text
    bool pasta_lida = false;
    const Opcao* posicional = nullptr;
    for (const auto& opcao : opcoes_)
        if (opcao.tipo == TipoOpcao::Posicional) posicional = &opcao;

    // The first text goes to the positional. Later ones, or all of them when no positional is
    // declared, become leftovers and fail at the end.
    auto receber_texto = [&](const std::string& texto) {
        if (posicional && !pasta_lida) {
            pasta_lida = true;
            guardar(args, *posicional, texto);
        } else {
            sobras.push_back(texto);
        }
    };

    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& elemento = argumentos[i];
        if (so_textos) {
            receber_texto(elemento);
            continue;
        }
        // Only the first "--" is consumed as a marker; a later one is received as a text, because
        // so_textos is tested first.
        if (elemento == "--") {
            so_textos = true;
            continue;
        }
        const Leitura leitura = ler(elemento);
        if (leitura.tipo == Leitura::Texto) {
            receber_texto(elemento);
            continue;
        }
        if (leitura.tipo == Leitura::Desconhecida) {
            // Not an immediate error, so that the final message can list all the leftovers.
            // Parsing goes on, and a word after the unknown option is read on its own.
            sobras.push_back(elemento);
            continue;
        }
        const Opcao& opcao = *leitura.opcao;
        if (opcao.leva_valor()) {
            std::string valor;
            if (leitura.colado) {
                valor = *leitura.colado;
            } else {
                std::size_t j = i + 1;
                // A "--" may stand between an option and its value: "--titulo -- -abc" stores
                // "-abc", and the words after it are all texts.
                if (j < argumentos.size() && argumentos[j] == "--") {
                    so_textos = true;
                    ++j;
                }
                if (j >= argumentos.size() ||
                    (!so_textos && ler(argumentos[j]).tipo != Leitura::Texto))
                    erro("a opção " + leitura.nome + " exige um valor");
                valor = argumentos[j];
                // Moves past the value, and past a "--" before it, so the loop does not read them
                // again.
                i = j;
            }
            guardar(args, opcao, valor);
            continue;
        }
        // A flag; letters glued to a short flag are further short options.
        std::vector<const Opcao*> sinais{&opcao};
        // The flags wait in sinais until the whole group is read, so an unknown letter stops with
        // an error even when a help flag comes before it in the group.
        if (leitura.colado) {
            if (e_longo(leitura.nome))
                erro("opção " + opcao.nomes.back() +
                     ": argumento explícito ignorado: " + citar(*leitura.colado));
            std::string resto = *leitura.colado;
            while (!resto.empty()) {
                const Opcao* seguinte = opcao_exata(std::string("-") + resto[0]);
                if (!seguinte)
                    erro("opção " + sinais.back()->nomes.back() +
                         ": argumento explícito ignorado: " + citar(resto));
                const std::string nome = std::string("-") + resto[0];
                resto.erase(0, 1);
                // The first letter that takes a value ends the group and owns the rest: in "-an4",
                // with -a a flag, -n receives "4". In "-an 4" the rest is empty and the next word
                // is taken.
                if (seguinte->leva_valor()) {
                    std::string valor = resto;
                    if (valor.empty()) {
                        if (i + 1 >= argumentos.size() ||
                            ler(argumentos[i + 1]).tipo != Leitura::Texto)
                            erro("a opção " + nome + " exige um valor");
                        valor = argumentos[++i];
                    }
                    // Flags are applied before the value, keeping the typed order when two options
                    // write the same field.
                    for (const Opcao* s : sinais) {
                        if (s->tipo == TipoOpcao::Ajuda) throw SaidaDoParser(0, ajuda(), "");
                        guardar(args, *s, "");
                    }
                    // Without this the loop after the group would store the same flags again.
                    sinais.clear();
                    guardar(args, *seguinte, valor);
                    break;
                }
                sinais.push_back(seguinte);
            }
        }
        for (const Opcao* s : sinais) {
            // Help ends the parse at once: later words are not read, and leftovers gathered so far
            // are not reported.
            if (s->tipo == TipoOpcao::Ajuda) throw SaidaDoParser(0, ajuda(), "");
            guardar(args, *s, "");
        }
    }

    if (!sobras.empty()) erro("argumentos não reconhecidos: " + juntar(sobras, " "));
    return args;
}

std::string ParserEmPortugues::uso() const {
    std::vector<std::string> partes_opcoes;
    std::vector<std::string> partes_posicionais;
    for (const auto& opcao : opcoes_) {
        if (opcao.tipo == TipoOpcao::Posicional) {
            // The usage shows the first declared name, while error messages show the last.
            partes_posicionais.push_back("[" + opcao.nomes.front() + "]");
        } else if (opcao.leva_valor()) {
            partes_opcoes.push_back("[" + opcao.nomes.front() + " " + opcao.nome_do_valor() + "]");
        } else {
            partes_opcoes.push_back("[" + opcao.nomes.front() + "]");
        }
    }
    const std::string prefixo = "uso: " + programa_;
    std::vector<std::string> todas = partes_opcoes;
    // Positionals follow the options whatever their order of declaration.
    todas.insert(todas.end(), partes_posicionais.begin(), partes_posicionais.end());
    const std::string numa_linha = prefixo + (todas.empty() ? "" : " " + juntar(todas, " "));
    if (largura_texto(numa_linha) <= LARGURA) return numa_linha + "\n";

    // Too long: options wrap under the first one, positionals start a line of their own.
    const std::size_t recuo = largura_texto(prefixo) + 1;
    // For a program named "orvela" the prefix has 11 characters, so continuation lines are
    // indented by 12 and hold 66.
    const std::string espacos(recuo, ' ');
    std::string texto;
    auto acrescentar = [&](const std::vector<std::string>& partes, bool primeira) {
        // Each bracketed part counts as one word, so "[--saida SAIDA]" is not split between lines.
        auto linhas = quebrar(partes, LARGURA - recuo);
        for (std::size_t k = 0; k < linhas.size(); ++k)
            texto += ((primeira && k == 0) ? prefixo + " " : espacos) + linhas[k] + "\n";
    };
    acrescentar(partes_opcoes, true);
    // With no options the positionals carry the "uso:" prefix themselves.
    acrescentar(partes_posicionais, partes_opcoes.empty());
    return texto;
}

std::string ParserEmPortugues::ajuda() const {
    // The value name is repeated after each name, as in "-n N, --por-pagina N".
    auto invocacao = [](const Opcao& opcao) {
        if (opcao.tipo == TipoOpcao::Posicional) return opcao.nomes.front();
        std::vector<std::string> partes;
        for (const auto& nome : opcao.nomes)
            partes.push_back(opcao.leva_valor() ? nome + " " + opcao.nome_do_valor() : nome);
        return juntar(partes, ", ");
    };
    auto item = [&](const Opcao& opcao) {
        const std::string cabeca = "  " + invocacao(opcao);
        if (opcao.ajuda.empty()) return cabeca + "\n";
        const auto linhas = quebrar(palavras_de(opcao.ajuda), LARGURA - COLUNA_AJUDA);
        std::string texto;
        const std::size_t largura_cabeca = largura_texto(cabeca);
        // At least two spaces separate the head from its help. A head of 22 characters still
        // shares the line (22 + 2 = 24); one of 23 sends the help to the next line.
        if (largura_cabeca + 2 <= COLUNA_AJUDA) {
            texto =
                cabeca + std::string(COLUNA_AJUDA - largura_cabeca, ' ') + linhas.front() + "\n";
        } else {
            texto = cabeca + "\n" + std::string(COLUNA_AJUDA, ' ') + linhas.front() + "\n";
        }
        for (std::size_t k = 1; k < linhas.size(); ++k)
            texto += std::string(COLUNA_AJUDA, ' ') + linhas[k] + "\n";
        return texto;
    };

    std::string texto = uso() + "\n";
    for (const auto& linha : quebrar(palavras_de(descricao_), LARGURA)) texto += linha + "\n";
    // Two buffers let positionals come first even when declared among the options; an empty group
    // gets no title.
    std::string posicionais, outras;
    for (const auto& opcao : opcoes_)
        (opcao.tipo == TipoOpcao::Posicional ? posicionais : outras) += item(opcao);
    if (!posicionais.empty()) texto += "\nargumentos posicionais:\n" + posicionais;
    if (!outras.empty()) texto += "\nopções:\n" + outras;
    return texto;
}

}  // namespace orvela::cli
