// The print PDF: a document declared PDF/X-4 for one printing condition, and that
// condition read from an ICC profile.
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/resumos.hpp"

namespace orvela::pdf {

namespace {

// No press profile comes near this (a large CMYK one is a few MB).
constexpr std::uint64_t LIMITE_BYTES_PERFIL = std::uint64_t{32} << 20;

// Supplies the middle of the refusal in condicao_de_impressao, so each phrase carries its own
// article: "O perfil x.icc é um perfil de monitor, não o de uma condição de impressão". The caller
// has ruled out saida by then, and classes without a phrase of their own fall to the default.
std::string nome_da_classe(orvela::detalhe::ClassePerfil classe) {
    switch (classe) {
        case orvela::detalhe::ClassePerfil::entrada:
            return "um perfil de entrada (câmera ou scanner)";
        case orvela::detalhe::ClassePerfil::monitor: return "um perfil de monitor";
        default: return "um perfil de outra classe";
    }
}

}  // namespace

// Checks run in a fixed order: the bytes, the ICC description, the class, then the channel count,
// so a refusal names the first thing wrong. An empty path selects the default CMYK profile. The
// identifier hangs on that empty argument and not on the bytes: the default profile's own path,
// given explicitly, yields "Custom". declarar_pdfx4 embeds the result without repeating these
// checks.
CondicaoImpressao condicao_de_impressao(const std::filesystem::path& perfil) {
    CondicaoImpressao condicao;
    std::string nome_perfil;
    if (perfil.empty()) {
        condicao.icc = orvela::detalhe::perfil_cmyk_padrao();
        const auto caminhos = orvela::detalhe::caminhos_cmyk_padrao();
        // The name feeds the messages and serves as the fallback description. The test for an
        // empty list is needed because front() on an empty container is undefined.
        nome_perfil = caminhos.empty() ? "" : caminhos.front();
        // Empty bytes are taken to mean that the default profile is not installed.
        if (condicao.icc.empty())
            throw Erro(CodigoErro::recurso_ausente,
                       "O perfil CMYK padrão de impressão não está instalado (" + nome_perfil +
                           ", do pacote libgs-common). Instale-o ou escolha o perfil ICC da "
                           "gráfica.");
    } else {
        nome_perfil = perfil.string();
        try {
            // The limit is 32 << 20 = 33554432 bytes. FalhaDeLeitura is translated into an Erro
            // that names the file and the cause; other exceptions pass through to the caller.
            condicao.icc = ler_arquivo(perfil, LIMITE_BYTES_PERFIL);
        } catch (const FalhaDeLeitura& falha) {
            throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível ler o perfil de impressão " +
                                                         nome_perfil + ": " +
                                                         causa_do_erro(falha.numero) + ".");
        }
    }
    // From here on the default profile and a chosen one go through the same checks.
    const auto descricao = orvela::detalhe::descrever_perfil(condicao.icc);
    if (!descricao)
        throw Erro(CodigoErro::valor_invalido,
                   "O arquivo " + nome_perfil + " não é um perfil de cor ICC.");
    // Used in messages alone: the path, followed by the profile's own description when it has one,
    // as in "a.icc (Coated)".
    const std::string chamado = descricao->descricao.empty()
                                    ? nome_perfil
                                    : nome_perfil + " (" + descricao->descricao + ")";
    // The channel count cannot replace this test: an RGB monitor profile has three channels and
    // would pass it, yet it describes a screen and not a press.
    if (descricao->classe != orvela::detalhe::ClassePerfil::saida)
        throw Erro(CodigoErro::valor_invalido,
                   "O perfil " + chamado + " é " + nome_da_classe(descricao->classe) +
                       ", não o de uma condição de impressão: escolha o perfil de saída da "
                       "gráfica (em geral CMYK).");
    // Zero stands for a colour space other than grey, RGB or CMYK. The count becomes the N entry
    // of the embedded ICC stream, where PDF takes 1, 3 or 4.
    if (descricao->componentes == 0)
        throw Erro(CodigoErro::valor_invalido,
                   "O perfil " + chamado +
                       " não descreve uma impressão em cinza, RGB ou CMYK: escolha o perfil "
                       "de saída da gráfica.");
    condicao.componentes = descricao->componentes;
    condicao.descricao = descricao->descricao.empty() ? nome_perfil : descricao->descricao;
    // Ghostscript's SWOP characterisation stands for the registered SWOP condition;
    // any other profile is a condition of its own, carried whole in the file.
    condicao.identificador = perfil.empty() ? "CGATS TR 001" : "Custom";
    return condicao;
}

