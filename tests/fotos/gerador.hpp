/*
 * Builds small image files byte by byte or through the codec libraries, so that decoder tests know
 * in advance which pixels, sizes and metadata to expect. Some builders splice segments into a
 * finished JPEG, others encode raw rows as PNG, TIFF or CMYK JPEG, and a few write bare headers
 * that declare far more than they hold. Most return the file as bytes, while the TIFF writer goes
 * straight to a path. The chunk helpers add length, padding or checksum, and one EXIF block
 * builder serves both JPEG and WebP.
 */
#pragma once
// Builders of small image files with known pixels for the decoder tests: EXIF
// segments spliced into JPEGs, PNGs of every colour type, TIFFs, WebPs.
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/jpeg_apoio.hpp"

namespace orvela::teste {

// Binary mode keeps line-end bytes unchanged on each platform. An existing file is replaced, and
// the stream closes on return, so the file can be opened at once.
inline void gravar(const std::filesystem::path& caminho, const Bytes& bytes) {
    std::ofstream f(caminho, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reads up to the end of the stream, marked by the default-constructed iterator. A path that
// cannot be opened yields an empty result and no exception.
inline Bytes ler(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A TIFF-structured EXIF block holding only the orientation tag.
inline Bytes bloco_exif(int orientacao, bool intel) {
    Bytes b;
    auto u16 = [&](unsigned v) {
        if (intel)
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        else
            b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    // The order of the two halves has to flip together with the bytes inside them: 8 becomes 08 00
    // 00 00 for Intel and 00 00 00 08 for Motorola.
    auto u32 = [&](unsigned v) {
        if (intel) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        } else {
            u16(v >> 16);
            u16(v & 0xFFFF);
        }
    };
    b.push_back(intel ? 'I' : 'M');
    b.push_back(intel ? 'I' : 'M');
    // The header is 8 bytes and the directory follows at offset 8. With two entries of 12 bytes
    // the whole block comes to 38 bytes.
    u16(42);
    u32(8);
    u16(2);  // two entries: a decoy tag, then 274 (SHORT, count 1)
    u16(0x010F);
    u16(2);
    u32(4);
    // Four bytes of text fit in the value field itself, so the decoy needs no offset to data
    // elsewhere.
    b.insert(b.end(), {'C', 'a', 'm', 0});
    u16(274);
    u16(3);
    u32(1);
    // A SHORT fills the first two bytes of the four-byte value field in either byte order, and the
    // zero after it pads the rest. Written as one 32-bit number, it would land in the wrong half
    // for Motorola.
    u16(static_cast<unsigned>(orientacao));
    u16(0);
    u32(0);
    return b;
}

// Inserts an APP1 "Exif" segment right after the SOI marker.
inline Bytes jpeg_com_exif(const Bytes& jpeg, int orientacao, bool intel = true) {
    Bytes carga = {'E', 'x', 'i', 'f', 0, 0};
    const Bytes tiff = bloco_exif(orientacao, intel);
    carga.insert(carga.end(), tiff.begin(), tiff.end());
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 38 + 2 = 46 here. It
    // is written high byte first, whatever order the EXIF block uses.
    const std::size_t n = carga.size() + 2;
    // The input must begin with the two-byte SOI marker, which has to stay in front of the
    // inserted segment.
    Bytes saida(jpeg.begin(), jpeg.begin() + 2);
    saida.insert(saida.end(), {0xFF, 0xE1, std::uint8_t(n >> 8), std::uint8_t(n)});
    saida.insert(saida.end(), carga.begin(), carga.end());
    saida.insert(saida.end(), jpeg.begin() + 2, jpeg.end());
    return saida;
}

// Inserts an ICC profile right after the SOI marker, in as many APP2
// "ICC_PROFILE" segments (65519 bytes of profile each) as it takes.
inline Bytes jpeg_com_icc(const Bytes& jpeg, const Bytes& icc) {
    // The largest piece that fits: 65519 of profile, 14 of signature and numbering, and 2 of
    // length make 65535, the limit of a 16-bit length.
    constexpr std::size_t PEDACO = 65519;
    // Rounds up, so 65520 bytes need two segments, and an empty profile still yields one segment
    // with no data. The count is stored in a single byte, which limits a profile to 255 pieces.
    const std::size_t n_pedacos = std::max<std::size_t>(1, (icc.size() + PEDACO - 1) / PEDACO);
    Bytes saida(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t i = 0; i < n_pedacos; ++i) {
        // The signature ends in a zero byte, then come the piece number, counted from 1, and the
        // total, from which a reader puts the profile together again.
        Bytes carga = {'I',
                       'C',
                       'C',
                       '_',
                       'P',
                       'R',
                       'O',
                       'F',
                       'I',
                       'L',
                       'E',
                       0,
                       std::uint8_t(i + 1),
                       std::uint8_t(n_pedacos)};
        const std::size_t inicio = i * PEDACO, fim = std::min(icc.size(), inicio + PEDACO);
        carga.insert(carga.end(), icc.begin() + static_cast<long>(inicio),
                     icc.begin() + static_cast<long>(fim));
        const std::size_t n = carga.size() + 2;
        saida.insert(saida.end(), {0xFF, 0xE2, std::uint8_t(n >> 8), std::uint8_t(n)});
        saida.insert(saida.end(), carga.begin(), carga.end());
    }
    saida.insert(saida.end(), jpeg.begin() + 2, jpeg.end());
    return saida;
}

// A 4:4:4 CMYK JPEG from inks (0 = none, 4 bytes a pixel, rows packed). Adobe
// writers store them inverted behind an Adobe marker; without the marker the
// inks are stored as they are.
inline Bytes jpeg_cmyk_cru(int largura, int altura, const Bytes& tintas, bool adobe,
                           int qualidade = 100) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    // The error manager must be in place before the compressor is created. The standard one ends
    // the process on a fatal error, so no failure comes back to the caller.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long n = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed; the caller
    // has to free it.
    jpeg_mem_dest(&c, &buf, &n);
    c.image_width = static_cast<JDIMENSION>(largura);
    c.image_height = static_cast<JDIMENSION>(altura);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set first. For CMYK they also turn
    // the Adobe marker on, which is why the marker is chosen only after this call.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, qualidade, TRUE);
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> linha(static_cast<std::size_t>(largura) * 4);
    // Writing a row advances next_scanline, which ends the loop. The inks must hold width × height
    // × 4 bytes, as rows are found by multiplying.
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* origem = &tintas[c.next_scanline * linha.size()];
        // With the marker, full ink 255 is stored as 0 and no ink as 255.
        for (std::size_t i = 0; i < linha.size(); ++i)
            linha[i] = adobe ? 255 - origem[i] : origem[i];
        JSAMPROW r = linha.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copied out before the buffer is released, because destroying the compressor does not free
    // it.
    Bytes b(buf, buf + n);
    free(buf);
    return b;
}

// A PNG with raw rows as given (`linhas` packed, `bytes_por_linha` each).
struct OpcoesPng {
    int largura = 0, altura = 0, tipo = PNG_COLOR_TYPE_RGB, profundidade = 8;
    std::vector<png_color> paleta;
    // One alpha for each palette entry, starting from index 0; the list may be shorter than the
    // palette.
    std::vector<png_byte> trns;
    Bytes exif;                 // eXIf chunk content, written before the image data
    Bytes icc;                  // iCCP profile
    bool srgb = false;          // sRGB chunk
    double gama = 0.0;          // gAMA (0: none)
    std::vector<double> croma;  // cHRM: white, red, green, blue as x, y (empty: none)
};

inline void png_erro_teste(png_structp, png_const_charp m) { throw std::runtime_error(m); }

inline Bytes png_cru(const OpcoesPng& o, const Bytes& linhas) {
    Bytes saida;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in libpng jumps back to this point. The write structures are released and the
    // caller receives an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Output is appended to the vector through the pointer registered here, so no file is involved
    // and flushing has nothing to do.
    png_set_write_fn(
        png, &saida,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* s = static_cast<Bytes*>(png_get_io_ptr(p));
            s->insert(s->end(), d, d + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, o.largura, o.altura, o.profundidade, o.tipo, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!o.paleta.empty())
        png_set_PLTE(png, info, o.paleta.data(), static_cast<int>(o.paleta.size()));
    if (!o.trns.empty())
        png_set_tRNS(png, info, o.trns.data(), static_cast<int>(o.trns.size()), nullptr);
    if (!o.exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(o.exif.size()),
                       const_cast<png_bytep>(o.exif.data()));
    if (o.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (o.gama > 0.0) png_set_gAMA(png, info, o.gama);
    // Chromaticities are written only as a full set of eight numbers; a list of any other length
    // leaves the chunk out.
    if (o.croma.size() == 8)
        png_set_cHRM(png, info, o.croma[0], o.croma[1], o.croma[2], o.croma[3], o.croma[4],
                     o.croma[5], o.croma[6], o.croma[7]);
    if (!o.icc.empty()) {
        // written by hand: libpng would refuse to write a broken profile
        png_write_info_before_PLTE(png, info);
        // An iCCP chunk holds the profile name, a zero byte, compression method 0 and then a zlib
        // stream. It has to stand before the palette, hence the split writing of the header
        // information.
        Bytes dados = {'p', 'e', 'r', 'f', 'i', 'l', 0, 0};
        uLongf n = compressBound(static_cast<uLong>(o.icc.size()));
        const std::size_t inicio = dados.size();
        // Room is made for the worst case; compress then sets n to the real length and the second
        // resize trims the rest.
        dados.resize(inicio + n);
        compress(dados.data() + inicio, &n, o.icc.data(), static_cast<uLong>(o.icc.size()));
        dados.resize(inicio + n);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), dados.data(), dados.size());
    }
    // If the first part of the header was already written for the profile, libpng does not repeat
    // it and goes on with the palette and what follows.
    png_write_info(png, info);
    // The row length comes from the data and not from the pixel format, so depths below 8 bits
    // work: three 2-bit pixels are one byte. The height must not be zero, and the rows must all be
    // equally long.
    const std::size_t passo = linhas.size() / static_cast<std::size_t>(o.altura);
    for (int y = 0; y < o.altura; ++y)
        png_write_row(png, const_cast<png_bytep>(linhas.data() + passo * y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return saida;
}

// A PNG chunk: big-endian length, type, data, CRC.
inline void chunk_png(Bytes& b, const char* tipo, const Bytes& dados) {
    const auto n = static_cast<std::uint32_t>(dados.size());
    b.insert(b.end(),
             {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    // The checksum covers type and data but not the length, so those two are joined first and the
    // length is written apart. The type must have four characters.
    Bytes corpo(tipo, tipo + 4);
    corpo.insert(corpo.end(), dados.begin(), dados.end());
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, corpo.data(), static_cast<uInt>(corpo.size())));
    b.insert(b.end(), corpo.begin(), corpo.end());
    b.insert(b.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                       std::uint8_t(crc)});
}

// A grey PNG whose header declares w × h, with an empty image data chunk.
inline Bytes png_so_cabecalho(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 13 header bytes are width, height, 8 bits, colour type 0 for grey, and 0 for
    // compression, filter and interlace.
    chunk_png(b, "IHDR",
              {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
               std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
               8, 0, 0, 0, 0});
    chunk_png(b, "IDAT", {});
    chunk_png(b, "IEND", {});
    return b;
}

// A decompression bomb: an RGBA PNG of w × h, transparent but for an opaque dark
// block in the middle third, whose few hundred kilobytes declare gigabytes. Each
// kind of row is deflated once, flushed to a byte boundary, and repeated.
inline Bytes png_bomba(std::uint32_t w, std::uint32_t h) {
    // Each row is one filter byte, 0 for none, followed by four bytes per pixel; that is why the
    // pixel offsets below start at 1.
    const std::size_t n = 1 + std::size_t{4} * w;
    Bytes vazia(n, 0), cheia(n, 0);
    // The division drops the remainder, so for a width of 100 the block covers x from 33 to 65.
    for (std::uint32_t x = w / 3; x < 2 * (w / 3); ++x) {
        cheia[1 + 4 * x] = 0x20;
        cheia[1 + 4 * x + 1] = cheia[1 + 4 * x + 2] = 0x10;
        cheia[1 + 4 * x + 3] = 0xFF;
    }
    auto deflacionar = [](const Bytes& linha) {
        z_stream z{};
        // Negative window bits give raw deflate with no header or checksum, so that the pieces can
        // be strung together inside a single zlib stream.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // The bound assumes one finishing call; the extra 16 bytes leave room for the marker that
        // the flush adds.
        Bytes saida(deflateBound(&z, static_cast<uLong>(linha.size())) + 16);
        z.next_in = const_cast<Bytef*>(linha.data());
        z.avail_in = static_cast<uInt>(linha.size());
        z.next_out = saida.data();
        z.avail_out = static_cast<uInt>(saida.size());
        deflate(&z, Z_FULL_FLUSH);  // byte-aligned, and nothing refers back to it
        saida.resize(saida.size() - z.avail_out);
        deflateEnd(&z);
        return saida;
    };
    const Bytes bloco_vazio = deflacionar(vazia), bloco_cheio = deflacionar(cheia);
    const uLong adler_vazia = adler32(1, vazia.data(), static_cast<uInt>(n));
    const uLong adler_cheia = adler32(1, cheia.data(), static_cast<uInt>(n));
    // The two-byte zlib header is written once, since the row pieces carry none. The checksum
    // likewise starts from 1, its value for no data.
    Bytes fluxo = {0x78, 0xDA};
    uLong adler = 1;
    for (std::uint32_t y = 0; y < h; ++y) {
        const bool meio = y >= h / 3 && y < 2 * (h / 3);
        const Bytes& bloco = meio ? bloco_cheio : bloco_vazio;
        fluxo.insert(fluxo.end(), bloco.begin(), bloco.end());
        // Joins the checksum so far with that of the next row from its length alone, so the raw
        // rows, 3.6 GB for a 30000 × 30000 picture, never have to exist in memory.
        adler = adler32_combine(adler, meio ? adler_cheia : adler_vazia, static_cast<z_off_t>(n));
    }
    fluxo.insert(fluxo.end(), {0x03, 0x00});  // the final, empty block
    // The checksum of the unpacked rows closes the zlib stream, high byte first.
    fluxo.insert(fluxo.end(), {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                               std::uint8_t(adler >> 8), std::uint8_t(adler)});
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk_png(b, "IHDR",
              {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
               std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
               8, 6, 0, 0, 0});
    chunk_png(b, "IDAT", fluxo);
    chunk_png(b, "IEND", {});
    return b;
}

// A TIFF file written with libtiff: `amostras` 8-bit samples per pixel.
struct OpcoesTiff {
    int largura = 0, altura = 0, amostras = 3;
    std::uint16_t fotometria = PHOTOMETRIC_RGB;
    std::uint16_t compressao = COMPRESSION_NONE;
    int ladrilho = 0;    // tile side (multiple of 16), 0 for strips
    int orientacao = 0;  // 0 writes no tag
    Bytes icc;
};

inline void tiff_cru(const std::filesystem::path& caminho, const OpcoesTiff& o,
                     const Bytes& pixels) {
    TIFF* t = TIFFOpen(caminho.c_str(), "w");
    if (!t) throw std::runtime_error("TIFFOpen");
    // The tags describe the layout to libtiff and so must be set before any pixels are written.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, o.largura);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, o.altura);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, o.amostras);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, o.fotometria);
    // Samples are interleaved pixel by pixel, matching the packed input of largura × amostras
    // bytes a row.
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.compressao);
    if (o.orientacao) TIFFSetField(t, TIFFTAG_ORIENTATION, o.orientacao);
    // A separated picture does not say which inks it uses, so CMYK is named here.
    if (o.fotometria == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    if (!o.icc.empty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(o.icc.size()), o.icc.data());
    const std::size_t passo = static_cast<std::size_t>(o.largura) * o.amostras;
    if (o.ladrilho) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, o.ladrilho);
        TIFFSetField(t, TIFFTAG_TILELENGTH, o.ladrilho);
        std::vector<std::uint8_t> bloco(static_cast<std::size_t>(o.ladrilho) * o.ladrilho *
                                        o.amostras);
        for (int ty = 0; ty < o.altura; ty += o.ladrilho)
            for (int tx = 0; tx < o.largura; tx += o.ladrilho) {
                // Tiles are always written whole. Clearing the buffer fills the part beyond the
                // picture with zeros; otherwise pixels of the previous tile would remain there.
                std::fill(bloco.begin(), bloco.end(), 0);
                // The limits stop at the edge of the picture: for a width of 40 and tiles of 16,
                // the third column copies only x from 32 to 39.
                for (int y = ty; y < std::min(o.altura, ty + o.ladrilho); ++y)
                    for (int x = tx; x < std::min(o.largura, tx + o.ladrilho); ++x)
                        std::memcpy(&bloco[((y - ty) * o.ladrilho + (x - tx)) * o.amostras],
                                    &pixels[y * passo + x * o.amostras], o.amostras);
                TIFFWriteTile(t, bloco.data(), tx, ty, 0, 0);
            }
    } else {
        // Strips of 8 rows split a 24-row picture into three, so a reader has to cross strip
        // borders.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
        for (int y = 0; y < o.altura; ++y)
            TIFFWriteScanline(t, const_cast<std::uint8_t*>(&pixels[y * passo]), y, 0);
    }
    // Closing writes out the last data and the directory; before this the file cannot be read
    // back.
    TIFFClose(t);
}

// A RIFF chunk: fourcc, little-endian size, payload, pad byte.
inline void chunk_riff(Bytes& b, const char* fourcc, const Bytes& carga) {
    b.insert(b.end(), fourcc, fourcc + 4);
    // The size leaves out the eight header bytes and the pad byte: a payload of 3 is recorded as 3
    // and takes 8 + 3 + 1 = 12 bytes.
    const auto n = static_cast<std::uint32_t>(carga.size());
    b.insert(b.end(),
             {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)});
    b.insert(b.end(), carga.begin(), carga.end());
    if (n % 2) b.push_back(0);
}

// Lossless RGBA WebP; with `orientacao` > 0 or a profile, an extended file carrying
// an EXIF chunk, an ICCP chunk or both.
inline Bytes webp_rgba(const Imagem& rgba, int orientacao = 0, const Bytes& icc = {}) {
    std::uint8_t* saida = nullptr;
    const std::size_t n = WebPEncodeLosslessRGBA(rgba.dados(), rgba.largura(), rgba.altura(),
                                                 static_cast<int>(rgba.passo()), &saida);
    // The buffer belongs to libwebp, so it is copied and then returned through its own release
    // function.
    Bytes simples(saida, saida + n);
    WebPFree(saida);
    if (orientacao == 0 && icc.empty()) return simples;
    // Re-wrap: VP8X (alpha, EXIF and ICC flags, canvas size), the profile, the
    // bitstream chunk, EXIF.
    Bytes corpo = {'W', 'E', 'B', 'P'};
    // The canvas is stored as width and height less one, in 24 bits each, lowest byte first.
    const unsigned w1 = rgba.largura() - 1, h1 = rgba.altura() - 1;
    // Bit 0x10 announces alpha, 0x08 EXIF and 0x20 a profile, so a file with both extras has 0x38.
    // The flags must agree with the chunks added below.
    const std::uint8_t flags = 0x10 | (orientacao ? 0x08 : 0) | (icc.empty() ? 0 : 0x20);
    chunk_riff(corpo, "VP8X",
               {flags, 0, 0, 0, std::uint8_t(w1), std::uint8_t(w1 >> 8), std::uint8_t(w1 >> 16),
                std::uint8_t(h1), std::uint8_t(h1 >> 8), std::uint8_t(h1 >> 16)});
    if (!icc.empty()) chunk_riff(corpo, "ICCP", icc);
    // Skips the 12 bytes of RIFF, size and WEBP in the simple file, as the new body already has
    // its own; what remains is the bitstream chunk with its header.
    corpo.insert(corpo.end(), simples.begin() + 12, simples.end());
    // WebP takes the TIFF-structured block directly, without the "Exif" prefix that JPEG needs. It
    // is Motorola-ordered here, unlike the default for JPEG.
    if (orientacao) chunk_riff(corpo, "EXIF", bloco_exif(orientacao, false));
    Bytes riff = {'R', 'I', 'F', 'F'};
    // The body already includes the WEBP mark, so its length is exactly the RIFF size, which
    // counts what follows the first eight bytes.
    const auto t = static_cast<std::uint32_t>(corpo.size());
    riff.insert(riff.end(), {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16),
                             std::uint8_t(t >> 24)});
    riff.insert(riff.end(), corpo.begin(), corpo.end());
    return riff;
}

}  // namespace orvela::teste
