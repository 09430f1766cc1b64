/*
 * Only a RAW twin behind a developed file goes unreported; every other pairing yields a name and
 * reason.
 */
#include "orvela/fotos/captura.hpp"

namespace orvela {

std::optional<Falha> gemea_deixada(const Foto& gemea, const Foto& usada) {
    if (gemea.e_raw() && !usada.e_raw()) return std::nullopt;
    return Falha{nome_arquivo(gemea.caminho),
                 "mesmo nome de " + nome_arquivo(usada.caminho) + ", que foi a usada"};
}

}  // namespace orvela
