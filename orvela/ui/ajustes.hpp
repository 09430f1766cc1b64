#pragma once
// The settings of the book and of its output as the sidebar changes them: each one
// the project stage's own edit (on a project, and on a folder's configuration
// before it has one), the name of its step in the history, what it leaves out of
// date and what the photographer is told. The controller applies them all alike
// (ControladorMesa::ajustar).
#include <QString>
#include <functional>

#include "orvela/projeto/config.hpp"
#include "orvela/projeto/projeto.hpp"

namespace orvela::ui {

struct AjusteDaSaida {
    // What the setting reaches: the pages on show (their pixels change: the cached
    // ones go, a preview follows), the cover of a proof on show, or only the next
    // analysis or export (nothing on show changes).
    enum class Alcance { paginas, capa, depois };

    std::function<ConfigCampos(ConfigCampos)> na_configuracao;
    std::function<ProjectState(const ProjectState&)> no_projeto;
    QString descricao;  // the step in the history ("Medianiz")
    Alcance alcance = Alcance::depois;
    // The status once the setting is in the project (or the folder's configuration).
    std::function<QString(const ConfigCampos&)> status;
};

AjusteDaSaida ajuste_de_medianiz(double milimetros);
AjusteDaSaida ajuste_de_diagramacao(ModoDiagramacao modo);
AjusteDaSaida ajuste_de_formato(FormatoLivro formato);
AjusteDaSaida ajuste_de_pacote(int fotos);
AjusteDaSaida ajuste_de_ordem(OrdemFotos ordem);
AjusteDaSaida ajuste_de_avaliacao_minima(int avaliacao);
AjusteDaSaida ajuste_de_impressao(bool impressao, const QString& perfil);
AjusteDaSaida ajuste_de_qualidade(NivelQualidade qualidade);
AjusteDaSaida ajuste_de_sangria(double milimetros);
AjusteDaSaida ajuste_de_subpastas(bool incluir);

// A number as the desk writes it: "4", "2,5".
QString numero_curto(double valor);

}  // namespace orvela::ui
