#include "orvela/motor/escolhas.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/arquivo_atomico.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/regra_de_publicacao.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/paginas/documento.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A list pasted from a message is a few kilobytes; a larger file is no list.
constexpr std::uint64_t LIMITE_LISTA = std::uint64_t{4} << 20;
// How many unknown entries a message names before it says how many more there are.
constexpr std::size_t DESCONHECIDOS_NOMEADOS = 12;

// A PDF's header may come after some bytes of junk, which readers accept.
bool parece_pdf(std::string_view bytes) {
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

std::string minusculas_ascii(std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

EscolhasLidas escolhas_da_prova(pdf::DocumentoPdf& documento, const std::string& nome) {
    EscolhasLidas lidas;
    lidas.da_prova = true;
    std::vector<pdf::CampoMarcavel> campos;
    try {
        campos = documento.caixas_de_marcar();
    } catch (const Erro&) {
        throw Erro(
            CodigoErro::pdf_invalido,
            "O PDF " + nome + " está danificado: não foi possível ler suas caixas de favoritas.");
    }
    for (const pdf::CampoMarcavel& campo : campos) {
        const bool nossa = std::find(campo.estados.begin(), campo.estados.end(), ESTADO_FAVORITA) !=
                           campo.estados.end();
        if (!nossa || campo.nome.empty()) continue;
        lidas.da_prova_toda.push_back(campo.nome);
        if (!campo.valor.empty() && campo.valor != "Off") lidas.entradas.push_back(campo.nome);
    }
    if (lidas.da_prova_toda.empty())
        throw Erro(CodigoErro::pdf_invalido,
                   "O PDF " + nome +
                       " não é uma prova do Orvela - Fotolivro com caixas de favoritas. Use a "
                       "prova que o cliente devolveu ou uma lista de códigos em texto.");
    return lidas;
}

EscolhasLidas escolhas_da_lista(std::string_view texto, const std::string& nome) {
    if (texto.find('\0') != std::string_view::npos ||
        primeiro_byte_invalido_utf8(texto) != std::string_view::npos)
        throw Erro(CodigoErro::valor_invalido,
                   "O arquivo " + nome +
                       " não é uma prova em PDF nem uma lista de códigos em texto (UTF-8).");
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);  // a byte-order mark
    EscolhasLidas lidas;
    lidas.entradas = entradas_da_lista(texto);
    return lidas;
}

}  // namespace

EscolhasLidas ler_escolhas(const std::uint8_t* dados, std::size_t tamanho,
                           const std::string& nome) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    if (!parece_pdf(bytes)) {
        if (tamanho > LIMITE_LISTA)
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "O arquivo " + nome + " é grande demais para uma lista de códigos.");
        return escolhas_da_lista(bytes, nome);
    }
    auto documento = [&] {
        try {
            return pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), dados, tamanho);
        } catch (const Erro&) {
            throw Erro(CodigoErro::pdf_invalido,
                       "O PDF " + nome + " está danificado e não pôde ser aberto.");
        }
    }();
    return escolhas_da_prova(documento, nome);
}

EscolhasLidas ler_escolhas(const fs::path& arquivo) {
    const std::string nome = arquivo.string();
    std::string inicio;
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
        const ssize_t lidos = ::pread(fd.fd(), inicio.data(), inicio.size(), 0);
        inicio.resize(lidos > 0 ? static_cast<std::size_t>(lidos) : 0);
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
        return escolhas_da_prova(documento, nome);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ler_arquivo(arquivo, LIMITE_LISTA);
    } catch (const FalhaDeLeitura& falha) {
        if (falha.numero == EFBIG)
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "O arquivo " + nome + " é grande demais para uma lista de códigos.");
        throw Erro(CodigoErro::arquivo_ilegivel,
                   "Não foi possível ler " + nome + ": " + causa_do_erro(falha.numero));
    }
    return escolhas_da_lista(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nome);
}

