/*
 * Runs exportar against real temporary folders and judges it by what lands on disk, what it
 * returns and what it reports. Each test builds a Sessao, whose constructor writes the photographs
 * and analyses them into a plan. The test then exports that plan with its own options. Since the
 * plan is fixed at construction, a later change to the photograph folder reaches exportar but not
 * the plan. Listing the output folder after success, failure or cancellation shows whether a
 * temporary file was left behind.
 */
#include "orvela/motor/exportacao.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/motor/publicacao_interno.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using teste::conteudo_da_pasta;

std::string ler(const fs::path& caminho) { return teste::ler_arquivo(caminho); }

void gravar_foto(const fs::path& caminho, int semente, bool retrato) {
    teste::gravar_foto(caminho, semente, retrato ? 120 : 160, retrato ? 160 : 120);
}

// A proof with boxes ends on the page for the client's name and note.
constexpr int NOTA = 1;

// Opens the file again from disk with a fresh context, so the count comes from what was published.
int paginas_do_pdf(const fs::path& caminho) {
    return pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), caminho).contar_paginas();
}

// Seven photographs, one unreadable file, a plan, and a separate folder for the PDFs.
struct Sessao {
    teste::PastaTemporaria pasta;
    // Kept apart from the photographs so that a listing shows only what the export put there.
    teste::PastaTemporaria saida;
    BookPlan plano;
    // Pages of the plan alone: the cover and the note page are added on top by each test.
    int n = 0;
    Sessao() {
        // Photographs 3 and 6 are portrait, the other five landscape.
        for (int i = 1; i <= 7; ++i)
            gravar_foto(pasta / ("IMG_" + std::to_string(i) + ".png"), i, i % 3 == 0);
        // Plain text under a .jpg name: it is listed like a photograph but cannot be decoded, so
        // it has to end up among the failures without stopping the rest.
        std::ofstream(pasta / "IMG_4b.jpg") << "não é JPEG";
        plano = analisar_plano(config()).plan;
        n = static_cast<int>(plano.pages.size());
    }
    // The folder is always replaced by the session's own, while a destination given by the test is
    // kept.
    Config config(ConfigCampos campos = {}) const {
        campos.pasta = pasta.caminho().string();
        if (campos.saida.empty()) campos.saida = (saida / "album.pdf").string();
        return Config(std::move(campos));
    }
    fs::path destino() const { return saida / "album.pdf"; }
};

using Relato = std::tuple<int, int, std::string>;

TEST(Exportar, PastaNovaCapaResultadoERelatos) {
    Sessao s;
    // Neither "novas" nor "pastas" exists yet, so the export has to create both levels.
    const fs::path destino = s.saida / "novas" / "pastas" / "album.pdf";
    std::vector<Relato> relatos;
    bool publicado_ao_pronto = false;
    const Resultado r =
        exportar(s.config({.saida = destino.string(), .estilo_capa = EstiloCapa::mosaico}), s.plano,
                 [&](int feito, int total, const std::string& m) {
                     // Looked up inside the callback: by the time the last report arrives, the
                     // file must already be at its final path.
                     if (m == "Pronto.") publicado_ao_pronto = fs::exists(destino);
                     relatos.emplace_back(feito, total, m);
                 });
    EXPECT_EQ(conteudo_da_pasta(destino.parent_path()), std::vector<std::string>{"album.pdf"});
    // Plan pages, one cover and one note page: a plan of 4 pages makes a PDF of 6.
    EXPECT_EQ(paginas_do_pdf(destino), s.n + 1 + NOTA);
    EXPECT_NO_THROW(validar_exportacao(destino, s.n + 1 + NOTA));
    EXPECT_TRUE(publicado_ao_pronto);

    EXPECT_EQ(r.saida, destino.string());
    EXPECT_EQ(r.fotos, 7);
    EXPECT_EQ(r.paginas, s.n);
    ASSERT_EQ(r.falhas.size(), 1u);
    EXPECT_EQ(r.falhas[0].first, "IMG_4b.jpg");
    // The session sets no logo, and that comes back as a warning in the result, not as an error.
    EXPECT_EQ(r.warnings, std::vector<CoverWarning>{aviso_logo_ausente()});

    // analysis, preparation, layout, then "Pronto." last
    std::size_t k = 0;
    while (k < relatos.size() && std::get<2>(relatos[k]).rfind("Analisando ", 0) == 0) ++k;
    EXPECT_EQ(k, 9u);  // the phase, then each of the eight files
    std::vector<Relato> esperados;
    // Two reports for each photograph, one before it and one after: the first gives (0, 7) and
    // then (1, 7). The total is 7, not 8, because the unreadable file never entered the plan.
    for (int i = 1; i <= 7; ++i) {
        esperados.emplace_back(i - 1, 7, "Preparando fotos…");
        esperados.emplace_back(i, 7, "Preparando fotos… " + std::to_string(i) + " de 7");
    }
    const std::string de_n = " de " + std::to_string(s.n);
    // The same pairs for the pages. The total is the plan's, so neither the cover nor the note
    // page is counted.
    for (int i = 1; i <= s.n; ++i) {
        esperados.emplace_back(i - 1, s.n, "Diagramando o PDF…");
        esperados.emplace_back(i, s.n, "Diagramando… página " + std::to_string(i) + de_n);
    }
    esperados.emplace_back(s.n, s.n, "Pronto.");
    // Compares everything after the analysis reports at once, so an extra, missing or misplaced
    // report fails too.
    EXPECT_EQ(std::vector<Relato>(relatos.begin() + static_cast<long>(k), relatos.end()),
              esperados);
}

