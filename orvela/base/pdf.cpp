/*
 * Builds, reads, saves and rasterizes PDF documents through MuPDF, whose reference-counted handles
 * sit in C++ owners that share a context. Pages collect drawing operators in a buffer and register
 * fonts, images and graphics states in their resource dictionary; the buffer reaches the document
 * when it is flushed, which saving, counting pages and rasterizing do first. Glyphs reported per
 * font pile up in the document, and saving cuts the embedded TrueType programs down to them before
 * writing. MuPDF errors jump over C++ destructors, so calls that may raise one run inside
 * protegido lambdas on plain pointers taken beforehand.
 */
#include "orvela/base/pdf.hpp"
#include "orvela/base/pdf_interno.hpp"

#include <hb-subset.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "orvela/base/arquivos.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/gestao_cor_interno.hpp"
#include "orvela/base/resumos.hpp"

namespace orvela::pdf {

namespace detalhe {

void lancar() {
    throw Erro(CodigoErro::biblioteca_falhou,
               "O MuPDF não conseguiu concluir uma operação no PDF.");
}

}  // namespace detalhe

// ---------------------------------------------------------------------------
// Context

struct Contexto::Travas {
    std::mutex mutexes[FZ_LOCK_MAX];
    fz_locks_context estrutura{};

    // MuPDF calls these from its C frames, where no exception may pass: a lock
    // that fails (std::system_error, only on a broken mutex) ends the program
    // through noexcept instead of unwinding into C.
    Travas() {
        // MuPDF hands this address back to both callbacks, so the object must stay where it was
        // built; it lives behind a shared_ptr, and its mutexes make it impossible to copy or move.
        estrutura.user = this;
        estrutura.lock = [](void* user, int lock) noexcept {
            static_cast<Travas*>(user)->mutexes[lock].lock();
        };
        estrutura.unlock = [](void* user, int lock) noexcept {
            static_cast<Travas*>(user)->mutexes[lock].unlock();
        };
    }
};

// Contexts are born inside a shared_ptr because clonar calls shared_from_this. The locks must
// exist before fz_new_context, which receives the pointer to their structure. If creation fails,
// ctx_ is null and the destructor drops nothing.
std::shared_ptr<Contexto> Contexto::criar() {
    auto contexto = std::shared_ptr<Contexto>(new Contexto());
    contexto->travas_ = std::make_shared<Travas>();
    contexto->ctx_ = fz_new_context(nullptr, &contexto->travas_->estrutura, FZ_STORE_DEFAULT);
    if (!contexto->ctx_)
        throw Erro(CodigoErro::biblioteca_falhou, "O MuPDF não pôde ser iniciado.");
    // MuPDF speaks to developers; its diagnoses never reach stderr or the user.
    fz_set_error_callback(contexto->ctx_, [](void*, const char*) {}, nullptr);
    fz_set_warning_callback(contexto->ctx_, [](void*, const char*) {}, nullptr);
    return contexto;
}

// MuPDF allows one thread at a time per context, so another thread works on a clone, which shares
// the store and must therefore use the same locks. A clone of a clone points at the first context,
// not at its parent, so raiz_ does not grow into a chain.
std::shared_ptr<Contexto> Contexto::clonar() const {
    auto clone = std::shared_ptr<Contexto>(new Contexto());
    clone->travas_ = travas_;
    clone->raiz_ = raiz_ ? raiz_ : shared_from_this();
    clone->ctx_ = fz_clone_context(ctx_);
    if (!clone->ctx_) throw Erro(CodigoErro::biblioteca_falhou, "O MuPDF não pôde ser iniciado.");
    return clone;
}

// The body runs before the members are destroyed, so the locks and the root are still there while
// MuPDF drops the context and takes locks to do it.
Contexto::~Contexto() {
    if (ctx_) fz_drop_context(ctx_);
}

// ---------------------------------------------------------------------------
// Buffer

Buffer::Buffer(ContextoPtr ctx, std::size_t capacidade) : ctx_(std::move(ctx)) {
    fz_context* c = ctx_->get();
    fz_buffer* novo = nullptr;
    protegido(c, [&] { novo = fz_new_buffer(c, capacidade); });
    buf_ = opaco(novo);
}

Buffer::Buffer(ContextoPtr ctx, const std::uint8_t* dados, std::size_t tamanho)
    : ctx_(std::move(ctx)) {
    fz_context* c = ctx_->get();
    fz_buffer* novo = nullptr;
    protegido(c, [&] { novo = fz_new_buffer_from_copied_data(c, dados, tamanho); });
    buf_ = opaco(novo);
}

Buffer::~Buffer() {
    if (buf_) fz_drop_buffer(ctx_->get(), nativo(buf_));
}

Buffer::Buffer(Buffer&& outro) noexcept : ctx_(std::move(outro.ctx_)), buf_(outro.buf_) {
    outro.buf_ = nullptr;
}

Buffer& Buffer::operator=(Buffer&& outro) noexcept {
    if (this != &outro) {
        // The old buffer is dropped through the context it was made with, so this must come before
        // ctx_ is replaced. The source ends with no context and no buffer, fit only to be
        // destroyed or assigned to.
        if (buf_) fz_drop_buffer(ctx_->get(), nativo(buf_));
        ctx_ = std::move(outro.ctx_);
        buf_ = outro.buf_;
        outro.buf_ = nullptr;
    }
    return *this;
}

void Buffer::anexar(std::string_view texto) {
    fz_context* c = ctx_->get();
    fz_buffer* b = nativo(buf_);
    const char* dados = texto.data();
    std::size_t n = texto.size();
    protegido(c, [&] { fz_append_data(c, b, dados, n); });
}

// The view points into the buffer's own storage: anexar may move that storage when it grows, so a
// view must not be kept across an append.
std::string_view Buffer::ver() const {
    unsigned char* dados = nullptr;
    std::size_t n = fz_buffer_storage(ctx_->get(), nativo(buf_), &dados);
    return {reinterpret_cast<const char*>(dados), n};
}

std::size_t Buffer::tamanho() const { return ver().size(); }

// ---------------------------------------------------------------------------
// Obj

Obj::~Obj() {
    if (obj_) pdf_drop_obj(ctx_->get(), obj_);
}

Obj::Obj(const Obj& outro) : ctx_(outro.ctx_), obj_(outro.obj_) {
    if (obj_) pdf_keep_obj(ctx_->get(), obj_);
}

Obj& Obj::operator=(const Obj& outro) {
    if (this != &outro) {
        Obj copia(outro);
        *this = std::move(copia);
    }
    return *this;
}

Obj::Obj(Obj&& outro) noexcept : ctx_(std::move(outro.ctx_)), obj_(outro.obj_) {
    outro.obj_ = nullptr;
}

Obj& Obj::operator=(Obj&& outro) noexcept {
    if (this != &outro) {
        if (obj_) pdf_drop_obj(ctx_->get(), obj_);
        ctx_ = std::move(outro.ctx_);
        obj_ = outro.obj_;
        outro.obj_ = nullptr;
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Fonte

Fonte Fonte::de_arquivo(ContextoPtr ctx, const std::filesystem::path& caminho) {
    // The plain context pointer is read before ctx is moved into the result, and texto has to
    // outlive the lambda because p points into its characters. The arguments ask for the font's
    // own name and the first face of a collection.
    fz_context* c = ctx->get();
    const std::string texto = caminho.string();
    const char* p = texto.c_str();
    fz_font* f = nullptr;
    protegido(c, [&] { f = fz_new_font_from_file(c, nullptr, p, 0, 0); });
    return Fonte(std::move(ctx), f);
}

Fonte Fonte::base14(ContextoPtr ctx, const std::string& nome) {
    fz_context* c = ctx->get();
    const char* n = nome.c_str();
    fz_font* f = nullptr;
    protegido(c, [&] { f = fz_new_base14_font(c, n); });
    return Fonte(std::move(ctx), f);
}

Fonte::~Fonte() {
    if (font_) fz_drop_font(ctx_->get(), font_);
}

Fonte::Fonte(const Fonte& outra) : ctx_(outra.ctx_), font_(outra.font_) {
    if (font_) fz_keep_font(ctx_->get(), font_);
}

Fonte& Fonte::operator=(const Fonte& outra) {
    if (this != &outra) {
        Fonte copia(outra);
        *this = std::move(copia);
    }
    return *this;
}

Fonte::Fonte(Fonte&& outra) noexcept : ctx_(std::move(outra.ctx_)), font_(outra.font_) {
    outra.font_ = nullptr;
}

Fonte& Fonte::operator=(Fonte&& outra) noexcept {
    if (this != &outra) {
        if (font_) fz_drop_font(ctx_->get(), font_);
        ctx_ = std::move(outra.ctx_);
        font_ = outra.font_;
        outra.font_ = nullptr;
    }
    return *this;
}

// Gives glyph 0, the font's .notdef, when the font has no glyph for the character; no error is
// raised for that, so callers have to test for 0.
int Fonte::glifo(char32_t codigo) const {
    fz_context* c = ctx_->get();
    fz_font* f = font_;
    int g = 0;
    protegido(c, [&] { g = fz_encode_character(c, f, static_cast<int>(codigo)); });
    return g;
}

// The advance is horizontal and in units of the font size: 0.5 means 6 points at a size of 12.
// reduzir_fontes uses the same measure times 1000 for the PDF widths.
double Fonte::avanco(int glifo) const {
    fz_context* c = ctx_->get();
    fz_font* f = font_;
    float a = 0;
    protegido(c, [&] { a = fz_advance_glyph(c, f, glifo, 0); });
    return a;
}

// ---------------------------------------------------------------------------

std::string num(double valor) {
    // PDF numbers have no exponent, infinity or NaN, hence fixed notation and 0 for a value that
    // is not finite. For 12.5 the text goes from "12.5000" to "12.5", and for 10 from "10.0000" to
    // "10." and then "10".
    if (!std::isfinite(valor)) valor = 0.0;
    char texto[64];
    int n = std::snprintf(texto, sizeof texto, "%.4f", valor);
    n = std::clamp(n, 0, static_cast<int>(sizeof texto) - 1);
    // "%.4f" always writes a point: trailing zeros go, then a bare point.
    while (n > 0 && texto[n - 1] == '0') --n;
    if (n > 0 && texto[n - 1] == '.') --n;
    const std::string_view s(texto, static_cast<std::size_t>(n));
    // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0", which is
    // written as plain 0.
    if (s.empty() || s == "-0") return "0";
    return std::string(s);
}

// ---------------------------------------------------------------------------
// PaginaPdf

PaginaPdf::PaginaPdf(DocumentoPdf& doc, int indice, double largura, double altura, double sangria,
                     Obj objeto, Obj recursos, Obj conteudo_ref)
    : doc_(&doc),
      indice_(indice),
      largura_(largura),
      altura_(altura),
      sangria_(sangria),
      objeto_(std::move(objeto)),
      recursos_(std::move(recursos)),
      conteudo_ref_(std::move(conteudo_ref)),
      conteudo_(doc.contexto(), 1024) {}

// The added newline separates this call's operators from the next ones: "Q" followed by "q" would
// otherwise read as the single unknown operator "Qq". The text stays in the buffer, marked by
// sujo_, until gravar.
void PaginaPdf::conteudo(std::string_view operadores) {
    conteudo_.anexar(operadores);
    conteudo_.anexar("\n");
    sujo_ = true;
}

// Finds or makes one category of the page's resources, such as Font or XObject. The pointer
// returned is borrowed from the resource dictionary, so callers must not drop it and may use it as
// long as the page's resources live.
pdf_obj* PaginaPdf::subdicionario(const char* nome) {
    fz_context* c = doc_->contexto()->get();
    pdf_obj* recursos = recursos_.get();
    pdf_obj* sub = nullptr;
    protegido(c, [&] {
        sub = pdf_dict_gets(c, recursos, nome);
        if (!sub) {
            pdf_obj* chave = pdf_new_name(c, nome);
            fz_try(c) { sub = pdf_dict_put_dict(c, recursos, chave, 4); }
            fz_always(c) { pdf_drop_obj(c, chave); }
            fz_catch(c) { fz_rethrow(c); }
        }
    });
    return sub;
}

void PaginaPdf::definir_fonte(const std::string& nome, const Obj& fonte) {
    pdf_obj* fontes = subdicionario("Font");
    fz_context* c = doc_->contexto()->get();
    const char* n = nome.c_str();
    pdf_obj* f = fonte.get();
    protegido(c, [&] { pdf_dict_puts(c, fontes, n, f); });
}

bool PaginaPdf::tem_fonte(const std::string& nome) const {
    fz_context* c = doc_->contexto()->get();
    pdf_obj* recursos = recursos_.get();
    const char* n = nome.c_str();
    bool tem = false;
    protegido(c, [&] {
        pdf_obj* fontes = pdf_dict_gets(c, recursos, "Font");
        tem = fontes && pdf_dict_gets(c, fontes, n) != nullptr;
    });
    return tem;
}

std::string PaginaPdf::usar_imagem(const Obj& imagem) {
    pdf_obj* xobjetos = subdicionario("XObject");
    const std::string nome = "Im" + std::to_string(proxima_imagem_++);
    fz_context* c = doc_->contexto()->get();
    const char* n = nome.c_str();
    pdf_obj* im = imagem.get();
    protegido(c, [&] { pdf_dict_puts(c, xobjetos, n, im); });
    return nome;
}

std::string PaginaPdf::estado_grafico(double opacidade_preenchimento, double opacidade_traco) {
    // Opacities are keyed in steps of 1/10000, so near-equal values share a state: 0.33333 and
    // 0.33334 both give 3333. The state is then written from the key, as 0.3333, and not from the
    // argument, which keeps the cached name and its dictionary in agreement.
    const auto chave = std::make_pair(std::lround(opacidade_preenchimento * 10000),
                                      std::lround(opacidade_traco * 10000));
    if (auto achado = estados_.find(chave); achado != estados_.end()) return achado->second;

    pdf_obj* estados = subdicionario("ExtGState");
    const std::string nome = "GS" + std::to_string(proximo_estado_++);
    fz_context* c = doc_->contexto()->get();
    pdf_document* d = doc_->get();
    const char* n = nome.c_str();
    const double ca = chave.first / 10000.0;
    const double CA = chave.second / 10000.0;
    protegido(c, [&] {
        pdf_obj* gs = pdf_new_dict(c, d, 3);
        fz_try(c) {
            pdf_dict_put(c, gs, PDF_NAME(Type), PDF_NAME(ExtGState));
            pdf_dict_put_real(c, gs, PDF_NAME(ca), ca);
            pdf_dict_put_real(c, gs, PDF_NAME(CA), CA);
            pdf_dict_puts_drop(c, estados, n, pdf_add_object(c, d, gs));
        }
        fz_always(c) { pdf_drop_obj(c, gs); }
        fz_catch(c) { fz_rethrow(c); }
    });
    estados_.emplace(chave, nome);
    return nome;
}

void PaginaPdf::caixa_de_marcar(const CaixaDeMarcar& caixa) {
    DocumentoPdf& doc = *doc_;
    pdf_obj* campos = doc.campos_do_formulario();
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    pdf_obj* pagina = objeto_.get();
    // Annotations live in the page's own space, outside the bleed's shift of the content.
    const float x0 = static_cast<float>(caixa.caixa.x0 + sangria_);
    const float x1 = static_cast<float>(caixa.caixa.x1 + sangria_);
    // PDF space has y growing upward, so the box's lower edge y1 gives the smaller coordinate and
    // the two edges change places. Both then shift by the bleed like the x values.
    const float y0 = static_cast<float>(y_pdf(caixa.caixa.y1) + sangria_);
    const float y1 = static_cast<float>(y_pdf(caixa.caixa.y0) + sangria_);
    const fz_rect limites{0, 0, x1 - x0, y1 - y0};
    Buffer marcada(doc.contexto(), reinterpret_cast<const std::uint8_t*>(caixa.marcada.data()),
                   caixa.marcada.size());
    Buffer desmarcada(doc.contexto(), reinterpret_cast<const std::uint8_t*>(caixa.desmarcada.data()),
                      caixa.desmarcada.size());
    fz_buffer* bm = nativo(marcada.get());
    fz_buffer* bd = nativo(desmarcada.get());
    const char* nome = caixa.nome.c_str();
    const char* dica = caixa.dica.c_str();
    const char* estado = caixa.estado.c_str();
    protegido(c, [&] {
        pdf_obj* recursos = nullptr;
        pdf_obj* campo = nullptr;
        pdf_obj* ref = nullptr;
        // A jump out of fz_try may leave changed locals with stale values; fz_var makes sure the
        // cleanup sees the pointers as last assigned.
        fz_var(recursos);
        fz_var(campo);
        fz_var(ref);
        fz_try(c) {
            recursos = pdf_new_dict(c, d, 1);
            pdf_obj* ap = pdf_new_dict(c, d, 2);
            campo = pdf_new_dict(c, d, 12);
            pdf_dict_put_drop(c, campo, PDF_NAME(AP), ap);
            pdf_obj* normal = pdf_dict_put_dict(c, ap, PDF_NAME(N), 2);
            // The key under N is the name of the checked state: a viewer ticks the box by setting
            // V and AS to that name, and then draws the stream stored under it. Off is the
            // standard name for the unchecked one.
            pdf_dict_puts_drop(c, normal, estado, pdf_new_xobject(c, d, limites, fz_identity, recursos, bm));
            pdf_dict_put_drop(c, normal, PDF_NAME(Off), pdf_new_xobject(c, d, limites, fz_identity, recursos, bd));
            pdf_dict_put(c, campo, PDF_NAME(Type), PDF_NAME(Annot));
            pdf_dict_put(c, campo, PDF_NAME(Subtype), PDF_NAME(Widget));
            pdf_dict_put(c, campo, PDF_NAME(FT), PDF_NAME(Btn));
            pdf_dict_put_text_string(c, campo, PDF_NAME(T), nome);
            pdf_dict_put_text_string(c, campo, PDF_NAME(TU), dica);
            pdf_dict_put(c, campo, PDF_NAME(V), PDF_NAME(Off));
            pdf_dict_put(c, campo, PDF_NAME(AS), PDF_NAME(Off));
            pdf_dict_put_int(c, campo, PDF_NAME(F), 4);  // printed, like the code beside it
            pdf_dict_put_rect(c, campo, PDF_NAME(Rect), fz_make_rect(x0, y0, x1, y1));
            pdf_dict_put(c, campo, PDF_NAME(P), pagina);
            ref = pdf_add_object(c, d, campo);
            // One dictionary serves as field and as annotation, so its reference goes to two
            // lists: the form's Fields makes it part of the form, and the page's Annots makes it
            // show on the page.
            pdf_array_push(c, campos, ref);
            pdf_obj* anotacoes = pdf_dict_get(c, pagina, PDF_NAME(Annots));
            if (!anotacoes) anotacoes = pdf_dict_put_array(c, pagina, PDF_NAME(Annots), 4);
            pdf_array_push(c, anotacoes, ref);
        }
        fz_always(c) {
            pdf_drop_obj(c, recursos);
            pdf_drop_obj(c, campo);
            pdf_drop_obj(c, ref);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

// The whole accumulated text replaces the stream each time, so flushing twice does not duplicate
// operators. The flag is cleared last: if MuPDF fails, the page stays marked and the next flush
// tries again.
void PaginaPdf::gravar() {
    if (!sujo_) return;
    fz_context* c = doc_->contexto()->get();
    pdf_document* d = doc_->get();
    pdf_obj* ref = conteudo_ref_.get();
    fz_buffer* b = nativo(conteudo_.get());
    protegido(c, [&] { pdf_update_stream(c, d, ref, b, 0); });
    sujo_ = false;
}

// ---------------------------------------------------------------------------
// DocumentoPdf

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
        throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível abrir o PDF " + texto + ".");
    }
    return DocumentoPdf(std::move(ctx), d);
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
                // The data is copied, so the caller's memory may go away while the document is
                // open. The document holds the stream and the stream holds the buffer, so both of
                // our references are dropped on either path.
                buffer = fz_new_buffer_from_copied_data(c, dados, tamanho);
                fluxo = fz_open_buffer(c, buffer);
                d = pdf_open_document_with_stream(c, fluxo);
            }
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

// The pages live behind unique_ptr and keep their address, so references handed out by nova_pagina
// survive the move. Each page points back at its document, however, and must be redirected to the
// new one. The source is left with doc_ null, so its destructor closes no document.
DocumentoPdf::DocumentoPdf(DocumentoPdf&& outro) noexcept
    : ctx_(std::move(outro.ctx_)),
      doc_(outro.doc_),
      paginas_(std::move(outro.paginas_)),
      fontes_cid_(std::move(outro.fontes_cid_)),
      fontes_simples_(std::move(outro.fontes_simples_)),
      glifos_usados_(std::move(outro.glifos_usados_)),
      campos_(std::move(outro.campos_)) {
    outro.doc_ = nullptr;
    for (auto& p : paginas_) p->doc_ = this;
}

DocumentoPdf& DocumentoPdf::operator=(DocumentoPdf&& outro) noexcept {
    if (this != &outro) {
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

// May be called again without harm, since everything released is also emptied. Page references
// given out earlier become invalid here, and methods that begin with exigir_aberto refuse to work
// from then on.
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

static void exigir_aberto(pdf_document* doc) {
    if (!doc) throw ErroContrato("documento PDF já fechado");
}

PaginaPdf& DocumentoPdf::nova_pagina(double largura, double altura, double sangria) {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // becomes 0 along with negative values.
    if (!(sangria > 0.0)) sangria = 0.0;
    const auto s = static_cast<float>(sangria);
    // With a bleed of 10, a page of 200 by 100 gets the sheet 0 0 220 120 and the trimmed area 10
    // 10 210 110: the bleed is added on every side and the trim keeps the size asked for.
    const fz_rect caixa{0, 0, static_cast<float>(largura) + 2 * s, static_cast<float>(altura) + 2 * s};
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
        // On error the three objects are released here; on success they are kept and pass to the
        // Obj values below, which own them from then on.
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
    // The index counts the pages made through this object, while pdf_insert_page with -1 appends
    // at the end of the document; in an opened PDF that already had pages the two positions
    // differ.
    const int indice = static_cast<int>(paginas_.size());
    paginas_.push_back(std::unique_ptr<PaginaPdf>(new PaginaPdf(
        *this, indice, largura, altura, sangria, std::move(pagina_obj), std::move(recursos_obj),
        std::move(conteudo_obj))));
    // This shift is the first operator of the page, so everything drawn later counts from the trim
    // corner: with a bleed of 10, a point at 0 0 lands at 10 10 on the sheet.
    if (sangria > 0.0) paginas_.back()->conteudo("1 0 0 1 " + num(sangria) + " " + num(sangria) + " cm");
    return *paginas_.back();
}

void DocumentoPdf::intencao_saida_srgb() {
    exigir_aberto(doc_);
    const Bytes& icc = orvela::detalhe::perfil_srgb();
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
            pdf_dict_put_int(c, perfil_dic, PDF_NAME(N), 3);
            perfil = pdf_add_stream(c, d, b, perfil_dic, 0);
            intencoes = pdf_new_array(c, d, 2);
            // The same profile for the archival and the print-exchange readers.
            for (const char* tipo : {"GTS_PDFA1", "GTS_PDFX"}) {
                pdf_obj* intencao = pdf_array_push_dict(c, intencoes, 6);
                pdf_dict_put(c, intencao, PDF_NAME(Type), PDF_NAME(OutputIntent));
                pdf_dict_put_drop(c, intencao, PDF_NAME(S), pdf_new_name(c, tipo));
                pdf_dict_put_text_string(c, intencao, PDF_NAME(OutputConditionIdentifier), "sRGB IEC61966-2.1");
                pdf_dict_puts_drop(c, intencao, "RegistryName", pdf_new_text_string(c, "http://www.color.org"));
                pdf_dict_put_text_string(c, intencao, PDF_NAME(Info), "sRGB IEC61966-2.1");
                pdf_dict_put(c, intencao, PDF_NAME(DestOutputProfile), perfil);
            }
            pdf_dict_put(c, pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root)), PDF_NAME(OutputIntents), intencoes);
        }
        fz_always(c) {
            pdf_drop_obj(c, perfil_dic);
            pdf_drop_obj(c, perfil);
            pdf_drop_obj(c, intencoes);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

pdf_obj* DocumentoPdf::campos_do_formulario() {
    exigir_aberto(doc_);
    // The form is made once per open document; later calls get the cached list, so that the check
    // boxes of different pages land in one Fields array.
    if (campos_) return campos_.get();
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    pdf_obj* campos = nullptr;
    protegido(c, [&] {
        pdf_obj* raiz = pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root));
        pdf_obj* formulario = pdf_add_new_dict(c, d, 3);
        fz_try(c) {
            campos = pdf_dict_put_array(c, formulario, PDF_NAME(Fields), 16);
            // pdf_dict_put_array returns a borrowed pointer, while the Obj made below releases a
            // reference when it goes: the extra one taken here keeps that balanced.
            pdf_keep_obj(c, campos);
            // Every field carries its appearances: readers draw those and make none.
            pdf_dict_puts(c, formulario, "NeedAppearances", PDF_FALSE);
            pdf_dict_put(c, raiz, PDF_NAME(AcroForm), formulario);
        }
        fz_always(c) { pdf_drop_obj(c, formulario); }
        fz_catch(c) { fz_rethrow(c); }
    });
    campos_ = Obj(ctx_, campos);
    return campos;
}

namespace {

// The form's walk: every object once, never deeper or longer than a real form.
constexpr int PROFUNDIDADE_MAXIMA_FORMULARIO = 32;
constexpr std::size_t NOS_MAXIMOS_FORMULARIO = 200000;

// Each read is a MuPDF call of its own under `protegido`, so that an error in a
// broken file (an object that does not resolve) never jumps over the walk's own
// C++ values; the pointers are borrowed from the open document.
struct PercursoFormulario {
    fz_context* c;
    // Object numbers already walked. In a broken file a kid may list its own parent, and this set
    // stops the loop.
    std::set<int> vistos;
    std::size_t nos = 0;
    std::vector<CampoMarcavel> campos;

    pdf_obj* chave(pdf_obj* dicionario, pdf_obj* nome) {
        pdf_obj* r = nullptr;
        protegido(c, [&] { r = pdf_is_dict(c, dicionario) ? pdf_dict_get(c, dicionario, nome) : nullptr; });
        return r;
    }
    pdf_obj* caminho(pdf_obj* dicionario, const char* trilha) {
        pdf_obj* r = nullptr;
        protegido(c, [&] { r = pdf_dict_getp(c, dicionario, trilha); });
        return r;
    }
    int tamanho(pdf_obj* lista) {
        int n = 0;
        protegido(c, [&] { n = pdf_array_len(c, lista); });
        return n;
    }
    pdf_obj* item(pdf_obj* lista, int i) {
        pdf_obj* r = nullptr;
        protegido(c, [&] { r = pdf_array_get(c, lista, i); });
        return r;
    }
    bool dicionario(pdf_obj* obj) {
        bool sim = false;
        protegido(c, [&] { sim = pdf_is_dict(c, obj); });
        return sim;
    }
    std::string nome(pdf_obj* obj) {
        const char* n = "";
        protegido(c, [&] { n = pdf_to_name(c, obj); });
        return n;
    }
    std::string texto(pdf_obj* obj) {
        const char* t = "";
        protegido(c, [&] { t = pdf_to_text_string(c, obj); });
        return t ? t : "";
    }
    int inteiro(pdf_obj* obj) {
        int v = 0;
        protegido(c, [&] { v = pdf_to_int(c, obj); });
        return v;
    }
    // Counts the node and tells whether it was walked already (or the walk is long enough).
    bool ja_visto(pdf_obj* obj) {
        // The count also bounds objects without a number of their own, which the set cannot
        // recognise; past the limit everything counts as seen, so the recursion unwinds quickly.
        if (++nos > NOS_MAXIMOS_FORMULARIO) return true;
        int numero = 0;
        protegido(c, [&] { numero = pdf_is_indirect(c, obj) ? pdf_to_num(c, obj) : 0; });
        // insert tells in its second value whether the number was new, so one call both tests and
        // records it. Direct objects have number 0 here and are not recorded.
        return numero != 0 && !vistos.insert(numero).second;
    }

    // The appearance states of a widget other than "Off".
    void estados_do_widget(pdf_obj* widget, std::vector<std::string>& estados) {
        pdf_obj* normal = caminho(widget, "AP/N");
        if (!dicionario(normal)) return;
        int n = 0;
        protegido(c, [&] { n = pdf_dict_len(c, normal); });
        for (int i = 0; i < n; ++i) {
            pdf_obj* k = nullptr;
            protegido(c, [&] { k = pdf_dict_get_key(c, normal, i); });
            const std::string estado = nome(k);
            if (!estado.empty() && estado != "Off" &&
                std::find(estados.begin(), estados.end(), estado) == estados.end())
                estados.push_back(estado);
        }
    }

    std::string estado_ligado(pdf_obj* widget) {
        const std::string estado = nome(chave(widget, PDF_NAME(AS)));
        return estado == "Off" ? std::string() : estado;
    }

    // A field node with its inherited type, flags and value. A node whose kids
    // have no names of their own is a terminal field whose kids are its widgets.
    void campo(pdf_obj* no, const std::string& prefixo, pdf_obj* tipo, pdf_obj* flags, pdf_obj* valor,
               int profundidade) {
        if (profundidade > PROFUNDIDADE_MAXIMA_FORMULARIO || !dicionario(no) || ja_visto(no)) return;
        // Type, flags and value set on a parent hold for its kids unless a kid has its own. The
        // parameters are overwritten here and passed down, so the nearest entry wins.
        if (pdf_obj* t = chave(no, PDF_NAME(FT))) tipo = t;
        if (pdf_obj* f = chave(no, PDF_NAME(Ff))) flags = f;
        if (pdf_obj* v = chave(no, PDF_NAME(V))) valor = v;
        std::string completo = prefixo;
        // Partial names join with points: a node "b" under "a" is reported as "a.b". A node
        // without T adds nothing and keeps its parent's name.
        if (pdf_obj* t = chave(no, PDF_NAME(T)))
            completo = prefixo.empty() ? texto(t) : prefixo + "." + texto(t);

        pdf_obj* filhos = chave(no, PDF_NAME(Kids));
        const int n = std::min(tamanho(filhos), static_cast<int>(NOS_MAXIMOS_FORMULARIO));
        // One kid with a name of its own makes this a branch, and all kids are then walked as
        // fields; the branch itself reports nothing.
        bool filhos_sao_campos = false;
        for (int i = 0; i < n && !filhos_sao_campos; ++i)
            filhos_sao_campos = chave(item(filhos, i), PDF_NAME(T)) != nullptr;
        if (filhos_sao_campos) {
            for (int i = 0; i < n; ++i) campo(item(filhos, i), completo, tipo, flags, valor, profundidade + 1);
            return;
        }

        // Check boxes only: radio buttons and push buttons are buttons too.
        constexpr int RADIO = 1 << 15, BOTAO = 1 << 16;
        if (nome(tipo) != "Btn" || (inteiro(flags) & (RADIO | BOTAO))) return;
        // The value starts from V, own or inherited, and is an empty text when there is none. The
        // node may be its own widget, the usual form for a single box, so its states are read
        // before those of its kids.
        CampoMarcavel lido{completo, {}, nome(valor)};
        estados_do_widget(no, lido.estados);
        // A value kept only in the widget's state, as some writers leave it.
        if (!valor) lido.valor = estado_ligado(no);
        for (int i = 0; i < n; ++i) {
            pdf_obj* widget = item(filhos, i);
            if (!dicionario(widget) || ja_visto(widget)) continue;
            estados_do_widget(widget, lido.estados);
            if (!valor && lido.valor.empty()) lido.valor = estado_ligado(widget);
        }
        campos.push_back(std::move(lido));
    }
};

}  // namespace

std::vector<CampoMarcavel> DocumentoPdf::caixas_de_marcar() {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    PercursoFormulario percurso{c, {}, 0, {}};
    pdf_obj* trailer = nullptr;
    protegido(c, [&] { trailer = pdf_trailer(c, d); });
    pdf_obj* campos = percurso.caminho(trailer, "Root/AcroForm/Fields");
    const int n = percurso.tamanho(campos);
    for (int i = 0; i < n && percurso.nos <= NOS_MAXIMOS_FORMULARIO; ++i)
        percurso.campo(percurso.item(campos, i), "", nullptr, nullptr, nullptr, 0);
    return std::move(percurso.campos);
}

Obj DocumentoPdf::fonte_cid(const Fonte& fonte) {
    exigir_aberto(doc_);
    // The key is the MuPDF font behind the Fonte, so copies of one Fonte find the same object and
    // the program is embedded once. reduzir_fontes measures glyphs through this pointer at saving
    // time, so the font has to stay alive until then.
    if (auto achado = fontes_cid_.find(fonte.get()); achado != fontes_cid_.end())
        return achado->second;
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    fz_font* f = fonte.get();
    pdf_obj* ref = nullptr;
    protegido(c, [&] { ref = pdf_add_cid_font(c, d, f); });
    Obj obj(ctx_, ref);
    fontes_cid_.emplace(fonte.get(), obj);
    return obj;
}

// A font for one-byte Latin codes. It has its own cache, as the same font may also be in use with
// two-byte glyph ids, and reduzir_fontes does not touch it.
Obj DocumentoPdf::fonte_simples(const Fonte& fonte) {
    exigir_aberto(doc_);
    if (auto achado = fontes_simples_.find(fonte.get()); achado != fontes_simples_.end())
        return achado->second;
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    fz_font* f = fonte.get();
    pdf_obj* ref = nullptr;
    protegido(c, [&] { ref = pdf_add_simple_font(c, d, f, PDF_SIMPLE_ENCODING_LATIN); });
    Obj obj(ctx_, ref);
    fontes_simples_.emplace(fonte.get(), obj);
    return obj;
}

namespace {

// The frame of a plain JPEG (8-bit, grey or YCbCr, no Adobe marker that could
// say RGB or CMYK), read from its markers alone; absent for anything else.
struct QuadroJpeg {
    int largura = 0, altura = 0, componentes = 0;
};

std::optional<QuadroJpeg> quadro_jpeg(const std::uint8_t* b, std::size_t n) {
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t p = 2;
    // Each turn looks at one segment: FF, the marker, then a two-byte length that counts itself
    // but not the marker. A segment of length 16 therefore puts the next marker 18 bytes on.
    while (p + 4 <= n) {
        if (b[p] != 0xFF) return std::nullopt;
        const std::uint8_t marcador = b[p + 1];
        if (marcador == 0xFF) { ++p; continue; }  // fill byte
        const std::size_t comprimento = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        // The segment must lie wholly inside the data before its bytes are read; a length below 2
        // could not even cover its own two bytes.
        if (comprimento < 2 || p + 2 + comprimento > n) return std::nullopt;
        if (marcador == 0xEE) return std::nullopt;  // Adobe: colour transform of its own
        // The range C0 to CF holds the frame headers, except C4, C8 and CC, which mean Huffman
        // tables, a reserved code and arithmetic conditioning.
        const bool quadro = marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 &&
                            marcador != 0xC8 && marcador != 0xCC;
        if (quadro) {
            // A length of at least 8 puts the last byte read below, p + 9, inside the segment
            // already checked. Height comes before width, high byte first: the bytes 02 58 give
            // 600.
            if (comprimento < 8 || b[p + 4] != 8) return std::nullopt;
            QuadroJpeg q;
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
                pdf_dict_put(c, dicionario, PDF_NAME(ColorSpace),
                             q->componentes == 1 ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
                pdf_dict_put_int(c, dicionario, PDF_NAME(BitsPerComponent), 8);
                pdf_dict_put(c, dicionario, PDF_NAME(Filter), PDF_NAME(DCTDecode));
                // The final 1 says the bytes are already encoded as Filter states; with 0 they
                // would be taken for plain data.
                ref = pdf_add_stream(c, d, b, dicionario, 1);
            }
            fz_always(c) { pdf_drop_obj(c, dicionario); }
            fz_catch(c) { fz_rethrow(c); }
        });
        return Obj(ctx_, ref);
    }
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
            pdf_dict_put_drop(c, trailer, PDF_NAME(Info), info);
        }
        pdf_dict_puts_drop(c, info, k, pdf_new_text_string(c, v));
    });
}

std::string DocumentoPdf::info(const std::string& chave) const {
    exigir_aberto(doc_);
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    const std::string completa = "info:" + chave;
    const char* k = completa.c_str();
    // The value is copied into this array and ends with a zero byte, so at most 1023 bytes come
    // back. A missing entry gives an empty text.
    char valor[1024];
    int n = -1;
    protegido(c, [&] { n = fz_lookup_metadata(c, &d->super, k, valor, sizeof valor); });
    return n < 0 ? std::string() : std::string(valor);
}

// ---------------------------------------------------------------------------
// Font subsets

namespace {

struct SoltarBlob {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct SoltarFace {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct SoltarEntrada {
    void operator()(hb_subset_input_t* e) const { hb_subset_input_destroy(e); }
};

// The TrueType font reduced to the given glyphs (their ids unchanged) and to the
// tables a PDF reader draws with; empty when the font cannot be subset.
std::string subconjunto_truetype(std::string_view fonte, const std::map<int, char32_t>& glifos) {
    // The blob refers to the caller's bytes without copying them, so they must stay alive until
    // the subset is made; the result is copied into a string of its own at the end.
    std::unique_ptr<hb_blob_t, SoltarBlob> blob(hb_blob_create(
        fonte.data(), static_cast<unsigned>(fonte.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    std::unique_ptr<hb_face_t, SoltarFace> face(hb_face_create(blob.get(), 0));
    std::unique_ptr<hb_subset_input_t, SoltarEntrada> entrada(hb_subset_input_create_or_fail());
    // hb_face_create gives an empty face and not null for data that is not a font, so a glyph
    // count of 0 is the sign of failure.
    if (!entrada || hb_face_get_glyph_count(face.get()) == 0) return {};
    hb_set_t* ids = hb_subset_input_glyph_set(entrada.get());
    hb_set_t* codigos = hb_subset_input_unicode_set(entrada.get());
    for (const auto& [id, codigo] : glifos) {
        hb_set_add(ids, static_cast<hb_codepoint_t>(id));
        if (codigo) hb_set_add(codigos, static_cast<hb_codepoint_t>(codigo));
    }
    // Text is already shaped into glyph ids: layout tables would only pull in
    // glyphs (ligatures, alternates) that no page draws.
    hb_set_t* descartar = hb_subset_input_set(entrada.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tabela : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                            HB_TAG('G', 'D', 'E', 'F'), HB_TAG('k', 'e', 'r', 'n'),
                            HB_TAG('m', 'o', 'r', 'x'), HB_TAG('B', 'A', 'S', 'E'),
                            HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')})
        hb_set_add(descartar, tabela);
    // Page contents already hold the glyph ids, so they must not be renumbered: glyph 500 stays
    // 500 even if ten glyphs are kept, with empty places between.
    hb_subset_input_set_flags(entrada.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
    std::unique_ptr<hb_face_t, SoltarFace> reduzida(hb_subset_or_fail(face.get(), entrada.get()));
    if (!reduzida) return {};
    std::unique_ptr<hb_blob_t, SoltarBlob> saida(hb_face_reference_blob(reduzida.get()));
    unsigned n = 0;
    const char* dados = hb_blob_get_data(saida.get(), &n);
    return n ? std::string(dados, n) : std::string();
}

// Six capitals that name one subset: equal glyph sets of a font give equal names.
std::string etiqueta_subconjunto(std::string_view nome, const std::map<int, char32_t>& glifos) {
    std::string chave(nome);
    for (const auto& [id, codigo] : glifos)
        chave += "|" + std::to_string(id) + ":" + std::to_string(static_cast<unsigned>(codigo));
    const auto resumo = sha256(chave.data(), chave.size());
    std::string etiqueta;
    // Each of the first six digest bytes becomes a letter: 30 % 26 = 4 gives E.
    for (int i = 0; i < 6; ++i) etiqueta += static_cast<char>('A' + resumo[i] % 26);
    return etiqueta;
}

void anexar_utf16(std::string& hex, char32_t c) {
    char par[8];
    if (c > 0xFFFF) {
        // Characters above FFFF take a pair of surrogates. For U+1F600 v is F600: its upper bits,
        // 3D, give D83D, and its lower ten bits, 200, give DE00, so the text gets D83DDE00.
        const char32_t v = c - 0x10000;
        std::snprintf(par, sizeof par, "%04X", static_cast<unsigned>(0xD800 + (v >> 10)));
        hex += par;
        c = 0xDC00 + (v & 0x3FF);
    }
    std::snprintf(par, sizeof par, "%04X", static_cast<unsigned>(c));
    hex += par;
}

// A ToUnicode CMap from glyph ids (two-byte codes) to the characters written.
std::string cmap_para_unicode(const std::map<int, char32_t>& glifos) {
    std::vector<std::pair<int, char32_t>> pares;
    for (const auto& [id, codigo] : glifos)
        if (codigo) pares.emplace_back(id, codigo);
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char id[8];
    // A bfchar block may hold at most 100 entries: 250 pairs are written as blocks of 100, 100 and
    // 50, each preceded by its count.
    for (std::size_t i = 0; i < pares.size(); i += 100) {
        const std::size_t fim = std::min(pares.size(), i + 100);
        cmap += std::to_string(fim - i) + " beginbfchar\n";
        for (std::size_t k = i; k < fim; ++k) {
            std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(pares[k].first) & 0xFFFF);
            std::string destino;
            anexar_utf16(destino, pares[k].second);
            cmap += std::string("<") + id + "> <" + destino + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

}  // namespace

void DocumentoPdf::usar_glifos(const Fonte& fonte,
                               const std::vector<std::pair<int, char32_t>>& glifos) {
    // Callers report here the glyphs they write, and saving keeps those in the font. emplace
    // leaves an existing id alone, so the character first reported for a glyph is the one a reader
    // copies, and repeats change nothing.
    auto& usados = glifos_usados_[fonte.get()];
    for (const auto& [id, codigo] : glifos) usados.emplace(id, codigo);
}

// Changes the embedded fonts in place: program, names, widths and ToUnicode are rewritten, while
// the references that pages hold to the font objects remain valid. It must run after the glyphs of
// the pages have been reported, since an outline left out here cannot be drawn.
void DocumentoPdf::reduzir_fontes() {
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    for (const auto& [fonte, objeto] : fontes_cid_) {
        const auto usados = glifos_usados_.find(fonte);
        if (usados == glifos_usados_.end() || usados->second.empty()) continue;
        std::map<int, char32_t> glifos = usados->second;
        glifos.emplace(0, 0);  // .notdef stays, as every font program needs it
        pdf_obj* tipo0 = objeto.get();

        // The embedded program, read back from its stream.
        pdf_obj* descendente = nullptr;
        pdf_obj* descritor = nullptr;
        pdf_obj* programa = nullptr;
        fz_buffer* original = nullptr;
        const char* nome_ps = nullptr;
        // The two-byte font points to a descendant, that to a descriptor, and that to the program
        // in FontFile2, which exists for TrueType outlines. The objects are borrowed from the
        // document; the loaded stream is our own and is dropped after the cut.
        protegido(c, [&] {
            descendente = pdf_array_get(c, pdf_dict_get(c, tipo0, PDF_NAME(DescendantFonts)), 0);
            descritor = pdf_dict_get(c, descendente, PDF_NAME(FontDescriptor));
            programa = pdf_dict_get(c, descritor, PDF_NAME(FontFile2));
            nome_ps = pdf_to_name(c, pdf_dict_get(c, descendente, PDF_NAME(BaseFont)));
            if (programa) original = pdf_load_stream(c, programa);
        });
        if (!original) continue;  // not a TrueType program: embedded whole
        std::string reduzido;
        {
            unsigned char* dados = nullptr;
            const std::size_t n = fz_buffer_storage(c, original, &dados);
            reduzido = subconjunto_truetype({reinterpret_cast<const char*>(dados), n}, glifos);
            fz_drop_buffer(c, original);
        }
        if (reduzido.empty()) continue;

        // nome_ps points into the name object that the update below replaces, so the full name is
        // composed first, as six letters, a plus sign and the old name.
        const std::string nome = etiqueta_subconjunto(nome_ps, glifos) + "+" + nome_ps;
        Buffer programa_novo(ctx_, reinterpret_cast<const std::uint8_t*>(reduzido.data()),
                             reduzido.size());
        const std::string cmap = cmap_para_unicode(glifos);
        Buffer cmap_novo(ctx_, reinterpret_cast<const std::uint8_t*>(cmap.data()), cmap.size());
        std::vector<std::pair<int, int>> larguras;
        for (const auto& [id, codigo] : glifos) {
            float avanco = 0;
            fz_font* f = fonte;
            const int g = id;
            protegido(c, [&] { avanco = fz_advance_glyph(c, f, g, 0); });
            // PDF widths are in thousandths of the font size: an advance of 0.5561 becomes 556.
            larguras.emplace_back(id, static_cast<int>(std::lround(avanco * 1000.0)));
        }
        const auto tamanho_programa = static_cast<std::int64_t>(reduzido.size());
        fz_buffer* bp = nativo(programa_novo.get());
        fz_buffer* bc = nativo(cmap_novo.get());
        const char* n = nome.c_str();
        protegido(c, [&] {
            // The new program goes into the same stream object, so the descriptor's link holds.
            // Length1 is its size before compression, and the three names have to agree for a
            // reader to match font, descendant and descriptor.
            pdf_update_stream(c, d, programa, bp, 0);
            pdf_dict_put_int(c, programa, PDF_NAME(Length1), tamanho_programa);
            pdf_dict_put_name(c, tipo0, PDF_NAME(BaseFont), n);
            pdf_dict_put_name(c, descendente, PDF_NAME(BaseFont), n);
            pdf_dict_put_name(c, descritor, PDF_NAME(FontName), n);
            // Widths of the written glyphs only, in runs of consecutive ids.
            pdf_obj* w = pdf_dict_put_array(c, descendente, PDF_NAME(W), 2);
            pdf_obj* serie = nullptr;
            // Starts at -2 so that glyph 0 opens a series; with -1 it would pass for a
            // continuation while serie is still null. Glyphs 0, 5 and 6 give [0 [w0] 5 [w5 w6]],
            // thanks to the rising order of the map.
            int anterior = -2;
            for (const auto& [id, largura] : larguras) {
                if (id != anterior + 1) {
                    pdf_array_push_int(c, w, id);
                    serie = pdf_array_push_array(c, w, 8);
                }
                pdf_array_push_int(c, serie, largura);
                anterior = id;
            }
            pdf_dict_put_drop(c, tipo0, PDF_NAME(ToUnicode), pdf_add_stream(c, d, bc, nullptr, 0));
        });
    }
}

std::string data_pdf(std::int64_t segundos_unix) {
    const std::time_t t = static_cast<std::time_t>(segundos_unix);
    std::tm local{};
    localtime_r(&t, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "D:%Y%m%d%H%M%S", &local);
    char fuso[8];
    std::strftime(fuso, sizeof fuso, "%z", &local);  // "+0100"
    std::string data = texto;
    // PDF dates write the offset with apostrophes: "+0100" becomes "+01'00'".
    if (std::strlen(fuso) == 5)
        data += std::string(1, fuso[0]) + fuso[1] + fuso[2] + "'" + fuso[3] + fuso[4] + "'";
    else
        data += "Z";
    return data;
}

void DocumentoPdf::gravar_paginas() {
    for (auto& pagina : paginas_) pagina->gravar();
}

namespace {

// An fz_output over a file descriptor that keeps the system's error number of a
// failed write, so that the caller can say what went wrong in its own words.
struct SaidaDescritor {
    int fd;
    int erro = 0;
};

void escrever_no_descritor(fz_context* ctx, void* estado, const void* dados, size_t n) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    const auto* p = static_cast<const char*>(dados);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated and is no failure.
    while (n > 0) {
        const ssize_t escritos = ::write(saida->fd, p, n);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            saida->erro = errno;
            fz_throw(ctx, FZ_ERROR_GENERIC, "write failed");
        }
        p += escritos;
        n -= static_cast<size_t>(escritos);
    }
}

void buscar_no_descritor(fz_context* ctx, void* estado, int64_t deslocamento, int origem) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    if (::lseek(saida->fd, static_cast<off_t>(deslocamento), origem) < 0) {
        saida->erro = errno;
        fz_throw(ctx, FZ_ERROR_GENERIC, "seek failed");
    }
}

int64_t posicao_no_descritor(fz_context* ctx, void* estado) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    const off_t posicao = ::lseek(saida->fd, 0, SEEK_CUR);
    if (posicao < 0) {
        saida->erro = errno;
        fz_throw(ctx, FZ_ERROR_GENERIC, "tell failed");
    }
    return posicao;
}

}  // namespace

void DocumentoPdf::salvar(const std::filesystem::path& caminho, const OpcoesSalvar& opcoes) {
    exigir_aberto(doc_);
    const auto falha = [&](int numero) {
        return Erro(
            CodigoErro::gravacao_falhou,
            "Não foi possível gravar o PDF " + caminho.string() + ": " + causa_do_erro(numero));
    };
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw falha(errno);
    try {
        salvar(fd, opcoes);
    } catch (const std::system_error& e) {
        ::close(fd);
        // The descriptor version reports a system failure as system_error, as it knows no path;
        // here it becomes the message with the path. Other exceptions pass on unchanged after the
        // file is closed.
        throw falha(e.code().value());
    } catch (...) {
        ::close(fd);
        throw;
    }
    // close may be the first to report a write error the system had deferred, for example on a
    // network disk, so its result counts as part of the save.
    if (::close(fd) != 0) throw falha(errno);
}

void DocumentoPdf::salvar(int descritor, const OpcoesSalvar& opcoes) {
    exigir_aberto(doc_);
    // The order matters: pages first put their pending operators in the document, then the fonts
    // are reduced, and the writer runs last to see both. The descriptor stays open for the caller.
    gravar_paginas();
    reduzir_fontes();
    pdf_write_options o = pdf_default_write_options;
    o.do_compress = opcoes.deflate ? 1 : 0;
    o.do_compress_images = opcoes.deflate ? 1 : 0;
    o.do_compress_fonts = opcoes.deflate ? 1 : 0;
    o.do_garbage = opcoes.lixo;
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    SaidaDescritor estado{descritor};
    try {
        protegido(c, [&] {
            fz_output* saida = fz_new_output(c, 64 * 1024, &estado, escrever_no_descritor, nullptr, nullptr);
            // fz_new_output has no parameters for these two. The writer asks for positions because
            // the cross-reference table records where each object starts, so the descriptor must
            // be one that can seek: a file, not a pipe.
            saida->seek = buscar_no_descritor;
            saida->tell = posicao_no_descritor;
            fz_try(c) {
                pdf_write_document(c, d, saida, &o);
                // Closing writes out what is left in the 64 KiB buffer and may fail like any
                // write; dropping alone would not raise that, so it is done inside the try.
                fz_close_output(c, saida);
            }
            fz_always(c) { fz_drop_output(c, saida); }
            fz_catch(c) { fz_rethrow(c); }
        });
    } catch (const Erro&) {
        // An error number noted by the callbacks means the system refused a write, seek or
        // position; without one the fault came from MuPDF itself, and the general message is used.
        if (estado.erro != 0) throw std::system_error(estado.erro, std::generic_category());
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível gravar o PDF.");
    }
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

std::array<double, 4> caixa_da_pagina(fz_context* c, pdf_document* d, int indice, bool corte) {
    fz_rect caixa{};
    protegido(c, [&] {
        pdf_obj* pagina = pdf_lookup_page_obj(c, d, indice);
        pdf_obj* obj = corte ? pdf_dict_get_inheritable(c, pagina, PDF_NAME(TrimBox)) : nullptr;
        // Without a trim box the media box answers, so caixa_corte on a page without bleed gives
        // the full sheet. The lookup climbs to the parent nodes, where a MediaBox may be kept for
        // several pages.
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
    // PDF units are 1/72 inch, so a scale of 1 is 72 pixels per inch; at 2, a page of 200 by 100
    // points gives 400 by 200 pixels.
    const fz_matrix m = fz_scale(static_cast<float>(escala), static_cast<float>(escala));
    fz_pixmap* pix = nullptr;
    protegido(c, [&] {
        pix = fz_new_pixmap_from_page_number(c, &d->super, indice, m, fz_device_rgb(c), 0);
    });
    // Frees the pixmap even when the allocation of saida throws; it is set up after the protected
    // call, so no MuPDF jump can pass over it.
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
    // Rows are copied one at a time because a MuPDF row may be longer than its pixels, and the
    // target's rows need not sit end to end. The last argument 0 above asked for no alpha, so a
    // pixel takes 3 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(saida.linha(y), amostras + static_cast<std::size_t>(y) * passo,
                    static_cast<std::size_t>(w) * 3);
    return saida;
}

}  // namespace orvela::pdf
