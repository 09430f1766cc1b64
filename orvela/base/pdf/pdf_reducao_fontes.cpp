// CID fonts reduced on saving to the glyphs the pages wrote (HarfBuzz's subsetter).
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <hb-subset.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "orvela/base/sistema/resumos.hpp"

namespace orvela::pdf {

namespace {

// Each deleter drops the one reference its unique_ptr owns, so every early return in
// subconjunto_truetype releases what was made so far.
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
    // The blob borrows the bytes of `fonte` without copying them, so they must stay alive until
    // the subset is done.
    std::unique_ptr<hb_blob_t, SoltarBlob> blob(
        hb_blob_create(fonte.data(), static_cast<unsigned>(fonte.size()), HB_MEMORY_MODE_READONLY,
                       nullptr, nullptr));
    std::unique_ptr<hb_face_t, SoltarFace> face(hb_face_create(blob.get(), 0));
    std::unique_ptr<hb_subset_input_t, SoltarEntrada> entrada(hb_subset_input_create_or_fail());
    // HarfBuzz answers unreadable font data with an empty face rather than null, so the glyph
    // count is what tells a bad font.
    if (!entrada || hb_face_get_glyph_count(face.get()) == 0) return {};
    hb_set_t* ids = hb_subset_input_glyph_set(entrada.get());
    hb_set_t* codigos = hb_subset_input_unicode_set(entrada.get());
    for (const auto& [id, codigo] : glifos) {
        hb_set_add(ids, static_cast<hb_codepoint_t>(id));
        // A code of 0 marks a glyph with no known character; it is kept by id alone and asks for
        // no entry in the reduced font's cmap.
        if (codigo) hb_set_add(codigos, static_cast<hb_codepoint_t>(codigo));
    }
    // Text is already shaped into glyph ids: layout tables would only pull in
    // glyphs (ligatures, alternates) that no page draws.
    hb_set_t* descartar = hb_subset_input_set(entrada.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tabela :
         {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
          HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('B', 'A', 'S', 'E'),
          HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')})
        hb_set_add(descartar, tabela);
    // The page contents already hold glyph ids, so glyph 57 must still be 57 after the reduction;
    // renumbering would make the pages draw other shapes.
    hb_subset_input_set_flags(entrada.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
    std::unique_ptr<hb_face_t, SoltarFace> reduzida(hb_subset_or_fail(face.get(), entrada.get()));
    if (!reduzida) return {};
    std::unique_ptr<hb_blob_t, SoltarBlob> saida(hb_face_reference_blob(reduzida.get()));
    unsigned n = 0;
    const char* dados = hb_blob_get_data(saida.get(), &n);
    // `dados` belongs to `saida`, so the bytes are copied out before the blob is released.
    return n ? std::string(dados, n) : std::string();
}

// Six capitals that name one subset: equal glyph sets of a font give equal names.
std::string etiqueta_subconjunto(std::string_view nome, const std::map<int, char32_t>& glifos) {
    // The key for a font "Abc" with glyphs 0 (no character) and 36 ('A') is "Abc|0:0|36:65". The
    // map is sorted by id, so the order in which glyphs were used does not matter, and the
    // separators keep 1 and 23 apart from 12 and 3.
    std::string chave(nome);
    // Appended piece by piece: GCC 12 sees an overlap that is not there in "|" + string.
    for (const auto& [id, codigo] : glifos) {
        chave += '|';
        chave += std::to_string(id);
        chave += ':';
        chave += std::to_string(static_cast<unsigned>(codigo));
    }
    const auto resumo = sha256(chave.data(), chave.size());
    std::string etiqueta;
    // A digest byte of 30 gives 30 % 26 = 4, the letter 'E'.
    for (int i = 0; i < 6; ++i) etiqueta += static_cast<char>('A' + resumo[i] % 26);
    return etiqueta;
}

// Appends one character as UTF-16 in hex, four digits a unit. Above U+FFFF it writes a surrogate
// pair: for U+1F600, v is 0xF600, the high unit 0xD800 + 0x3D and the low one 0xDC00 + 0x200,
// giving "D83DDE00".
void anexar_utf16(std::string& hex, char32_t c) {
    char par[8];
    if (c > 0xFFFF) {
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
    // Glyphs without a character are left out first, so that the counts announced below match the
    // lines written.
    std::vector<std::pair<int, char32_t>> pares;
    for (const auto& [id, codigo] : glifos)
        if (codigo) pares.emplace_back(id, codigo);
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char id[8];
    // A bfchar block may hold at most 100 entries, so 250 pairs go out as blocks of 100, 100 and
    // 50.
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
    // The raw font pointer is the key reduzir_fontes looks up later. emplace keeps the first
    // character recorded for a glyph; a later use with another character changes nothing.
    auto& usados = glifos_usados_[fonte.get()];
    for (const auto& [id, codigo] : glifos) usados.emplace(id, codigo);
}

// For each CID font with recorded glyphs, loads the embedded program, subsets it, then rewrites
// the same PDF objects in place, so references to them stay valid. Everything that can make a font
// be skipped comes before the first change to its objects.
void DocumentoPdf::reduzir_fontes() {
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    for (const auto& [fonte, objeto] : fontes_cid_) {
        const auto usados = glifos_usados_.find(fonte);
        if (usados == glifos_usados_.end() || usados->second.empty()) continue;
        // A copy, so that adding .notdef does not alter the record of used glyphs.
        std::map<int, char32_t> glifos = usados->second;
        glifos.emplace(0, 0);  // .notdef stays, as every font program needs it
        pdf_obj* tipo0 = objeto.get();

        // The embedded program, read back from its stream.
        pdf_obj* descendente = nullptr;
        pdf_obj* descritor = nullptr;
        pdf_obj* programa = nullptr;
        fz_buffer* original = nullptr;
        const char* nome_ps = nullptr;
        // The objects fetched here are borrowed from the document and must not be dropped; only
        // `original` is a reference of ours. A missing entry yields null, which the next lookup
        // passes on, so `programa` ends up null too.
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
            // Dropped only now, since the subsetter read the buffer's storage in place.
            fz_drop_buffer(c, original);
        }
        if (reduzido.empty()) continue;

        // The tag, a plus sign and the old name form the usual subset font name. The string is our
        // own copy, made before the BaseFont that `nome_ps` points into is replaced.
        const std::string nome = etiqueta_subconjunto(nome_ps, glifos) + "+" + nome_ps;
        Buffer programa_novo(ctx_, reinterpret_cast<const std::uint8_t*>(reduzido.data()),
                             reduzido.size());
        const std::string cmap = cmap_para_unicode(glifos);
        Buffer cmap_novo(ctx_, reinterpret_cast<const std::uint8_t*>(cmap.data()), cmap.size());
        // The widths are gathered outside the final body because growing a vector inside
        // `protegido` would put a C++ object in the path of a longjmp.
        std::vector<std::pair<int, int>> larguras;
        for (const auto& [id, codigo] : glifos) {
            float avanco = 0;
            fz_font* f = fonte;
            const int g = id;
            protegido(c, [&] { avanco = fz_advance_glyph(c, f, g, 0); });
            // MuPDF gives advances as fractions of the em and the W array wants thousandths: 0.556
            // becomes 556.
            larguras.emplace_back(id, static_cast<int>(std::lround(avanco * 1000.0)));
        }
        const auto tamanho_programa = static_cast<std::int64_t>(reduzido.size());
        fz_buffer* bp = nativo(programa_novo.get());
        fz_buffer* bc = nativo(cmap_novo.get());
        const char* n = nome.c_str();
        protegido(c, [&] {
            // The 0 says the bytes are not compressed yet. Length1 must then give this same
            // uncompressed size of the program.
            pdf_update_stream(c, d, programa, bp, 0);
            pdf_dict_put_int(c, programa, PDF_NAME(Length1), tamanho_programa);
            // The subset name must be the same in the Type 0 font, its descendant and the
            // descriptor.
            pdf_dict_put_name(c, tipo0, PDF_NAME(BaseFont), n);
            pdf_dict_put_name(c, descendente, PDF_NAME(BaseFont), n);
            pdf_dict_put_name(c, descritor, PDF_NAME(FontName), n);
            // Widths of the written glyphs only, in runs of consecutive ids.
            pdf_obj* w = pdf_dict_put_array(c, descendente, PDF_NAME(W), 2);
            pdf_obj* serie = nullptr;
            // Starting at -2 makes even id 0 open a run, since 0 is not -2 + 1. Ids 0, 36, 37 and
            // 40 give [0 [w0] 36 [w36 w37] 40 [w40]].
            int anterior = -2;
            for (const auto& [id, largura] : larguras) {
                if (id != anterior + 1) {
                    pdf_array_push_int(c, w, id);
                    serie = pdf_array_push_array(c, w, 8);
                }
                pdf_array_push_int(c, serie, largura);
                anterior = id;
            }
            // The dictionary takes over the reference pdf_add_stream returns, so nothing is left
            // to drop.
            pdf_dict_put_drop(c, tipo0, PDF_NAME(ToUnicode), pdf_add_stream(c, d, bc, nullptr, 0));
        });
    }
}

}  // namespace orvela::pdf
