#include "tests/apoio/processo.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orvela::teste {

std::string citado(const std::filesystem::path& caminho) {
    std::string texto = "'";
    for (char c : caminho.string()) texto += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return texto + "'";
}

Processo rodar_orvela(const std::string& argumentos, const std::filesystem::path& pasta) {
#ifdef ORVELA_EXE_APOIO
    const std::filesystem::path saida = pasta / "stdout.txt";
    const std::filesystem::path erro = pasta / "stderr.txt";
    const std::string comando = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                citado(ORVELA_EXE_APOIO) + " " + argumentos + " >" +
                                citado(saida) + " 2>" + citado(erro) + " </dev/null";
    const int bruto = std::system(comando.c_str());
    Processo p;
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

}  // namespace orvela::teste
