/*
 * Holds a counted reference to a MuPDF font, loaded from a file or taken from the built-in base-14
 * set, and looks up its glyphs and advances. Copies share the native font and add a reference;
 * moves hand theirs over and null the source.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

namespace orvela::pdf {

Fonte Fonte::de_arquivo(ContextoPtr ctx, const std::filesystem::path& caminho) {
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
        // The copy takes its reference first, so the move assignment can release the old font even
        // when both share it.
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

int Fonte::glifo(char32_t codigo) const {
    fz_context* c = ctx_->get();
    fz_font* f = font_;
    int g = 0;
    // A character the font lacks gives glyph 0.
    protegido(c, [&] { g = fz_encode_character(c, f, static_cast<int>(codigo)); });
    return g;
}

// The horizontal advance is in em units, so the caller multiplies by the font size: 0.5 at size 12
// is 6.
double Fonte::avanco(int glifo) const {
    fz_context* c = ctx_->get();
    fz_font* f = font_;
    float a = 0;
    protegido(c, [&] { a = fz_advance_glyph(c, f, glifo, 0); });
    return a;
}

}  // namespace orvela::pdf
