/*
 * Starts programs as child processes and gathers their output and exit status, through a shell, a
 * pseudo-terminal, a forked function or a spawned program that the test can signal while it runs.
 * The last two read pipes with poll against a steady-clock deadline and take the end of the stream
 * as the sign that the child is done. Output is drained before the child is waited for, since a
 * child blocked on a full pipe or terminal would never exit. OrvelaRodando keeps its text between
 * calls and closes each stream as it ends.
 */
#include "tests/apoio/processo.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>

extern char** environ;

namespace orvela::teste {

std::string citado(const std::filesystem::path& caminho) {
    std::string texto = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : caminho.string()) texto += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return texto + "'";
}

Processo rodar_orvela(const std::string& argumentos, const std::filesystem::path& pasta) {
#ifdef ORVELA_EXE_APOIO
    const std::filesystem::path saida = pasta / "stdout.txt";
    const std::filesystem::path erro = pasta / "stderr.txt";
    // Both paths are quoted here but argumentos is pasted as it is, so the shell splits it into
    // words and the caller must quote what needs it.
    const std::string comando = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                citado(ORVELA_EXE_APOIO) + " " + argumentos + " >" + citado(saida) +
                                " 2>" + citado(erro) + " </dev/null";
    const int bruto = std::system(comando.c_str());
    Processo p;
    // std::system returns a raw wait status; anything but a normal exit is reported as -1.
    p.status = WIFEXITED(bruto) ? WEXITSTATUS(bruto) : -1;
    auto ler = [](const std::filesystem::path& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    p.saida = ler(saida);
    p.erro = ler(erro);
    return p;
#else
    (void)argumentos;
    (void)pasta;
    return {};
#endif
}

Processo rodar_orvela_num_terminal(const std::vector<std::string>& argumentos) {
    Processo p;
#ifdef ORVELA_EXE_APOIO
    int mestre = -1;
    const pid_t pid = ::forkpty(&mestre, nullptr, nullptr, nullptr);
    if (pid < 0) return p;
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        // These pointers borrow the strings of argumentos, which stay alive until execv replaces
        // the process image.
        std::vector<char*> argv{const_cast<char*>(ORVELA_EXE_APOIO)};
        for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ORVELA_EXE_APOIO, argv.data());
        ::_exit(127);
    }
    char bloco[4096];
    // Reads until the terminal closes and only then waits for the child, which could otherwise
    // stall on a full terminal buffer.
    for (;;) {
        const ssize_t n = ::read(mestre, bloco, sizeof bloco);
        if (n > 0) {
            p.saida.append(bloco, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has closed the terminal
        }
    }
    ::close(mestre);
    int bruto = 0;
    ::waitpid(pid, &bruto, 0);
    p.status = WIFEXITED(bruto) ? WEXITSTATUS(bruto) : -1;
#else
    (void)argumentos;
#endif
    return p;
}

