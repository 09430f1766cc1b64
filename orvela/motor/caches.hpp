#pragma once
// Everything the engine keeps from one call to the next, in one object that the
// front end owns and hands to each operation: the command line makes one for its
// run, the desk's controller one for the window's life. Two objects share nothing;
// an operation given none keeps what it needs for that call alone. Each member is
// a CacheLru: `limitar` sizes it, `limpar` empties it, `estatisticas` inspects it.
#include <cstddef>
#include <memory>
#include <vector>

#include "orvela/base/sistema/cache_lru.hpp"
#include "orvela/capas/caches.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/fotos/caches.hpp"
#include "orvela/paginas/caches.hpp"
#include "orvela/paginas/documento.hpp"

namespace orvela {

struct CapaDePrevia;     // motor/renderizacao.cpp
struct AnaliseGuardada;  // motor/planejamento.cpp

// Bytes of prepared preview photographs kept.
inline constexpr std::size_t CACHE_PREVIA_BYTES = 256u << 20;

struct Caches {
    // Kept decodes (none until sized: the desk gives them a budget) and the
    // measurements of each file.
    CachesFotos fotos;
    // Logos read and page thumbnails.
    CachesPaginas paginas;
    // The face classifiers the covers search with.
    CachesCapas deteccao;
    // Photographs prepared for previews (reduced, watermarked, encoded), by file and
    // everything that changes their pixels, counted by their JPEG bytes: an edit that
    // changes no photograph finds them all here.
    CacheLru<RenderAsset> previa{CACHE_PREVIA_BYTES};
    // The covers of the last previews, counted as one each: a cover is a long step
    // of a preview (a face search per classic candidate) and an edit of the pages'
    // appearance leaves it as it is.
    CacheLru<std::shared_ptr<const CapaDePrevia>> capas{4};
    // Upright width / height of the photographs measured, by file identity: page
    // cycling sizes a page's photographs before it opens any. A number each, so
    // counted as one.
    CacheLru<double> proporcoes{100000};
    // The last complete measurement of a folder, replayed while none of its files
    // changes: an export and the desk's first preview measure the folder the plan
    // was made from. One entry.
    CacheLru<std::shared_ptr<const AnaliseGuardada>> analises{1};
    // Faces found in a photograph by the desk's crop dialog, by file path, size and
    // modification time: the search over a full-size photograph takes about a
    // second. A few boxes each, so counted as one.
    CacheLru<std::vector<FaceBox>> rostos{1000};

    // Empties what the previews keep (thumbnails, prepared photographs, covers): a
    // photograph changed on disk under the same size and time is seen again.
    void clear_cache();
    // Empties everything.
    void limpar();
};

}  // namespace orvela
