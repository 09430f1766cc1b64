#pragma once
// Exporting a plan: every photograph encoded, the cover and the pages drawn into a
// temporary PDF beside the destination, the finished file reopened and validated,
// and only then published under the destination's publication lock.
#include <string>
#include <vector>

#include "orvela/base/sistema/progresso.hpp"
#include "orvela/base/sistema/regra_de_publicacao.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// With `caches`, the folder's measurements, the logo and the kept decodes come from
// earlier calls (a one-shot export needs none: it measures the folder once).
Resultado exportar(const Config& config, const BookPlan& plan, const Progresso& progresso = {},
                   const Cancelar& cancelar = {}, bool sobrescrever = true,
                   Caches* caches = nullptr);

// The publication rule of an exported PDF (and of a contact sheet): replacing as
// the caller says, never over one of `fotos` (the session's photographs).
RegraDePublicacao regra_do_pdf(bool overwrite, const std::vector<std::string>& fotos = {});

}  // namespace orvela
