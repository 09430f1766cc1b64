// The edits of the book's own settings (layout, gutter, format) and of what the
// next analysis takes (order, lowest rating), the proof's package and the print PDF.
#include <algorithm>
#include <cmath>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/projeto/edicoes_interno.hpp"

namespace orvela {

// The two fields are independent: the profile is stored even when impressao is false, so turning
// printing off does not lose it.
ConfigCampos definir_impressao(ConfigCampos config, bool impressao, const std::string& perfil) {
    config.impressao = impressao;
    config.perfil_impressao = aparado(perfil);
    return config;
}

// The lambda passes ConfigCampos, so the call inside resolves to the overload above instead of
// recursing. The wrappers below rely on the same first-argument choice.
ProjectState definir_impressao(const ProjectState& estado, bool impressao,
                               const std::string& perfil) {
    return com_config(
        estado, [&](ConfigCampos c) { return definir_impressao(std::move(c), impressao, perfil); });
}

ConfigCampos definir_diagramacao(ConfigCampos config, ModoDiagramacao modo) {
    config.diagramacao = modo;
    return config;
}

ProjectState definir_diagramacao(const ProjectState& estado, ModoDiagramacao modo) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_diagramacao(std::move(c), modo); });
}

ConfigCampos definir_medianiz(ConfigCampos config, double milimetros) {
    // Tested before the clamp, which lets a not-a-number through; ProjectConfig would then
    // silently turn it into 0. Infinities are refused too, not cut to the maximum.
    if (!std::isfinite(milimetros)) throw Erro(CodigoErro::valor_invalido, "Medianiz inválida.");
    // Finite values out of range are brought in: -3 becomes 0. A request above the maximum, when
    // the maximum is already set, therefore returns the unchanged state.
    config.medianiz_mm = std::clamp(milimetros, 0.0, MEDIANIZ_MAXIMA_MM);
    return config;
}

ProjectState definir_medianiz(const ProjectState& estado, double milimetros) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_medianiz(std::move(c), milimetros); });
}

// A refused format throws here, inside the lambda com_config runs, so no new state is built and
// the caller's state stays as it was.
ConfigCampos definir_formato(ConfigCampos config, FormatoLivro formato) {
    config.formato = formato;
    // the configuration's own check, with its message
    return Config(std::move(config));
}

ProjectState definir_formato(const ProjectState& estado, FormatoLivro formato) {
    return com_config(estado,
                      [&](ConfigCampos c) { return definir_formato(std::move(c), formato); });
}

ConfigCampos definir_pacote(ConfigCampos config, int pacote) {
    // Clamping keeps the value within what ProjectConfig accepts; otherwise -5 would throw there
    // instead of becoming 0.
    config.pacote = std::clamp(pacote, 0, PACOTE_MAXIMO);
    return config;
}

ProjectState definir_pacote(const ProjectState& estado, int pacote) {
    return com_config(estado, [&](ConfigCampos c) { return definir_pacote(std::move(c), pacote); });
}

ConfigCampos definir_ordem(ConfigCampos config, OrdemFotos ordem) {
    config.ordem = ordem;
    return config;
}

ProjectState definir_ordem(const ProjectState& estado, OrdemFotos ordem) {
    return com_config(estado, [&](ConfigCampos c) { return definir_ordem(std::move(c), ordem); });
}

ConfigCampos definir_avaliacao_minima(ConfigCampos config, int avaliacao) {
    // The lower bound is the rejected rating, -1, not 0: -3 becomes -1, 9 becomes 5, and 0 stays
    // distinct from rejected.
    config.avaliacao_minima = std::clamp(avaliacao, AVALIACAO_REJEITADA, AVALIACAO_MAXIMA);
    return config;
}

ProjectState definir_avaliacao_minima(const ProjectState& estado, int avaliacao) {
    return com_config(
        estado, [&](ConfigCampos c) { return definir_avaliacao_minima(std::move(c), avaliacao); });
}

}  // namespace orvela
