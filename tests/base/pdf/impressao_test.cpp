// The print PDF as a prepress reader sees it, read back through MuPDF's objects: the
// PDF/X-4 declaration, its printing condition and what every page must carry.
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela::pdf {
namespace {

// Reads in binary so the bytes come back exactly as written. A file that did not open reads as an
// empty string.
std::string ler(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A condition on the standard press profile, under a name of the test's own.
CondicaoImpressao condicao_de_teste() {
    CondicaoImpressao c;
    c.icc = orvela::detalhe::perfil_cmyk_padrao();
    // Must match the channel count of the profile above; the test reads it back as N = 4 on the
    // embedded profile stream.
    c.componentes = 4;
    c.identificador = "CGATS TR 001";
    c.descricao = "Perfil de teste";
    return c;
}

// Two pages: one with a photograph and a half-transparent fill and 3 mm bleed,
// one with only a rule and no bleed.
void escrever_livro(const std::filesystem::path& caminho, const CondicaoImpressao* impressao) {
    // A null impressao gives the screen PDF and a condition gives the print one, from identical
    // pages. OpcoesSalvar carries only the pointer, so the caller keeps the condition alive until
    // salvar returns.
    auto doc = DocumentoPdf::criar(Contexto::criar());
    Imagem foto(40, 30, Canais::RGB, true);
    const Bytes jpeg = codificar_jpeg(foto, 90);
    const Obj imagem = doc.imagem(jpeg.data(), jpeg.size());
    auto& p1 = doc.nova_pagina(300, 200, 8.5);
    // The matrix stretches the unit square to 100 × 75, keeping the 4:3 shape of the 40 × 30
    // photograph, with its lower-left corner at (10, 10). The q/Q pair stops that scaling from
    // reaching the square drawn next.
    p1.conteudo("q 100 0 0 75 10 10 cm /" + p1.usar_imagem(imagem) + " Do Q");
    // This half opacity is the only transparency in the book, and the reason the first page is
    // expected to carry a Group entry.
    p1.conteudo("q /" + p1.estado_grafico(0.5) + " gs 0 0 0 rg 0 0 50 50 re f Q");
    auto& p2 = doc.nova_pagina(300, 200);
    // RG sets a plain device RGB stroke, so even this page without pictures depends on the
    // DefaultRGB colour space checked later.
    p2.conteudo("0.2 0.4 0.6 RG 10 10 m 290 10 l S");
    // The ampersand, the angle brackets and the accent make the title a check of both XML escaping
    // and text encoding in the XMP.
    doc.definir_info("Title", "Ana & Léo <fotolivro>");
    doc.definir_info("Author", "");
    doc.definir_info("Creator", "Tessela");
    doc.definir_info("Producer", "Orvela - Fotolivro");
    // A fixed date lets the tests compare ModDate and the XMP dates literally.
    doc.definir_info("CreationDate", "D:20270103120000-03'00'");
    doc.salvar(caminho, OpcoesSalvar{.impressao = impressao});
}

// Borrows the context and the document from a DocumentoPdf, which must outlive it. The objects
// returned are borrowed too, so nothing here is dropped.
struct Lido {
    fz_context* c;
    pdf_document* d;
    pdf_obj* raiz() const { return pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root)); }
    pdf_obj* info() const { return pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Info)); }
    pdf_obj* pagina(int i) const { return pdf_lookup_page_obj(c, d, i); }
    // A missing key reads as an empty string here, so the tests that want a key absent call
    // pdf_dict_gets and compare with nullptr instead.
    std::string texto(pdf_obj* dic, const char* chave) const {
        return pdf_to_text_string(c, pdf_dict_gets(c, dic, chave));
    }
    // Looks only in the page's own dictionary, so a box inherited from the page tree would not be
    // found. A missing box raises no error, hence the separate presence checks on BleedBox and
    // TrimBox.
    fz_rect caixa(int i, pdf_obj* nome) const {
        return pdf_to_rect(c, pdf_dict_get(c, pagina(i), nome));
    }
};

