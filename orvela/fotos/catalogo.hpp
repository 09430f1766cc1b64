#pragma once
// The photographer's catalogue over the session: the metadata of each capture
// (its sidecars first, then the file's own), the order of the session by name or
// by the moment of capture, and the sidecars a choice is written into.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

// The session's order: natural order of the codes, or the moment of capture.
enum class OrdemFotos { nome, captura };
std::string_view nome(OrdemFotos ordem);
std::optional<OrdemFotos> ordem_de_nome(std::string_view nome);

// The sidecars that may hold a capture's catalogue metadata, most specific first:
// NOME.EXT.xmp of the listed file, then of each twin, then NOME.xmp shared by all
// of them (either letter case of the extension).
std::vector<std::filesystem::path> sidecars_possiveis(const Foto& foto);

// The capture's metadata: each field from the first source that has it, the
// sidecars (in the order above) before the listed file's own XMP and EXIF, since
// a catalogue writes its later word into the sidecar. Unreadable sources say
// nothing.
MetadadosCatalogo ler_catalogo(const Foto& foto);

// Fills `catalogo` of every photograph, side by side on the pool.
void ler_catalogos(std::vector<Foto>& fotos);

// The photographs in the session's order, by a stable sort. By name: the natural
// order of the codes. By capture: those with a moment of capture in time order
// (the name breaks ties), each taking one of the places the timed photographs
// hold in the name order; a photograph without one keeps its place by name.
std::vector<const Foto*> ordenar_fotos(const std::vector<Foto>& fotos, OrdemFotos ordem);

// Photographs given by path (the code is the file name without extension) in the
// session's order `ordem`: by capture, their catalogues read side by side first.
std::vector<std::string> em_ordem_da_sessao(const std::vector<std::string>& caminhos,
                                            OrdemFotos ordem);

}  // namespace orvela
