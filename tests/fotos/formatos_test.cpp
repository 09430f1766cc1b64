// PNG, TIFF and WebP variants decode to the right pixels and refuse absurd sizes.
#include <gtest/gtest.h>

#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/imagens.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/fotos/gerador.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// The length of the result is the channel count, so comparing with three values also proves that
// no alpha is left. Widening to int makes a failed check print numbers instead of characters.
std::vector<int> px(const Imagem& img, int x, int y) {
    return std::vector<int>(img.pixel(x, y), img.pixel(x, y) + img.n_canais());
}

// Goes through a real file because abrir takes a Foto with a path. The name decides the extension,
// and the label "x" plays no part in the checks.
Imagem abrir_bytes(const teste::PastaTemporaria& pasta, const std::string& nome,
                   const Bytes& bytes) {
    teste::gravar(pasta / nome, bytes);
    return abrir(Foto{(pasta / nome).string(), "x"});
}

TEST(FormatoPng, DezesseisBitsPaletaTransparenteECinzaComAlfa) {
    teste::PastaTemporaria pasta;
    // 16-bit RGB, big-endian samples, scaled to 8 bits with rounding.
    const Bytes rgb16 = {0xFF, 0xFF, 0x80, 0x80, 0x12, 0x34, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00};
    const Bytes png16 = teste::png_cru(
        {.largura = 2, .altura = 1, .tipo = PNG_COLOR_TYPE_RGB, .profundidade = 16}, rgb16);
    const Imagem a = abrir_bytes(pasta, "a.png", png16);
    // Dividing by 257 maps 65535 to 255: 0x8080 gives exactly 128, and 0x1234 = 4660 gives 18.13,
    // rounded to 18.
    EXPECT_EQ(px(a, 0, 0), (std::vector<int>{255, 128, 18}));
    // Here 0x0100 gives 0.996, rounded to 1, and 0xFF00 gives 254.008, so 254. Keeping just the
    // high byte would give 255 for the last one.
    EXPECT_EQ(px(a, 1, 0), (std::vector<int>{0, 1, 254}));
    const Bytes cinza16 = {0xFF, 0x00, 0x80, 0x00};
    const Imagem g = abrir_bytes(
        pasta, "g.png",
        teste::png_cru({.largura = 2, .altura = 1, .tipo = PNG_COLOR_TYPE_GRAY, .profundidade = 16},
                       cinza16));
    // Grey is spread over three equal channels. The second sample, 0x8000, gives 127.502 and
    // rounds up to 128.
    EXPECT_EQ(px(g, 0, 0), (std::vector<int>{254, 254, 254}));
    EXPECT_EQ(px(g, 1, 0), (std::vector<int>{128, 128, 128}));

    // 2-bit palette with tRNS: the alpha is kept by the decoder and dropped by abrir.
    teste::OpcoesPng op{
        .largura = 3, .altura = 1, .tipo = PNG_COLOR_TYPE_PALETTE, .profundidade = 2};
    op.paleta = {{200, 10, 20}, {5, 150, 30}, {40, 50, 240}};
    // There are two alphas for three colours; PNG treats palette entries beyond the end of tRNS as
    // opaque, which is why index 2 comes out with alpha 255 below.
    op.trns = {0, 128};
    // Pixels are packed from the high bits down, 00 01 10, and the last two bits only pad the row
    // to a whole byte.
    const Bytes paleta = teste::png_cru(op, Bytes{0b00011000});  // indices 0, 1, 2
    const ImagemDecodificada d = decodificar_bytes(paleta, "p.png");
    ASSERT_EQ(d.imagem.canais(), Canais::RGBA);
    EXPECT_EQ(px(d.imagem, 0, 0), (std::vector<int>{200, 10, 20, 0}));
    EXPECT_EQ(px(d.imagem, 1, 0), (std::vector<int>{5, 150, 30, 128}));
    EXPECT_EQ(px(d.imagem, 2, 0), (std::vector<int>{40, 50, 240, 255}));
    const Imagem p = abrir_bytes(pasta, "p.png", paleta);
    EXPECT_EQ(px(p, 0, 0), (std::vector<int>{200, 10, 20}));  // no compositing

    const Imagem ga =
        abrir_bytes(pasta, "ga.png",
                    teste::png_cru({.largura = 1, .altura = 1, .tipo = PNG_COLOR_TYPE_GRAY_ALPHA},
                                   Bytes{77, 9}));
    // The alpha of 9 is simply dropped; blending it with a background would have changed the 77.
    EXPECT_EQ(px(ga, 0, 0), (std::vector<int>{77, 77, 77}));
    EXPECT_EQ(ler_tamanho(paleta), (TamanhoImagem{3, 1}));
}

