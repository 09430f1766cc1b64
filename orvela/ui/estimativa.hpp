#pragma once
// The time left of the step in progress, from the pace of its first items: the
// engine reports each step (photographs measured, photographs prepared, pages
// drawn) as done of total, and a step begins again from zero.
#include <QString>
#include <optional>

namespace orvela::ui {

class EstimativaRestante {
public:
    // Items done before an estimate is given, and the least time they must take:
    // the first photographs of a folder are no measure of its pace.
    static constexpr int ITENS_MINIMOS = 3;
    static constexpr long long DECORRIDO_MINIMO_MS = 1500;

    // A report of `feito` of `total` at `agora_ms`. A new total, or fewer done than
    // before, is a new step.
    void relatar(int feito, int total, long long agora_ms);
    void reiniciar();
    // Milliseconds left of this step at its last report; none before its pace is known.
    std::optional<long long> restante_ms() const;

private:
    int total_ = -1;
    int feito_ = 0;
    int feito_inicial_ = 0;
    long long inicio_ms_ = 0;
    long long ultimo_ms_ = 0;
};

// "cerca de 40 s restantes", "cerca de 3 min restantes".
QString texto_restante(long long ms);

}  // namespace orvela::ui
