#include "orvela/motor/laboratorio.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/planejamento.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using teste::conteudo_da_pasta;

TEST(Laboratorio, ArquivosPaginaAPaginaOuEmLaminas) {
    using A = ArquivoLaboratorio;
    using V = std::vector<A>;
    EXPECT_EQ(arquivos_do_laboratorio(3, true, false),
              (V{A{"00-capa.jpg", {0}}, A{"01.jpg", {1}}, A{"02.jpg", {2}}, A{"03.jpg", {3}}}));
    EXPECT_EQ(arquivos_do_laboratorio(2, false, false), (V{A{"01.jpg", {0}}, A{"02.jpg", {1}}}));
    // The first page alone on the right, then pairs, then the last alone on the left.
    EXPECT_EQ(arquivos_do_laboratorio(5, true, true),
              (V{A{"00-capa.jpg", {0}}, A{"01.jpg", {-1, 1}}, A{"02-03.jpg", {2, 3}},
                 A{"04-05.jpg", {4, 5}}}));
    EXPECT_EQ(arquivos_do_laboratorio(4, false, true),
              (V{A{"01.jpg", {-1, 0}}, A{"02-03.jpg", {1, 2}}, A{"04.jpg", {3, -1}}}));
    EXPECT_EQ(arquivos_do_laboratorio(1, true, true),
              (V{A{"00-capa.jpg", {0}}, A{"01.jpg", {-1, 1}}}));
    EXPECT_EQ(arquivos_do_laboratorio(0, true, true), (V{A{"00-capa.jpg", {0}}}));
    // A hundred pages or more: three digits everywhere, so the names sort.
    const V longo = arquivos_do_laboratorio(120, true, true);
    EXPECT_EQ(longo.front().nome, "000-capa.jpg");
    EXPECT_EQ(longo[1].nome, "001.jpg");
    EXPECT_EQ(longo.back().nome, "120.jpg");
    EXPECT_EQ(longo[50].nome, "098-099.jpg");
}

TEST(Laboratorio, NomesDeUmaExportacao) {
    for (const char* nome : {"00-capa.jpg", "01.jpg", "02-03.jpg", "120.jpg", "098-099.jpg"})
        EXPECT_TRUE(e_arquivo_do_laboratorio(nome)) << nome;
    for (const char* nome : {"capa.jpg", "1.jpg", "01.JPG", "01.jpeg", "01-capa.png", "01-.jpg",
                             "a1.jpg", "01-02-03.jpg", ".jpg", "notas.txt", "01-capas.jpg"})
        EXPECT_FALSE(e_arquivo_do_laboratorio(nome)) << nome;
}

// 300 ppi of the trim and the bleed: each half of a spread rounded on its own.
TEST(Laboratorio, TamanhoDosArquivos) {
    const double tres_mm = 3.0 / 25.4 * 72.0;
    EXPECT_EQ(tamanho_do_arquivo(A4_PAISAGEM, tres_mm, false), (TamanhoImagem{3579, 2551}));
    EXPECT_EQ(tamanho_do_arquivo(A4_PAISAGEM, tres_mm, true), (TamanhoImagem{7086, 2551}));
    EXPECT_EQ(tamanho_do_arquivo(A4_PAISAGEM, 0.0, true), (TamanhoImagem{7016, 2480}));
    const TamanhoPagina trinta = tamanho_da_pagina(*formato_de_nome("30x30"));
    EXPECT_EQ(tamanho_do_arquivo(trinta, tres_mm, true), (TamanhoImagem{7158, 3614}));
}

// A small photobook: four photographs, a cover, and a folder for the lab.
struct Livro {
    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saida;
    BookPlan plano;
    Livro() {
        for (int i = 1; i <= 4; ++i)
            teste::gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, 300, 200);
        plano = analisar_plano(config()).plan;
    }
    Config config(Modo modo = Modo::fotolivro) const {
        return Config({.pasta = pasta.caminho().string(),
                       .sangria_mm = 3.0,
                       .estilo_capa = EstiloCapa::mosaico,
                       .modo = modo});
    }
};

Imagem abrir_jpeg(const fs::path& caminho) { return decodificar_arquivo(caminho.string()).imagem; }

// The largest difference between two pictures' 24-pixel block means over `largura`
// columns from xa and xb: a fraction of a pixel apart, the blocks still agree.
int diferenca(const Imagem& a, int xa, const Imagem& b, int xb, int largura) {
    constexpr int BLOCO = 24;
    const auto media = [](const Imagem& img, int x0, int y0, int c) {
        long soma = 0;
        for (int y = y0; y < y0 + BLOCO; ++y)
            for (int x = x0; x < x0 + BLOCO; ++x) soma += img.pixel(x, y)[c];
        return static_cast<int>(soma / (BLOCO * BLOCO));
    };
    int maior = 0;
    for (int y = 0; y + BLOCO <= a.altura(); y += BLOCO)
        for (int x = 0; x + BLOCO <= largura; x += BLOCO)
            for (int c = 0; c < 3; ++c)
                maior = std::max(maior, std::abs(media(a, xa + x, y, c) - media(b, xb + x, y, c)));
    return maior;
}