namespace {

// ---- the XMP packet ----

// Text for XML: markup characters escaped, and the control characters XML 1.0
// cannot hold dropped.
std::string xml(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (const char c : texto) {
        // A plain char may be signed: the UTF-8 bytes of "é", C3 and A9, would then be negative,
        // test below 0x20 and be dropped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        // Run this once per value, since a second pass would escape the ampersands written by the
        // first. Apostrophes pass as they are, so the result fits element text and double-quoted
        // attributes.
        switch (c) {
            case '&': saida += "&amp;"; break;
            case '<': saida += "&lt;"; break;
            case '>': saida += "&gt;"; break;
            case '"': saida += "&quot;"; break;
            default: saida += c;
        }
    }
    return saida;
}

// "D:20270103235635+01'00'" (as data_pdf writes it) as an XMP date,
// "2027-01-03T23:56:35+01:00"; absent for any other form.
std::optional<std::string> data_xmp(std::string_view pdf) {
    // The prefix is optional: "D:20270103235635Z" and "20270103235635Z" give the same result.
    if (pdf.substr(0, 2) == "D:") pdf.remove_prefix(2);
    // The size test comes first because all_of reads fourteen characters. A date cut short, such
    // as "D:20270103", is refused. Digits are checked, not calendar ranges.
    if (pdf.size() < 14 ||
        !std::all_of(pdf.begin(), pdf.begin() + 14, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::string xmp = std::string(pdf.substr(0, 4)) + "-" + std::string(pdf.substr(4, 2)) + "-" +
                      std::string(pdf.substr(6, 2)) + "T" + std::string(pdf.substr(8, 2)) + ":" +
                      std::string(pdf.substr(10, 2)) + ":" + std::string(pdf.substr(12, 2));
    const std::string_view fuso = pdf.substr(14);
    // A date without a zone is written as UTC: "D:20270103235635" becomes "2027-01-03T23:56:35Z".
    if (fuso.empty() || fuso == "Z") return xmp + "Z";
    // In "+01'00'" the first apostrophe sits at index 3, so the pieces are "+01" and "00". Six
    // characters are enough, which makes the closing apostrophe optional, while a bare "+01" is
    // refused.
    if (fuso.size() >= 6 && (fuso[0] == '+' || fuso[0] == '-') && fuso[3] == '\'')
        return xmp + std::string(fuso.substr(0, 3)) + ":" + std::string(fuso.substr(4, 2));
    return std::nullopt;
}

// Cuts 32 hex digits into the usual groups of 8, 4, 4, 4 and 12; the last group takes whatever is
// left. Fewer than 20 digits would make substr throw.
std::string uuid_aleatorio() {
    const std::string h = hex_aleatorio(16);
    return "uuid:" + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" +
           h.substr(16, 4) + "-" + h.substr(20);
}

// The information dictionary as declarar_pdfx4 reads it, unescaped, with an empty string for an
// absent entry. The dates stay in PDF form here; their XMP form goes to pacote_xmp as separate
// arguments.
struct InfoDocumento {
    std::string titulo, autor, assunto, criador, produtor, criacao, modificacao;
};

// The title and both dates are written without a test, so the caller must have them; author,
// subject, creator and producer are left out when empty. New identifiers are drawn on each call,
// so two packets for the same info differ.
std::string pacote_xmp(const InfoDocumento& info, const std::string& criacao,
                       const std::string& modificacao) {
    std::string x;
    // One property of plain text, or in a language alternative or a sequence.
    const auto simples = [&x](const char* nome, const std::string& valor) {
        // The value goes in verbatim because em_lista sends finished markup through here. Plain
        // text has to pass through xml() first, as the CreatorTool and Producer calls do.
        x += "   <" + std::string(nome) + ">" + valor + "</" + nome + ">\n";
    };
    // Escapes the value itself, so callers hand over raw text. The li argument holds the item's
    // attribute with its leading space, which separates it from the element name; a sequence
    // passes an empty one.
    const auto em_lista = [&](const char* nome, const char* lista, const char* li,
                              const std::string& valor) {
        simples(nome, "<rdf:" + std::string(lista) + "><rdf:li" + li + ">" + xml(valor) +
                          "</rdf:li></rdf:" + lista + ">");
    };
    // EF BB BF is the UTF-8 byte order mark, which tells a packet scanner the encoding.
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    x += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += "  <rdf:Description rdf:about=\"\"\n";
    x += "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    x += "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n";
    x += "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n";
    x += "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n";
    x += "    xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\"\n";
    x += "    xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\">\n";
    simples("dc:format", "application/pdf");
    em_lista("dc:title", "Alt", " xml:lang=\"x-default\"", info.titulo);
    if (!info.autor.empty()) em_lista("dc:creator", "Seq", "", info.autor);
    if (!info.assunto.empty())
        em_lista("dc:description", "Alt", " xml:lang=\"x-default\"", info.assunto);
    simples("xmp:CreateDate", criacao);
    simples("xmp:ModifyDate", modificacao);
    simples("xmp:MetadataDate", modificacao);
    if (!info.criador.empty()) simples("xmp:CreatorTool", xml(info.criador));
    if (!info.produtor.empty()) simples("pdf:Producer", xml(info.produtor));
    simples("pdf:Trapped", "False");
    simples("xmpMM:DocumentID", uuid_aleatorio());
    simples("xmpMM:InstanceID", uuid_aleatorio());
    simples("xmpMM:VersionID", "1");
    simples("xmpMM:RenditionClass", "default");
    // The standard's own key, and the older one readers of earlier PDF/X still look for.
    simples("pdfxid:GTS_PDFXVersion", "PDF/X-4");
    simples("pdfx:GTS_PDFXVersion", "PDF/X-4");
    x += "  </rdf:Description>\n";
    x += " </rdf:RDF>\n";
    x += "</x:xmpmeta>\n";
    // Room for an editor to change the metadata in place, as packets usually leave.
    for (int i = 0; i < 20; ++i) x += std::string(99, ' ') + "\n";
    // The "w" declares the packet writable in place, which the padding above allows: 20 lines of
    // 100 bytes, 2000 in all.
    x += "<?xpacket end=\"w\"?>";
    return x;
}

// ---- walking what pages use ----

// What the pages' resources hold that PDF/X cares about.
struct Achados {
    // Not owned: it points at a name held by the document, or at a literal. Null means that no
    // such font has been met on the pages walked so far.
    const char* fonte_sem_arquivo = nullptr;  // BaseFont of the first font not embedded
    bool transparencia = false;               // of the resources walked since the last reset
};

// A Type0 font keeps its descriptor on its single descendant, hence index 0. A font with no
// descriptor, such as a bare standard Helvetica, counts as not embedded. Any one of the three font
// file keys is enough.
bool embutida(fz_context* c, pdf_obj* fonte) {
    pdf_obj* subtipo = pdf_dict_get(c, fonte, PDF_NAME(Subtype));
    if (pdf_name_eq(c, subtipo, PDF_NAME(Type3))) return true;  // glyphs drawn by the file
    pdf_obj* descritor = pdf_dict_get(c, fonte, PDF_NAME(FontDescriptor));
    if (pdf_name_eq(c, subtipo, PDF_NAME(Type0))) {
        pdf_obj* descendente =
            pdf_array_get(c, pdf_dict_get(c, fonte, PDF_NAME(DescendantFonts)), 0);
        descritor = pdf_dict_get(c, descendente, PDF_NAME(FontDescriptor));
    }
    return descritor && (pdf_dict_get(c, descritor, PDF_NAME(FontFile)) ||
                         pdf_dict_get(c, descritor, PDF_NAME(FontFile2)) ||
                         pdf_dict_get(c, descritor, PDF_NAME(FontFile3)));
}

// Absent entries count as opaque. PaginaPdf::estado_grafico writes both ca and CA, so a state of 1
// and 1 does not make the page a blending one. A BM given as an array is not a name and counts as
// blending, even if it lists Normal.
bool mistura_cores(fz_context* c, pdf_obj* estado) {
    for (pdf_obj* chave : {PDF_NAME(ca), PDF_NAME(CA)}) {
        pdf_obj* valor = pdf_dict_get(c, estado, chave);
        if (valor && pdf_to_real(c, valor) < 1.0f) return true;
    }
    pdf_obj* mascara = pdf_dict_get(c, estado, PDF_NAME(SMask));
    if (mascara && !pdf_name_eq(c, mascara, PDF_NAME(None))) return true;
    pdf_obj* modo = pdf_dict_get(c, estado, PDF_NAME(BM));
    return modo && !pdf_name_eq(c, modo, PDF_NAME(Normal)) &&
           std::strcmp(pdf_to_name(c, modo), "Compatible") != 0;
}

// An image's colour space with DeviceRGB (alone or as an indexed base) replaced by
// the sRGB profile.
void marcar_srgb(fz_context* c, pdf_obj* imagem, pdf_obj* srgb) {
    // A second visit to the same image changes nothing: its space is ICCBased by then and neither
    // branch matches.
    pdf_obj* espaco = pdf_dict_get(c, imagem, PDF_NAME(ColorSpace));
    if (pdf_name_eq(c, espaco, PDF_NAME(DeviceRGB))) {
        pdf_dict_put(c, imagem, PDF_NAME(ColorSpace), srgb);
    } else if (pdf_is_array(c, espaco) &&
               pdf_name_eq(c, pdf_array_get(c, espaco, 0), PDF_NAME(Indexed)) &&
               pdf_name_eq(c, pdf_array_get(c, espaco, 1), PDF_NAME(DeviceRGB))) {
        // Element 1 of an Indexed array is its base space. The palette can stay, since sRGB
        // entries have the same three components.
        pdf_array_put(c, espaco, 1, srgb);
    }
}

constexpr int PROFUNDIDADE_MAXIMA = 16;

// Fonts, images and graphics states of a resource dictionary and of the forms it
// holds: every RGB image tagged, fonts checked, blending noted. Forms are walked
// once each (marked), to a bounded depth.
void percorrer_recursos(fz_context* c, pdf_obj* recursos, pdf_obj* srgb, Achados& achados,
                        int profundidade) {
    // The page's resources are depth 0 and each nested form adds one, so forms down to level 16
    // are read. A form without Resources of its own ends at the null test.
    if (!recursos || profundidade > PROFUNDIDADE_MAXIMA) return;
    pdf_obj* fontes = pdf_dict_get(c, recursos, PDF_NAME(Font));
    for (int i = 0, n = pdf_dict_len(c, fontes); i < n; ++i) {
        pdf_obj* fonte = pdf_dict_get_val(c, fontes, i);
        // Once a font without a file is found the rest are not tested, so the final message names
        // the first one met.
        if (!achados.fonte_sem_arquivo && !embutida(c, fonte)) {
            const char* nome = pdf_to_name(c, pdf_dict_get(c, fonte, PDF_NAME(BaseFont)));
            // A nameless font must still set the pointer, because null is read as no font missing.
            achados.fonte_sem_arquivo = nome && *nome ? nome : "?";
        }
    }
    pdf_obj* estados = pdf_dict_get(c, recursos, PDF_NAME(ExtGState));
    for (int i = 0, n = pdf_dict_len(c, estados); i < n; ++i)
        if (mistura_cores(c, pdf_dict_get_val(c, estados, i))) achados.transparencia = true;
    pdf_obj* objetos = pdf_dict_get(c, recursos, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(c, objetos); i < n; ++i) {
        pdf_obj* objeto = pdf_dict_get_val(c, objetos, i);
        pdf_obj* subtipo = pdf_dict_get(c, objeto, PDF_NAME(Subtype));
        if (pdf_name_eq(c, subtipo, PDF_NAME(Image))) {
            marcar_srgb(c, objeto, srgb);
            // The soft mask is itself a grey image, so it needs no sRGB tag; its presence alone
            // makes the page blend.
            if (pdf_dict_get(c, objeto, PDF_NAME(SMask))) achados.transparencia = true;
        } else if (pdf_name_eq(c, subtipo, PDF_NAME(Form)) && !pdf_mark_obj(c, objeto)) {
            // The mark lasts while this form is being walked. It stops a form that contains
            // itself, while a form used from two places is walked both times. It has to come off
            // after an error too, or a later walk would skip the form.
            fz_try(c) {
                if (pdf_dict_get(c, objeto, PDF_NAME(Group))) achados.transparencia = true;
                percorrer_recursos(c, pdf_dict_get(c, objeto, PDF_NAME(Resources)), srgb, achados,
                                   profundidade + 1);
            }
            fz_always(c) { pdf_unmark_obj(c, objeto); }
            fz_catch(c) { fz_rethrow(c); }
        }
    }
}

// Larger low corner, smaller high corner: {0, 0, 600, 800} and {10, -5, 590, 790} give {10, 0,
// 590, 790}.
fz_rect intersecao(fz_rect a, fz_rect b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Everything a PDF/X reader checks on a page but its fonts: the boxes nested as
// MediaBox ⊇ BleedBox ⊇ TrimBox and no ArtBox (PDF/X takes a TrimBox or an
// ArtBox, never both), sRGB for the page's own RGB colours (DefaultRGB), and the
// transparency group when the page blends.
void preparar_pagina(fz_context* c, pdf_document* d, pdf_obj* pagina, pdf_obj* srgb,
                     Achados& achados) {
    // MediaBox may sit on a parent in the page tree, so the lookup climbs; BleedBox and TrimBox
    // are read from the page itself.
    const fz_rect midia = pdf_to_rect(c, pdf_dict_get_inheritable(c, pagina, PDF_NAME(MediaBox)));
    pdf_obj* sangria_obj = pdf_dict_get(c, pagina, PDF_NAME(BleedBox));
    pdf_obj* corte_obj = pdf_dict_get(c, pagina, PDF_NAME(TrimBox));
    // The bleed is clipped to the media first and the trim to that clipped bleed, which is what
    // nests them. A missing box starts as the MediaBox: with media 0 0 620 820 and just a TrimBox
    // of 10 10 610 810, the bleed becomes the media and the trim stays as it is.
    const fz_rect sangria = intersecao(sangria_obj ? pdf_to_rect(c, sangria_obj) : midia, midia);
    const fz_rect corte = intersecao(corte_obj ? pdf_to_rect(c, corte_obj) : midia, sangria);
    pdf_dict_put_rect(c, pagina, PDF_NAME(BleedBox), sangria);
    pdf_dict_put_rect(c, pagina, PDF_NAME(TrimBox), corte);
    pdf_dict_del(c, pagina, PDF_NAME(ArtBox));

    pdf_obj* recursos = pdf_dict_get_inheritable(c, pagina, PDF_NAME(Resources));
    if (!recursos) {
        recursos = pdf_dict_put_dict(c, pagina, PDF_NAME(Resources), 2);
    }
    pdf_obj* espacos = pdf_dict_get(c, recursos, PDF_NAME(ColorSpace));
    if (!espacos) espacos = pdf_dict_put_dict(c, recursos, PDF_NAME(ColorSpace), 1);
    // Makes a reader take plain RGB operators in the page's content as sRGB, with no need to
    // rewrite the stream. Pages that inherit one resource dictionary put the same entry there
    // again, which changes nothing.
    pdf_dict_put(c, espacos, PDF_NAME(DefaultRGB), srgb);

    // Without this reset, one blending page would give a group to the pages after it.
    // fonte_sem_arquivo runs on, since one font without a file fails the whole document.
    achados.transparencia = false;
    percorrer_recursos(c, recursos, srgb, achados, 0);
    // A group the page already has is kept as it is.
    if (achados.transparencia && !pdf_dict_get(c, pagina, PDF_NAME(Group))) {
        pdf_obj* grupo = pdf_dict_put_dict(c, pagina, PDF_NAME(Group), 3);
        pdf_dict_put(c, grupo, PDF_NAME(Type), PDF_NAME(Group));
        pdf_dict_put(c, grupo, PDF_NAME(S), PDF_NAME(Transparency));
        pdf_dict_put(c, grupo, PDF_NAME(CS), srgb);
    }
    (void)d;
}

// An ICC profile stream of `componentes` channels.
pdf_obj* perfil_icc(fz_context* c, pdf_document* d, fz_buffer* bytes, int componentes) {
    pdf_obj* dicionario = pdf_new_dict(c, d, 2);
    pdf_obj* perfil = nullptr;
    fz_try(c) {
        // N has to match the profile's bytes: 3 for sRGB, 4 for a CMYK print condition.
        pdf_dict_put_int(c, dicionario, PDF_NAME(N), componentes);
        // The caller owns the returned reference and must drop it. The final 0 says that the bytes
        // are not already compressed.
        perfil = pdf_add_stream(c, d, bytes, dicionario, 0);
    }
    fz_always(c) { pdf_drop_obj(c, dicionario); }
    fz_catch(c) { fz_rethrow(c); }
    return perfil;
}

// A missing entry and an empty one both give an empty string. The std::string is built after
// protegido returns, because a longjmp out of its body would skip destructors; until then valor
// points at text held by the document.
std::string texto_da_info(fz_context* c, pdf_document* d, const char* chave) {
    const char* valor = nullptr;
    protegido(c, [&] {
        pdf_obj* info = pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Info));
        pdf_obj* k = pdf_new_name(c, chave);
        fz_try(c) {
            if (pdf_dict_get(c, info, k)) valor = pdf_dict_get_text_string(c, info, k);
        }
        fz_always(c) { pdf_drop_obj(c, k); }
        fz_catch(c) { fz_rethrow(c); }
    });
    return valor ? std::string(valor) : std::string();
}

}  // namespace

// Works in three stages: C++ objects such as the packet and the buffers are prepared first, one
// protected pass then changes the pages, catalog, information and trailer, and the font verdict
// comes last. Call it when the pages are complete, since a font, image or graphics state added
// later would go unchecked.
void DocumentoPdf::declarar_pdfx4(const CondicaoImpressao& condicao) {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;

    InfoDocumento info;
    info.titulo = texto_da_info(c, d, "Title");
    info.autor = texto_da_info(c, d, "Author");
    info.assunto = texto_da_info(c, d, "Subject");
    info.criador = texto_da_info(c, d, "Creator");
    info.produtor = texto_da_info(c, d, "Producer");
    info.criacao = texto_da_info(c, d, "CreationDate");
    info.modificacao = texto_da_info(c, d, "ModDate");
    // Comes before the conversion, so a document without ModDate gets its creation date as
    // ModifyDate and passes the test below.
    if (info.modificacao.empty()) info.modificacao = info.criacao;
    const auto criacao = data_xmp(info.criacao);
    const auto modificacao = data_xmp(info.modificacao);
    // Tested before anything is written, so a refusal leaves the document as it was. An unreadable
    // ModDate is refused here too.
    if (info.titulo.empty() || !criacao || !modificacao)
        throw ErroContrato(
            "um PDF/X exige o título e o momento de criação na informação do documento");
    const std::string xmp = pacote_xmp(info, *criacao, *modificacao);
    // The document ID: the same first and current identifier, for a new file.
    const std::string semente = info.titulo + '\0' + info.criacao + '\0' + hex_aleatorio(16);
    // The random tail keeps apart two documents with the same title and creation second. The
    // identifier is the first 16 of the digest's 32 bytes, and resumo must outlive the protected
    // body, which reads it through a raw pointer.
    const auto resumo = sha256(semente.data(), semente.size());
    const char* identificador = reinterpret_cast<const char*>(resumo.data());

    const Bytes& srgb_icc = orvela::detalhe::perfil_srgb();
    Buffer srgb_bytes(ctx_, srgb_icc.data(), srgb_icc.size());
    Buffer saida_bytes(ctx_, condicao.icc.data(), condicao.icc.size());
    Buffer xmp_bytes(ctx_, reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size());
    // The body gets raw pointers; the Buffer and string objects behind them stay in this scope,
    // where their destructors run even after a MuPDF error.
    fz_buffer* bs = nativo(srgb_bytes.get());
    fz_buffer* bo = nativo(saida_bytes.get());
    fz_buffer* bx = nativo(xmp_bytes.get());
    const int componentes = condicao.componentes;
    const char* id_condicao = condicao.identificador.c_str();
    const char* descricao = condicao.descricao.c_str();
    const char* nome_criacao = info.criacao.c_str();
    // Read again from the document, because info.modificacao may by now hold the copied creation
    // date.
    const bool sem_modificacao = texto_da_info(c, d, "ModDate").empty();
    Achados achados;

    protegido(c, [&] {
        pdf_obj* perfil_srgb = nullptr;
        pdf_obj* srgb = nullptr;
        pdf_obj* perfil_saida = nullptr;
        pdf_obj* intencoes = nullptr;
        pdf_obj* metadados_dic = nullptr;
        pdf_obj* metadados = nullptr;
        pdf_obj* id = nullptr;
        // These pointers change after the setjmp inside fz_try. Without fz_var their values in
        // fz_always would be indeterminate after an error, and the drops there would act on
        // garbage.
        fz_var(perfil_srgb);
        fz_var(srgb);
        fz_var(perfil_saida);
        fz_var(intencoes);
        fz_var(metadados_dic);
        fz_var(metadados);
        fz_var(id);
        fz_try(c) {
            perfil_srgb = perfil_icc(c, d, bs, 3);
            // One indirect colour space for every use: a direct array shared by
            // many objects would be renumbered once per owner when saving.
            pdf_obj* espaco = pdf_new_array(c, d, 2);
            fz_try(c) {
                pdf_array_push(c, espaco, PDF_NAME(ICCBased));
                pdf_array_push(c, espaco, perfil_srgb);
                srgb = pdf_add_object(c, d, espaco);
            }
            fz_always(c) { pdf_drop_obj(c, espaco); }
            fz_catch(c) { fz_rethrow(c); }
            for (int i = 0, n = pdf_count_pages(c, d); i < n; ++i)
                preparar_pagina(c, d, pdf_lookup_page_obj(c, d, i), srgb, achados);

            perfil_saida = perfil_icc(c, d, bo, componentes);
            intencoes = pdf_new_array(c, d, 1);
            // intencao is lent by the array and so is absent from the drops below. The calls
            // ending in _drop take over the value they are given, while plain puts add a reference
            // of their own.
            pdf_obj* intencao = pdf_array_push_dict(c, intencoes, 7);
            pdf_dict_put(c, intencao, PDF_NAME(Type), PDF_NAME(OutputIntent));
            pdf_dict_put(c, intencao, PDF_NAME(S), PDF_NAME(GTS_PDFX));
            pdf_dict_put_text_string(c, intencao, PDF_NAME(OutputConditionIdentifier), id_condicao);
            pdf_dict_puts_drop(c, intencao, "OutputCondition", pdf_new_text_string(c, descricao));
            pdf_dict_puts_drop(c, intencao, "RegistryName",
                               pdf_new_text_string(c, "http://www.color.org"));
            pdf_dict_put_text_string(c, intencao, PDF_NAME(Info), descricao);
            pdf_dict_put(c, intencao, PDF_NAME(DestOutputProfile), perfil_saida);
            pdf_obj* raiz = pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root));
            // Replaces any earlier OutputIntents, so declaring twice leaves one intent.
            pdf_dict_put(c, raiz, PDF_NAME(OutputIntents), intencoes);

            // Left uncompressed, as metadata readers expect to find it.
            metadados_dic = pdf_new_dict(c, d, 2);
            pdf_dict_put(c, metadados_dic, PDF_NAME(Type), PDF_NAME(Metadata));
            pdf_dict_put(c, metadados_dic, PDF_NAME(Subtype), PDF_NAME(XML));
            metadados = pdf_add_stream(c, d, bx, metadados_dic, 0);
            pdf_dict_put(c, raiz, PDF_NAME(Metadata), metadados);

            // Info exists at this point: the title was read from it and found not empty.
            pdf_obj* informacao = pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Info));
            // An empty entry has no XMP counterpart to match: it goes.
            for (const char* chave : {"Author", "Subject", "Keywords", "Creator", "Producer"}) {
                pdf_obj* valor = pdf_dict_gets(c, informacao, chave);
                if (valor && pdf_is_string(c, valor) && pdf_to_str_len(c, valor) == 0)
                    pdf_dict_dels(c, informacao, chave);
            }
            pdf_dict_puts_drop(c, informacao, "GTS_PDFXVersion", pdf_new_text_string(c, "PDF/X-4"));
            pdf_dict_puts_drop(c, informacao, "Trapped", pdf_new_name(c, "False"));
            // Keeps the dictionary in step with the packet, whose ModifyDate came from the same
            // creation date.
            if (sem_modificacao)
                pdf_dict_put_text_string(c, informacao, PDF_NAME(ModDate), nome_criacao);

