/*
 * Builds a column of labels and rewrites their text whenever new results arrive; no layout is
 * rebuilt after construction. A plan or a summary fills the same metric labels, so whichever was
 * handed over last is what they show. Low-resolution notices have their own label and their own
 * count. Both setters of failures and the setter of resolution notices finish by emitting the sum
 * of the two counts, so a listener gets a total that covers both sources whichever one changed.
 */
#include "orvela/ui/diagnostics.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "orvela/projeto/regeneracao.hpp"

namespace orvela::ui {

namespace {

// The length is passed explicitly, so the text needs no terminator and an empty string gives an
// empty QString.
QString de_utf8(const std::string& texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// The parent given here owns the label, so callers keep plain pointers and never delete them.
QLabel* rotulo(const QString& texto, const char* nome, QWidget* pai) {
    auto* label = new QLabel(texto, pai);
    label->setObjectName(QString::fromLatin1(nome));
    return label;
}

}  // namespace

DiagnosticsPanel::DiagnosticsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("diagnosticsPanel"));
    setMinimumWidth(WIDTH);
    setMaximumWidth(MAX_WIDTH);
    // Lets a style sheet's background be painted on this custom widget.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(0);

    layout->addWidget(rotulo(QStringLiteral("Diagnóstico editorial"), "panelTitle", this));
    layout->addSpacing(8);
    summary_label =
        rotulo(QStringLiteral("O diagnóstico aparece depois da análise."), "mutedText", this);
    summary_label->setWordWrap(true);
    layout->addWidget(summary_label);
    layout->addSpacing(24);

    // Adds one caption-over-value row and returns only the value label, since the caption never
    // changes. The dash stays until a plan or a summary supplies a figure.
    const auto metrica = [&](const QString& nome, const char* nome_valor) {
        auto* linha = new QFrame(this);
        linha->setObjectName(QStringLiteral("metricRow"));
        auto* vertical = new QVBoxLayout(linha);
        vertical->setContentsMargins(0, 8, 0, 8);
        vertical->setSpacing(4);
        vertical->addWidget(rotulo(nome, "mutedText", linha));
        auto* valor = rotulo(QStringLiteral("—"), nome_valor, linha);
        vertical->addWidget(valor);
        layout->addWidget(linha);
        return valor;
    };
    pages_value = metrica(QStringLiteral("Páginas"), "metricValue");
    photos_value = metrica(QStringLiteral("Fotografias usadas"), "metricValue");
    impact_value = metrica(QStringLiteral("Páginas de impacto"), "metricValue");
    order_value = metrica(QStringLiteral("Ordem preservada"), "metricTextValue");

    layout->addSpacing(16);
    layout->addWidget(rotulo(QStringLiteral("Observações"), "sectionTitle", this));
    layout->addSpacing(8);
    warnings_label = rotulo(QStringLiteral("Nenhum alerta no momento."), "mutedText", this);
    warnings_label->setWordWrap(true);
    layout->addWidget(warnings_label);
    resolution_label = rotulo(QString(), "warningText", this);
    resolution_label->setWordWrap(true);
    resolution_label->setContentsMargins(0, 12, 0, 0);
    // Stays out of the layout until set_resolution_warnings receives at least one entry.
    resolution_label->hide();
    layout->addWidget(resolution_label);
    // Takes up the spare height, so the labels stay packed at the top.
    layout->addStretch(1);
}

void DiagnosticsPanel::set_plan(const BookPlan& plan, int failed_count,
                                const std::vector<Falha>& failures) {
    failure_details_ = failures;
    // The larger figure wins: with the default count of 0 and two listed failures the panel
    // reports 2, and with a count of 5 and two listed it reports 5.
    failed_count_ = std::max(failed_count, static_cast<int>(failures.size()));

    // A set, so a photograph placed on several pages counts once: pages {a, b} and {a} give 2
    // photographs and one page of impact.
    std::set<std::string> fotos;
    int impacto = 0;
    for (const PagePlan& pagina : plan.pages) {
        fotos.insert(pagina.photo_ids.begin(), pagina.photo_ids.end());
        // A page of impact is one holding exactly one photograph; an empty page does not count.
        if (pagina.photo_ids.size() == 1) ++impacto;
    }

    summary_label->setText(
        failed_count_ == 0
            ? QStringLiteral("A sequência está pronta para revisão.")
            : QStringLiteral("%1 fotografia(s) precisam de atenção.").arg(failed_count_));
    pages_value->setText(QString::number(plan.pages.size()));
    photos_value->setText(QString::number(fotos.size()));
    impact_value->setText(QString::number(impacto));
    // A plan yields a fixed phrase here; set_summary puts a percentage in its place.
    order_value->setText(QStringLiteral("Calculada no projeto"));

    if (!failures.empty()) {
        QStringList linhas;
        QStringList todas;
        for (std::size_t i = 0; i < failures.size(); ++i) {
            const QString nome = de_utf8(failures[i].first);
            if (i < LISTED_FAILURES) linhas << nome + QStringLiteral(" — não pôde ser lida");
            todas << nome + QStringLiteral(": ") + de_utf8(failures[i].second);
        }
        // Five failures give three named lines and "e mais 2 fotografia(s)"; exactly three give no
        // extra line. The tooltip names all of them with their reasons.
        if (failures.size() > LISTED_FAILURES)
            linhas
                << QStringLiteral("e mais %1 fotografia(s)").arg(failures.size() - LISTED_FAILURES);
        warnings_label->setText(linhas.join(QLatin1Char('\n')));
        warnings_label->setToolTip(todas.join(QLatin1Char('\n')));
    } else {
        // With no list the count alone decides the text: a positive count asks for the files to be
        // checked, without naming them.
        warnings_label->setText(
            failed_count_ == 0
                ? QStringLiteral("Nenhum alerta no momento.")
                : QStringLiteral(
                      "Confira os arquivos que não puderam ser lidos e tente novamente."));
        // Without this, the tooltip of an earlier list of failures would remain.
        warnings_label->setToolTip(QString());
    }
    Q_EMIT alerts_changed(alerts());
}

