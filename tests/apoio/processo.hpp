#pragma once
// Runs the real program, as a photographer would, and collects what it printed.
#include <filesystem>
#include <string>

namespace orvela::teste {

struct Processo {
    int status = -1;
    std::string saida;
    std::string erro;
};

// Runs the built `orvela` with the given (shell-quoted) arguments, without any
// display, so starting the GUI toolkit would fail. Output goes through files in
// `pasta_temporaria`.
Processo rodar_orvela(const std::string& argumentos,
                      const std::filesystem::path& pasta_temporaria);

// Quotes a path for the shell.
std::string citado(const std::filesystem::path& caminho);

}  // namespace orvela::teste
