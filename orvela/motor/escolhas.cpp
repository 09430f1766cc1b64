/*
 * Turns what a client sent back, a proof PDF with ticked boxes or a text list, into chosen codes,
 * and then applies that choice to the session's files. Both ler_escolhas overloads end in the same
 * two readers, one for proofs and one for lists, and give an EscolhasLidas. Its raw entries go
 * through conferir, which matches them to the session's codes, and conferir_sessao can then refuse
 * a proof made from another folder. With the accepted codes, so_escolhidas picks the photographs
 * that copiar_escolhidas copies or marcar_no_catalogo marks in XMP sidecars. The copying and
 * marking functions do their checks before they publish a file, so a refusal found by those checks
 * leaves the destination files as they were.
 */
#include "orvela/motor/escolhas.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/arquivo_atomico.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/regra_de_publicacao.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/paginas/documento.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A list pasted from a message is a few kilobytes; a larger file is no list.
constexpr std::uint64_t LIMITE_LISTA = std::uint64_t{4} << 20;
// How many codes a message names before it says how many more there are.
constexpr std::size_t DESCONHECIDOS_NOMEADOS = 12;

// A PDF's header may come after some bytes of junk, which readers accept.
bool parece_pdf(std::string_view bytes) {
    // The marker must lie whole within the first 1024 bytes: starting at byte 1019 it still
    // counts, at 1020 it does not. Input shorter than that is searched as it is, since substr
    // stops at the end.
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

// Whether a PDF's last bytes end a save: "%%EOF", then nothing but white space.
// A proof whose last save (the one that holds the client's ticks, when the viewer
// appends its changes) was cut short ends anywhere else.
bool termina_uma_gravacao(std::string_view fim) {
    // The last marker is the one that counts, because a PDF saved by appending keeps the markers
    // of its earlier saves. A tail of "%%EOF" and a line break passes; "%%EOF" followed by the
    // start of another object does not.
    const std::size_t marca = fim.rfind("%%EOF");
    if (marca == std::string_view::npos) return false;
    for (const char c : fim.substr(marca + 5))
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\f' && c != '\0') return false;
    return true;
}

// How much of the file's end is handed to termina_uma_gravacao. The marker takes 5 of these bytes,
// so up to 1019 bytes of white space may follow it before it falls out of the window and the file
// counts as cut short.
constexpr std::size_t FIM_DE_PDF = 1024;

// Works byte by byte. The cast to unsigned char is required, as tolower is undefined for negative
// values, which the bytes of accented UTF-8 letters are where char is signed. In the C locale
// those bytes stay as they are, so "É" and "é" remain different codes.
std::string minusculas_ascii(std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

// The checks a returned PDF goes through before its form is believed.
void conferir_pdf(pdf::DocumentoPdf& documento, std::string_view fim, const std::string& nome) {
    // Asked before the tail is looked at, so that a protected file gets the advice about its
    // password and not the one about a broken transfer.
    if (documento.protegido_por_senha())
        throw Erro(CodigoErro::pdf_invalido,
                   "O PDF " + nome +
                       " está protegido por senha e não pode ser lido. Abra-o com a senha no "
                       "leitor de PDF e salve uma cópia sem proteção (em “Salvar como”, sem "
                       "senha; imprimir em PDF apagaria as caixas marcadas), ou peça ao cliente a "
                       "prova sem senha ou a lista dos códigos.");
    // A PDF that opens is no proof that it is whole: MuPDF repairs cut files, and the repaired
    // form could lack the last ticks. The raw tail is therefore checked as well, before a single
    // box is read.
    if (!termina_uma_gravacao(fim))
        throw Erro(CodigoErro::pdf_invalido,
                   "O PDF " + nome +
                       " está incompleto: a gravação foi interrompida ou o arquivo chegou cortado, "
                       "e as caixas marcadas podem não estar nele. Peça ao cliente que envie a "
                       "prova de novo.");
}

// A proof made with boxes says so in its document information, which readers
// that flatten the form keep.
bool prova_com_caixas(const pdf::DocumentoPdf& documento) {
    // An error while reading the document information counts as "no", which leaves the caller with
    // its general message about a PDF that is not a proof.
    try {
        return documento.info(INFO_CAIXAS) == ESTADO_FAVORITA;
    } catch (const Erro&) {
        return false;
    }
}

// A tick shows in the field's value or in the appearance state of one of its boxes, and either is
// enough. A field whose value is "Off" but which has an appearance in ESTADO_FAVORITA counts as
// ticked.
bool marcada(const pdf::CampoMarcavel& campo) {
    return (!campo.valor.empty() && campo.valor != "Off") ||
           std::find(campo.aparencias.begin(), campo.aparencias.end(), ESTADO_FAVORITA) !=
               campo.aparencias.end();
}

// Reads the boxes first and refuses the PDF when none is a favourites box; the text fields and the
// session record are extras whose absence is no error. On return da_prova_toda names the boxes the
// proof offers and entradas those of them that are ticked, both in the order the form gives them.
EscolhasLidas escolhas_da_prova(pdf::DocumentoPdf& documento, std::string_view final_do_arquivo,
                                const std::string& nome) {
    conferir_pdf(documento, final_do_arquivo, nome);
    EscolhasLidas lidas;
    lidas.da_prova = true;
    std::vector<pdf::CampoMarcavel> campos;
    std::vector<pdf::CampoTextoLido> textos;
    try {
        campos = documento.caixas_de_marcar();
        textos = documento.campos_de_texto();
    } catch (const pdf::FormularioGrandeDemais&) {
        throw Erro(CodigoErro::pdf_invalido,
                   "O PDF " + nome + " tem um formulário grande demais para ser lido (mais de " +
                       std::to_string(pdf::NOS_MAXIMOS_FORMULARIO) +
                       " objetos): não é uma prova como o Orvela - Fotolivro a faz. Nenhuma "
                       "escolha foi lida; use a prova original ou uma lista de códigos.");
    } catch (const Erro&) {
        throw Erro(
            CodigoErro::pdf_invalido,
            "O PDF " + nome + " está danificado: não foi possível ler suas caixas de favoritas.");
    }
    for (const pdf::CampoMarcavel& campo : campos) {
        // A box belongs to the proof when ESTADO_FAVORITA is one of the states it can take, ticked
        // or not, so check boxes of another kind are passed over. The field's name is the
        // photograph's code, which makes a nameless box useless here.
        const bool nossa = std::find(campo.estados.begin(), campo.estados.end(), ESTADO_FAVORITA) !=
                           campo.estados.end();
        if (!nossa || campo.nome.empty()) continue;
        lidas.da_prova_toda.push_back(campo.nome);
        lidas.paginas.emplace(campo.nome, campo.pagina);
        if (marcada(campo)) lidas.entradas.push_back(campo.nome);
    }
    // Two different causes share this symptom. If the document information still says the proof
    // had boxes, the form was flattened on the way and the client has to send a list; otherwise
    // the PDF was never such a proof.
    if (lidas.da_prova_toda.empty()) {
        if (prova_com_caixas(documento))
            throw Erro(CodigoErro::pdf_invalido,
                       nome +
                           ": o PDF voltou sem as caixas — o leitor do cliente as achatou; peça a "
                           "lista de códigos.");
        throw Erro(CodigoErro::pdf_invalido,
                   "O PDF " + nome +
                       " não é uma prova do Orvela - Fotolivro com caixas de favoritas. Use a "
                       "prova que o cliente devolveu ou uma lista de códigos em texto.");
    }
    for (const pdf::CampoTextoLido& campo : textos) {
        if (campo.nome == CAMPO_OBSERVACOES) lidas.observacoes = aparado(campo.valor);
        if (campo.nome == CAMPO_CLIENTE) lidas.cliente = aparado(campo.valor);
        if (campo.nome == CAMPO_PACOTE) {
            const std::string valor = aparado(campo.valor);
            int pacote = 0;
            // The number must fill the whole trimmed text: "40" is taken, while "40 fotos" stops
            // at the space and is ignored. Zero, negative and overflowing values are ignored too,
            // leaving pacote as it was.
            const auto [fim, erro] =
                std::from_chars(valor.data(), valor.data() + valor.size(), pacote);
            if (erro == std::errc() && fim == valor.data() + valor.size() && pacote > 0)
                lidas.pacote = pacote;
        }
    }
    // The session record is optional. Without it sessao keeps its initial value, and
    // conferir_sessao makes no comparison when that is empty.
    try {
        lidas.sessao = documento.info(CHAVE_SESSAO);
    } catch (const Erro&) {
    }
    return lidas;
}

// A NUL byte or invalid UTF-8 means the file is no plain text list; this also turns away UTF-16
// text, whose ASCII letters carry NUL bytes. Matching against the session's codes is left to
// conferir, so the entries returned may name photographs that do not exist.
EscolhasLidas escolhas_da_lista(std::string_view texto, const std::string& nome) {
    if (texto.find('\0') != std::string_view::npos ||
        primeiro_byte_invalido_utf8(texto) != std::string_view::npos)
        throw Erro(CodigoErro::valor_invalido,
                   "O arquivo " + nome +
                       " não é uma prova em PDF nem uma lista de códigos em texto (UTF-8).");
    // Left in place, these three bytes would stick to the first code and keep it from matching.
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);  // a byte-order mark
    EscolhasLidas lidas;
    lidas.entradas = entradas_da_lista(texto);
    return lidas;
}

// Everything a pipe, a FIFO or the terminal gives until its end: a proof sent
// through a pipe (up to LIMITE_BYTES_ARQUIVO), or a list (up to LIMITE_LISTA; a
// device that never ends, /dev/zero, stops there).
std::vector<std::uint8_t> ler_fluxo(int fd, const std::string& nome) {
    // The size of a stream is not known beforehand, so the bytes are gathered block by block and
    // the limit is tested as they arrive. The limit starts at the one for lists and is raised once
    // the content proves to be a PDF.
    std::vector<std::uint8_t> bytes;
    std::uint8_t bloco[1 << 16];
    std::uint64_t limite = LIMITE_LISTA;
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0) {
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (errno == EINTR) continue;
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "Não foi possível ler " + nome + ": " + causa_do_erro(errno));
        }
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), bloco, bloco + n);
        // Tested again after each block until it succeeds, because a pipe may deliver the header
        // split over two reads. The cost stays small, as parece_pdf looks at the first 1024 bytes
        // at most.
        if (limite == LIMITE_LISTA &&
            parece_pdf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            limite = LIMITE_BYTES_ARQUIVO;
        // Checked after the block is added, so the buffer can pass the limit by one block of 64
        // KiB at most before the reading stops.
        if (bytes.size() > limite)
            throw Erro(
                CodigoErro::arquivo_ilegivel,
                "O que chegou por " + nome + " é grande demais para uma prova ou uma lista.");
    }
}

