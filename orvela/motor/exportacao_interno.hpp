#pragma once
// What the PDF export and the lab export share: the book drawn into an editorial
// document, page after page, and the outcome reported from it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// The printing condition of a print PDF, or absent for a screen PDF. A proof is
// never a print file: the input error "O PDF para impressão é do fotolivro: …".
std::optional<pdf::CondicaoImpressao> condicao_da_exportacao(const Config& config, Modo mode);

// The least resolution a photograph should have on paper at a quality: the
// quality's own, never below PPI_MINIMO.
int ppi_minimo(NivelQualidade qualidade);

struct LivroDesenhado {
    Documento documento;
    bool com_capa = false;
    bool com_observacoes = false;  // a proof with boxes ends on the page for the client's note
    std::vector<CoverWarning> avisos;
    std::vector<Falha> falhas;
    std::map<std::string, TamanhoImagem> embutidas;  // pixels of each photograph as embedded
    std::map<std::string, double> proporcoes;        // its shape, as its page placed it
    std::vector<std::string> arquivos_da_sessao;     // never written over (regra_do_pdf)
};

// Prepares every photograph of the plan (each goes into the document as soon as it
// is encoded), then calls `reservar`, where the caller reserves what it writes to
// (nothing has been written before), then draws the cover and every page with the
// reports "Diagramando o PDF…" and "Diagramando… página {i} de {n}", and a proof's
// page for the client's name and note; a proof with boxes records its session. A
// printed text that lost control characters adds its warning. `completa` is the
// completed configuration.
LivroDesenhado desenhar_livro(Caches& caches, const Config& completa, const BookPlan& plan,
                              std::optional<pdf::CondicaoImpressao> impressao,
                              const Progresso& progresso, const Cancelar& cancelar,
                              const std::function<void()>& reservar);

// The outcome of a published book: its path, counts, failures, cover warnings and
// the photographs under `ppi` on paper, named by their PDF page.
Resultado resultado_do_livro(const Config& completa, const BookPlan& plan, LivroDesenhado& livro,
                             int ppi);

}  // namespace orvela
