#pragma once
// The records the engine's operations hand back to the front ends: an export's
// outcome, a preview's thumbnails, a composed plan with its photographs.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/capas/registros.hpp"
#include "orvela/fotos/captura.hpp"
#include "orvela/fotos/foto_medida.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

// No photograph of the folder could be read. The message sends the user to the
// list, so the list travels with it for the front ends to show.
class NenhumaFotoLegivel : public Erro {
public:
    explicit NenhumaFotoLegivel(std::vector<Falha> falhas_)
        : Erro(CodigoErro::nenhuma_foto_legivel,
               "Nenhuma foto pôde ser lida. Veja a lista de erros."),
          falhas(std::move(falhas_)) {}
    std::vector<Falha> falhas;
};

// Below this a print looks soft at reading distance, whatever the quality asked.
inline constexpr int PPI_MINIMO = 150;

// A photograph placed with fewer pixels per inch than the book asks for (the
// chosen quality's resolution, never below PPI_MINIMO), once per photograph: the
// page where it has fewest (the first of them on a tie) and that resolution,
// rounded.
struct AvisoResolucao {
    std::string photo_id;
    std::string codigo;
    int ppi = 0;
    int pagina = 0;      // the plan's page number
    int pagina_pdf = 0;  // the same page as the PDF numbers it (after the cover)
    int limite = PPI_MINIMO;
    bool operator==(const AvisoResolucao&) const = default;
};

// The outcome of an export (mutable, owned by its receiver).
struct Resultado {
    std::string saida{};  // path of the published PDF
    int fotos = 0;        // distinct photographs placed on pages
    int paginas = 0;      // internal pages (the cover is not counted)
    std::vector<Falha> falhas;
    std::vector<CoverWarning> warnings;
    std::vector<AvisoResolucao> resolucao;  // in page order
    std::vector<std::string> arquivos;      // a lab export's files, in order
};

// A thumbnail that may be shared with the thumbnail cache: read-only.
using Miniatura = std::shared_ptr<const Imagem>;

// RGB thumbnails (cover first when one was rendered, then one per page in plan
// order) with the cover diagnostics of the preview. Read-only; usable as a
// sequence of thumbnails. Page thumbnails may be the very images held by the
// thumbnail cache.
class PreviewResult {
public:
    explicit PreviewResult(std::vector<Miniatura> miniaturas,
                           std::vector<CoverWarning> warnings = {},
                           std::string classic_photo_id = {},
                           std::optional<AlvoCapa> classic_photo_target = std::nullopt);

    std::size_t size() const { return miniaturas_.size(); }
    bool empty() const { return miniaturas_.empty(); }
    const Imagem& operator[](std::size_t i) const { return *miniaturas_[i]; }
    const Imagem& at(std::size_t i) const { return *miniaturas_.at(i); }
    const Miniatura& miniatura(std::size_t i) const { return miniaturas_.at(i); }
    std::vector<Miniatura>::const_iterator begin() const { return miniaturas_.begin(); }
    std::vector<Miniatura>::const_iterator end() const { return miniaturas_.end(); }

    const std::vector<CoverWarning>& warnings() const { return warnings_; }
    const std::string& classic_photo_id() const { return classic_photo_id_; }
    const std::optional<AlvoCapa>& classic_photo_target() const { return classic_photo_target_; }

private:
    std::vector<Miniatura> miniaturas_;
    std::vector<CoverWarning> warnings_;
    std::string classic_photo_id_{};
    std::optional<AlvoCapa> classic_photo_target_;
};

// A plan composed from a folder, with the measured photographs and the failures.
struct PlanAnalysisResult {
    BookPlan plan;
    std::vector<PhotoInfo> photos;  // analysis order
    std::vector<Falha> failures;
};

// One page laid out again: the new plan and that page's thumbnail (owned by the
// receiver).
struct PageCycleResult {
    BookPlan plan;
    int page_number = 0;
    Imagem thumbnail;
};

}  // namespace orvela