// A path that is no regular file but may be read as a stream: "-", a pipe, a FIFO,
// the terminal (a link to one, as /dev/stdin is, counts).
bool e_fluxo(const fs::path& arquivo) {
    // "-" is taken as standard input before the disk is asked, so a file of that name has to be
    // given as "./-". A path that stat cannot find gives false and goes on to the regular-file
    // route, which reports the error.
    if (arquivo == "-") return true;
    struct stat estado {};
    return ::stat(arquivo.c_str(), &estado) == 0 &&
           (S_ISFIFO(estado.st_mode) || S_ISCHR(estado.st_mode) || S_ISSOCK(estado.st_mode));
}

}  // namespace

// The content decides between proof and list, not the name, which serves for messages alone. The
// size limit here applies to lists; a PDF already in memory is taken at its size.
EscolhasLidas ler_escolhas(const std::uint8_t* dados, std::size_t tamanho,
                           const std::string& nome) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    if (!parece_pdf(bytes)) {
        if (tamanho > LIMITE_LISTA)
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "O arquivo " + nome + " é grande demais para uma lista de códigos.");
        return escolhas_da_lista(bytes, nome);
    }
    // The lambda limits the catch to the opening of the file. Errors thrown later by
    // escolhas_da_prova carry their own, more precise messages and must not be replaced by this
    // one.
    auto documento = [&] {
        try {
            return pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), dados, tamanho);
        } catch (const Erro&) {
            throw Erro(CodigoErro::pdf_invalido,
                       "O PDF " + nome + " está danificado e não pôde ser aberto.");
        }
    }();
    // Input shorter than the window is passed whole: with 300 bytes the start is 300 - 300 = 0, so
    // the subtraction cannot wrap around.
    return escolhas_da_prova(documento, bytes.substr(bytes.size() - std::min(tamanho, FIM_DE_PDF)),
                             nome);
}

