// The application icon at the icon theme's sizes, from the derived symbol:
//   orvela_gerar_icones SIMBOLO.png PASTA   writes PASTA/NxN/apps/orvela.png
#include <exception>
#include <iostream>

#include "tools/identidade_oficial.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " SIMBOLO.png PASTA\n";
        return 2;
    }
    try {
        orvela::ferramentas::gerar_icones_do_tema(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
