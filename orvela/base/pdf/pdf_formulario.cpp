// The document's form: the Fields array check boxes are written into, and the
// walk that reads the check boxes of a file back.
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace orvela::pdf {

pdf_obj* DocumentoPdf::campos_do_formulario() {
    exigir_aberto(doc_);
    if (campos_) return campos_.get();
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    pdf_obj* campos = nullptr;
    protegido(c, [&] {
        pdf_obj* raiz = pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root));
        pdf_obj* formulario = pdf_add_new_dict(c, d, 3);
        fz_try(c) {
            campos = pdf_dict_put_array(c, formulario, PDF_NAME(Fields), 16);
            pdf_keep_obj(c, campos);
            // Every field carries its appearances: readers draw those and make none.
            pdf_dict_puts(c, formulario, "NeedAppearances", PDF_FALSE);
            // Text fields are drawn by the readers from this font: a base-14
            // Helvetica every reader has.
            pdf_obj* recursos = pdf_dict_put_dict(c, formulario, PDF_NAME(DR), 1);
            pdf_obj* fontes = pdf_dict_put_dict(c, recursos, PDF_NAME(Font), 1);
            pdf_obj* helv = pdf_new_dict(c, d, 4);
            fz_try(c) {
                pdf_dict_put(c, helv, PDF_NAME(Type), PDF_NAME(Font));
                pdf_dict_put(c, helv, PDF_NAME(Subtype), PDF_NAME(Type1));
                pdf_dict_put_name(c, helv, PDF_NAME(BaseFont), "Helvetica");
                pdf_dict_put(c, helv, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
                pdf_dict_puts_drop(c, fontes, "Helv", pdf_add_object(c, d, helv));
            }
            fz_always(c) { pdf_drop_obj(c, helv); }
            fz_catch(c) { fz_rethrow(c); }
            pdf_dict_put_text_string(c, formulario, PDF_NAME(DA), "/Helv 0 Tf 0 g");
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

// Each read is a MuPDF call of its own under `protegido`, so that an error in a
// broken file (an object that does not resolve) never jumps over the walk's own
// C++ values; the pointers are borrowed from the open document.
struct PercursoFormulario {
    fz_context* c;
    pdf_document* d;
    std::set<int> vistos;
    std::size_t nos = 0;
    std::vector<CampoMarcavel> campos;
    std::vector<CampoTextoLido> textos;

    pdf_obj* chave(pdf_obj* dicionario, pdf_obj* nome) {
        pdf_obj* r = nullptr;
        protegido(c, [&] {
            r = pdf_is_dict(c, dicionario) ? pdf_dict_get(c, dicionario, nome) : nullptr;
        });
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
    // Counts the node and tells whether it was walked already. Past the bound the
    // walk stops: never a form read in part.
    bool ja_visto(pdf_obj* obj) {
        if (++nos > NOS_MAXIMOS_FORMULARIO) throw FormularioGrandeDemais();
        int numero = 0;
        protegido(c, [&] { numero = pdf_is_indirect(c, obj) ? pdf_to_num(c, obj) : 0; });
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

    // A value as a name, or as the text some writers store there ("/Favorita",
    // "Favorita"), without the name's slash.
    std::string nome_ou_texto(pdf_obj* obj) {
        bool e_nome = false;
        protegido(c, [&] { e_nome = pdf_is_name(c, obj); });
        std::string valor = e_nome ? nome(obj) : texto(obj);
        if (!e_nome && !valor.empty() && valor.front() == '/') valor.erase(0, 1);
        return valor;
    }

    // The page a widget sits on, from 1; 0 when it names none of the document's.
    int pagina_do_widget(pdf_obj* widget) {
        pdf_obj* pagina = chave(widget, PDF_NAME(P));
        if (!pagina) return 0;
        int n = -1;
        protegido(c, [&] { n = pdf_lookup_page_number(c, d, pagina); });
        return n < 0 ? 0 : n + 1;
    }

    void widget_lido(pdf_obj* widget, CampoMarcavel& lido) {
        estados_do_widget(widget, lido.estados);
        const std::string estado = estado_ligado(widget);
        if (!estado.empty() && std::find(lido.aparencias.begin(), lido.aparencias.end(), estado) ==
                                   lido.aparencias.end())
            lido.aparencias.push_back(estado);
        if (lido.pagina == 0) lido.pagina = pagina_do_widget(widget);
    }

    // A field node with its inherited type, flags and value. A node whose kids
    // have no names of their own is a terminal field whose kids are its widgets.
    void campo(pdf_obj* no, const std::string& prefixo, pdf_obj* tipo, pdf_obj* flags,
               pdf_obj* valor, int profundidade) {
        if (profundidade > PROFUNDIDADE_MAXIMA_FORMULARIO || !dicionario(no) || ja_visto(no))
            return;
        if (pdf_obj* t = chave(no, PDF_NAME(FT))) tipo = t;
        if (pdf_obj* f = chave(no, PDF_NAME(Ff))) flags = f;
        if (pdf_obj* v = chave(no, PDF_NAME(V))) valor = v;
        std::string completo = prefixo;
        if (pdf_obj* t = chave(no, PDF_NAME(T)))
            completo = prefixo.empty() ? texto(t) : prefixo + "." + texto(t);

        pdf_obj* filhos = chave(no, PDF_NAME(Kids));
        const int n = tamanho(filhos);
        if (static_cast<std::size_t>(n) > NOS_MAXIMOS_FORMULARIO) throw FormularioGrandeDemais();
        bool filhos_sao_campos = false;
        for (int i = 0; i < n && !filhos_sao_campos; ++i)
            filhos_sao_campos = chave(item(filhos, i), PDF_NAME(T)) != nullptr;
        if (filhos_sao_campos) {
            for (int i = 0; i < n; ++i)
                campo(item(filhos, i), completo, tipo, flags, valor, profundidade + 1);
            return;
        }

        const std::string tipo_do_campo = nome(tipo);
        if (tipo_do_campo == "Tx") {
            textos.push_back({completo, valor ? texto(valor) : std::string()});
            return;
        }
        // Check boxes only: radio buttons and push buttons are buttons too.
        constexpr int RADIO = 1 << 15, BOTAO = 1 << 16;
        if (tipo_do_campo != "Btn" || (inteiro(flags) & (RADIO | BOTAO))) return;
        CampoMarcavel lido{completo, {}, valor ? nome_ou_texto(valor) : std::string()};
        widget_lido(no, lido);
        for (int i = 0; i < n; ++i) {
            pdf_obj* widget = item(filhos, i);
            if (!dicionario(widget) || ja_visto(widget)) continue;
            widget_lido(widget, lido);
        }
        // A value kept only in the widgets' state, as some writers leave it.
        if (!valor && !lido.aparencias.empty()) lido.valor = lido.aparencias.front();
        campos.push_back(std::move(lido));
    }
};

}  // namespace

namespace {

PercursoFormulario percorrer(fz_context* c, pdf_document* d) {
    PercursoFormulario percurso{c, d, {}, 0, {}, {}};
    pdf_obj* trailer = nullptr;
    protegido(c, [&] { trailer = pdf_trailer(c, d); });
    pdf_obj* campos = percurso.caminho(trailer, "Root/AcroForm/Fields");
    const int n = percurso.tamanho(campos);
    if (static_cast<std::size_t>(n) > NOS_MAXIMOS_FORMULARIO) throw FormularioGrandeDemais();
    for (int i = 0; i < n; ++i)
        percurso.campo(percurso.item(campos, i), "", nullptr, nullptr, nullptr, 0);
    return percurso;
}

}  // namespace

std::vector<CampoMarcavel> DocumentoPdf::caixas_de_marcar() {
    exigir_aberto(doc_);
    return std::move(percorrer(ctx_->get(), doc_).campos);
}

std::vector<CampoTextoLido> DocumentoPdf::campos_de_texto() {
    exigir_aberto(doc_);
    return std::move(percorrer(ctx_->get(), doc_).textos);
}

}  // namespace orvela::pdf
