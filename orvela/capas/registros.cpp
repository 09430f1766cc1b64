#include "orvela/capas/registros.hpp"

namespace orvela {

bool CoverPhoto::has_metadata() const {
    return quality || sharpness || exposure || density || similarity_group;
}

CoverWarning aviso_logo_ausente() {
    return {std::string(LOGO_AUSENTE), "O logotipo não foi encontrado; a capa foi criada sem ele."};
}

CoverWarning aviso_logo_ilegivel() {
    return {std::string(LOGO_ILEGIVEL), "O logotipo não pôde ser lido; a capa foi criada sem ele."};
}

CoverWarning aviso_rosto_em_area_de_risco() {
    return {std::string(ROSTO_EM_AREA_DE_RISCO),
            "Um rosto pode ficar próximo à área de risco desta máscara; revise a capa."};
}

}  // namespace orvela
