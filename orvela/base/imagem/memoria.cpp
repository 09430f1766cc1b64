/*
 * Counts the bytes reserved by all threads under one mutex and makes a thread that holds nothing
 * wait until its request fits; releasing a reservation subtracts its bytes and wakes the waiters.
 */
#include "orvela/base/imagem/memoria.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace orvela {
namespace {

struct Orcamento {
    std::mutex guarda;
    std::condition_variable liberado;
    std::size_t em_uso = 0;
};

Orcamento& orcamento() {
    static Orcamento o;
    return o;
}

// Reservations held by this thread.
thread_local int reservas_da_thread = 0;

}  // namespace

ReservaMemoria reservar_memoria(std::size_t bytes) {
    if (bytes == 0) return {};
    Orcamento& o = orcamento();
    std::unique_lock trava(o.guarda);
    if (reservas_da_thread == 0) {
        // An unused budget admits a request of any size. With 300 MiB held, a request for 100 MiB
        // waits, since 400 exceeds 384.
        o.liberado.wait(trava,
                        [&] { return o.em_uso == 0 || o.em_uso + bytes <= ORCAMENTO_IMAGENS; });
    }
    o.em_uso += bytes;
    ++reservas_da_thread;
    return ReservaMemoria(bytes, &reservas_da_thread);
}

std::size_t memoria_reservada() {
    Orcamento& o = orcamento();
    std::lock_guard trava(o.guarda);
    return o.em_uso;
}

void ReservaMemoria::liberar() {
    if (bytes_ == 0) return;
    Orcamento& o = orcamento();
    {
        std::lock_guard trava(o.guarda);
        o.em_uso -= bytes_;
        --*da_thread_;
    }
    bytes_ = 0;
    // Waiters ask for different sizes, so all are woken; a single one might still not fit.
    o.liberado.notify_all();
}

ReservaMemoria::ReservaMemoria(ReservaMemoria&& outra) noexcept
    : bytes_(std::exchange(outra.bytes_, 0)), da_thread_(outra.da_thread_) {}

ReservaMemoria& ReservaMemoria::operator=(ReservaMemoria&& outra) noexcept {
    if (this != &outra) {
        // Returns this object's own bytes first, or they would stay counted for ever.
        liberar();
        bytes_ = std::exchange(outra.bytes_, 0);
        da_thread_ = outra.da_thread_;
    }
    return *this;
}

ReservaMemoria::~ReservaMemoria() { liberar(); }

}  // namespace orvela
