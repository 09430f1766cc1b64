// Derives the application's symbol and icon from the authorised brand artwork:
//   orvela_gerar_identidade ARTE SIMBOLO.png ICONE.ico
#include <exception>
#include <iostream>

#include "tools/identidade_oficial.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "uso: " << argv[0] << " ARTE SIMBOLO.png ICONE.ico\n";
        return 2;
    }
    try {
        orvela::ferramentas::gerar_identidade_oficial(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 1;
    }
    std::cout << argv[2] << "\n" << argv[3] << "\n";
    return 0;
}
