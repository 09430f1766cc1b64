#pragma once
// Runs the real program, as a photographer would, and collects what it printed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvela::teste {

struct Processo {
    int status = -1;
    std::string saida;
    std::string erro;
};

// Runs the built `orvela` with the given (shell-quoted) arguments, without any
// display, so starting the GUI toolkit would fail. Output goes through files in
// `pasta_temporaria`.
Processo rodar_orvela(const std::string& argumentos, const std::filesystem::path& pasta_temporaria);

// Runs the built `orvela` with its standard streams on a terminal of its own (a
// pseudo-terminal), as from a shell: `saida` holds everything it printed there,
// both streams together, as the terminal received it.
Processo rodar_orvela_num_terminal(const std::vector<std::string>& argumentos);

// Quotes a path for the shell.
std::string citado(const std::filesystem::path& caminho);

// What a bounded run gave: whether it ended before its deadline, and its text.
struct Desfecho {
    bool terminou = false;
    std::string texto;
};

// Runs `acao` in a child process and waits for it at most `prazo`: a call that
// would block forever (a FIFO) or read without end (/dev/zero) is killed at the
// deadline instead of hanging the test run. The child's address space is capped
// (outside sanitizer builds) so that a runaway read fails there, not here. The
// text is what `acao` returned, or "exceção: {what}" when it threw.
Desfecho com_prazo(std::chrono::milliseconds prazo, const std::function<std::string()>& acao);

// The built `orvela` running with its standard output on a pipe.
class OrvelaRodando {
public:
    explicit OrvelaRodando(const std::vector<std::string>& argumentos);
    // Another program (a test binary running one of its own tests as a child),
    // with `ambiente` ("NOME=valor") added to this process's environment.
    OrvelaRodando(const std::string& programa, const std::vector<std::string>& argumentos,
                  const std::vector<std::string>& ambiente);
    ~OrvelaRodando();  // kills the program if it is still running
    OrvelaRodando(const OrvelaRodando&) = delete;
    OrvelaRodando& operator=(const OrvelaRodando&) = delete;

    // Reads the output and the error stream (where progress goes) until either
    // holds `texto`; false at the deadline or at their end.
    bool esperar_saida(const std::string& texto, std::chrono::milliseconds prazo);
    void sinalizar(int sinal);
    // The exit status (128 + signal when killed), or nothing at the deadline.
    std::optional<int> esperar_fim(std::chrono::milliseconds prazo);
    const std::string& saida() const { return saida_; }
    const std::string& erro() const { return erro_; }

private:
    void iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::vector<std::string>& ambiente);
    bool ler_um_pouco(std::chrono::milliseconds prazo);

    int pid_ = -1;
    int fd_saida_ = -1;
    int fd_erro_ = -1;
    std::string saida_;
    std::string erro_;
    std::optional<int> status_;
};

}  // namespace orvela::teste
