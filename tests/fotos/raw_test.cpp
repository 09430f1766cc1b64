/*
 * Builds small TIFF-structured files in memory and checks how a RAW reader finds the embedded JPEG
 * preview and the orientation in them. The Tiff writer lays out blobs and directories, and tests
 * patch or cut its bytes to reach edge cases. The checks climb in layers: extension and type
 * tables, one directory through ler_ifd, the whole walk through percorrer_ifds, then
 * extrair_previa on a file written to a temporary folder. Offsets must exist before something
 * points at them, so children are written before parents, or a field is patched afterwards. The
 * last test reads stored camera fixtures instead.
 */
#include "orvela/fotos/raw.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/raw_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/apoio/processo.hpp"

namespace orvela::raw {
namespace {

using namespace interno;
using Buffer = std::vector<std::uint8_t>;

// Field type codes as the TIFF format numbers them. A bare number in an entry, such as 14, stands
// for a type the reader does not know.
constexpr std::uint16_t BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7,
                        SSHORT = 8, SLONG = 9, FLOAT = 11;
constexpr std::uint16_t TAG_ID = 700;  // marks directories in walk tests

// ---- a tiny TIFF writer -----------------------------------------------------

struct Entrada {
    // One directory entry to be written. By default the count is the number of values and the
    // writer decides between an inline field and a separate blob; the two optional members
    // override either choice to describe entries that do not match their data.
    std::uint16_t tag;
    std::uint16_t tipo;
    // Each value is held in 32 bits and narrowed on writing to the width of the type, so a SHORT
    // keeps its low 16 bits.
    std::vector<std::uint32_t> valores;
    std::optional<std::uint32_t> contagem = {};  // written instead of the number of values
    // When set, no blob is created for the values, yet they still supply the default count.
    std::optional<std::uint32_t> campo = {};     // value field written as is
};

// Bytes per value when writing. Unknown types fall to 1 so that they can still be put in a file,
// unlike tamanho_tipo, which answers 0 for them.
std::size_t largura_escrita(std::uint16_t tipo) {
    switch (tipo) {
        case SHORT:
        case SSHORT: return 2;
        case LONG:
        case SLONG:
        case FLOAT: return 4;
        case RATIONAL: return 8;
        default: return 1;
    }
}

// Grows a TIFF file by appending, so an offset once returned stays valid. The byte order chosen at
// construction applies to all multi-byte numbers. Nothing checks consistency, which lets tests
// write loops and offsets past the end.
class Tiff {
public:
    explicit Tiff(bool grande = false) : grande_(grande) {
        bytes_ = grande ? Buffer{'M', 'M', 0, 42} : Buffer{'I', 'I', 42, 0};
        // Placeholder for the offset of the first directory, at bytes 4 to 7 of the 8-byte header.
        // It stays zero until ifd0() is called.
        por32(0);
    }

    std::uint32_t blob(const Buffer& dados) {
        alinhar();
        // Taken after aligning, since the padding byte would otherwise be counted as the first
        // byte of the data.
        const auto onde = tamanho();
        bytes_.insert(bytes_.end(), dados.begin(), dados.end());
        return onde;
    }

    // Entries are written in the given order; long value lists go before the directory.
    std::uint32_t ifd(const std::vector<Entrada>& entradas, std::uint32_t proximo = 0) {
        // All fields are encoded before the directory begins, because a long value list appends a
        // blob to the same buffer and would otherwise land between two entries.
        std::vector<Buffer> campos;
        for (const Entrada& e : entradas) {
            Buffer valores;
            for (std::uint32_t v : e.valores) anexar(valores, v, largura_escrita(e.tipo));
            Buffer campo;
            if (e.campo) {
                anexar(campo, *e.campo, 4);
            } else if (valores.size() <= 4) {
                // Short values are left-justified in the field in both byte orders: SHORT 7
                // becomes 07 00 00 00 in II and 00 07 00 00 in MM.
                campo = valores;
                campo.resize(4, 0);
            } else {
                // More than four bytes do not fit in the entry, so the field holds the offset of a
                // blob. Three SHORTs take 6 bytes and go there; two take 4 and stay inline.
                anexar(campo, blob(valores), 4);
            }
            // An entry is 12 bytes: tag 2, type 2, count 4, field 4. campo_de and elo_de depend on
            // this layout.
            Buffer bruta;
            anexar(bruta, e.tag, 2);
            anexar(bruta, e.tipo, 2);
            anexar(bruta, e.contagem.value_or(static_cast<std::uint32_t>(e.valores.size())), 4);
            bruta.insert(bruta.end(), campo.begin(), campo.end());
            campos.push_back(bruta);
        }
        // The directory is the two-byte count, the entries, then the four-byte link, so n entries
        // take 2 + 12n + 4 bytes from this even offset.
        alinhar();
        const auto onde = tamanho();
        por16(static_cast<std::uint16_t>(entradas.size()));
        for (const Buffer& c : campos) bytes_.insert(bytes_.end(), c.begin(), c.end());
        por32(proximo);
        return onde;
    }

