#pragma once
// What the cover stage keeps between two calls: the face classifiers read from
// OpenCV's cascade files. Owned by whoever runs the engine (see motor/caches.hpp)
// and handed down; a call given none reads the cascades it needs for itself.
#include <cstddef>
#include <memory>

#include "orvela/base/sistema/cache_lru.hpp"

namespace orvela {

struct ConjuntoCascade;  // capas/enquadramento.cpp

// The classifiers of each cascade file, by path: reading one takes about 10 ms,
// and a session searches faces once per photograph on every thread of the pool,
// each thread borrowing a classifier of its own (OpenCV's keeps scratch state
// while it detects). A few files are ever read (frontal, its second opinion,
// profile), so each counts as one.
using ClassificadoresRosto = CacheLru<std::shared_ptr<ConjuntoCascade>>;
inline constexpr std::size_t LIMITE_CLASSIFICADORES = 8;

struct CachesCapas {
    ClassificadoresRosto classificadores{LIMITE_CLASSIFICADORES};

    void limpar() { classificadores.limpar(); }
};

}  // namespace orvela
