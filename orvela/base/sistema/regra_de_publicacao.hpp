#pragma once
// The one rule for every file the program publishes: a PDF, a project, a lab
// folder and its pages, the copies of the chosen originals, sidecars beside the
// originals. Whatever is written goes through a temporary beside its destination
// (arquivo_atomico.hpp) and is moved into place with `publicar` below; before any
// work is done, `conferir_destino` tells whether the destination can be had at all.
//
// A destination that does not exist is free. One that exists is replaced only
// when the caller says so (--sobrescrever; the desk asks the photographer first),
// and only when it is a regular file: never one of the files the program was
// given to read (`intocaveis`: the session's photographs, compared by identity,
// so a link to one or another spelling of its path is caught as well), never a
// folder, a device, a FIFO or a socket, nor a symbolic link to any of those. A
// symbolic link to a regular file is replaced by the new file; what it pointed
// to is left as it was. Refused before anything is written, as well: a link that
// points nowhere, a name longer than the file system takes, a ".." after a folder
// that does not exist (it would make that folder and write beside it), a part of
// the path that is a file. Every refusal is an Erro naming the path.
//
//     RegraDePublicacao regra{.sobrescrever = args.sobrescrever, .nome = "O projeto"};
//     conferir_destino(caminho, regra);  // before the photographs are read
//     ...
//     TemporarioIrmao temporario(caminho, PastasCriadas(pasta));
//     temporario.gravar(bytes);
//     publicar(temporario, regra);       // checked again, then moved into place
#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/sistema/arquivo_atomico.hpp"

namespace orvela {

struct RegraDePublicacao {
    // An existing regular file may be replaced.
    bool sobrescrever = false;
    // Files never replaced, whatever is asked: the session's photographs (twins included).
    std::vector<std::filesystem::path> intocaveis{};
    // What is published, with its article, as messages name it: "O PDF", "O projeto".
    std::string nome = "O arquivo";
    // The destination is a folder that receives files (each going through this
    // rule in turn): an existing folder, or a link to one, is where they go.
    bool pasta = false;
};

// Checks `destino` before any work. Throws Erro destino_existe when something is
// there and replacing was not asked ("{nome} de destino já existe: {path}. Escolha
// outro caminho ou use --sobrescrever para substituí-lo."), Erro destino_recusado
// when the rule never allows it (a photograph, a folder, a device, a dangling link,
// a name too long...).
void conferir_destino(const std::filesystem::path& destino, const RegraDePublicacao& regra);

// Moves the finished temporary into place under `regra`: what is at the
// destination is checked again at the last moment, then replaced by an atomic
// rename (only a regular file, with `sobrescrever`) or linked in by a call that
// fails on any existing name. Rule refusals are the Erros of conferir_destino,
// naming `destino` as the caller wrote it (the temporary's own, absolute, when
// empty); a failure of the system itself passes as std::system_error for the
// caller to word.
void publicar(TemporarioIrmao& temporario, const RegraDePublicacao& regra,
              const std::filesystem::path& destino = {});

}  // namespace orvela