    void ifd0(std::uint32_t onde) { remendar32(4, onde); }
    // Overwrites four bytes in place in the file's byte order. The position must leave four bytes
    // before the end, because the buffer is not extended.
    void remendar32(std::size_t posicao, std::uint32_t valor) {
        Buffer b;
        anexar(b, valor, 4);
        std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(posicao));
    }
    // Position of entry k's value field in the directory at `ifd`.
    static std::size_t campo_de(std::uint32_t ifd, std::size_t k) { return ifd + 2 + 12 * k + 8; }
    // Position of the next-directory link of a directory with n entries.
    static std::size_t elo_de(std::uint32_t ifd, std::size_t n) { return ifd + 2 + 12 * n; }

    std::uint32_t tamanho() const { return static_cast<std::uint32_t>(bytes_.size()); }
    // Mutable access, used by tests to pad, cut or corrupt the file. Offsets returned earlier do
    // not follow such changes.
    Buffer& bytes() { return bytes_; }
    Ordem ordem() const { return grande_ ? Ordem::grande : Ordem::pequena; }

private:
    // Appends the low bytes of v in the file's order. With width 2 and v = 0x0102, MM shifts by 8
    // then 0 and gives 01 02, while II gives 02 01.
    void anexar(Buffer& b, std::uint32_t v, std::size_t largura) const {
        for (std::size_t i = 0; i < largura; ++i) {
            const std::size_t deslocamento = grande_ ? 8 * (largura - 1 - i) : 8 * i;
            // A RATIONAL is 8 bytes wide, so shifts reach 56. Shifting a 32-bit value by 32 or
            // more is undefined, hence the explicit zero for the upper half.
            b.push_back(deslocamento < 32 ? static_cast<std::uint8_t>(v >> deslocamento) : 0);
        }
    }
    void por16(std::uint16_t v) { anexar(bytes_, v, 2); }
    void por32(std::uint32_t v) { anexar(bytes_, v, 4); }
    void alinhar() {
        if (bytes_.size() % 2) bytes_.push_back(0);
    }

    bool grande_;
    Buffer bytes_;
};

// A stream of n bytes: FF D8, the given marker segment header, then a pattern.
Buffer jpeg(std::size_t n, std::uint8_t quadro = 0xC0, std::uint8_t semente = 1) {
    // n must be at least 6 to hold the header copied below. The seed changes the pattern, so two
    // streams of equal length can be told apart by content. This is not a decodable image, only
    // bytes with a plausible start and end.
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + semente);
    const Buffer cabeca = {0xFF, 0xD8, 0xFF, quadro, 0x00, 0x11};
    std::copy(cabeca.begin(), cabeca.end(), b.begin());
    b[n - 2] = 0xFF;
    b[n - 1] = 0xD9;
    return b;
}

std::filesystem::path gravar(const teste::PastaTemporaria& pasta, const Buffer& bytes,
                             const std::string& nome = "foto.nef") {
    const auto caminho = pasta / nome;
    // The stream is a temporary destroyed at the end of this statement, so the data is flushed and
    // the file closed before the path is handed to a reader.
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return caminho;
}

Buffer ler(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    return Buffer(std::istreambuf_iterator<char>(entrada), {});
}

// Runs the extraction on bytes through a real file. The result owns its buffer, so it can be used
// after the folder object is gone.
std::pair<std::optional<Buffer>, int> previa_de(const Buffer& bytes) {
    teste::PastaTemporaria pasta;
    return extrair_previa(gravar(pasta, bytes).string());
}

// Reduces a walk to the TAG_ID numbers in visiting order. A directory without that tag shows up as
// 0.
std::vector<std::uint32_t> ids(const std::vector<Diretorio>& diretorios) {
    std::vector<std::uint32_t> saida;
    for (const Diretorio& d : diretorios) saida.push_back(d.primeiro(TAG_ID, 0));
    return saida;
}

// ---- extensions and type sizes -----------------------------------------------

TEST(RawExtensoes, RawPelaUltimaExtensaoSemDistinguirCaixa) {
    EXPECT_EQ(EXTENSOES.size(), 14u);
    // Only what follows the last dot of the file name counts: the folder in a.nef/IMG does not
    // make it RAW, while a name that is nothing but .srw does.
    const std::vector<std::pair<std::string, bool>> casos = {
        {"FOTO.NEF", true},   {"a/b.c/IMG.dng", true}, {"x.Cr2", true},     {"x.3fr", true},
        {"a.nef/IMG", false}, {"IMG", false},          {"foto.jpg", false}, {"foto.nef.jpg", false},
        {".srw", true},       {"foto.", false},
    };
    for (const auto& [caminho, esperado] : casos) EXPECT_EQ(e_raw(caminho), esperado) << caminho;
}

TEST(RawTamanhoTipo, TamanhosDosTiposTiff) {
    // The index is the type code. Codes 0, 14 and 15 have size 0, which is how an unknown type is
    // signalled.
    const std::vector<std::uint64_t> esperados = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0};
    for (std::uint16_t tipo = 0; tipo < esperados.size(); ++tipo)
        EXPECT_EQ(tamanho_tipo(tipo), esperados[tipo]) << tipo;
    EXPECT_EQ(tamanho_tipo(0xFFFF), 0u);
}

// ---- reading one directory -------------------------------------------------------

