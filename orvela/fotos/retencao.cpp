// Decodes kept for a second use, in the caller's DecodificacoesRetidas.
#include "orvela/fotos/retencao_interno.hpp"

#include <filesystem>
#include <memory>

#include "orvela/fotos/imagens.hpp"

namespace orvela {

struct DecodificacaoRetida {
    TamanhoImagem tamanho_jpeg;
    int divisor = 0;
    int orientacao = 1;
    Imagem imagem;
};

namespace {

// Under the file's absolute path, size and modification time: a changed file
// finds nothing and its old decode ages out.
std::string chave_de(const ArquivoRetido& arquivo) {
    return arquivo.caminho + "|" + std::to_string(arquivo.impressao.tamanho) + "|" +
           std::to_string(arquivo.impressao.modificado_ns);
}

}  // namespace

std::optional<ArquivoRetido> arquivo_para_retencao(const DecodificacoesRetidas* retidas,
                                                   const std::string& caminho) {
    if (!retidas || retidas->limite() == 0) return std::nullopt;
    std::error_code erro;
    const std::filesystem::path absoluto = std::filesystem::absolute(caminho, erro);
    if (erro) return std::nullopt;
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return std::nullopt;
    return ArquivoRetido{absoluto.string(), *impressao};
}

std::optional<ImagemDecodificada> buscar_retida(DecodificacoesRetidas& retidas,
                                                const ArquivoRetido& arquivo, int maior_lado_alvo) {
    // only a decode at the divisor this target would use gives the same pixels
    const auto retida = retidas.buscar(chave_de(arquivo), [&](const auto& r) {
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

void reter(DecodificacoesRetidas& retidas, const ArquivoRetido& arquivo,
           const ImagemDecodificada& decodificada) {
    if (decodificada.divisor_jpeg <= 1 || decodificada.imagem.vazia())
        return;  // whole decodes are not kept
    const std::size_t bytes = decodificada.imagem.tamanho_bytes();
    if (bytes > retidas.limite()) return;  // not even copied
    retidas.guardar(chave_de(arquivo),
                    std::make_shared<const DecodificacaoRetida>(
                        DecodificacaoRetida{decodificada.tamanho_jpeg, decodificada.divisor_jpeg,
                                            decodificada.orientacao, decodificada.imagem.clonar()}),
                    bytes);
}

}  // namespace orvela
