#pragma once
// The narrow panel at the right of the desk that sums up the editorial plan: pages,
// photographs used, pages of impact, and the files that could not be read.
#include <QFrame>
#include <vector>

#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

class QLabel;

namespace orvela {
struct DiagnosticSummary;
}

namespace orvela::ui {

class DiagnosticsPanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int WIDTH = 235;
    static constexpr int MAX_WIDTH = 420;
    // Failures listed one per line before the rest is only counted.
    static constexpr int LISTED_FAILURES = 3;
    static constexpr int LISTED_RESOLUTION_WARNINGS = 5;

    explicit DiagnosticsPanel(QWidget* parent = nullptr);

    // Shows a plan (the cover is not a page) and the photographs that failed.
    // Before the first analysis of a folder: its values stay, the summary waits.
    void show_waiting();
    void set_plan(const BookPlan& plan, int failed_count = 0,
                  const std::vector<Falha>& failures = {});
    void set_summary(const DiagnosticSummary& summary);
    // The photographs the last export placed below its quality's resolution; empty hides them.
    void set_resolution_warnings(const std::vector<AvisoResolucao>& warnings);

    int failed_count() const { return failed_count_; }
    // Unreadable photographs plus photographs too small for print: what a tab
    // holding the panel counts on its label.
    int alerts() const { return failed_count_ + resolution_warnings_; }
    const std::vector<Falha>& failure_details() const { return failure_details_; }

    // What the panel shows now, as text.
    struct Leitura {
        QString resumo;
        QString paginas;
        QString fotos;
        QString impacto;
        QString ordem;
        QString alertas;
        QString alertas_dica;  // the alerts' tooltip: the whole list when it was cut
        QString resolucao;     // empty while hidden
        bool resolucao_visivel = false;
    };
    Leitura leitura() const;

Q_SIGNALS:
    void alerts_changed(int alerts);

private:
    QLabel* summary_label = nullptr;
    QLabel* pages_value = nullptr;
    QLabel* photos_value = nullptr;
    QLabel* impact_value = nullptr;
    QLabel* order_value = nullptr;
    QLabel* warnings_label = nullptr;
    QLabel* resolution_label = nullptr;
    int failed_count_ = 0;
    int resolution_warnings_ = 0;
    std::vector<Falha> failure_details_;
};

}  // namespace orvela::ui
