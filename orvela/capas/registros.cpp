/*
 * Builds the non-blocking cover warnings, each a fixed code with a Portuguese message, and answers
 * two questions about a photograph record. The logo check chooses among the logo warnings by
 * looking at the file system, so a caller gets either one warning or nothing.
 */
#include "orvela/capas/registros.hpp"

#include <filesystem>

#include "orvela/base/texto/texto.hpp"

namespace orvela {

bool CoverPhoto::has_metadata() const {
    // Tests presence, not value: a measured 0.0 still counts.
    return quality || sharpness || exposure || density || similarity_group;
}

CoverWarning aviso_logo_ausente() {
    return {std::string(LOGO_AUSENTE), "O logotipo não foi encontrado; a capa foi criada sem ele."};
}

CoverWarning aviso_logo_ilegivel() {
    return {std::string(LOGO_ILEGIVEL), "O logotipo não pôde ser lido; a capa foi criada sem ele."};
}

CoverWarning aviso_logo_nao_comum() {
    // Shares its code with aviso_logo_ilegivel; only the message tells the two apart.
    return {std::string(LOGO_ILEGIVEL),
            "O logotipo não é um arquivo comum; a capa foi criada sem ele."};
}

std::optional<CoverWarning> aviso_do_caminho_do_logo(std::string_view caminho) {
    const std::string_view aparado = aparar(caminho);
    if (aparado.empty()) return aviso_logo_ausente();
    std::error_code erro;
    // With the error_code overload a failed query comes back as a file type instead of an
    // exception. Links are followed, so a dangling one is not_found.
    const auto estado = std::filesystem::status(std::filesystem::path(std::string(aparado)), erro);
    switch (estado.type()) {
        case std::filesystem::file_type::regular: return std::nullopt;
        case std::filesystem::file_type::not_found: return aviso_logo_ausente();
        case std::filesystem::file_type::none:
            // a name too long for any file names nothing; anything else cannot be examined
            if (erro == std::errc::filename_too_long) return aviso_logo_ausente();
            return aviso_logo_ilegivel();
        default: return aviso_logo_nao_comum();
    }
}

CoverWarning aviso_logo_sem_lugar() {
    return {std::string(LOGO_SEM_LUGAR),
            "A capa clássica não leva logotipo; o logotipo informado ficou fora dela."};
}

CoverWarning aviso_rosto_em_area_de_risco(std::string_view codigo) {
    return {std::string(ROSTO_EM_AREA_DE_RISCO),
            "A cabeça de uma pessoa em " + std::string(codigo) +
                " não coube inteira na capa; troque a foto ou revise a capa."};
}

std::string CoverPhoto::codigo_exibido() const {
    // With no code, "fotos/IMG_01.jpg" shows as "IMG_01".
    return codigo.empty() ? std::filesystem::path(id).stem().string() : codigo;
}

}  // namespace orvela
