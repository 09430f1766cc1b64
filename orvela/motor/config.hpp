#pragma once
// The engine's rendering configuration and its completion from the session
// folder, the quality table, the fixed raster sizes and the result records that
// the engine's operations hand back to the front ends.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvela/base/erros.hpp"
#include "orvela/base/imagem.hpp"
#include "orvela/capas/estilo_capa.hpp"
#include "orvela/capas/registros.hpp"
#include "orvela/motor/qualidade.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/plano/valores.hpp"

namespace orvela {

// ---- fixed values ----

// Longest side of the photographs handed to the mosaic and curves covers.
inline constexpr int LADO_MINIATURA = 320;
// Resolution of every cover raster (an A4 landscape cover is 1754 x 1240 pixels).
inline constexpr int DPI_MOSAICO = 150;

// The widest bleed offered, in millimetres (labs ask for 2 to 5).
inline constexpr double SANGRIA_MAXIMA_MM = 5.0;

// ---- configuration ----

// The fields of a configuration with their defaults, in their fixed order. Build a
// Config from it: Config cfg({.pasta = "...", .modo = Modo::fotolivro}).
struct ConfigCampos {
    std::string pasta{};      // session folder (required)
    std::string saida{};      // destination PDF path
    std::string titulo{};     // album title
    std::string subtitulo{};  // line under the cover title (a date by default)
    int por_pagina = 4;     // contact sheet: photographs per page
    bool paisagem = false;  // contact sheet: landscape pages
    bool girar_horizontais = true;  // contact sheet: turn landscape photographs
    NivelQualidade qualidade = NivelQualidade::normal;
    bool marca_dagua = true;           // watermark proofs
    bool mostrar_codigos = true;       // contact sheet: photo codes
    double marca_opacidade = 0.2;      // <= 0 means no watermark
    double marca_largura = 0.62;       // fraction of the photograph's width
    std::string logo{};                  // studio logo image path
    std::string estudio{};               // studio name
    std::string site{};                  // site line
    std::string cor_fundo = std::string(FUNDO_PADRAO);  // cover background, hex
    std::string fundo_paginas = "branco";  // internal page background preset
    bool sombra_fotos = false;             // shadow under page photographs
    bool recursivo = false;                // list subfolders too
    double sangria_mm = 0.0;               // bleed for the print lab, 0..SANGRIA_MAXIMA_MM
    bool capa_mosaico = true;              // make a cover page at all
    EstiloCapa estilo_capa = EstiloCapa::classica;
    std::string foto_capa_id{};              // classic cover photo chosen by hand
    double capa_foco_x = 0.5;
    double capa_foco_y = 0.5;
    double capa_zoom = 1.0;
    std::string capa_enquadramento = "automatico";  // or "manual"
    std::string chamada = "Escolha suas favoritas";  // proofs: the cover's call to the client
    std::string nota_capa = "CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO";  // proofs: the line under the call
    int limite = 0;                  // keep only the first N photographs; 0 keeps all
    Modo modo = Modo::prova;         // mode of a newly composed plan
    std::int64_t semente = 0;        // seed of a newly composed plan
    std::vector<std::string> cover_ids{};  // cover photographs chosen by hand, in order
    bool formulario = true;                 // proofs: a "favorita" box beside each code
    std::vector<std::string> selecao{};    // codes of the chosen photographs; empty keeps all

    bool operator==(const ConfigCampos&) const = default;
};

// A rendering configuration. Mutable and owned by whoever builds it; building one
// checks the page background (Erro valor_invalido "Fundo das páginas inválido.").
class Config : public ConfigCampos {
public:
    explicit Config(ConfigCampos campos);

    // A new configuration completed from the folder: absolute folder without
    // trailing separators, title, date line and destination filled in. The
    // receiver is left unchanged.
    Config com_padroes() const;

    bool operator==(const Config&) const = default;
};

// The line under a proof cover's call: the photographer's own, or, while it is still
// the default, one that tells the client to tick the boxes when the proof has them.
std::string nota_da_prova(const ConfigCampos& config, bool caixas);

// The bleed in PDF points, `sangria_mm` held within 0..SANGRIA_MAXIMA_MM.
double sangria_em_pontos(const ConfigCampos& config);

// ---- results ----

// An unreadable photograph: (file name, message).
using Falha = std::pair<std::string, std::string>;

// No photograph of the folder could be read. The message sends the user to the
// list, so the list travels with it for the front ends to show.
class NenhumaFotoLegivel : public Erro {
public:
    explicit NenhumaFotoLegivel(std::vector<Falha> falhas_)
        : Erro(CodigoErro::nenhuma_foto_legivel, "Nenhuma foto pôde ser lida. Veja a lista de erros."),
          falhas(std::move(falhas_)) {}
    std::vector<Falha> falhas;
};

// Below this a print looks soft at reading distance.
inline constexpr int PPI_MINIMO = 150;

// A photograph placed with fewer than PPI_MINIMO pixels per inch at the chosen
// quality, once per photograph: the page where it has fewest (the first of them
// on a tie) and that resolution, rounded.
struct AvisoResolucao {
    std::string photo_id;
    std::string codigo;
    int ppi = 0;
    int pagina = 0;  // the plan's page number
    bool operator==(const AvisoResolucao&) const = default;
};

// The outcome of an export (mutable, owned by its receiver).
struct Resultado {
    std::string saida{};   // path of the published PDF
    int fotos = 0;       // distinct photographs placed on pages
    int paginas = 0;     // internal pages (the cover is not counted)
    std::vector<Falha> falhas;
    std::vector<CoverWarning> warnings;
    std::vector<AvisoResolucao> resolucao;  // in page order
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
