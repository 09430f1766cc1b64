/*
 * Pictures built in memory are written to a temporary folder as JPEG, PNG, TIFF or malformed
 * bytes, then opened again to see that they come back upright, at the expected size and with the
 * expected pixels. Flat colour blocks reveal a wrong turn or mirror, while a smooth card with fine
 * detail reveals a wrong scale. Faster routes, such as reduced, kept or re-cut decodes, are held
 * against what a plain read of the same file gives. Some tests then rewrite or delete the file, so
 * their references and held decodes must be made first. The last two tests use pictures in memory
 * alone and pin down rounding and crop arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/analise.hpp"
#include "orvela/fotos/imagens.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/fotos/gerador.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// Upright reference: 3 × 2 blocks of 16 px, each a distinct flat colour.
constexpr int BLOCO = 16, COLUNAS = 3, LINHAS = 2;
// Indexed by row, then column, then channel, so CORES[1][2] is the bottom right block (30, 210,
// 210). The colours must stay further apart than the tolerance in confere_em_pe, or a misplaced
// block could pass for its neighbour.
const std::uint8_t CORES[LINHAS][COLUNAS][3] = {
    {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}},
    {{240, 220, 40}, {200, 40, 200}, {30, 210, 210}},
};

// Takes upright pixel coordinates and returns a pointer to three bytes: (40, 20) divides down to
// column 2, row 1. There is no bounds check, so ux must stay within 0 to 47 and uy within 0 to 31.
const std::uint8_t* cor_em_pe(int ux, int uy) { return CORES[uy / BLOCO][ux / BLOCO]; }

// The stored picture for an EXIF orientation, built from the tag's definition
// (where stored row 0 and column 0 sit in the upright picture).
Imagem armazenada(int orientacao) {
    const int W = COLUNAS * BLOCO, H = LINHAS * BLOCO;
    // Orientations 5 to 8 exchange rows and columns, so the 48 × 32 upright picture is stored as
    // 32 × 48.
    const bool troca = orientacao >= 5;
    Imagem s(troca ? H : W, troca ? W : H, Canais::RGB);
    for (int sy = 0; sy < s.altura(); ++sy)
        for (int sx = 0; sx < s.largura(); ++sx) {
            int ux = sx, uy = sy;
            // Works backwards, from a stored pixel to the upright one it shows, so that each
            // stored pixel is filled exactly once. With orientation 6, stored (0, 0) gives ux =
            // 47, uy = 0, the top right corner of the upright picture. Orientation 1 falls to the
            // default and is stored as it is.
            switch (orientacao) {
                case 2: ux = W - 1 - sx; break;
                case 3: ux = W - 1 - sx, uy = H - 1 - sy; break;
                case 4: uy = H - 1 - sy; break;
                case 5: ux = sy, uy = sx; break;
                case 6: ux = W - 1 - sy, uy = sx; break;
                case 7: ux = W - 1 - sy, uy = H - 1 - sx; break;
                case 8: ux = sy, uy = H - 1 - sx; break;
                default: break;
            }
            std::copy_n(cor_em_pe(ux, uy), 3, s.pixel(sx, sy));
        }
    return s;
}

// The size and channel checks are ASSERTs because the pixel reads below depend on them. A failed
// ASSERT leaves only this helper and the calling test goes on, which is why `contexto` names the
// file in each message.
void confere_em_pe(const Imagem& img, int tolerancia, const std::string& contexto) {
    ASSERT_EQ(img.canais(), Canais::RGB) << contexto;
    ASSERT_EQ(img.largura(), COLUNAS * BLOCO) << contexto;
    ASSERT_EQ(img.altura(), LINHAS * BLOCO) << contexto;
    for (int by = 0; by < LINHAS; ++by)
        for (int bx = 0; bx < COLUNAS; ++bx) {
            // Samples the middle of each block, x at 8, 24 and 40 and y at 8 and 24, away from the
            // borders where JPEG compression blends neighbouring colours.
            const int x = bx * BLOCO + BLOCO / 2, y = by * BLOCO + BLOCO / 2;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(img.pixel(x, y)[c], CORES[by][bx][c], tolerancia)
                    << contexto << " bloco " << bx << "," << by;
        }
}

TEST(Abrir, AsOitoOrientacoesExifFicamEmPe) {
    teste::PastaTemporaria pasta;
    for (int o = 1; o <= 8; ++o) {
        const fs::path jpg = pasta / ("o" + std::to_string(o) + ".jpg");
        // JPEG is lossy, hence a tolerance of 12 levels per channel here against 0 for the PNG and
        // TIFF below. The last argument of jpeg_com_exif alternates with the orientation's parity,
        // so both of its values are exercised.
        teste::gravar(jpg, teste::jpeg_com_exif(codificar_jpeg(armazenada(o), 95), o, o % 2 == 0));
        confere_em_pe(abrir(Foto{jpg.string(), "o"}), 12, jpg.filename().string());

        // Lossless formats give the exact pixels back: PNG eXIf and a TIFF tag.
        const Imagem s = armazenada(o);
        const fs::path png = pasta / ("o" + std::to_string(o) + ".png");
        teste::OpcoesPng op{
            .largura = s.largura(), .altura = s.altura(), .tipo = PNG_COLOR_TYPE_RGB};
        op.exif = teste::bloco_exif(o, true);
        teste::gravar(png, teste::png_cru(op, Bytes(s.dados(), s.dados() + s.tamanho_bytes())));
        confere_em_pe(abrir(Foto{png.string(), "o"}), 0, png.filename().string());

        const fs::path tif = pasta / ("o" + std::to_string(o) + ".tif");
        teste::tiff_cru(tif, {.largura = s.largura(), .altura = s.altura(), .orientacao = o},
                        Bytes(s.dados(), s.dados() + s.tamanho_bytes()));
        confere_em_pe(abrir(Foto{tif.string(), "o"}), 0, tif.filename().string());
    }
}

// The turn has to be applied before the size is reported: stored 4000 × 3000 opens as 3000 × 4000,
// whereas ler_tamanho gives the stored numbers. In the reduction, 512 bounds the longer upright
// side, so the width is 3000 × 512 / 4000 = 384.
TEST(Abrir, Orientacao6TrocaLarguraEAltura) {
    teste::PastaTemporaria pasta;
    Imagem grande(4000, 3000, Canais::RGB, true);
    const fs::path jpg = pasta / "alta.jpg";
    teste::gravar(jpg, teste::jpeg_com_exif(codificar_jpeg(grande, 70), 6, false));
    const Foto foto{jpg.string(), "alta"};
    const Imagem img = abrir(foto);
    EXPECT_EQ(img.largura(), 3000);
    EXPECT_EQ(img.altura(), 4000);
    EXPECT_EQ(ler_tamanho(jpg.string()), (TamanhoImagem{4000, 3000}));  // header: as stored
    const Imagem reduzida = abrir_reduzida(foto, 512);
    EXPECT_EQ(reduzida.largura(), 384);
    EXPECT_EQ(reduzida.altura(), 512);
}

// A photograph-like test card: smooth gradients with detail on top.
Imagem cartao(int w, int h) {
    Imagem img(w, h, Canais::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            // Swings between -30 and 30, so red can fall to -10 and green can approach 260. Both
            // are clamped, since converting an out-of-range double to a byte is undefined. Blue
            // stays between 68 and 188 and needs no clamp.
            const double detalhe = 30 * std::sin(x * 0.05) * std::cos(y * 0.07);
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 200.0 / w + detalhe + 20, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 200.0 / h - detalhe + 30, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(128 + 60 * std::sin((x + y) * 0.02));
        }
    return img;
}

// The card at 2400 × 1600 stored turned (orientation 8): upright 1600 × 2400, in a
// folder of its own.
struct CartaoVirado {
    // Width over height of the upright picture, not of the stored one; abrir_cobrindo and cobrindo
    // are given the proportion in this sense.
    static constexpr double retrato = 1600.0 / 2400.0;
    // Declaration order matters: `jpg` is built from `pasta` and `foto` from `jpg`, and members
    // are initialised in the order they are declared. The constructor body then writes the file,
    // so it exists before a test can open it.
    teste::PastaTemporaria pasta;
    fs::path jpg = pasta / "cartao.jpg";
    Foto foto{jpg.string(), "cartao"};
    CartaoVirado() {
        teste::gravar(jpg, teste::jpeg_com_exif(codificar_jpeg(cartao(2400, 1600), 92), 8));
    }
};

// Decoding small from the start may differ slightly from a full decode followed by a resize, so
// the pixels are compared by mean absolute difference per byte, which must stay under 1.5 levels.
// The sizes must match exactly, and are asserted first because the loop indexes both buffers by
// the length of one.
TEST(Abrir, ReduzidaIgualAAbrirERedimensionar) {
    const CartaoVirado virado;
    const Foto& foto = virado.foto;
    for (int lado : {512, 700, 150}) {
        const Imagem referencia = redimensionar(abrir(foto), lado);
        const Imagem rapida = abrir_reduzida(foto, lado);
        ASSERT_EQ(rapida.largura(), referencia.largura());
        ASSERT_EQ(rapida.altura(), referencia.altura());
        double soma = 0;
        for (std::size_t i = 0; i < rapida.tamanho_bytes(); ++i)
            soma += std::abs(rapida.dados()[i] - referencia.dados()[i]);
        EXPECT_LT(soma / rapida.tamanho_bytes(), 1.5) << lado;
    }
}

TEST(Abrir, CobrindoUmTamanhoSemAmpliar) {
    const CartaoVirado virado;
    const Foto& foto = virado.foto;
    const double retrato = CartaoVirado::retrato;
    struct Caso {
        int largura, altura, esperada_l, esperada_a;
    };
    // The smallest size that covers both sides at the picture's own 2:3 proportion. For 200 × 600,
    // a width of 200 would give a height of only 300, so the height decides: 600 high and 400
    // wide.
    for (const Caso& c : {Caso{300, 300, 300, 450},  // the width meets, the height covers
                          Caso{200, 600, 400, 600},  // the height meets
                          Caso{1000, 500, 1000, 1500},
                          Caso{5000, 100, 1600, 2400}}) {  // too small: whole, never enlarged
        SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
        const Imagem img = abrir_cobrindo(foto, c.largura, c.altura, retrato);
        EXPECT_EQ(img.largura(), c.esperada_l);
        EXPECT_EQ(img.altura(), c.esperada_a);
    }
    // A wrong proportion may cost a larger decode, never a picture short of the size.
    const Imagem errada = abrir_cobrindo(foto, 300, 300, 3.0);
    EXPECT_GE(errada.largura(), 300);
    EXPECT_GE(errada.altura(), 300);
}

// Sizes and channels are compared first because std::equal reads as many bytes from `b` as `a`
// has.
bool mesmos_pixels(const Imagem& a, const Imagem& b) {
    return a.largura() == b.largura() && a.altura() == b.altura() && a.canais() == b.canais() &&
           std::equal(a.dados(), a.dados() + a.tamanho_bytes(), b.dados());
}

TEST(Abrir, PreviaUsaADecodificacaoDaAnaliseComOsMesmosPixelsGuardadaOuNao) {
    teste::PastaTemporaria pasta;
    auto jpeg = [&](const std::string& nome, int w, int h) {
        teste::gravar(pasta / nome, codificar_jpeg(cartao(w, h), 90));
        return Foto{(pasta / nome).string(), nome};
    };
    const Foto longa = jpeg("longa.jpg", 5200, 700);  // measured at 1/8: 650 px
    const Foto media = jpeg("media.jpg", 4000, 600);  // 1/8 would be 500: measured at 1/4, 1000 px
    const Foto curta = jpeg("curta.jpg", 1200, 800);  // measured at 1/2, 600 px: too small
    teste::OpcoesPng op{.largura = 1200, .altura = 800, .tipo = PNG_COLOR_TYPE_RGB};
    const Imagem c = cartao(1200, 800);
    teste::gravar(pasta / "p.png",
                  teste::png_cru(op, Bytes(c.dados(), c.dados() + c.tamanho_bytes())));
    const Foto png{(pasta / "p.png").string(), "p"};
    struct Caso {
        const Foto* foto;
        int lado, esperado;
    };
    // A preview may come out smaller than asked when the measuring decode is near enough. For
    // 1024, the 650 px of `longa` are accepted, while the 600 px of `curta` are not and it is
    // decoded larger.
    const Caso casos[] = {{&longa, 1024, 650}, {&longa, 600, 600},   {&media, 1024, 1000},
                          {&media, 700, 700},  {&curta, 1024, 1024}, {&png, 1024, 1024}};
    std::vector<Imagem> frescas;
    for (const Caso& caso : casos) {
        // Opened without kept decodes, as the reference for later. `frescas` follows the order of
        // `casos`, since the second pass pairs them by index.
        frescas.push_back(abrir_para_previa(*caso.foto, caso.lado));
        EXPECT_EQ(std::max(frescas.back().largura(), frescas.back().altura()), caso.esperado)
            << caso.foto->rotulo << " " << caso.lado;
    }
    // A 300 × 40 cell is covered by the 650 × 88 decode at 1/8, so the analysis decode can serve
    // it.
    const Imagem cobrindo_fresca = abrir_cobrindo(longa, 300, 40, 5200.0 / 700);

    CachesFotos caches;
    DecodificacoesRetidas& retidas = caches.retidas;
    // 64 MiB is far more than the three decodes need, about 1.3 MB together, so nothing is pushed
    // out and the counts below depend on lookups alone.
    retidas.limitar(64u << 20);
    for (const Foto* f : {&longa, &media, &curta, &png})
        abrir_reduzida_retendo(*f, LADO_ANALISE, &retidas);
    EXPECT_EQ(retidas.estatisticas().entradas, 3u);  // JPEGs only
    for (std::size_t i = 0; i < std::size(casos); ++i)
        EXPECT_TRUE(
            mesmos_pixels(abrir_para_previa(*casos[i].foto, casos[i].lado, &retidas), frescas[i]))
            << i;
    // the mosaic's cell decode at the same DCT scale is the kept one too
    EXPECT_TRUE(
        mesmos_pixels(abrir_cobrindo(longa, 300, 40, 5200.0 / 700, &retidas), cobrindo_fresca));
    // longa and media twice each, the cell once; curta's header already says its
    // measuring decode is too small, so it is not even looked up
    EXPECT_EQ(retidas.estatisticas().acertos, 5u);
    // a call given no kept decodes, or other ones, finds none of these
    CachesFotos outras;
    outras.retidas.limitar(64u << 20);
    abrir_para_previa(longa, 1024);
    abrir_para_previa(longa, 1024, &outras.retidas);
    EXPECT_EQ(retidas.estatisticas().acertos, 5u);
    EXPECT_EQ(outras.retidas.estatisticas().acertos, 0u);

    // A file written again is decoded again, never taken from before.
    teste::gravar(pasta / "longa.jpg", codificar_jpeg(Imagem(5200, 700, Canais::RGB, true), 90));
    // Moved two seconds on so that the rewritten file has a different time even where the file
    // system records times coarsely.
    fs::last_write_time(pasta / "longa.jpg",
                        fs::last_write_time(pasta / "longa.jpg") + std::chrono::seconds(2));
    const Imagem nova = abrir_para_previa(longa, 1024);
    EXPECT_TRUE(mesmos_pixels(abrir_para_previa(longa, 1024, &retidas), nova));

    // The budget keeps the latest decodes; no budget keeps none.
    const std::size_t uma = 650 * 88 * 3;
    // Room for one decode of `longa` but not for that of `media`, which takes 1000 × 150 × 3 =
    // 450,000 bytes. Only `longa` can remain after the two calls.
    retidas.limitar(uma + 1000);
    abrir_reduzida_retendo(media, LADO_ANALISE, &retidas);
    abrir_reduzida_retendo(longa, LADO_ANALISE, &retidas);
    EXPECT_EQ(retidas.estatisticas().entradas, 1u);
    EXPECT_EQ(retidas.estatisticas().bytes, uma);
    retidas.limitar(0);
    EXPECT_EQ(retidas.estatisticas().bytes, 0u);
    // With a budget of zero the call still decodes, but leaves no entry behind.
    abrir_reduzida_retendo(longa, LADO_ANALISE, &retidas);
    EXPECT_EQ(retidas.estatisticas().entradas, 0u);
}

TEST(Abrir, DecodificacaoReduzidaCortaOsMesmosPixelsQueAbrirSemLerDeNovo) {
    const CartaoVirado virado;
    const Foto& foto = virado.foto;
    const double retrato = CartaoVirado::retrato;
    const DecodificacaoReduzida decodificacao(foto, 320);  // at 1/4: 400 × 600
    struct Corte {
        int largura, altura;  // 0 × lado: a reduction to `largura`
        bool mesma_escala;
    };
    // `mesma_escala` tells whether the cut fits in the 400 × 600 decode. 380 × 560 needs 380 × 570
    // and fits; a reduction to 700 exceeds the 600 px side, and 1000 × 500 needs 1000 × 1500. The
    // cuts that fit are also too big for a 1/8 decode of 200 × 300, so the direct call decodes at
    // 1/4 too and the pixels can match exactly.
    const Corte cortes[] = {{320, 0, true},   {500, 0, true},   {700, 0, false},
                            {300, 300, true}, {380, 560, true}, {1000, 500, false}};
    for (const Corte& c : cortes) {
        SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
        const Imagem direto = c.altura == 0 ? abrir_reduzida(foto, c.largura)
                                            : abrir_cobrindo(foto, c.largura, c.altura, retrato);
        const Imagem cortada = c.altura == 0 ? decodificacao.reduzida(c.largura)
                                             : decodificacao.cobrindo(c.largura, c.altura, retrato);
        EXPECT_TRUE(mesmos_pixels(cortada, direto));
    }
    // Cuts at the same scale come from the decode alone; others read the file again.
    fs::remove(virado.jpg);
    for (const Corte& c : cortes) {
        SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
        // Asks for the same cut as the first pass, now with the file gone, so that an answer can
        // only come from the held decode.
        const auto cortar = [&] {
            return c.altura == 0 ? decodificacao.reduzida(c.largura)
                                 : decodificacao.cobrindo(c.largura, c.altura, retrato);
        };
        if (c.mesma_escala)
            EXPECT_FALSE(cortar().vazia());
        else
            EXPECT_ERRO(cortar(), CodigoErro::arquivo_ilegivel);
    }
}

TEST(Abrir, DecodificacaoDeOutroLugarServeAteOProprioTamanho) {
    const CartaoVirado virado;
    const Foto& foto = virado.foto;
    const double retrato = CartaoVirado::retrato;
    // The last argument says whether the picture given is the whole photograph. With false, a
    // request beyond 600 × 900 goes back to the file; with true, 1600 × 2400 is taken as the limit
    // and returned for larger requests. Both are built before the file is removed because
    // abrir_reduzida has to read it.
    const DecodificacaoReduzida guardada(foto, abrir_reduzida(foto, 900), false);  // 600 × 900
    const DecodificacaoReduzida inteira(foto, abrir_reduzida(foto, 3000), true);   // 1600 × 2400
    fs::remove(virado.jpg);
    // Up to its own size it needs no file, and cuts what a decode of the file would measure.
    EXPECT_EQ(guardada.reduzida(320).altura(), 320);
    EXPECT_EQ(guardada.reduzida(900).altura(), 900);
    // 500 × 500 at 2:3 needs 500 × 750, within the 600 × 900 held. The 800 × 800 asked for further
    // down needs a width of 800, which is not.
    const Imagem coberta = guardada.cobrindo(500, 500, retrato);
    EXPECT_EQ(coberta.largura(), 500);
    EXPECT_EQ(coberta.altura(), 750);
    // More than it holds is read again from the file, never enlarged from it.
    EXPECT_ERRO(guardada.reduzida(1000), CodigoErro::arquivo_ilegivel);
    EXPECT_ERRO(guardada.cobrindo(800, 800, retrato), CodigoErro::arquivo_ilegivel);
    // The whole photograph is all a decode could give.
    EXPECT_EQ(inteira.reduzida(3000).altura(), 2400);
    EXPECT_EQ(inteira.cobrindo(2000, 2000, retrato).largura(), 1600);
}

TEST(Abrir, RawSemPreviaEArquivoRuimSaoErrosDeEntrada) {
    teste::PastaTemporaria pasta;
    teste::gravar(pasta / "IMG_1.CR2", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});
    // Caught by hand because the message is checked as well as the code: it must name the file
    // with its extension, not the label "IMG_1". ADD_FAILURE covers the case where abrir returns
    // without throwing.
    try {
        abrir(Foto{(pasta / "IMG_1.CR2").string(), "IMG_1"});
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::imagem_invalida);
        EXPECT_STREQ(e.what(), "IMG_1.CR2: RAW sem pré-visualização embutida");
    }
    EXPECT_ERRO(abrir_reduzida(Foto{(pasta / "IMG_1.CR2").string(), "IMG_1"}, 512),
                CodigoErro::imagem_invalida);
    teste::gravar(pasta / "ruim.jpg", Bytes{'n', 'a', 'o'});
    EXPECT_ERRO(abrir(Foto{(pasta / "ruim.jpg").string(), "ruim"}), CodigoErro::imagem_invalida);
}

TEST(Redimensionar, TamanhosEIdentidade) {
    Imagem grande(6000, 4000, Canais::RGB, true);
    // 4000 × 512 / 6000 = 341.33, rounded to 341.
    const Imagem r = redimensionar(std::move(grande), 512);
    EXPECT_EQ(r.largura(), 512);
    EXPECT_EQ(r.altura(), 341);

    Imagem pequena(300, 200, Canais::RGB, true);
    // Taken before the move, to show that a picture already within the limit passes its buffer
    // through. A longer side exactly equal to the limit, as in the 512 × 10 case, also keeps its
    // size.
    const std::uint8_t* pixels = pequena.dados();
    const Imagem mesma = redimensionar(std::move(pequena), 512);
    EXPECT_EQ(mesma.dados(), pixels);  // the very same pixels, not a copy
    EXPECT_EQ(redimensionar(Imagem(512, 10, Canais::RGB), 512).largura(), 512);

    // Halves go to the even neighbour: 10 × 0.25 = 2.5 → 2, 14 × 0.25 = 3.5 → 4.
    const Imagem meio = redimensionar(Imagem(40, 10, Canais::RGB, true), 10);
    EXPECT_EQ(meio.altura(), 2);
    EXPECT_EQ(redimensionar(Imagem(40, 14, Canais::RGB, true), 10).altura(), 4);
    EXPECT_EQ(redimensionar(Imagem(4000, 2, Canais::RGB, true), 100).altura(), 1);  // never 0
}

// Filling a square from 1000 × 1500 keeps a 1000 × 1000 box, and the centre says how the 500 spare
// rows are shared out: 0.34 puts the top at 170, 0.0 at 0 and 1.0 at 500.
TEST(RecortarParaPreencher, CaixaFracionariaComCentroPadrao) {
    // Green encodes the row: g(y) = y × 255 / 1499.
    Imagem alta(1000, 1500, Canais::RGB);
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1000; ++x) {
            std::uint8_t* p = alta.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / 999);
            p[1] = static_cast<std::uint8_t>(std::lround(y * 255.0 / 1499));
            p[2] = 0;
        }
    // Each output row covers ten source rows, and their middle is 5 below the first. With the top
    // at 170, row 50 lands on source row 675, a green of about 114.8.
    auto verde_esperado = [](double topo, int linha) {
        return (topo + 10 * linha + 5) * 255.0 / 1499;
    };
    const struct {
        std::pair<double, double> centro;
        // The last case has a centre outside 0 to 1: it is replaced by the middle, giving 250,
        // rather than clamped to the nearest edge, which would give 0.
        double topo;
    } casos[] = {{{0.5, 0.34}, 170}, {{0.5, 0.0}, 0}, {{0.5, 1.0}, 500}, {{7.0, -1.0}, 250}};
    for (const auto& caso : casos) {
        const Imagem r = recortar_para_preencher(alta, 100, 100, caso.centro);
        ASSERT_EQ(r.largura(), 100);
        ASSERT_EQ(r.altura(), 100);
        for (int linha : {3, 50, 96})
            EXPECT_NEAR(r.pixel(50, linha)[1], verde_esperado(caso.topo, linha), 1.5);
        EXPECT_NEAR(r.pixel(50, 50)[0], 127.5, 1.5);  // whole width kept
    }
    // A wide source loses its sides; the centre x selects which.
    Imagem larga(2000, 1000, Canais::Cinza);
    // Grey encodes the column; 1999 / 8 is 249, so the ramp fits in a byte without wrapping.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 2000; ++x) larga.pixel(x, y)[0] = static_cast<std::uint8_t>(x / 8);
    // With no centre given, x is halfway: the box is 1000 wide with 1000 columns to spare, so it
    // starts at column 500. Each output pixel spans 20 columns, which puts the middle of the first
    // at 510.
    const Imagem meio = recortar_para_preencher(larga, 50, 50);
    EXPECT_NEAR(meio.pixel(0, 0)[0], (500 + 10) / 8.0, 1.5);
    EXPECT_NEAR(meio.pixel(49, 0)[0], (1490 + 10) / 8.0, 1.5);
    EXPECT_EQ(recortar_para_preencher(larga, 60, 30).largura(), 60);  // same ratio: whole image
}

}  // namespace
}  // namespace orvela