TEST(Exportar, SemCapaUmaPaginaPorPaginaDoPlano) {
    Sessao s;
    const Resultado r = exportar(s.config({.capa_mosaico = false}), s.plano);
    EXPECT_EQ(paginas_do_pdf(s.destino()), s.n + NOTA);
    EXPECT_EQ(r.warnings, std::vector<CoverWarning>{aviso_logo_ausente()});

    // a classic cover adds its page and no logo warning
    const Resultado classica = exportar(s.config({.estilo_capa = EstiloCapa::classica}), s.plano);
    // The second export went to the same path as the first and replaced it: overwriting is the
    // default.
    EXPECT_EQ(paginas_do_pdf(s.destino()), s.n + 1 + NOTA);
    EXPECT_TRUE(classica.warnings.empty());
}

TEST(Exportar, CancelarAoDiagramarNaoDeixaRastro) {
    Sessao s;
    std::ofstream(s.destino(), std::ios::binary) << "PDF antigo";
    EventoCancelamento evento;
    EXPECT_THROW(exportar(
                     s.config(), s.plano,
                     [&](int, int, const std::string& m) {
                         // Matches the text that opens the page phase, so the event is set after
                         // the photographs are prepared and while the PDF is under way.
                         if (m == "Diagramando o PDF…") evento.set();
                     },
                     evento),
                 Cancelado);
    // Only the old PDF is listed, so the unfinished one has been removed.
    EXPECT_EQ(conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"album.pdf"});
    EXPECT_EQ(ler(s.destino()), "PDF antigo");

    // set from the start: nothing is read or written
    bool relatou = false;
    // The event was never reset, so it is still set from the export above.
    EXPECT_THROW(
        exportar(
            s.config(), s.plano, [&](int, int, const std::string&) { relatou = true; }, evento),
        Cancelado);
    EXPECT_FALSE(relatou);
    EXPECT_EQ(ler(s.destino()), "PDF antigo");
}

TEST(Exportar, DestinoExistenteSemSobrescreverFalhaDepoisDeValidar) {
    Sessao s;
    std::ofstream(s.destino(), std::ios::binary) << "PDF antigo";
    std::vector<std::string> mensagens;
    const Config cfg = s.config();
    try {
        // The empty braces stand for no cancellation, and the final false forbids overwriting.
        exportar(
            cfg, s.plano, [&](int, int, const std::string& m) { mensagens.push_back(m); }, {},
            false);
        ADD_FAILURE() << "exported over an existing destination";
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::destino_existe);
        EXPECT_EQ(std::string(e.what()),
                  "O PDF de destino já existe: " + s.destino().string() +
                      ". Escolha outro caminho ou use --sobrescrever para substituí-lo.");
    }
    ASSERT_FALSE(mensagens.empty());
    // The last report is the last page and "Pronto." never comes: the refusal happens at the end,
    // after the whole document has been laid out.
    EXPECT_EQ(mensagens.back(),
              "Diagramando… página " + std::to_string(s.n) + " de " + std::to_string(s.n));
    EXPECT_EQ(ler(s.destino()), "PDF antigo");
    EXPECT_EQ(conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"album.pdf"});
}

TEST(Exportar, CapaQueFalhaApagaOTemporario) {
    Sessao s;
    std::ofstream(s.destino(), std::ios::binary) << "PDF antigo";
    // the curves identity cannot fit a title this long
    const Config cfg =
        s.config({.titulo = std::string(120, 'M'), .estilo_capa = EstiloCapa::curvas_editoriais});
    // The cover error must come out with its own code, and the checks below show that the old PDF
    // outlives it.
    EXPECT_ERRO(exportar(cfg, s.plano), CodigoErro::texto_nao_cabe);
    EXPECT_EQ(conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"album.pdf"});
    EXPECT_EQ(ler(s.destino()), "PDF antigo");
}

TEST(Exportar, PlanoComFotoApagadaNaoCriaNada) {
    Sessao s;
    // The plan was made in the constructor and still names this photograph.
    fs::remove(s.pasta / "IMG_5.png");
    try {
        exportar(s.config(), s.plano);
        ADD_FAILURE() << "exported a plan with a missing photograph";
    } catch (const Erro& e) {
        EXPECT_EQ(std::string(e.what()), "Fotos do plano não puderam ser lidas: IMG_5.png");
    }
    EXPECT_TRUE(conteudo_da_pasta(s.saida.caminho()).empty());
}

TEST(Exportar, DuasExportacoesSimultaneasAoMesmoDestino) {
    Sessao s;
    const Config cfg = s.config();
    // One slot for each thread, so the two never write to the same string. The exception has to be
    // caught inside the thread, since one that escapes it would end the whole program.
    std::string erros[2];
    auto exportar_em = [&](int i) {
        try {
            exportar(cfg, s.plano);
        } catch (const std::exception& e) {
            erros[i] = e.what();
        }
    };
    std::thread a(exportar_em, 0), b(exportar_em, 1);
    // Both joins come before the slots are read; otherwise the test would race with the threads.
    a.join();
    b.join();
    EXPECT_EQ(erros[0], "");
    EXPECT_EQ(erros[1], "");
    // Whichever export publishes last, the destination must hold one complete PDF and not a
    // mixture of two.
    EXPECT_NO_THROW(validar_exportacao(s.destino(), s.n + 1 + NOTA));
    EXPECT_EQ(conteudo_da_pasta(s.saida.caminho()), std::vector<std::string>{"album.pdf"});
}

}  // namespace
}  // namespace orvela
