// Entry dispatch: no argument, or --mesa, opens the editing desk when this build
// has one; any other arguments run the command line (which never starts the GUI
// toolkit).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/linha_de_comando.hpp"
#include "orvela/base/sistema/erros.hpp"
#if ORVELA_COM_MESA
#include "orvela/ui/app.hpp"
#endif

int main(int argc, char** argv) {
    // orvela --mesa [PASTA | ARQUIVO.tessela.json]
    if (argc > 1 && std::string(argv[1]) == "--mesa") {
        if (argc > 3) {
            std::cerr << "uso: " << orvela::cli::exibivel(argv[0])
                      << " --mesa [PASTA | ARQUIVO.tessela.json]\n";
            return 2;
        }
#if ORVELA_COM_MESA
        const std::string caminho = argc == 3 ? argv[2] : "";
        int argc_qt = 1;
        return orvela::principal(argc_qt, argv, caminho);
#else
        std::cerr << "Esta compilação não inclui a mesa de edição; use a linha de comando "
                     "(orvela --ajuda).\n";
        return 1;
#endif
    }
    if (argc > 1) {
        std::vector<std::string> argumentos(argv + 1, argv + argc);
        try {
            return orvela::cli::main(argumentos);
        } catch (const std::exception& e) {
            // An unexpected failure still ends with status 1 and a diagnostic.
            std::cout.flush();
            std::cerr << "\n" << orvela::cli::exibivel(orvela::mensagem_para_usuario(e)) << "\n";
            return 1;
        }
    }
#if ORVELA_COM_MESA
    return orvela::principal(argc, argv);
#else
    std::cerr << "Esta compilação não inclui a mesa de edição; use a linha de comando "
                 "(orvela --ajuda).\n";
    return 1;
#endif
}
