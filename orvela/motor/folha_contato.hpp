#pragma once
// The contact sheet in one call: every readable photograph of the folder, in
// natural file order, on uniform grid pages under a header and footer, after an
// optional cover. No editorial plan is made. Photographs are decoded on several
// threads, once each, at the reduced size their card needs; the PDF is published
// like every export (sibling temporary file, validation, destination lock).
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// Reads `por_pagina`, `paisagem`, `girar_horizontais` and `mostrar_codigos`
// besides the usual fields. Progress may be reported from several threads, one
// report at a time. Unreadable photographs become failures of the result. Input
// errors: `por_pagina` below 1, "Nenhuma foto encontrada nessa pasta.", "Nenhuma
// foto pôde ser lida. Veja a lista de erros."; without `sobrescrever` an existing
// destination is the file error of every export.
// With `caches`, the logo read by an earlier call is not read again.
Resultado gerar(const Config& config, const Progresso& progresso = {},
                const Cancelar& cancelar = {}, bool sobrescrever = true, Caches* caches = nullptr);

// The contact sheet's page: the book's format when one is chosen; with the default
// A4 landscape, A4 in the orientation `paisagem` asks for.
TamanhoPagina pagina_da_folha(const Config& config);

// The contact sheet's destination when none is given: "{folder name} - folha de
// contato.pdf" inside the folder, beside the proofs. The folder, and so the name,
// as completion makes them (com_padroes), whoever asks.
std::string saida_da_folha(const Config& config);

}  // namespace orvela