std::vector<std::string> entradas_da_lista(std::string_view texto) {
    std::vector<std::string> entradas;
    std::string atual;
    const auto fechar = [&] {
        while (!atual.empty() && atual.back() == '.') atual.pop_back();
        if (!atual.empty()) entradas.push_back(std::move(atual));
        atual.clear();
    };
    for (const char c : texto) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
            c == '\v')
            fechar();
        else
            atual += c;
    }
    fechar();
    return entradas;
}

Conferencia conferir(const std::vector<std::string>& entradas,
                     const std::vector<std::string>& codigos) {
    std::map<std::string, std::size_t> exatos;
    std::map<std::string, std::size_t> sem_caixa;
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        exatos.emplace(codigos[i], i);
        sem_caixa.emplace(minusculas_ascii(codigos[i]), i);
    }
    const auto achar = [&](const std::string& entrada) -> std::optional<std::size_t> {
        if (auto e = exatos.find(entrada); e != exatos.end()) return e->second;
        if (auto e = sem_caixa.find(minusculas_ascii(entrada)); e != sem_caixa.end())
            return e->second;
        return std::nullopt;
    };
    std::set<std::size_t> achados;
    Conferencia conferencia;
    for (const std::string& entrada : entradas) {
        auto indice = achar(entrada);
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

std::vector<std::string> codigos_das_fotos(const std::vector<Foto>& fotos) {
    std::vector<std::string> codigos;
    codigos.reserve(fotos.size());
    for (const Foto& foto : fotos) codigos.push_back(foto.rotulo);
    return codigos;
}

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
    const Descritor saida(::open(alvo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (saida.fd() < 0) throw std::system_error(errno, std::generic_category(), alvo.string());
    std::vector<std::uint8_t> bloco(BLOCO_DE_COPIA);
    for (;;) {
        if (cancelado(cancelar)) throw Cancelado();
        const std::size_t n = ler_bloco(entrada.fd(), bloco.data(), bloco.size());
        if (n == 0) break;
        for (std::size_t feito = 0; feito < n;) {
            const ssize_t w = ::write(saida.fd(), bloco.data() + feito, n - feito);
            if (w < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), alvo.string());
            }
            feito += static_cast<std::size_t>(w);
        }
    }
    struct stat estado {};
    if (::fstat(entrada.fd(), &estado) == 0) {
        const struct timespec tempos[2] = {estado.st_atim, estado.st_mtim};
        ::futimens(saida.fd(), tempos);
    }
    if (::fsync(saida.fd()) != 0)
        throw std::system_error(errno, std::generic_category(), alvo.string());
}

bool mesma_pasta(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

CopiaDasEscolhidas copiar_escolhidas(const std::vector<Foto>& escolhidas, const fs::path& destino,
                                     const Progresso& progresso, const Cancelar& cancelar) {
    std::vector<fs::path> origens;
    for (const Foto& foto : escolhidas) {
        origens.emplace_back(foto.caminho);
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
    if (!ocupados.empty())
        throw Erro(CodigoErro::destino_existe,
                   "Já existem na pasta " + nome_destino +
                       ", diferentes dos originais: " + juntar(ocupados, ", ") +
                       ". Nada foi copiado; nenhum arquivo é substituído.");
    if (a_copiar.empty()) return feito;

    std::optional<PastaTemporariaIrma> temporaria;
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
        temporaria->publicar();
    } catch (const std::system_error& e) {
        if (e.code().value() == EEXIST)
            throw Erro(CodigoErro::destino_existe, "Um arquivo de mesmo nome apareceu na pasta " +
                                                       nome_destino +
                                                       " durante a cópia. Nada foi copiado.");
        throw Erro(CodigoErro::gravacao_falhou,
                   "Não foi possível pôr as cópias em " + nome_destino + ": " +
                       causa_do_erro(e.code().value()) + ". Nada foi copiado.");
    }
    feito.copiados = n;
    return feito;
}

}  // namespace orvela
