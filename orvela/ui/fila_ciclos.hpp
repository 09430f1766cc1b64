#pragma once
// The queue of single pages to lay out again: pages asked for wait in order, one
// page-cycle worker runs at a time, each starting from the plan current when it
// starts (so queued cycles build on one another), and every page queued or running
// shows its card busy. Identity and appearance edits that arrive meanwhile wait
// here for the run to end. It installs nothing: each worker's outcome leaves
// through its signals, and the controller puts the new page in place.
#include <QObject>
#include <QVariant>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvela/paginas/tema.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/ui/workers.hpp"

namespace orvela::ui {

class TrabalhosDaMesa;

class FilaDeCiclos : public QObject {
    Q_OBJECT

public:
    explicit FilaDeCiclos(TrabalhosDaMesa& trabalhos, QObject* parent = nullptr);

    // A worker runs or pages wait: a run is in progress.
    bool em_andamento() const { return em_curso_.has_value() || !fila_.empty(); }
    bool trabalhando() const { return em_curso_.has_value(); }
    const std::set<int>& ocupadas() const { return ocupadas_; }
    std::vector<int> fila() const { return {fila_.begin(), fila_.end()}; }

    // Queues the page and marks it busy; false when it is queued or running already.
    bool enfileirar(int page_number);
    // When no worker runs and a page waits: the oldest page leaves the queue and
    // runs on the worker `fazer` makes for it. `fazer` gives none when the page
    // cannot run now (no project): it is released.
    void iniciar_proxima(const std::function<PageCycleWorker*(int page_number)>& fazer);
    // The running page's outcome arrived: it is released; its number.
    std::optional<int> liberar_em_curso();
    // Every queued page released, the queue empty (the running one goes on).
    void esvaziar();

    // Whether a page offers another layout, remembered by what the page shows (its
    // layout and photographs) beside `vizinhanca` (vizinhanca_da_pagina) under
    // `contexto` (the mode and the book's geometry): a preview after an edit asks
    // only about the pages it changed or moved next to others. Nothing when it was
    // not asked yet; another context forgets what was remembered.
    std::optional<bool> alternativa_lembrada(const PagePlan& pagina, const std::string& vizinhanca,
                                             const std::string& contexto);
    void lembrar_alternativa(const PagePlan& pagina, const std::string& vizinhanca,
                             const std::string& contexto, bool tem);

    // The edits that wait for the run's end; the latest of each kind.
    std::optional<IdentidadeDaCapa> identidade_adiada;
    std::optional<std::pair<FundoPaginas, bool>> aparencia_adiada;

Q_SIGNALS:
    void pagina_ocupada(int page_number, bool busy);
    void concluido(const QVariant& result);
    void falhou(const QString& message, orvela::ui::NaturezaFalha natureza);
    void cancelado();

private:
    void liberar(int page_number);

    TrabalhosDaMesa& trabalhos_;
    std::deque<int> fila_;
    std::optional<int> em_curso_;
    std::set<int> ocupadas_;
    std::string contexto_;
    std::map<std::string, bool> alternativas_;
};

}  // namespace orvela::ui
