#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/planejamento_interno.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/plano/compositor.hpp"

namespace orvela {

// A folder is measured twice in a row on every export (the plan, then the render
// assets) and on the desk's first preview. The last complete measurement is kept
// with the size and modification time of each of its files: while none of them
// changes, the next one replays the same reports and returns the same result
// instead of decoding every photograph again.
struct AnaliseGuardada {
    // What of the configuration chooses the photographs measured (analise_vigente).
    std::string pasta;
    std::vector<std::pair<Foto, std::optional<ImpressaoArquivo>>> arquivos;
    std::vector<std::string> relatos;
    AnalysisResult resultado;
};

namespace {

// Only the last measurement is kept, whatever its folder: one key.
constexpr const char* CHAVE_ANALISE = "ultima";

// "Analisando IMG_0012 · 12 de 24 fotos"
std::string mensagem_da_analise(const std::string& rotulo, int feitas, int total) {
    return "Analisando " + rotulo + " · " + std::to_string(feitas) + " de " +
           std::to_string(total) + (total == 1 ? " foto" : " fotos");
}

// Everything of a configuration that decides which photographs a folder's analysis
// measures and in what order.
std::string chave_da_pasta(const Config& config) {
    std::string chave = config.pasta + "|" + (config.recursivo ? "r" : "-") + "|" +
                        std::string(nome(config.ordem)) + "|" +
                        std::to_string(config.avaliacao_minima) + "|" +
                        std::to_string(config.limite);
    for (const std::string& codigo : config.selecao) chave += "|" + codigo;
    return chave;
}

AnalysisResult medir(Caches& caches, const std::string& pasta, const std::vector<Foto>& fotos,
                     OrdemFotos ordem, const Progresso& progresso, const Cancelar& cancelar) {
    std::vector<std::pair<Foto, std::optional<ImpressaoArquivo>>> arquivos;
    arquivos.reserve(fotos.size());
    for (const Foto& foto : fotos) {
        arquivos.emplace_back(foto, impressao_arquivo(foto.caminho));
        // a twin read in place of a broken file, or now left out, counts as well
        for (const Foto& gemea : foto.gemeas)
            arquivos.emplace_back(gemea, impressao_arquivo(gemea.caminho));
    }

    const auto anterior = caches.analises.buscar(
        CHAVE_ANALISE, [&](const auto& guardada) { return guardada->arquivos == arquivos; });
    const int total = static_cast<int>(fotos.size());
    avisar(progresso, 0, total, "Analisando as fotos…", cancelar);
    if (anterior) {
        int feitas = 0;
        for (const std::string& rotulo : (*anterior)->relatos) {
            ++feitas;
            avisar(progresso, feitas, total, mensagem_da_analise(rotulo, feitas, total), cancelar);
        }
        if (cancelado(cancelar)) throw Cancelado();
        return (*anterior)->resultado;
    }

    std::vector<std::string> relatos;
    AnalysisResult analise = analisar_fotos(
        fotos, cancelar,
        [&](int feitas, int de, const std::string& rotulo) {
            relatos.push_back(rotulo);
            avisar(progresso, feitas, de, mensagem_da_analise(rotulo, feitas, de), cancelar);
        },
        &caches.fotos, ordem);
    // The analysis stops quietly when the token is set between two files.
    if (cancelado(cancelar)) throw Cancelado();
    caches.analises.guardar(CHAVE_ANALISE,
                            std::make_shared<const AnaliseGuardada>(AnaliseGuardada{
                                pasta, std::move(arquivos), std::move(relatos), analise}),
                            1);
    return analise;
}

// Why the catalogue keeps a photograph out, or nothing when it goes in.
std::optional<std::string> fora_pelo_catalogo(const MetadadosCatalogo& catalogo, int minima) {
    const int avaliacao = catalogo.avaliacao_efetiva();
    if (avaliacao >= minima) return std::nullopt;
    if (avaliacao == AVALIACAO_REJEITADA) return "rejeitada no catálogo";
    return "avaliação " + std::to_string(avaliacao) + " no catálogo, abaixo da mínima " +
           std::to_string(minima);
}

}  // namespace

AnalysisResult analisar_config(Caches& caches, const Config& config, const Progresso& progresso,
                               const Cancelar& cancelar, bool require_photos,
                               const std::set<std::string>& manter) {
    std::vector<Foto> listadas = listar_fotos(config.pasta, config.recursivo);
    if (!config.selecao.empty()) listadas = so_escolhidas(listadas, config.selecao);
    if (listadas.empty()) throw Erro(CodigoErro::sem_fotos, "Nenhuma foto encontrada nessa pasta.");

    // The catalogue's word on every capture, before any photograph is decoded.
    ler_catalogos(listadas);
    std::vector<Falha> fora;
    std::vector<Foto> fotos;
    for (const Foto* foto : ordenar_fotos(listadas, config.ordem)) {
        const auto motivo = manter.contains(foto->caminho)
                                ? std::nullopt
                                : fora_pelo_catalogo(foto->catalogo, config.avaliacao_minima);
        if (motivo)
            fora.emplace_back(nome_arquivo(foto->caminho), *motivo);
        else
            fotos.push_back(*foto);
    }
    if (config.limite > 0 && fotos.size() > static_cast<std::size_t>(config.limite))
        fotos.resize(static_cast<std::size_t>(config.limite));
    if (fotos.empty())
        throw Erro(CodigoErro::sem_fotos,
                   "Nenhuma foto da pasta passou pelo catálogo: todas estão rejeitadas ou abaixo "
                   "da avaliação mínima.");

    AnalysisResult analise =
        medir(caches, chave_da_pasta(config), fotos, config.ordem, progresso, cancelar);
    analise.failures.insert(analise.failures.begin(), fora.begin(), fora.end());
    // Page cycling and plan edits lay pages out by these very numbers.
    guardar_proporcoes(analise.photos, caches);
    if (require_photos && analise.photos.empty())
        throw NenhumaFotoLegivel(std::move(analise.failures));
    return analise;
}

std::optional<AnalysisResult> analise_vigente(Caches& caches, const Config& config,
                                              const std::vector<std::string>& ids) {
    const auto guardada = caches.analises.buscar(CHAVE_ANALISE);
    if (!guardada || (*guardada)->pasta != chave_da_pasta(config)) return std::nullopt;
    const AnalysisResult& resultado = (*guardada)->resultado;
    std::set<std::string> medidas;
    for (const PhotoInfo& foto : resultado.photos) medidas.insert(foto.id);
    if (!std::all_of(ids.begin(), ids.end(), [&](const auto& id) { return medidas.contains(id); }))
        return std::nullopt;
    for (const auto& [foto, impressao] : (*guardada)->arquivos)
        if (impressao_arquivo(foto.caminho) != impressao) return std::nullopt;
    return resultado;
}

PlanAnalysisResult analisar_plano(const Config& config, const Progresso& progresso,
                                  const Cancelar& cancelar, Caches* caches_dados) {
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    const Config completa = config.com_padroes();
    verificar_texto_da_capa(completa, completa.modo);
    avisar(progresso, 0, 1, "Procurando fotos…", cancelar);
    AnalysisResult analise = analisar_config(caches, completa, progresso, cancelar, true);
    avisar(progresso, 0, 1, "Compondo o fotolivro…", cancelar);
    BookPlan plano = compose(analise.photos, completa.modo, completa.semente, completa.cover_ids);
    return PlanAnalysisResult{std::move(plano), std::move(analise.photos),
                              std::move(analise.failures)};
}

BookPlan gerar_plano(const Config& config, const Progresso& progresso, const Cancelar& cancelar,
                     Caches* caches) {
    return analisar_plano(config, progresso, cancelar, caches).plan;
}

}  // namespace orvela