// Full cyan ink alone, as the standard press profile prints it (CMYK without a
// profile of its own).
std::vector<int> ciano_impresso() {
    // The expected colour is computed through the default CMYK conversion and not written down as
    // numbers, so the TIFF case checks that the decoder takes this same route.
    const std::uint8_t ciano[4] = {255, 0, 0, 0};
    std::uint8_t rgb[3];
    detalhe::ConversaoSrgb::cmyk_padrao(false).converter(ciano, rgb, 1);
    return {rgb[0], rgb[1], rgb[2]};
}

TEST(FormatoTiff, CinzaRgbCmykEmFaixasELadrilhos) {
    teste::PastaTemporaria pasta;
    // Neither side is a multiple of the 16-pixel tile, so the tiled case has cut-off tiles at the
    // right and the bottom: 3 × 2 tiles, of which only two are full.
    const int w = 40, h = 24;
    // Repeats one pixel w × h times; the length of the list has to match amostras in the same
    // case.
    auto cheio = [&](std::initializer_list<std::uint8_t> cor) {
        Bytes b;
        for (int i = 0; i < w * h; ++i) b.insert(b.end(), cor);
        return b;
    };
    struct Caso {
        const char* nome;
        teste::OpcoesTiff opcoes;
        Bytes pixels;
        std::vector<int> esperado;
        // Lossless cases must match exactly. JPEG may drift by up to 4 levels, and the CMYK
        // conversion by 1.
        int tolerancia;
    };
    const Caso casos[] = {
        {"cinza-lzw.tif",
         {.amostras = 1, .fotometria = PHOTOMETRIC_MINISBLACK, .compressao = COMPRESSION_LZW},
         cheio({90}),
         {90, 90, 90},
         0},
        {"rgb-ladrilhos-deflate.tif",
         {.compressao = COMPRESSION_ADOBE_DEFLATE, .ladrilho = 16},
         cheio({10, 120, 250}),
         {10, 120, 250},
         0},
        {"rgb-jpeg.tif",
         {.compressao = COMPRESSION_JPEG},
         cheio({200, 100, 50}),
         {200, 100, 50},
         4},
        {"cmyk.tif",
         {.amostras = 4, .fotometria = PHOTOMETRIC_SEPARATED, .compressao = COMPRESSION_LZW},
         cheio({255, 0, 0, 0}),
         ciano_impresso(),
         1},
    };
    // Taken by copy, since the table is const and the size shared by the cases is filled in here.
    for (Caso caso : casos) {
        caso.opcoes.largura = w;
        caso.opcoes.altura = h;
        teste::tiff_cru(pasta / caso.nome, caso.opcoes, caso.pixels);
        const Imagem img = abrir(Foto{(pasta / caso.nome).string(), "t"});
        ASSERT_EQ(img.largura(), w) << caso.nome;
        ASSERT_EQ(img.altura(), h) << caso.nome;
        // The points are two opposite corners and one inside. With 16-pixel tiles, (17, 9) lies in
        // the second column of tiles and (39, 23) in the last, partly filled one, so a misplaced
        // tile would show.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{17, 9}})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(px(img, x, y)[c], caso.esperado[c], caso.tolerancia) << caso.nome;
        EXPECT_EQ(ler_tamanho((pasta / caso.nome).string()), (TamanhoImagem{w, h}));
    }
    // The grey TIFF stays grey for callers that want the stored pixels.
    EXPECT_EQ(decodificar_arquivo((pasta / "cinza-lzw.tif").string()).imagem.canais(),
              Canais::Cinza);
}

