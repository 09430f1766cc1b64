#include "orvela/capas/mosaico.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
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

JanelaCelula janela_da_celula(const Imagem& imagem, int largura, int altura,
                              const std::vector<FaceBox>& todos) {
    JanelaCelula janela;
    std::pair<double, double>& centro = janela.centro;
    const double w = imagem.largura(), h = imagem.altura();
    const double alvo = static_cast<double>(largura) / altura;
    const double fonte = w / h;
    if (std::abs(fonte - alvo) < 1e-9) return janela;  // nothing is cropped
    const std::vector<FaceBox> rostos = rostos_do_grupo(todos);
    if (rostos.empty()) return janela;
    // The heads: each face with a share of its forehead, chin and side margins; the
    // whole head when the cell can hold it, else as large a share of each margin as
    // fits, down to the bare box.
    auto juntar_rostos = [&](double parte) {
        Retangulo u{1, 1, 0, 0};
        for (const FaceBox& r : rostos) {
            u.x0 = std::min(u.x0, r.x() - parte * MARGEM_LADOS * r.width());
            u.x1 = std::max(u.x1, r.x() + (1 + parte * MARGEM_LADOS) * r.width());
            u.y0 = std::min(u.y0, r.y() - parte * MARGEM_TESTA * r.height());
            u.y1 = std::max(u.y1, r.y() + (1 + parte * MARGEM_QUEIXO) * r.height());
        }
        return Retangulo{std::max(u.x0, 0.0), std::max(u.y0, 0.0), std::min(u.x1, 1.0),
                         std::min(u.y1, 1.0)};
    };
    const bool horizontal = fonte > alvo;
    const double fracao = horizontal ? alvo / fonte : fonte / alvo;
    const auto vao = [&](const Retangulo& m) { return horizontal ? m.x1 - m.x0 : m.y1 - m.y0; };
    // the span grows with the share of the margins: the largest share that fits, by halving
    double cabe = 0.0, passa = 1.0;
    if (vao(juntar_rostos(1.0)) <= fracao + FRAME_TOLERANCE) {
        cabe = 1.0;
    } else {
        janela.cabecas_inteiras = false;
        for (int i = 0; i < 20; ++i) {
            const double meio = (cabe + passa) / 2;
            (vao(juntar_rostos(meio)) <= fracao ? cabe : passa) = meio;
        }
    }
    const Retangulo u = juntar_rostos(cabe);
    const double inicio = horizontal ? u.x0 : u.y0, fim = horizontal ? u.x1 : u.y1;
    // room around the heads when the window has it
    const double respiro =
        std::max(0.0, std::min(RESPIRO_CABECA * fracao, (fracao - (fim - inicio)) / 2));
    if (horizontal)
        centro.first = janela_sobre(centro.first, fracao, inicio - respiro, fim + respiro);
    else
        centro.second = janela_sobre(centro.second, fracao, inicio - respiro, fim + respiro);
    return janela;
}

namespace {

// The faces of a thumbnail: those given, else searched in it (none without the cascade).
std::vector<FaceBox> rostos_da_miniatura(const Imagem& imagem, const std::vector<FaceBox>* dados) {
    if (dados) return *dados;
    try {
        return detect_faces(imagem);
    } catch (const Erro& e) {
        if (e.tipo() != TipoErro::execucao) throw;
        return {};  // without the cascade the mosaic still crops as it always did
    }
}

// The largest part of a cell, centred in it, of the shape whose crop of `foto`
// holds every head of the group whole; none when the cell already does, or when
// that part would be under a third of the cell.
std::optional<CelulaMosaico> celula_que_cabe(const Imagem& foto, const CelulaMosaico& celula,
                                             const std::vector<FaceBox>& rostos) {
    const Retangulo u = uniao(cabecas_do_grupo(rostos));
    if (u.vazio()) return std::nullopt;
    const double r = static_cast<double>(foto.largura()) / foto.altura();
    const double t = static_cast<double>(celula.largura) / celula.altura;
    CelulaMosaico menor = celula;
    if (r < t) {
        // the crop keeps the whole width and `altura` of the height: narrower shows more
        const int largura = static_cast<int>(std::floor(celula.altura * r / u.altura()));
        if (largura >= celula.largura || 3 * largura < celula.largura) return std::nullopt;
        menor.x = celula.x + (celula.largura - largura) / 2;
        menor.largura = largura;
    } else {
        const int altura = static_cast<int>(std::floor(celula.largura / (r * u.largura())));
        if (altura >= celula.altura || 3 * altura < celula.altura) return std::nullopt;
        menor.y = celula.y + (celula.altura - altura) / 2;
        menor.altura = altura;
    }
    if (!janela_da_celula(foto, menor.largura, menor.altura, rostos).cabecas_inteiras)
        return std::nullopt;
    return menor;
}

}  // namespace