class RawOrdem : public testing::TestWithParam<bool> {};
// Each TEST_P of this fixture runs once per byte order, with II or MM in its test name.
INSTANTIATE_TEST_SUITE_P(Ordens, RawOrdem, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

TEST_P(RawOrdem, DiretorioGuardaSoInteirosSemSinalNaOrdemDoArquivo) {
    Tiff t(GetParam());
    // Tags 10 to 16 use the four 16-bit and 32-bit integer types and must be kept; 20 to 24 use
    // other types and must be dropped. The link 0x01020304 reads as 0x04030201 if the order is
    // mistaken.
    const auto o = t.ifd({{10, SHORT, {7}},
                          {11, SSHORT, {65535}},
                          {12, LONG, {123456}},
                          {13, SLONG, {0xFFFFFFFF}},
                          {14, SHORT, {1, 2, 3}},  // 6 bytes: stored elsewhere
                          {15, LONG, {10, 20}},
                          {16, SHORT, {4, 5}},  // 4 bytes: inside the entry
                          {20, BYTE, {5}},
                          {21, ASCII, {'a', 'b', 0}},
                          {22, RATIONAL, {1}},
                          {23, UNDEFINED, {1, 2, 3, 4}},
                          {24, FLOAT, {9}}},
                         0x01020304);
    const Diretorio d = ler_ifd(t.bytes(), t.ordem(), o);

    std::map<std::uint16_t, std::vector<std::uint32_t>> lidos;
    for (const auto& [tag, valores] : d.entradas) lidos[tag] = valores.copia();
    // Signed types come back as the unsigned number with the same bits: SLONG 0xFFFFFFFF is not
    // turned into -1, and SSHORT 65535 is not sign-extended.
    const std::map<std::uint16_t, std::vector<std::uint32_t>> esperados = {
        {10, {7}},       {11, {65535}},  {12, {123456}}, {13, {0xFFFFFFFF}},
        {14, {1, 2, 3}}, {15, {10, 20}}, {16, {4, 5}}};
    EXPECT_EQ(lidos, esperados);
    EXPECT_EQ(d.deslocamento_proximo(), 0x01020304u);
}

TEST(RawLerIfd, TagRepetidaFicaComAUltimaEntrada) {
    Tiff t;
    // The two entries also differ in type, so the later one replaces the value whatever width the
    // first had.
    const auto o = t.ifd({{TAG_ORIENTACAO, SHORT, {3}}, {TAG_ORIENTACAO, LONG, {6}}});
    EXPECT_EQ(ler_ifd(t.bytes(), t.ordem(), o).primeiro(TAG_ORIENTACAO, 0), 6u);
}

TEST(RawLerIfd, TudoLimitadoPeloTamanhoDoArquivo) {
    // Directory offsets at and past the end, and the zero offset.
    {
        Tiff t;
        t.bytes().resize(64, 0);
        // Offset 63 leaves one byte, too few for the two-byte count. The offset 1 << 40 does not
        // fit in 32 bits, so a narrowing conversion would turn it into 0.
        for (std::uint64_t o : {0ull, 63ull, 64ull, 1ull << 40}) {
            const Diretorio d = ler_ifd(t.bytes(), t.ordem(), o);
            EXPECT_TRUE(d.entradas.empty()) << o;
            EXPECT_EQ(d.deslocamento_proximo(), 0u) << o;
        }
        // Two bytes left: zero entries, and the link would lie outside the file.
        EXPECT_EQ(ler_ifd(t.bytes(), t.ordem(), 62).deslocamento_proximo(), 0u);
    }
    // Values stored elsewhere: ending exactly at the end is read, one byte past is not.
    for (const std::uint32_t excesso : {0u, 1u}) {
        Tiff t;
        // The explicit field 0 keeps the writer from making a blob, so the eight bytes can be
        // aimed by hand on the next line. The second entry proves that a bad offset skips only its
        // own entry.
        const auto o = t.ifd({{TAG_ID, LONG, {0, 0}, {}, 0}, {TAG_ORIENTACAO, SHORT, {6}}});
        // The file has 38 bytes here. Offset 30 plus 8 ends exactly at 38 and is read; offset 31
        // would need a 39th byte.
        t.remendar32(Tiff::campo_de(o, 0), t.tamanho() - 8 + excesso);
        const Diretorio d = ler_ifd(t.bytes(), t.ordem(), o);
        EXPECT_EQ(d.achar(TAG_ID) != nullptr, excesso == 0) << excesso;
        EXPECT_NE(d.achar(TAG_ORIENTACAO), nullptr);
    }
    // Counts whose size is zero or larger than the file, and unknown types, are skipped.
    {
        Tiff t;
        // The sizes must be computed in more than 32 bits. For tag 21, 0x40000000 times 4 is 2^32
        // and would wrap to 0; for tag 23, 0x80000001 times 2 would wrap to 2 and look like an
        // inline value.
        const auto o = t.ifd({{20, SHORT, {}, 0u},
                              {21, LONG, {}, 0x40000000u},
                              {22, 14, {1}},
                              {23, SHORT, {}, 0x80000001u},
                              {24, LONG, {1}}});
        const Diretorio d = ler_ifd(t.bytes(), t.ordem(), o);
        ASSERT_EQ(d.entradas.size(), 1u);
        EXPECT_NE(d.achar(24), nullptr);
    }
}

TEST(RawLerIfd, EntradasQueSaemDoArquivoEncerramALeitura) {
    // Three entries announced, one whole entry present, then four bytes: the
    // link is read where reading stopped.
    Tiff t;
    const auto o = t.ifd({{TAG_ORIENTACAO, SHORT, {6}}, {TAG_ID, SHORT, {1}}});
    Buffer& b = t.bytes();
    // Rewrites the low byte of the entry count to 3 in the file's order, leaving the entries
    // themselves alone.
    b[o] = t.ordem() == Ordem::pequena ? 3 : 0;
    b[o + 1] = t.ordem() == Ordem::pequena ? 0 : 3;
    // The directory starts at 8, so the link of a one-entry directory is at 22 and the file now
    // ends at 26. The second entry has only 4 of its 12 bytes.
    b.resize(Tiff::elo_de(o, 1) + 4);
    t.remendar32(Tiff::elo_de(o, 1), 0x55);
    const Diretorio d = ler_ifd(b, t.ordem(), o);
    EXPECT_EQ(d.entradas.size(), 1u);
    EXPECT_EQ(d.deslocamento_proximo(), 0x55u);
    // One byte fewer and the link is outside the file.
    b.pop_back();
    EXPECT_EQ(ler_ifd(b, t.ordem(), o).deslocamento_proximo(), 0u);
}

TEST(RawLerIfd, MaisDe4096EntradasEDiretorioVazioSemSucessor) {
    for (const std::size_t n : {4096u, 4097u}) {
        Tiff t;
        std::vector<Entrada> entradas(n, Entrada{TAG_ID, SHORT, {1}});
        // The link value 8 is the directory's own offset. That is harmless because ler_ifd reads
        // one directory and merely reports the link.
        const auto o = t.ifd(entradas, 8);
        const Diretorio d = ler_ifd(t.bytes(), t.ordem(), o);
        // At 4097 the whole directory is discarded, link included, rather than truncated to the
        // first 4096 entries.
        EXPECT_EQ(d.entradas.empty(), n == 4097) << n;
        EXPECT_EQ(d.deslocamento_proximo(), n == 4097 ? 0u : 8u) << n;
    }
}

// ---- walking the directories --------------------------------------------------

TEST_P(RawOrdem, ExifDepoisDoPaiSubdiretoriosDoUltimoAoPrimeiroDepoisACadeia) {
    Tiff t(GetParam());
    // Written from the leaves up, since each parent stores its children's offsets. The ids
    // therefore do not follow file order, and only the walk can explain the expected sequence.
    const auto a1 = t.ifd({{TAG_ID, SHORT, {5}}});
    const auto a = t.ifd({{TAG_ID, SHORT, {2}}, {TAG_EXIF_IFD, LONG, {a1}}});
    const auto b = t.ifd({{TAG_ID, SHORT, {3}}});
    const auto exif = t.ifd({{TAG_ID, SHORT, {4}}});
    const auto ifd1 = t.ifd({{TAG_ID, SHORT, {1}}});
    const auto ifd0 = t.ifd(
        {{TAG_ID, SHORT, {9}}, {TAG_SUBIFDS, LONG, {a, b}}, {TAG_EXIF_IFD, LONG, {exif}}}, ifd1);
    t.ifd0(ifd0);
    // IFD0 is 9 and its Exif is 4. The sub-directories follow from the last, 3, to the first, 2,
    // whose own Exif 5 comes before the chained directory 1.
    EXPECT_EQ(ids(percorrer_ifds(t.bytes(), t.ordem())),
              (std::vector<std::uint32_t>{9, 4, 3, 2, 5, 1}));
}

TEST(RawPercorrer, LacosNaoRepetemDiretorios) {
    Tiff t;
    t.bytes().resize(64, 0);
    // The second directory's offset must be known before it is written. Both values of each entry
    // pair fit inline, so no blob intervenes and it starts at 64 + 2 + 24 + 4 = 94. The assertions
    // below confirm the prediction.
    const std::uint32_t ifd0 = 64, ifd1_previsto = 64 + 2 + 12 * 2 + 4;
    ASSERT_EQ(t.ifd({{TAG_ID, SHORT, {1}}, {TAG_SUBIFDS, LONG, {ifd0}}}, ifd1_previsto), ifd0);
    // The first directory lists itself as a sub-directory, and this one names itself as Exif and
    // links back to the first, so all three kinds of reference form a loop.
    ASSERT_EQ(t.ifd({{TAG_ID, SHORT, {2}}, {TAG_EXIF_IFD, LONG, {ifd1_previsto}}}, ifd0),
              ifd1_previsto);
    t.ifd0(ifd0);
    EXPECT_EQ(ids(percorrer_ifds(t.bytes(), t.ordem())), (std::vector<std::uint32_t>{1, 2}));
}

TEST(RawPercorrer, DiretorioSemEntradasGuardadasNaoSegueACadeia) {
    Tiff t;
    const auto ifd2 = t.ifd({{TAG_ID, SHORT, {3}}});
    // An ASCII value is not kept, so this directory reads as empty. It is left out of the result
    // and its link to the third directory is not followed.
    const auto ifd1 = t.ifd({{271, ASCII, {'c', 'a', 'm', 0}}}, ifd2);
    t.ifd0(t.ifd({{TAG_ID, SHORT, {1}}}, ifd1));
    EXPECT_EQ(ids(percorrer_ifds(t.bytes(), t.ordem())), (std::vector<std::uint32_t>{1}));
}

TEST(RawPercorrer, NoMaximo65DiretoriosLidos) {
    // A chain of 70 directories, and a directory that lists 100 sub-directories.
    {
        Tiff t;
        std::uint32_t proximo = 0;
        // Built from the end so that each directory can link to the next. The decrement in the
        // condition makes i run from 69 down to 0, and the first directory gets id 0.
        for (std::uint32_t i = 70; i-- > 0;) proximo = t.ifd({{TAG_ID, SHORT, {i}}}, proximo);
        t.ifd0(proximo);
        const auto lidos = ids(percorrer_ifds(t.bytes(), t.ordem()));
        ASSERT_EQ(lidos.size(), 65u);
        EXPECT_EQ(lidos.back(), 64u);
    }
    {
        Tiff t;
        std::vector<std::uint32_t> filhos;
        for (std::uint32_t i = 0; i < 100; ++i) filhos.push_back(t.ifd({{TAG_ID, SHORT, {i}}}));
        t.ifd0(t.ifd({{TAG_ID, SHORT, {1000}}, {TAG_SUBIFDS, LONG, filhos}}));
        const auto lidos = ids(percorrer_ifds(t.bytes(), t.ordem()));
        ASSERT_EQ(lidos.size(), 65u);
        // Children are taken from the last, so after the root come 99, 98 and so on. The 64 that
        // fit under the limit of 65 end at 36.
        EXPECT_EQ(lidos[1], 99u);
        EXPECT_EQ(lidos.back(), 36u);
    }
}

// ---- extracting the preview ------------------------------------------------------------

TEST_P(RawOrdem, JpegGrandeDoSubdiretorioVenceMiniaturaDoIfd0) {
    Tiff t(GetParam());
    const Buffer miniatura = jpeg(9 * 1024, 0xC0, 1);
    const Buffer grande = jpeg(200 * 1024, 0xC0, 2);
    const auto m = t.blob(miniatura);
    const auto g = t.blob(grande);
    // Here the preview is a strip rather than a JPEGInterchangeFormat pair, so both ways of
    // declaring a stream compete by size.
    const auto sub = t.ifd({{TAG_COMPRESSAO, SHORT, {7}},
                            {TAG_TIRAS_OFFSET, LONG, {g}},
                            {TAG_TIRAS_BYTES, LONG, {static_cast<std::uint32_t>(grande.size())}}});
    t.ifd0(t.ifd({{TAG_ORIENTACAO, SHORT, {6}},
                  {TAG_SUBIFDS, LONG, {sub}},
                  {TAG_JPEG_OFFSET, LONG, {m}},
                  {TAG_JPEG_BYTES, LONG, {static_cast<std::uint32_t>(miniatura.size())}}}));

    teste::PastaTemporaria pasta;
    const auto caminho = gravar(pasta, t.bytes());
    const auto [bytes, orientacao] = extrair_previa(caminho.string());
    // Same path and same length, now all zeros. A result that still referred to the file would no
    // longer match.
    gravar(pasta, Buffer(t.bytes().size(), 0));  // the copy outlives the file's contents
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, grande);
    EXPECT_EQ(orientacao, 6);
}

