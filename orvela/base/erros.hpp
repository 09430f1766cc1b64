#pragma once
// The error kinds of the whole system. Messages are UTF-8 text.
//  - ErroEntrada: invalid values, invalid projects, cover text that does not fit.
//  - ErroArquivo: missing or existing files, unreadable folders.
//  - Cancelado: the operation stopped because cancellation was asked; no message,
//    never shown as a failure.
//  - ErroExecucao: a missing facility (face detection, a font).
// ProjectSchemaError and CoverTextOverflow are input errors.
#include <exception>
#include <stdexcept>
#include <string>

namespace orvela {

class Erro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ErroEntrada : public Erro {
public:
    using Erro::Erro;
};

class ErroArquivo : public Erro {
public:
    using Erro::Erro;
};

class ErroExecucao : public Erro {
public:
    using Erro::Erro;
};

class ProjectSchemaError : public ErroEntrada {
public:
    using ErroEntrada::ErroEntrada;
};

class CoverTextOverflow : public ErroEntrada {
public:
    using ErroEntrada::ErroEntrada;
};

class Cancelado : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelado"; }
};

}  // namespace orvela
