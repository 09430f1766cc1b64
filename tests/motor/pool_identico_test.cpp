// The pool changes nothing but the speed: a session analysed, planned, saved as
// a project and exported with one thread and with several gives the same project
// bytes and the same PDF pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/motor/exportacao.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/projeto/projeto.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/arquivos.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// What one run leaves behind for comparison. Pages are held as pixels, so two PDFs may differ in
// their bytes and still count as equal.
struct Execucao {
    std::string projeto;          // the project file, its folder written as "PASTA"
    std::vector<Imagem> paginas;  // every PDF page rasterised
    std::vector<Falha> falhas;
};

// Resumes the search after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty match would be found at each
// step and the loop would not end.
void trocar_tudo(std::string& texto, const std::string& de, const std::string& para) {
    for (std::size_t p = texto.find(de); p != std::string::npos;
         p = texto.find(de, p + para.size()))
        texto.replace(p, de.size(), para);
}

// A fresh copy of the session each time, so that no measurement comes from the
// process's cache of an earlier run.
Execucao executar(const fs::path& origem, int trabalhadores, std::int64_t semente, Modo modo,
                  EstiloCapa capa) {
    // Set before the analysis, so that measuring, planning and exporting all run with the same
    // count.
    definir_trabalhadores(trabalhadores);
    teste::PastaTemporaria pasta;
    fs::copy(origem, pasta.caminho() / "sessao", fs::copy_options::recursive);
    const std::string sessao = (pasta.caminho() / "sessao").string();
    // The PDF and the project file go beside the copied session, not into it, so the folder being
    // analysed holds only what came from the source.
    const Config config({.pasta = sessao,
                         .saida = (pasta / "album.pdf").string(),
                         .titulo = "Ensaio",
                         .subtitulo = "15 de dezembro",
                         .estilo_capa = capa,
                         .modo = modo,
                         .semente = semente});
    const PlanAnalysisResult analise = analisar_plano(config);
    std::vector<std::string> caminhos;
    for (const PhotoInfo& foto : analise.photos) caminhos.push_back(foto.path);
    save_project((pasta / "p.tessela.json").string(),
                 ProjectState{.config = ProjectConfig::from_motor_config(config),
                              .plan = analise.plan,
                              .photo_paths = caminhos});
    Execucao e;
    e.projeto = teste::ler_arquivo(pasta / "p.tessela.json");
    // Each run has its own temporary folder, whose path would otherwise make the two project texts
    // differ.
    trocar_tudo(e.projeto, pasta.caminho().string(), "PASTA");
    // Exports the plan still in memory; the saved project is only read back as text.
    const Resultado resultado = exportar(config, analise.plan);
    e.falhas = resultado.falhas;
    auto pdf = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "album.pdf");
    for (int i = 0; i < pdf.contar_paginas(); ++i) e.paginas.push_back(pdf.rasterizar(i, 0.3));
    definir_trabalhadores(0);
    return e;
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next seed.
void esperar_iguais(const Execucao& a, const Execucao& b) {
    EXPECT_EQ(a.projeto, b.projeto);
    EXPECT_EQ(a.falhas, b.falhas);
    // Guards the loop, which indexes both vectors by the length of the first.
    ASSERT_EQ(a.paginas.size(), b.paginas.size());
    for (std::size_t i = 0; i < a.paginas.size(); ++i) {
        const Imagem& x = a.paginas[i];
        const Imagem& y = b.paginas[i];
        // Checked before the bytes, because the comparison below takes its length from the first
        // image alone.
        ASSERT_EQ(x.largura(), y.largura());
        ASSERT_EQ(x.altura(), y.altura());
        EXPECT_TRUE(std::equal(x.dados(), x.dados() + x.tamanho_bytes(), y.dados()))
            << "página " << i + 1;
    }
}

TEST(PoolIdentico, SessaoDeExemploComVariasSementes) {
    for (const std::int64_t semente : {0, 7}) {
        const Execucao um =
            executar(teste::pasta_amostras(), 1, semente, Modo::prova, EstiloCapa::mosaico);
        const Execucao varios =
            executar(teste::pasta_amostras(), 4, semente, Modo::prova, EstiloCapa::mosaico);
        // Two runs without pages would compare equal and prove nothing.
        ASSERT_FALSE(um.paginas.empty());
        esperar_iguais(um, varios);
    }
}

TEST(PoolIdentico, SessaoPequenaComArquivoIlegivel) {
    teste::PastaTemporaria sessao;
    // Photographs 4 and 8 are 120 × 160, the other seven 160 × 120.
    for (int i = 1; i <= 9; ++i)
        teste::gravar_foto(sessao / ("F_" + std::to_string(i) + ".png"), i, i % 4 ? 160 : 120,
                           i % 4 ? 120 : 160);
    // Begins like a JPEG but stops after four bytes, so it cannot be decoded.
    teste::gravar_bytes(sessao / "F_5b.jpg", {0xFF, 0xD8, 0xFF, 0x00});
    for (const std::int64_t semente : {1, 42}) {
        const Execucao um =
            executar(sessao.caminho(), 1, semente, Modo::fotolivro, EstiloCapa::curvas_editoriais);
        const Execucao varios =
            executar(sessao.caminho(), 3, semente, Modo::fotolivro, EstiloCapa::curvas_editoriais);
        // Exactly the broken file fails; the comparison that follows then demands the same failure
        // with three threads.
        ASSERT_EQ(um.falhas.size(), 1u);
        esperar_iguais(um, varios);
    }
}

}  // namespace
}  // namespace orvela
