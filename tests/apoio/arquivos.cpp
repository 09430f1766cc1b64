/*
 * Writes and reads whole files in binary mode, so bytes come back unchanged, and makes small
 * synthetic PNG photographs by filling an RGB image from a formula and handing the encoded bytes
 * to the same writer.
 */
#include "tests/apoio/arquivos.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "orvela/base/imagem/codecs.hpp"

namespace orvela::teste {

void gravar_bytes(const std::filesystem::path& caminho, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(caminho, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string ler_arquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> conteudo_da_pasta(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    // directory_iterator promises no order, so sorting lets a test compare the list directly.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void gravar_foto(const std::filesystem::path& caminho, int semente, int w, int h) {
    Imagem imagem(w, h, Canais::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            // Each channel wraps at 256: with semente 1, pixel (10, 0) gets 30 + 41 = 71, then 23,
            // then 29 + 7 = 36.
            p[0] = static_cast<std::uint8_t>((x * 3 + semente * 41) % 256);
            p[1] = static_cast<std::uint8_t>((y * 2 + semente * 23) % 256);
            p[2] = static_cast<std::uint8_t>(((x / 8 + y / 8) * 29 + semente * 7) % 256);
        }
    gravar_bytes(caminho, codificar_png(imagem, 1));
}

}  // namespace orvela::teste
