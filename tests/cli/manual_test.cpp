// The manual page (docs/orvela.1) against the command line it documents: every
// entry of "orvela -h" under OPÇÕES with the same heading, in the same order, and
// the installed page read by troff without a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/linha_de_comando_interno.hpp"
#include "tests/apoio/processo.hpp"

namespace {

std::string ajuda() {
    try {
        orvela::cli::criar_parser().analisar({"-h"});
    } catch (const orvela::cli::SaidaDoParser& s) {
        return s.saida;
    }
    return {};
}

// The headings of the help's entries ("-o SAIDA, --saida SAIDA", "pasta"): the
// lines indented by two spaces, up to the gap before the help text.
std::vector<std::string> cabecalhos_da_ajuda(const std::string& texto) {
    std::vector<std::string> cabecalhos;
    std::istringstream linhas(texto);
    bool em_secao = false;
    for (std::string linha; std::getline(linhas, linha);) {
        if (linha == "argumentos posicionais:" || linha == "opções:") {
            em_secao = true;
        } else if (linha.empty() || linha[0] != ' ') {
            em_secao = false;
        } else if (em_secao && linha.size() > 2 && linha[2] != ' ') {
            cabecalhos.push_back(linha.substr(2, linha.find("  ", 2) - 2));
        }
    }
    return cabecalhos;
}

// The text a man macro line sets: ".B a b" joins its arguments with spaces; the
// alternating macros (.BI, .IR, ...) join them without; quotes group, \- is a
// hyphen, font escapes print nothing.
std::string texto_da_macro(const std::string& linha) {
    const std::size_t espaco = linha.find(' ');
    const std::string macro = linha.substr(0, espaco);
    std::vector<std::string> argumentos;
    std::string atual;
    bool entre_aspas = false, tem_argumento = false;
    for (std::size_t i = espaco == std::string::npos ? linha.size() : espaco + 1; i < linha.size();
         ++i) {
        const char c = linha[i];
        if (c == '"') {
            entre_aspas = !entre_aspas;
            tem_argumento = true;
        } else if (c == ' ' && !entre_aspas) {
            if (tem_argumento) argumentos.push_back(atual);
            atual.clear();
            tem_argumento = false;
        } else {
            atual += c;
            tem_argumento = true;
        }
    }
    if (tem_argumento) argumentos.push_back(atual);
    const std::string separador = macro.size() == 2 ? " " : "";  // ".B", ".I"
    std::string texto;
    for (std::size_t i = 0; i < argumentos.size(); ++i)
        texto += (i ? separador : "") + argumentos[i];
    std::string limpo;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size()) {
            if (texto[i + 1] == '-') limpo += '-';
            if (texto[i + 1] == 'f') ++i;  // \fB, \fI, \fR, \fP
            ++i;
        } else {
            limpo += texto[i];
        }
    }
    return limpo;
}

// The tags of the .TP paragraphs under ".SH OPÇÕES".
std::vector<std::string> cabecalhos_do_manual(const std::string& arquivo) {
    std::ifstream entrada(arquivo);
    std::vector<std::string> cabecalhos;
    bool em_opcoes = false, tag = false;
    for (std::string linha; std::getline(entrada, linha);) {
        if (linha.rfind(".SH", 0) == 0) {
            em_opcoes = linha == ".SH OPÇÕES";
        } else if (em_opcoes && linha == ".TP") {
            tag = true;
        } else if (tag) {
            cabecalhos.push_back(texto_da_macro(linha));
            tag = false;
        }
    }
    return cabecalhos;
}

// Standard output and error of a shell command, and whether it succeeded.
std::pair<bool, std::string> rodar(const std::string& comando) {
    FILE* processo = popen((comando + " 2>&1").c_str(), "r");
    if (!processo) return {false, "popen"};
    std::string saida;
    std::array<char, 4096> bloco;
    for (std::size_t n; (n = std::fread(bloco.data(), 1, bloco.size(), processo)) > 0;)
        saida.append(bloco.data(), n);
    return {pclose(processo) == 0, saida};
}

}  // namespace

TEST(Manual, ListsEveryOptionOfTheHelpWithItsHeading) {
    const std::vector<std::string> da_ajuda = cabecalhos_da_ajuda(ajuda());
    ASSERT_GT(da_ajuda.size(), 10u);
    EXPECT_EQ(da_ajuda[0], "pasta");
    EXPECT_NE(std::find(da_ajuda.begin(), da_ajuda.end(), "-o SAIDA, --saida SAIDA"),
              da_ajuda.end());
    EXPECT_EQ(cabecalhos_do_manual(ORVELA_SOURCE_DIR "/docs/orvela.1"), da_ajuda)
        << "docs/orvela.1 (.TP under OPÇÕES) is out of step with orvela -h";
}

TEST(Manual, InstalledPageFormatsWithoutWarnings) {
    if (!rodar("command -v groff").first) GTEST_SKIP() << "groff ausente (pacote groff-base)";
    const std::string pagina = orvela::teste::citado(ORVELA_MANUAL_INSTALADO);
    // Plain troff, without a locale or a preprocessor: the installed page is ASCII.
    const auto [ok, avisos] = rodar("gzip -dc " + pagina + " | LC_ALL=C groff -man -ww -z");
    EXPECT_TRUE(ok);
    EXPECT_EQ(avisos, "");
    // What a reader sees keeps the accents.
    const auto [ok_texto, texto] =
        rodar("gzip -dc " + pagina + " | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou");
    EXPECT_TRUE(ok_texto);
    EXPECT_NE(texto.find("OPÇÕES"), std::string::npos);
    EXPECT_NE(texto.find("sessão"), std::string::npos);
}
