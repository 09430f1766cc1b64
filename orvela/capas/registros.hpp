#pragma once
// The records every cover style exchanges with the rest of the engine: the
// identity inputs, the photograph handed to a style, the rendered cover, its
// non-blocking warnings and what rendering a cover page reports back. They depend
// on the platform alone, so the page and engine stages can hold them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/paginas/texto_capa.hpp"

namespace orvela {

// A non-blocking problem found while composing a cover.
struct CoverWarning {
    std::string code;
    std::string message;
    bool operator==(const CoverWarning&) const = default;
};

// The identity inputs of a cover. The site is printed unchanged; an empty logo
// path means no logo (reported as a missing logo).
struct IdentityData {
    std::string title;
    std::string studio;
    std::string site;
    std::string logo_path;
    // A proof: the title field gives its lower part to the call to the client.
    bool com_chamada = false;
    bool operator==(const IdentityData&) const = default;
};

// One photograph handed to a cover style. The image is borrowed: it belongs to
// the caller, who keeps it alive during the call; no style modifies or releases
// it. The measures are optional metadata from the photo's PhotoInfo.
struct CoverPhoto {
    std::string id;
    const Imagem* image = nullptr;
    // The photograph's code for messages; empty: the id's file name without extension.
    std::string codigo{};
    std::optional<double> quality;
    std::optional<double> sharpness;
    std::optional<double> exposure;
    std::optional<double> density;
    // Outer optional: the entry is present; inner: its value (a present entry with
    // no group still counts as metadata).
    std::optional<std::optional<int>> similarity_group;
    int avaliacao = 0;  // the catalogue's stars (PhotoInfo::avaliacao); not a measure
    bool manual_order = false;
    // The same photograph upright at a size that covers (largura, altura), for the
    // pixels a cover finally shows; absent when `image` is all there is. `image`
    // stays what the cover style judges and frames.
    std::function<Imagem(int largura, int altura)> abrir_nitida;
    // The faces of the photograph (normalized) when they were already searched on a
    // decode larger than `image`: a thumbnail is too small to find a face that
    // still shows in a cover cell. Absent: the style searches `image` itself.
    std::optional<std::vector<FaceBox>> rostos;

    // At least one of the four measures or the similarity group entry is present.
    bool has_metadata() const;
    // The code a message names the photograph by.
    std::string codigo_exibido() const;
};

// A rendered cover. `imagem` (RGB) belongs to the receiver. With `identity_embedded`
// the cover carries all its text: in the picture, or in `textos` over it.
struct Capa {
    Imagem imagem;
    double ancora = 0.0;  // where the document's own cover text starts (page fraction)
    bool identity_embedded = false;
    std::vector<CoverWarning> warnings;
    std::vector<std::string> used_photo_ids;
    std::vector<TextoCapa> textos;
    // With the identity embedded: where a proof's call and note go.
    std::optional<CampoChamada> chamada;
};

inline constexpr std::string_view LOGO_AUSENTE = "logo_ausente";
inline constexpr std::string_view LOGO_ILEGIVEL = "logo_ilegivel";
inline constexpr std::string_view ROSTO_EM_AREA_DE_RISCO = "rosto_em_area_de_risco";
inline constexpr std::string_view LOGO_SEM_LUGAR = "logo_sem_lugar";

CoverWarning aviso_logo_ausente();
CoverWarning aviso_logo_ilegivel();
// A folder, a FIFO or a device where the logo should be: unreadable, and says why.
CoverWarning aviso_logo_nao_comum();
// A logo given for the classic cover, which carries none.
CoverWarning aviso_logo_sem_lugar();
// A cover that could not keep a head whole, naming the photograph by its code.
CoverWarning aviso_rosto_em_area_de_risco(std::string_view codigo);

// The warning for a logo path that names no regular file to read: absent for an
// empty path or nothing there, unreadable when it cannot even be examined, not a
// regular file for anything else; nothing when a regular file (or a link to one)
// is there. Never opens the path.
std::optional<CoverWarning> aviso_do_caminho_do_logo(std::string_view caminho);

// Message of the texto_nao_cabe raised for the curves cover's identity.
inline constexpr std::string_view TEXTO_DA_CAPA_NAO_CABE =
    "O texto da capa não cabe. Abrevie o conteúdo antes de exportar.";

// Width and height in pixels of the classic cover's photo area.
using AlvoCapa = std::pair<int, int>;

// What rendering a cover page reports back to the preview and the export.
struct CoverRenderResult {
    std::vector<CoverWarning> warnings;
    std::string classic_photo_id{};
    std::optional<AlvoCapa> classic_photo_target;
};

}  // namespace orvela
