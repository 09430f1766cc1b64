/*
 * Counts references to a MuPDF object through C++ copies and moves: a copy keeps one more, a move
 * takes over the source's and leaves it null, and destruction drops what is held.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

namespace orvela::pdf {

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
        // Dropped before ctx_ is replaced, because the old object must be released through its own
        // context.
        if (obj_) pdf_drop_obj(ctx_->get(), obj_);
        ctx_ = std::move(outro.ctx_);
        obj_ = outro.obj_;
        outro.obj_ = nullptr;
    }
    return *this;
}

}  // namespace orvela::pdf
