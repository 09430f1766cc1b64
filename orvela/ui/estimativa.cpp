/*
 * Measures the pace of a step from successive reports and turns the time left into a rounded
 * Portuguese phrase.
 */
#include "orvela/ui/estimativa.hpp"

#include <algorithm>
#include <cmath>

namespace orvela::ui {

void EstimativaRestante::reiniciar() { *this = EstimativaRestante(); }

void EstimativaRestante::relatar(int feito, int total, long long agora_ms) {
    // total_ starts at -1, so the first report of a real total opens a step; items already done by
    // then stay out of the pace.
    if (total != total_ || feito < feito_) {
        total_ = total;
        feito_inicial_ = feito;
        inicio_ms_ = agora_ms;
    }
    feito_ = feito;
    ultimo_ms_ = agora_ms;
}

std::optional<long long> EstimativaRestante::restante_ms() const {
    const int feitos = feito_ - feito_inicial_;
    const long long decorrido = ultimo_ms_ - inicio_ms_;
    if (total_ <= 0 || feito_ >= total_ || feitos < ITENS_MINIMOS ||
        decorrido < DECORRIDO_MINIMO_MS)
        return std::nullopt;
    // Four of ten done in 2000 ms, counted from zero, is 500 ms each: 3000 ms for the six left.
    const double por_item = static_cast<double>(decorrido) / feitos;
    return static_cast<long long>(std::llround(por_item * (total_ - feito_)));
}

QString texto_restante(long long ms) {
    const long long segundos = (ms + 999) / 1000;
    if (segundos < 10) return QStringLiteral("menos de 10 s restantes");
    if (segundos < 60) {
        // In steps of five seconds: a count that jumps by one every report reads as noise.
        const long long arredondado = (segundos + 4) / 5 * 5;
        // From 56 s the rounding gives 60, which falls through to one minute.
        if (arredondado < 60) return QStringLiteral("cerca de %1 s restantes").arg(arredondado);
    }
    const long long minutos = std::max<long long>(1, std::llround(segundos / 60.0));
    return minutos == 1 ? QStringLiteral("cerca de 1 min restante")
                        : QStringLiteral("cerca de %1 min restantes").arg(minutos);
}

}  // namespace orvela::ui
