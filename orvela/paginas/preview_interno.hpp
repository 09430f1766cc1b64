#pragma once
// Pieces of the thumbnail cache, seen by its tests.
#include "orvela/paginas/preview.hpp"

namespace orvela {

// The cache key, compared component by component in this order.
struct ChaveMiniatura {
    std::string pagina;               // the plan's mode, the page's layout and photographs
    std::vector<std::string> ativos;  // one fingerprint per photo of the page, in order
    std::string estilo;               // stable form of the style fingerprint
    int largura = 0;                  // thumbnail width in pixels
    auto operator<=>(const ChaveMiniatura&) const = default;
    // The key as the cache holds it.
    std::string texto() const;
};

// Key pieces.
std::string assinatura_da_pagina(const BookPlan& plan, const PagePlan& page);
std::string assinatura_do_asset(const std::string& photo_id, const OrigemAsset& source);
// Objects become key-sorted sequences of [key, value] pairs, recursively.
std::string estilo_estavel(const nlohmann::json& estilo);
ChaveMiniatura chave_miniatura(const BookPlan& plan, const PagePlan& page, const MapaAssets& assets,
                               const nlohmann::json& estilo, int width);

}  // namespace orvela
