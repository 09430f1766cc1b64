/*
 * Exercises the image codecs on files built in memory: round trips, reduced JPEG decodes, EXIF
 * orientation, CMYK conversion, header-only size reads and damaged input. Gradients from one
 * helper are encoded, sometimes patched or cut at byte level, then decoded and compared with the
 * source or with sizes worked out by hand. Small marker parsers read the JPEG structure directly,
 * so what the encoder writes is judged apart from the decoder. Tests that need real paths write
 * into a temporary folder of their own.
 */
#include "orvela/base/imagem/codecs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/imagem/jpeg_apoio.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/fotos/gerador.hpp"

namespace orvela {
namespace {

// Builds a picture whose expected content follows from its size alone. Red depends on x, green on
// y and blue is constant, so swapped axes or channels show up as a large difference; the fourth
// value is used only when the picture has four channels.
Imagem degrade(int w, int h, Canais canais = Canais::RGB) {
    Imagem img(w, h, canais);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            const int v[4] = {x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128,
                              (x + y) % 256};
            for (int c = 0; c < img.n_canais(); ++c) p[c] = static_cast<std::uint8_t>(v[c]);
        }
    return img;
}

// Mean absolute difference per byte, over all channels including alpha. The bytes are promoted to
// int before subtracting, so 10 - 12 gives -2 and not a wrapped 254.
double diferenca_media(const Imagem& a, const Imagem& b) {
    EXPECT_EQ(a.largura(), b.largura());
    EXPECT_EQ(a.altura(), b.altura());
    EXPECT_EQ(a.canais(), b.canais());
    double soma = 0;
    for (std::size_t i = 0; i < a.tamanho_bytes(); ++i)
        soma += std::abs(a.dados()[i] - b.dados()[i]);
    return soma / static_cast<double>(a.tamanho_bytes());
}

// The SOF marker's component sampling bytes: first SOF found.
std::pair<int, std::vector<int>> quadro_jpeg(const Bytes& j) {
    // Starts at 2 to skip the start-of-image marker, which has no length field. A byte other than
    // 0xFF where a marker should be ends the search with the empty result.
    for (std::size_t i = 2; i + 4 < j.size();) {
        if (j[i] != 0xFF) return {0, {}};
        const int marcador = j[i + 1];
        const std::size_t n = (j[i + 2] << 8) | j[i + 3];
        if (marcador >= 0xC0 && marcador <= 0xC2) {
            std::vector<int> amostragem;
            const int componentes = j[i + 9];
            for (int c = 0; c < componentes; ++c) amostragem.push_back(j[i + 11 + 3 * c]);
            return {marcador, amostragem};
        }
        i += 2 + n;
    }
    return {0, {}};
}

TEST(CodecJpeg, CodificaBaseline422OtimizadoEVoltaParecida) {
    const Imagem rgb = degrade(64, 48);
    const Bytes j = codificar_jpeg(rgb, 95);
    const auto [marcador, amostragem] = quadro_jpeg(j);
    EXPECT_EQ(marcador, 0xC0);  // baseline
    EXPECT_EQ(amostragem, (std::vector<int>{0x21, 0x11, 0x11}));
    const ImagemDecodificada d = decodificar_jpeg(j, "x.jpg");
    EXPECT_EQ(d.orientacao, 1);
    EXPECT_LT(diferenca_media(d.imagem, rgb), 3.0);
    // Optimised tables make a smaller file than the standard ones would at the same quality.
    EXPECT_LT(j.size(), 6000u);

    const Imagem cinza = degrade(40, 30, Canais::Cinza);
    const ImagemDecodificada dc = decodificar_jpeg(codificar_jpeg(cinza, 90), "c.jpg");
    EXPECT_EQ(dc.imagem.canais(), Canais::Cinza);
    EXPECT_LT(diferenca_media(dc.imagem, cinza), 3.0);
    // RGBA is encoded without its alpha.
    const ImagemDecodificada da =
        decodificar_jpeg(codificar_jpeg(degrade(16, 16, Canais::RGBA), 90), "a.jpg");
    EXPECT_EQ(da.imagem.canais(), Canais::RGB);
}

// The markers of a JPEG before its scan: (marker, payload).
std::vector<std::pair<int, Bytes>> marcadores(const Bytes& j) {
    std::vector<std::pair<int, Bytes>> lista;
    std::size_t p = 2;
    // Stops at start of scan (0xDA), because entropy-coded data follows it and can no longer be
    // walked by segment lengths.
    while (p + 4 <= j.size() && j[p] == 0xFF && j[p + 1] != 0xDA) {
        const std::size_t n = (std::size_t{j[p + 2]} << 8) | j[p + 3];
        // The payload leaves out the marker and the length field. With n = 16, it is the 14 bytes
        // from p + 4 up to p + 18.
        lista.emplace_back(j[p + 1], Bytes(j.begin() + p + 4, j.begin() + p + 2 + n));
        p += 2 + n;
    }
    return lista;
}

// Reads a big-endian 32-bit value. The top byte is widened to unsigned before its shift, since a
// byte of 128 or more shifted by 24 would not fit a signed int.
std::uint32_t be32(const Bytes& b, std::size_t i) {
    return (std::uint32_t{b[i]} << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3];
}

// A lab's file says its resolution where readers look for it (JFIF and EXIF), and
// carries its sRGB profile; its chroma is whole.
TEST(CodecJpeg, ArquivoDoLaboratorioComResolucaoEPerfil) {
    const Imagem rgb = degrade(64, 32);
    const Bytes j = codificar_jpeg_laboratorio(rgb, 95, 300);
    const ImagemDecodificada d = decodificar_jpeg(j, "l.jpg");
    EXPECT_EQ(d.imagem.largura(), 64);
    EXPECT_LT(diferenca_media(d.imagem, rgb), 2.0);
    bool jfif = false, exif = false, icc = false, sof = false;
    for (const auto& [marcador, dados] : marcadores(j)) {
        // The prefix is capped at 12 bytes, the length of the ICC signature, and at the payload
        // size for shorter segments. The literals compared with it carry explicit lengths because
        // they contain NUL bytes.
        const std::string inicio(dados.begin(),
                                 dados.begin() + std::min<std::size_t>(12, dados.size()));
        if (marcador == 0xE0 && inicio.rfind(std::string("JFIF\0", 5), 0) == 0) {
            jfif = true;
            EXPECT_EQ(dados[7], 1);  // dots per inch
            // After the five-byte identifier and two version bytes come the unit at 7 and the two
            // densities at 8 and 10, high byte first: 300 is stored as 0x01, 0x2C.
            EXPECT_EQ((dados[8] << 8) | dados[9], 300);
            EXPECT_EQ((dados[10] << 8) | dados[11], 300);
        } else if (marcador == 0xE1 && inicio.rfind(std::string("Exif\0\0", 6), 0) == 0) {
            exif = true;
            // Offsets inside EXIF count from the TIFF header, so the six identifier bytes are
            // dropped to let those offsets serve directly as indexes.
            const Bytes tiff(dados.begin() + 6, dados.end());
            // The reads below assume big-endian order, so an "II" block has to stop the test here
            // instead of being misread.
            ASSERT_EQ(tiff[0], 'M');
            const std::uint32_t ifd = be32(tiff, 4);
            const int n = (tiff[ifd] << 8) | tiff[ifd + 1];
            std::map<int, std::uint32_t> valores;
            for (int e = 0; e < n; ++e) {
                // A directory is a two-byte count followed by 12-byte entries: tag at 0, type at
                // 2, count at 4, and value or offset at 8.
                const std::size_t at = ifd + 2 + 12 * e;
                const int etiqueta = (tiff[at] << 8) | tiff[at + 1];
                const int tipo = (tiff[at + 2] << 8) | tiff[at + 3];
                const std::uint32_t v = be32(tiff, at + 8);
                // A rational (type 5) does not fit the four-byte field, which holds the offset of
                // its numerator and denominator. A short (type 3) sits in the upper half of the
                // field, so 2 reads as 0x00020000 and is shifted down.
                valores[etiqueta] = tipo == 5   ? be32(tiff, v) / be32(tiff, v + 4)
                                    : tipo == 3 ? v >> 16
                                                : v;
            }
            EXPECT_EQ(valores[0x011A], 300u);
            EXPECT_EQ(valores[0x011B], 300u);
            EXPECT_EQ(valores[0x0128], 2u);  // inches
        } else if (marcador == 0xE2 && inicio == std::string("ICC_PROFILE\0", 12)) {
            icc = true;
            // Skips the 12-byte signature plus the chunk number and chunk count. Equality with the
            // full profile requires it to fit in this single segment.
            EXPECT_EQ(Bytes(dados.begin() + 14, dados.end()), detalhe::perfil_srgb());
            EXPECT_EQ(detalhe::descrever_perfil(detalhe::perfil_srgb())->descricao,
                      "sRGB IEC61966-2.1");
        } else if (marcador == 0xC0) {
            sof = true;
            // In the frame payload, component entries start at 6 and the sampling byte is the
            // second of three. 0x11 for all three components means 4:4:4.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(dados[6 + 3 * c + 1], 0x11) << c;
        }
    }
    // The checks above run only inside matching branches, so a missing segment would go unnoticed
    // without these flags.
    EXPECT_TRUE(jfif && exif && icc && sof);
    EXPECT_THROW(codificar_jpeg_laboratorio(degrade(8, 8, Canais::Cinza), 95, 300), ErroContrato);
}

TEST(CodecPng, IdaEVoltaExataEmTodosOsCanais) {
    for (Canais canais : {Canais::Cinza, Canais::RGB, Canais::RGBA}) {
        // Sides of 33 and 17 are odd and differ from each other, so a row-stride or swapped-side
        // mistake cannot cancel out.
        const Imagem img = degrade(33, 17, canais);
        const Bytes png = codificar_png(img, 9);
        EXPECT_EQ(ler_tamanho(png), (TamanhoImagem{33, 17}));
        const ImagemDecodificada d = decodificar_bytes(png, "p.png");
        EXPECT_EQ(diferenca_media(d.imagem, img), 0.0);
    }
}

TEST(CodecJpeg, ReducaoNoDominioDctEscolheAMaiorQueAindaExcedeOAlvo) {
    const Bytes j = codificar_jpeg(degrade(400, 300), 90);
    // The available divisors are 8, 4, 2 and 1, and the reduced long side must stay strictly above
    // the target. For 400 wide, target 49 accepts 400 / 8 = 50, but target 50 does not and moves
    // up to 100. Zero, or a target no reduction exceeds, gives full size.
    const std::pair<int, TamanhoImagem> casos[] = {
        {0, {400, 300}},   {49, {50, 38}},    {50, {100, 75}},    {60, {100, 75}},
        {199, {200, 150}}, {200, {400, 300}}, {1000, {400, 300}},
    };
    for (const auto& [alvo, tamanho] : casos) {
        const Imagem img = decodificar_jpeg(j, "x.jpg", alvo).imagem;
        EXPECT_EQ((TamanhoImagem{img.largura(), img.altura()}), tamanho) << "alvo " << alvo;
    }
    // Odd sides are rounded up by libjpeg; the divisor the decode reports is the one
    // divisor_jpeg predicts from the header alone (kept decodes rely on it).
    const Bytes impar = codificar_jpeg(degrade(401, 299), 90);
    // Rounding up shifts the limits: 401 / 8 becomes 51, so target 50 still allows divisor 8 while
    // 51 needs 4.
    const std::pair<int, int> divisores[] = {{0, 1},   {50, 8},  {51, 4}, {100, 4},
                                             {101, 2}, {200, 2}, {201, 1}};
    for (const auto& [alvo, divisor] : divisores) {
        const ImagemDecodificada d = decodificar_jpeg(impar, "x.jpg", alvo);
        EXPECT_EQ(d.divisor_jpeg, divisor) << "alvo " << alvo;
        EXPECT_EQ(d.tamanho_jpeg, (TamanhoImagem{401, 299}));
        if (alvo > 0) {
            EXPECT_EQ(divisor_jpeg({401, 299}, alvo), divisor) << "alvo " << alvo;
        }
        // Integer ceiling: (401 + 8 - 1) / 8 is 51, where plain division would give 50.
        EXPECT_EQ(d.imagem.largura(), (401 + divisor - 1) / divisor) << "alvo " << alvo;
        EXPECT_EQ(d.imagem.altura(), (299 + divisor - 1) / divisor) << "alvo " << alvo;
    }
}

TEST(CodecJpeg, OrientacaoExifNasDuasOrdensDeBytes) {
    const Bytes j = codificar_jpeg(degrade(16, 8), 90);
    for (bool intel : {true, false}) {
        for (int o = 1; o <= 8; ++o) {
            const Bytes com = teste::jpeg_com_exif(j, o, intel);
            EXPECT_EQ(decodificar_jpeg(com, "x.jpg").orientacao, o) << intel;
            EXPECT_EQ(ler_tamanho(com), (TamanhoImagem{16, 8}));  // stored size, not oriented
        }
    }
    EXPECT_EQ(orientacao_exif(teste::bloco_exif(9, true)), 1);  // meaningless values ignored
    // The block is only 8 bytes long but points to its directory at offset 200; the answer falls
    // back to 1, the upright orientation.
    EXPECT_EQ(orientacao_exif(Bytes{'I', 'I', 42, 0, 200, 0, 0, 0}), 1);  // IFD past the end
}

// A 4:4:4 CMYK JPEG with an Adobe marker, each half one colour; `tinta` holds the
// inks (255 = full), stored inverted as Adobe writers do.
Bytes jpeg_cmyk(const std::uint8_t esquerda[4], const std::uint8_t direita[4]) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long n = 0;
    jpeg_mem_dest(&c, &buf, &n);
    c.image_width = 32;
    c.image_height = 16;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The input colour space must be set before this call, which derives the file's colour space
    // from it. For CMYK, libjpeg then writes the Adobe marker and leaves all four components
    // unsubsampled.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> linha(32 * 4);
    // Full cyan {255, 0, 0, 0} is stored as 0, 255, 255, 255. The colour changes at x = 16, a
    // block boundary, so no 8x8 block mixes the two halves.
    for (int x = 0; x < 32; ++x)
        for (int k = 0; k < 4; ++k) linha[x * 4 + k] = 255 - (x < 16 ? esquerda : direita)[k];
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = linha.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // libjpeg allocated this buffer with malloc and sets the final pointer and size when
    // compression finishes. The copy therefore comes after that, and the buffer is released here
    // with free because destroying the compressor does not do it.
    Bytes b(buf, buf + n);
    free(buf);
    return b;
}

