/*
 * Works out the width / height ratio of photographs and remembers it under a key made from the
 * file's path, size and modification time, so an edited file misses its old entry. A lookup tries
 * that cache first and measures the file only on a miss, storing the result for the next caller.
 * The pixel size comes from the header, and the ratio then settles which side is the width.
 */
#include "orvela/motor/proporcoes.hpp"

#include <filesystem>
#include <utility>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/fotos/analise.hpp"
#include "orvela/fotos/raw.hpp"

namespace orvela {

namespace fs = std::filesystem;

std::string identidade_do_arquivo(const std::string& caminho) {
    std::error_code erro;
    const fs::path absoluto = fs::absolute(caminho, erro);
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return absoluto.string() + "|?";
    return absoluto.string() + "|" + std::to_string(impressao->tamanho) + "|" +
           std::to_string(impressao->modificado_ns);
}

void guardar_proporcoes(const std::vector<PhotoInfo>& fotos, Caches& caches) {
    // a number each: counted as one
    for (const PhotoInfo& foto : fotos)
        if (foto.width > 0 && foto.height > 0)
            caches.proporcoes.guardar(identidade_do_arquivo(foto.id),
                                      static_cast<double>(foto.width) / foto.height, 1);
}

ProporcoesFotos proporcoes_das_fotos(const std::vector<std::string>& ids, Caches& caches) {
    ProporcoesFotos razoes;
    for (const std::string& id : ids) {
        if (razoes.contains(id)) continue;
        // Taken before the file is measured, so a file changed meanwhile has its ratio stored
        // under the old identity, not the new one.
        const std::string chave = identidade_do_arquivo(id);
        if (const auto guardada = caches.proporcoes.buscar(chave)) {
            razoes[id] = *guardada;
            continue;
        }
        const auto medidas = medir_foto(Foto{id, fs::path(id).stem().string()}, &caches.fotos);
        // A failure is not stored: the id stays out of the result and the next call tries the file
        // again.
        if (!medidas || medidas->width <= 0 || medidas->height <= 0) continue;
        const double razao = static_cast<double>(medidas->width) / medidas->height;
        caches.proporcoes.guardar(chave, razao, 1);
        razoes[id] = razao;
    }
    return razoes;
}

std::optional<TamanhoImagem> pixels_da_foto(const std::string& photo_id, Caches& caches) {
    TamanhoImagem guardado;
    try {
        if (raw::e_raw(photo_id)) {
            const auto previa = raw::extrair_previa(photo_id).first;
            if (!previa || previa->empty()) return std::nullopt;
            guardado = ler_tamanho(*previa, fs::path(photo_id).filename().string());
        } else {
            guardado = ler_tamanho(photo_id);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (guardado.largura <= 0 || guardado.altura <= 0) return std::nullopt;
    // The header is the file's stored orientation; the measured proportion is upright.
    const auto proporcao = proporcoes_das_fotos({photo_id}, caches);
    const auto medida = proporcao.find(photo_id);
    // Sides are swapped only when header and measurement disagree on orientation: a header of 6000
    // × 4000 with a measured ratio of 0.667 becomes 4000 × 6000. Without a measurement the
    // header's order stands.
    if (medida != proporcao.end() &&
        (medida->second < 1.0) != (guardado.largura < guardado.altura) &&
        guardado.largura != guardado.altura)
        std::swap(guardado.largura, guardado.altura);
    return guardado;
}

}  // namespace orvela
