/*
 * Takes an export from a temporary beside its destination to its final place, for a single PDF or
 * for a whole folder. The PDF steps are separate functions: reserve the temporary, save the
 * document into it, check the page count and trimmed sizes, then move it. A folder is reserved in
 * the same way, but its publishing function takes the destination's lock and repeats the folder
 * check itself. System errors from creating, writing or moving are turned into the program's own
 * error, with a message naming the path and the cause.
 */
#include "orvela/motor/publicacao_interno.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <system_error>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

constexpr double TOLERANCIA_PAGINA = 0.2;

// Being noreturn, it can end a catch block in a function that returns a value.
[[noreturn]] void falha_de_arquivo(const std::string& o_que, const std::system_error& e) {
    throw Erro(CodigoErro::gravacao_falhou, o_que + ": " + causa_do_erro(e.code().value()));
}

// The destination's missing parent folders, made now; they go again unless what
// they were made for is published.
PastasCriadas pastas_do_destino(const fs::path& absoluto) {
    try {
        return PastasCriadas(absoluto.parent_path());
    } catch (const std::system_error& e) {
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível criar a pasta " +
                                                    absoluto.parent_path().string() + ": " +
                                                    causa_do_erro(e.code().value()));
    }
}

}  // namespace

std::unique_ptr<TemporarioIrmao> novo_temporario_irmao(const fs::path& destination) {
    const fs::path absoluto = fs::absolute(destination);
    // The folders made here are handed on to the temporary, which from then on decides whether
    // they stay.
    PastasCriadas pastas = pastas_do_destino(absoluto);
    try {
        return std::make_unique<TemporarioIrmao>(absoluto, std::move(pastas));
    } catch (const std::system_error& e) {
        falha_de_arquivo(
            "Não foi possível criar o arquivo temporário em " + absoluto.parent_path().string(), e);
    }
}

void salvar_no_temporario(Documento& documento, TemporarioIrmao& temporary,
                          const fs::path& destination) {
    try {
        documento.salvar(temporary.descritor());
    } catch (const std::system_error& e) {
        // The message names the final destination, the path the user knows, and not the temporary
        // being written.
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível gravar o PDF " +
                                                    destination.string() + ": " +
                                                    causa_do_erro(e.code().value()));
    }
}

namespace {

// "20 × 20 cm", "29,7 × 21 cm": a page's size as a photographer names it.
std::string em_centimetros(double largura, double altura) {
    const auto cm = [](double pontos) {
        // Rounded to whole millimetres first, then split by ten: 841.89 pt is 297 mm and gives
        // "29,7", while 566.93 pt is 200 mm and gives "20" with no decimal.
        const long milimetros = std::lround(pontos / 72.0 * 25.4);
        std::string texto = std::to_string(milimetros / 10);
        if (milimetros % 10 != 0) texto += "," + std::to_string(milimetros % 10);
        return texto;
    };
    return cm(largura) + " × " + cm(altura) + " cm";
}

}  // namespace

void validar_exportacao(const fs::path& path, int expected_pages) {
    // A negative count is raised to zero, since converted to the vector's unsigned size it would
    // ask for an enormous allocation.
    validar_exportacao(path, std::vector<TamanhoPagina>(std::max(0, expected_pages), A4_PAISAGEM));
}

void validar_exportacao(const fs::path& path, const std::vector<TamanhoPagina>& expected_sizes) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), path);
    const int paginas = documento.contar_paginas();
    const int esperadas = static_cast<int>(expected_sizes.size());
    // Must come before the loop, which indexes the expected sizes by page number and relies on
    // both counts being equal.
    if (paginas != esperadas)
        throw Erro(CodigoErro::pdf_invalido, "PDF inválido: esperado " + std::to_string(esperadas) +
                                                 " páginas, obtido " + std::to_string(paginas));
    for (int i = 0; i < paginas; ++i) {
        // the page as trimmed: a bleed lies outside it
        const auto [x0, y0, x1, y1] = documento.caixa_corte(i);
        const double largura = x1 - x0, altura = y1 - y0;
        const TamanhoPagina esperado = expected_sizes[i];
        const bool fora = std::abs(largura - esperado.largura) > TOLERANCIA_PAGINA ||
                          std::abs(altura - esperado.altura) > TOLERANCIA_PAGINA;
        // An exact comparison, so that only a size given as the A4 landscape constant gets the A4
        // messages; any other size falls through to the message in centimetres.
        const bool a4 =
            esperado.largura == A4_PAISAGEM.largura && esperado.altura == A4_PAISAGEM.altura;
        // Orientation is tested before size: a portrait A4 page, about 595 × 842 pt, is also off
        // size, but the orientation is the more useful thing to report.
        if (a4 && !(largura > altura))
            throw Erro(CodigoErro::pdf_invalido,
                       "PDF inválido: página editorial não está em A4 horizontal");
        if (a4 && fora)
            throw Erro(CodigoErro::pdf_invalido, "PDF inválido: página fora do tamanho A4");
        if (fora)
            throw Erro(CodigoErro::pdf_invalido,
                       "PDF inválido: a página " + std::to_string(i + 1) + " tem " +
                           em_centimetros(largura, altura) + ", não o formato do livro (" +
                           em_centimetros(esperado.largura, esperado.altura) + ")");
    }
}

std::string destino_canonico(const fs::path& destination) {
    std::error_code erro;
    // The weak form accepts a path whose last parts do not exist yet, as before a first export. If
    // resolving fails, the key is the absolute path tidied as text, with its links unresolved.
    fs::path canonico = fs::weakly_canonical(fs::absolute(destination), erro);
    if (erro) canonico = fs::absolute(destination).lexically_normal();
    return canonico.string();
}