// IFD0 with one JPEGInterchangeFormat candidate of `declarado` bytes over a stream
// of `real` bytes that is the last thing in the file.
Buffer com_candidato(std::uint32_t declarado, const Buffer& fluxo) {
    Tiff t;
    const auto o = t.ifd({{TAG_JPEG_OFFSET, LONG, {0}}, {TAG_JPEG_BYTES, LONG, {declarado}}});
    t.ifd0(o);
    // The stream goes last and its offset is patched in afterwards, so a declared length beyond
    // the real one runs past the end of the file, not into other data.
    t.remendar32(Tiff::campo_de(o, 0), t.blob(fluxo));
    return t.bytes();
}

TEST(RawPrevia, CandidatoPrecisaDeMaisDe2048BytesDentroDoArquivoComecandoEmFfD8) {
    Buffer sem_soi = jpeg(4000);
    sem_soi[1] = 0xD9;
    struct Caso {
        const char* nome;
        std::uint32_t declarado;
        Buffer fluxo;
        bool aceito;
    };
    // The stream starts at 38. For the length 0xFFFFFFFF a 32-bit sum of offset and length would
    // wrap to 37 and appear to lie inside the file.
    const std::vector<Caso> casos = {
        {"2048 bytes", 2048, jpeg(2048), false},
        {"2049 bytes", 2049, jpeg(2049), true},
        {"ends at the end of the file", 4000, jpeg(4000), true},
        {"one byte past the end", 4001, jpeg(4000), false},
        {"length far past the end", 0xFFFFFFFF, jpeg(4000), false},
        {"no start-of-image", 4000, sem_soi, false},
    };
    for (const Caso& c : casos) {
        const auto [bytes, orientacao] = previa_de(com_candidato(c.declarado, c.fluxo));
        EXPECT_EQ(bytes.has_value(), c.aceito) << c.nome;
        if (bytes) {
            EXPECT_EQ(*bytes, Buffer(c.fluxo.begin(), c.fluxo.begin() + c.declarado)) << c.nome;
        }
        EXPECT_EQ(orientacao, 1) << c.nome;
    }
}