// Streams are read into memory and handed to the other overload. A regular file has its two ends
// read first, which is enough to tell a proof from a list and to check that the save is complete.
EscolhasLidas ler_escolhas(const fs::path& arquivo) {
    const std::string nome = arquivo == "-" ? std::string("a entrada padrão") : arquivo.string();
    if (e_fluxo(arquivo)) {
        std::vector<std::uint8_t> bytes;
        if (arquivo == "-") {
            bytes = ler_fluxo(STDIN_FILENO, nome);
        } else {
            // Opening a FIFO for reading waits until some process opens it for writing, so this
            // call can block. The Descritor owns the result and is tested before use.
            const Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
            if (fd.fd() < 0)
                throw Erro(CodigoErro::arquivo_ilegivel,
                           "Não foi possível abrir " + nome + ": " + causa_do_erro(errno));
            bytes = ler_fluxo(fd.fd(), nome);
        }
        return ler_escolhas(bytes.data(), bytes.size(), nome);
    }
    // Filled inside the block below, whose end closes the descriptor; from there on the file is
    // opened again by its path, by MuPDF or by ler_arquivo.
    std::string inicio, fim;
    {
        std::uint64_t tamanho = 0;
        Descritor fd;
        try {
            fd = abrir_arquivo_regular(arquivo, tamanho);
        } catch (const FalhaDeLeitura& falha) {
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "Não foi possível abrir " + nome + ": " + causa_do_erro(falha.numero));
        }
        inicio.resize(1024);
        // A failed read leaves the text empty, which does not look like a PDF, so the file is then
        // read as a list and an error that persists is reported there.
        const ssize_t lidos = ::pread(fd.fd(), inicio.data(), inicio.size(), 0);
        inicio.resize(lidos > 0 ? static_cast<std::size_t>(lidos) : 0);
        fim.resize(static_cast<std::size_t>(std::min<std::uint64_t>(tamanho, FIM_DE_PDF)));
        // The tail is never longer than the file, so the offset cannot go below zero: a file of
        // 5000 bytes is read from 3976. If the read fails the tail is empty and conferir_pdf
        // treats the proof as incomplete.
        const ssize_t finais =
            ::pread(fd.fd(), fim.data(), fim.size(), static_cast<off_t>(tamanho - fim.size()));
        fim.resize(finais > 0 ? static_cast<std::size_t>(finais) : 0);
    }
    if (parece_pdf(inicio)) {
        // MuPDF reads only what it needs from the file: a proof of hundreds of
        // photographs is not read whole to find its boxes.
        auto documento = [&] {
            try {
                return pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), arquivo);
            } catch (const Erro&) {
                throw Erro(CodigoErro::pdf_invalido,
                           "O PDF " + nome + " está danificado e não pôde ser aberto.");
            }
        }();
        return escolhas_da_prova(documento, fim, nome);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ler_arquivo(arquivo, LIMITE_LISTA);
    } catch (const FalhaDeLeitura& falha) {
        // The limit given to ler_arquivo comes back as EFBIG. It gets its own message, since the
        // system's wording would not tell the user that the file is too big for a list.
        if (falha.numero == EFBIG)
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "O arquivo " + nome + " é grande demais para uma lista de códigos.");
        throw Erro(CodigoErro::arquivo_ilegivel,
                   "Não foi possível ler " + nome + ": " + causa_do_erro(falha.numero));
    }
    return escolhas_da_lista(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nome);
}

// Splits pasted text into codes at commas, semicolons and white space, with quotes to keep a code
// that contains them. The text: DSC_1.JPG, "Ana Maria"; IMG_2. gives three entries, DSC_1.JPG, Ana
// Maria and IMG_2. Duplicates are kept, as conferir removes them.
std::vector<std::string> entradas_da_lista(std::string_view texto) {
    std::vector<std::string> entradas;
    std::string atual;
    // Closes the entry being built. Periods at its end are taken as the end of a sentence and
    // dropped, so an entry made of periods alone disappears, and several separators in a row add
    // nothing.
    const auto fechar = [&] {
        while (!atual.empty() && atual.back() == '.') atual.pop_back();
        if (!atual.empty()) entradas.push_back(std::move(atual));
        atual.clear();
    };
    // The quotes a message may carry, straight or typographic (as phones write them).
    const auto abre_aspas = [&](std::size_t i) -> std::size_t {
        // Returns the length of the quote in bytes, which the caller uses to step over it: 1 for
        // the straight one, 3 for a typographic one in UTF-8, 0 when there is none.
        if (texto[i] == '"') return 1;
        if (texto.substr(i, 3) == "\u201C" || texto.substr(i, 3) == "\u201D") return 3;
        return 0;
    };
    for (std::size_t i = 0; i < texto.size();) {
        const char c = texto[i];
        // A quote opens a quoted code at the start of an entry and nowhere else. Inside a word, as
        // in 5"x7, it is an ordinary character of the code.
        if (const std::size_t aspa = atual.empty() ? abre_aspas(i) : 0) {
            // A quoted code, whole: up to the closing quote ("" is one quote).
            std::string citado;
            std::size_t j = i + aspa;
            for (; j < texto.size(); ++j) {
                // The doubled quote has to be tested before the closing one, or "a""b" would end
                // after the a; as it is, it gives the one code a"b. A quotation that is never
                // closed runs to the end of the text.
                if (texto[j] == '"' && j + 1 < texto.size() && texto[j + 1] == '"') {
                    citado += '"';
                    ++j;
                } else if (const std::size_t fecha = abre_aspas(j)) {
                    j += fecha;
                    break;
                } else {
                    citado += texto[j];
                }
            }
            // Quoted codes do not pass through fechar, so their final periods and inner spaces
            // stay. An empty quotation adds no entry.
            if (!citado.empty()) entradas.push_back(std::move(citado));
            i = j;
            continue;
        }
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
            c == '\v')
            fechar();
        else
            atual += c;
        ++i;
    }
    // The last code of a text usually has no separator after it and is still open here.
    fechar();
    return entradas;
}

