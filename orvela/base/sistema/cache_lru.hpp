#pragma once
// The one cache type: bounded by a cost per entry (bytes, or 1 where every entry
// weighs about the same and the bound is a count), least recently used out, safe
// across threads. Caches are owned by whoever runs the engine (motor/caches.hpp),
// never by the process.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvela {

struct EstatisticasCache {
    std::size_t entradas = 0;
    std::size_t bytes = 0;
    std::uint64_t acertos = 0;
    std::uint64_t guardados = 0;  // calls to guardar, kept or not
};

// Values are handed out as copies: keep them cheap to copy (shared pointers for
// pixels).
template <class Valor>
class CacheLru {
public:
    explicit CacheLru(std::size_t limite) : limite_(limite) {}

    std::size_t limite() const { return limite_.load(); }

    // A new limit; older entries leave until the rest fits.
    void limitar(std::size_t bytes) {
        std::lock_guard trava(guarda_);
        limite_.store(bytes);
        abrir_espaco(0);
    }

    // The value under `chave` when `aceita(valor)`; a use makes it the newest.
    template <class Aceita>
    std::optional<Valor> buscar(const std::string& chave, Aceita&& aceita) {
        std::lock_guard trava(guarda_);
        const auto it = entradas_.find(chave);
        if (it == entradas_.end() || !aceita(std::as_const(it->second.valor))) return std::nullopt;
        uso_.splice(uso_.end(), uso_, it->second.uso);
        ++estatisticas_.acertos;
        return it->second.valor;
    }
    std::optional<Valor> buscar(const std::string& chave) {
        return buscar(chave, [](const Valor&) { return true; });
    }

    // Keeps `valor`, counted as `bytes`, in place of what `chave` held; older
    // entries leave until it fits. A value larger than the limit is not kept.
    void guardar(const std::string& chave, Valor valor, std::size_t bytes) {
        std::lock_guard trava(guarda_);
        ++estatisticas_.guardados;
        if (const auto it = entradas_.find(chave); it != entradas_.end()) esquecer(it);
        if (bytes > limite_.load()) return;
        abrir_espaco(bytes);
        uso_.push_back(chave);
        entradas_.emplace(chave, Entrada{std::move(valor), bytes, std::prev(uso_.end())});
        bytes_ += bytes;
    }

    void limpar() {
        std::lock_guard trava(guarda_);
        entradas_.clear();
        uso_.clear();
        bytes_ = 0;
        estatisticas_ = {};
    }

    // The keys held, least recently used first.
    std::vector<std::string> chaves() {
        std::lock_guard trava(guarda_);
        return {uso_.begin(), uso_.end()};
    }

    EstatisticasCache estatisticas() {
        std::lock_guard trava(guarda_);
        EstatisticasCache e = estatisticas_;
        e.entradas = entradas_.size();
        e.bytes = bytes_;
        return e;
    }

private:
    struct Entrada {
        Valor valor;
        std::size_t bytes;
        std::list<std::string>::iterator uso;
    };
    using Iterador = typename std::unordered_map<std::string, Entrada>::iterator;

    void esquecer(Iterador it) {
        bytes_ -= it->second.bytes;
        uso_.erase(it->second.uso);
        entradas_.erase(it);
    }
    void abrir_espaco(std::size_t bytes) {
        while (!uso_.empty() && bytes_ + bytes > limite_.load())
            esquecer(entradas_.find(uso_.front()));
    }

    std::mutex guarda_;
    std::atomic<std::size_t> limite_;
    std::unordered_map<std::string, Entrada> entradas_;
    std::list<std::string> uso_;
    std::size_t bytes_ = 0;
    EstatisticasCache estatisticas_;
};

}  // namespace orvela
