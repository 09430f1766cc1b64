// Decodes kept for a second use. The desk measures a folder and previews it right
// after: the preview and the cover's mosaic take the measuring decodes again
// instead of decoding every photograph a second time.
#include "orvela/fotos/retencao_interno.hpp"

#include <filesystem>
#include <memory>

#include "orvela/base/cache_lru.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

namespace {

struct Retida {
    TamanhoImagem tamanho_jpeg;
    int divisor = 0;
    int orientacao = 1;
    Imagem imagem;
};

// Under the file's absolute path, size and modification time: a changed file
// finds nothing and its old decode ages out.
std::string chave_de(const ArquivoRetido& arquivo) {
    return arquivo.caminho + "|" + std::to_string(arquivo.impressao.tamanho) + "|" +
           std::to_string(arquivo.impressao.modificado_ns);
}

CacheLru<std::shared_ptr<const Retida>>& retencao() {
    static CacheLru<std::shared_ptr<const Retida>> cache(0);
    return cache;
}

}  // namespace

void reter_decodificacoes(std::size_t bytes) { retencao().limitar(bytes); }

EstatisticasCache estatisticas_retencao() { return retencao().estatisticas(); }

std::optional<ArquivoRetido> arquivo_para_retencao(const std::string& caminho) {
    if (retencao().limite() == 0) return std::nullopt;
    std::error_code erro;
    const std::filesystem::path absoluto = std::filesystem::absolute(caminho, erro);
    if (erro) return std::nullopt;
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return std::nullopt;
    return ArquivoRetido{absoluto.string(), *impressao};
}

std::optional<ImagemDecodificada> buscar_retida(const ArquivoRetido& arquivo, int maior_lado_alvo) {
    // only a decode at the divisor this target would use gives the same pixels
    const auto retida = retencao().buscar(chave_de(arquivo), [&](const auto& r) {
        return divisor_jpeg(r->tamanho_jpeg, maior_lado_alvo) == r->divisor;
    });
    if (!retida) return std::nullopt;
    ImagemDecodificada copia;
    copia.imagem = (*retida)->imagem.clonar();
    copia.orientacao = (*retida)->orientacao;
    copia.tamanho_jpeg = (*retida)->tamanho_jpeg;
    copia.divisor_jpeg = (*retida)->divisor;
    return copia;
}

void reter(const ArquivoRetido& arquivo, const ImagemDecodificada& decodificada) {
    if (decodificada.divisor_jpeg <= 1 || decodificada.imagem.vazia()) return;  // whole decodes are not kept
    const std::size_t bytes = decodificada.imagem.tamanho_bytes();
    if (bytes > retencao().limite()) return;  // not even copied
    retencao().guardar(chave_de(arquivo),
                       std::make_shared<const Retida>(Retida{decodificada.tamanho_jpeg, decodificada.divisor_jpeg,
                                                             decodificada.orientacao,
                                                             decodificada.imagem.clonar()}),
                       bytes);
}

}  // namespace orvela
