#pragma once
// The photographer's edits of a plan: replace, remove or swap photographs, move,
// delete or add pages. Each one is a pure function that returns a new plan
// satisfying every rule of plan validation, or refuses with an input error in
// Portuguese and returns nothing; the plan given is never touched. Equal inputs
// give equal plans.
//
// A page whose photographs change keeps its layout while that layout still takes
// them (count, orientation, neighbours); otherwise it is laid out again by the
// rule that composes plans: the layouts of its count that accept its orientation,
// other than the previous page's, never a third dense page in a row, a panorama
// alone on its page, and when no layout takes the photographs, the run halved in
// its own order. Of those layouts it takes the one a composition would draw most
// often (the greatest editorial weight), with the photographs in the order that
// frames them best, so no chance is involved. Pages after an edit keep their
// layouts unless their new neighbour took the same one. The first page is the
// opening, the last the ending, the others a sequence or a pause by their size,
// and pages are numbered from 1 again.
//
// The cover is not a page of the plan: its photographs stay as they are, also
// those no longer on a page.
//
// `proporcoes` holds width / height (upright) of the session's photographs, those
// on pages and those left out of the book; a photograph it does not list is not
// of this session. On fitted pages (`ajuste`) the order that frames the photographs
// best is the one their fitted arrangement draws them in.
#include <string>
#include <vector>

#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

// The photograph in `slot` (from 0) of the page becomes `photo_id`, a photograph of
// the session that is on no page.
BookPlan substituir_foto(const BookPlan& plan, int page_number, int slot,
                         const std::string& photo_id, const ProporcoesFotos& proporcoes,
                         const AjusteDoLivro& ajuste = {});

// The photograph leaves the book; its page is laid out again with the others, and
// disappears when it had no other.
BookPlan remover_foto(const BookPlan& plan, const std::string& photo_id,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste = {});

// Two photographs of the book change places (on one page or across pages).
BookPlan trocar_fotos(const BookPlan& plan, const std::string& photo_a, const std::string& photo_b,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste = {});

// The page moves to position `destino` (1 = first page); the others keep their order.
// The moved page keeps its layout (what the photographer sees moving is the page as
// it was): the page before it gives way when the two would repeat a layout. A move
// that would need a page halved (three pages of four photographs in a row) is
// refused: a move never adds a page.
BookPlan mover_pagina(const BookPlan& plan, int page_number, int destino,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste = {});

// The page leaves the book; its photographs become unused. Refused where the pages
// around it would need one halved (three of four photographs in a row): the book
// loses exactly that page.
BookPlan excluir_pagina(const BookPlan& plan, int page_number, const ProporcoesFotos& proporcoes,
                        const AjusteDoLivro& ajuste = {});

// A new page of one, two or four unused photographs, in that order, placed after
// page `depois_de` (0 = before the first page); refused, as above, where another
// page would be halved for it.
BookPlan adicionar_pagina(const BookPlan& plan, const std::vector<std::string>& photo_ids,
                          int depois_de, const ProporcoesFotos& proporcoes,
                          const AjusteDoLivro& ajuste = {});

// The page (number) holding the photograph, or 0 when it is on none.
int pagina_da_foto(const BookPlan& plan, const std::string& photo_id);

}  // namespace orvela
