#pragma once
// Pieces of the command line, seen by its tests.
#include "cli/linha_de_comando.hpp"

namespace orvela::cli {

// The status of a run stopped by Ctrl+C or SIGTERM, as shells report an interrupt.
inline constexpr int STATUS_CANCELADO = 130;

// The default studio logo: "logo.png" of the application's assets.
std::string logo_padrao();

// The progress callback of every engine call and the last message it printed. A
// message is printed once, after a carriage return, padded to 48 characters and
// flushed at once, so messages overwrite one another on a single console line.
struct ProgressoDaLinha {
    Progresso progresso;
    std::shared_ptr<std::string> ultima_mensagem;
};
ProgressoDaLinha progresso_da_linha(std::ostream& saida);
ProgressoDaLinha progresso_da_linha();  // on standard output

// The publication rule for the PDF at `caminho`, before any photograph is read:
// Erro destino_existe when something is there and overwriting was not asked for,
// Erro destino_recusado for what is never replaced (a folder, a device, one of
// `fotos`, a dangling link...).
void validar_destino_pdf(const std::string& caminho, bool sobrescrever,
                         const std::vector<std::string>& fotos = {});

// The files of the session at `pasta` that nothing may be written over: every
// photograph and its twins. Empty when the folder cannot be listed (the analysis
// reports that).
std::vector<std::string> fotos_intocaveis(const std::string& pasta, bool recursivo);

// Saves the analysed plan as a project file: the completed configuration, the
// plan and the paths of the analysed photographs (analysis order), with no cache
// keys and no previous plan.
void gravar_estado_do_projeto(const std::string& path, const Config& config,
                              const PlanAnalysisResult& analysis, bool sobrescrever);

// Loads a project file: its configuration as a fresh engine Config and its exact
// stored plan.
ProjetoAberto abrir_arquivo_de_projeto(const std::string& path);

}  // namespace orvela::cli