TEST(CodecJpeg, CmykSemPerfilSaiRgbPeloPerfilDeImpressaoPadrao) {
    const std::uint8_t ciano[4] = {255, 0, 0, 0};
    const std::uint8_t cinza_k[4] = {0, 0, 0, 128};  // half black ink
    const Imagem img = decodificar_jpeg(jpeg_cmyk(ciano, cinza_k), "cmyk.jpg").imagem;
    ASSERT_EQ(img.canais(), Canais::RGB);
    // the inks as the standard press profile prints them, stored inverted (Adobe)
    std::uint8_t esperado[2][3];
    const auto padrao = detalhe::ConversaoSrgb::cmyk_padrao(false);
    padrao.converter(ciano, esperado[0], 1);
    padrao.converter(cinza_k, esperado[1], 1);
    for (int c = 0; c < 3; ++c) {
        // Samples at x = 4 and x = 28 lie well inside each half, away from the colour change.
        EXPECT_NEAR(img.pixel(4, 8)[c], esperado[0][c], 3);
        EXPECT_NEAR(img.pixel(28, 8)[c], esperado[1][c], 3);
    }
    // black ink alone prints a neutral grey
    EXPECT_NEAR(esperado[1][0], esperado[1][2], 6);
}

// A JPEG whose frame header claims w × h (the data behind it is tiny).
Bytes jpeg_com_tamanho(int w, int h) {
    Bytes j = codificar_jpeg(degrade(8, 8), 80);
    for (std::size_t i = 2; i + 9 < j.size();) {
        const std::size_t n = (j[i + 2] << 8) | j[i + 3];
        if (j[i + 1] == 0xC0) {
            // The frame header stores height before width, each high byte first: 65000 becomes
            // 0xFD, 0xE8. Only the claim changes; the scan still describes 8 × 8 pixels.
            j[i + 5] = std::uint8_t(h >> 8), j[i + 6] = std::uint8_t(h);
            j[i + 7] = std::uint8_t(w >> 8), j[i + 8] = std::uint8_t(w);
            break;
        }
        i += 2 + n;
    }
    return j;
}

