#pragma once
// The progress protocol shared by every long operation: a callback that receives
// (done, total, message) and a cancellation token polled at every report.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

// Called as progresso(feito, total, mensagem); may itself throw Cancelado. Each
// phase of an operation opens with a report of 0 done whose message names the
// phase without counters ("Preparando fotos…"); the reports after it count up.
// A front end that shows one line per phase shows those, each once.
using Progresso = std::function<void(int feito, int total, const std::string& mensagem)>;

// The cancellation token in its predicate form; an empty function is "no token"
// and is never cancelled.
using Cancelar = std::function<bool()>;

// An event flag shared between the thread that asks for cancellation and the one
// that polls it. Copies share the same flag.
class EventoCancelamento {
public:
    EventoCancelamento() : sinal_(std::make_shared<std::atomic<bool>>(false)) {}
    void set() { sinal_->store(true, std::memory_order_release); }
    void clear() { sinal_->store(false, std::memory_order_release); }
    bool is_set() const { return sinal_->load(std::memory_order_acquire); }
    // The predicate form, sharing this flag.
    operator Cancelar() const {
        return [s = sinal_] { return s->load(std::memory_order_acquire); };
    }

private:
    std::shared_ptr<std::atomic<bool>> sinal_;
};

inline bool cancelado(const Cancelar& cancelar) { return cancelar && cancelar(); }

// The single reporting point: a cancellation point first, then the report.
inline void avisar(const Progresso& progresso, int feito, int total, const std::string& mensagem,
                   const Cancelar& cancelar) {
    if (cancelado(cancelar)) throw Cancelado();
    if (progresso) progresso(feito, total, mensagem);
}

}  // namespace orvela
