#pragma once
// Pieces of the command line, seen by its tests.
#include "cli/linha_de_comando.hpp"

namespace orvela::cli {

// The status of a run stopped by Ctrl+C or SIGTERM, as shells report an interrupt.
inline constexpr int STATUS_CANCELADO = 130;

// The default studio logo: "logo.png" of the application's assets.
std::string logo_padrao();

// The progress callback of every engine call, on the error stream. On a terminal
// each message is printed once, after a carriage return, padded to 48 characters
// and flushed at once, so that messages overwrite one another on a single line;
// elsewhere (a file, a pipe) only the opening message of each phase is printed,
// as a line of its own. A phase shown once is never shown again (the analysis
// that an export replays from the cache). `encerrar` ends an overwritten line
// before anything else is printed.
struct ProgressoDaLinha {
    Progresso progresso;
    std::shared_ptr<std::string> ultima_mensagem;
    std::function<void()> encerrar;
};
ProgressoDaLinha progresso_da_linha(std::ostream& saida, bool terminal);
ProgressoDaLinha progresso_da_linha();  // on the error stream, a terminal or not

// The publication rule for the PDF at `caminho`, before any photograph is read:
// Erro destino_existe when something is there and overwriting was not asked for,
// Erro destino_recusado for what is never replaced (a folder, a device, one of
// `fotos`, a dangling link...).
void validar_destino_pdf(const std::string& caminho, bool sobrescrever,
                         const std::vector<std::string>& fotos = {});

// What runs killed on their way to `caminho` left (their temporaries, the folders
// they made), removed at the start of a run toward it.
void limpar_restos_do_destino(const std::string& caminho);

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
