#pragma once
// What the desk's controller tests share: waiting on the event loop, one real
// analysis of the sample session, blank previews, an engine call held at a chosen
// point, and a window whose engine answers at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvela/base/erros.hpp"
#include "orvela/motor/planejamento.hpp"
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

// One real analysis of the sample session, shared by the tests that only need
// a valid plan.
inline const PlanAnalysisResult& analise_demo() {
    static const PlanAnalysisResult resultado = [] {
        Config config({.pasta = demo().toStdString(), .titulo = "ensaio-demo", .paisagem = true,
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

// A window whose analysis and previews are immediate: the real sample plan and
// blank images.
struct JanelaRapida {
    ui::MainWindow janela;
    std::atomic<int> previas{0};
    JanelaRapida() {
        janela.operacoes.analise = [](const Config& c, const Progresso&, const Cancelar&) {
            PlanAnalysisResult r = analise_demo();
            r.plan.seed = c.semente;
            return r;
        };
        janela.operacoes.previa = [this](const Config&, const BookPlan& p, int, const Progresso&,
                                         const Cancelar&) {
            ++previas;
            return previa_falsa(p);
        };
    }
    void ate_a_previa() {
        janela.select_folder(demo());
        janela.request_analysis();
        ASSERT_TRUE(esperar([&] { return janela.preview_ready() && !janela.is_busy(); }));
    }
};

}  // namespace orvela::teste
