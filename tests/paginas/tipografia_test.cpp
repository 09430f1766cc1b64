#include "orvela/paginas/tipografia.hpp"
#include "orvela/paginas/tipografia_interno.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>

#include "orvela/base/texto.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

const std::filesystem::path DEJAVU = "/usr/share/fonts/truetype/dejavu";

bool tem_dejavu() { return std::filesystem::exists(DEJAVU / "DejaVuSans.ttf"); }

std::array<Fonte, 4> papeis_dejavu() {
    return {Fonte{DEJAVU / "DejaVuSerif.ttf", "tiro"}, Fonte{DEJAVU / "DejaVuSerif-Italic.ttf", "tiit"},
            Fonte{DEJAVU / "DejaVuSans.ttf", "helv"}, Fonte{DEJAVU / "DejaVuSans-Bold.ttf", "hebo"}};
}

std::array<Fonte, 4> papeis_ausentes() {
    return {Fonte{std::nullopt, "tiro"}, Fonte{std::nullopt, "tiit"}, Fonte{std::nullopt, "helv"},
            Fonte{std::nullopt, "hebo"}};
}

const auto& ROLES = PAPEIS_TIPOGRAFICOS;
using teste::rodar;

// The x of every "Tm" in a content stream.
std::vector<double> inicios(std::string_view conteudo) {
    std::vector<double> xs;
    const std::regex tm(R"(1 0 0 1 (-?[0-9.]+) (-?[0-9.]+) Tm)");
    const std::string s(conteudo);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), tm); it != std::sregex_iterator(); ++it)
        xs.push_back(std::stod((*it)[1]));
    return xs;
}

TEST(Tipografia, SemArquivosTodosOsPapeisUsamBase14) {
    Tipografia tipo(papeis_ausentes());
    EXPECT_FALSE(tipo.usando_fontes_do_sistema());
    const char* esperados[] = {"tiro", "tiit", "helv", "hebo"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tipo.nome_escrita(ROLES[i]), esperados[i]);
        EXPECT_FALSE(tipo.arquivo(ROLES[i]));
    }
    // Helvetica's own metrics: "A" is 667/1000 em.
    EXPECT_NEAR(tipo.largura("A", PapelTipografico::sans, 10), 6.67, 0.01);
    // No page gets anything embedded by registrar.
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(100, 100);
    tipo.registrar(pagina);
    EXPECT_FALSE(pagina.tem_fonte("orvSans"));
    EXPECT_FALSE(pagina.tem_fonte("helv"));
}

TEST(Tipografia, ArquivoIlegivelCaiNaFonteEmbutida) {
    teste::PastaTemporaria pasta;
    std::ofstream(pasta / "quebrada.ttf") << "não é uma fonte";
    auto papeis = papeis_ausentes();
    papeis[2].arquivo = pasta / "quebrada.ttf";
    papeis[3].arquivo = pasta / "sumiu.ttf";
    Tipografia tipo(papeis);
    EXPECT_FALSE(tipo.usando_fontes_do_sistema());
    EXPECT_EQ(tipo.nome_escrita(PapelTipografico::sans), "helv");
    EXPECT_EQ(tipo.nome_escrita(PapelTipografico::sans_medio), "hebo");
}

TEST(Tipografia, PapeisDoSistemaNoLinux) {
    if (!tem_dejavu()) GTEST_SKIP() << "sem DejaVu";
    Tipografia tipo;
    EXPECT_TRUE(tipo.usando_fontes_do_sistema());
    // File-served roles are written under their resource names; saved PDFs refer to
    // fonts by them, so they never change.
    const char* recursos[] = {"orvSerif", "orvSerifIt", "orvSans", "orvSansM"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tipo.nome_escrita(ROLES[i]), recursos[i]);
    EXPECT_EQ(tipo.arquivo(PapelTipografico::sans), DEJAVU / "DejaVuSans.ttf");
}

