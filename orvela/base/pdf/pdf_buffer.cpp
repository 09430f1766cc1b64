/*
 * Owns a growable MuPDF byte buffer together with the context that frees it. Both constructors
 * allocate inside `protegido` and store the pointer afterwards. A move nulls the source, which
 * from then on can be destroyed or assigned to but not read or appended to, since those calls need
 * its context.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

namespace orvela::pdf {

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
        // The old buffer goes before ctx_ is replaced, because it must be freed through its own
        // context.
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

// The view borrows the buffer's storage: a later `anexar` may reallocate it and leave the view
// dangling.
std::string_view Buffer::ver() const {
    unsigned char* dados = nullptr;
    std::size_t n = fz_buffer_storage(ctx_->get(), nativo(buf_), &dados);
    return {reinterpret_cast<const char*>(dados), n};
}

std::size_t Buffer::tamanho() const { return ver().size(); }

}  // namespace orvela::pdf
