#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <mutex>

#include "orvela/base/sistema/erros.hpp"

namespace orvela::pdf {

namespace detalhe {

void lancar() {
    throw Erro(CodigoErro::biblioteca_falhou,
               "O MuPDF não conseguiu concluir uma operação no PDF.");
}

}  // namespace detalhe

struct Contexto::Travas {
    std::mutex mutexes[FZ_LOCK_MAX];
    fz_locks_context estrutura{};

    // MuPDF calls these from its C frames, where no exception may pass: a lock
    // that fails (std::system_error, only on a broken mutex) ends the program
    // through noexcept instead of unwinding into C.
    Travas() {
        estrutura.user = this;
        estrutura.lock = [](void* user, int lock) noexcept {
            static_cast<Travas*>(user)->mutexes[lock].lock();
        };
        estrutura.unlock = [](void* user, int lock) noexcept {
            static_cast<Travas*>(user)->mutexes[lock].unlock();
        };
    }
};

std::shared_ptr<Contexto> Contexto::criar() {
    auto contexto = std::shared_ptr<Contexto>(new Contexto());
    contexto->travas_ = std::make_shared<Travas>();
    contexto->ctx_ = fz_new_context(nullptr, &contexto->travas_->estrutura, FZ_STORE_DEFAULT);
    if (!contexto->ctx_)
        throw Erro(CodigoErro::biblioteca_falhou, "O MuPDF não pôde ser iniciado.");
    // MuPDF speaks to developers; its diagnoses never reach stderr or the user.
    fz_set_error_callback(
        contexto->ctx_, [](void*, const char*) {}, nullptr);
    fz_set_warning_callback(
        contexto->ctx_, [](void*, const char*) {}, nullptr);
    return contexto;
}

std::shared_ptr<Contexto> Contexto::clonar() const {
    auto clone = std::shared_ptr<Contexto>(new Contexto());
    clone->travas_ = travas_;
    clone->raiz_ = raiz_ ? raiz_ : shared_from_this();
    clone->ctx_ = fz_clone_context(ctx_);
    if (!clone->ctx_) throw Erro(CodigoErro::biblioteca_falhou, "O MuPDF não pôde ser iniciado.");
    return clone;
}

void Contexto::esvaziar_armazem() const { fz_empty_store(ctx_); }

Contexto::~Contexto() {
    if (ctx_) fz_drop_context(ctx_);
}

}  // namespace orvela::pdf