// Sorts the entries into codes of the session and unknown ones. The chosen codes come out in the
// session's own spelling and order, whatever the order or the case in which the client wrote them.
Conferencia conferir(const std::vector<std::string>& entradas,
                     const std::vector<std::string>& codigos) {
    std::map<std::string, std::size_t> exatos;
    std::map<std::string, std::size_t> sem_caixa;
    std::map<std::string, std::size_t> como_impressos;  // without control characters
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        // emplace keeps the first index when two codes become equal in a looser map. With the
        // codes "IMG_1" and "img_1", the entry "img_1" is found exactly at index 1, while "Img_1"
        // falls to index 0.
        exatos.emplace(codigos[i], i);
        sem_caixa.emplace(minusculas_ascii(codigos[i]), i);
        como_impressos.emplace(minusculas_ascii(sem_controles(codigos[i])), i);
    }
    // Goes from the strictest comparison to the loosest, so a code written exactly is never taken
    // for another that differs from it in case.
    const auto achar = [&](const std::string& entrada) -> std::optional<std::size_t> {
        if (auto e = exatos.find(entrada); e != exatos.end()) return e->second;
        if (auto e = sem_caixa.find(minusculas_ascii(entrada)); e != sem_caixa.end())
            return e->second;
        // A code whose file name holds a control character is printed (and its box
        // named) without it.
        if (auto e = como_impressos.find(minusculas_ascii(sem_controles(entrada)));
            e != como_impressos.end())
            return e->second;
        return std::nullopt;
    };
    // A set of indices both drops repeated entries and sorts the result by the session's order.
    std::set<std::size_t> achados;
    Conferencia conferencia;
    for (const std::string& entrada : entradas) {
        auto indice = achar(entrada);
        // The extension is cut off only after the whole entry has failed, so a code that itself
        // contains a period is still found. "IMG_10.JPG" is then looked up as "IMG_10", while
        // ".jpg" alone is not shortened to nothing.
        const auto ponto = entrada.rfind('.');
        if (!indice && ponto != std::string::npos && ponto > 0)
            indice = achar(entrada.substr(0, ponto));
        if (indice)
            achados.insert(*indice);
        else if (std::find(conferencia.desconhecidos.begin(), conferencia.desconhecidos.end(),
                           entrada) == conferencia.desconhecidos.end())
            conferencia.desconhecidos.push_back(entrada);
    }
    for (const std::size_t i : achados) conferencia.escolhidos.push_back(codigos[i]);
    return conferencia;
}

namespace {

// The name of a session folder as the proof records it.
std::string nome_da_pasta(const std::string& pasta) {
    // Works on the text of the path, without touching the disk. "/fotos/ana/" has no file name
    // after its final separator, so the parent "/fotos/ana" is used and gives "ana".
    fs::path p = fs::path(pasta).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    return p.filename().string();
}

}  // namespace