// Allows a thousandth of a point for rounding: an outer edge at 299.9995 still contains an inner
// one at 300. Equal boxes count as nested, which the page without bleed relies on.
bool contem(fz_rect fora, fz_rect dentro) {
    return fora.x0 <= dentro.x0 + 1e-3 && fora.y0 <= dentro.y0 + 1e-3 &&
           fora.x1 + 1e-3 >= dentro.x1 && fora.y1 + 1e-3 >= dentro.y1;
}

// Writes the book with a condition, checks the raw header, then reopens the file and walks its
// objects from the trailer down to the pages. It is skipped where the default CMYK profile is not
// available.
TEST(PdfImpressao, DeclaraPdfX4ComACondicaoECaixasAninhadas) {
    if (!orvela::detalhe::tem_cmyk_padrao()) GTEST_SKIP() << "perfil CMYK padrão ausente";
    teste::PastaTemporaria pasta;
    const CondicaoImpressao condicao = condicao_de_teste();
    escrever_livro(pasta / "x4.pdf", &condicao);
    EXPECT_EQ(ler(pasta / "x4.pdf").substr(0, 8), "%PDF-1.6");

    auto lido_doc = DocumentoPdf::abrir(Contexto::criar(), pasta / "x4.pdf");
    const Lido l{lido_doc.contexto()->get(), lido_doc.get()};
    // The document information and its XMP twin.
    EXPECT_EQ(l.texto(l.info(), "GTS_PDFXVersion"), "PDF/X-4");
    // Trapped is a PDF name and not a string, so texto would return nothing for it.
    EXPECT_STREQ(pdf_to_name(l.c, pdf_dict_gets(l.c, l.info(), "Trapped")), "False");
    // The writer sets no ModDate, so salvar has to supply it, equal to the creation date.
    EXPECT_EQ(l.texto(l.info(), "ModDate"), "D:20270103120000-03'00'");
    EXPECT_EQ(pdf_dict_gets(l.c, l.info(), "Author"), nullptr);  // empty: left out
    pdf_obj* metadados = pdf_dict_get(l.c, l.raiz(), PDF_NAME(Metadata));
    ASSERT_TRUE(pdf_is_stream(l.c, metadados));
    EXPECT_EQ(pdf_dict_get(l.c, metadados, PDF_NAME(Filter)), nullptr);  // readable as it is
    // The loaded buffer belongs to the caller, while fz_buffer_storage only lends its memory. The
    // text is therefore copied into a string before the buffer is dropped.
    fz_buffer* bruto = pdf_load_stream(l.c, metadados);
    unsigned char* dados = nullptr;
    const std::size_t n = fz_buffer_storage(l.c, bruto, &dados);
    const std::string xmp_texto(reinterpret_cast<char*>(dados), n);
    fz_drop_buffer(l.c, bruto);
    // The date D:20270103120000-03'00' must reappear in ISO form with the same offset. Only the
    // prefix of DocumentID is compared, so any identifier after it passes.
    for (const char* esperado :
         {"<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>",
          "<rdf:li xml:lang=\"x-default\">Ana &amp; Léo &lt;fotolivro&gt;</rdf:li>",
          "<xmp:CreateDate>2027-01-03T12:00:00-03:00</xmp:CreateDate>",
          "<xmp:ModifyDate>2027-01-03T12:00:00-03:00</xmp:ModifyDate>",
          "<xmp:CreatorTool>Tessela</xmp:CreatorTool>",
          "<pdf:Producer>Orvela - Fotolivro</pdf:Producer>", "<pdf:Trapped>False</pdf:Trapped>",
          "<xmpMM:DocumentID>uuid:", "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>"})
        EXPECT_NE(xmp_texto.find(esperado), std::string::npos) << esperado;
    // dc:creator is the XMP counterpart of Author, which was empty; Creator goes to
    // xmp:CreatorTool instead.
    EXPECT_EQ(xmp_texto.find("dc:creator"), std::string::npos);

    // One output intent: the press, its profile of four channels.
    pdf_obj* intencoes = pdf_dict_get(l.c, l.raiz(), PDF_NAME(OutputIntents));
    ASSERT_EQ(pdf_array_len(l.c, intencoes), 1);
    pdf_obj* intencao = pdf_array_get(l.c, intencoes, 0);
    EXPECT_STREQ(pdf_to_name(l.c, pdf_dict_get(l.c, intencao, PDF_NAME(S))), "GTS_PDFX");
    EXPECT_EQ(l.texto(intencao, "OutputConditionIdentifier"), "CGATS TR 001");
    EXPECT_EQ(pdf_dict_get_int(l.c, pdf_dict_get(l.c, intencao, PDF_NAME(DestOutputProfile)),
                               PDF_NAME(N)),
              4);
    pdf_obj* id = pdf_dict_get(l.c, pdf_trailer(l.c, l.d), PDF_NAME(ID));
    ASSERT_EQ(pdf_array_len(l.c, id), 2);
    EXPECT_EQ(pdf_to_str_len(l.c, pdf_array_get(l.c, id, 0)), 16u);

    for (int i = 0; i < 2; ++i) {
        const fz_rect midia = l.caixa(i, PDF_NAME(MediaBox));
        const fz_rect sangria = l.caixa(i, PDF_NAME(BleedBox));
        const fz_rect corte = l.caixa(i, PDF_NAME(TrimBox));
        ASSERT_TRUE(pdf_dict_get(l.c, l.pagina(i), PDF_NAME(BleedBox))) << i;
        ASSERT_TRUE(pdf_dict_get(l.c, l.pagina(i), PDF_NAME(TrimBox))) << i;
        // PDF/X lets a page have a TrimBox or an ArtBox, but not both.
        EXPECT_EQ(pdf_dict_get(l.c, l.pagina(i), PDF_NAME(ArtBox)), nullptr) << i;
        EXPECT_TRUE(contem(midia, sangria) && contem(sangria, corte)) << i;
        // Both pages keep a trimmed width of 300, since the bleed is added outside the trim and
        // not taken from it.
        EXPECT_NEAR(corte.x1 - corte.x0, 300.0, 0.01) << i;
        pdf_obj* recursos = pdf_dict_get(l.c, l.pagina(i), PDF_NAME(Resources));
        // DefaultRGB takes the place of device RGB for operators such as rg and RG, so those
        // colours get a profile too.
        pdf_obj* padrao = pdf_dict_getp(l.c, recursos, "ColorSpace/DefaultRGB");
        EXPECT_STREQ(pdf_to_name(l.c, pdf_array_get(l.c, padrao, 0)), "ICCBased") << i;
    }
    EXPECT_NEAR(l.caixa(0, PDF_NAME(MediaBox)).x1, 317.0, 0.01);  // 300 + 2 × 8.5
    // The photograph in sRGB; the page that blends has its group, the other none.
    pdf_obj* foto = pdf_dict_getp(l.c, l.pagina(0), "Resources/XObject/Im1");
    pdf_obj* espaco = pdf_dict_get(l.c, foto, PDF_NAME(ColorSpace));
    EXPECT_STREQ(pdf_to_name(l.c, pdf_array_get(l.c, espaco, 0)), "ICCBased");
    EXPECT_EQ(pdf_dict_get_int(l.c, pdf_array_get(l.c, espaco, 1), PDF_NAME(N)), 3);
    EXPECT_STREQ(pdf_to_name(l.c, pdf_dict_getp(l.c, l.pagina(0), "Group/S")), "Transparency");
    EXPECT_EQ(pdf_dict_get(l.c, l.pagina(1), PDF_NAME(Group)), nullptr);
    // Still the same picture.
    const Imagem pixels = lido_doc.rasterizar(0, 1.0);
    // With the bleed the page is 217 high, so row 150 from the top is about y = 67. Together with
    // x = 60 that falls on the photograph and clear of the half-transparent square.
    EXPECT_LT(pixels.pixel(60, 150)[0], 10);
}

