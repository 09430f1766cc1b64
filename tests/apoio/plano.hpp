#pragma once
// What the tests of edits and previews share about plans.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvela/plano/modelos.hpp"

namespace orvela::teste {

// Pages of `depois` that `antes` does not show (the same layout and photographs):
// the pages a preview of `depois` draws when every page of `antes` is drawn.
inline int paginas_novas(const BookPlan& antes, const BookPlan& depois) {
    std::multiset<std::pair<std::string, std::vector<std::string>>> vistas;
    for (const PagePlan& p : antes.pages) vistas.emplace(p.template_id, p.photo_ids);
    int novas = 0;
    for (const PagePlan& p : depois.pages) {
        const auto achada = vistas.find({p.template_id, p.photo_ids});
        if (achada == vistas.end())
            ++novas;
        else
            vistas.erase(achada);
    }
    return novas;
}

}  // namespace orvela::teste