// Builds the JSON record that conferir_sessao parses from a returned proof: the keys "pasta" and
// "tamanhos" and the use of codes as keys must stay the same in both functions, or older proofs
// would no longer be compared.
std::string identidade_da_sessao(const std::string& pasta,
                                 const std::vector<FotoRegistrada>& fotos) {
    nlohmann::ordered_json tamanhos = nlohmann::ordered_json::object();
    for (const FotoRegistrada& foto : fotos) {
        std::error_code erro;
        const auto tamanho = fs::file_size(foto.caminho, erro);
        // A file whose size cannot be read is left out, which means that its code takes no part in
        // the later comparison.
        if (!erro) tamanhos[foto.codigo] = tamanho;
    }
    const nlohmann::ordered_json identidade{{"pasta", nome_da_pasta(pasta)},
                                            {"tamanhos", std::move(tamanhos)}};
    // Folder names on Linux may hold bytes that are not UTF-8, for which dump would throw by
    // default. The replace handler puts the replacement character in their place.
    return identidade.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Throws when the proof seems to come from another session and returns quietly when it does not or
// when there is nothing to judge by: a text list, no record, no chosen photograph or a record of
// another shape.
void conferir_sessao(const EscolhasLidas& lidas, const std::vector<std::string>& escolhidos,
                     const std::vector<Foto>& fotos, const std::string& pasta,
                     const std::string& nome) {
    if (!lidas.da_prova || lidas.sessao.empty() || escolhidos.empty()) return;
    nlohmann::ordered_json identidade;
    try {
        identidade = nlohmann::ordered_json::parse(lidas.sessao);
    } catch (const nlohmann::json::exception&) {
        return;  // a record this version does not read tells nothing
    }
    const auto pasta_da_prova = identidade.find("pasta");
    const auto tamanhos = identidade.find("tamanhos");
    if (pasta_da_prova == identidade.end() || !pasta_da_prova->is_string() ||
        tamanhos == identidade.end() || !tamanhos->is_object())
        return;
    // The same folder's name is the same session, whatever was edited since.
    if (pasta_da_prova->get<std::string>() == nome_da_pasta(pasta)) return;

    // A folder renamed since keeps its photographs: most chosen ones are the same
    // files. Another session with the same numbering has other files under them.
    std::map<std::string, const Foto*> por_codigo;
    for (const Foto& foto : fotos) por_codigo.emplace(foto.rotulo, &foto);
    std::vector<std::string> outros;
    int comparados = 0;
    for (const std::string& codigo : escolhidos) {
        const auto registrado = tamanhos->find(codigo);
        const auto foto = por_codigo.find(codigo);
        // A code without a recorded size, or without a photograph here, says nothing either way
        // and is not counted.
        if (registrado == tamanhos->end() || !registrado->is_number_unsigned() ||
            foto == por_codigo.end())
            continue;
        ++comparados;
        std::error_code erro;
        const auto tamanho = fs::file_size(foto->second->caminho, erro);
        // A file that cannot be measured now counts as different, the same as one of another size.
        if (erro || tamanho != registrado->get<std::uintmax_t>()) outros.push_back(codigo);
    }
    // The proof is refused when more than half of the compared files differ. Of 10 compared, 5
    // different ones pass (10 <= 10) and 6 do not (12 > 10); a single compared file that differs
    // is enough for a refusal.
    if (comparados == 0 || outros.size() * 2 <= static_cast<std::size_t>(comparados)) return;
    std::vector<std::string> nomeados(
        outros.begin(), outros.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(outros.size(), DESCONHECIDOS_NOMEADOS)));
    std::string lista = juntar(nomeados, ", ");
    if (outros.size() > nomeados.size())
        lista += " e mais " + std::to_string(outros.size() - nomeados.size());
    throw Erro(CodigoErro::valor_invalido, "A prova " + nome +
                                               " é de outra sessão: foi feita da pasta “" +
                                               pasta_da_prova->get<std::string>() +
                                               "”, e as fotos marcadas nela não são as "
                                               "desta pasta (" +
                                               lista +
                                               " têm outro conteúdo aqui). Nenhuma escolha foi "
                                               "aceita; use a pasta da sessão da prova.");
}

// Builds the sentence from pieces that agree in number. 42 chosen of 40 gives "42 escolhidas — 2
// além das 40 do pacote", and 38 of 40 gives "38 escolhidas — faltam 2 para as 40 do pacote". A
// package of zero or less means none was agreed, and the plain count is returned.
std::string contagem_contra_o_pacote(std::size_t escolhidas, int pacote) {
    const std::string n = std::to_string(escolhidas);
    if (pacote <= 0) return n + (escolhidas == 1 ? " foto escolhida" : " fotos escolhidas");
    const auto total = static_cast<std::size_t>(pacote);
    const std::string de = escolhidas == 1 ? " escolhida — " : " escolhidas — ";
    const std::string do_pacote =
        pacote == 1 ? "a 1 do pacote" : "as " + std::to_string(pacote) + " do pacote";
    // The larger side is settled before each subtraction, because these are unsigned numbers and a
    // negative difference would wrap around. The "d" that ends this piece joins the article in
    // do_pacote to form "da" or "das".
    if (escolhidas > total)
        return n + de + std::to_string(escolhidas - total) + " além d" + do_pacote;
    if (escolhidas == total) return n + de + do_pacote;
    const std::size_t faltam = total - escolhidas;
    return n + de + (faltam == 1 ? "falta 1" : "faltam " + std::to_string(faltam)) + " para " +
           do_pacote;
}

std::vector<std::string> codigos_das_fotos(const std::vector<Foto>& fotos) {
    std::vector<std::string> codigos;
    codigos.reserve(fotos.size());
    for (const Foto& foto : fotos) codigos.push_back(foto.rotulo);
    return codigos;
}

// Keeps the order of the session, not that of the codes. Codes are compared exactly here, so they
// should be in the session's spelling, as conferir returns them; one that matches no photograph
// makes the whole call fail.
std::vector<Foto> so_escolhidas(const std::vector<Foto>& fotos,
                                const std::vector<std::string>& codigos) {
    const std::set<std::string> pedidos(codigos.begin(), codigos.end());
    std::set<std::string> vistos;
    std::vector<Foto> escolhidas;
    for (const Foto& foto : fotos) {
        if (!pedidos.count(foto.rotulo)) continue;
        escolhidas.push_back(foto);
        vistos.insert(foto.rotulo);
    }
    std::vector<std::string> ausentes;
    for (const std::string& codigo : codigos)
        if (!vistos.count(codigo)) ausentes.push_back(codigo);
    if (!ausentes.empty())
        throw Erro(CodigoErro::valor_invalido,
                   "Fotos escolhidas que não estão na pasta: " + juntar(ausentes, ", ") + ".");
    return escolhidas;
}

namespace {

// The block copies and comparisons go through: memory stays at this whatever the
// size of the original (a RAW of 600 MB).
constexpr std::size_t BLOCO_DE_COPIA = std::size_t{1} << 20;

// Reads up to `n` bytes, short only at the end of the file.
std::size_t ler_bloco(int fd, std::uint8_t* bytes, std::size_t n) {
    // read may return less than asked before the end of the file. Filling the block is what lets
    // mesmos_bytes compare two files step by step and lets the callers take 0 as the end.
    std::size_t lidos = 0;
    while (lidos < n) {
        const ssize_t r = ::read(fd, bytes + lidos, n - lidos);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw FalhaDeLeitura(errno, false);
        }
        if (r == 0) break;
        lidos += static_cast<std::size_t>(r);
    }
    return lidos;
}

