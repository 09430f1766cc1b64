// The client's choice brought into the desk: the chosen photographs marked in the
// strip, and the photobook of them as one edit that Ctrl+Z takes back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <set>

#include "orvela/motor/escolhas.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/faixa_fotos.hpp"
#include "orvela/ui/main_window.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/ui/mesa_apoio.hpp"

namespace orvela {
namespace {

using teste::analise_demo;
using teste::esperar;
using teste::JanelaRapida;
using teste::MesaRapida;

std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return texto;
}

// A list pasted from the client's message: another case, an extension, and a
// code that is no photograph of the session.
QString lista_do_cliente(const teste::PastaTemporaria& pasta, const std::vector<PhotoInfo>& fotos) {
    const auto caminho = pasta / "escolhas.txt";
    std::ofstream(caminho) << minusculas(fotos[2].label) << ".JPG, " << fotos[0].label
                           << "\nNAO_EXISTE\n";
    return QString::fromStdString(caminho.string());
}

std::set<std::string> fotos_nas_paginas(const BookPlan& plano) {
    std::set<std::string> ids;
    for (const PagePlan& pagina : plano.pages)
        ids.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
    return ids;
}

QStringList marcadas(const ui::ControladorMesa& mesa) {
    QStringList ids;
    for (const ui::FotoDaSessao& foto : mesa.fotos_da_sessao())
        if (foto.escolhida) ids << foto.id;
    return ids;
}

TEST(EscolhasDoCliente, MarcaAsEscolhidasEMontaOFotolivroQueCtrlZDesfaz) {
    MesaRapida r;
    r.ate_a_previa();
    const std::vector<PhotoInfo>& fotos = analise_demo().photos;
    ASSERT_GE(fotos.size(), 4u);
    teste::PastaTemporaria pasta;
    const QString lista = lista_do_cliente(pasta, fotos);
    const ProjectState antes = *r.mesa.project_state();

    // Only marking: the book stays as it was.
    r.roteiro.arquivos_de_escolhas = {lista};
    r.roteiro.montagens = {false};
    r.mesa.importar_escolhas();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    // The choice is kept in the project (saved with it, one step of the history).
    EXPECT_EQ(r.mesa.project_state()->plan, antes.plan);
    EXPECT_EQ(r.mesa.project_state()->config, antes.config);
    EXPECT_EQ(r.mesa.project_state()->escolhidas_do_cliente,
              (std::vector<std::string>{fotos[0].id, fotos[2].id}));
    EXPECT_EQ(marcadas(r.mesa), (QStringList{QString::fromStdString(fotos[0].id),
                                             QString::fromStdString(fotos[2].id)}));
    EXPECT_EQ(r.mesa.acoes().texto_desfazer, QStringLiteral("Desfazer: escolhas do cliente"));
    const ProjectState marcado = *r.mesa.project_state();
    EXPECT_EQ(r.roteiro.desconhecidos, QStringList{QStringLiteral("NAO_EXISTE")});
    EXPECT_TRUE(r.roteiro.perguntas.contains(
        QStringLiteral("montar_com_escolhidas 2 de %1").arg(fotos.size())));

    // The photobook of them: exactly the two, in photobook mode; Ctrl+Z gives the proof back.
    r.roteiro.arquivos_de_escolhas = {lista};
    r.roteiro.montagens = {true};
    r.mesa.importar_escolhas();
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    const ProjectState& livro = *r.mesa.project_state();
    EXPECT_EQ(fotos_nas_paginas(livro.plan), (std::set<std::string>{fotos[0].id, fotos[2].id}));
    EXPECT_EQ(livro.plan.mode, Modo::fotolivro);
    EXPECT_EQ(livro.config.modo, Modo::fotolivro);
    EXPECT_EQ(r.mesa.acoes().texto_desfazer,
              QStringLiteral("Desfazer: montar o fotolivro com as escolhas do cliente"));
    r.mesa.desfazer();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
    EXPECT_EQ(*r.mesa.project_state(), marcado);
}

// Counted against the project's package, and marked in the catalogue (off the
// interface thread) before the photobook of them is made.
TEST(EscolhasDoCliente, ContadasContraOPacoteEMarcadasNoCatalogo) {
    MesaRapida r;
    r.ate_a_previa();
    r.mesa.ajustar(ui::ajuste_de_pacote(3));
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    const std::vector<PhotoInfo>& fotos = analise_demo().photos;
    teste::PastaTemporaria pasta;
    std::vector<std::string> marcadas_no_catalogo;
    r.mesa.operacoes.catalogo = [&](const Config&, const std::vector<std::string>& codigos,
                                    const Cancelar&) {
        marcadas_no_catalogo = codigos;
        return MarcacaoCatalogo{.fotos = 2, .sidecars = 3, .novos = 1};
    };
    r.roteiro.arquivos_de_escolhas = {lista_do_cliente(pasta, fotos)};
    r.roteiro.montagens = {true};
    r.roteiro.marcacoes = {true};
    QSignalSpy status(&r.mesa, &ui::ControladorMesa::status_changed);
    r.mesa.importar_escolhas();
    ASSERT_TRUE(esperar([&] { return r.mesa.preview_ready() && !r.mesa.is_busy(); }));
    EXPECT_EQ(r.roteiro.ultimas_escolhas.contagem,
              QString::fromStdString(contagem_contra_o_pacote(2, 3)));
    EXPECT_EQ(r.roteiro.ultimas_escolhas.escolhidas, 2);
    EXPECT_EQ(marcadas_no_catalogo, (std::vector<std::string>{fotos[0].label, fotos[2].label}));
    QStringList ditos;
    for (const auto& s : status) ditos << s.at(0).toString();
    EXPECT_TRUE(
        ditos.contains(QStringLiteral("2 fotos marcadas no catálogo: 3 arquivos .xmp (1 novo).")))
        << ditos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fotos_nas_paginas(r.mesa.project_state()->plan),
              (std::set<std::string>{fotos[0].id, fotos[2].id}));
}

