#include "orvela/capas/mosaico.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/mosaico_interno.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

namespace {

// The start (0..1 − fracao) of a crop window of `fracao` along one axis, first put
// where `centro` asks, then slid so that [inicio, fim] stays inside it; a span larger
// than the window is centred instead.
double janela_sobre(double centro, double fracao, double inicio, double fim) {
    const double folga = 1.0 - fracao;
    double topo = centro * folga;
    if (fim - inicio <= fracao) {
        if (inicio < topo)
            topo = inicio;
        else if (fim > topo + fracao)
            topo = fim - fracao;
    } else {
        topo = (inicio + fim) / 2 - fracao / 2;
    }
    return std::clamp(topo, 0.0, folga) / folga;
}

// Copies `fonte` (same channels) onto `destino` with its top-left at (x, y),
// clipped to the destination.
void colar(Imagem& destino, const Imagem& fonte, int x, int y) {
    const int n = destino.n_canais();
    const int x0 = std::max(0, x), x1 = std::min(destino.largura(), x + fonte.largura());
    if (x0 >= x1) return;
    for (int fy = 0; fy < fonte.altura(); ++fy) {
        const int dy = y + fy;
        if (dy < 0 || dy >= destino.altura()) continue;
        std::copy_n(fonte.pixel(x0 - x, fy), static_cast<std::size_t>(x1 - x0) * n,
                    destino.pixel(x0, dy));
    }
}

}  // namespace

std::pair<double, double> centro_da_celula(const Imagem& imagem, int largura, int altura,
                                           const std::vector<FaceBox>* rostos_dados) {
    std::pair<double, double> centro{0.5, 0.34};
    const double w = imagem.largura(), h = imagem.altura();
    const double alvo = static_cast<double>(largura) / altura;
    const double fonte = w / h;
    if (std::abs(fonte - alvo) < 1e-9) return centro;  // nothing is cropped
    std::vector<FaceBox> rostos;
    if (rostos_dados) {
        rostos = *rostos_dados;
    } else {
        try {
            rostos = detect_faces(imagem);
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::execucao) throw;
            return centro;  // without the cascade the mosaic still crops as it always did
        }
    }
    std::erase_if(rostos, [](const FaceBox& r) { return r.confidence() < MIN_FACE_CONFIDENCE; });
    if (rostos.empty()) return centro;
    // Small stray detections beside a portrait would pull the window off the face:
    // only faces of at least a quarter of the largest one's area count.
    double maior = 0;
    for (const FaceBox& r : rostos) maior = std::max(maior, r.width() * r.height());
    // The detector's box runs from the brows to the mouth: the whole head needs
    // forehead above it (45 % of the box), the chin below it (35 %) and some room
    // at the sides (15 %). A cell too short for all of it keeps as large a share
    // of each margin as fits, down to the bare box.
    auto juntar_rostos = [&](double parte) {
        Retangulo u{1, 1, 0, 0};
        for (const FaceBox& r : rostos) {
            if (r.width() * r.height() < maior / 4) continue;
            u.x0 = std::min(u.x0, r.x() - parte * 0.15 * r.width());
            u.x1 = std::max(u.x1, r.x() + (1 + parte * 0.15) * r.width());
            u.y0 = std::min(u.y0, r.y() - parte * 0.45 * r.height());
            u.y1 = std::max(u.y1, r.y() + (1 + parte * 0.35) * r.height());
        }
        return Retangulo{std::max(u.x0, 0.0), std::max(u.y0, 0.0), std::min(u.x1, 1.0),
                         std::min(u.y1, 1.0)};
    };
    const bool horizontal = fonte > alvo;
    const double fracao = horizontal ? alvo / fonte : fonte / alvo;
    const auto vao = [&](const Retangulo& m) { return horizontal ? m.x1 - m.x0 : m.y1 - m.y0; };
    // the span grows with the share of the margins: the largest share that fits, by halving
    double cabe = 0.0, passa = 1.0;
    if (vao(juntar_rostos(1.0)) <= fracao) {
        cabe = 1.0;
    } else {
        for (int i = 0; i < 20; ++i) {
            const double meio = (cabe + passa) / 2;
            (vao(juntar_rostos(meio)) <= fracao ? cabe : passa) = meio;
        }
    }
    const Retangulo u = juntar_rostos(cabe);
    if (horizontal)
        centro.first = janela_sobre(centro.first, fracao, u.x0, u.x1);
    else
        centro.second = janela_sobre(centro.second, fracao, u.y0, u.y1);
    return centro;
}

GradeMosaico grade_mosaico(int total, int largura, int altura) {
    if (total < 1) throw ErroContrato("o mosaico precisa de ao menos uma miniatura");
    if (largura < 1 || altura < 1) throw ErroContrato("mosaico de tamanho vazio");
    const double W = largura, H = altura, n = total;
    GradeMosaico melhor;
    double melhor_nota = 0.0;
    for (int c = 1; c <= total; ++c) {
        const int linhas = (total + c - 1) / c;
        // Cells shaped like the canvas (as many rows as columns), few empty cells.
        const double nota =
            std::fabs((W / c) / (H / linhas) / (W / H) - 1.0) + (c * linhas - total) / n;
        if (c == 1 || nota < melhor_nota) {
            melhor = {c, linhas};
            melhor_nota = nota;
        }
    }
    return melhor;
}

std::vector<CelulaMosaico> celulas_mosaico(int total, int largura, int altura, int vao) {
    const GradeMosaico grade = grade_mosaico(total, largura, altura);
    const double altura_linha =
        static_cast<double>(altura - vao * (grade.linhas - 1)) / grade.linhas;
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

Imagem montar_mosaico(std::span<const Imagem> miniaturas, int largura, int altura,
                      const Paleta& paleta, int vao, std::span<const std::vector<FaceBox>> rostos) {
    if (!rostos.empty() && rostos.size() != miniaturas.size())
        throw ErroContrato("rostos do mosaico não correspondem às miniaturas");
    for (const auto& miniatura : miniaturas)
        if (miniatura.vazia()) throw ErroContrato("miniatura vazia no mosaico");
    const auto celulas = celulas_mosaico(static_cast<int>(miniaturas.size()), largura, altura, vao);

    Imagem mosaico(largura, altura, Canais::RGB);
    const auto fundo = paleta.fundo_rgb();
    std::uint8_t* p = mosaico.dados();
    for (std::size_t i = 0; i < static_cast<std::size_t>(largura) * altura; ++i, p += 3)
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(fundo[k]);

    for (const auto& celula : celulas) {
        const Imagem& foto = miniaturas[celula.indice];
        Imagem recorte = recortar_para_preencher(
            foto, celula.largura, celula.altura,
            centro_da_celula(foto, celula.largura, celula.altura,
                             rostos.empty() ? nullptr : &rostos[celula.indice]));
        if (recorte.canais() != Canais::RGB) recorte = converter(recorte, Canais::RGB);
        colar(mosaico, recorte, celula.x, celula.y);
    }
    return mosaico;
}

}  // namespace orvela