TEST(CodecErros, ArquivosRuinsFalhamComErroDeEntradaSemQuebrar) {
    teste::PastaTemporaria pasta;
    const Bytes bom = codificar_jpeg(degrade(64, 64), 90);
    struct Caso {
        std::string nome;
        Bytes conteudo;
        std::string mensagem;  // expected text inside what()
    };
    // Where the message is fixed the full text is expected; for the damaged files only the file
    // name prefix is, so the rest of the wording is left open.
    const Caso casos[] = {
        {"cortado.jpg", Bytes(bom.begin(), bom.begin() + bom.size() / 2), "cortado.jpg: "},
        {"vazio.jpg", {}, "vazio.jpg: arquivo vazio (0 bytes)"},
        {"texto.jpg", {'o', 'l', 'a', '\n'}, "texto.jpg: formato de imagem não reconhecido"},
        {"enorme.jpg", jpeg_com_tamanho(65000, 65000),
         "enorme.jpg: imagem grande demais (65000×65000 pixels)"},
        {"enorme.png", teste::png_so_cabecalho(70000, 70000),
         "enorme.png: imagem grande demais (70000×70000 pixels)"},
        {"lixo.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}, "lixo.png: "},
        {"lixo.webp", Bytes{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, "lixo.webp: "},
        {"lixo.tif", Bytes{'I', 'I', 42, 0, 200, 0, 0, 0}, "lixo.tif: "},
    };
    for (const Caso& caso : casos) {
        teste::gravar(pasta / caso.nome, caso.conteudo);
        try {
            decodificar_arquivo((pasta / caso.nome).string());
            // Reached only if the decode did not throw. An exception of a type other than Erro is
            // not caught and fails the test as well.
            ADD_FAILURE() << caso.nome << " decoded";
        } catch (const Erro& e) {
            EXPECT_EQ(e.tipo(), TipoErro::entrada);
            EXPECT_NE(std::string(e.what()).find(caso.mensagem), std::string::npos) << e.what();
        }
    }
    EXPECT_ERRO(decodificar_arquivo((pasta / "nao-existe.jpg").string()),
                CodigoErro::arquivo_ilegivel);
    // A directory exists but cannot be read as a file, and must report the same code as a missing
    // path.
    EXPECT_ERRO(decodificar_arquivo(pasta.caminho().string()), CodigoErro::arquivo_ilegivel);
}

TEST(CodecTamanho, CabecalhoSemDecodificarPixels) {
    teste::PastaTemporaria pasta;
    // The header of a JPEG cut before its pixels is still readable.
    const Bytes j = codificar_jpeg(degrade(300, 200), 90);
    // The 700 bytes must reach past the frame header, which holds the size, yet end before the
    // scan is complete, so that the size read succeeds and the full decode below fails.
    teste::gravar(pasta / "so-cabecalho.jpg", Bytes(j.begin(), j.begin() + 700));
    EXPECT_EQ(ler_tamanho((pasta / "so-cabecalho.jpg").string()), (TamanhoImagem{300, 200}));
    EXPECT_ERRO(decodificar_arquivo((pasta / "so-cabecalho.jpg").string()),
                CodigoErro::imagem_invalida);
    // A huge declared size is reported, not refused, by a header read.
    teste::gravar(pasta / "enorme.jpg", jpeg_com_tamanho(65000, 60000));
    // The same kind of oversized header is refused by a full decode, so callers of the size read
    // must judge the dimensions themselves.
    EXPECT_EQ(ler_tamanho((pasta / "enorme.jpg").string()), (TamanhoImagem{65000, 60000}));
    EXPECT_ERRO(ler_tamanho((pasta / "nada.png").string()), CodigoErro::arquivo_ilegivel);
}

}  // namespace
}  // namespace orvela