TEST(RawPrevia, TiraSoECandidataComCompressao6Ou7ESoAPrimeira) {
    const std::vector<std::optional<std::uint32_t>> compressoes = {std::nullopt, 1u, 6u, 7u};
    for (const auto& compressao : compressoes) {
        Tiff t;
        const Buffer fluxo = jpeg(5000);
        const auto f = t.blob(fluxo);
        std::vector<Entrada> entradas = {{TAG_TIRAS_OFFSET, LONG, {f}},
                                         {TAG_TIRAS_BYTES, LONG, {5000}}};
        if (compressao) entradas.push_back({TAG_COMPRESSAO, SHORT, {*compressao}});
        t.ifd0(t.ifd(entradas));
        // An absent compression compares unequal to both numbers, so a strip without that tag is
        // refused like one with compression 1.
        const bool esperado = compressao == 6u || compressao == 7u;
        EXPECT_EQ(previa_de(t.bytes()).first.has_value(), esperado) << compressao.value_or(0);
    }
    // Two strips: only the first one counts, even when the second is larger.
    Tiff t;
    const Buffer primeira = jpeg(3000, 0xC0, 1), segunda = jpeg(9000, 0xC0, 2);
    const auto a = t.blob(primeira), b = t.blob(segunda);
    t.ifd0(t.ifd({{TAG_COMPRESSAO, SHORT, {6}},
                  {TAG_TIRAS_OFFSET, LONG, {a, b}},
                  {TAG_TIRAS_BYTES, LONG, {3000, 9000}}}));
    EXPECT_EQ(previa_de(t.bytes()).first, primeira);
}