namespace {

using Relogio = std::chrono::steady_clock;

// Waits for `fd` to be readable until `limite`; false at the deadline.
bool pronto_para_ler(int fd, Relogio::time_point limite) {
    for (;;) {
        // The remaining time is computed again on each turn, so a poll interrupted by a signal
        // does not extend the deadline. Less than a whole millisecond left counts as the deadline.
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
        if (resta.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(resta.count()));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// Appends what is readable now; false at the end of the stream.
bool anexar(int fd, std::string& destino) {
    char bloco[4096];
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n > 0) destino.append(bloco, static_cast<std::size_t>(n));
    // An interrupted or momentarily empty read still counts as an open stream; zero bytes or
    // another error ends it.
    return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

int status_de(int bruto) {
    if (WIFEXITED(bruto)) return WEXITSTATUS(bruto);
    // Follows the shell's convention: a program killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(bruto)) return 128 + WTERMSIG(bruto);
    return -1;
}

}  // namespace

Desfecho com_prazo(std::chrono::milliseconds prazo, const std::function<std::string()>& acao) {
    int tubo[2];
    if (::pipe(tubo) != 0) return {false, "pipe"};
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(tubo[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // 2 << 30 bytes is 2 GiB. AddressSanitizer reserves far more address space than that for
        // its shadow memory, so its builds skip the cap.
        const rlimit limite{std::uint64_t{2} << 30, std::uint64_t{2} << 30};
        ::setrlimit(RLIMIT_AS, &limite);
#endif
        std::string texto;
        // No exception may leave this block, or the forked copy would unwind into the caller's
        // code and carry on as a second test run.
        try {
            texto = acao();
        } catch (const std::exception& e) {
            texto = std::string("exceção: ") + e.what();
        } catch (...) {
            texto = "exceção";
        }
        const char* p = texto.data();
        std::size_t resta = texto.size();
        // A pipe may accept only part of the text at once, so the loop advances by what was
        // written.
        while (resta > 0) {
            const ssize_t n = ::write(tubo[1], p, resta);
            if (n <= 0) break;
            p += n;
            resta -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    Desfecho desfecho;
    const auto limite = Relogio::now() + prazo;
    // Stays true only when the wait stops before the end of the stream, normally at the deadline.
    bool aberto = true;
    while (aberto && pronto_para_ler(tubo[0], limite)) aberto = anexar(tubo[0], desfecho.texto);
    ::close(tubo[0]);
    // Must come before waitpid, which would block for as long as a stuck child keeps running.
    if (aberto) ::kill(filho, SIGKILL);
    int bruto = 0;
    ::waitpid(filho, &bruto, 0);
    // A crashed child closes the pipe too, so a normal exit is also required.
    desfecho.terminou = !aberto && WIFEXITED(bruto);
    return desfecho;
}

OrvelaRodando::OrvelaRodando(const std::vector<std::string>& argumentos) {
#ifdef ORVELA_EXE_APOIO
    iniciar(ORVELA_EXE_APOIO, argumentos, {});
#else
    (void)argumentos;
#endif
}

OrvelaRodando::OrvelaRodando(const std::string& programa,
                             const std::vector<std::string>& argumentos,
                             const std::vector<std::string>& ambiente) {
    iniciar(programa, argumentos, ambiente);
}

void OrvelaRodando::iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& ambiente) {
    int saida[2], erro[2];
    // With O_CLOEXEC the program inherits only the copies made by dup2 below. A stray write end
    // held by another child would keep the stream from ever ending.
    if (::pipe2(saida, O_CLOEXEC) != 0 || ::pipe2(erro, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, erro[1], 2);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> todos{programa};
    todos.insert(todos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The added variables come first, so they win over inherited ones of the same name.
    std::vector<std::string> variaveis = ambiente;
    std::vector<char*> envp;
    for (auto& v : variaveis) envp.push_back(v.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno. On failure pid_ stays -1,
    // which the other methods take as no process to signal or wait for.
    if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&acoes);
    ::close(saida[1]);
    ::close(erro[1]);
    // The write ends are closed in this process by now, so these read ends can reach the end of
    // the stream once the program closes its own.
    fd_saida_ = saida[0];
    fd_erro_ = erro[0];
}

OrvelaRodando::~OrvelaRodando() {
    // A set status_ means the process was already reaped and its number may belong to another one,
    // so it must not be signalled.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int bruto = 0;
        ::waitpid(pid_, &bruto, 0);
    }
    if (fd_saida_ >= 0) ::close(fd_saida_);
    if (fd_erro_ >= 0) ::close(fd_erro_);
}

// Does one poll over the streams still open and appends what arrived. True means the caller may
// try again, even after an interrupted poll; false means a timeout, a poll error or both streams
// closed.
bool OrvelaRodando::ler_um_pouco(std::chrono::milliseconds prazo) {
    if (fd_saida_ < 0 && fd_erro_ < 0) return false;
    std::vector<pollfd> fds;
    if (fd_saida_ >= 0) fds.push_back({fd_saida_, POLLIN, 0});
    if (fd_erro_ >= 0) fds.push_back({fd_erro_, POLLIN, 0});
    const int r = ::poll(fds.data(), fds.size(), static_cast<int>(prazo.count()));
    if (r <= 0) return r < 0 && errno == EINTR;
    for (const pollfd& p : fds) {
        // POLLHUP can come without POLLIN, and the read is still needed then to see the end of the
        // stream and close the descriptor.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const bool e_saida = p.fd == fd_saida_;
        if (!anexar(p.fd, e_saida ? saida_ : erro_)) {
            ::close(p.fd);
            (e_saida ? fd_saida_ : fd_erro_) = -1;
        }
    }
    return true;
}

bool OrvelaRodando::esperar_saida(const std::string& texto, std::chrono::milliseconds prazo) {
    const auto limite = Relogio::now() + prazo;
    // Searches all the text gathered so far, so output that arrived during an earlier call matches
    // at once and text split between two reads is still found.
    while (saida_.find(texto) == std::string::npos && erro_.find(texto) == std::string::npos) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
        if (resta.count() <= 0 || !ler_um_pouco(resta)) return false;
    }
    return true;
}

void OrvelaRodando::sinalizar(int sinal) {
    if (pid_ > 0 && !status_) ::kill(pid_, sinal);
}

std::optional<int> OrvelaRodando::esperar_fim(std::chrono::milliseconds prazo) {
    // A process can be reaped only once, so later calls return the stored status.
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    // The program has ended once both of its streams are closed.
    const auto limite = Relogio::now() + prazo;
    while (fd_saida_ >= 0 || fd_erro_ >= 0) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
        // The program is left running and its output kept, so the caller may signal it and wait
        // again.
        if (resta.count() <= 0) return std::nullopt;
        ler_um_pouco(resta);
    }
    int bruto = 0;
    if (::waitpid(pid_, &bruto, 0) != pid_) return std::nullopt;
    status_ = status_de(bruto);
    return status_;
}

}  // namespace orvela::teste