// Replaces the previous notices and leaves the failure count alone. Every entry counts, with no
// merging of repeated codes.
void DiagnosticsPanel::set_resolution_warnings(const std::vector<AvisoResolucao>& warnings) {
    QStringList linhas{QStringLiteral("Resolução baixa para impressão:")};
    QStringList todas;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        const AvisoResolucao& aviso = warnings[i];
        const QString linha = QStringLiteral("%1: %2 ppi na página %3 (abaixo de %4)")
                                  .arg(de_utf8(aviso.codigo))
                                  .arg(aviso.ppi)
                                  .arg(aviso.pagina_pdf)
                                  .arg(aviso.limite);
        if (i < LISTED_RESOLUTION_WARNINGS) linhas << linha;
        todas << linha;
    }
    // Seven warnings show the heading, five lines and "e mais 2 fotografia(s)", while the tooltip
    // carries all seven.
    if (warnings.size() > LISTED_RESOLUTION_WARNINGS)
        linhas << QStringLiteral("e mais %1 fotografia(s)")
                      .arg(warnings.size() - LISTED_RESOLUTION_WARNINGS);
    resolution_label->setText(linhas.join(QLatin1Char('\n')));
    resolution_label->setToolTip(todas.join(QLatin1Char('\n')));
    resolution_label->setVisible(!warnings.empty());
    // Stored before the signal, because alerts() reads it.
    resolution_warnings_ = static_cast<int>(warnings.size());
    Q_EMIT alerts_changed(alerts());
}

void DiagnosticsPanel::set_summary(const DiagnosticSummary& summary) {
    failed_count_ = summary.failed_count;
    pages_value->setText(QString::number(summary.page_count));
    photos_value->setText(QString::number(summary.valid_count));
    // The key is the number of photographs on a page, so entry 1 matches set_plan's pages of
    // impact. A missing entry means 0.
    const auto uma = summary.distribution.find(1);
    impact_value->setText(QString::number(uma == summary.distribution.end() ? 0 : uma->second));
    // Halves go to the even neighbour (87.5 -> 88, 86.5 -> 86).
    order_value->setText(
        QString::number(static_cast<long long>(std::nearbyint(summary.preserved_order_percent))) +
        QLatin1Char('%'));
    summary_label->setText(QStringLiteral("%1 válidas · %2 com problema")
                               .arg(summary.valid_count)
                               .arg(summary.failed_count));
    QStringList avisos;
    for (const std::string& aviso : summary.warnings) avisos << de_utf8(aviso);
    warnings_label->setText(avisos.isEmpty() ? QStringLiteral("Nenhum alerta no momento.")
                                             : avisos.join(QStringLiteral("\n\n")));
    Q_EMIT alerts_changed(alerts());
}

// Neither count changes here, so no signal is needed.
void DiagnosticsPanel::show_waiting() {
    summary_label->setText(QStringLiteral("Aguardando análise das fotografias."));
}

DiagnosticsPanel::Leitura DiagnosticsPanel::leitura() const {
    // The values are matched to Leitura's fields by position, and nearly all are strings, so a
    // swapped pair would still compile. isHidden() reports the label's own state; isVisible()
    // would also be false whenever the panel itself is not on screen.
    return {summary_label->text(),     pages_value->text(),      photos_value->text(),
            impact_value->text(),      order_value->text(),      warnings_label->text(),
            warnings_label->toolTip(), resolution_label->text(), !resolution_label->isHidden()};
}

}  // namespace orvela::ui
