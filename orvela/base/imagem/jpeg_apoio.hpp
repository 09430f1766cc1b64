#pragma once
// Shared libjpeg plumbing: an error manager that returns control to the caller
// through longjmp (libjpeg's default error_exit ends the process) and keeps the
// library's message code for the error raised afterwards.
//
// Rule for callers: declare every C++ object before setjmp and only assign to it
// afterwards, so that a longjmp back into the same frame skips no destructor.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace orvela::detalhe {

struct ErroLibjpeg {
    jpeg_error_mgr base;
    std::jmp_buf salto;
    int codigo;      // libjpeg's msg_code of the failure
    bool eof_fatal;  // a truncated stream is an error, not a grey-filled picture
};

// Installs the manager into cinfo->err (compress or decompress).
jpeg_error_mgr* instalar_erro_libjpeg(ErroLibjpeg& erro, bool eof_fatal);

// The failure in the photographer's words ("JPEG incompleto"); libjpeg's own
// English diagnosis stays out of the messages.
const char* descrever_erro_libjpeg(const ErroLibjpeg& erro);

}  // namespace orvela::detalhe
