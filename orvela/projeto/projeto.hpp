#pragma once
// Projects: the reproducible metadata of one album (configuration, exact plan,
// the plan before the last regeneration, source paths) and its JSON file.
// A project never holds images; its photographs stay in the session folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/regra_de_publicacao.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/marcas.hpp"

namespace orvela {

// Schema version written into every project file. Since version 5 a plan may
// leave photographs of photo_paths out of the book (the photographer took them
// out, and regeneration leaves them out), and the cover may show photographs that
// are on no page. Version 4 files are read as they are: their plans held every
// photograph the analysis had measured. Since version 6 the configuration says
// whether internal pages are fitted to their photographs ("diagramacao") and with
// what gutter ("medianiz_mm"), the book's format and the print PDF (with its output
// profile), the session's order, the catalogue's minimum rating and the client's
// package; older files keep the catalogue's own slots on the A4 book as a screen
// PDF, in the order of the names with every photograph in and no package, so they
// export as they always did. A version 6 file may also hold the photographer's marks
// ("marcas") and the client's last choice ("escolhas_do_cliente"); a file without
// them has no marks and no choice.
inline constexpr int PROJECT_SCHEMA_VERSION = 6;
// Cover background of a project that does not say otherwise.
inline constexpr std::string_view COR_FUNDO_PROJETO = "#F6F0E8";
// The longest title, date line, studio, site or cover call a project holds, in
// characters: longer ones are refused when saving and when reading.
inline constexpr std::size_t TEXTO_MAXIMO_PROJETO = 1000;

// ---- configuration snapshot ----

// The configuration of a project: the same fields as Config, in the same order.
// Treat it as immutable: a change is a new ProjectConfig. Building one checks the
// page background, the cover style and the cover framing, and clamps the classic
// cover's focus to 0..1, its zoom to 1.0..2.5, the bleed to 0..SANGRIA_MAXIMA_MM
// and the gutter to 0..MEDIANIZ_MAXIMA_MM (not-a-number ends at the lower bound).
class ProjectConfig : public ConfigCampos {
public:
    explicit ProjectConfig(ConfigCampos campos);
    // A Config converts implicitly, as from_motor_config does.
    ProjectConfig(const Config& config);  // NOLINT(google-explicit-constructor)

    // The field defaults of a project: those of Config, except the cover
    // background COR_FUNDO_PROJETO.
    static ConfigCampos campos_padrao();

    static ProjectConfig from_motor_config(const Config& config);
    // From a JSON object of field names to values; absent keys take the project
    // defaults. A key that is not a field name, a missing "pasta" or a value of
    // another JSON type than its field's is an Erro projeto_invalido; invalid
    // values throw the constructor's Erro.
    static ProjectConfig from_data(const nlohmann::ordered_json& data);

    // A fresh engine configuration with every field; the caller owns it.
    Config to_motor_config() const;
    // Every field name with its value, in field order.
    nlohmann::ordered_json to_data() const;

    bool operator==(const ProjectConfig&) const = default;
};

// ---- project state ----

// One open project (immutable record). Photo ids in the plans are entries of
// photo_paths; cache_keys are opaque and carried along unchanged.
struct ProjectState {
    ProjectConfig config;
    BookPlan plan;
    std::vector<std::string> photo_paths{};
    std::vector<std::string> cache_keys{};
    std::optional<BookPlan> previous_plan{};
    // The photographer's marks, by photograph of photo_paths.
    MarcasDasFotos marcas{};
    // The photographs the client chose in the last choice read back (of photo_paths,
    // in the session's order).
    std::vector<std::string> escolhidas_do_cliente{};

    // The entries of photo_paths, in order, with no file at them now. Computed at
    // every call, never stored.
    std::vector<std::string> missing_paths() const;

    bool operator==(const ProjectState&) const = default;
};

// Writes the project atomically: a temporary file created exclusively beside
// the destination, forced to disk, then renamed onto `path`. On any failure the
// earlier file at `path` stays as it was and no temporary file is left. An
// existing file is replaced only with `sobrescrever` (the desk asks first), and
// never when it is one of the state's photographs, a folder, a device or a FIFO
// (the publication rule, regra_de_publicacao.hpp).
void save_project(const std::string& path, const ProjectState& state, bool sobrescrever = true);

// The publication rule of a project file: replacing as asked, never over one of `fotos`.
RegraDePublicacao regra_do_projeto(bool sobrescrever, const std::vector<std::string>& fotos);

// Reads, upgrades and validates a project file; never opens an image. Throws
// Erro arquivo_ilegivel when the file cannot be read, valor_invalido when it is not
// UTF-8, and projeto_invalido for everything else this version cannot read safely.
ProjectState load_project(const std::string& path);

}  // namespace orvela
