#include "orvela/motor/laboratorio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <semaphore>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/motor/capa_interno.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/exportacao_interno.hpp"
#include "orvela/motor/publicacao_interno.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

constexpr double PIXELS_POR_PONTO = PPI_LABORATORIO / 72.0;

// The rasters being drawn and encoded at once take at most this much beside one
// another (one always goes): four A4 spreads, a single 45 × 45 one.
constexpr std::size_t ORCAMENTO_FOLHAS = std::size_t{256} << 20;

int pixels(double pontos) { return static_cast<int>(std::nearbyint(pontos * PIXELS_POR_PONTO)); }

std::string numero(int n, int digitos) {
    std::string texto = std::to_string(n);
    if (static_cast<int>(texto.size()) < digitos)
        texto.insert(0, static_cast<std::size_t>(digitos) - texto.size(), '0');
    return texto;
}

bool so_digitos(std::string_view texto) {
    return texto.size() >= 2 &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One file drawn, ready to be reported.
struct Gravado {
    std::string nome;
};

}  // namespace

std::vector<ArquivoLaboratorio> arquivos_do_laboratorio(int paginas, bool capa, bool laminas) {
    paginas = std::max(0, paginas);
    const int digitos = std::max(2, static_cast<int>(std::to_string(paginas).size()));
    const int primeira = capa ? 1 : 0;  // the document index of internal page 1
    const auto indice = [&](int pagina) { return primeira + pagina - 1; };
    std::vector<ArquivoLaboratorio> arquivos;
    if (capa) arquivos.push_back({numero(0, digitos) + "-capa.jpg", {0}});
    if (!laminas) {
        for (int p = 1; p <= paginas; ++p)
            arquivos.push_back({numero(p, digitos) + ".jpg", {indice(p)}});
        return arquivos;
    }
    // The first page opens on the right, facing the inside of the cover.
    if (paginas >= 1) arquivos.push_back({numero(1, digitos) + ".jpg", {-1, indice(1)}});
    for (int p = 2; p <= paginas; p += 2) {
        if (p + 1 <= paginas)
            arquivos.push_back({numero(p, digitos) + "-" + numero(p + 1, digitos) + ".jpg",
                                {indice(p), indice(p + 1)}});
        else  // the last page closes on the left, facing the inside of the back cover
            arquivos.push_back({numero(p, digitos) + ".jpg", {indice(p), -1}});
    }
    return arquivos;
}

bool e_arquivo_do_laboratorio(std::string_view nome) {
    constexpr std::string_view JPG = ".jpg";
    if (nome.size() <= JPG.size() || nome.substr(nome.size() - JPG.size()) != JPG) return false;
    nome.remove_suffix(JPG.size());
    const std::size_t traco = nome.find('-');
    if (traco == std::string_view::npos) return so_digitos(nome);
    const std::string_view depois = nome.substr(traco + 1);
    return so_digitos(nome.substr(0, traco)) && (depois == "capa" || so_digitos(depois));
}

TamanhoImagem tamanho_do_arquivo(TamanhoPagina pagina, double sangria_pt, bool lamina) {
    const double s = std::max(0.0, sangria_pt);
    const int altura = pixels(pagina.altura + 2 * s);
    if (!lamina) return {pixels(pagina.largura + 2 * s), altura};
    // Each half is rounded on its own, so the fold falls exactly in the middle.
    return {2 * pixels(pagina.largura + s), altura};
}

void verificar_pasta_do_laboratorio(const fs::path& pasta, bool sobrescrever) {
    verificar_pasta_de_destino(pasta, sobrescrever, [](const std::string& nome) {
        return e_arquivo_do_laboratorio(nome);
    });
}

