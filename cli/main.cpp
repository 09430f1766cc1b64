// Entry dispatch: any argument runs the command line (which never starts the GUI
// toolkit); no argument opens the editing desk.
#include <string>
#include <vector>

#include "cli/linha_de_comando.hpp"
#include "orvela/app.hpp"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::vector<std::string> argumentos(argv + 1, argv + argc);
        return orvela::cli::main(argumentos);
    }
    return orvela::principal(argc, argv);
}