std::pair<double, double> centro_da_celula(const Imagem& imagem, int largura, int altura,
                                           const std::vector<FaceBox>* rostos) {
    const double alvo = static_cast<double>(largura) / altura;
    if (std::abs(static_cast<double>(imagem.largura()) / imagem.altura() - alvo) < 1e-9)
        return JanelaCelula{}.centro;  // nothing is cropped: no search
    return janela_da_celula(imagem, largura, altura, rostos_da_miniatura(imagem, rostos)).centro;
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
                      const Paleta& paleta, int vao, std::span<const std::vector<FaceBox>> rostos,
                      std::vector<std::size_t>* cortadas) {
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

    // Each thumbnail's faces once, then the windows of each cell's own thumbnail.
    std::vector<std::vector<FaceBox>> faces;
    for (std::size_t i = 0; i < miniaturas.size(); ++i)
        faces.push_back(rostos_da_miniatura(miniaturas[i], rostos.empty() ? nullptr : &rostos[i]));
    std::vector<std::size_t> foto_da_celula;
    std::vector<JanelaCelula> janelas;
    for (const CelulaMosaico& c : celulas) {
        foto_da_celula.push_back(c.indice);
        janelas.push_back(
            janela_da_celula(miniaturas[c.indice], c.largura, c.altura, faces[c.indice]));
    }
    // A photograph whose heads its cell cannot hold changes places with one that
    // stays whole in its cell when both fit there (cells of the last row are wider).
    for (std::size_t k = 0; k < celulas.size(); ++k) {
        if (janelas[k].cabecas_inteiras) continue;
        for (std::size_t m = 0; m < celulas.size(); ++m) {
            if (m == k || (celulas[m].largura == celulas[k].largura &&
                           celulas[m].altura == celulas[k].altura))
                continue;
            const JanelaCelula aqui =
                janela_da_celula(miniaturas[foto_da_celula[k]], celulas[m].largura,
                                 celulas[m].altura, faces[foto_da_celula[k]]);
            const JanelaCelula la =
                janela_da_celula(miniaturas[foto_da_celula[m]], celulas[k].largura,
                                 celulas[k].altura, faces[foto_da_celula[m]]);
            if (!aqui.cabecas_inteiras || !la.cabecas_inteiras) continue;
            std::swap(foto_da_celula[k], foto_da_celula[m]);
            janelas[k] = la;
            janelas[m] = aqui;
            break;
        }
    }

    for (std::size_t k = 0; k < celulas.size(); ++k) {
        CelulaMosaico celula = celulas[k];
        const std::size_t i = foto_da_celula[k];
        const Imagem& foto = miniaturas[i];
        // Where no cell holds the heads whole, the photograph is shown smaller in its
        // cell: the cell narrowed (or lowered) to the shape that holds them, centred,
        // the background around it.
        if (!janelas[k].cabecas_inteiras)
            if (auto menor = celula_que_cabe(foto, celula, faces[i])) {
                celula = *menor;
                janelas[k] = janela_da_celula(foto, celula.largura, celula.altura, faces[i]);
            }
        Imagem recorte =
            recortar_para_preencher(foto, celula.largura, celula.altura, janelas[k].centro);
        if (recorte.canais() != Canais::RGB) recorte = converter(recorte, Canais::RGB);
        colar(mosaico, recorte, celula.x, celula.y);
        if (cortadas && !janelas[k].cabecas_inteiras) cortadas->push_back(i);
    }
    if (cortadas) std::sort(cortadas->begin(), cortadas->end());
    return mosaico;
}

}  // namespace orvela
