#pragma once
// The command-line tool: options in Portuguese become a completed Config; a
// session folder is analysed and exported (optionally saving the plan as a
// project), or a saved project's exact plan is exported again.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/parser.hpp"
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/motor/laboratorio.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela::cli {

// Value checks: each returns the value or throws ValorInvalido with its message.
Modo modo_editorial(const std::string& valor);
std::string caminho_pdf(const std::string& valor);
int numero_inteiro(const std::string& valor);
// A whole number of photographs per contact-sheet page, from 1 to POR_PAGINA_MAXIMO.
int fotos_por_pagina(const std::string& valor);
NivelQualidade qualidade_editorial(const std::string& valor);
EstiloCapa estilo_capa(const std::string& valor);
ModoDiagramacao modo_de_diagramacao(const std::string& valor);
// Millimetres from 0 to MEDIANIZ_MAXIMA_MM, with a decimal point or comma ("4,5").
double medianiz_em_mm(const std::string& valor);

ParserEmPortugues criar_parser();
Config config_dos_argumentos(const Argumentos& args);

// A saved project opened for export: its configuration and its exact plan.
struct ProjetoAberto {
    Config config;
    BookPlan plan;
};

// Where the engine's operations plug into the command line.
struct Motor {
    std::function<PlanAnalysisResult(const Config&, const Progresso&)> analisar_plano;
    std::function<Resultado(const Config&, const BookPlan&, const Progresso&, bool sobrescrever)>
        exportar;
    // Saves the analysed plan as a project file (path, completed config, analysis,
    // whether an existing file may be replaced).
    std::function<void(const std::string&, const Config&, const PlanAnalysisResult&, bool)>
        salvar_estado;
    // Loads a project file and turns its configuration into an engine Config.
    std::function<ProjetoAberto(const std::string&)> abrir_projeto;
    // Copies the chosen originals into a folder (--copiar-escolhidas).
    std::function<CopiaDasEscolhidas(const std::vector<Foto>&, const std::string&,
                                     const Progresso&)>
        copiar_escolhidas;
    // The contact sheet of a folder, in one call.
    std::function<Resultado(const Config&, const Progresso&, bool sobrescrever)> folha_de_contato;
    // The photobook's files for a photo lab, into a folder.
    std::function<Resultado(const Config&, const BookPlan&, const OpcoesLaboratorio&,
                            const Progresso&, bool sobrescrever)>
        laboratorio;
};

// The engine as this build offers it; every operation polls `cancelar`.
Motor motor_padrao(Cancelar cancelar = {});

// Runs the tool with the given engine and streams; returns the status (0, 1 or 2).
// Progress goes to `erros`, overwriting one line when `terminal`.
int executar(const std::vector<std::string>& argumentos, const Motor& motor, std::ostream& saida,
             std::ostream& erros, bool terminal = false);

// Runs the tool with the arguments (without the program name) on the standard
// streams; returns the process status.
int main(const std::vector<std::string>& argumentos);

}  // namespace orvela::cli