TEST(PdfImpressao, SemCondicaoOPdfDeTelaNaoSeDeclaraPdfX) {
    teste::PastaTemporaria pasta;
    escrever_livro(pasta / "tela.pdf", nullptr);
    EXPECT_NE(ler(pasta / "tela.pdf").substr(0, 8), "%PDF-1.6");
    auto doc = DocumentoPdf::abrir(Contexto::criar(), pasta / "tela.pdf");
    const Lido l{doc.contexto()->get(), doc.get()};
    EXPECT_EQ(pdf_dict_gets(l.c, l.info(), "GTS_PDFXVersion"), nullptr);
    EXPECT_EQ(pdf_dict_get(l.c, l.raiz(), PDF_NAME(OutputIntents)), nullptr);
}

// A base-14 font is referred to by name and not embedded, which a print PDF cannot accept. The
// refusal comes from salvar, and its message gives the font's own name, Helvetica, not the
// resource name helv.
TEST(PdfImpressao, FonteNaoEmbutidaImpedeOPdfParaImpressao) {
    if (!orvela::detalhe::tem_cmyk_padrao()) GTEST_SKIP() << "perfil CMYK padrão ausente";
    teste::PastaTemporaria pasta;
    auto ctx = Contexto::criar();
    auto doc = DocumentoPdf::criar(ctx);
    auto& pagina = doc.nova_pagina(100, 100);
    pagina.definir_fonte("helv", doc.fonte_simples(Fonte::base14(ctx, "Helvetica")));
    pagina.conteudo("BT /helv 12 Tf 10 10 Td (a) Tj ET");
    doc.definir_info("Title", "t");
    doc.definir_info("CreationDate", "D:20270103120000Z");
    const CondicaoImpressao condicao = condicao_de_teste();
    const std::string mensagem = teste::mensagem_do_erro(
        [&] { doc.salvar(pasta / "x.pdf", OpcoesSalvar{.impressao = &condicao}); });
    EXPECT_NE(mensagem.find("a fonte Helvetica não está instalada"), std::string::npos) << mensagem;
}

