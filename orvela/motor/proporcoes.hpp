#pragma once
// The proportions of the session's photographs: width / height, upright, exactly
// as the analysis measured them. The one source for page cycling, plan edits and
// both front ends: a plan laid out with any other number (a header's stored size,
// a smaller decode's rounding) can fail the checks the preview and the export
// make against the analysis.
#include <optional>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/fotos/foto_medida.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/plano/ciclo_paginas.hpp"

namespace orvela {

// The file's absolute path with its size and modification time; "|?" in their
// place when it cannot be examined. What the caches key a file's pixels by.
std::string identidade_do_arquivo(const std::string& caminho);

// Keeps the proportions of measured photographs in `caches.proporcoes`. Every
// analysis does this; a front end that installs measured photographs of its own
// does it too.
void guardar_proporcoes(const std::vector<PhotoInfo>& fotos, Caches& caches);

// The proportions of the photographs (ids are paths), repeats once: each from
// `caches.proporcoes`, else the file is measured as the analysis would (a reduced
// decode, kept in `caches.fotos`) and kept. A file that cannot be read gets none.
ProporcoesFotos proporcoes_das_fotos(const std::vector<std::string>& ids, Caches& caches);

// The pixels of a photograph as it stands: the stored size its header gives (a RAW's,
// its embedded preview's), turned upright as its measured proportion says. Only
// headers are read. Nothing when the file cannot be read.
std::optional<TamanhoImagem> pixels_da_foto(const std::string& photo_id, Caches& caches);

}  // namespace orvela
