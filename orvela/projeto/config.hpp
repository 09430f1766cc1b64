#pragma once
// The rendering configuration a project holds and its completion from the
// session folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/capas/estilo_capa.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/paginas/formato.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/valores.hpp"
#include "orvela/projeto/qualidade.hpp"

namespace orvela {

// ---- fixed values ----

// The widest bleed offered, in millimetres (labs ask for 2 to 5).
inline constexpr double SANGRIA_MAXIMA_MM = 5.0;
// Photographs on a contact-sheet page, at most.
inline constexpr int POR_PAGINA_MAXIMO = 48;
// The bleed labs ask for when none is chosen: what a lab export and a print PDF get.
inline constexpr double SANGRIA_LABORATORIO_MM = 3.0;
// The largest package a proof states, far above any session.
inline constexpr int PACOTE_MAXIMO = 100000;

// ---- configuration ----

// The fields of a configuration with their defaults, in their fixed order. Build a
// Config from it: Config cfg({.pasta = "...", .modo = Modo::fotolivro}).
struct ConfigCampos {
    std::string pasta{};            // session folder (required)
    std::string saida{};            // destination PDF path
    std::string titulo{};           // album title
    std::string subtitulo{};        // line under the cover title (a date by default)
    int por_pagina = 4;             // contact sheet: photographs per page
    bool paisagem = false;          // contact sheet: landscape pages
    bool girar_horizontais = true;  // contact sheet: turn landscape photographs
    NivelQualidade qualidade = NivelQualidade::normal;
    bool marca_dagua = true;                            // watermark proofs
    bool mostrar_codigos = true;                        // contact sheet: photo codes
    double marca_opacidade = 0.2;                       // <= 0 means no watermark
    double marca_largura = 0.62;                        // fraction of the photograph's width
    std::string logo{};                                 // studio logo image path
    std::string estudio{};                              // studio name
    std::string site{};                                 // site line
    std::string cor_fundo = std::string(FUNDO_PADRAO);  // cover background, hex
    FundoPaginas fundo_paginas = FundoPaginas::branco;  // internal page background
    bool sombra_fotos = false;                          // shadow under page photographs
    bool recursivo = false;                             // list subfolders too
    double sangria_mm = 0.0;         // bleed for the print lab, 0..SANGRIA_MAXIMA_MM
    FormatoLivro formato{};          // the book's page shape and size
    bool impressao = false;          // photobooks: the PDF as PDF/X-4, for a print shop
    std::string perfil_impressao{};  // its output ICC profile; empty: the standard CMYK press
    bool capa_mosaico = true;        // make a cover page at all
    EstiloCapa estilo_capa = EstiloCapa::classica;
    std::string foto_capa_id{};  // classic cover photo chosen by hand
    double capa_foco_x = 0.5;
    double capa_foco_y = 0.5;
    double capa_zoom = 1.0;
    std::string capa_enquadramento = "automatico";   // or "manual"
    std::string chamada = "Escolha suas favoritas";  // proofs: the cover's call to the client
    std::string nota_capa =
        "CADA FOTO TRAZ SEU CÓDIGO LOGO ABAIXO";  // proofs: the line under the call
    int limite = 0;                               // keep only the first N photographs; 0 keeps all
    Modo modo = Modo::prova;                      // mode of a newly composed plan
    std::int64_t semente = 0;                     // seed of a newly composed plan
    std::vector<std::string> cover_ids{};         // cover photographs chosen by hand, in order
    bool formulario = true;                       // proofs: a "favorita" box beside each code
    std::vector<std::string> selecao{};  // codes of the chosen photographs; empty keeps all
    // internal pages fitted to their photographs, or the catalogue's slots
    ModoDiagramacao diagramacao = ModoDiagramacao::ajustada;
    double medianiz_mm = MEDIANIZ_PADRAO_MM;  // gutter between photographs, 0..MEDIANIZ_MAXIMA_MM
    OrdemFotos ordem = OrdemFotos::nome;      // the session's order: by name or by capture time
    // The catalogue: only photographs rated at least this go in; -1 lets the
    // rejected ones in too, 0 leaves them out.
    int avaliacao_minima = 0;
    int pacote = 0;  // proofs: photographs the client's package includes; 0 says nothing

    bool operator==(const ConfigCampos&) const = default;
};

// A rendering configuration. Mutable and owned by whoever builds it; building one
// checks the book format (Erro valor_invalido "Formato do livro inválido: …").
class Config : public ConfigCampos {
public:
    explicit Config(ConfigCampos campos);

    // A new configuration completed from the folder: absolute folder without
    // trailing separators, title, date line and destination filled in. The
    // receiver is left unchanged.
    Config com_padroes() const;

    bool operator==(const Config&) const = default;
};

// The PDF a configuration exports to when none was chosen: "{folder name} -
// provas.pdf" for proofs and "{folder name} - fotolivro.pdf" for the clean
// photobook, inside the folder (a book named "provas" is how a clean book reaches a
// client by mistake).
std::string saida_padrao(const ConfigCampos& config);

// The destination to offer for an export: the configuration's own, unless it is
// the default name of the other mode (chosen when the book was still a proof),
// which gives way to this mode's default.
std::string saida_sugerida(const ConfigCampos& config);

// The line under a proof cover's call: the photographer's own, or, while it is still
// the default, one that tells the client to tick the boxes when the proof has them.
std::string nota_da_prova(const ConfigCampos& config, bool caixas);

// A proof cover's call to the client: the photographer's own, or, while it is
// still the default and the proof names a package, "Escolha até N fotos".
std::string chamada_da_prova(const ConfigCampos& config);

// The bleed in PDF points, `sangria_mm` held within 0..SANGRIA_MAXIMA_MM.
double sangria_em_pontos(const ConfigCampos& config);

// The gutter in PDF points, `medianiz_mm` held within 0..MEDIANIZ_MAXIMA_MM.
double medianiz_em_pontos(const ConfigCampos& config);

}  // namespace orvela