// Whether the regular file at `copia` holds exactly the bytes of `origem`.
bool mesmos_bytes(const fs::path& origem, const fs::path& copia, const Cancelar& cancelar) {
    std::uint64_t tamanho_origem = 0, tamanho_copia = 0;
    Descritor a, b;
    try {
        // If either file cannot be opened as a regular file the answer is "not the same", and
        // copiar_escolhidas then treats the name as occupied instead of replacing what is there.
        a = abrir_arquivo_regular(origem, tamanho_origem);
        b = abrir_arquivo_regular(copia, tamanho_copia);
    } catch (const FalhaDeLeitura&) {
        return false;
    }
    if (tamanho_origem != tamanho_copia) return false;
    std::vector<std::uint8_t> x(BLOCO_DE_COPIA), y(BLOCO_DE_COPIA);
    for (;;) {
        if (cancelado(cancelar)) throw Cancelado();
        const std::size_t n = ler_bloco(a.fd(), x.data(), x.size());
        // The sizes were equal at the start, but a file may change while it is read; blocks of
        // different length show that. When both give 0 bytes together, the comparison has reached
        // the end of both.
        if (ler_bloco(b.fd(), y.data(), y.size()) != n) return false;
        if (n == 0) return true;
        if (!std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin()))
            return false;
    }
}

// Streams `origem` into the new file `alvo`, forces it to disk and gives it the
// original's times. Throws FalhaDeLeitura for the original, std::system_error for the copy.
void copiar_arquivo(const fs::path& origem, const fs::path& alvo, const Cancelar& cancelar) {
    std::uint64_t tamanho = 0;
    const Descritor entrada = abrir_arquivo_regular(origem, tamanho);
    // O_EXCL makes the call fail if the name already exists, even as a link, so a file that is
    // there is never opened for writing.
    const Descritor saida(::open(alvo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (saida.fd() < 0) throw std::system_error(errno, std::generic_category(), alvo.string());
    std::vector<std::uint8_t> bloco(BLOCO_DE_COPIA);
    for (;;) {
        if (cancelado(cancelar)) throw Cancelado();
        const std::size_t n = ler_bloco(entrada.fd(), bloco.data(), bloco.size());
        if (n == 0) break;
        for (std::size_t feito = 0; feito < n;) {
            // write may take part of the block only, so the loop goes on from the bytes already
            // accepted until the block is finished.
            const ssize_t w = ::write(saida.fd(), bloco.data() + feito, n - feito);
            if (w < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), alvo.string());
            }
            feito += static_cast<std::size_t>(w);
        }
    }
    // The times are set after the last write, which would change them again, and before fsync.
    // They are a courtesy: when they cannot be read or set, the copy still stands.
    struct stat estado {};
    if (::fstat(entrada.fd(), &estado) == 0) {
        const struct timespec tempos[2] = {estado.st_atim, estado.st_mtim};
        ::futimens(saida.fd(), tempos);
    }
    // Some write errors, such as a full disk on a network share, may surface only when the data is
    // forced out. Without this check the copy could be published incomplete.
    if (::fsync(saida.fd()) != 0)
        throw std::system_error(errno, std::generic_category(), alvo.string());
}

