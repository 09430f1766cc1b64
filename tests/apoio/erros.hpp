#pragma once
// Checking which Erro an operation raises.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

// gtest names the codes in its messages ("codigo 4") instead of dumping bytes.
inline void PrintTo(CodigoErro codigo, std::ostream* saida) {
    *saida << "codigo " << static_cast<int>(codigo);
}

namespace teste {

// The code of the Erro that `f` raises; nullopt when it returns or raises anything else.
template <class F>
std::optional<CodigoErro> codigo_do_erro(F&& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.codigo();
    } catch (...) {
    }
    return std::nullopt;
}

// The message of the Erro that `f` raises, or "" when it raises none.
template <class F>
std::string mensagem_do_erro(F&& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.what();
    } catch (...) {
    }
    return "";
}

}  // namespace teste
}  // namespace orvela

// EXPECT_ERRO(abrir(foto), CodigoErro::imagem_invalida);
#define EXPECT_ERRO(expressao, codigo) \
    EXPECT_EQ(::orvela::teste::codigo_do_erro([&] { (void)(expressao); }), (codigo))
