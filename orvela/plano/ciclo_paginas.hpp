#pragma once
// Alternative layouts of one internal page. For a page, the finite list of
// acceptable states (a template and an ordering of the page's photographs)
// depends only on the plan and on the photographs' proportions, never on chance,
// so repeated requests walk every state in a fixed order and come back to the
// start. Nothing is modified: a new plan is returned.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvela/plano/geometria.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

// Photo id -> width / height of the photograph (positive and finite).
using ProporcoesFotos = std::map<std::string, double>;

// The page's states in editorial order, possibly none. Page 0 (the cover), a page
// with the role "cover", a missing page, a missing or invalid ratio are input errors.
// On fitted pages (`ajuste`) a layout offers each distinct arrangement its
// photographs can take there, best first (at most three), as the order of its
// photographs that draws it; in the catalogue's slots, the one order that frames
// them best.
std::vector<PagePlan> alternativas_da_pagina(const BookPlan& plan, int page_number,
                                             const ProporcoesFotos& aspect_ratios,
                                             const AjusteDoLivro& ajuste = {});

// Everything of the plan around the page that its states depend on besides the page
// itself (its neighbours' layouts and the dense runs touching it), as one text: two
// pages with the same layout, photographs and this text have the same states.
std::string vizinhanca_da_pagina(const BookPlan& plan, int page_number);

// True when the page has at least two different states.
bool tem_alternativa(const BookPlan& plan, int page_number, const ProporcoesFotos& aspect_ratios,
                     const AjusteDoLivro& ajuste = {});

// A new plan in which only that page moves to its next state (wrapping around),
// or an equal plan when the page has no state at all. A fitted page is found among
// its states by the arrangement it is drawn in.
BookPlan ciclar_pagina(const BookPlan& plan, int page_number, const ProporcoesFotos& aspect_ratios,
                       const AjusteDoLivro& ajuste = {});

}  // namespace orvela
