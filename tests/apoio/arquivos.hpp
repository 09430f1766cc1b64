#pragma once
// Files for the tests: writing small photographs and reading back what was written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvela::teste {

void gravar_bytes(const std::filesystem::path& caminho, const std::vector<std::uint8_t>& bytes);
std::string ler_arquivo(const std::filesystem::path& caminho);
// The names in a folder, sorted.
std::vector<std::string> conteudo_da_pasta(const std::filesystem::path& pasta);
// A small PNG photograph whose content depends on `semente`.
void gravar_foto(const std::filesystem::path& caminho, int semente, int largura = 160,
                 int altura = 120);

}  // namespace orvela::teste
