/*
 * Exercises DocumentoPdf over MuPDF: each document starts from a Contexto, receives pages and
 * content operators, and is then saved and reopened or rasterised directly in memory. Content
 * coordinates start at the bottom left, while raster pixels start at the top left, so expected
 * positions are flipped between the two. Number and date formatting are checked on their own, the
 * latter by changing the process-wide time zone and putting it back. The failure cases check which
 * error code each kind of bad input produces.
 */
#include "orvela/base/pdf/pdf.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "orvela/base/imagem/codecs.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela::pdf {
namespace {

// PDF syntax has no exponent form. Values keep at most four decimals, so 0.33333333 becomes
// 0.3333, and -1e-7 becomes 0 without a stray minus sign.
TEST(Pdf, NumerosDoConteudoSemExpoenteNemZerosSobrando) {
    const std::pair<double, const char*> casos[] = {
        {0.0, "0"},  {12.5, "12.5"}, {-0.25, "-0.25"},       {841.89, "841.89"},
        {1e-7, "0"}, {-1e-7, "0"},   {1234567.0, "1234567"}, {0.33333333, "0.3333"},
    };
    for (const auto& [valor, esperado] : casos) EXPECT_EQ(num(valor), esperado) << valor;
}

TEST(Pdf, DataDoDocumentoNoFusoLocal) {
    const char* antes = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards that pointer only
    // tells whether TZ was set at all.
    const std::string guardado = antes ? antes : "";
    // POSIX zones count hours west of Greenwich, so <-03>3 is UTC-3 and the epoch falls at 21:00
    // on the previous day.
    const std::pair<const char*, const char*> casos[] = {
        {"UTC0", "D:19700101000000+00'00'"},
        {"<-03>3", "D:19691231210000-03'00'"},
        {"<+0530>-5:30", "D:19700101053000+05'30'"},
    };
    for (const auto& [fuso, esperado] : casos) {
        setenv("TZ", fuso, 1);
        tzset();
        EXPECT_EQ(data_pdf(0), esperado) << fuso;
    }
    if (antes)
        setenv("TZ", guardado.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Pdf, PaginaComConteudoSalvaReabreEMede) {
    teste::PastaTemporaria pasta;
    const auto caminho = pasta / "a.pdf";
    auto ctx = Contexto::criar();
    {
        auto doc = DocumentoPdf::criar(ctx);
        // Half the page height is 297.64, so y_pdf gives 595.28 - 297.64 = 297.64 and the
        // rectangle fills from there to the top edge.
        auto& p1 = doc.nova_pagina(841.89, 595.28);
        // A red square in the top-left quarter (top-left coordinates flipped by y_pdf).
        p1.conteudo("1 0 0 rg 0 " + num(p1.y_pdf(297.64)) + " 420.945 297.64 re f");
        doc.nova_pagina(595.28, 841.89);
        doc.definir_info("Title", "Ensaio — provas");
        doc.definir_info("Creator", "Tessela");
        doc.salvar(caminho);
        doc.fechar();
        doc.fechar();  // closing twice does nothing
    }
    auto reaberto = DocumentoPdf::abrir(ctx, caminho);
    ASSERT_EQ(reaberto.contar_paginas(), 2);
    auto [w0, h0] = reaberto.tamanho_pagina(0);
    auto [w1, h1] = reaberto.tamanho_pagina(1);
    EXPECT_NEAR(w0, 841.89, 0.01);
    EXPECT_NEAR(h0, 595.28, 0.01);
    EXPECT_NEAR(w1, 595.28, 0.01);
    EXPECT_NEAR(h1, 841.89, 0.01);
    EXPECT_EQ(reaberto.info("Title"), "Ensaio — provas");
    EXPECT_EQ(reaberto.info("Creator"), "Tessela");

    // At a tenth of the size the red quarter is about 42 × 30 pixels, so (10, 10) lies well inside
    // it and the opposite corner shows bare page.
    const Imagem img = reaberto.rasterizar(0, 0.1);
    ASSERT_EQ(img.canais(), Canais::RGB);
    EXPECT_NEAR(img.largura(), 84, 1);  // MuPDF rounds the page box outward
    const auto* topo_esq = img.pixel(10, 10);
    const auto* baixo_dir = img.pixel(img.largura() - 10, img.altura() - 10);
    EXPECT_GT(topo_esq[0], 200);
    EXPECT_LT(topo_esq[1], 50);
    EXPECT_EQ(baixo_dir[0], 255);
    EXPECT_EQ(baixo_dir[1], 255);
}

TEST(Pdf, EstadosGraficosIguaisCompartilhamNome) {
    auto doc = DocumentoPdf::criar(Contexto::criar());
    auto& p = doc.nova_pagina(100, 100);
    const auto a = p.estado_grafico(0.075);
    EXPECT_EQ(p.estado_grafico(0.075), a);
    EXPECT_NE(p.estado_grafico(0.045), a);
}

TEST(Pdf, ArquivoAusenteOuInvalidoEErroDeArquivo) {
    teste::PastaTemporaria pasta;
    auto ctx = Contexto::criar();
    EXPECT_ERRO(DocumentoPdf::abrir(ctx, pasta / "nao-existe.pdf"), CodigoErro::arquivo_ilegivel);
    std::ofstream(pasta / "lixo.pdf") << "isto nao e um pdf";
    // MuPDF repairs what it can; a file with no pages at all still fails somewhere.
    EXPECT_ANY_THROW({
        auto doc = DocumentoPdf::abrir(ctx, pasta / "lixo.pdf");
        if (doc.contar_paginas() == 0) throw Erro(CodigoErro::pdf_invalido, "sem páginas");
    });
    auto doc = DocumentoPdf::criar(ctx);
    doc.nova_pagina(10, 10);
    // salvar does not create the missing parent folder; it reports a failed write.
    EXPECT_ERRO(doc.salvar(pasta / "sem-pasta" / "x.pdf"), CodigoErro::gravacao_falhou);
}

TEST(Pdf, JpegEntraComoEstaEmCorOuCinza) {
    struct Caso {
        Canais canais;
        std::uint8_t cor[3];
    };
    // A flat colour survives JPEG almost unchanged, which allows a tolerance of 3. The raster is
    // RGB even for the grey photograph, so its single value 70 is expected in all three channels.
    for (const Caso caso : {Caso{Canais::RGB, {200, 40, 90}}, Caso{Canais::Cinza, {70, 70, 70}}}) {
        Imagem foto(32, 16, caso.canais);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                std::copy(caso.cor, caso.cor + foto.n_canais(), foto.pixel(x, y));
        const Bytes jpeg = codificar_jpeg(foto, 95);
        auto doc = DocumentoPdf::criar(Contexto::criar());
        const Obj imagem = doc.imagem(jpeg.data(), jpeg.size());
        EXPECT_EQ(doc.tamanho_da_imagem(imagem), (std::pair{32, 16}));
        auto& pagina = doc.nova_pagina(64, 32);
        pagina.conteudo("q 64 0 0 32 0 0 cm /" + pagina.usar_imagem(imagem) + " Do Q");
        const Imagem pixels = doc.rasterizar(0, 1.0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixels.pixel(32, 16)[c], caso.cor[c], 3);
    }
}

TEST(Pdf, ImagemInvalidaViraErroDeBiblioteca) {
    auto doc = DocumentoPdf::criar(Contexto::criar());
    const std::uint8_t lixo[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_ERRO(doc.imagem(lixo, sizeof lixo), CodigoErro::biblioteca_falhou);
    // The document is still usable after a caught MuPDF error.
    EXPECT_EQ(doc.nova_pagina(10, 10).indice(), 0);
}

TEST(Pdf, ContextoClonadoTrabalhaEmOutraThread) {
    teste::PastaTemporaria pasta;
    auto raiz = Contexto::criar();
    // A MuPDF context must not be used by two threads at once, so the worker gets a clone.
    auto clone = raiz->clonar();
    raiz.reset();  // the clone keeps what it needs alive
    int paginas = 0;
    std::thread t([&] {
        auto doc = DocumentoPdf::criar(clone);
        doc.nova_pagina(200, 100).conteudo("0 0 1 rg 0 0 10 10 re f");
        doc.salvar(pasta / "t.pdf");
        paginas = DocumentoPdf::abrir(clone, pasta / "t.pdf").contar_paginas();
    });
    // The join must come before paginas is read, as the worker writes it without a lock.
    t.join();
    EXPECT_EQ(paginas, 1);
}

}  // namespace
}  // namespace orvela::pdf