TEST(RawPrevia, EmpateFicaComOPrimeiroEncontrado) {
    Tiff t;
    // Equal lengths, different seeds: only the content can show which candidate won. A later one
    // must be strictly larger to replace the current one.
    const Buffer primeiro = jpeg(5000, 0xC0, 1), segundo = jpeg(5000, 0xC0, 2);
    const auto a = t.blob(primeiro), b = t.blob(segundo);
    const auto ifd1 = t.ifd({{TAG_JPEG_OFFSET, LONG, {b}}, {TAG_JPEG_BYTES, LONG, {5000}}});
    // Within IFD0 the JPEGInterchangeFormat pair comes before the strip.
    t.ifd0(t.ifd({{TAG_COMPRESSAO, SHORT, {6}},
                  {TAG_TIRAS_OFFSET, LONG, {b}},
                  {TAG_TIRAS_BYTES, LONG, {5000}},
                  {TAG_JPEG_OFFSET, LONG, {a}},
                  {TAG_JPEG_BYTES, LONG, {5000}}},
                 ifd1));
    EXPECT_EQ(previa_de(t.bytes()).first, primeiro);
}

TEST(RawPrevia, OrientacaoDoPrimeiroDiretorioComValorDe1a8) {
    struct Caso {
        std::optional<std::uint32_t> ifd0, exif;
        int esperada;
    };
    // Values outside 1 to 8 are passed over, not clamped: with 9 in IFD0 and 3 in Exif the answer
    // is 3. When no directory has a usable value it is 1.
    const std::vector<Caso> casos = {
        {8, 1, 8}, {9, 3, 3}, {0, {}, 1}, {{}, 5, 5}, {{}, {}, 1},
    };
    for (const Caso& c : casos) {
        Tiff t;
        // The id entry keeps the Exif directory from being empty in the cases that give it no
        // orientation.
        std::vector<Entrada> exif = {{TAG_ID, SHORT, {1}}};
        if (c.exif) exif.push_back({TAG_ORIENTACAO, SHORT, {*c.exif}});
        std::vector<Entrada> ifd0 = {{TAG_EXIF_IFD, LONG, {t.ifd(exif)}}};
        if (c.ifd0) ifd0.push_back({TAG_ORIENTACAO, SHORT, {*c.ifd0}});
        t.ifd0(t.ifd(ifd0));
        t.bytes().resize(std::max<std::size_t>(t.tamanho(), 16), 0);
        const auto [bytes, orientacao] = previa_de(t.bytes());
        // Orientation is reported even though the file holds no candidate at all.
        EXPECT_FALSE(bytes);
        EXPECT_EQ(orientacao, c.esperada) << c.ifd0.value_or(0) << "/" << c.exif.value_or(0);
    }
}

TEST(RawPrevia, DiretorioCom4097EntradasNaoTemPrevia) {
    for (const std::size_t n : {4096u, 4097u}) {
        Tiff t;
        const Buffer fluxo = jpeg(3000);
        const auto f = t.blob(fluxo);
        std::vector<Entrada> entradas = {{TAG_ORIENTACAO, SHORT, {6}},
                                         {TAG_JPEG_OFFSET, LONG, {f}},
                                         {TAG_JPEG_BYTES, LONG, {3000}}};
        // Filler entries come after the three real ones, so at 4097 the useful tags are lost
        // because of the count and not because of their position.
        entradas.resize(n, Entrada{TAG_ID, SHORT, {1}});
        t.ifd0(t.ifd(entradas));
        const auto [bytes, orientacao] = previa_de(t.bytes());
        EXPECT_EQ(bytes.has_value(), n == 4096) << n;
        EXPECT_EQ(orientacao, n == 4096 ? 6 : 1) << n;
    }
}

