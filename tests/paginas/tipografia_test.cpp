#include "orvela/paginas/tipografia.hpp"
#include "orvela/paginas/tipografia_interno.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>

#include "orvela/base/texto/texto.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

const std::filesystem::path DEJAVU = "/usr/share/fonts/truetype/dejavu";

bool tem_dejavu() { return std::filesystem::exists(DEJAVU / "DejaVuSans.ttf"); }

std::array<Fonte, 4> papeis_dejavu() {
    return {
        Fonte{DEJAVU / "DejaVuSerif.ttf", "tiro"}, Fonte{DEJAVU / "DejaVuSerif-Italic.ttf", "tiit"},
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
    // A page gets a font only once text is written with it.
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(100, 100);
    EXPECT_FALSE(pagina.tem_fonte("helv"));
    tipo.escrever(pagina, 10, 50, "a", PapelTipografico::sans, 10, Cor{});
    EXPECT_TRUE(pagina.tem_fonte("helv"));
    EXPECT_FALSE(pagina.tem_fonte("orvSans"));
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
    EXPECT_EQ(decodificar_utf8("aé…"), U"aé…");
    EXPECT_EQ(decodificar_utf8("a\xFF"
                               "b"),
              U"a\uFFFDb");
    EXPECT_EQ(decodificar_utf8("\xC3"), U"\uFFFD");            // truncated sequence
    EXPECT_EQ(decodificar_utf8("\xC0\xAF"), U"\uFFFD");        // overlong form
    EXPECT_EQ(decodificar_utf8("\xED\xA0\x80x"), U"\uFFFDx");  // UTF-16 surrogate
}

TEST(Tipografia, LegendaDaFotoEncolheAntesDeEncurtar) {
    Tipografia tipo(papeis_ausentes());
    const auto sans_m = [&](std::string_view t, double tam, double tr) {
        return tipo.largura(t, PapelTipografico::sans_medio, tam, tr);
    };
    // A code that fits is kept whole at the base size.
    const std::string curto = "IMG_0001_ABC";
    EXPECT_EQ(encaixar_legenda_na_foto(tipo, curto, 200, 7.2),
              (LegendaEncaixada{curto, 7.2, 0.25}));
    // One that only fits smaller is written whole at the first size where it does.
    const std::string longo = "Casamento_Marina_e_Rafael_0142";
    for (const auto& [tamanho, entreletra] : {std::pair{6.2, 0.2}, {5.4, 0.1}, {4.8, 0.0}})
        EXPECT_EQ(
            encaixar_legenda_na_foto(tipo, longo, sans_m(longo, tamanho, entreletra) + 0.01, 7.2),
            (LegendaEncaixada{longo, tamanho, entreletra}))
            << tamanho;
    // A code of eight characters or fewer is never shortened.
    EXPECT_EQ(encaixar_legenda_na_foto(tipo, "IMG_0142", 5, 7.2).texto, "IMG_0142");
}

TEST(Tipografia, LegendaEncurtadaGuardaOFinalQueDistingueAsFotos) {
    Tipografia tipo(papeis_ausentes());
    const std::string a = "Casamento_Marina_e_Rafael_0142";
    const std::string b = "Casamento_Marina_e_Rafael_0143";
    for (const double largura : {70.0, 45.0, 30.0, 5.0}) {
        const auto ra = encaixar_legenda_na_foto(tipo, a, largura, 7.2);
        const auto rb = encaixar_legenda_na_foto(tipo, b, largura, 7.2);
        EXPECT_EQ(ra.tamanho, 4.8);
        EXPECT_EQ(ra.entreletra, 0.0);
        EXPECT_NE(ra.texto, rb.texto) << largura;
        // "…" in the middle, the start of the code before it, at least its last 8 after it
        const auto reticencias = ra.texto.find("…");
        ASSERT_NE(reticencias, std::string::npos) << ra.texto;
        EXPECT_EQ(a.substr(0, reticencias), ra.texto.substr(0, reticencias));
        const std::string fim = ra.texto.substr(reticencias + std::string("…").size());
        EXPECT_GE(fim.size(), 8u) << ra.texto;
        EXPECT_EQ(a.substr(a.size() - fim.size()), fim);
        // it fits whenever the last 8 alone would
        if (tipo.largura("…" + a.substr(a.size() - 8), PapelTipografico::sans_medio, 4.8) <=
            largura) {
            EXPECT_LE(tipo.largura(ra.texto, PapelTipografico::sans_medio, 4.8), largura)
                << ra.texto;
        }
    }
    // As much of the code as the width allows: one more character would not fit.
    const std::string r = encaixar_legenda_na_foto(tipo, a, 70, 7.2).texto;
    EXPECT_GT(tipo.largura(r, PapelTipografico::sans_medio, 4.8) +
                  tipo.largura("a", PapelTipografico::sans_medio, 4.8),
              70.0 - tipo.largura("W", PapelTipografico::sans_medio, 4.8));
}

TEST(Tipografia, TextoForaDaPaginaNaoEEscrito) {
    Tipografia tipo(papeis_ausentes());
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(841.89, 595.28);
    struct Caso {
        double x, y;
        Alinhamento alinhamento;
    };
    const Caso fora[] = {
        {420, 614.7, Alinhamento::centro},  // baseline below the page
        {420, 4, Alinhamento::centro},      // letters above the top edge
        {-5, 300, Alinhamento::esquerda},   // starting left of the page
        {840, 300, Alinhamento::esquerda},  // running off the right edge
        {10, 300, Alinhamento::direita},    // ending right of x = 10, starting off the page
    };
    for (const Caso& c : fora)
        tipo.escrever(pagina, c.x, c.y, "Escolha suas favoritas", PapelTipografico::serif_italico,
                      10.5, Cor{}, 0.0, c.alinhamento);
    EXPECT_EQ(pagina.conteudo_atual().tamanho(), 0u);
    EXPECT_FALSE(pagina.tem_fonte("tiit"));  // and nothing embedded for it
    tipo.escrever(pagina, 420, 595.28 - 4, "Escolha suas favoritas",
                  PapelTipografico::serif_italico, 10.5, Cor{}, 0.0, Alinhamento::centro);
    EXPECT_EQ(teste::textos_desenhados(std::string(pagina.conteudo_atual().ver()), 595.28).size(),
              1u);
}

TEST(Tipografia, TextoComEntreletraLevaOTextoReal) {
    Tipografia tipo(papeis_ausentes());
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(841.89, 595.28);
    tipo.escrever(pagina, 420, 200, "DO Ç", PapelTipografico::sans_medio, 8, Cor{}, 3.4,
                  Alinhamento::centro);
    tipo.escrever(pagina, 420, 300, "sem", PapelTipografico::sans, 8, Cor{});
    const std::string conteudo(pagina.conteudo_atual().ver());
    // one text object with character spacing, inside a span that carries the words
    EXPECT_NE(conteudo.find("q /Span <</ActualText <FEFF0044004F002000C7>>> BDC BT /hebo 8 Tf"),
              std::string::npos)
        << conteudo;
    EXPECT_NE(conteudo.find(" 3.4 Tc "), std::string::npos);
    EXPECT_NE(conteudo.find(" Tj ET EMC Q"), std::string::npos);
    EXPECT_EQ(teste::textos_desenhados(conteudo, 595.28).size(), 2u);
    // untracked text needs no span
    EXPECT_EQ(std::count(conteudo.begin(), conteudo.end(), '\n'), 2);
    EXPECT_EQ(conteudo.find("BDC"), conteudo.rfind("BDC"));
}

// One page written with every role, saved, then read back by independent tools.
void escrever_pdf(const Tipografia& tipo, const std::filesystem::path& caminho) {
    auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
    auto& pagina = doc.nova_pagina(841.89, 595.28);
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
        // Widely tracked capitals still read as words.
        EXPECT_NE(texto->find("PROVAS DO ENSAIO"), std::string::npos) << *texto;
    }
    if (auto fontes = rodar("pdffonts", "'" + caminho.string() + "'")) {
        if (embutidas) {
            // every font a subset: a six-capital tag before its name
            for (const char* nome :
                 {"DejaVuSerif ", "DejaVuSerif-Italic", "DejaVuSans ", "DejaVuSans-Bold"})
                EXPECT_TRUE(std::regex_search(
                    *fontes, std::regex("\\n[A-Z]{6}\\+" + std::string(nome) +
                                        ".*CID TrueType +Identity-H +yes +yes +yes")))
                    << nome << "\n"
                    << *fontes;
        } else {
            for (const char* nome : {"Times-Roman", "Times-Italic", "Helvetica ", "Helvetica-Bold"})
                EXPECT_TRUE(std::regex_search(
                    *fontes, std::regex(std::string(nome) + ".*Type 1.*WinAnsi +no")))
                    << nome << "\n"
                    << *fontes;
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

TEST(TipografiaPdf, SubconjuntoDesenhaOMesmoTextoESoComAsFontesUsadas) {
    if (!tem_dejavu()) GTEST_SKIP() << "sem DejaVu";
    teste::PastaTemporaria pasta;
    const auto caminho = pasta / "subconjunto.pdf";
    Tipografia tipo(papeis_dejavu());
    Imagem antes;
    {
        auto doc = pdf::DocumentoPdf::criar(tipo.contexto());
        auto& pagina = doc.nova_pagina(300, 100);
        tipo.escrever(pagina, 10, 40, "Seleção fi ŋ …", PapelTipografico::sans, 20, Cor{});
        tipo.escrever(pagina, 10, 80, "AÇÃO", PapelTipografico::sans, 20, Cor{}, 4.0);
        antes = doc.rasterizar(0, 2.0);  // drawn with the whole font
        doc.salvar(caminho);
    }
    // Glyph ids kept: the reduced font draws the same page
    auto reaberto = pdf::DocumentoPdf::abrir(tipo.contexto(), caminho);
    const Imagem depois = reaberto.rasterizar(0, 2.0);
    ASSERT_EQ(depois.tamanho_bytes(), antes.tamanho_bytes());
    // (widths are stored in thousandths of an em, so glyphs may move by a fraction
    // of a pixel; a missing glyph would take away a whole letter's ink)
    const auto tinta = [](const Imagem& im) {
        return std::count_if(im.dados(), im.dados() + im.tamanho_bytes(),
                             [](std::uint8_t v) { return v < 128; });
    };
    EXPECT_NEAR(static_cast<double>(tinta(depois)), static_cast<double>(tinta(antes)),
                0.02 * tinta(antes));
    // Only the font written is there, a few kilobytes of a 700 KB file.
    EXPECT_LT(std::filesystem::file_size(caminho), 30'000u);
    if (auto fontes = rodar("pdffonts", "'" + caminho.string() + "'")) {
        EXPECT_TRUE(std::regex_search(*fontes, std::regex("[A-Z]{6}\\+DejaVuSans ")));
        EXPECT_EQ(std::count(fontes->begin(), fontes->end(), '\n'), 3) << *fontes;
    }
    if (auto texto = rodar("pdftotext", "-enc UTF-8 '" + caminho.string() + "' -")) {
        EXPECT_NE(texto->find("Seleção fi ŋ …"), std::string::npos) << *texto;
        EXPECT_NE(texto->find("AÇÃO"), std::string::npos) << *texto;
    }
}

TEST(TipografiaPdf, FontesBase14SaoExtraiveis) {
    teste::PastaTemporaria pasta;
    escrever_pdf(Tipografia(papeis_ausentes()), pasta / "base14.pdf");
    conferir_pdf(pasta / "base14.pdf", false);
}

}  // namespace
}  // namespace orvela
