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

[[noreturn]] void falha_de_arquivo(const std::string& o_que, const std::system_error& e) {
    throw Erro(CodigoErro::gravacao_falhou, o_que + ": " + causa_do_erro(e.code().value()));
}

}  // namespace

std::unique_ptr<TemporarioIrmao> novo_temporario_irmao(const fs::path& destination) {
    const fs::path absoluto = fs::absolute(destination);
    // Folders made here for the destination go again if the export does not publish.
    PastasCriadas pastas;
    try {
        pastas = PastasCriadas(absoluto.parent_path());
    } catch (const std::system_error& e) {
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível criar a pasta " +
                                                    absoluto.parent_path().string() + ": " +
                                                    causa_do_erro(e.code().value()));
    }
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
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível gravar o PDF " +
                                                    destination.string() + ": " +
                                                    causa_do_erro(e.code().value()));
    }
}

void validar_exportacao(const fs::path& path, int expected_pages) {
    validar_exportacao(path, std::vector<TamanhoPagina>(std::max(0, expected_pages), A4_PAISAGEM));
}

void validar_exportacao(const fs::path& path, const std::vector<TamanhoPagina>& expected_sizes) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), path);
    const int paginas = documento.contar_paginas();
    const int esperadas = static_cast<int>(expected_sizes.size());
    if (paginas != esperadas)
        throw Erro(CodigoErro::pdf_invalido, "PDF inválido: esperado " + std::to_string(esperadas) +
                                                 " páginas, obtido " + std::to_string(paginas));
    for (int i = 0; i < paginas; ++i) {
        // the page as trimmed: a bleed lies outside it
        const auto [x0, y0, x1, y1] = documento.caixa_corte(i);
        const double largura = x1 - x0, altura = y1 - y0;
        const TamanhoPagina esperado = expected_sizes[i];
        if (esperado.largura > esperado.altura && !(largura > altura))
            throw Erro(CodigoErro::pdf_invalido,
                       "PDF inválido: página editorial não está em A4 horizontal");
        if (std::abs(largura - esperado.largura) > TOLERANCIA_PAGINA ||
            std::abs(altura - esperado.altura) > TOLERANCIA_PAGINA)
            throw Erro(CodigoErro::pdf_invalido, "PDF inválido: página fora do tamanho A4");
    }
}

std::string destino_canonico(const fs::path& destination) {
    std::error_code erro;
    fs::path canonico = fs::weakly_canonical(fs::absolute(destination), erro);
    if (erro) canonico = fs::absolute(destination).lexically_normal();
    return canonico.string();
}

std::shared_ptr<std::mutex> trava_de_publicacao(const fs::path& destination) {
    static std::mutex registro_mutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registro;
    const std::string chave = destino_canonico(destination);
    std::lock_guard trava(registro_mutex);
    for (auto it = registro.begin(); it != registro.end();)
        it = it->second.expired() ? registro.erase(it) : std::next(it);
    if (auto existente = registro[chave].lock()) return existente;
    auto novo = std::make_shared<std::mutex>();
    registro[chave] = novo;
    return novo;
}

RegraDePublicacao regra_do_pdf(bool overwrite, const std::vector<std::string>& fotos) {
    return RegraDePublicacao{
        .sobrescrever = overwrite, .intocaveis = {fotos.begin(), fotos.end()}, .nome = "O PDF"};
}

void publicar_pdf(TemporarioIrmao& temporary, const fs::path& destination,
                  const RegraDePublicacao& regra) {
    try {
        publicar(temporary, regra, destination);
    } catch (const std::system_error& e) {
        falha_de_arquivo("Não foi possível publicar o PDF " + destination.string(), e);
    }
}

}  // namespace orvela
