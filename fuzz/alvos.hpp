#pragma once
// The fuzzing harness: one function per reader of outside bytes. Each feeds the
// bytes to the reader as the program would and lets only the reader's documented
// errors pass (the Erro family: an input or file error); anything else (a crash,
// a sanitizer report, another exception) is a finding. The libFuzzer targets and
// the seed replay in the ordinary build call exactly these functions.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvela::fuzz {

// JPEG, PNG, TIFF and WebP decoding from memory, whole and DCT-reduced.
void decodificar(const std::uint8_t* dados, std::size_t tamanho);
// The header-only size readers.
void tamanho(const std::uint8_t* dados, std::size_t tamanho);
// The RAW container walk and the choice and copy of the embedded preview.
void raw(const std::uint8_t* dados, std::size_t tamanho);
// The EXIF orientation parser.
void exif(const std::uint8_t* dados, std::size_t tamanho);
// The project reader: UTF-8 check, JSON, upgrade, state and plan validation.
void projeto(const std::uint8_t* dados, std::size_t tamanho);
// The reader of a client's choice: a returned proof's form (MuPDF opening the
// bytes, the walk of its fields) or a list of codes.
void escolhas(const std::uint8_t* dados, std::size_t tamanho);
// The catalogue's metadata: the bytes as an image file (XMP and EXIF) and as an
// XMP sidecar, and the merge of a choice into that sidecar.
void metadados(const std::uint8_t* dados, std::size_t tamanho);

// The harness function of a target by its name (the corpus folder's name), or null.
using Alvo = void (*)(const std::uint8_t*, std::size_t);
Alvo alvo(std::string_view nome);

}  // namespace orvela::fuzz
