#pragma once
// Publishing an exported PDF: the sibling temporary file it is written to, the
// validation of the finished file, the per-destination publication locks and the
// move into place.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvela/base/sistema/arquivo_atomico.hpp"
#include "orvela/base/sistema/regra_de_publicacao.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// Reserves the temporary file beside `destination`, creating the destination's
// folder and its missing parents first; it stays open for the writer. Folders made
// here are removed again with the temporary when the export fails or is cancelled.
std::unique_ptr<TemporarioIrmao> novo_temporario_irmao(const std::filesystem::path& destination);

// Writes the document into the temporary and forces it to disk; a failed write
// (a full disk) is the file error "Não foi possível gravar o PDF {destination}: …".
void salvar_no_temporario(Documento& documento, TemporarioIrmao& temporary,
                          const std::filesystem::path& destination);

// Opens the finished file and checks its page count and that every page is A4
// landscape (±0.2 pt); input error on the first defect.
void validar_exportacao(const std::filesystem::path& path, int expected_pages);

// The same checks for a document whose pages need not be A4 landscape (a book
// format, a portrait contact sheet): one page per size given, each of that size
// (±0.2 pt); a page off its size names both in centimetres.
void validar_exportacao(const std::filesystem::path& path,
                        const std::vector<TamanhoPagina>& expected_sizes);

// The lock key of a destination: absolute, symbolic links resolved.
std::string destino_canonico(const std::filesystem::path& destination);

// The publication lock of a destination, shared by every export to it while any
// of them holds it; the registry forgets destinations nobody holds.
std::shared_ptr<std::mutex> trava_de_publicacao(const std::filesystem::path& destination);

// Moves the temporary into place under `regra`. Without overwrite an existing
// destination is the file error "O PDF de destino já existe: …".
void publicar_pdf(TemporarioIrmao& temporary, const std::filesystem::path& destination,
                  const RegraDePublicacao& regra);

// ---- folders ----

// Reserves the temporary folder beside the destination folder, creating its missing
// parents first; they go again with the temporary when nothing is published.
std::unique_ptr<PastaIrma> nova_pasta_irma(const std::filesystem::path& destination);

// Whether `destination` may receive a published folder: absent or empty, or, with
// `overwrite`, a folder holding only files `ours` accepts. Otherwise the file error
// destino_existe saying why.
void verificar_pasta_de_destino(const std::filesystem::path& destination, bool overwrite,
                                const std::function<bool(const std::string&)>& ours);

// Moves the temporary folder into place, by the same rule, under the destination's
// publication lock; of a folder replaced only the files `ours` accepts are deleted.
void publicar_pasta(PastaIrma& temporary, const std::filesystem::path& destination, bool overwrite,
                    const std::function<bool(const std::string&)>& ours);

}  // namespace orvela
