#include "cli/linha_de_comando.hpp"

#include <iostream>

namespace orvela::cli {

int main(const std::vector<std::string>& argumentos) {
    (void)argumentos;
    std::cerr << "Erro: a linha de comando ainda não está disponível.\n";
    return 1;
}

}  // namespace orvela::cli
