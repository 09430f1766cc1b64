#pragma once
// MuPDF itself, for the PDF layer and for tests that inspect a written file.
//
// MuPDF reports errors with setjmp/longjmp. Every call into MuPDF goes through
// `protegido`, which runs a small body inside fz_try and turns a caught error into
// a C++ exception only after fz_catch has finished; those bodies hold nothing but
// raw pointers and plain values, so no destructor is ever skipped by a longjmp.
extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "orvela/base/pdf.hpp"

namespace orvela::pdf {

namespace detalhe {
// Copies MuPDF's caught message into a fixed buffer (no allocation inside fz_catch).
void copiar_mensagem(fz_context* ctx, char* destino, std::size_t tamanho);
[[noreturn]] void lancar(const char* mensagem);
}  // namespace detalhe

// Runs `corpo` inside fz_try. `corpo` must only call MuPDF and touch raw pointers
// or plain values, and must never throw a C++ exception; a MuPDF error becomes an
// ErroMupdf after fz_catch.
template <class F>
void protegido(fz_context* ctx, F&& corpo) {
    char mensagem[512];
    volatile bool falhou = false;
    fz_try(ctx) { corpo(); }
    fz_catch(ctx) {
        falhou = true;
        detalhe::copiar_mensagem(ctx, mensagem, sizeof mensagem);
    }
    if (falhou) detalhe::lancar(mensagem);
}

inline fz_buffer* nativo(BufferNativo* buffer) { return reinterpret_cast<fz_buffer*>(buffer); }
inline BufferNativo* opaco(fz_buffer* buffer) { return reinterpret_cast<BufferNativo*>(buffer); }

}  // namespace orvela::pdf
