/*
 * Computes digests and random bytes with libsodium and returns them mostly as hexadecimal text.
 * Each public function makes sure the library is started before using it, sha256_hex by way of
 * sha256, and the text forms share one conversion.
 */
#include "orvela/base/sistema/resumos.hpp"

#include <sodium.h>

#include <vector>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

// sodium_init is itself thread-safe; the static keeps its verdict for the process.
void iniciar_sodium() {
    static const bool iniciado = sodium_init() >= 0;
    // A failed start is remembered too: later calls throw again without another attempt.
    if (!iniciado) throw Erro(CodigoErro::biblioteca_falhou, "A libsodium não pôde ser iniciada.");
}

std::string hex(const unsigned char* bytes, std::size_t tamanho) {
    // sodium_bin2hex also writes a terminating null, so 32 bytes need 65 characters; pop_back then
    // leaves 64.
    std::string texto(tamanho * 2 + 1, '\0');
    sodium_bin2hex(texto.data(), texto.size(), bytes, tamanho);
    texto.pop_back();
    return texto;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(const void* dados, std::size_t tamanho) {
    iniciar_sodium();
    static_assert(crypto_hash_sha256_BYTES == 32);
    std::array<std::uint8_t, 32> resumo{};
    crypto_hash_sha256(resumo.data(), static_cast<const unsigned char*>(dados), tamanho);
    return resumo;
}

std::string sha256_hex(const void* dados, std::size_t tamanho) {
    const auto resumo = sha256(dados, tamanho);
    return hex(resumo.data(), resumo.size());
}

std::string blake2b_hex(std::string_view texto, std::size_t tamanho) {
    iniciar_sodium();
    std::vector<unsigned char> resumo(tamanho);
    // The null key of length zero makes the hash unkeyed. A non-zero result means libsodium
    // refused the length, which is reported as the caller's mistake.
    if (crypto_generichash(resumo.data(), resumo.size(),
                           reinterpret_cast<const unsigned char*>(texto.data()), texto.size(),
                           nullptr, 0) != 0)
        throw ErroContrato("BLAKE2b de um tamanho não suportado");
    return hex(resumo.data(), resumo.size());
}

std::string hex_aleatorio(std::size_t tamanho) {
    iniciar_sodium();
    // `tamanho` counts bytes, not characters: 8 gives a text of 16.
    std::vector<unsigned char> bytes(tamanho);
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

}  // namespace orvela
