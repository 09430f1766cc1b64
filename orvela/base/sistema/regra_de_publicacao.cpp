/*
 * Judges a destination path and moves a finished temporary onto it. conferir_destino makes the
 * path absolute, walks its parts, then looks at what sits at its end; publicar repeats only that
 * last look before the move, since the disk may have changed while the work was done. Nothing is
 * remembered between the two calls: each reads the disk afresh, so the caller hands the same rule
 * to both. Refusals leave as Erro, with one code for a destination that merely exists and another
 * for one the rule forbids.
 */
#include "orvela/base/sistema/regra_de_publicacao.hpp"

#include <climits>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void recusar(const std::string& mensagem) {
    throw Erro(CodigoErro::destino_recusado, mensagem);
}

// Shared by the check and by the failed move in publicar, so both ways of finding an existing file
// read the same.
std::string mensagem_ja_existe(const RegraDePublicacao& regra, const std::string& caminho) {
    return regra.nome + " de destino já existe: " + caminho +
           ". Escolha outro caminho ou use --sobrescrever para substituí-lo.";
}

// What a file that is not a regular one is, in words.
const char* tipo_em_palavras(mode_t modo) {
    if (S_ISDIR(modo)) return "uma pasta";
    if (S_ISCHR(modo) || S_ISBLK(modo)) return "um dispositivo";
    if (S_ISFIFO(modo)) return "um FIFO (pipe nomeado)";
    if (S_ISSOCK(modo)) return "um soquete";
    return "um arquivo especial";
}