// Nothing to take from the file: said so, and the book and the marks stay.
TEST(EscolhasDoCliente, ListaSemNenhumCodigoDaSessaoNadaMuda) {
    MesaRapida r;
    r.ate_a_previa();
    teste::PastaTemporaria pasta;
    std::ofstream(pasta / "nada.txt") << "NAO_EXISTE, OUTRA\n";
    std::ofstream(pasta / "binario.pdf") << "%PDF-1.7\nlixo";
    const ProjectState antes = *r.mesa.project_state();
    QSignalSpy status(&r.mesa, &ui::ControladorMesa::status_changed);
    for (const char* nome : {"nada.txt", "binario.pdf"}) {
        SCOPED_TRACE(nome);
        status.clear();
        r.roteiro.arquivos_de_escolhas = {QString::fromStdString((pasta / nome).string())};
        r.mesa.importar_escolhas();
        ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy(); }));
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.last().at(1).toString(), QStringLiteral("error"));
        EXPECT_EQ(*r.mesa.project_state(), antes);
        EXPECT_TRUE(marcadas(r.mesa).isEmpty());
        EXPECT_FALSE(r.roteiro.perguntas.filter(QStringLiteral("montar_com_escolhidas")).size() >
                     0);
    }
}

// In the window: the menu item asks for the file, and the strip stars the chosen.
TEST(EscolhasDoCliente, MenuEFaixaMostramAsEscolhidas) {
    JanelaRapida r;
    r.janela.show();
    r.ate_a_previa();
    const std::vector<PhotoInfo>& fotos = analise_demo().photos;
    teste::PastaTemporaria pasta;
    r.roteiro.arquivos_de_escolhas = {lista_do_cliente(pasta, fotos)};
    auto* acao = r.janela.findChild<QAction*>(QStringLiteral("importChoiceAction"));
    ASSERT_NE(acao, nullptr);
    ASSERT_TRUE(esperar([&] { return acao->isEnabled(); }));
    acao->trigger();
    ASSERT_TRUE(esperar([&] { return !r.mesa.is_busy() && !marcadas(r.mesa).isEmpty(); }));
    // The strip shows only the client's with its filter; they are saved with the project.
    r.janela.faixa()->set_filtro(ui::FaixaDeFotos::Filtro::do_cliente);
    EXPECT_EQ(r.janela.faixa()->leitura().visiveis.size(), 2);
    EXPECT_EQ(r.mesa.project_state()->escolhidas_do_cliente.size(), 2u);
    EXPECT_TRUE(r.janela.faixa()->leitura().resumo.endsWith(QStringLiteral("★ 2 do cliente")))
        << r.janela.faixa()->leitura().resumo.toStdString();
}

}  // namespace
}  // namespace orvela