Resultado exportar_laboratorio(const Config& config, const BookPlan& plan,
                               const OpcoesLaboratorio& opcoes, const Progresso& progresso,
                               const Cancelar& cancelar, bool sobrescrever, Caches* caches_dados) {
    if (cancelado(cancelar)) throw Cancelado();
    if (plan.mode == Modo::prova)
        throw Erro(CodigoErro::valor_invalido,
                   "A exportação para o laboratório é do fotolivro: a prova leva marca d'água e "
                   "códigos. Gere o fotolivro (modo fotolivro) para o laboratório.");
    if (aparado(opcoes.pasta).empty())
        throw Erro(CodigoErro::valor_invalido, "Informe a pasta para os arquivos do laboratório.");
    Caches desta_chamada;
    Caches& caches = caches_dados ? *caches_dados : desta_chamada;
    Config completa = config.com_padroes();
    verificar_texto_da_capa(completa, plan.mode);
    completa.impressao = false;
    fs::path destino = fs::absolute(opcoes.pasta).lexically_normal();
    if (!destino.has_filename()) destino = destino.parent_path();
    const auto nossos = [](const std::string& nome) { return e_arquivo_do_laboratorio(nome); };
    verificar_pasta_de_destino(destino, sobrescrever, nossos);

    // From its reservation the temporary folder is removed on every path by its owner.
    std::unique_ptr<PastaIrma> temporaria;
    LivroDesenhado livro = desenhar_livro(caches, completa, plan, std::nullopt, progresso, cancelar,
                                          [&] { temporaria = nova_pasta_irma(destino); });
    pdf::DocumentoPdf& pdf = livro.documento.pdf();
    pdf.gravar_paginas();
    const std::vector<ArquivoLaboratorio> arquivos = arquivos_do_laboratorio(
        static_cast<int>(plan.pages.size()), livro.com_capa, opcoes.laminas);

    const TamanhoPagina pagina = livro.documento.tamanho();
    const double s = livro.documento.sangria();
    const TamanhoImagem tamanho_pagina = tamanho_do_arquivo(pagina, s, false);
    const TamanhoImagem tamanho_lamina = tamanho_do_arquivo(pagina, s, true);
    const int metade = tamanho_lamina.largura / 2;
    const auto fundo = livro.documento.p().fundo_rgb();
    const pdf::ContextoPtr raiz = pdf.contexto();

    const std::size_t maior =
        static_cast<std::size_t>(opcoes.laminas ? tamanho_lamina.largura : tamanho_pagina.largura) *
        tamanho_lamina.altura * 3;
    const auto simultaneas =
        static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(ORCAMENTO_FOLHAS / maior, 1, 64));
    std::counting_semaphore<64> vagas(simultaneas);
    std::mutex documento_em_uso;

    // One file from its pages: the display lists are recorded under the document's
    // lock with this thread's context, drawn and encoded outside it.
    const auto desenhar = [&](const ArquivoLaboratorio& arquivo) {
        const pdf::ContextoPtr ctx = raiz->clonar();
        const bool lamina = arquivo.paginas.size() == 2;
        std::vector<std::pair<int, pdf::ListaDesenho>> listas;
        {
            std::lock_guard trava(documento_em_uso);
            for (std::size_t lado = 0; lado < arquivo.paginas.size(); ++lado)
                if (arquivo.paginas[lado] >= 0)
                    listas.emplace_back(static_cast<int>(lado),
                                        pdf.lista_de_desenho(arquivo.paginas[lado], ctx));
        }
        vagas.acquire();
        struct Vaga {
            std::counting_semaphore<64>& v;
            ~Vaga() { v.release(); }
        } vaga{vagas};
        const TamanhoImagem t = lamina ? tamanho_lamina : tamanho_pagina;
        Imagem folha(t.largura, t.altura, Canais::RGB);
        // Paper first: the empty half of a page alone, and any edge pixel the page's
        // fractional width leaves half covered.
        for (int y = 0; y < t.altura; ++y) {
            std::uint8_t* linha = folha.linha(y);
            for (int x = 0; x < t.largura; ++x, linha += 3)
                for (int k = 0; k < 3; ++k) linha[k] = static_cast<std::uint8_t>(fundo[k]);
        }
        for (const auto& [lado, lista] : listas) {
            if (!lamina) {
                lista.desenhar(ctx, folha, PIXELS_POR_PONTO, 0.0, 0.0,
                               PixelRect{0, 0, t.largura, t.altura});
            } else if (lado == 0) {  // left page: its own left bleed and its trim
                lista.desenhar(ctx, folha, PIXELS_POR_PONTO, 0.0, 0.0,
                               PixelRect{0, 0, metade, t.altura});
            } else {  // right page: its trim from the fold on, and its right bleed
                lista.desenhar(ctx, folha, PIXELS_POR_PONTO, metade - s * PIXELS_POR_PONTO, 0.0,
                               PixelRect{metade, 0, t.largura - metade, t.altura});
            }
        }
        listas.clear();
        const Bytes jpeg =
            codificar_jpeg_laboratorio(folha, QUALIDADE_JPEG_LABORATORIO, PPI_LABORATORIO);
        folha = Imagem();
        try {
            temporaria->gravar(arquivo.nome, jpeg);
        } catch (const std::system_error& e) {
            throw Erro(CodigoErro::gravacao_falhou, "Não foi possível gravar " + arquivo.nome +
                                                        " em " + destino.string() + ": " +
                                                        causa_do_erro(e.code().value()));
        }
        // Each photograph is on one page: what MuPDF decoded for it is done with.
        ctx->esvaziar_armazem();
        return Gravado{arquivo.nome};
    };

    const int m = static_cast<int>(arquivos.size());
    Resultado resultado;
    if (m > 0) avisar(progresso, 0, m, "Gravando os arquivos do laboratório…", cancelar);
    em_ordem(
        m,
        [&](int i) -> std::optional<Gravado> {
            if (cancelado(cancelar)) return std::nullopt;  // the next report raises it
            return desenhar(arquivos[i]);
        },
        [&](int i, std::optional<Gravado> gravado) {
            if (!gravado) throw Cancelado();
            resultado.arquivos.push_back(std::move(gravado->nome));
            avisar(progresso, i + 1, m,
                   "Laboratório… arquivo " + std::to_string(i + 1) + " de " + std::to_string(m),
                   cancelar);
            return true;
        },
        // the results are names: a wide window keeps every thread drawing
        std::max(2 * trabalhadores(), 8));
    livro.documento.fechar();

    if (cancelado(cancelar)) throw Cancelado();
    publicar_pasta(*temporaria, destino, sobrescrever, nossos);
    if (progresso) progresso(m, std::max(1, m), "Pronto.");

    std::vector<std::string> nomes = std::move(resultado.arquivos);
    resultado = resultado_do_livro(completa, plan, livro, ppi_minimo(completa.qualidade));
    resultado.saida = destino.string();
    resultado.arquivos = std::move(nomes);
    return resultado;
}

}  // namespace orvela