TEST(DecodificacaoReduzida, PngETiffReduzidosLinhaALinhaComoInteirosDepoisReduzidos) {
    teste::PastaTemporaria pasta;
    const int w = 150, h = 96, lado = 40;
    // The pattern depends only on the byte index, so each run sees the same data, and neighbouring
    // bytes differ enough for a shifted row or a swapped channel to exceed the tolerance.
    auto ruido = [&](int canais) {
        Bytes b(static_cast<std::size_t>(w) * h * canais);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
        return b;
    };
    auto png = [&](const char* nome, int tipo, int canais) {
        teste::gravar(pasta / nome,
                      teste::png_cru({.largura = w, .altura = h, .tipo = tipo}, ruido(canais)));
    };
    // The options come by value so that the size can be set here, and amostras also decides how
    // many bytes of noise are made.
    auto tiff = [&](const char* nome, teste::OpcoesTiff o) {
        o.largura = w;
        o.altura = h;
        teste::tiff_cru(pasta / nome, o, ruido(o.amostras));
    };
    png("rgb.png", PNG_COLOR_TYPE_RGB, 3);
    png("cinza.png", PNG_COLOR_TYPE_GRAY, 1);
    png("rgba.png", PNG_COLOR_TYPE_RGBA, 4);
    tiff("faixas.tif", {.compressao = COMPRESSION_ADOBE_DEFLATE});
    tiff("branco-e-zero.tif", {.amostras = 1, .fotometria = PHOTOMETRIC_MINISWHITE});
    tiff("ladrilhos.tif", {.compressao = COMPRESSION_LZW, .ladrilho = 32});
    tiff("cmyk.tif", {.amostras = 4, .fotometria = PHOTOMETRIC_SEPARATED});
    tiff("girado.tif", {.compressao = COMPRESSION_ADOBE_DEFLATE, .orientacao = 6});
    struct Caso {
        const char* nome;
        int tolerancia;  // reduced before turning rather than after: rounding only
    };
    for (const Caso caso : {Caso{"rgb.png", 0}, Caso{"cinza.png", 0}, Caso{"rgba.png", 0},
                            Caso{"faixas.tif", 0}, Caso{"branco-e-zero.tif", 0},
                            Caso{"ladrilhos.tif", 0}, Caso{"cmyk.tif", 0}, Caso{"girado.tif", 2}}) {
        const Foto foto{(pasta / caso.nome).string(), "f"};
        // Both ways start from the same file: one reduces while decoding, the other decodes the
        // whole picture and then reduces it. The second serves as the reference for the first.
        const Imagem reduzida = abrir_reduzida(foto, lado);
        const Imagem esperada = redimensionar(abrir(foto), lado);
        // The sizes are asserted first because the loop below indexes both buffers with the byte
        // count of the reduced one.
        ASSERT_EQ(reduzida.largura(), esperada.largura()) << caso.nome;
        ASSERT_EQ(reduzida.altura(), esperada.altura()) << caso.nome;
        // Keeps the largest difference of any single byte, so one bad pixel is enough to fail a
        // case with tolerance 0.
        int maior = 0;
        for (std::size_t i = 0; i < reduzida.tamanho_bytes(); ++i)
            maior = std::max(maior, std::abs(reduzida.dados()[i] - esperada.dados()[i]));
        EXPECT_LE(maior, caso.tolerancia) << caso.nome;
    }
    // reduced on the way: no whole raster is taken from the memory budget
    const Bytes faixas = teste::ler(pasta / "faixas.tif");
    const ImagemDecodificada pequena = decodificar_bytes(faixas, "faixas.tif", lado);
    EXPECT_EQ(pequena.imagem.largura(), lado);
    EXPECT_EQ(pequena.reserva.bytes(), 0u);
    // Without a target side the whole raster is charged to the budget: 150 × 96 × 3 = 43200 bytes.
    EXPECT_EQ(decodificar_bytes(faixas, "faixas.tif").reserva.bytes(),
              static_cast<std::size_t>(w) * h * 3);
}

