/*
 * Turns a line of UTF-8 text into positioned glyphs. A Modelador opens its chain of fonts once;
 * modelar then decodes the line, splits it into runs of one direction, puts those in visual order,
 * picks a font for every character and shapes each stretch of one font with HarfBuzz. A single pen
 * position runs through all the stretches from left to right. Every index, from runs to clusters,
 * counts code points of the decoded line, which is what lets the steps refer to one another.
 */
#include "orvela/base/texto/modelagem.hpp"

#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {

namespace {

// Plain handles without a destructor, so copying one into the vector frees nothing; Estado
// releases them.
struct FonteHb {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    double upem = 1000.0;

    bool desenha(char32_t c) const {
        // Glyph 0 is the font's "missing character" box, so it counts as not drawn.
        hb_codepoint_t glifo = 0;
        return hb_font_get_nominal_glyph(font, c, &glifo) && glifo != 0;
    }
};

// Joiners and variation selectors belong to the character before them.
bool agregado(char32_t c) {
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// Letters and digits take the first font that draws them; spaces, punctuation and
// marks stay in the font of the text around them.
bool forte(char32_t c) {
    // Other symbols, many emoji among them, are treated like letters, so they also search the
    // chain from its start.
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL: return true;
        default: return false;
    }
}

// A run of the line in one direction, as the bidirectional algorithm gives it.
struct Fragmento {
    // Position and length in code points of the decoded line; an odd level reads right to left.
    std::size_t inicio = 0, tamanho = 0;
    int nivel = 0;
};

// Passed through MuPDF's callback; the start of the text is kept to turn fragment pointers into
// offsets.
struct ColetaBidi {
    const std::uint32_t* texto = nullptr;
    std::vector<Fragmento> fragmentos;
};

void ao_fragmento(const std::uint32_t* fragmento, std::size_t tamanho, int nivel, int, void* arg) {
    auto* coleta = static_cast<ColetaBidi*>(arg);
    coleta->fragmentos.push_back(
        {static_cast<std::size_t>(fragmento - coleta->texto), tamanho, nivel});
}

// The fragments in the order they are seen: from the highest level down to the
// lowest odd one, every stretch at that level or above is reversed.
std::vector<Fragmento> em_ordem_visual(std::vector<Fragmento> fragmentos) {
    if (fragmentos.empty()) return fragmentos;
    // Starts above any real level, so a line with no odd level skips the loop and keeps its order.
    int maximo = 0, minimo_impar = 1 << 20;
    for (const Fragmento& f : fragmentos) {
        maximo = std::max(maximo, f.nivel);
        if (f.nivel % 2) minimo_impar = std::min(minimo_impar, f.nivel);
    }
    // Levels 1, 2, 1 for A, B, C: level 2 reverses B alone, then level 1 reverses all three into
    // C, B, A. Only the order of runs changes here; the characters inside them stay in reading
    // order.
    for (int nivel = maximo; nivel >= minimo_impar && nivel > 0; --nivel) {
        for (std::size_t i = 0; i < fragmentos.size();) {
            if (fragmentos[i].nivel < nivel) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < fragmentos.size() && fragmentos[j].nivel >= nivel) ++j;
            std::reverse(fragmentos.begin() + static_cast<std::ptrdiff_t>(i),
                         fragmentos.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return fragmentos;
}

}  // namespace

// Owns the HarfBuzz objects. The two vectors run in parallel: a font and its file have the same
// index, the one GlifoModelado::fonte carries.
struct Modelador::Estado {
    std::vector<std::filesystem::path> arquivos;
    std::vector<FonteHb> fontes;
    ~Estado() {
        for (FonteHb& f : fontes) {
            hb_font_destroy(f.font);
            hb_face_destroy(f.face);
            hb_blob_destroy(f.blob);
        }
    }
};

Modelador::Modelador(const std::vector<std::filesystem::path>& fontes)
    : estado_(std::make_unique<Estado>()) {
    for (const auto& arquivo : fontes) {
        if (std::find(estado_->arquivos.begin(), estado_->arquivos.end(), arquivo) !=
            estado_->arquivos.end())
            continue;
        FonteHb f;
        f.blob = hb_blob_create_from_file_or_fail(arquivo.c_str());
        if (!f.blob) continue;
        f.face = hb_face_create(f.blob, 0);
        // hb_face_create gives an empty face, not null, for data that is no font; the glyph count
        // exposes it.
        if (hb_face_get_glyph_count(f.face) == 0) {
            hb_face_destroy(f.face);
            hb_blob_destroy(f.blob);
            continue;
        }
        f.font = hb_font_create(f.face);
        // modelar divides by this, so it must not be zero.
        f.upem = std::max(1u, hb_face_get_upem(f.face));
        // With the scale equal to upem, positions come back in the font's own units: an advance of
        // 500 at 1000 per em is 0.5 of the font size.
        hb_font_set_scale(f.font, static_cast<int>(f.upem), static_cast<int>(f.upem));
        // From here on the font is only read, as concurrent calls of modelar share it.
        hb_font_make_immutable(f.font);
        estado_->fontes.push_back(f);
        estado_->arquivos.push_back(arquivo);
    }
}

// Defaulted here, where Estado is complete, as unique_ptr needs it to be for deletion.
Modelador::~Modelador() = default;
// The source is left without an Estado, so afterwards it may only be destroyed or assigned to.
Modelador::Modelador(Modelador&&) noexcept = default;
Modelador& Modelador::operator=(Modelador&&) noexcept = default;

const std::vector<std::filesystem::path>& Modelador::fontes() const { return estado_->arquivos; }

TextoModelado Modelador::modelar(std::string_view texto_utf8, double entreletra) const {
    TextoModelado saida;
    // Control characters draw nothing and never reach the text layer.
    const std::u32string texto = decodificar_impresso(texto_utf8);
    // With no font at all, every distinct character is reported as undrawn and the width stays 0.
    if (texto.empty() || estado_->fontes.empty()) {
        for (char32_t c : texto)
            if (saida.sem_desenho.find(c) == std::u32string::npos) saida.sem_desenho += c;
        return saida;
    }
    const std::vector<std::uint32_t> codigos(texto.begin(), texto.end());

    // Runs in one direction each, in reading order, then as they are seen.
    ColetaBidi coleta{codigos.data(), {}};
    {
        const pdf::ContextoPtr ctx = pdf::Contexto::criar();
        // Neutral lets the algorithm take the line's base direction from the text itself.
        fz_bidi_direction base = FZ_BIDI_NEUTRAL;
        pdf::protegido(ctx->get(), [&] {
            fz_bidi_fragment_text(ctx->get(), codigos.data(), codigos.size(), &base, ao_fragmento,
                                  &coleta, 0);
        });
    }
    const std::vector<Fragmento> visuais = em_ordem_visual(std::move(coleta.fragmentos));

    // The font of every character: -1 when none draws it (left out).
    const auto& fontes = estado_->fontes;
    std::vector<int> fonte_de(texto.size(), -1);
    int anterior = -1;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char32_t c = texto[i];
        int escolhida = -1;
        if (agregado(c)) {
            // A joiner follows its character's font without being tested. After an undrawn
            // character it is dropped as well, and not reported.
            escolhida = anterior;
        } else {
            // A comma after a word stays in the word's font if that font has one, which avoids
            // splitting the stretch; otherwise the chain is searched from its first font.
            if (!forte(c) && anterior >= 0 && fontes[anterior].desenha(c)) escolhida = anterior;
            for (std::size_t k = 0; escolhida < 0 && k < fontes.size(); ++k)
                if (fontes[k].desenha(c)) escolhida = static_cast<int>(k);
            if (escolhida < 0 && saida.sem_desenho.find(c) == std::u32string::npos)
                saida.sem_desenho += c;
        }
        fonte_de[i] = escolhida;
        // An undrawn character resets this to -1, so the next space or mark does not inherit a
        // font from before the gap.
        if (escolhida >= 0 || !agregado(c)) anterior = escolhida;
    }

    double caneta = 0.0;
    bool primeiro = true;
    for (const Fragmento& fragmento : visuais) {
        const bool rtl = fragmento.nivel % 2 == 1;
        // pieces of one font, in reading order; a right-to-left fragment shows them reversed
        std::vector<std::pair<std::size_t, std::size_t>> pedacos;
        // Fonts 0, 0, 1, -1, 1 give the pieces (0, 2), (2, 1) and (4, 1): an undrawn character is
        // left out and also ends a piece.
        for (std::size_t i = fragmento.inicio; i < fragmento.inicio + fragmento.tamanho;) {
            if (fonte_de[i] < 0) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < fragmento.inicio + fragmento.tamanho && fonte_de[j] == fonte_de[i]) ++j;
            pedacos.emplace_back(i, j - i);
            i = j;
        }
        // Only the pieces are reversed, since HarfBuzz already returns the glyphs of a
        // right-to-left piece from left to right.
        if (rtl) std::reverse(pedacos.begin(), pedacos.end());
        for (const auto& [inicio, tamanho] : pedacos) {
            const int indice = fonte_de[inicio];
            const FonteHb& f = fontes[static_cast<std::size_t>(indice)];
            hb_buffer_t* buffer = hb_buffer_create();
            // The whole line is passed with the piece marked inside it, so HarfBuzz sees the
            // neighbouring characters, which Arabic joining depends on, and cluster numbers are
            // indices into `texto`.
            hb_buffer_add_codepoints(buffer, codigos.data(), static_cast<int>(codigos.size()),
                                     static_cast<unsigned>(inicio), static_cast<int>(tamanho));
            // Set before the guess, which fills in only what is still unset: the script and
            // language.
            hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(f.font, buffer, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &n);
            const hb_glyph_position_t* posicoes = hb_buffer_get_glyph_positions(buffer, &n);
            // In right-to-left pieces clusters come in falling order, so a cluster's end is the
            // next larger start, not the next glyph's. For a piece of 4 from 0 with clusters 3, 2,
            // 0, cluster 0 covers characters 0 and 1.
            std::set<unsigned> inicios;
            for (unsigned g = 0; g < n; ++g) inicios.insert(infos[g].cluster);
            unsigned cluster_anterior = ~0u;
            for (unsigned g = 0; g < n; ++g) {
                GlifoModelado glifo;
                glifo.fonte = indice;
                glifo.id = static_cast<int>(infos[g].codepoint);
                if (infos[g].cluster != cluster_anterior) {
                    // Added before each cluster except the line's first, even across pieces: three
                    // clusters get two gaps.
                    if (!primeiro) caneta += entreletra;
                    primeiro = false;
                    ++saida.clusters;
                    const auto proximo = inicios.upper_bound(infos[g].cluster);
                    const std::size_t fim = proximo == inicios.end() ? inicio + tamanho : *proximo;
                    // Only the first glyph of a cluster carries its characters, otherwise copied
                    // text would repeat them.
                    glifo.texto = texto.substr(infos[g].cluster, fim - infos[g].cluster);
                    cluster_anterior = infos[g].cluster;
                }
                // Offsets shift this glyph alone; only the advance moves the pen.
                glifo.x = caneta + posicoes[g].x_offset / f.upem;
                glifo.y = posicoes[g].y_offset / f.upem;
                caneta += posicoes[g].x_advance / f.upem;
                saida.glifos.push_back(std::move(glifo));
            }
            hb_buffer_destroy(buffer);
        }
    }
    saida.avanco = caneta;
    return saida;
}

std::string nomear_caracteres(const std::u32string& caracteres) {
    std::string saida;
    // Room for the longest case, U+10FFFF: 3 bytes of closing quote, 11 more characters and the
    // null make 15.
    char codigo[16];
    for (char32_t c : caracteres) {
        if (!saida.empty()) saida += ", ";
        saida += "\u201C";
        anexar_utf8(saida, c);
        std::snprintf(codigo, sizeof codigo, "\u201D (U+%04X)", static_cast<unsigned>(c));
        saida += codigo;
    }
    return saida;
}

}  // namespace orvela
