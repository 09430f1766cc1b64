#pragma once
// What the desk's controller tests share: waiting on the event loop, one real
// analysis of the sample session, blank previews, an engine call held at a chosen
// point, scripted answers to the desk's questions, and a controller (alone, or in
// its window) whose engine answers at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/planejamento.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/main_window.hpp"
#include "tests/apoio/apoio.hpp"

namespace orvela::teste {

// Polls the event loop until `condicao` holds; the box running the tests is slow
// and shared, so the limits are generous.
template <class F>
bool esperar(F condicao, int limite_ms = 180000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limite_ms) return false;
        QTest::qWait(5);
    }
    return true;
}

inline QString demo() { return QString::fromStdString(pasta_amostras().string()); }

// The preview on show and nothing running, within the limit.
inline bool pronta(ui::ControladorMesa& mesa) {
    return esperar([&] { return mesa.preview_ready() && !mesa.is_busy(); });
}

// The window shown and active, so that keys reach it.
inline void ativar(ui::MainWindow& janela) {
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// One real analysis of the sample session, shared by the tests that only need
// a valid plan.
inline const PlanAnalysisResult& analise_demo() {
    static const PlanAnalysisResult resultado = [] {
        Config config({.pasta = demo().toStdString(),
                       .titulo = "ensaio-demo",
                       .paisagem = true,
                       .girar_horizontais = false});
        return analisar_plano(config, {}, {});
    }();
    return resultado;
}

// A cover and one page image per page, all of one grey level.
inline PreviewResult previa_falsa(const BookPlan& plano, std::vector<CoverWarning> avisos = {},
                                  std::string foto_classica = {},
                                  std::optional<AlvoCapa> alvo = std::nullopt,
                                  std::uint8_t cinza = 0) {
    std::vector<Miniatura> imagens;
    for (std::size_t i = 0; i <= plano.pages.size(); ++i) {
        auto imagem = std::make_shared<Imagem>(40, 28, Canais::RGB, true);
        std::fill(imagem->dados(), imagem->dados() + imagem->tamanho_bytes(), cinza);
        imagens.push_back(std::move(imagem));
    }
    return PreviewResult(std::move(imagens), std::move(avisos), std::move(foto_classica), alvo);
}

// An engine call held until released; it honours cancellation only when told to.
struct Trava {
    std::atomic<bool> liberada{false};
    std::atomic<bool> obedece_cancelamento{true};
    std::atomic<int> entradas{0};
    void segurar(const Progresso& progresso, const Cancelar& cancelar) {
        ++entradas;
        for (int i = 0; !liberada; ++i) {
            if (obedece_cancelamento && cancelar && cancelar()) throw Cancelado();
            if (progresso && obedece_cancelamento) progresso(i % 100, 100, "Lendo IMG_0001.JPG");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// The photographer's answers, given in order; an empty list answers "nothing".
struct Roteiro : ui::Interlocutor {
    std::deque<QString> pastas, projetos, destinos_de_projeto, destinos_de_pdf;
    std::deque<ui::OpcoesDaFolha> folhas;
    std::deque<Resposta> respostas;
    bool aceita_recuperar = true;
    QStringList acoes_perguntadas;  // every unsaved-changes question, by its action
    QStringList recuperacoes;       // every recovery offer, by its project
    QStringList perguntas;          // every question asked, by its method
    QStringList sugestoes;          // the destination or folder each one suggested
    static QString proximo(std::deque<QString>& fila) {
        if (fila.empty()) return {};
        QString valor = fila.front();
        fila.pop_front();
        return valor;
    }
    QString escolher_pasta() override {
        perguntas << QStringLiteral("escolher_pasta");
        return proximo(pastas);
    }
    QString escolher_projeto(const QString& inicio) override {
        perguntas << QStringLiteral("escolher_projeto");
        sugestoes << inicio;
        return proximo(projetos);
    }
    QString destino_do_projeto(const QString& sugestao) override {
        perguntas << QStringLiteral("destino_do_projeto");
        sugestoes << sugestao;
        return proximo(destinos_de_projeto);
    }
    QString destino_do_pdf(const QString& sugestao) override {
        perguntas << QStringLiteral("destino_do_pdf");
        sugestoes << sugestao;
        return proximo(destinos_de_pdf);
    }
    std::optional<ui::OpcoesDaFolha> opcoes_da_folha(const QString& sugestao,
                                                     int por_pagina) override {
        perguntas << QStringLiteral("opcoes_da_folha %1").arg(por_pagina);
        sugestoes << sugestao;
        if (folhas.empty()) return std::nullopt;
        ui::OpcoesDaFolha o = folhas.front();
        folhas.pop_front();
        return o;
    }
    Resposta alteracoes_nao_salvas(const QString&, const QString& acao) override {
        acoes_perguntadas << acao;
        if (respostas.empty()) return Resposta::cancelar;
        const Resposta r = respostas.front();
        respostas.pop_front();
        return r;
    }
    bool recuperar(const QString& projeto, const QString&) override {
        recuperacoes << projeto;
        return aceita_recuperar;
    }
    std::deque<int> destinos_de_pagina;  // "Mover para…"; none answers 0
    std::deque<bool> confirmacoes;       // Delete; none answers no
    QStringList exclusoes_perguntadas;   // what each confirmation named
    int destino_da_pagina(int, int) override {
        if (destinos_de_pagina.empty()) return 0;
        const int destino = destinos_de_pagina.front();
        destinos_de_pagina.pop_front();
        return destino;
    }
    std::deque<QString> arquivos_de_escolhas;  // "Importar escolhas do cliente…"
    std::deque<bool> montagens;                // the photobook of them; none answers no
    QStringList desconhecidos;                 // the unmatched codes the last offer named
    QString arquivo_de_escolhas(const QString&) override {
        perguntas << QStringLiteral("arquivo_de_escolhas");
        return proximo(arquivos_de_escolhas);
    }
    std::deque<bool> marcacoes;  // mark them in the catalogue; none answers no
    ui::EscolhasDoCliente ultimas_escolhas;
    ui::DestinoDasEscolhas destino_das_escolhas(const ui::EscolhasDoCliente& e) override {
        perguntas
            << QStringLiteral("montar_com_escolhidas %1 de %2").arg(e.escolhidas).arg(e.fotos);
        desconhecidos = e.desconhecidos;
        ultimas_escolhas = e;
        ui::DestinoDasEscolhas destino;
        if (!montagens.empty()) {
            destino.montar = montagens.front();
            montagens.pop_front();
        }
        if (!marcacoes.empty()) {
            destino.marcar_no_catalogo = marcacoes.front();
            marcacoes.pop_front();
        }
        return destino;
    }
    std::deque<ui::OpcoesDoLaboratorio> laboratorios;  // the lab export's options
    std::deque<bool> substituicoes;                    // replace a lab folder; none: no
    ui::OpcoesDoLaboratorio sugestao_do_laboratorio;
    std::optional<ui::OpcoesDoLaboratorio> opcoes_do_laboratorio(
        const ui::OpcoesDoLaboratorio& sugestao) override {
        perguntas << QStringLiteral("opcoes_do_laboratorio");
        sugestao_do_laboratorio = sugestao;
        if (laboratorios.empty()) return std::nullopt;
        ui::OpcoesDoLaboratorio o = laboratorios.front();
        laboratorios.pop_front();
        return o;
    }
    bool substituir_pasta(const QString& pasta) override {
        perguntas << QStringLiteral("substituir_pasta");
        sugestoes << pasta;
        if (substituicoes.empty()) return false;
        const bool sim = substituicoes.front();
        substituicoes.pop_front();
        return sim;
    }
    std::deque<Descarte> descartes;  // regeneration over hand edits; none: go on
    QList<int> edicoes_descartadas;  // the count each such question named
    Descarte descartar_edicoes(int edicoes) override {
        perguntas << QStringLiteral("descartar_edicoes");
        edicoes_descartadas << edicoes;
        if (descartes.empty()) return {true, false};
        const Descarte d = descartes.front();
        descartes.pop_front();
        return d;
    }
    bool confirmar_exclusao(const QString& o_que) override {
        exclusoes_perguntadas << o_que;
        if (confirmacoes.empty()) return false;
        const bool sim = confirmacoes.front();
        confirmacoes.pop_front();
        return sim;
    }
};

// The desk's own files (studio settings, recovery copies) in a folder of the test.
inline ui::LugaresDaMesa lugares_em(const PastaTemporaria& pasta) {
    return {QString::fromStdString((pasta / "preferencias.ini").string()),
            QString::fromStdString((pasta / "estado").string())};
}

// Analysis and previews at once: the real sample plan and blank images.
inline void motor_rapido(ui::ControladorMesa& mesa, std::atomic<int>& previas) {
    mesa.operacoes.analise = [](const Config& c, const Progresso&, const Cancelar&) {
        PlanAnalysisResult r = analise_demo();
        r.plan.seed = c.semente;
        return r;
    };
    mesa.operacoes.previa = [&previas](const Config&, const BookPlan& p, int, const Progresso&,
                                       const Cancelar&) {
        ++previas;
        return previa_falsa(p);
    };
}

// A controller without any window, with a fast engine and scripted answers.
struct MesaRapida {
    PastaTemporaria lugar;
    Roteiro roteiro;
    ui::ControladorMesa mesa{nullptr, lugares_em(lugar)};
    std::atomic<int> previas{0};
    MesaRapida() {
        motor_rapido(mesa, previas);
        mesa.set_interlocutor(&roteiro);
        mesa.set_grid_width(700);
    }
    void ate_a_previa() {
        mesa.select_folder(demo());
        mesa.request_analysis();
        ASSERT_TRUE(esperar([&] { return mesa.preview_ready() && !mesa.is_busy(); }));
    }
};

// The same in the real window (offscreen), for what the window shows.
struct JanelaRapida {
    PastaTemporaria lugar;
    Roteiro roteiro;
    ui::MainWindow janela{nullptr, lugares_em(lugar)};
    ui::ControladorMesa& mesa = *janela.controlador();
    std::atomic<int> previas{0};
    JanelaRapida() {
        motor_rapido(mesa, previas);
        mesa.set_interlocutor(&roteiro);
    }
    ~JanelaRapida() { mesa.set_interlocutor(nullptr); }
    void ate_a_previa() {
        mesa.select_folder(demo());
        mesa.request_analysis();
        ASSERT_TRUE(esperar([&] { return mesa.preview_ready() && !mesa.is_busy(); }));
    }
};

}  // namespace orvela::teste