            id = pdf_new_array(c, d, 2);
            // The length is explicit because digest bytes are binary and may include zeros.
            pdf_array_push_drop(c, id, pdf_new_string(c, identificador, 16));
            pdf_array_push_drop(c, id, pdf_new_string(c, identificador, 16));
            pdf_dict_put(c, pdf_trailer(c, d), PDF_NAME(ID), id);
            // MuPDF stores the version as ten times the major number plus the minor, so 16 is PDF
            // 1.6, on which PDF/X-4 is based.
            d->version = 16;
        }
        // Runs after success and failure alike. The document holds its own references to what was
        // stored, and dropping a null left by a step not reached does nothing.
        fz_always(c) {
            pdf_drop_obj(c, perfil_srgb);
            pdf_drop_obj(c, srgb);
            pdf_drop_obj(c, perfil_saida);
            pdf_drop_obj(c, intencoes);
            pdf_drop_obj(c, metadados_dic);
            pdf_drop_obj(c, metadados);
            pdf_drop_obj(c, id);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
    // The throw waits for protegido to return, as no C++ exception may leave its body. By then the
    // document in memory has already been changed.
    if (achados.fonte_sem_arquivo)
        throw Erro(CodigoErro::recurso_ausente,
                   std::string("O PDF para impressão precisa de todas as fontes embutidas, mas a "
                               "fonte ") +
                       achados.fonte_sem_arquivo +
                       " não está instalada neste computador: instale as fontes DejaVu ou "
                       "Liberation.");
}

}  // namespace orvela::pdf
