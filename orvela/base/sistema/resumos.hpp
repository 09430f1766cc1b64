#pragma once
// Digests and random names, all through libsodium. The library is initialised
// once per process on first use, safely from any thread; when it cannot be
// initialised every call raises Erro biblioteca_falhou.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvela {

// SHA-256 of the bytes.
std::array<std::uint8_t, 32> sha256(const void* dados, std::size_t tamanho);
// SHA-256 of the bytes in lower-case hexadecimal.
std::string sha256_hex(const void* dados, std::size_t tamanho);
// BLAKE2b of the text, unkeyed, `tamanho` bytes long (16 to 64), in lower-case hexadecimal.
std::string blake2b_hex(std::string_view texto, std::size_t tamanho);
// `tamanho` random bytes in lower-case hexadecimal.
std::string hex_aleatorio(std::size_t tamanho);

}  // namespace orvela
