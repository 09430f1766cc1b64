// Entry dispatch: any argument runs the command line (which never starts the GUI
// toolkit); no argument opens the editing desk.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/linha_de_comando.hpp"
#include "orvela/ui/app.hpp"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::vector<std::string> argumentos(argv + 1, argv + argc);
        try {
            return orvela::cli::main(argumentos);
        } catch (const std::exception& e) {
            // An unexpected failure still ends with status 1 and a diagnostic.
            std::cout.flush();
            std::cerr << "\nErro inesperado: " << e.what() << "\n";
            return 1;
        }
    }
    return orvela::principal(argc, argv);
}
