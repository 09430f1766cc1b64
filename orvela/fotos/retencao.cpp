// Decodes kept for a second use. The desk measures a folder and previews it right
// after: the preview and the cover's mosaic take the measuring decodes again
// instead of decoding every photograph a second time.
#include "orvela/fotos/retencao_interno.hpp"

#include <atomic>
#include <filesystem>
#include <list>
#include <mutex>
#include <unordered_map>

#include "orvela/fotos/imagens.hpp"

namespace orvela {

namespace {

struct Retida {
    ImpressaoArquivo impressao;
    TamanhoImagem tamanho_jpeg;
    int divisor = 0;
    int orientacao = 1;
    Imagem imagem;
    std::list<std::string>::iterator uso;
};

std::size_t bytes_de(const Imagem& imagem) {
    return static_cast<std::size_t>(imagem.largura()) * imagem.altura() *
           static_cast<std::size_t>(imagem.n_canais());
}

class Retencao {
public:
    void orcar(std::size_t bytes) {
        std::lock_guard trava(guarda_);
        orcamento_.store(bytes);
        abrir_espaco(0);
    }
    bool ativa() const { return orcamento_.load() > 0; }

    std::optional<ImagemDecodificada> buscar(const ArquivoRetido& arquivo, int alvo) {
        std::lock_guard trava(guarda_);
        const auto it = retidas_.find(arquivo.caminho);
        if (it == retidas_.end()) return std::nullopt;
        Retida& r = it->second;
        if (r.impressao != arquivo.impressao || divisor_jpeg(r.tamanho_jpeg, alvo) != r.divisor)
            return std::nullopt;
        uso_.splice(uso_.end(), uso_, r.uso);
        ++estatisticas_.acertos;
        ImagemDecodificada copia;
        copia.imagem = r.imagem.clonar();
        copia.orientacao = r.orientacao;
        copia.tamanho_jpeg = r.tamanho_jpeg;
        copia.divisor_jpeg = r.divisor;
        return copia;
    }

    void guardar(const ArquivoRetido& arquivo, const ImagemDecodificada& d) {
        const std::size_t bytes = bytes_de(d.imagem);
        std::lock_guard trava(guarda_);
        if (bytes > orcamento_.load()) return;
        if (const auto it = retidas_.find(arquivo.caminho); it != retidas_.end()) esquecer(it);
        abrir_espaco(bytes);
        uso_.push_back(arquivo.caminho);
        retidas_.emplace(arquivo.caminho, Retida{arquivo.impressao, d.tamanho_jpeg, d.divisor_jpeg,
                                                 d.orientacao, d.imagem.clonar(), std::prev(uso_.end())});
        bytes_ += bytes;
    }

    EstatisticasRetencao estatisticas() {
        std::lock_guard trava(guarda_);
        EstatisticasRetencao e = estatisticas_;
        e.decodificacoes = retidas_.size();
        e.bytes = bytes_;
        return e;
    }

private:
    void esquecer(std::unordered_map<std::string, Retida>::iterator it) {
        bytes_ -= bytes_de(it->second.imagem);
        uso_.erase(it->second.uso);
        retidas_.erase(it);
    }
    void abrir_espaco(std::size_t bytes) {
        while (!uso_.empty() && bytes_ + bytes > orcamento_.load()) esquecer(retidas_.find(uso_.front()));
    }

    std::mutex guarda_;
    std::atomic<std::size_t> orcamento_{0};
    std::unordered_map<std::string, Retida> retidas_;
    std::list<std::string> uso_;
    std::size_t bytes_ = 0;
    EstatisticasRetencao estatisticas_;
};

Retencao& retencao() {
    static Retencao r;
    return r;
}

}  // namespace

void reter_decodificacoes(std::size_t bytes) { retencao().orcar(bytes); }

EstatisticasRetencao estatisticas_retencao() { return retencao().estatisticas(); }

std::optional<ArquivoRetido> arquivo_para_retencao(const std::string& caminho) {
    if (!retencao().ativa()) return std::nullopt;
    std::error_code erro;
    const std::filesystem::path absoluto = std::filesystem::absolute(caminho, erro);
    if (erro) return std::nullopt;
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return std::nullopt;
    return ArquivoRetido{absoluto.string(), *impressao};
}

std::optional<ImagemDecodificada> buscar_retida(const ArquivoRetido& arquivo, int maior_lado_alvo) {
    return retencao().buscar(arquivo, maior_lado_alvo);
}

void reter(const ArquivoRetido& arquivo, const ImagemDecodificada& decodificada) {
    if (decodificada.divisor_jpeg <= 1 || decodificada.imagem.vazia()) return;  // whole decodes are not kept
    retencao().guardar(arquivo, decodificada);
}

}  // namespace orvela
