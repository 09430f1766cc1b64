#pragma once
// A client at work on a returned proof: ticking "favorita" boxes as a PDF reader
// does, so that tests can read the choice back.
// Header-only: the readers' sanitizer build compiles tests/apoio/*.cpp without MuPDF.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/pdf/pdf_interno.hpp"
#include "orvela/paginas/documento.hpp"

namespace orvela::teste {

// Ticks the boxes of the fields named in `nomes` (every other box stays as it
// was) and saves the file in place as an incremental update, the way readers
// save a filled form: each field's value and its widget's state become the
// ticked state. Returns how many boxes were ticked.
inline int marcar_favoritas(const std::filesystem::path& pdf,
                            const std::vector<std::string>& nomes) {
    const auto contexto = pdf::Contexto::criar();
    fz_context* c = contexto->get();
    const std::string caminho = pdf.string();
    pdf_document* d = nullptr;
    pdf::protegido(c, [&] { d = pdf_open_document(c, caminho.c_str()); });
    int marcadas = 0;
    try {
        int n = 0;
        pdf::protegido(c, [&] {
            n = pdf_array_len(c, pdf_dict_getp(c, pdf_trailer(c, d), "Root/AcroForm/Fields"));
        });
        for (int i = 0; i < n; ++i) {
            pdf_obj* campo = nullptr;
            const char* nome = nullptr;
            pdf::protegido(c, [&] {
                campo = pdf_array_get(
                    c, pdf_dict_getp(c, pdf_trailer(c, d), "Root/AcroForm/Fields"), i);
                nome = pdf_to_text_string(c, pdf_dict_get(c, campo, PDF_NAME(T)));
            });
            if (std::find(nomes.begin(), nomes.end(), std::string(nome)) == nomes.end()) continue;
            pdf::protegido(c, [&] {
                pdf_dict_puts_drop(c, campo, "V", pdf_new_name(c, ESTADO_FAVORITA));
                pdf_dict_puts_drop(c, campo, "AS", pdf_new_name(c, ESTADO_FAVORITA));
            });
            ++marcadas;
        }
        pdf_write_options opcoes = pdf_default_write_options;
        opcoes.do_incremental = 1;
        pdf::protegido(c, [&] { pdf_save_document(c, d, caminho.c_str(), &opcoes); });
    } catch (...) {
        pdf_drop_document(c, d);
        throw;
    }
    pdf_drop_document(c, d);
    return marcadas;
}

}  // namespace orvela::teste