TEST(RawPrevia, ArquivosCurtosOuSemOrdemDeBytesNaoTemPrevia) {
    Tiff t(true);
    const auto f = t.blob(jpeg(3000));
    t.ifd0(t.ifd({{TAG_ORIENTACAO, SHORT, {6}},
                  {TAG_JPEG_OFFSET, LONG, {f}},
                  {TAG_JPEG_BYTES, LONG, {3000}}}));
    const Buffer valido = t.bytes();
    auto com_cabeca = [&](std::uint8_t a, std::uint8_t b, std::uint8_t magia) {
        Buffer c = valido;
        // Only bytes 0, 1 and 3 change. In an MM file byte 3 is the low byte of the magic number;
        // the last case shows that this number does not decide acceptance.
        c[0] = a;
        c[1] = b;
        c[3] = magia;
        return c;
    };
    struct Caso {
        const char* nome;
        Buffer bytes;
        bool tem_previa;
    };
    // The directory starts at 3008, after the stream, so the cut files do not contain it. Read as
    // little-endian, the same offset bytes 00 00 0B C0 give 0xC00B0000, far past the end.
    const std::vector<Caso> casos = {
        {"empty file", {}, false},
        {"15 bytes", Buffer(valido.begin(), valido.begin() + 15), false},
        {"16 bytes", Buffer(valido.begin(), valido.begin() + 16), false},
        {"little-endian mark on a big-endian file", com_cabeca('I', 'I', 42), false},
        {"other mark", com_cabeca('X', 'X', 42), false},
        {"mixed mark", com_cabeca('I', 'M', 42), false},
        {"other magic number", com_cabeca('M', 'M', 0x55), true},
    };
    for (const Caso& c : casos) {
        const auto [bytes, orientacao] = previa_de(c.bytes);
        EXPECT_EQ(bytes.has_value(), c.tem_previa) << c.nome;
        EXPECT_EQ(orientacao, c.tem_previa ? 6 : 1) << c.nome;
    }
}

