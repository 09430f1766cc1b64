/*
 * Gives each error code its kind and turns a caught exception into the text a user reads. The kind
 * is worked out from the code on request, so an Erro stores only the code, while the text is
 * chosen by the exception's dynamic type.
 */
#include "orvela/base/sistema/erros.hpp"

#include <new>

namespace orvela {

TipoErro tipo_do_codigo(CodigoErro codigo) noexcept {
    switch (codigo) {
        case CodigoErro::valor_invalido:
        case CodigoErro::imagem_invalida:
        case CodigoErro::imagem_grande_demais:
        case CodigoErro::sem_fotos:
        case CodigoErro::nenhuma_foto_legivel:
        case CodigoErro::plano_invalido:
        case CodigoErro::pagina_inexistente:
        case CodigoErro::sem_alternativa:
        case CodigoErro::projeto_invalido:
        case CodigoErro::texto_nao_cabe:
        case CodigoErro::pdf_invalido: return TipoErro::entrada;
        case CodigoErro::arquivo_ilegivel:
        case CodigoErro::pasta_ilegivel:
        case CodigoErro::destino_existe:
        case CodigoErro::destino_recusado:
        case CodigoErro::gravacao_falhou: return TipoErro::arquivo;
        case CodigoErro::recurso_ausente:
        case CodigoErro::biblioteca_falhou:
        case CodigoErro::fim: return TipoErro::execucao;
    }
    // Reached only by a value that is no enumerator, such as one cast from an integer. The switch
    // has no default, so the compiler can warn about a code left out.
    return TipoErro::execucao;
}

Erro::Erro(CodigoErro codigo, const std::string& mensagem)
    : std::runtime_error(mensagem), codigo_(codigo) {}

std::string mensagem_para_usuario(const std::exception& erro) {
    if (const auto* e = dynamic_cast<const Erro*>(&erro)) {
        // An empty message would show nothing, so the code's number stands in: 0 for
        // valor_invalido.
        if (*e->what()) return e->what();
        return "Erro sem descrição (código " + std::to_string(static_cast<int>(e->codigo())) + ").";
    }
    if (dynamic_cast<const ErroContrato*>(&erro))
        return std::string("Erro interno: ") + erro.what();
    if (dynamic_cast<const Cancelado*>(&erro)) return erro.what();
    if (dynamic_cast<const std::bad_alloc*>(&erro)) return "Memória insuficiente.";
    return "Erro interno: erro inesperado.";
}

}  // namespace orvela
