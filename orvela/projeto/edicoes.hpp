#pragma once
// The edits of a project that compose no new plan: the output mode, the cover
// style, the page appearance, the cover's identity and texts, the photographs of
// the multi-photo cover, the classic cover's photograph and crop, and the output
// settings. Each is a pure operation: it takes a state and returns the edited one,
// equal to the given one when nothing changes. Every edit keeps the photo paths,
// the cache keys and the previous plan, so it never removes the undo of the last
// regeneration. A refusal changes nothing and is an Erro valor_invalido with the
// sentence to show.
//
// The configuration edits have a second form over a bare configuration, for a
// folder's configuration before it has a project: the same rule either way. The
// desk and the command line make their edits through these.
#include <optional>
#include <string>
#include <vector>

#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/estilo_capa.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/valores.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/marcas.hpp"
#include "orvela/projeto/projeto.hpp"
#include "orvela/projeto/qualidade.hpp"

namespace orvela {

// The mode, with what goes with it: proofs carry the watermark and the photo codes.
// The plan and the previous plan are retagged; their pages stay.
ConfigCampos definir_modo(ConfigCampos config, Modo modo);
ProjectState definir_modo(const ProjectState& estado, Modo modo);

ConfigCampos definir_estilo_capa(ConfigCampos config, EstiloCapa estilo);
ProjectState definir_estilo_capa(const ProjectState& estado, EstiloCapa estilo);

ConfigCampos definir_aparencia(ConfigCampos config, FundoPaginas fundo, bool sombra);
ProjectState definir_aparencia(const ProjectState& estado, FundoPaginas fundo, bool sombra);

// The cover's identity: title, studio, site and logo always (each trimmed of
// surrounding white space), and the date line, the proof's call and the line under
// it only when given.
struct IdentidadeDaCapa {
    std::string titulo;
    std::string estudio;
    std::string site;
    std::string logo;
    std::optional<std::string> subtitulo;
    std::optional<std::string> chamada;
    std::optional<std::string> nota;
    bool operator==(const IdentidadeDaCapa&) const = default;
};
ConfigCampos definir_identidade(ConfigCampos config, const IdentidadeDaCapa& identidade);
ProjectState definir_identidade(const ProjectState& estado, const IdentidadeDaCapa& identidade);

// The photograph at `posicao` (from 0) of the multi-photo cover, the others kept in
// place; the list goes into the configuration too, so a regeneration keeps it.
// Refused: a position outside the cover ("Posição de capa inválida."), a
// photograph on no page ("A fotografia escolhida não pertence a este projeto.")
// or already on the cover elsewhere ("Essa fotografia já está na capa.").
ProjectState trocar_foto_da_capa(const ProjectState& estado, int posicao,
                                 const std::string& photo_id);

// The classic cover's photograph, framed automatically again from the centre (a
// crop made for another photograph means nothing for this one). Refused: a
// photograph neither of the project nor on a page.
ProjectState escolher_foto_classica(const ProjectState& estado, const std::string& photo_id);

// The classic cover's crop, of `photo_id` when given, else of the photograph chosen
// before; the configuration holds the focus to 0..1 and the zoom to 1..2.5.
// Refused: a mode other than MODO_MANUAL or MODO_AUTOMATICO ("Enquadramento da capa
// inválido."), a photograph that does not belong ("A fotografia exibida não pertence
// a este projeto.").
ProjectState definir_recorte_classico(const ProjectState& estado, const ClassicCrop& recorte,
                                      const std::optional<std::string>& photo_id = std::nullopt);

// ---- output settings ----

// The proofs' watermark opacity, held to 0..1; not a number is refused
// ("Opacidade da marca d'água inválida.").
ConfigCampos definir_opacidade_marca(ConfigCampos config, double opacidade);
ProjectState definir_opacidade_marca(const ProjectState& estado, double opacidade);

ConfigCampos definir_qualidade(ConfigCampos config, NivelQualidade qualidade);
ProjectState definir_qualidade(const ProjectState& estado, NivelQualidade qualidade);

// The bleed, held to 0..SANGRIA_MAXIMA_MM; not a number is refused ("Sangria
// inválida.").
ConfigCampos definir_sangria(ConfigCampos config, double milimetros);
ProjectState definir_sangria(const ProjectState& estado, double milimetros);

// Whether the next analysis lists the subfolders too.
ConfigCampos incluir_subpastas(ConfigCampos config, bool incluir);
ProjectState incluir_subpastas(const ProjectState& estado, bool incluir);

// The contact sheet's photographs per page, held to 1..FOTOS_POR_PAGINA_MAXIMO.
inline constexpr int FOTOS_POR_PAGINA_MAXIMO = 48;
ConfigCampos definir_fotos_por_pagina(ConfigCampos config, int por_pagina);
ProjectState definir_fotos_por_pagina(const ProjectState& estado, int por_pagina);

// The PDF's destination, saved with the project.
ConfigCampos definir_saida(ConfigCampos config, const std::string& caminho);
ProjectState definir_saida(const ProjectState& estado, const std::string& caminho);

// Photobooks: the PDF as PDF/X-4 for a print shop, for the condition of the output
// ICC profile `perfil` (empty: the standard CMYK press), trimmed of surrounding
// white space. A proof keeps the setting for when it becomes a photobook; its own
// export goes to the screen.
ConfigCampos definir_impressao(ConfigCampos config, bool impressao, const std::string& perfil);
ProjectState definir_impressao(const ProjectState& estado, bool impressao,
                               const std::string& perfil);

// ---- the book ----

// Internal pages fitted to their photographs, or the catalogue's fixed slots. The
// plan stays: its pages name a layout and photographs, never rectangles.
ConfigCampos definir_diagramacao(ConfigCampos config, ModoDiagramacao modo);
ProjectState definir_diagramacao(const ProjectState& estado, ModoDiagramacao modo);

// The gutter between photographs, held to 0..MEDIANIZ_MAXIMA_MM; not a number is
// refused ("Medianiz inválida.").
ConfigCampos definir_medianiz(ConfigCampos config, double milimetros);
ProjectState definir_medianiz(const ProjectState& estado, double milimetros);

// The book's format; one outside the limits of the formats is refused with the
// configuration's own message ("Formato do livro inválido: …").
ConfigCampos definir_formato(ConfigCampos config, FormatoLivro formato);
ProjectState definir_formato(const ProjectState& estado, FormatoLivro formato);

// The photographs of the client's package that a proof states ("Escolha até N
// fotos"), held to 0..PACOTE_MAXIMO; 0 states none.
ConfigCampos definir_pacote(ConfigCampos config, int pacote);
ProjectState definir_pacote(const ProjectState& estado, int pacote);

// The session's order for the next analysis: by file name or by capture time.
ConfigCampos definir_ordem(ConfigCampos config, OrdemFotos ordem);
ProjectState definir_ordem(const ProjectState& estado, OrdemFotos ordem);

// The lowest catalogue rating the next analysis takes, held to
// AVALIACAO_REJEITADA..AVALIACAO_MAXIMA (-1 lets the rejected frames in too).
ConfigCampos definir_avaliacao_minima(ConfigCampos config, int avaliacao);
ProjectState definir_avaliacao_minima(const ProjectState& estado, int avaliacao);
// ---- marks and the client's choice ----

// The photographer's mark given to photographs of the project (marcar, marcas.hpp).
// Refused: no photograph, or one that is not of the project ("A fotografia escolhida
// não pertence a este projeto.").
ProjectState marcar_fotos(const ProjectState& estado, const std::vector<std::string>& ids,
                          const Marcacao& marcacao);

// The photographs of the project the client chose, in the project's order (those
// that are not of it are left out).
ProjectState definir_escolhidas_do_cliente(const ProjectState& estado,
                                           const std::vector<std::string>& ids);

// Photographs the project had no word on take the marks their catalogue gives them
// (`fotos`, measured now); those it holds keep theirs, whatever the catalogue says
// now.
ProjectState com_marcas_do_catalogo(const ProjectState& estado, const std::vector<PhotoInfo>& fotos,
                                    const std::vector<std::string>& ja_conhecidas);

}  // namespace orvela