TEST(Tipografia, LarguraComEntreletra) {
    for (bool arquivos : {true, false}) {
        if (arquivos && !tem_dejavu()) continue;
        Tipografia tipo(arquivos ? papeis_dejavu() : papeis_ausentes());
        for (auto role : ROLES) {
            const double plano = tipo.largura("Açé", role, 12);
            EXPECT_GT(plano, 10.0) << nome_recurso(role);
            EXPECT_NEAR(tipo.largura("Açé", role, 12, 2.0), plano + 4.0, 1e-9)
                << nome_recurso(role);
            EXPECT_NEAR(tipo.largura("A", role, 12, 2.0), tipo.largura("A", role, 12), 1e-9);
            EXPECT_EQ(tipo.largura("", role, 12, 2.0), 0.0);
            // Width scales with the size.
            EXPECT_NEAR(tipo.largura("Açé", role, 24), 2 * plano, 1e-9);
        }
    }
}

TEST(Tipografia, Encaixar) {
    Tipografia tipo(papeis_ausentes());
    const std::string texto = "Ensaio de casamento na praia";
    const double w = tipo.largura(texto, PapelTipografico::serif, 10, 0.5);
    EXPECT_EQ(tipo.encaixar(texto, PapelTipografico::serif, 10, w, 0.5),
              texto);  // exactly at the limit

    for (double limite : {w - 0.01, w / 2, 30.0}) {
        const std::string r = tipo.encaixar(texto, PapelTipografico::serif, 10, limite, 0.5);
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r.substr(r.size() - 3), "…");
        EXPECT_LE(tipo.largura(r, PapelTipografico::serif, 10, 0.5), limite);
        EXPECT_EQ(texto.rfind(r.substr(0, r.size() - 3), 0), 0u);  // a prefix of the text
        // One more character would not have fitted.
        const std::string maior = texto.substr(0, r.size() - 3 + 1) + "…";
        EXPECT_GT(tipo.largura(maior, PapelTipografico::serif, 10, 0.5), limite);
    }
    // Nothing fits: the ellipsis alone, even though wider than the limit.
    EXPECT_EQ(tipo.encaixar(texto, PapelTipografico::serif, 10, 0.1), "…");
    // Multi-byte characters are removed whole.
    EXPECT_EQ(tipo.encaixar("ééééé", PapelTipografico::sans, 10,
                            tipo.largura("éé…", PapelTipografico::sans, 10)),
              "éé…");
}

