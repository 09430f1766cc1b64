// The controller's side of the page-cycle queue (fila_ciclos): which requests it
// accepts, each page's new layout put in place, the run's end with the edits that
// waited for it, and which pages offer another layout.
#include <algorithm>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/proporcoes.hpp"
#include "orvela/motor/renderizacao.hpp"
#include "orvela/plano/ciclo_paginas.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/fila_ciclos.hpp"
#include "orvela/ui/segundo_plano.hpp"

namespace orvela::ui {

namespace {

// More pages than this not asked yet (a book just opened or laid out again) are
// asked off the interface thread: each costs a fraction of a millisecond, a wedding
// hundreds of them.
constexpr std::size_t PAGINAS_PERGUNTADAS_AQUI = 24;

}  // namespace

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
    // What the preview and the cycle itself lay pages out by: on fitted pages two
    // squares, say, have arrangements the catalogue's slots do not.
    const AjusteDoLivro ajuste = ajuste_do_livro(engine_config(), plano.mode);
    const std::string contexto = std::string(nome(plano.mode)) + "|" +
                                 std::string(nome(ajuste.modo)) + "|" +
                                 std::to_string(ajuste.area.medianiz);
    std::vector<int> candidatas = page_numbers;
    if (candidatas.empty())
        for (const PagePlan& pagina : plano.pages)
            if (pagina.role != PapelPagina::capa) candidatas.push_back(pagina.number);
    if (page_numbers.empty()) paginas_alternativas_.clear();
    // What each page offers is remembered; the pages not asked yet are asked here
    // when they are few, and off this thread when they are many (a book opened).
    std::vector<std::pair<int, std::string>> faltam;
    for (int numero : candidatas) {
        const auto pagina = std::find_if(plano.pages.begin(), plano.pages.end(),
                                         [&](const PagePlan& p) { return p.number == numero; });
        if (pagina == plano.pages.end()) continue;
        std::string vizinhanca = vizinhanca_da_pagina(plano, numero);
        const auto lembrada = ciclos_->alternativa_lembrada(*pagina, vizinhanca, contexto);
        if (lembrada && *lembrada) paginas_alternativas_.insert(numero);
        if (lembrada && !*lembrada) paginas_alternativas_.erase(numero);
        if (!lembrada) faltam.emplace_back(numero, std::move(vizinhanca));
    }
    const auto perguntar = [ajuste](const BookPlan& plano, int numero, Caches& caches) {
        try {
            const auto& pagina =
                *std::find_if(plano.pages.begin(), plano.pages.end(),
                              [&](const PagePlan& p) { return p.number == numero; });
            return tem_alternativa(plano, numero, proporcoes_das_fotos(pagina.photo_ids, caches),
                                   ajuste);
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::entrada) throw;
            return false;
        }
    };
    const auto lembrar = [this, contexto](const BookPlan& plano, int numero,
                                          const std::string& vizinhanca, bool tem) {
        for (const PagePlan& p : plano.pages)
            if (p.number == numero) ciclos_->lembrar_alternativa(p, vizinhanca, contexto, tem);
        if (tem)
            paginas_alternativas_.insert(numero);
        else
            paginas_alternativas_.erase(numero);
    };
    if (faltam.size() <= PAGINAS_PERGUNTADAS_AQUI) {
        for (const auto& [numero, vizinhanca] : faltam)
            lembrar(plano, numero, vizinhanca, perguntar(plano, numero, *caches_));
    } else {
        using Respostas = std::vector<std::pair<int, bool>>;
        em_segundo_plano<Respostas>(
            this,
            [plano, faltam, perguntar, caches = caches_]() noexcept {
                Respostas respostas;
                try {
                    for (const auto& [numero, vizinhanca] : faltam)
                        respostas.emplace_back(numero, perguntar(plano, numero, *caches));
                } catch (const std::exception&) {
                    // a page that cannot be asked offers no other layout
                }
                return respostas;
            },
            [this, plano, faltam, lembrar](Respostas respostas) {
                // Told only while the project still has that plan.
                if (!project_state() || project_state()->plan != plano) return;
                for (std::size_t k = 0; k < respostas.size() && k < faltam.size(); ++k)
                    lembrar(plano, respostas[k].first, faltam[k].second, respostas[k].second);
                Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
            });
    }
    Q_EMIT paginas_alternativas_changed(paginas_alternativas_);
}

}  // namespace orvela::ui
