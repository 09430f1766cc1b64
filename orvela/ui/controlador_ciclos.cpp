// The controller's side of the page-cycle queue (fila_ciclos): which requests it
// accepts, each page's new layout put in place, the run's end with the edits that
// waited for it, and which pages offer another layout.
#include <algorithm>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/fila_ciclos.hpp"

namespace orvela::ui {

bool ControladorMesa::page_cycle_running() const { return ciclos_->em_andamento(); }

void ControladorMesa::request_page_cycle(int page_number) {
    if (!project_state() || !preview_ready() || closing_) return;
    if (is_busy() && !ciclos_->trabalhando()) return;
    const auto& paginas = project_state()->plan.pages;
    const auto pagina = std::find_if(paginas.begin(), paginas.end(),
                                     [&](const PagePlan& p) { return p.number == page_number; });
    if (pagina == paginas.end() || pagina->role == PapelPagina::capa) return;
    if (!ciclos_->enfileirar(page_number)) return;
    if (!is_busy()) {
        trabalho_ = Trabalho::ciclos;
        cancel_event_ = EventoCancelamento();
        Q_EMIT ocupacao_changed(true, QStringLiteral("Atualizando diagramações…"));
        set_status(QStringLiteral("Atualizando diagramações selecionadas…"),
                   QStringLiteral("loading"));
        sync_actions();
    }
    start_next_page_cycle();
}

void ControladorMesa::start_next_page_cycle() {
    if (closing_) return;
    bool sem_projeto = false;
    // Each worker starts from the plan current now, so queued cycles build on one another.
    ciclos_->iniciar_proxima([&](int pagina) -> PageCycleWorker* {
        if (!project_state() || !cancel_event_) {
            sem_projeto = true;
            return nullptr;
        }
        return new PageCycleWorker(engine_config(), project_state()->plan, pagina, preview_width(),
                                   *cancel_event_, operacoes_do_motor().ciclo);
    });
    if (sem_projeto) finish_page_cycle_queue();
}

void ControladorMesa::page_cycle_completed(const QVariant& result) {
    ciclos_->liberar_em_curso();
    const auto ciclo = resultado_como<PageCycleResult>(result);
    if (!ciclo || !project_state()) {
        page_cycle_failed(QStringLiteral("o motor não retornou a página atualizada"));
        return;
    }
    try {
        // Only the cycled page comes from the worker: an edit made while it ran
        // (the cover photographs) stays in the plan.
        ProjectState novo = *project_state();
        const auto numero = [&](const PagePlan& p) { return p.number == ciclo->page_number; };
        const auto nova = std::find_if(ciclo->plan.pages.begin(), ciclo->plan.pages.end(), numero);
        const auto atual = std::find_if(novo.plan.pages.begin(), novo.plan.pages.end(), numero);
        if (nova == ciclo->plan.pages.end() || atual == novo.plan.pages.end())
            throw ErroContrato("a página atualizada não está no plano");
        *atual = *nova;
        // The thumbnail was made for this result alone; the grid takes it over.
        const Miniatura miniatura = std::make_shared<const Imagem>(std::move(ciclo->thumbnail));
        editar(std::move(novo),
               QStringLiteral("nova diagramação da página %1").arg(ciclo->page_number));
        Q_EMIT pagina_substituida(project_state()->plan, ciclo->page_number, miniatura);
        update_page_cycle_availability({ciclo->page_number});
        show_plan_in_diagnostics();
        set_status(QStringLiteral("Página %1 atualizada.").arg(ciclo->page_number),
                   QStringLiteral("success"));
    } catch (const std::exception& erro) {
        ciclo->thumbnail = Imagem();
        page_cycle_failed(texto_do_erro(erro));
        return;
    }
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void ControladorMesa::page_cycle_failed(const QString& message) {
    ciclos_->liberar_em_curso();
    set_status(QStringLiteral("Não foi possível atualizar a página: %1. A fila continuará.")
                   .arg(detalhe_da_falha(message)),
               QStringLiteral("error"));
    start_next_page_cycle();
    finish_page_cycle_queue();
}

void ControladorMesa::page_cycle_cancelled() {
    ciclos_->liberar_em_curso();
    ciclos_->esvaziar();
    finish_page_cycle_queue();
    set_status(QStringLiteral("Atualização de páginas cancelada. Você pode tentar novamente."));
}

void ControladorMesa::finish_page_cycle_queue() {
    if (page_cycle_running()) return;
    trabalho_ = Trabalho::nenhum;
    cancel_event_.reset();
    Q_EMIT ocupacao_changed(false, QString());
    sync_actions();
    auto identidade = std::exchange(ciclos_->identidade_adiada, std::nullopt);
    auto aparencia = std::exchange(ciclos_->aparencia_adiada, std::nullopt);
    const bool previa = std::exchange(previa_pendente_, false);
    if (closing_ || (!identidade && !aparencia && !previa)) return;
    if (aparencia) apply_page_appearance(aparencia->first, aparencia->second);
    if (identidade) aplicar_identidade(*identidade, false);
    request_preview();
}

void ControladorMesa::update_page_cycle_availability(const std::vector<int>& page_numbers) {
    if (!project_state()) {
        paginas_alternativas_.clear();
        Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
        return;
    }
    const BookPlan& plano = project_state()->plan;
    std::vector<int> candidatas = page_numbers;
    if (candidatas.empty())
        for (const PagePlan& pagina : plano.pages)
            if (pagina.role != PapelPagina::capa) candidatas.push_back(pagina.number);
    if (page_numbers.empty()) paginas_alternativas_.clear();
    for (int numero : candidatas) {
        bool tem = false;
        try {
            tem = tem_alternativa(plano, numero, proporcoes_da_pagina(plano, numero));
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::entrada) throw;
            tem = false;
        }
        if (tem)
            paginas_alternativas_.insert(numero);
        else
            paginas_alternativas_.erase(numero);
    }
    Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
}

}  // namespace orvela::ui