// Compares device and inode, so that the same folder is recognised through a link, a relative path
// or another spelling. A folder that does not exist yet is the same as none.
bool mesma_pasta(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

// Works in stages: refuse what cannot be done, find out what is already there, copy the rest into
// a temporary folder, then publish it in one call. An error or a cancellation while copying
// therefore happens before a new copy has reached the destination.
CopiaDasEscolhidas copiar_escolhidas(const std::vector<Foto>& escolhidas, const fs::path& destino,
                                     const Progresso& progresso, const Cancelar& cancelar) {
    std::vector<fs::path> origens;
    for (const Foto& foto : escolhidas) {
        origens.emplace_back(foto.caminho);
        // The twins of a chosen photograph are copied with it and take part in the name checks
        // like the others.
        for (const Foto& gemea : foto.gemeas) origens.emplace_back(gemea.caminho);
    }
    const std::string nome_destino = destino.string();

    // Two files of one name (from two subfolders) cannot both go into one folder.
    std::map<fs::path, std::vector<std::string>> por_nome;
    for (const fs::path& origem : origens) por_nome[origem.filename()].push_back(origem.string());
    for (const auto& [nome, caminhos] : por_nome)
        if (caminhos.size() > 1)
            throw Erro(CodigoErro::valor_invalido,
                       "Duas fotos escolhidas têm o mesmo nome de arquivo e não cabem na mesma "
                       "pasta: " +
                           juntar(caminhos, ", ") + ". Nada foi copiado.");

    conferir_destino(destino, RegraDePublicacao{.nome = "A pasta de destino", .pasta = true});
    for (const fs::path& origem : origens)
        if (mesma_pasta(origem.parent_path(), destino))
            throw Erro(CodigoErro::destino_recusado,
                       "A pasta de destino é a própria pasta das fotos: " + nome_destino +
                           ". Escolha outra pasta para as cópias.");
    // What an earlier run killed on the way left here goes first (the destination
    // itself arrives whole, as the temporary folder renamed: its parents were made).
    limpar_restos(fs::absolute(destino).parent_path());

    // What is there already: the originals themselves (a run that stopped
    // half-way) are done; anything else in the way refuses the whole copy.
    CopiaDasEscolhidas feito;
    std::vector<fs::path> a_copiar;
    std::vector<std::string> ocupados;
    for (const fs::path& origem : origens) {
        const fs::path alvo = destino / origem.filename();
        struct stat estado {};
        // lstat does not follow links, so a link in the destination, even a broken one, is seen as
        // something in the way. A missing file or a missing folder means the name is free; another
        // error counts as occupied, since it cannot be ruled out.
        if (::lstat(alvo.c_str(), &estado) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                a_copiar.push_back(origem);
                continue;
            }
            ocupados.push_back(origem.filename().string());
        } else if (S_ISREG(estado.st_mode) && mesmos_bytes(origem, alvo, cancelar)) {
            ++feito.ja_estavam;
        } else {
            ocupados.push_back(origem.filename().string());
        }
    }
    // Names are collected over the whole list first, so the user sees the conflicts in one
    // message.
    if (!ocupados.empty())
        throw Erro(CodigoErro::destino_existe,
                   "Já existem na pasta " + nome_destino +
                       ", diferentes dos originais: " + juntar(ocupados, ", ") +
                       ". Nada foi copiado; nenhum arquivo é substituído.");
    // When the files are all there already, no temporary folder is made and the result reports
    // them in ja_estavam.
    if (a_copiar.empty()) return feito;

    // Optional so that it can be built inside the try, which translates its errors, and still live
    // until the publication below.
    std::optional<PastaIrma> temporaria;
    try {
        temporaria.emplace(fs::absolute(destino),
                           PastasCriadas(fs::absolute(destino).parent_path()));
    } catch (const std::system_error& e) {
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível criar a pasta " + nome_destino +
                                                    ": " + causa_do_erro(e.code().value()));
    }
    const int n = static_cast<int>(a_copiar.size());
    avisar(progresso, 0, n, "Copiando os originais…", cancelar);
    for (int i = 0; i < n; ++i) {
        const fs::path& origem = a_copiar[static_cast<std::size_t>(i)];
        const std::string nome = origem.filename().string();
        try {
            // The type of the exception tells which side failed: FalhaDeLeitura is the original,
            // std::system_error is the copy. A cancellation is neither and passes through to the
            // caller.
            copiar_arquivo(origem, temporaria->caminho() / origem.filename(), cancelar);
        } catch (const FalhaDeLeitura& falha) {
            throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível ler " + nome + ": " +
                                                         causa_do_erro(falha.numero) +
                                                         ". Nada foi copiado.");
        } catch (const std::system_error& e) {
            throw Erro(CodigoErro::gravacao_falhou,
                       "Não foi possível copiar " + nome + " para " + nome_destino + ": " +
                           causa_do_erro(e.code().value()) + ". Nada foi copiado.");
        }
        avisar(progresso, i + 1, n,
               "Copiando… " + std::to_string(i + 1) + " de " + std::to_string(n), cancelar);
    }
    try {
        temporaria->publicar_juntando();
    } catch (const std::system_error& e) {
        // The names were free when they were checked, so EEXIST here means that another program
        // created one of them during the copy.
        if (e.code().value() == EEXIST)
            throw Erro(CodigoErro::destino_existe, "Um arquivo de mesmo nome apareceu na pasta " +
                                                       nome_destino +
                                                       " durante a cópia. Nada foi copiado.");
        throw Erro(CodigoErro::gravacao_falhou,
                   "Não foi possível pôr as cópias em " + nome_destino + ": " +
                       causa_do_erro(e.code().value()) + ". Nada foi copiado.");
    }
    // Set after the publication has succeeded; files that were there before are counted in
    // ja_estavam and not here.
    feito.copiados = n;
    return feito;
}

namespace {

// A sidecar is a few kilobytes; a larger file in its place is no sidecar.
constexpr std::uint64_t LIMITE_SIDECAR = std::uint64_t{4} << 20;

// A sidecar prepared in memory, with its complete new content. Whether `lido` holds a value
// decides if the publication may replace a file, and later whether the sidecar is counted as new.
struct SidecarMarcado {
    fs::path caminho;
    std::string conteudo;
    std::optional<ImpressaoArquivo> lido;  // the sidecar as it was read; none for a new one
};

// Every sidecar the program writes goes through here and the publication rule: a
// new one only where no file is (never replacing anything), an existing one only
// as it was read, its merged content replacing it in one step; never a photograph.
RegraDePublicacao regra_do_sidecar(const SidecarMarcado& sidecar,
                                   const std::vector<fs::path>& fotos) {
    return {.sobrescrever = sidecar.lido.has_value(), .intocaveis = fotos, .nome = "O arquivo"};
}

void gravar_sidecar(const SidecarMarcado& sidecar, const std::vector<fs::path>& fotos) {
    const std::string nome = sidecar.caminho.string();
    try {
        // The content goes into a temporary file first, so the comparison that follows happens
        // right before the publication and leaves little time for another program to change the
        // sidecar unnoticed.
        TemporarioIrmao temporario(fs::absolute(sidecar.caminho));
        temporario.gravar(sidecar.conteudo);
        if (sidecar.lido && impressao_arquivo(sidecar.caminho) != sidecar.lido)
            throw Erro(CodigoErro::gravacao_falhou,
                       "O arquivo " + nome +
                           " mudou enquanto a escolha era marcada; ele não foi alterado.");
        publicar(temporario, regra_do_sidecar(sidecar, fotos), sidecar.caminho);
    } catch (const Erro& e) {
        // An existing file at this point means it appeared after the checks, so the error is
        // reworded as a failed write. Other errors, including the one thrown just above for a
        // changed file, go on unchanged.
        if (e.codigo() != CodigoErro::destino_existe) throw;
        throw Erro(CodigoErro::gravacao_falhou,
                   "O arquivo " + nome +
                       " apareceu enquanto a escolha era marcada; ele não foi alterado.");
    } catch (const std::system_error& e) {
        if (e.code().value() == EEXIST)
            throw Erro(CodigoErro::gravacao_falhou,
                       "O arquivo " + nome +
                           " apareceu enquanto a escolha era marcada; ele não foi alterado.");
        throw Erro(CodigoErro::gravacao_falhou,
                   "Não foi possível gravar " + nome + ": " + causa_do_erro(e.code().value()));
    }
}

}  // namespace

