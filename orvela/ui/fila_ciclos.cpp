/*
 * Feeds pages to one worker at a time. enfileirar appends a page, and iniciar_proxima hands the
 * front one to a worker while em_curso_ is empty. The outcome signals neither release the page nor
 * start the next one: liberar_em_curso has to be called first, then iniciar_proxima again. Beside
 * the queue, the answers about other layouts are kept for one context at a time.
 */
#include "orvela/ui/fila_ciclos.hpp"

#include "orvela/ui/trabalhos.hpp"

namespace orvela::ui {

FilaDeCiclos::FilaDeCiclos(TrabalhosDaMesa& trabalhos, QObject* parent)
    : QObject(parent), trabalhos_(trabalhos) {}

namespace {

// Neighbourhood "v", template "t" and photographs "a" and "b" give "v\nt\na\nb", so the same
// photographs in another order make another key.
std::string chave_da_pagina(const PagePlan& pagina, const std::string& vizinhanca) {
    std::string chave = vizinhanca + '\n' + pagina.template_id;
    for (const std::string& id : pagina.photo_ids) chave += '\n' + id;
    return chave;
}

}  // namespace

std::optional<bool> FilaDeCiclos::alternativa_lembrada(const PagePlan& pagina,
                                                       const std::string& vizinhanca,
                                                       const std::string& contexto) {
    if (contexto != contexto_) {
        alternativas_.clear();
        contexto_ = contexto;
    }
    const auto lembrada = alternativas_.find(chave_da_pagina(pagina, vizinhanca));
    if (lembrada == alternativas_.end()) return std::nullopt;
    return lembrada->second;
}

void FilaDeCiclos::lembrar_alternativa(const PagePlan& pagina, const std::string& vizinhanca,
                                       const std::string& contexto, bool tem) {
    if (contexto != contexto_) return;  // asked under a context that has gone
    alternativas_[chave_da_pagina(pagina, vizinhanca)] = tem;
}

bool FilaDeCiclos::enfileirar(int page_number) {
    if (!ocupadas_.insert(page_number).second) return false;
    Q_EMIT pagina_ocupada(page_number, true);
    fila_.push_back(page_number);
    return true;
}

void FilaDeCiclos::iniciar_proxima(const std::function<PageCycleWorker*(int page_number)>& fazer) {
    if (em_curso_ || fila_.empty()) return;
    const int pagina = fila_.front();
    fila_.pop_front();
    PageCycleWorker* worker = fazer(pagina);
    // The page has already left the queue; em_curso_ stays empty, and the next page waits for
    // another call.
    if (!worker) {
        liberar(pagina);
        return;
    }
    // Recorded and connected before the worker is handed over, so even an early outcome finds its
    // page.
    em_curso_ = pagina;
    // The worker's progress is not followed: the grid stays on show.
    connect(worker, &EditorialWorker::completed, this, &FilaDeCiclos::concluido);
    connect(worker, &EditorialWorker::failed, this, &FilaDeCiclos::falhou);
    connect(worker, &EditorialWorker::cancelled, this, &FilaDeCiclos::cancelado);
    trabalhos_.acompanhar(worker);
}

void FilaDeCiclos::liberar(int page_number) {
    ocupadas_.erase(page_number);
    Q_EMIT pagina_ocupada(page_number, false);
}

std::optional<int> FilaDeCiclos::liberar_em_curso() {
    // Emptied before pagina_ocupada is emitted, so its receivers already see trabalhando() as
    // false.
    const std::optional<int> pagina = std::exchange(em_curso_, std::nullopt);
    if (pagina) liberar(*pagina);
    return pagina;
}

void FilaDeCiclos::esvaziar() {
    for (int pagina : fila_) liberar(pagina);
    fila_.clear();
}

}  // namespace orvela::ui
