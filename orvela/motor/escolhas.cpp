#include "orvela/motor/escolhas.hpp"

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

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/arquivo_atomico.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/paginas/documento.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A list pasted from a message is a few kilobytes; a larger file is no list.
constexpr std::uint64_t LIMITE_LISTA = std::uint64_t{4} << 20;

// A PDF's header may come after some bytes of junk, which readers accept.
bool parece_pdf(std::string_view bytes) {
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

std::string minusculas_ascii(std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

// A proof made with boxes says so in its document information, which readers
// that flatten the form keep.
bool prova_com_caixas(const pdf::DocumentoPdf& documento) {
    try {
        return documento.info(INFO_CAIXAS) == ESTADO_FAVORITA;
    } catch (const Erro&) {
        return false;
    }
}

bool marcada(const pdf::CampoMarcavel& campo) {
    return (!campo.valor.empty() && campo.valor != "Off") ||
           std::find(campo.aparencias.begin(), campo.aparencias.end(), ESTADO_FAVORITA) !=
               campo.aparencias.end();
}

EscolhasLidas escolhas_da_prova(pdf::DocumentoPdf& documento, const std::string& nome) {
    EscolhasLidas lidas;
    lidas.da_prova = true;
    std::vector<pdf::CampoMarcavel> campos;
    std::vector<pdf::CampoTextoLido> textos;
    try {
        campos = documento.caixas_de_marcar();
        textos = documento.campos_de_texto();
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
        lidas.paginas.emplace(campo.nome, campo.pagina);
        if (marcada(campo)) lidas.entradas.push_back(campo.nome);
    }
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
            const auto [fim, erro] =
                std::from_chars(valor.data(), valor.data() + valor.size(), pacote);
            if (erro == std::errc() && fim == valor.data() + valor.size() && pacote > 0)
                lidas.pacote = pacote;
        }
    }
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

std::string contagem_contra_o_pacote(std::size_t escolhidas, int pacote) {
    const std::string n = std::to_string(escolhidas);
    if (pacote <= 0) return n + (escolhidas == 1 ? " foto escolhida" : " fotos escolhidas");
    const auto total = static_cast<std::size_t>(pacote);
    const std::string de = escolhidas == 1 ? " escolhida — " : " escolhidas — ";
    const std::string do_pacote =
        pacote == 1 ? "a 1 do pacote" : "as " + std::to_string(pacote) + " do pacote";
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

int copiar_escolhidas(const std::vector<Foto>& escolhidas, const fs::path& destino) {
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

    std::error_code erro;
    if (fs::exists(fs::symlink_status(destino, erro)) && !fs::is_directory(destino, erro))
        throw Erro(CodigoErro::gravacao_falhou, "O destino não é uma pasta: " + nome_destino + ".");
    std::vector<std::string> ocupados;
    for (const auto& [nome, caminhos] : por_nome)
        if (fs::exists(fs::symlink_status(destino / nome, erro)) || erro.value() == EACCES)
            ocupados.push_back(nome.string());
    if (!ocupados.empty())
        throw Erro(CodigoErro::destino_existe,
                   "Já existem na pasta " + nome_destino + ": " + juntar(ocupados, ", ") +
                       ". Nada foi copiado; nenhum arquivo é substituído.");

    PastasCriadas pastas;
    try {
        pastas = PastasCriadas(destino);
    } catch (const std::system_error& e) {
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível criar a pasta " + nome_destino +
                                                    ": " + causa_do_erro(e.code().value()));
    }
    // Each copy is published as soon as it is whole; a failure takes back every
    // copy made so far, so the folder ends with all of them or none.
    std::vector<fs::path> copiados;
    const auto desfazer = [&] {
        std::error_code ignorado;
        for (const fs::path& copia : copiados) fs::remove(copia, ignorado);
    };
    for (const fs::path& origem : origens) {
        const fs::path alvo = destino / origem.filename();
        try {
            const std::vector<std::uint8_t> bytes =
                ler_arquivo(origem, nome_arquivo(origem.string()));
            TemporarioIrmao temporario(alvo);
            temporario.gravar(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            struct stat estado {};
            if (::stat(origem.c_str(), &estado) == 0) {
                const struct timespec tempos[2] = {estado.st_atim, estado.st_mtim};
                ::futimens(temporario.descritor(), tempos);
            }
            temporario.publicar(false);
            copiados.push_back(alvo);
        } catch (const std::system_error& e) {
            desfazer();
            if (e.code().value() == EEXIST)
                throw Erro(CodigoErro::destino_existe, "Já existe na pasta " + nome_destino + ": " +
                                                           origem.filename().string() +
                                                           ". Nada foi copiado.");
            throw Erro(CodigoErro::gravacao_falhou,
                       "Não foi possível copiar " + origem.filename().string() + " para " +
                           nome_destino + ": " + causa_do_erro(e.code().value()) +
                           ". Nada foi copiado.");
        } catch (...) {
            desfazer();
            throw;
        }
    }
    sincronizar_pasta(destino);
    pastas.manter();
    return static_cast<int>(copiados.size());
}

namespace {

// A sidecar is a few kilobytes; a larger file in its place is no sidecar.
constexpr std::uint64_t LIMITE_SIDECAR = std::uint64_t{4} << 20;

struct SidecarMarcado {
    fs::path caminho;
    std::string conteudo;
    std::optional<ImpressaoArquivo> lido;  // the sidecar as it was read; none for a new one
};

// Every sidecar the program writes goes through here: a new one only where no
// file is (never replacing anything), an existing one only as it was read, its
// merged content replacing it in one step.
void gravar_sidecar(const SidecarMarcado& sidecar) {
    const std::string nome = sidecar.caminho.string();
    try {
        TemporarioIrmao temporario(fs::absolute(sidecar.caminho));
        temporario.gravar(sidecar.conteudo);
        if (sidecar.lido && impressao_arquivo(sidecar.caminho) != sidecar.lido)
            throw Erro(CodigoErro::gravacao_falhou,
                       "O arquivo " + nome +
                           " mudou enquanto a escolha era marcada; ele não foi alterado.");
        temporario.publicar(sidecar.lido.has_value());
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

MarcacaoCatalogo gravar_no_catalogo(const std::vector<std::pair<Foto, MarcacaoXmp>>& fotos) {
    std::vector<SidecarMarcado> marcados;
    for (const auto& [foto, marcacao] : fotos) {
        bool algum = false;
        for (const fs::path& caminho : sidecars_possiveis(foto)) {
            std::error_code erro;
            const auto estado = fs::symlink_status(caminho, erro);
            if (!fs::exists(estado)) continue;
            // The sidecar and its case twin may be one file on a case-blind disk.
            if (std::any_of(marcados.begin(), marcados.end(), [&](const SidecarMarcado& m) {
                    return fs::equivalent(m.caminho, caminho, erro);
                }))
                continue;
            const std::string nome = caminho.string();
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
        if (!algum) {
            const fs::path novo = fs::path(foto.caminho).replace_extension(".xmp");
            marcados.push_back({novo, marcar_no_xmp({}, marcacao, novo.string()), {}});
        }
    }
    MarcacaoCatalogo feita{.fotos = static_cast<int>(fotos.size())};
    for (const SidecarMarcado& marcado : marcados) {
        gravar_sidecar(marcado);
        ++feita.sidecars;
        if (!marcado.lido) ++feita.novos;
    }
    return feita;
}

MarcacaoCatalogo marcar_no_catalogo(const std::vector<Foto>& escolhidas) {
    const MarcacaoXmp escolha{.rotulo_cor = std::string(ROTULO_ESCOLHIDA),
                              .palavras_chave = {std::string(PALAVRA_CHAVE_ESCOLHIDA)}};
    std::vector<std::pair<Foto, MarcacaoXmp>> fotos;
    for (const Foto& foto : escolhidas) fotos.emplace_back(foto, escolha);
    return gravar_no_catalogo(fotos);
}

MarcacaoCatalogo gravar_marcas_no_catalogo(const std::vector<Foto>& fotos,
                                           const MarcasDasFotos& marcas) {
    std::vector<std::pair<Foto, MarcacaoXmp>> mudadas;
    for (const Foto& foto : fotos) {
        const auto marcada = marcas.find(foto.caminho);
        MarcasFoto pedidas = marcada == marcas.end() ? MarcasFoto{} : marcada->second;
        const bool rejeitada = pedidas.bandeira == Bandeira::rejeitada;
        // catalogues read a reject from the rating: its stars do not stay
        if (rejeitada) pedidas.estrelas = 0;
        // What the catalogue says now, sidecars first: only a photograph it says
        // otherwise of is written.
        if (marcas_do_catalogo(ler_catalogo(foto)) == pedidas) continue;
        mudadas.emplace_back(
            foto, MarcacaoXmp{.rotulo_cor = std::string(rotulo_no_catalogo(pedidas.rotulo)),
                              .avaliacao = rejeitada ? AVALIACAO_REJEITADA : pedidas.estrelas,
                              .pick = rejeitada ? PICK_REJEITADA
                                      : pedidas.bandeira == Bandeira::escolhida ? PICK_ESCOLHIDA
                                                                                : PICK_NENHUM});
    }
    return gravar_no_catalogo(mudadas);
}

}  // namespace orvela
