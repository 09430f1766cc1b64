#include "orvela/capas/mosaico.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "orvela/base/codecs.hpp"
#include "orvela/base/numeros.hpp"
#include "orvela/capas/mosaico_interno.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

namespace {

// Copies `fonte` (same channels) onto `destino` with its top-left at (x, y),
// clipped to the destination.
void colar(Imagem& destino, const Imagem& fonte, int x, int y) {
    const int n = destino.n_canais();
    const int x0 = std::max(0, x), x1 = std::min(destino.largura(), x + fonte.largura());
    if (x0 >= x1) return;
    for (int fy = 0; fy < fonte.altura(); ++fy) {
        const int dy = y + fy;
        if (dy < 0 || dy >= destino.altura()) continue;
        std::copy_n(fonte.pixel(x0 - x, fy), static_cast<std::size_t>(x1 - x0) * n, destino.pixel(x0, dy));
    }
}

}  // namespace

GradeMosaico grade_mosaico(int total, int largura, int altura) {
    if (total < 1) throw std::invalid_argument("mosaic needs at least one thumbnail");
    if (largura < 1 || altura < 1) throw std::invalid_argument("mosaic of an empty size");
    const double W = largura, H = altura, n = total;
    GradeMosaico melhor;
    double melhor_nota = 0.0;
    for (int c = 1; c <= total; ++c) {
        const int linhas = (total + c - 1) / c;
        // Cells shaped like the canvas (as many rows as columns), few empty cells.
        const double nota = std::fabs((W / c) / (H / linhas) / (W / H) - 1.0) + (c * linhas - total) / n;
        if (c == 1 || nota < melhor_nota) {
            melhor = {c, linhas};
            melhor_nota = nota;
        }
    }
    return melhor;
}

std::vector<CelulaMosaico> celulas_mosaico(int total, int largura, int altura, int vao) {
    const GradeMosaico grade = grade_mosaico(total, largura, altura);
    const double altura_linha = static_cast<double>(altura - vao * (grade.linhas - 1)) / grade.linhas;
    std::vector<CelulaMosaico> celulas;
    for (int r = 0; r < grade.linhas; ++r) {
        const int n = std::min(grade.colunas, total - r * grade.colunas);
        if (n <= 0) break;
        const int y = arredondar(r * (altura_linha + vao));
        const int h = r == grade.linhas - 1 ? altura - y : arredondar(altura_linha);
        const double largura_celula = static_cast<double>(largura - vao * (n - 1)) / n;
        for (int k = 0; k < n; ++k) {
            const int x = arredondar(k * (largura_celula + vao));
            const int w = k == n - 1 ? largura - x : arredondar(largura_celula);
            if (w <= 0 || h <= 0) continue;
            celulas.push_back({static_cast<std::size_t>(r * grade.colunas + k), x, y, w, h});
        }
    }
    return celulas;
}

Imagem montar_mosaico(std::span<const Imagem> miniaturas, int largura, int altura, const Paleta& paleta,
                      int vao) {
    for (const auto& miniatura : miniaturas)
        if (miniatura.vazia()) throw std::invalid_argument("mosaic thumbnail is empty");
    const auto celulas = celulas_mosaico(static_cast<int>(miniaturas.size()), largura, altura, vao);

    Imagem mosaico(largura, altura, Canais::RGB);
    const auto fundo = paleta.fundo_rgb();
    std::uint8_t* p = mosaico.dados();
    for (std::size_t i = 0; i < static_cast<std::size_t>(largura) * altura; ++i, p += 3)
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(fundo[k]);

    for (const auto& celula : celulas) {
        Imagem recorte = recortar_para_preencher(miniaturas[celula.indice], celula.largura, celula.altura);
        if (recorte.canais() != Canais::RGB) recorte = converter(recorte, Canais::RGB);
        colar(mosaico, recorte, celula.x, celula.y);
    }
    return mosaico;
}

}  // namespace orvela