TEST(FormatoWebp, AlfaEOrientacaoExif) {
    teste::PastaTemporaria pasta;
    Imagem rgba(3, 2, Canais::RGBA);
    for (int i = 0; i < 6; ++i) {
        // Each pixel gets its own colour, so a turn or a swap can be recognised: pixel 0 is (0,
        // 200, 255, 1) and pixel 5 is (200, 200, 105, 251). The six pixels are addressed as one
        // packed run.
        std::uint8_t* p = rgba.dados() + i * 4;
        p[0] = static_cast<std::uint8_t>(40 * i), p[1] = 200,
        p[2] = static_cast<std::uint8_t>(255 - 30 * i);
        p[3] = static_cast<std::uint8_t>(
            1 + i * 50);  // fully transparent RGB is not kept by the encoder
    }
    const Bytes simples = teste::webp_rgba(rgba);
    const ImagemDecodificada d = decodificar_bytes(simples, "a.webp");
    ASSERT_EQ(d.imagem.canais(), Canais::RGBA);
    EXPECT_EQ(std::vector<int>(d.imagem.dados(), d.imagem.dados() + 24),
              std::vector<int>(rgba.dados(), rgba.dados() + 24));
    EXPECT_EQ(ler_tamanho(simples), (TamanhoImagem{3, 2}));

    // Orientation 6: the upright picture is the stored one turned 90° clockwise.
    const Imagem em_pe = abrir_bytes(pasta, "o6.webp", teste::webp_rgba(rgba, 6));
    // A clockwise quarter turn sends stored (x, y) to (1 - y, x) in a picture two rows high, so
    // the sides swap and (2, 1) lands at (0, 2).
    ASSERT_EQ(em_pe.largura(), 2);
    ASSERT_EQ(em_pe.altura(), 3);
    EXPECT_EQ(px(em_pe, 1, 0), (std::vector<int>{0, 200, 255}));    // stored (0, 0)
    EXPECT_EQ(px(em_pe, 0, 2), (std::vector<int>{200, 200, 105}));  // stored (2, 1)
    // The size is the stored one: ler_tamanho does not swap the sides for orientation 6, while
    // abrir does.
    EXPECT_EQ(ler_tamanho((pasta / "o6.webp").string()), (TamanhoImagem{3, 2}));
}

// A little-endian TIFF with one strip whose IFD declares w × h grey pixels.
Bytes tiff_so_cabecalho(std::uint32_t w, std::uint32_t h) {
    // Byte order mark, the TIFF number 42, and the offset 8, which puts the directory straight
    // after this header.
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // In order: width, height, 8 bits per sample, no compression, zero is black, strip offset 200,
    // rows per strip h, and 16 strip bytes. TIFF wants the tags in ascending order.
    const std::pair<unsigned, std::uint32_t> tags[] = {{256, w}, {257, h},   {258, 8}, {259, 1},
                                                       {262, 1}, {273, 200}, {278, h}, {279, 16}};
    u16(std::size(tags));
    for (auto [tag, valor] : tags) {
        u16(tag);
        u16(4);  // LONG
        u32(1);
        u32(valor);
    }
    // A next-directory offset of 0 ends the chain. The directory takes 2 + 8 × 12 + 4 = 102 bytes
    // and so ends at 110, well before the strip at 200.
    u32(0);
    // Fills up to 200 + 16 = 216, so the declared strip lies inside the file and only the size in
    // the header is out of proportion.
    b.resize(216, 0);
    return b;
}

// A WebP whose lossless header declares 16383 × 16383.
Bytes webp_so_cabecalho() {
    const std::uint32_t bits = 16382u | (16382u << 14);  // width-1, height-1; no alpha, version 0
    // The payload opens with the lossless signature byte 0x2F, followed by the packed sizes,
    // lowest byte first.
    Bytes carga = {0x2F,
                   std::uint8_t(bits),
                   std::uint8_t(bits >> 8),
                   std::uint8_t(bits >> 16),
                   std::uint8_t(bits >> 24),
                   0,
                   0,
                   0};
    Bytes corpo = {'W', 'E', 'B', 'P'};
    teste::chunk_riff(corpo, "VP8L", carga);
    // The RIFF size leaves out these first eight bytes. The body is 4 + 8 + 8 = 20 bytes, so the
    // low byte alone can hold it.
    Bytes riff = {'R', 'I', 'F', 'F', std::uint8_t(corpo.size()), 0, 0, 0};
    riff.insert(riff.end(), corpo.begin(), corpo.end());
    return riff;
}

