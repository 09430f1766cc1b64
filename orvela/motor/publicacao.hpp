#pragma once
// Publishing an exported PDF: the sibling temporary file it is written to, the
// validation of the finished file, the per-destination publication locks and the
// move into place.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvela/base/arquivo_atomico.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// Reserves the temporary file beside `destination`, creating the destination's
// folder and its missing parents first; the file is closed, ready for a writer.
std::unique_ptr<TemporarioIrmao> _new_sibling_temp(const std::filesystem::path& destination);

// Opens the finished file and checks its page count and that every page is A4
// landscape (±0.2 pt); input error on the first defect.
void _validate_export(const std::filesystem::path& path, int expected_pages);

// The same checks for a document whose pages need not all be A4 landscape: one
// page per size given, each of that size (±0.2 pt).
void _validate_export(const std::filesystem::path& path,
                      const std::vector<TamanhoPagina>& expected_sizes);

// The lock key of a destination: absolute, symbolic links resolved.
std::string _canonical_destination(const std::filesystem::path& destination);

// The publication lock of a destination, shared by every export to it while any
// of them holds it; the registry forgets destinations nobody holds.
std::shared_ptr<std::mutex> _publication_lock(const std::filesystem::path& destination);

// Moves the temporary into place. Without overwrite an existing destination is
// the file error "O PDF de destino já existe: …".
void _publish_pdf(TemporarioIrmao& temporary, const std::filesystem::path& destination,
                  bool overwrite);

// The message of a destination that exists and may not be replaced.
std::string _mensagem_destino_existe(const std::string& destination);

}  // namespace orvela