// A pasted title of 100,000 characters is cut in one pass, at the same place as
// removing one character at a time would cut it.
TEST(Tipografia, EncaixarTextoEnormeDeUmaVez) {
    Tipografia tipo(papeis_ausentes());
    std::string texto;
    for (int i = 0; i < 50'000; ++i) texto += i % 7 == 0 ? "é" : "Ab";
    const auto inicio = std::chrono::steady_clock::now();
    const std::string r = tipo.encaixar(texto, PapelTipografico::serif, 12, 300, 0.3);
    const auto gasto = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(gasto, std::chrono::seconds(2));
    ASSERT_GE(r.size(), 3u);
    const std::string corpo = r.substr(0, r.size() - 3);
    EXPECT_EQ(texto.rfind(corpo, 0), 0u);
    EXPECT_LE(tipo.largura(r, PapelTipografico::serif, 12, 0.3), 300);
    const std::size_t n = caracteres_utf8(corpo).size();
    const std::string mais_um = corpo + std::string(caracteres_utf8(texto)[n]) + "…";
    EXPECT_GT(tipo.largura(mais_um, PapelTipografico::serif, 12, 0.3), 300);
}

TEST(Tipografia, EscreverAlinhamentoEntreletraETextoVazio) {
    Tipografia tipo(papeis_ausentes());
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(841.89, 595.28);
    const double w = tipo.largura("Provas", PapelTipografico::sans, 10);
    const std::pair<Alinhamento, double> casos[] = {{Alinhamento::esquerda, 420.0},
                                                    {Alinhamento::centro, 420.0 - w / 2},
                                                    {Alinhamento::direita, 420.0 - w}};
    for (const auto& [alinhamento, esperado] : casos) {
        pagina.conteudo("%");
        tipo.escrever(pagina, 420.0, 100.0, "Provas", PapelTipografico::sans, 10, Cor{0, 0, 0}, 0.0,
                      alinhamento);
        const auto xs = inicios(pagina.conteudo_atual().ver());
        ASSERT_FALSE(xs.empty());
        EXPECT_NEAR(xs.back(), esperado, 1e-3) << static_cast<int>(alinhamento);
    }
    // Right-aligned with tracking ends exactly at x: the start accounts for it.
    tipo.escrever(pagina, 800.0, 100.0, "ABC", PapelTipografico::sans, 10, Cor{}, 2.0,
                  Alinhamento::direita);
    EXPECT_NEAR(inicios(pagina.conteudo_atual().ver()).back() +
                    tipo.largura("ABC", PapelTipografico::sans, 10, 2.0),
                800.0, 1e-3);
    EXPECT_NE(pagina.conteudo_atual().ver().find(" 2 Tc "), std::string_view::npos);
    // Baseline y is measured from the top of the page.
    EXPECT_NE(pagina.conteudo_atual().ver().find(" 495.28 Tm"), std::string_view::npos);

    const auto antes = pagina.conteudo_atual().tamanho();
    tipo.escrever(pagina, 10, 10, "", PapelTipografico::sans, 10, Cor{});
    EXPECT_EQ(pagina.conteudo_atual().tamanho(), antes);
}

TEST(Tipografia, Base14EscreveBytesWinAnsi) {
    EXPECT_EQ(codigo_winansi(U'…'), 0x85);
    EXPECT_EQ(codigo_winansi(U'é'), 0xE9);
    EXPECT_EQ(codigo_winansi(U'€'), 0x80);
    EXPECT_EQ(codigo_winansi(U'ŋ'), std::nullopt);
    EXPECT_EQ(codigo_winansi(U'\n'), std::nullopt);

    Tipografia tipo(papeis_ausentes());
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(100, 100);
    tipo.escrever(pagina, 0, 50, "é…ŋ", PapelTipografico::serif, 10, Cor{1, 0, 0});
    const std::string conteudo(pagina.conteudo_atual().ver());
    EXPECT_NE(conteudo.find("/tiro 10 Tf 1 0 0 rg"), std::string::npos);
    EXPECT_NE(conteudo.find("<E9853F> Tj"), std::string::npos);  // "ŋ" is drawn as "?"
    EXPECT_TRUE(pagina.tem_fonte("tiro"));
    // Measured as drawn.
    EXPECT_DOUBLE_EQ(tipo.largura("ŋ", PapelTipografico::serif, 10),
                     tipo.largura("?", PapelTipografico::serif, 10));
}

TEST(Tipografia, Utf32) {
    EXPECT_EQ(_utf32("aé…"), U"aé…");
    EXPECT_EQ(_utf32("a\xFF" "b"), U"a\uFFFDb");
    EXPECT_EQ(_utf32("\xC3"), U"\uFFFD");           // truncated sequence
    EXPECT_EQ(_utf32("\xC0\xAF"), U"\uFFFD");       // overlong form
    EXPECT_EQ(_utf32("\xED\xA0\x80x"), U"\uFFFDx");  // UTF-16 surrogate
}

TEST(Tipografia, LegendaDaFoto) {
    Tipografia tipo(papeis_ausentes());
    const auto sans_m = [&](std::string_view t, double tam, double tr) {
        return tipo.largura(t, PapelTipografico::sans_medio, tam, tr);
    };
    // A short code that fits is kept whole at the base size.
    const std::string curto = "IMG_0001_ABC";  // 12 characters
    EXPECT_EQ(encaixar_legenda_na_foto(tipo, curto, 200, 7.2),
              (LegendaEncaixada{curto, 7.2, 0.25}));

    // A 30-character code in a width where 6.2 pt keeps 20 characters but the base size
    // keeps fewer than 18: smaller type wins.
    const std::string longo = "CASAMENTO_ANA_E_JOAO_2024_0042";
    ASSERT_EQ(longo.size(), 30u);
    const double largura = sans_m(longo.substr(0, 20) + "…", 6.2, 0.2) + 0.01;
    const auto base = tipo.encaixar(longo, PapelTipografico::sans_medio, 7.2, largura, 0.25);
    ASSERT_LT(_utf32(base).size() - 1, 18u);
    const auto r = encaixar_legenda_na_foto(tipo, longo, largura, 7.2);
    EXPECT_EQ(r, (LegendaEncaixada{longo.substr(0, 20) + "…", 6.2, 0.2}));

    // No attempt keeps 18 characters: the last one, shortened.
    const auto apertado = encaixar_legenda_na_foto(tipo, longo, 30, 7.2);
    EXPECT_EQ(apertado.tamanho, 4.8);
    EXPECT_EQ(apertado.entreletra, 0.0);
    EXPECT_EQ(apertado.texto, tipo.encaixar(longo, PapelTipografico::sans_medio, 4.8, 30));

    // A short code only needs all of its own characters.
    const std::string seis = "A…B…C…";
    EXPECT_EQ(encaixar_legenda_na_foto(tipo, seis, 200, 7.2).texto, seis);
}

// One page written with every role, saved, then read back by independent tools.
void escrever_pdf(const Tipografia& tipo, const std::filesystem::path& caminho) {
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(841.89, 595.28);
    tipo.registrar(pagina);
    double y = 100;
    for (auto role : ROLES) {
        tipo.escrever(pagina, 60, y, "Seleção " + std::string(nome_recurso(role)) + " ação…", role,
                      14, Cor{0.1, 0.1, 0.1});
        y += 40;
    }
    tipo.escrever(pagina, 420, y, "PROVAS DO ENSAIO", PapelTipografico::sans_medio, 8,
                  Cor{0.8, 0.2, 0.4}, 3.4, Alinhamento::centro);
    doc.salvar(caminho);
}

void conferir_pdf(const std::filesystem::path& caminho, bool embutidas) {
    if (auto texto = rodar("pdftotext", "-enc UTF-8 '" + caminho.string() + "' -")) {
        for (auto role : ROLES)
            EXPECT_NE(texto->find("Seleção " + std::string(nome_recurso(role)) + " ação…"),
                      std::string::npos)
                << *texto;
        // Wide tracking makes readers put spaces between the letters; the letters stay.
        std::string junto = *texto;
        std::erase_if(junto, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        EXPECT_NE(junto.find("PROVASDOENSAIO"), std::string::npos) << *texto;
    }
    if (auto fontes = rodar("pdffonts", "'" + caminho.string() + "'")) {
        if (embutidas) {
            for (const char* nome : {"DejaVu Serif Book", "DejaVu Serif Italic", "DejaVu Sans Book",
                                     "DejaVu Sans Bold"})
                EXPECT_TRUE(std::regex_search(*fontes, std::regex(std::string(nome) +
                                                                  ".*CID TrueType.*Identity-H +yes")))
                    << nome << "\n" << *fontes;
        } else {
            for (const char* nome : {"Times-Roman", "Times-Italic", "Helvetica ", "Helvetica-Bold"})
                EXPECT_TRUE(std::regex_search(*fontes, std::regex(std::string(nome) +
                                                                  ".*Type 1.*WinAnsi +no")))
                    << nome << "\n" << *fontes;
        }
    }
    int status = -1;
    if (auto saida = rodar("qpdf", "--check '" + caminho.string() + "'", &status)) {
        EXPECT_EQ(status, 0) << *saida;
    }
}

TEST(TipografiaPdf, FontesEmbutidasSaoExtraiveis) {
    if (!tem_dejavu()) GTEST_SKIP() << "sem DejaVu";
    teste::PastaTemporaria pasta;
    escrever_pdf(Tipografia(papeis_dejavu()), pasta / "embutidas.pdf");
    conferir_pdf(pasta / "embutidas.pdf", true);
}

TEST(TipografiaPdf, FontesBase14SaoExtraiveis) {
    teste::PastaTemporaria pasta;
    escrever_pdf(Tipografia(papeis_ausentes()), pasta / "base14.pdf");
    conferir_pdf(pasta / "base14.pdf", false);
}

}  // namespace
}  // namespace orvela