std::shared_ptr<std::mutex> trava_de_publicacao(const fs::path& destination) {
    static std::mutex registro_mutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registro;
    const std::string chave = destino_canonico(destination);
    // This mutex guards the registry alone and is released on return; the caller locks the
    // returned one for the publication itself.
    std::lock_guard trava(registro_mutex);
    for (auto it = registro.begin(); it != registro.end();)
        it = it->second.expired() ? registro.erase(it) : std::next(it);
    // Indexing adds an empty entry for a new destination, whose lock() gives null; the entry is
    // filled below. The registry holds weak pointers only, so a caller must keep the returned
    // pointer for as long as it uses the mutex.
    if (auto existente = registro[chave].lock()) return existente;
    auto novo = std::make_shared<std::mutex>();
    registro[chave] = novo;
    return novo;
}

RegraDePublicacao regra_do_pdf(bool overwrite, const std::vector<std::string>& fotos) {
    return RegraDePublicacao{
        .sobrescrever = overwrite, .intocaveis = {fotos.begin(), fotos.end()}, .nome = "O PDF"};
}

// Takes no lock itself, unlike publicar_pasta: a caller that must exclude other exports to the
// same destination holds trava_de_publicacao around the call.
void publicar_pdf(TemporarioIrmao& temporary, const fs::path& destination,
                  const RegraDePublicacao& regra) {
    try {
        publicar(temporary, regra, destination);
    } catch (const std::system_error& e) {
        falha_de_arquivo("Não foi possível publicar o PDF " + destination.string(), e);
    }
}

}  // namespace orvela

namespace orvela {

std::unique_ptr<PastaIrma> nova_pasta_irma(const fs::path& destination) {
    fs::path absoluto = fs::absolute(destination).lexically_normal();
    // "saida/livro/" still ends in an empty name after normalising. Dropping it makes the parent
    // "saida"; otherwise the parent would be "saida/livro", and the destination itself would be
    // created as a missing parent.
    if (!absoluto.has_filename()) absoluto = absoluto.parent_path();
    PastasCriadas pastas = pastas_do_destino(absoluto);
    try {
        return std::make_unique<PastaIrma>(absoluto, std::move(pastas));
    } catch (const std::system_error& e) {
        falha_de_arquivo(
            "Não foi possível criar a pasta temporária em " + absoluto.parent_path().string(), e);
    }
}

void verificar_pasta_de_destino(const fs::path& destination, bool overwrite,
                                const std::function<bool(const std::string&)>& ours) {
    // The publication rule first: a dangling link, a name too long, a file or a
    // device in the folder's place are never written to.
    conferir_destino(
        destination,
        RegraDePublicacao{.sobrescrever = overwrite, .nome = "A pasta de destino", .pasta = true});
    std::error_code erro;
    // Does not follow links, so a link to a folder counts as a link and is refused by the
    // directory test below.
    const auto estado = fs::symlink_status(destination, erro);
    if (erro || !fs::exists(estado)) return;
    if (!fs::is_directory(estado))
        throw Erro(CodigoErro::destino_existe,
                   "O destino já existe e não é uma pasta: " + destination.string() +
                       ". Informe uma pasta para os arquivos.");
    std::string estranho;
    bool vazia = true;
    for (fs::directory_iterator it(destination, erro), fim; !erro && it != fim;
         it.increment(erro)) {
        vazia = false;
        const std::string nome = it->path().filename().string();
        // Only the first foreign entry is kept, to be named in the message. The name is offered to
        // `ours` only for regular files, so a subfolder is foreign whatever it is called.
        if (estranho.empty() && (!it->is_regular_file(erro) || !ours(nome))) estranho = nome;
    }
    // Tested before `vazia`, which is still true when the folder could not even be opened and
    // would let it pass as empty.
    if (erro)
        throw Erro(CodigoErro::pasta_ilegivel, "Não foi possível ler a pasta " +
                                                   destination.string() + ": " +
                                                   causa_do_erro(erro.value()));
    if (vazia) return;
    // Without overwrite any content is refused, even files `ours` accepts. With it, a single
    // foreign file such as notas.txt still blocks the replacement.
    if (!overwrite)
        throw Erro(CodigoErro::destino_existe,
                   "A pasta de destino já existe e não está vazia: " + destination.string() +
                       ". Escolha outra pasta ou use --sobrescrever para substituí-la.");
    if (!estranho.empty())
        throw Erro(CodigoErro::destino_existe,
                   "A pasta " + destination.string() +
                       " guarda outros arquivos além dos de uma exportação anterior (" + estranho +
                       "): ela não é substituída. Escolha outra pasta.");
}

void publicar_pasta(PastaIrma& temporary, const fs::path& destination, bool overwrite,
                    const std::function<bool(const std::string&)>& ours) {
    // Declared before the guard so that it is destroyed after it: the mutex must still exist when
    // the guard unlocks it.
    const auto trava = trava_de_publicacao(destination);
    std::lock_guard publicando(*trava);
    // Checked again at the last moment: the folder may have changed since the run began.
    verificar_pasta_de_destino(destination, overwrite, ours);
    try {
        temporary.publicar(overwrite, ours);
    } catch (const std::system_error& e) {
        // The lock binds only code in this process that asks for it, so the destination can still
        // appear between the check and the move. That case is reported as an existing destination,
        // not as a failed write.
        if (e.code().value() == EEXIST)
            throw Erro(CodigoErro::destino_existe,
                       "A pasta de destino já existe e não está vazia: " + destination.string() +
                           ". Escolha outra pasta ou use --sobrescrever para substituí-la.");
        falha_de_arquivo("Não foi possível publicar a pasta " + destination.string(), e);
    }
}

}  // namespace orvela