// Spreads are the very pages side by side, the fold where the trims meet: each
// half of a spread is its page's file with the inner bleed cut away.
TEST(Laboratorio, LaminasSaoAsPaginasLadoALado) {
    Livro livro;
    const int n = static_cast<int>(livro.plano.pages.size());
    ASSERT_GE(n, 3);
    const fs::path paginas = livro.saida / "paginas", laminas = livro.saida / "laminas";
    const Resultado r1 = exportar_laboratorio(livro.config(), livro.plano, {paginas.string()});
    const Resultado r2 =
        exportar_laboratorio(livro.config(), livro.plano, {laminas.string(), true});
    EXPECT_EQ(r2.saida, laminas.string());
    std::vector<std::string> nomes;
    for (const auto& a : arquivos_do_laboratorio(n, true, true)) nomes.push_back(a.nome);
    EXPECT_EQ(r2.arquivos, nomes);
    EXPECT_EQ(conteudo_da_pasta(laminas), nomes);
    EXPECT_EQ(r1.arquivos.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(conteudo_da_pasta(livro.saida.caminho()),
              (std::vector<std::string>{"laminas", "paginas"}));

    const Imagem p2 = abrir_jpeg(paginas / "02.jpg"), p3 = abrir_jpeg(paginas / "03.jpg");
    const Imagem lamina = abrir_jpeg(laminas / "02-03.jpg");
    ASSERT_EQ(lamina.largura(), 7086);
    ASSERT_EQ(p2.largura(), 3579);
    const int metade = 3543, sangria = 3579 - metade;  // 35 or 36 px: 3 mm
    // (the right page lies 35.43 px into its own file, a fraction off the 36 used here)
    EXPECT_LE(diferenca(lamina, 0, p2, 0, metade), 16);
    EXPECT_LE(diferenca(lamina, metade, p3, sangria, metade), 16);
    EXPECT_GT(diferenca(lamina, metade, p3, sangria + 10, metade - 10), 16);  // 10 px off
    EXPECT_GT(diferenca(lamina, metade, p2, sangria, metade), 16);            // another page
    // The first page faces the inside of the cover: its left half is bare paper.
    const Imagem primeira = abrir_jpeg(laminas / "01.jpg");
    for (int x = 0; x < metade; x += 97)
        for (int y = 0; y < primeira.altura(); y += 89)
            EXPECT_GE(primeira.pixel(x, y)[0], 250) << x << "," << y;
    // Judged by the quality asked, as for the PDF: these small photographs fall short.
    ASSERT_FALSE(r2.resolucao.empty());
    EXPECT_EQ(r2.resolucao.front().limite, 200);
}

TEST(Laboratorio, ProvaRecusadaECancelamentoNaoDeixaNada) {
    Livro livro;
    const fs::path destino = livro.saida / "lab";
    const BookPlan prova = analisar_plano(livro.config(Modo::prova)).plan;
    EXPECT_ERRO(exportar_laboratorio(livro.config(Modo::prova), prova, {destino.string()}),
                CodigoErro::valor_invalido);
    // Cancelled while the files are written: neither the folder nor its temporary stays.
    int relatos = 0;
    EXPECT_THROW(exportar_laboratorio(
                     livro.config(), livro.plano, {destino.string(), true},
                     [&](int, int, const std::string& m) {
                         if (m.rfind("Laboratório…", 0) == 0) ++relatos;
                     },
                     [&] { return relatos >= 1; }),
                 Cancelado);
    EXPECT_EQ(relatos, 1);
    EXPECT_TRUE(conteudo_da_pasta(livro.saida.caminho()).empty());
}

TEST(Laboratorio, PastaComArquivosSoComSobrescreverESoSeForDeUmaExportacao) {
    Livro livro;
    const fs::path destino = livro.saida / "lab";
    exportar_laboratorio(livro.config(), livro.plano, {destino.string()});
    EXPECT_ERRO(exportar_laboratorio(livro.config(), livro.plano, {destino.string()}),
                CodigoErro::destino_existe);
    const auto r =
        exportar_laboratorio(livro.config(), livro.plano, {destino.string(), true}, {}, {}, true);
    EXPECT_EQ(conteudo_da_pasta(destino), r.arquivos);  // the page files went with the old folder
    std::ofstream(destino / "pedido.txt") << "meu";
    EXPECT_ERRO(exportar_laboratorio(livro.config(), livro.plano, {destino.string()}, {}, {}, true),
                CodigoErro::destino_existe);
    EXPECT_TRUE(fs::exists(destino / "pedido.txt"));
}

}  // namespace
}  // namespace orvela