TEST(FormatosLimite, CabecalhoGrandeDemaisERecusadoAntesDosPixels) {
    const std::pair<std::string, Bytes> casos[] = {
        {"enorme.tif", tiff_so_cabecalho(70000, 70000)},
        {"enorme.webp", webp_so_cabecalho()},
        {"enorme.png", teste::png_so_cabecalho(70000, 70000)},
    };
    for (const auto& [nome, bytes] : casos) {
        // Reaching ADD_FAILURE means the decoder accepted the size. An exception of another type
        // escapes the catch and fails the test too.
        try {
            decodificar_bytes(bytes, nome);
            ADD_FAILURE() << nome;
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::imagem_grande_demais);
            EXPECT_NE(std::string(e.what()).find(nome + ": imagem grande demais ("),
                      std::string::npos)
                << e.what();
        }
        // Asking for the size applies no such limit: it still answers 70000 or 16383 for the
        // headers that decoding has just refused.
        EXPECT_GT(ler_tamanho(bytes).largura, 16000) << nome;
    }
}

TEST(FormatosLimite, TiffQuebradoFalaPortuguesMesmoComNomeEnorme) {
    // libtiff's own diagnosis (English, naming the file) never reaches the message.
    const Bytes diretorio_fora = {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x00};
    // The directory offset reads 0x00FFFFF0, far past the end of an 8-byte file. The name of 2004
    // characters checks that the message is not cut, as the comparison below is exact.
    for (const std::string& nome : {std::string("curto.tif"), std::string(2000, 'n') + ".tif"}) {
        try {
            decodificar_bytes(diretorio_fora, nome);
            ADD_FAILURE() << "decodificou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::imagem_invalida);
            EXPECT_EQ(std::string(e.what()), nome + ": TIFF inválido");
        }
    }
}

TEST(FormatosLimite, ArquivosCortadosOuAdulteradosNuncaDerrubam) {
    teste::PastaTemporaria pasta;
    Imagem rgba(37, 23, Canais::RGBA);
    for (std::size_t i = 0; i < rgba.tamanho_bytes(); ++i)
        rgba.dados()[i] = static_cast<std::uint8_t>(i * 7);
    const Imagem rgb = converter(rgba, Canais::RGB);
    teste::tiff_cru(pasta / "t.tif", {.largura = 37, .altura = 23, .compressao = COMPRESSION_LZW},
                    Bytes(rgb.dados(), rgb.dados() + rgb.tamanho_bytes()));
    const Bytes arquivos[] = {codificar_jpeg(rgb, 90), codificar_png(rgba),
                              teste::webp_rgba(rgba, 3), teste::ler(pasta / "t.tif")};
    for (const Bytes& original : arquivos) {
        // Cuts start at 1, so no input is empty, and stay below the size, so the index used for
        // the damaged copy is valid. A file of 1000 bytes is cut at 1, 45, 89 and so on, 23 times.
        for (std::size_t corte = 1; corte < original.size(); corte += 1 + original.size() / 23) {
            const Bytes cortado(original.begin(), original.begin() + static_cast<long>(corte));
            Bytes adulterado = original;
            // XOR with a nonzero value always changes the byte, so this copy is never equal to the
            // original.
            adulterado[corte] ^= 0x5A;
            // The cast gives both list entries the type const Bytes*; otherwise the element type
            // could not be deduced.
            for (const Bytes* b : {&cortado, static_cast<const Bytes*>(&adulterado)}) {
                // Decoding without an error is accepted, since some damage leaves a readable file.
                // What is checked is that a refusal arrives as an Erro that blames the input.
                try {
                    decodificar_bytes(*b, "x");
                    ler_tamanho(*b, "x");
                } catch (const Erro& e) {
                    EXPECT_EQ(e.tipo(), TipoErro::entrada) << e.what();
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvela
