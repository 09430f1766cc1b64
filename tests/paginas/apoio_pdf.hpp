#pragma once
// Test helpers for written PDFs: small JPEG fixtures, reading a page's content
// stream and image bytes back through MuPDF, parsing the drawn images and texts,
// and running the command-line PDF readers when they are installed.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/tipografia.hpp"
#include "orvela/paginas/tipografia_interno.hpp"

namespace orvela::teste {

// A w × h RGB gradient encoded as JPEG (distinct bytes per `semente`).
inline Bytes jpeg_teste(int w, int h, int semente = 0) {
    Imagem img(w, h, Canais::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = img.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 255) / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>((y * 255) / std::max(1, h - 1));
            p[2] = static_cast<std::uint8_t>(semente * 37);
        }
    return codificar_jpeg(img, 85);
}

inline RenderAsset asset_teste(const std::string& id, int w, int h, int semente = 0) {
    return RenderAsset(id, id, jpeg_teste(w, h, semente), w, h);
}

// Every role served by a base-14 font: texts are WinAnsi bytes, easy to read back.
inline std::array<Fonte, 4> papeis_base14() {
    return {Fonte{std::nullopt, "tiro"}, Fonte{std::nullopt, "tiit"}, Fonte{std::nullopt, "helv"},
            Fonte{std::nullopt, "hebo"}};
}

// The decompressed content stream of one page.
inline std::string conteudo_pagina(pdf::DocumentoPdf& doc, int indice) {
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    fz_buffer* buf = nullptr;
    pdf::protegido(c, [&] {
        pdf_obj* pagina = pdf_lookup_page_obj(c, d, indice);
        buf = pdf_load_stream(c, pdf_dict_get(c, pagina, PDF_NAME(Contents)));
    });
    unsigned char* dados = nullptr;
    const std::size_t n = fz_buffer_storage(c, buf, &dados);
    std::string s(reinterpret_cast<const char*>(dados), n);
    fz_drop_buffer(c, buf);
    return s;
}

// The stored (still encoded) bytes and filter of an image XObject of a page.
inline std::pair<Bytes, std::string> imagem_bruta(pdf::DocumentoPdf& doc, int indice,
                                                  const std::string& nome) {
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    fz_buffer* buf = nullptr;
    const char* filtro = nullptr;
    const char* n = nome.c_str();
    pdf::protegido(c, [&] {
        pdf_obj* pagina = pdf_lookup_page_obj(c, d, indice);
        pdf_obj* xobj = pdf_dict_getp(c, pagina, "Resources/XObject");
        pdf_obj* im = pdf_dict_gets(c, xobj, n);
        filtro = pdf_to_name(c, pdf_dict_get(c, im, PDF_NAME(Filter)));
        buf = pdf_load_raw_stream(c, im);
    });
    unsigned char* dados = nullptr;
    const std::size_t tam = fz_buffer_storage(c, buf, &dados);
    Bytes bytes(dados, dados + tam);
    fz_drop_buffer(c, buf);
    return {bytes, filtro ? filtro : ""};
}

// An image drawn with "w 0 0 h x y cm /Name Do", in top-down points.
struct ImagemDesenhada {
    std::string nome;
    double x, y, largura, altura;
};
inline std::vector<ImagemDesenhada> imagens_desenhadas(const std::string& conteudo,
                                                       double altura_pagina) {
    static const std::regex cm(
        R"((-?[0-9.]+) 0 0 (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) cm /(\w+) Do)");
    std::vector<ImagemDesenhada> saida;
    for (auto it = std::sregex_iterator(conteudo.begin(), conteudo.end(), cm);
         it != std::sregex_iterator(); ++it) {
        const double w = std::stod((*it)[1]), h = std::stod((*it)[2]);
        const double x = std::stod((*it)[3]), y = std::stod((*it)[4]);
        saida.push_back({(*it)[5], x, altura_pagina - y - h, w, h});
    }
    return saida;
}

