/*
 * Builds one PDF page: its drawing operators, the resources they name and its form fields.
 * Operators gather in a memory buffer and reach the document when gravar() writes them, while
 * resources and fields go into the document's objects at once. Methods that add a resource find or
 * create its category through subdicionario, and those that choose a name return it for use in the
 * operators. C++ values are prepared before each protegido body, which works on raw pointers.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace orvela::pdf {

// PDF syntax has no exponent form, so numbers are written as plain decimals with up to four
// places. 12.5 gives "12.5", and -0.00001, printed as "-0.0000", ends as "0". Infinities and NaN
// become "0".
std::string num(double valor) {
    if (!std::isfinite(valor)) valor = 0.0;
    char texto[64];
    int n = std::snprintf(texto, sizeof texto, "%.4f", valor);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative value on
    // error; the clamp keeps the indexing inside texto.
    n = std::clamp(n, 0, static_cast<int>(sizeof texto) - 1);
    // "%.4f" always writes a point: trailing zeros go, then a bare point.
    while (n > 0 && texto[n - 1] == '0') --n;
    // The point has protected a whole number's own zeros: "100.0000" was cut to "100." and now
    // loses just the point.
    if (n > 0 && texto[n - 1] == '.') --n;
    const std::string_view s(texto, static_cast<std::size_t>(n));
    if (s.empty() || s == "-0") return "0";
    return std::string(s);
}

// The document is held by pointer and not owned, so it must outlive the page and stay at the same
// address.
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

void PaginaPdf::conteudo(std::string_view operadores) {
    conteudo_.anexar(operadores);
    // The newline keeps the last token of one call from running into the first of the next.
    conteudo_.anexar("\n");
    sujo_ = true;
}

// The returned pointer is borrowed from the page's resources and must not be dropped. If creation
// fails, protegido throws, so a null is not returned.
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
    // An existing font of the same name is replaced.
    protegido(c, [&] { pdf_dict_puts(c, fontes, n, f); });
}

// Looks the dictionary up directly, since subdicionario would create an empty Font entry during a
// mere query.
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

// Each call takes a new number, so the same image passed twice gets two names for one object.
std::string PaginaPdf::usar_imagem(const Obj& imagem) {
    pdf_obj* xobjetos = subdicionario("XObject");
    const std::string nome = "Im" + std::to_string(proxima_imagem_++);
    fz_context* c = doc_->contexto()->get();
    const char* n = nome.c_str();
    pdf_obj* im = imagem.get();
    protegido(c, [&] { pdf_dict_puts(c, xobjetos, n, im); });
    return nome;
}

// Opacities are rounded to 1/10000 to form the key, so nearly equal values share one state:
// 0.33333 and 0.33334 both give 3333 and are written as 0.3333. The range is not checked here.
std::string PaginaPdf::estado_grafico(double opacidade_preenchimento, double opacidade_traco) {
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
    // Remembered after protegido has succeeded, so a failed creation is not found by a later call.
    estados_.emplace(chave, nome);
    return nome;
}

namespace {

// A form field's rectangle in PDF coordinates (y up) of the page's own space:
// annotations live outside the bleed's shift of the content.
fz_rect no_espaco_da_pagina(const Retangulo& caixa, double altura, double sangria) {
    // The box has y growing downward, so its y1 becomes the lower edge. With altura 800 and
    // sangria 10, a box from (50, 100) to (150, 120) becomes 60 690 160 710.
    return fz_make_rect(
        static_cast<float>(caixa.x0 + sangria), static_cast<float>(altura - caixa.y1 + sangria),
        static_cast<float>(caixa.x1 + sangria), static_cast<float>(altura - caixa.y0 + sangria));
}

// A field's widget placed at `retangulo` on the page: added to the document (into
// `ref`, which the caller drops on every path), to the form's fields and to the
// page's annotations. Raises MuPDF's errors (call it inside fz_try).
void colocar_widget(fz_context* c, pdf_document* d, pdf_obj* campos, pdf_obj* pagina,
                    pdf_obj* widget, fz_rect retangulo, pdf_obj*& ref) {
    pdf_dict_put_rect(c, widget, PDF_NAME(Rect), retangulo);
    pdf_dict_put(c, widget, PDF_NAME(P), pagina);
    // One dictionary serves as both field and widget. Making it an indirect object first lets the
    // two arrays refer to the same one.
    ref = pdf_add_object(c, d, widget);
    pdf_array_push(c, campos, ref);
    pdf_obj* anotacoes = pdf_dict_get(c, pagina, PDF_NAME(Annots));
    if (!anotacoes) anotacoes = pdf_dict_put_array(c, pagina, PDF_NAME(Annots), 4);
    pdf_array_push(c, anotacoes, ref);
}

}  // namespace

// Both looks are given as ready content streams, and a reader switches between them by state name.
// The field starts unchecked.
void PaginaPdf::caixa_de_marcar(const CaixaDeMarcar& caixa) {
    DocumentoPdf& doc = *doc_;
    pdf_obj* campos = doc.campos_do_formulario();
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    pdf_obj* pagina = objeto_.get();
    const fz_rect r = no_espaco_da_pagina(caixa.caixa, altura_, sangria_);
    const float x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    // The appearances have their own origin at the lower left corner, so their box is the field's
    // size without its position.
    const fz_rect limites{0, 0, x1 - x0, y1 - y0};
    Buffer marcada(doc.contexto(), reinterpret_cast<const std::uint8_t*>(caixa.marcada.data()),
                   caixa.marcada.size());
    Buffer desmarcada(doc.contexto(),
                      reinterpret_cast<const std::uint8_t*>(caixa.desmarcada.data()),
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
        fz_var(recursos);
        fz_var(campo);
        fz_var(ref);
        fz_try(c) {
            recursos = pdf_new_dict(c, d, 1);
            pdf_obj* ap = pdf_new_dict(c, d, 2);
            campo = pdf_new_dict(c, d, 12);
            pdf_dict_put_drop(c, campo, PDF_NAME(AP), ap);
            pdf_obj* normal = pdf_dict_put_dict(c, ap, PDF_NAME(N), 2);
            // The key is the name of the checked state. It must differ from "Off", or the next
            // entry would overwrite it.
            pdf_dict_puts_drop(c, normal, estado,
                               pdf_new_xobject(c, d, limites, fz_identity, recursos, bm));
            pdf_dict_put_drop(c, normal, PDF_NAME(Off),
                              pdf_new_xobject(c, d, limites, fz_identity, recursos, bd));
            pdf_dict_put(c, campo, PDF_NAME(Type), PDF_NAME(Annot));
            pdf_dict_put(c, campo, PDF_NAME(Subtype), PDF_NAME(Widget));
            pdf_dict_put(c, campo, PDF_NAME(FT), PDF_NAME(Btn));
            pdf_dict_put_text_string(c, campo, PDF_NAME(T), nome);
            pdf_dict_put_text_string(c, campo, PDF_NAME(TU), dica);
            // V is the field's value and AS picks the appearance drawn; they have to name the same
            // state.
            pdf_dict_put(c, campo, PDF_NAME(V), PDF_NAME(Off));
            pdf_dict_put(c, campo, PDF_NAME(AS), PDF_NAME(Off));
            pdf_dict_put_int(c, campo, PDF_NAME(F), 4);  // printed, like the code beside it
            colocar_widget(c, d, campos, pagina, campo, fz_make_rect(x0, y0, x1, y1), ref);
        }
        fz_always(c) {
            pdf_drop_obj(c, recursos);
            pdf_drop_obj(c, campo);
            pdf_drop_obj(c, ref);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

void PaginaPdf::campo_de_texto(const CampoDeTexto& campo) {
    DocumentoPdf& doc = *doc_;
    pdf_obj* campos = doc.campos_do_formulario();
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    pdf_obj* pagina = objeto_.get();
    const fz_rect r = no_espaco_da_pagina(campo.caixa, altura_, sangria_);
    const float x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    // The empty field's look until a reader draws the text: a thin grey frame.
    const std::string vazio = campo.oculto ? std::string()
                                           : "q 0.6 G 0.75 w 0.375 0.375 " + num(x1 - x0 - 0.75) +
                                                 " " + num(y1 - y0 - 0.75) + " re S Q";
    Buffer aparencia(doc.contexto(), reinterpret_cast<const std::uint8_t*>(vazio.data()),
                     vazio.size());
    fz_buffer* ba = nativo(aparencia.get());
    const fz_rect limites{0, 0, x1 - x0, y1 - y0};
    // Readers look up Helv in the form's default resources, so it has to be defined there. A size
    // of 10 gives "/Helv 10 Tf 0 g".
    const std::string da = "/Helv " + num(campo.tamanho) + " Tf 0 g";
    constexpr int SO_LEITURA = 1, MULTILINHA = 1 << 12;
    // A hidden multiline field gets 1 | 4096 = 4097. Zero is the default for Ff and is left out
    // below.
    const int ff = (campo.oculto ? SO_LEITURA : 0) | (campo.multilinha ? MULTILINHA : 0);
    protegido(c, [&] {
        pdf_obj* recursos = nullptr;
        pdf_obj* dicionario = nullptr;
        pdf_obj* ref = nullptr;
        fz_var(recursos);
        fz_var(dicionario);
        fz_var(ref);
        fz_try(c) {
            recursos = pdf_new_dict(c, d, 1);
            dicionario = pdf_new_dict(c, d, 12);
            pdf_obj* ap = pdf_dict_put_dict(c, dicionario, PDF_NAME(AP), 1);
            pdf_dict_put_drop(c, ap, PDF_NAME(N),
                              pdf_new_xobject(c, d, limites, fz_identity, recursos, ba));
            pdf_dict_put(c, dicionario, PDF_NAME(Type), PDF_NAME(Annot));
            pdf_dict_put(c, dicionario, PDF_NAME(Subtype), PDF_NAME(Widget));
            pdf_dict_put(c, dicionario, PDF_NAME(FT), PDF_NAME(Tx));
            pdf_dict_put_text_string(c, dicionario, PDF_NAME(T), campo.nome.c_str());
            pdf_dict_put_text_string(c, dicionario, PDF_NAME(TU), campo.dica.c_str());
            pdf_dict_put_text_string(c, dicionario, PDF_NAME(V), campo.valor.c_str());
            pdf_dict_put_text_string(c, dicionario, PDF_NAME(DA), da.c_str());
            if (ff) pdf_dict_put_int(c, dicionario, PDF_NAME(Ff), ff);
            // Annotation flags: 2 hides the field, 4 lets it print.
            pdf_dict_put_int(c, dicionario, PDF_NAME(F), campo.oculto ? 2 : 4);
            colocar_widget(c, d, campos, pagina, dicionario, fz_make_rect(x0, y0, x1, y1), ref);
        }
        fz_always(c) {
            pdf_drop_obj(c, recursos);
            pdf_drop_obj(c, dicionario);
            pdf_drop_obj(c, ref);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

// Replaces the whole stream with the buffer, which is not emptied. Operators added after a save
// therefore join the earlier ones, and the next call writes them all.
void PaginaPdf::gravar() {
    if (!sujo_) return;
    fz_context* c = doc_->contexto()->get();
    pdf_document* d = doc_->get();
    pdf_obj* ref = conteudo_ref_.get();
    fz_buffer* b = nativo(conteudo_.get());
    protegido(c, [&] { pdf_update_stream(c, d, ref, b, 0); });
    // Cleared after the write succeeds, so a failed one can be tried again.
    sujo_ = false;
}

}  // namespace orvela::pdf
