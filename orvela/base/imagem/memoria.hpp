#pragma once
// The process-wide budget for decoded pixels in flight. A decoder reserves the
// bytes of every whole raster it allocates before allocating it; while the
// photographs already being decoded hold the budget, the next one waits. One
// raster larger than the whole budget still goes through, alone.
#include <cstddef>

namespace orvela {

inline constexpr std::size_t ORCAMENTO_IMAGENS = 384u << 20;

// Bytes held until destroyed (or moved from). Movable, not copyable; released on
// the thread that made it.
class ReservaMemoria {
public:
    ReservaMemoria() = default;
    ReservaMemoria(ReservaMemoria&& outra) noexcept;
    ReservaMemoria& operator=(ReservaMemoria&& outra) noexcept;
    ReservaMemoria(const ReservaMemoria&) = delete;
    ReservaMemoria& operator=(const ReservaMemoria&) = delete;
    ~ReservaMemoria();

    std::size_t bytes() const { return bytes_; }
    void liberar();

private:
    friend ReservaMemoria reservar_memoria(std::size_t bytes);
    ReservaMemoria(std::size_t bytes, int* da_thread) : bytes_(bytes), da_thread_(da_thread) {}
    std::size_t bytes_ = 0;
    int* da_thread_ = nullptr;  // the count of the thread that made it
};

// Waits until `bytes` fit in the budget beside what the other threads hold. A
// thread that already holds a reservation never waits (so a thread cannot wait
// for itself), and neither does a request when nothing else is held.
ReservaMemoria reservar_memoria(std::size_t bytes);

// Bytes held now by every thread (for the tests and the bench).
std::size_t memoria_reservada();

}  // namespace orvela
