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

#include "orvela/base/pdf/pdf.hpp"

namespace orvela::pdf {

namespace detalhe {
[[noreturn]] void lancar();
}  // namespace detalhe

// Guards DocumentoPdf's operations: a document used after fechar() is the
// caller's mistake (ErroContrato), not a broken file.
void exigir_aberto(pdf_document* doc);

// Runs `corpo` inside fz_try. `corpo` must only call MuPDF and touch raw pointers
// or plain values, and must never throw a C++ exception; a MuPDF error becomes an
// Erro biblioteca_falhou after fz_catch. MuPDF's own message is English for
// developers and is dropped: callers that know what was being done (opening,
// saving) raise their own message instead.
template <class F>
void protegido(fz_context* ctx, F&& corpo) {
    volatile bool falhou = false;
    fz_try(ctx) { corpo(); }
    fz_catch(ctx) { falhou = true; }
    if (falhou) detalhe::lancar();
}

inline fz_buffer* nativo(BufferNativo* buffer) { return reinterpret_cast<fz_buffer*>(buffer); }
inline BufferNativo* opaco(fz_buffer* buffer) { return reinterpret_cast<BufferNativo*>(buffer); }

}  // namespace orvela::pdf