// A text written by Tipografia::escrever: font, size, tracking, start and baseline
// (top-down), and its bytes (WinAnsi for base-14 fonts, glyph ids otherwise).
struct TextoDesenhado {
    std::string fonte;
    double tamanho, entreletra, x, y;
    std::string bytes;
};
inline std::vector<TextoDesenhado> textos_desenhados(const std::string& conteudo,
                                                     double altura_pagina) {
    static const std::regex bt(
        R"(BT /(\S+) ([0-9.]+) Tf [-0-9. ]+ rg (?:(-?[0-9.]+) Tc )?1 0 0 1 (-?[0-9.]+) (-?[0-9.]+) Tm <([0-9A-F]*)> Tj ET)");
    std::vector<TextoDesenhado> saida;
    for (auto it = std::sregex_iterator(conteudo.begin(), conteudo.end(), bt);
         it != std::sregex_iterator(); ++it) {
        std::string bytes;
        const std::string hex = (*it)[6];
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        saida.push_back({(*it)[1], std::stod((*it)[2]),
                         (*it)[3].matched ? std::stod((*it)[3]) : 0.0, std::stod((*it)[4]),
                         altura_pagina - std::stod((*it)[5]), bytes});
    }
    return saida;
}

// UTF-8 text as the WinAnsi bytes a base-14 font writes.
inline std::string winansi(const std::string& utf8) {
    std::string s;
    for (char32_t c : decodificar_utf8(utf8))
        s += static_cast<char>(codigo_winansi(c).value_or('?'));
    return s;
}

// A check box widget of a page as written: its field name, rectangle in top-down
// points, value, appearance state and the names of its normal appearances.
struct CaixaEscrita {
    std::string nome;
    double x0, y0, x1, y1;
    std::string valor, estado;
    std::vector<std::string> aparencias;
};
inline std::vector<CaixaEscrita> caixas_da_pagina(pdf::DocumentoPdf& doc, int indice) {
    fz_context* c = doc.contexto()->get();
    pdf_document* d = doc.get();
    std::vector<CaixaEscrita> caixas;
    pdf::protegido(c, [&] {
        pdf_obj* pagina = pdf_lookup_page_obj(c, d, indice);
        const float altura =
            pdf_to_real(c, pdf_array_get(c, pdf_dict_get(c, pagina, PDF_NAME(MediaBox)), 3));
        pdf_obj* anotacoes = pdf_dict_get(c, pagina, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(c, anotacoes); ++i) {
            pdf_obj* w = pdf_array_get(c, anotacoes, i);
            const fz_rect r = pdf_dict_get_rect(c, w, PDF_NAME(Rect));
            CaixaEscrita caixa{pdf_to_text_string(c, pdf_dict_get(c, w, PDF_NAME(T))),
                               r.x0,
                               altura - r.y1,
                               r.x1,
                               altura - r.y0,
                               pdf_to_name(c, pdf_dict_get(c, w, PDF_NAME(V))),
                               pdf_to_name(c, pdf_dict_get(c, w, PDF_NAME(AS))),
                               {}};
            pdf_obj* normal = pdf_dict_getp(c, w, "AP/N");
            for (int k = 0; k < pdf_dict_len(c, normal); ++k)
                caixa.aparencias.push_back(pdf_to_name(c, pdf_dict_get_key(c, normal, k)));
            caixas.push_back(std::move(caixa));
        }
    });
    return caixas;
}

// Output of a shell command, or nothing when the tool is not installed.
inline std::optional<std::string> rodar(const std::string& ferramenta,
                                        const std::string& argumentos, int* status = nullptr) {
    if (std::system(("command -v " + ferramenta + " >/dev/null 2>&1").c_str()) != 0)
        return std::nullopt;
    FILE* f = popen((ferramenta + " " + argumentos + " 2>&1").c_str(), "r");
    if (!f) return std::nullopt;
    std::string saida;
    char bloco[4096];
    while (std::size_t n = std::fread(bloco, 1, sizeof bloco, f)) saida.append(bloco, n);
    const int s = pclose(f);
    if (status) *status = s;
    return saida;
}

}  // namespace orvela::teste
