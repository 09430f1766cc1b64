#pragma once
// The one error convention of the whole system.
//
//  - Erro: a failure the user can act on. It carries a code, which callers test
//    when they must decide something, and the Brazilian Portuguese message written
//    where it is raised, which the command line and the desk show as it is.
//    Nothing ever looks at the message's text to decide anything.
//  - ErroContrato: a broken internal invariant or a caller's mistake (an empty
//    image handed to the resampler, a template id that validation let through).
//    Not the user's doing; the front ends report it as an internal error.
//  - Cancelado: the operation stopped because cancellation was asked. Neither of
//    the above: every layer lets it pass and the front ends show it as cancelled.
//
//     throw Erro(CodigoErro::valor_invalido, "Fundo das páginas inválido.");
//     catch (const Erro& e) { if (e.tipo() == TipoErro::arquivo) ... }
#include <exception>
#include <stdexcept>
#include <string>

namespace orvela {

// Who is at fault, which is all most callers need to know.
enum class TipoErro {
    entrada,   // invalid values, invalid projects, cover text that does not fit
    arquivo,   // missing, unreadable or existing files and folders; writes that failed
    execucao,  // a facility this machine or build lacks (a font, face detection, a library)
};

// Add a code only when some caller decides by it or the user must tell it apart;
// otherwise reuse the nearest one. Keep `fim` last: the tests walk every code.
enum class CodigoErro {
    // entrada
    valor_invalido,        // a value outside its domain (a background, a size, a style)
    imagem_invalida,       // no decodable image: corrupt, unknown, a RAW without preview
    imagem_grande_demais,  // an image past the pixel limit of one decode
    sem_fotos,             // the folder has no photographs
    nenhuma_foto_legivel,  // the folder has photographs and none could be read
    plano_invalido,        // a plan, page or template that breaks the editorial rules
    pagina_inexistente,    // a page number that the plan does not have
    sem_alternativa,       // a page with no other layout (the cover)
    projeto_invalido,      // a project file this version cannot read safely
    texto_nao_cabe,        // cover text that fits at no size
    pdf_invalido,          // the written PDF failed its validation
    // arquivo
    arquivo_ilegivel,  // a file missing, not a regular file, too big or unreadable
    pasta_ilegivel,    // a folder missing, not a folder or not listable
    destino_existe,    // the destination exists and overwriting was not asked
    destino_recusado,  // the destination is never written: a photograph, a folder, a device
    gravacao_falhou,   // a file or folder could not be written
    // execucao
    recurso_ausente,    // a font or the face-detection data is not installed
    biblioteca_falhou,  // a library failed (MuPDF, an encoder, libsodium)
    fim                 // not a code
};

// The kind of every code (an exhaustive switch: a new code without a kind does not build).
TipoErro tipo_do_codigo(CodigoErro codigo) noexcept;

class Erro : public std::runtime_error {
public:
    // `mensagem` is the complete Portuguese sentence the user reads.
    Erro(CodigoErro codigo, const std::string& mensagem);

    CodigoErro codigo() const noexcept { return codigo_; }
    TipoErro tipo() const noexcept { return tipo_do_codigo(codigo_); }

private:
    CodigoErro codigo_;
};

class ErroContrato : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Cancelado : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada."; }
};

// The text a front end shows for any failure that reaches it: an Erro's own
// message; memory exhaustion in Portuguese words; a contract violation and any
// other exception as an internal error, "Erro interno: …" (their what() is
// English, and no user can resolve them).
std::string mensagem_para_usuario(const std::exception& erro);

}  // namespace orvela
