/*
 * Owns a MuPDF document, created new or opened from a path or from bytes, until `fechar` releases
 * it. Pages, fonts, images, an output intent and info entries are added to it, and it can be
 * counted, measured and rendered to RGB. Pages are written out through `gravar_paginas` before
 * MuPDF counts, measures or renders them. Native calls run inside `protegido` on plain local
 * pointers, and new PDF objects pass to an Obj once the call has succeeded. Closing or moving away
 * leaves doc_ null, which `exigir_aberto` turns into a contract error.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "orvela/base/imagem/gestao_cor_interno.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela::pdf {

DocumentoPdf DocumentoPdf::criar(ContextoPtr ctx) {
    fz_context* c = ctx->get();
    pdf_document* d = nullptr;
    protegido(c, [&] { d = pdf_create_document(c); });
    return DocumentoPdf(std::move(ctx), d);
}

DocumentoPdf DocumentoPdf::abrir(ContextoPtr ctx, const std::filesystem::path& caminho) {
    fz_context* c = ctx->get();
    const std::string texto = caminho.string();
    const char* p = texto.c_str();
    pdf_document* d = nullptr;
    try {
        protegido(c, [&] { d = pdf_open_document(c, p); });
    } catch (const Erro&) {
        // The library's general error is replaced by one that names the path, so the caller can
        // tell which file failed.
        throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível abrir o PDF " + texto + ".");
    }
    return DocumentoPdf(std::move(ctx), d);
}

// Not a pure query: when authentication succeeds, the document stays unlocked for the reads that
// follow.
bool DocumentoPdf::protegido_por_senha() {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    bool fechado = false;
    protegido(c,
              [&] { fechado = pdf_needs_password(c, d) && !pdf_authenticate_password(c, d, ""); });
    return fechado;
}

DocumentoPdf DocumentoPdf::abrir(ContextoPtr ctx, const std::uint8_t* dados, std::size_t tamanho) {
    fz_context* c = ctx->get();
    pdf_document* d = nullptr;
    try {
        protegido(c, [&] {
            fz_buffer* buffer = nullptr;
            fz_stream* fluxo = nullptr;
            fz_var(buffer);
            fz_var(fluxo);
            fz_try(c) {
                buffer = fz_new_buffer_from_copied_data(c, dados, tamanho);
                fluxo = fz_open_buffer(c, buffer);
                d = pdf_open_document_with_stream(c, fluxo);
            }
            // The stream holds its own reference to the buffer and the document its own to the
            // stream, so the local references are dropped on success as well as on failure. The
            // bytes were copied, so the caller may free `dados` once this returns.
            fz_always(c) {
                fz_drop_stream(c, fluxo);
                fz_drop_buffer(c, buffer);
            }
            fz_catch(c) { fz_rethrow(c); }
        });
    } catch (const Erro&) {
        throw Erro(CodigoErro::pdf_invalido, "Não foi possível abrir o PDF.");
    }
    return DocumentoPdf(std::move(ctx), d);
}

DocumentoPdf::~DocumentoPdf() { fechar(); }

DocumentoPdf::DocumentoPdf(DocumentoPdf&& outro) noexcept
    : ctx_(std::move(outro.ctx_)),
      doc_(outro.doc_),
      paginas_(std::move(outro.paginas_)),
      fontes_cid_(std::move(outro.fontes_cid_)),
      fontes_simples_(std::move(outro.fontes_simples_)),
      glifos_usados_(std::move(outro.glifos_usados_)),
      campos_(std::move(outro.campos_)) {
    outro.doc_ = nullptr;
    // Each page points back to its document; without this the pages would still refer to the
    // moved-from object.
    for (auto& p : paginas_) p->doc_ = this;
}

DocumentoPdf& DocumentoPdf::operator=(DocumentoPdf&& outro) noexcept {
    if (this != &outro) {
        // Closing comes first because the old pages, fonts and document must be released while
        // ctx_ is still the context they belong to.
        fechar();
        ctx_ = std::move(outro.ctx_);
        doc_ = outro.doc_;
        outro.doc_ = nullptr;
        paginas_ = std::move(outro.paginas_);
        fontes_cid_ = std::move(outro.fontes_cid_);
        fontes_simples_ = std::move(outro.fontes_simples_);
        glifos_usados_ = std::move(outro.glifos_usados_);
        campos_ = std::move(outro.campos_);
        for (auto& p : paginas_) p->doc_ = this;
    }
    return *this;
}

// A second call finds the containers empty and doc_ null and does nothing. References returned by
// `nova_pagina` die here, as the pages are destroyed.
void DocumentoPdf::fechar() {
    // Objects and buffers that point into the document go first.
    paginas_.clear();
    fontes_cid_.clear();
    fontes_simples_.clear();
    glifos_usados_.clear();
    campos_ = Obj();
    if (doc_) {
        pdf_drop_document(ctx_->get(), doc_);
        doc_ = nullptr;
    }
}

void exigir_aberto(pdf_document* doc) {
    if (!doc) throw ErroContrato("documento PDF já fechado");
}

// Adds a page whose MediaBox is the trim size plus the bleed on all four sides. For 200 x 100 with
// a bleed of 10, the MediaBox is 220 x 120 and the TrimBox runs from (10, 10) to (210, 110). The
// returned reference survives later additions, because paginas_ stores pointers and not the pages
// themselves.
PaginaPdf& DocumentoPdf::nova_pagina(double largura, double altura, double sangria) {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    // The negated test also catches NaN, which a plain `sangria <= 0.0` would let through.
    if (!(sangria > 0.0)) sangria = 0.0;
    const auto s = static_cast<float>(sangria);
    const fz_rect caixa{0, 0, static_cast<float>(largura) + 2 * s,
                        static_cast<float>(altura) + 2 * s};
    const fz_rect corte{s, s, static_cast<float>(largura) + s, static_cast<float>(altura) + s};
    pdf_obj* recursos = nullptr;
    pdf_obj* conteudo = nullptr;
    pdf_obj* pagina = nullptr;
    protegido(c, [&] {
        fz_buffer* vazio = nullptr;
        fz_var(vazio);
        fz_try(c) {
            recursos = pdf_add_new_dict(c, d, 4);
            vazio = fz_new_buffer(c, 1);
            pagina = pdf_add_page(c, d, caixa, 0, recursos, vazio);
            if (s > 0.0f) {
                pdf_dict_put_rect(c, pagina, PDF_NAME(TrimBox), corte);
                pdf_dict_put_rect(c, pagina, PDF_NAME(BleedBox), caixa);
            }
            // MuPDF leaves /Contents out for empty contents; the page gets its own
            // stream now so that later writes have somewhere to go.
            conteudo = pdf_add_stream(c, d, vazio, nullptr, 0);
            pdf_dict_put(c, pagina, PDF_NAME(Contents), conteudo);
            pdf_insert_page(c, d, -1, pagina);
        }
        fz_always(c) { fz_drop_buffer(c, vazio); }
        // No Obj owns these three yet, so a failure has to drop them here. On success the
        // references pass to the Obj values below, which then release them.
        fz_catch(c) {
            pdf_drop_obj(c, pagina);
            pdf_drop_obj(c, recursos);
            pdf_drop_obj(c, conteudo);
            fz_rethrow(c);
        }
    });
    Obj pagina_obj(ctx_, pagina);
    Obj recursos_obj(ctx_, recursos);
    Obj conteudo_obj(ctx_, conteudo);
    const int indice = static_cast<int>(paginas_.size());
    paginas_.push_back(std::unique_ptr<PaginaPdf>(
        new PaginaPdf(*this, indice, largura, altura, sangria, std::move(pagina_obj),
                      std::move(recursos_obj), std::move(conteudo_obj))));
    // Shifts the origin to the trim corner, so that drawing code ignores the bleed: with a bleed
    // of 10, its (0, 0) falls on (10, 10) of the MediaBox. It has to be the first operator, since
    // `cm` affects only what follows it.
    if (sangria > 0.0)
        paginas_.back()->conteudo("1 0 0 1 " + num(sangria) + " " + num(sangria) + " cm");
    return *paginas_.back();
}

void DocumentoPdf::intencao_saida_srgb() {
    exigir_aberto(doc_);
    const Bytes& icc = orvela::detalhe::perfil_srgb();
    // Without a profile the document simply gets no output intent; this is not treated as an
    // error.
    if (icc.empty()) return;
    Buffer bytes(ctx_, icc.data(), icc.size());
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    fz_buffer* b = nativo(bytes.get());
    protegido(c, [&] {
        pdf_obj* perfil_dic = pdf_new_dict(c, d, 2);
        pdf_obj* perfil = nullptr;
        pdf_obj* intencoes = nullptr;
        fz_var(perfil);
        fz_var(intencoes);
        fz_try(c) {
            // An ICC stream must state its number of colour components, here three for RGB.
            pdf_dict_put_int(c, perfil_dic, PDF_NAME(N), 3);
            perfil = pdf_add_stream(c, d, b, perfil_dic, 0);
            intencoes = pdf_new_array(c, d, 2);
            // For archival readers only: a print-exchange intent names a press,
            // and a display profile is none.
            pdf_obj* intencao = pdf_array_push_dict(c, intencoes, 6);
            pdf_dict_put(c, intencao, PDF_NAME(Type), PDF_NAME(OutputIntent));
            pdf_dict_put_drop(c, intencao, PDF_NAME(S), pdf_new_name(c, "GTS_PDFA1"));
            pdf_dict_put_text_string(c, intencao, PDF_NAME(OutputConditionIdentifier),
                                     "sRGB IEC61966-2.1");
            pdf_dict_puts_drop(c, intencao, "RegistryName",
                               pdf_new_text_string(c, "http://www.color.org"));
            pdf_dict_put_text_string(c, intencao, PDF_NAME(Info), "sRGB IEC61966-2.1");
            pdf_dict_put(c, intencao, PDF_NAME(DestOutputProfile), perfil);
            // Replaces any OutputIntents already in the catalogue. A repeated call therefore
            // leaves one intent but adds another profile stream.
            pdf_dict_put(c, pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root)),
                         PDF_NAME(OutputIntents), intencoes);
        }
        fz_always(c) {
            pdf_drop_obj(c, perfil_dic);
            pdf_drop_obj(c, perfil);
            pdf_drop_obj(c, intencoes);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

namespace {

// A font is embedded once per document, however many times the pages ask for it.
template <class Embutir>
Obj embutida_uma_vez(std::map<fz_font*, Obj>& embutidas, const ContextoPtr& ctx, const Fonte& fonte,
                     const Embutir& embutir) {
    // The key is the native font pointer, so copies of a Fonte share one entry, while the same
    // file loaded twice gives two.
    if (auto achado = embutidas.find(fonte.get()); achado != embutidas.end()) return achado->second;
    pdf_obj* ref = nullptr;
    protegido(ctx->get(), [&] { ref = embutir(ctx->get(), fonte.get()); });
    Obj obj(ctx, ref);
    embutidas.emplace(fonte.get(), obj);
    return obj;
}

}  // namespace

Obj DocumentoPdf::fonte_cid(const Fonte& fonte) {
    exigir_aberto(doc_);
    pdf_document* d = doc_;
    return embutida_uma_vez(fontes_cid_, ctx_, fonte,
                            [d](fz_context* c, fz_font* f) { return pdf_add_cid_font(c, d, f); });
}

// Kept in a map apart from `fonte_cid`: the same font may be embedded both ways, and the two
// references name different font objects with different character codes.
Obj DocumentoPdf::fonte_simples(const Fonte& fonte) {
    exigir_aberto(doc_);
    pdf_document* d = doc_;
    return embutida_uma_vez(fontes_simples_, ctx_, fonte, [d](fz_context* c, fz_font* f) {
        return pdf_add_simple_font(c, d, f, PDF_SIMPLE_ENCODING_LATIN);
    });
}

namespace {

// The frame of a plain JPEG (8-bit, grey or YCbCr, no Adobe marker that could
// say RGB or CMYK), read from its markers alone; absent for anything else.
struct QuadroJpeg {
    int largura = 0, altura = 0, componentes = 0;
};

// Steps from marker to marker without decoding, until a frame header answers or something rules
// the file out. An absent result is no verdict on the image: `imagem` then takes MuPDF's general
// path.
std::optional<QuadroJpeg> quadro_jpeg(const std::uint8_t* b, std::size_t n) {
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t p = 2;
    while (p + 4 <= n) {
        if (b[p] != 0xFF) return std::nullopt;
        const std::uint8_t marcador = b[p + 1];
        if (marcador == 0xFF) {
            ++p;
            continue;
        }  // fill byte
        // The length is big-endian and counts its own two bytes but not the marker: 00 11 is 17,
        // so the next marker lies 19 bytes on. A value below 2 is malformed, and the bound check
        // keeps the reads below inside the data.
        const std::size_t comprimento = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        if (comprimento < 2 || p + 2 + comprimento > n) return std::nullopt;
        if (marcador == 0xEE) return std::nullopt;  // Adobe: colour transform of its own
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning).
        const bool quadro = marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 &&
                            marcador != 0xC8 && marcador != 0xCC;
        if (quadro) {
            // The fields read below end at p + 9, which takes a length of at least 8. Only 8-bit
            // samples pass, matching the BitsPerComponent that `imagem` writes.
            if (comprimento < 8 || b[p + 4] != 8) return std::nullopt;
            QuadroJpeg q;
            // Height comes before width in the header, each as two big-endian bytes: 02 58 is 600.
            q.altura = (b[p + 5] << 8) | b[p + 6];
            q.largura = (b[p + 7] << 8) | b[p + 8];
            q.componentes = b[p + 9];
            if (q.largura <= 0 || q.altura <= 0 || (q.componentes != 1 && q.componentes != 3))
                return std::nullopt;
            return q;
        }
        if (marcador == 0xDA || marcador == 0xD9) return std::nullopt;  // no frame before the data
        p += 2 + comprimento;
    }
    return std::nullopt;
}

}  // namespace

Obj DocumentoPdf::imagem(const std::uint8_t* dados, std::size_t tamanho) {
    exigir_aberto(doc_);
    Buffer bytes(ctx_, dados, tamanho);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    fz_buffer* b = nativo(bytes.get());
    pdf_obj* ref = nullptr;
    // A plain JPEG goes in as its own bytes with a dictionary made here: MuPDF's
    // general path would decode every photograph whole just to look for a
    // duplicate, on the thread that writes the pages.
    if (const auto q = quadro_jpeg(dados, tamanho)) {
        protegido(c, [&] {
            pdf_obj* dicionario = pdf_new_dict(c, d, 7);
            fz_try(c) {
                pdf_dict_put(c, dicionario, PDF_NAME(Type), PDF_NAME(XObject));
                pdf_dict_put(c, dicionario, PDF_NAME(Subtype), PDF_NAME(Image));
                pdf_dict_put_int(c, dicionario, PDF_NAME(Width), q->largura);
                pdf_dict_put_int(c, dicionario, PDF_NAME(Height), q->altura);
                // Three components are stored as YCbCr, yet the space is DeviceRGB because the DCT
                // filter converts them while decoding.
                pdf_dict_put(c, dicionario, PDF_NAME(ColorSpace),
                             q->componentes == 1 ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
                pdf_dict_put_int(c, dicionario, PDF_NAME(BitsPerComponent), 8);
                pdf_dict_put(c, dicionario, PDF_NAME(Filter), PDF_NAME(DCTDecode));
                // The final 1 says the data is already compressed, so MuPDF stores the bytes as
                // they are under the Filter set above.
                ref = pdf_add_stream(c, d, b, dicionario, 1);
            }
            fz_always(c) { pdf_drop_obj(c, dicionario); }
            fz_catch(c) { fz_rethrow(c); }
        });
        return Obj(ctx_, ref);
    }
    // Everything `quadro_jpeg` turned down comes here, including other formats and JPEGs with an
    // Adobe marker; MuPDF recognises the format from the bytes.
    protegido(c, [&] {
        fz_image* im = fz_new_image_from_buffer(c, b);
        fz_try(c) { ref = pdf_add_image(c, d, im); }
        fz_always(c) { fz_drop_image(c, im); }
        fz_catch(c) { fz_rethrow(c); }
    });
    return Obj(ctx_, ref);
}

void DocumentoPdf::definir_info(const std::string& chave, const std::string& valor) {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    const char* k = chave.c_str();
    const char* v = valor.c_str();
    protegido(c, [&] {
        pdf_obj* trailer = pdf_trailer(c, d);
        pdf_obj* info = pdf_dict_get(c, trailer, PDF_NAME(Info));
        if (!info) {
            info = pdf_add_new_dict(c, d, 4);
            // The trailer takes over the reference; `info` stays usable below because the trailer
            // keeps the dictionary alive.
            pdf_dict_put_drop(c, trailer, PDF_NAME(Info), info);
        }
        pdf_dict_puts_drop(c, info, k, pdf_new_text_string(c, v));
    });
}

// A key that is not found gives an empty string, the same as an empty value. Values longer than
// the local array come back cut to 1023 bytes.
std::string DocumentoPdf::info(const std::string& chave) const {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    const std::string completa = "info:" + chave;
    const char* k = completa.c_str();
    char valor[1024];
    int n = -1;
    protegido(c, [&] { n = fz_lookup_metadata(c, &d->super, k, valor, sizeof valor); });
    return n < 0 ? std::string() : std::string(valor);
}

// Formats the instant in the machine's local time with its offset: second 0 in a zone one hour
// ahead of UTC gives D:19700101010000+01'00'.
std::string data_pdf(std::int64_t segundos_unix) {
    const std::time_t t = static_cast<std::time_t>(segundos_unix);
    std::tm local{};
    localtime_r(&t, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "D:%Y%m%d%H%M%S", &local);
    char fuso[8];
    std::strftime(fuso, sizeof fuso, "%z", &local);  // "+0100"
    std::string data = texto;
    // PDF dates want the offset's hours and minutes set apart by apostrophes. If strftime yields
    // no five-character offset, the date ends in Z.
    if (std::strlen(fuso) == 5)
        data += std::string(1, fuso[0]) + fuso[1] + fuso[2] + "'" + fuso[3] + fuso[4] + "'";
    else
        data += "Z";
    return data;
}

void DocumentoPdf::gravar_paginas() {
    for (auto& pagina : paginas_) pagina->gravar();
}

int DocumentoPdf::contar_paginas() {
    exigir_aberto(doc_);
    gravar_paginas();
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    int n = 0;
    protegido(c, [&] { n = pdf_count_pages(c, d); });
    return n;
}

// Measures the page as displayed, with its rotation applied: a 200 x 100 page with Rotate 90 gives
// 100 x 200. `caixa_corte` and `caixa_midia` return the stored boxes unrotated.
std::pair<double, double> DocumentoPdf::tamanho_pagina(int indice) {
    exigir_aberto(doc_);
    gravar_paginas();
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    fz_rect caixa{};
    protegido(c, [&] {
        fz_page* pagina = fz_load_page(c, &d->super, indice);
        fz_try(c) { caixa = fz_bound_page(c, pagina); }
        fz_always(c) { fz_drop_page(c, pagina); }
        fz_catch(c) { fz_rethrow(c); }
    });
    return {caixa.x1 - caixa.x0, caixa.y1 - caixa.y0};
}

namespace {

// Both boxes are looked up through the parent nodes too, as a file may state MediaBox once for
// many pages. A page without a TrimBox falls back to its MediaBox. The result is x0, y0, x1, y1
// and not a width and height.
std::array<double, 4> caixa_da_pagina(fz_context* c, pdf_document* d, int indice, bool corte) {
    fz_rect caixa{};
    protegido(c, [&] {
        pdf_obj* pagina = pdf_lookup_page_obj(c, d, indice);
        pdf_obj* obj = corte ? pdf_dict_get_inheritable(c, pagina, PDF_NAME(TrimBox)) : nullptr;
        if (!obj) obj = pdf_dict_get_inheritable(c, pagina, PDF_NAME(MediaBox));
        caixa = pdf_to_rect(c, obj);
    });
    return {caixa.x0, caixa.y0, caixa.x1, caixa.y1};
}

}  // namespace

std::array<double, 4> DocumentoPdf::caixa_corte(int indice) {
    exigir_aberto(doc_);
    return caixa_da_pagina(ctx_->get(), doc_, indice, true);
}

std::array<double, 4> DocumentoPdf::caixa_midia(int indice) {
    exigir_aberto(doc_);
    return caixa_da_pagina(ctx_->get(), doc_, indice, false);
}

// Reads the dictionary without decoding the image; a missing key gives 0.
std::pair<int, int> DocumentoPdf::tamanho_da_imagem(const Obj& imagem) const {
    fz_context* c = ctx_->get();
    pdf_obj* obj = imagem.get();
    int w = 0, h = 0;
    protegido(c, [&] {
        w = pdf_dict_get_int(c, obj, PDF_NAME(Width));
        h = pdf_dict_get_int(c, obj, PDF_NAME(Height));
    });
    return {w, h};
}

Imagem DocumentoPdf::rasterizar(int indice, double escala) {
    exigir_aberto(doc_);
    gravar_paginas();
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    const fz_matrix m = fz_scale(static_cast<float>(escala), static_cast<float>(escala));
    fz_pixmap* pix = nullptr;
    protegido(c, [&] {
        pix = fz_new_pixmap_from_page_number(c, &d->super, indice, m, fz_device_rgb(c), 0);
    });
    // Frees the pixmap on every way out, including an exception from allocating the Imagem below.
    struct Soltar {
        fz_context* c;
        fz_pixmap* p;
        ~Soltar() { fz_drop_pixmap(c, p); }
    } soltar{c, pix};

    const int w = fz_pixmap_width(c, pix);
    const int h = fz_pixmap_height(c, pix);
    const int passo = fz_pixmap_stride(c, pix);
    const unsigned char* amostras = fz_pixmap_samples(c, pix);
    Imagem saida(w, h, Canais::RGB);
    // Rows are copied one at a time because the two strides may differ; each carries w * 3 bytes,
    // so 300 for a width of 100.
    for (int y = 0; y < h; ++y)
        std::memcpy(saida.linha(y), amostras + static_cast<std::size_t>(y) * passo,
                    static_cast<std::size_t>(w) * 3);
    return saida;
}

}  // namespace orvela::pdf