TEST(PdfImpressao, CondicaoDeImpressaoSoDeUmPerfilDeSaida) {
    teste::PastaTemporaria pasta;
    if (orvela::detalhe::tem_cmyk_padrao()) {
        const CondicaoImpressao padrao = condicao_de_impressao();
        EXPECT_EQ(padrao.componentes, 4);
        EXPECT_EQ(padrao.identificador, "CGATS TR 001");
        EXPECT_FALSE(padrao.descricao.empty());
        // The temporary stream closes at the end of the statement, so the profile is fully on disk
        // before the next call reads it.
        std::ofstream(pasta / "prensa.icc", std::ios::binary)
            .write(reinterpret_cast<const char*>(padrao.icc.data()),
                   static_cast<std::streamsize>(padrao.icc.size()));
        // The same bytes given as a file are named Custom, so the identifier depends on how the
        // profile was supplied and not on its content alone.
        EXPECT_EQ(condicao_de_impressao(pasta / "prensa.icc").identificador, "Custom");
    }
    // This part needs no CMYK profile and runs even where the block above is passed over.
    const Bytes& srgb = orvela::detalhe::perfil_srgb();
    std::ofstream(pasta / "monitor.icc", std::ios::binary)
        .write(reinterpret_cast<const char*>(srgb.data()),
               static_cast<std::streamsize>(srgb.size()));
    std::ofstream(pasta / "texto.icc") << "não sou um perfil";
    const std::string monitor =
        teste::mensagem_do_erro([&] { condicao_de_impressao(pasta / "monitor.icc"); });
    EXPECT_NE(monitor.find("é um perfil de monitor, não o de uma condição de impressão"),
              std::string::npos)
        << monitor;
    // A file that can be read but does not hold an output profile is an invalid value, be it a
    // monitor profile or plain text; a missing file is an unreadable one.
    EXPECT_ERRO(condicao_de_impressao(pasta / "monitor.icc"), CodigoErro::valor_invalido);
    EXPECT_ERRO(condicao_de_impressao(pasta / "texto.icc"), CodigoErro::valor_invalido);
    EXPECT_ERRO(condicao_de_impressao(pasta / "ausente.icc"), CodigoErro::arquivo_ilegivel);
}

}  // namespace
}  // namespace orvela::pdf
