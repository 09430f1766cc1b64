/*
 * Hashes a measured photograph by folding its fields one at a time into a running seed, so that
 * records equal under the defaulted comparison also hash equally.
 */
#include "orvela/fotos/foto_medida.hpp"

#include "orvela/base/sistema/numeros.hpp"

namespace {

template <typename T>
std::size_t h(const T& valor) {
    return std::hash<T>{}(valor);
}

}  // namespace

std::size_t std::hash<orvela::PhotoInfo>::operator()(const orvela::PhotoInfo& p) const noexcept {
    std::size_t s = h(p.id);
    orvela::combinar_hash(s, h(p.path));
    orvela::combinar_hash(s, h(p.label));
    orvela::combinar_hash(s, h(p.width));
    orvela::combinar_hash(s, h(p.height));
    orvela::combinar_hash(s, h(p.index));
    orvela::combinar_hash(s, h(p.sharpness));
    orvela::combinar_hash(s, h(p.exposure));
    orvela::combinar_hash(s, h(p.density));
    orvela::combinar_hash(s, h(p.quality));
    // With no group a plain 0 is mixed in; the +1 keeps a group whose own hash is 0 apart from
    // that.
    orvela::combinar_hash(s, p.similarity_group ? h(*p.similarity_group) + 1 : 0);
    orvela::combinar_hash(s, h(p.avaliacao));
    orvela::combinar_hash(s, h(p.rotulo_cor));
    orvela::combinar_hash(s, h(p.escolhida));
    return s;
}