// Inode numbers are unique only within one file system, so the device has to match too.
bool mesma_identidade(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The longest name the file system of `pasta` (or of its nearest existing folder) takes.
long nome_maximo(fs::path pasta) {
    // pathconf answers only for a folder that exists, so this climbs until one does: with /a
    // present and /a/b/c missing, it asks c, then b, then a. The root is its own parent, which
    // ends the climb.
    for (;;) {
        const long n = ::pathconf(pasta.c_str(), _PC_NAME_MAX);
        if (n > 0) return n;
        const fs::path acima = pasta.parent_path();
        if (acima == pasta || acima.empty()) return NAME_MAX;
        pasta = acima;
    }
}

// The path's own problems, before what is at its end: lengths, a ".." after a
// folder that does not exist, a part that is no folder.
void conferir_caminho(const fs::path& absoluto, const std::string& caminho) {
    // PATH_MAX counts the terminating null, hence >= here and the "- 1" in the message.
    if (absoluto.native().size() >= PATH_MAX)
        recusar("O caminho do destino é longo demais para o sistema (" +
                std::to_string(absoluto.native().size()) + " bytes, o máximo é " +
                std::to_string(PATH_MAX - 1) + "): " + caminho + ".");
    const long maximo = nome_maximo(absoluto.parent_path());
    fs::path percorrido;
    bool existe = true;  // everything walked so far exists
    for (auto it = absoluto.begin(); it != absoluto.end(); ++it) {
        const std::string parte = it->string();
        // Measured before the break below, so the destination's own name is held to the limit as
        // well as its folders.
        if (static_cast<long>(parte.size()) > maximo)
            recusar("O nome " + parte.substr(0, 40) + "… do destino passa de " +
                    std::to_string(maximo) + " bytes, o limite do sistema de arquivos: " + caminho +
                    ".");
        if (std::next(it) == absoluto.end()) break;  // the destination itself: below
        // For /a/x/../f with x missing, percorrido is /a/x when ".." arrives, and the path is
        // refused there.
        if (parte == ".." && !existe)
            recusar("O caminho do destino volta com \"..\" de uma pasta que não existe (" +
                    percorrido.string() + "): " + caminho +
                    ". Escreva o caminho sem \"..\" ou crie a pasta antes.");
        percorrido /= *it;
        // Nothing below a missing folder can exist, so the disk is no longer asked, but the name
        // lengths and ".." are still checked for the remaining parts.
        if (!existe) continue;
        struct stat estado {};
        // stat follows links, so a link to a folder counts as a folder on the way.
        if (::stat(percorrido.c_str(), &estado) != 0) {
            existe = false;
        } else if (!S_ISDIR(estado.st_mode)) {
            recusar("Uma parte do caminho do destino não é uma pasta (" + percorrido.string() +
                    "): " + caminho + ".");
        }
    }
}

// What is at the destination now, against the rule.
void conferir_o_que_esta_la(const fs::path& absoluto, const std::string& caminho,
                            const RegraDePublicacao& regra) {
    struct stat proprio {};
    // lstat sees the link itself, where stat would report a dangling link as nothing there.
    if (::lstat(absoluto.c_str(), &proprio) != 0)
        return;  // nothing there (or unseen: the move will say)
    const bool link = S_ISLNK(proprio.st_mode);
    struct stat alvo = proprio;
    if (link && ::stat(absoluto.c_str(), &alvo) != 0)
        recusar("O destino é um link simbólico que não aponta para nada: " + caminho +
                ". Apague o link ou escolha outro caminho.");
    // A folder destination is settled in this block: neither intocaveis nor sobrescrever is
    // consulted for it.
    if (regra.pasta) {
        if (S_ISDIR(alvo.st_mode)) return;
        recusar("O destino já existe e não é uma pasta" +
                (S_ISREG(alvo.st_mode)
                     ? std::string()
                     : " (é " + std::string(tipo_em_palavras(alvo.st_mode)) + ")") +
                ": " + caminho + ". Informe uma pasta para os arquivos.");
    }
    if (!S_ISREG(alvo.st_mode))
        recusar(std::string(link ? "O destino é um link simbólico para " : "O destino é ") +
                tipo_em_palavras(alvo.st_mode) + ": " + caminho +
                (S_ISDIR(alvo.st_mode) ? ". Informe o caminho de um arquivo."
                                       : ". Nada é gravado nele; informe o caminho de um arquivo "
                                         "comum."));
    // Comes before the sobrescrever test, so a photograph is refused even when replacing was
    // asked, and with destino_recusado, not the advice to use --sobrescrever.
    for (const fs::path& intocavel : regra.intocaveis) {
        struct stat foto {};
        if (::stat(intocavel.c_str(), &foto) == 0 && mesma_identidade(foto, alvo))
            recusar("O destino " + caminho + " é " +
                    (link ? "um link para " + intocavel.filename().string() + ", " : "") +
                    "uma das fotos da sessão: nada é gravado sobre uma foto. Escolha outro "
                    "caminho.");
    }
    if (!regra.sobrescrever)
        throw Erro(CodigoErro::destino_existe, mensagem_ja_existe(regra, caminho));
}

}  // namespace

void conferir_destino(const fs::path& destino, const RegraDePublicacao& regra) {
    const std::string caminho = destino.string();
    if (caminho.empty()) recusar("O caminho do destino está vazio.");
    std::error_code erro;
    const fs::path absoluto = fs::absolute(destino, erro);
    if (erro) recusar("O caminho do destino é inválido: " + caminho + ".");
    conferir_caminho(absoluto, caminho);
    // A path ending in a slash, such as "livros/", has no file name and can only mean a folder.
    if (!regra.pasta && !absoluto.has_filename())
        recusar("O destino é uma pasta: " + caminho + ". Informe o caminho de um arquivo.");
    conferir_o_que_esta_la(absoluto, caminho, regra);
}

void publicar(TemporarioIrmao& temporario, const RegraDePublicacao& regra,
              const fs::path& destino) {
    // Used in messages only; the check and the move both work on the temporario's own destination.
    const std::string caminho = destino.empty() ? temporario.destino().string() : destino.string();
    conferir_o_que_esta_la(temporario.destino(), caminho, regra);
    try {
        temporario.publicar(regra.sobrescrever);
    } catch (const std::system_error& e) {
        // A file that appeared between the check above and the move ends here, and is told as the
        // same Erro the check would have raised.
        if (e.code().value() == EEXIST)
            throw Erro(CodigoErro::destino_existe, mensagem_ja_existe(regra, caminho));
        throw;
    }
}

}  // namespace orvela