// Runs in three passes: read and merge the sidecars in memory, check the destinations, write. A
// sidecar that cannot be read or merged therefore stops the call before a file has been changed.
MarcacaoCatalogo gravar_no_catalogo(const std::vector<std::pair<Foto, MarcacaoXmp>>& fotos) {
    std::vector<SidecarMarcado> marcados;
    for (const auto& [foto, marcacao] : fotos) {
        bool algum = false;
        for (const fs::path& caminho : sidecars_possiveis(foto)) {
            std::error_code erro;
            // symlink_status looks at the name itself, so a broken link also counts as present and
            // no new sidecar is planned for a photograph that has one.
            const auto estado = fs::symlink_status(caminho, erro);
            if (!fs::exists(estado)) continue;
            // The sidecar and its case twin may be one file on a case-blind disk.
            if (std::any_of(marcados.begin(), marcados.end(), [&](const SidecarMarcado& m) {
                    // equivalent compares the files behind the two names. Prepared twice, one file
                    // would be written twice from content read before the first write. If the
                    // comparison fails, it gives false and the sidecar is kept.
                    return fs::equivalent(m.caminho, caminho, erro);
                }))
                continue;
            const std::string nome = caminho.string();
            // The fingerprint is taken before the content is read. A change made between the two
            // then shows as a difference in gravar_sidecar; taken afterwards, it would describe
            // the new file while the merge used the old text.
            SidecarMarcado marcado{caminho, {}, impressao_arquivo(caminho)};
            std::vector<std::uint8_t> bytes;
            try {
                bytes = ler_arquivo(caminho, LIMITE_SIDECAR);
            } catch (const FalhaDeLeitura& falha) {
                throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível ler " + nome + ": " +
                                                             causa_do_erro(falha.numero) +
                                                             ". Nenhuma escolha foi marcada.");
            }
            const std::string_view texto(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            marcado.conteudo = marcar_no_xmp(texto, marcacao, nome);
            marcados.push_back(std::move(marcado));
            algum = true;
        }
        // With no sidecar found, one is made beside the photograph: IMG_1.CR2 gets IMG_1.xmp. The
        // empty text tells marcar_no_xmp that there is nothing to merge with, and the empty last
        // field marks the sidecar as new.
        if (!algum) {
            const fs::path novo = fs::path(foto.caminho).replace_extension(".xmp");
            marcados.push_back({novo, marcar_no_xmp({}, marcacao, novo.string()), {}});
        }
    }
    // The photographs themselves are never written, whatever a sidecar's name
    // resolves to; every destination is checked before the first one is written.
    std::vector<fs::path> originais;
    // The list covers the photographs of the whole call and their twins, so that a sidecar of one
    // cannot be published over the image of another.
    for (const auto& [foto, marcacao] : fotos) {
        originais.emplace_back(foto.caminho);
        for (const Foto& gemea : foto.gemeas) originais.emplace_back(gemea.caminho);
    }
    for (const SidecarMarcado& marcado : marcados)
        conferir_destino(marcado.caminho, regra_do_sidecar(marcado, originais));
    // `fotos` counts the photographs asked for, `sidecars` the files written. The two may differ,
    // since a photograph with more than one sidecar has them updated together.
    MarcacaoCatalogo feita{.fotos = static_cast<int>(fotos.size())};
    for (const SidecarMarcado& marcado : marcados) {
        gravar_sidecar(marcado, originais);
        ++feita.sidecars;
        if (!marcado.lido) ++feita.novos;
    }
    return feita;
}

// Gives the chosen photographs one and the same mark, a colour label and a keyword. Rating and
// pick are not set here and keep the defaults of MarcacaoXmp.
MarcacaoCatalogo marcar_no_catalogo(const std::vector<Foto>& escolhidas) {
    const MarcacaoXmp escolha{.rotulo_cor = std::string(ROTULO_ESCOLHIDA),
                              .palavras_chave = {std::string(PALAVRA_CHAVE_ESCOLHIDA)}};
    std::vector<std::pair<Foto, MarcacaoXmp>> fotos;
    for (const Foto& foto : escolhidas) fotos.emplace_back(foto, escolha);
    return gravar_no_catalogo(fotos);
}

// Brings the catalogue in line with the marks given, writing just the photographs whose marks
// differ. When none differ, the empty list makes gravar_no_catalogo return counts of zero.
MarcacaoCatalogo gravar_marcas_no_catalogo(const std::vector<Foto>& fotos,
                                           const MarcasDasFotos& marcas) {
    std::vector<std::pair<Foto, MarcacaoXmp>> mudadas;
    for (const Foto& foto : fotos) {
        const auto marcada = marcas.find(foto.caminho);
        // A photograph missing from `marcas` is treated as having no marks, not as one to skip, so
        // marks that were taken away are also cleared in the catalogue.
        MarcasFoto pedidas = marcada == marcas.end() ? MarcasFoto{} : marcada->second;
        const bool rejeitada = pedidas.bandeira == Bandeira::rejeitada;
        // catalogues read a reject from the rating: its stars do not stay
        if (rejeitada) pedidas.estrelas = 0;
        // What the catalogue says now, sidecars first: only a photograph it says
        // otherwise of is written.
        if (marcas_do_catalogo(ler_catalogo(foto)) == pedidas) continue;
        // The flag goes into two fields. A chosen photograph with 3 stars gets the rating 3 and
        // PICK_ESCOLHIDA; a rejected one gets AVALIACAO_REJEITADA and PICK_REJEITADA whatever its
        // stars were; with no flag the stars stay and the pick is PICK_NENHUM.
        mudadas.emplace_back(
            foto, MarcacaoXmp{.rotulo_cor = std::string(rotulo_no_catalogo(pedidas.rotulo)),
                              .avaliacao = rejeitada ? AVALIACAO_REJEITADA : pedidas.estrelas,
                              .pick = rejeitada                                 ? PICK_REJEITADA
                                      : pedidas.bandeira == Bandeira::escolhida ? PICK_ESCOLHIDA
                                                                                : PICK_NENHUM});
    }
    return gravar_no_catalogo(mudadas);
}

}  // namespace orvela