TEST(RawPrevia, ArquivoQueNaoAbreLancaErroDeArquivo) {
    teste::PastaTemporaria pasta;
    EXPECT_ERRO(extrair_previa((pasta / "nada.nef").string()), CodigoErro::arquivo_ilegivel);
    std::filesystem::create_directory(pasta / "pasta.nef");
    EXPECT_ERRO(extrair_previa((pasta / "pasta.nef").string()), CodigoErro::arquivo_ilegivel);
    // A FIFO would block the open forever: refused at once, under a deadline.
    ASSERT_EQ(::mkfifo((pasta / "fila.nef").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer. The deadline turns such a wait into
    // a failed expectation instead of a hung test run, and the message is returned as text to be
    // compared below.
    const auto desfecho = teste::com_prazo(std::chrono::seconds(10), [&] {
        try {
            extrair_previa((pasta / "fila.nef").string());
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::arquivo_ilegivel);
            return std::string(e.what());
        }
        return std::string("(leu)");
    });
    EXPECT_TRUE(desfecho.terminou);
    EXPECT_EQ(desfecho.texto, "Não foi possível abrir " + (pasta / "fila.nef").string() +
                                  ": não é um arquivo comum");
}

TEST(RawPrevia, FluxoComQuadroSemPerdasESensorNaoPrevia) {
    // Beside a 3000-byte baseline preview, a 9000-byte stream starting with
    // `cabeca` wins only when its first frame marker is not a lossless one.
    Buffer app1 = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0};
    // Takes the buffer by value, so app1 stays unchanged and serves two cases. Its segment length
    // of 8 covers the length field and six bytes, which puts the appended marker exactly where the
    // next one is expected.
    auto seguido_de = [](Buffer b, std::initializer_list<std::uint8_t> resto) {
        b.insert(b.end(), resto);
        return b;
    };
    struct Caso {
        const char* nome;
        Buffer cabeca;
        bool vence;
    };
    // C4 lies among the frame codes but marks a table, so it is skipped by its length. The walk
    // stops at the first frame or scan, and a stream whose markers cannot be followed is not
    // treated as lossless.
    const std::vector<Caso> casos = {
        {"SOF3", {0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x0E}, false},
        {"SOF7", {0xFF, 0xD8, 0xFF, 0xC7, 0x00, 0x0E}, false},
        {"SOF11", {0xFF, 0xD8, 0xFF, 0xCB, 0x00, 0x0E}, false},
        {"SOF15", {0xFF, 0xD8, 0xFF, 0xCF, 0x00, 0x0E}, false},
        {"SOF3 after an APP1 segment", seguido_de(app1, {0xFF, 0xC3, 0x00, 0x0E}), false},
        {"SOF3 after a DHT segment",
         {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC3},
         false},
        {"SOF3 after fill bytes", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC3, 0x00, 0x0E}, false},
        {"SOF0", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11}, true},
        {"SOF1", {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x11}, true},
        {"SOF2 after an APP1 segment", seguido_de(app1, {0xFF, 0xC2, 0x00, 0x11}), true},
        {"SOF0 then SOF3", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xC3}, true},
        {"scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC3}, true},
        {"garbage after start-of-image", {0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xC3}, true},
        {"segment length shorter than 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC3}, true},
        {"segment running past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0}, true},
    };
    for (const Caso& c : casos) {
        Tiff t;
        const Buffer previa = jpeg(3000);
        Buffer sensor(9000, 0x00);  // zeros end any marker walk that runs on
        std::copy(c.cabeca.begin(), c.cabeca.end(), sensor.begin());
        const auto p = t.blob(previa), s = t.blob(sensor);
        // The larger stream would win on size alone, so getting 3000 bytes back shows that it was
        // rejected, and that the rejection did not discard the other candidate.
        t.ifd0(t.ifd({{TAG_COMPRESSAO, SHORT, {6}},
                      {TAG_TIRAS_OFFSET, LONG, {s}},
                      {TAG_TIRAS_BYTES, LONG, {9000}},
                      {TAG_JPEG_OFFSET, LONG, {p}},
                      {TAG_JPEG_BYTES, LONG, {3000}}}));
        const auto bytes = previa_de(t.bytes()).first;
        ASSERT_TRUE(bytes) << c.nome;
        EXPECT_EQ(bytes->size(), c.vence ? 9000u : 3000u) << c.nome;
    }
    // A stream made only of FF D8 and fill bytes ends the walk at its last byte.
    EXPECT_FALSE(quadro_sem_perdas(Buffer(5000, 0xFF)));
    // After the start mark a single FF remains with no code byte behind it, so the check must stop
    // without reading a fourth byte.
    EXPECT_FALSE(quadro_sem_perdas(Buffer{0xFF, 0xD8, 0xFF}));
}

TEST(RawPrevia, EstruturaDanificadaNuncaLeForaDoArquivo) {
    // A container with a chain, sub-directories, an Exif directory and candidates,
    // cut at every length and mutated at random: the walk stays inside the bytes
    // (the sanitizer build checks the reads) and any winner lies inside the file.
    Tiff t;
    const auto j = t.blob(jpeg(3000));
    const auto s = t.blob(jpeg(2500));
    const auto exif = t.ifd({{TAG_ORIENTACAO, SHORT, {3}}});
    const auto sub = t.ifd({{TAG_COMPRESSAO, SHORT, {7}},
                            {TAG_TIRAS_OFFSET, LONG, {s}},
                            {TAG_TIRAS_BYTES, LONG, {2500}}});
    const auto ifd1 = t.ifd({{TAG_JPEG_OFFSET, LONG, {j}}, {TAG_JPEG_BYTES, LONG, {3000}}});
    // ifd1 is reachable both as a sub-directory and through the chain, which makes the damaged
    // variants exercise repeated references too.
    t.ifd0(t.ifd({{TAG_SUBIFDS, LONG, {sub, ifd1}},
                  {TAG_EXIF_IFD, LONG, {exif}},
                  {TAG_ORIENTACAO, SHORT, {6}}},
                 ifd1));
    const Buffer valido = t.bytes();

    // Checks the promises that hold for arbitrary bytes: at most 65 directories, an orientation
    // from 1 to 8 and a candidate that ends within the buffer. Without a recognised byte order
    // there is nothing to walk.
    auto verificar = [](const Buffer& bytes) {
        const auto ordem = ler_ordem(bytes);
        if (!ordem) return;
        const auto diretorios = percorrer_ifds(bytes, *ordem);
        EXPECT_LE(diretorios.size(), 65u);
        const int orientacao = ler_orientacao(diretorios);
        EXPECT_TRUE(orientacao >= 1 && orientacao <= 8);
        if (const auto c = maior_previa(bytes, diretorios)) {
            EXPECT_LE(c->deslocamento + c->tamanho, bytes.size());
        }
    };
    for (std::size_t n = 0; n <= valido.size(); ++n) {
        const Buffer cortado(valido.begin(), valido.begin() + static_cast<std::ptrdiff_t>(n));
        verificar(cortado);
    }
    // A fixed seed gives the same mutations on every run, so a failure can be repeated. Changes
    // start at byte 2, keeping the byte order mark so that the walk actually happens.
    std::mt19937_64 gerador(20260102);
    for (int rodada = 0; rodada < 2000; ++rodada) {
        Buffer mutado = valido;
        const int trocas = 1 + static_cast<int>(gerador() % 8);
        for (int k = 0; k < trocas; ++k)
            mutado[2 + gerador() % (mutado.size() - 2)] = static_cast<std::uint8_t>(gerador());
        verificar(mutado);
    }
    // The undamaged container must still work, or the loops above could pass by finding nothing.
    // The 3000-byte stream beats the 2500-byte one, and IFD0's 6 comes before Exif's 3.
    const auto [bytes, orientacao] = previa_de(valido);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 3000u);
    EXPECT_EQ(orientacao, 6);
}

// ---- container layouts written by cameras ------------------------------------------------

TEST(RawPrevia, LeiautesDeCamerasDevolvemAPreviaEAOrientacao) {
    // Fixtures wrap previa.jpg (5024 bytes) with miniatura.jpg as thumbnail; the
    // CR2 also holds a larger lossless sensor stream that must not be chosen.
    const auto pasta = teste::pasta_testes() / "fotos" / "fixtures";
    const Buffer previa = ler(pasta / "previa.jpg");
    // ler returns an empty buffer when the file cannot be opened, so this stops the test before
    // previews are compared with nothing.
    ASSERT_EQ(previa.size(), 5024u);
    // Each layout carries a different orientation, so a fixed or default answer cannot satisfy all
    // four.
    const std::vector<std::pair<std::string, int>> casos = {
        {"camera.nef", 6}, {"camera.cr2", 3}, {"camera.dng", 8}, {"camera.arw", 5}};
    for (const auto& [nome, orientacao_esperada] : casos) {
        const auto [bytes, orientacao] = extrair_previa((pasta / nome).string());
        ASSERT_TRUE(bytes) << nome;
        EXPECT_EQ(*bytes, previa) << nome;
        EXPECT_EQ(orientacao, orientacao_esperada) << nome;
    }
}

}  // namespace
}  // namespace orvela::raw
