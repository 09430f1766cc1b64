// Draws the original brand artwork (a pink disc holding an open white "O" whose
// leaf reaches past the disc's edge) and the default studio logo (a dark-grey
// geometric mark on transparency):
//   orvela_desenhar_arte ARTE.png LOGO.png
// Shapes are sampled 4 × 4 per pixel for smooth edges.
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/imagem.hpp"

namespace {

using Forma = std::function<bool(double x, double y)>;

constexpr int AMOSTRAS = 4;

// Fraction (0..1) of pixel (px, py) covered by `forma`.
double cobertura(const Forma& forma, int px, int py) {
    int dentro = 0;
    for (int j = 0; j < AMOSTRAS; ++j)
        for (int i = 0; i < AMOSTRAS; ++i)
            if (forma(px + (i + 0.5) / AMOSTRAS, py + (j + 0.5) / AMOSTRAS)) ++dentro;
    return static_cast<double>(dentro) / (AMOSTRAS * AMOSTRAS);
}

bool no_disco(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A leaf (two circular arcs meeting at its tips) along the direction `angulo`
// from (cx, cy), between the distances t0 and t1, `meia_largura` wide at its middle.
bool na_folha(double x, double y, double cx, double cy, double angulo, double t0, double t1,
              double meia_largura) {
    const double ux = std::cos(angulo), uy = std::sin(angulo);
    const double dx = x - cx, dy = y - cy;
    const double t = dx * ux + dy * uy - (t0 + t1) / 2.0;  // along the axis, from the middle
    const double n = -dx * uy + dy * ux;                   // across the axis
    const double h = (t1 - t0) / 2.0;
    const double raio = (h * h + meia_largura * meia_largura) / (2.0 * meia_largura);
    const double d = raio - meia_largura;
    return t * t + (n - d) * (n - d) <= raio * raio && t * t + (n + d) * (n + d) <= raio * raio;
}

// Distance band of width `meia_espessura` around a segment of the leaf's axis.
bool no_eixo(double x, double y, double cx, double cy, double angulo, double t0, double t1,
             double meia_espessura) {
    const double ux = std::cos(angulo), uy = std::sin(angulo);
    const double dx = x - cx, dy = y - cy;
    const double t = dx * ux + dy * uy;
    const double n = -dx * uy + dy * ux;
    return t >= t0 && t <= t1 && std::abs(n) <= meia_espessura;
}

bool no_retangulo_arredondado(double x, double y, double x0, double y0, double x1, double y1,
                              double r) {
    const double qx = std::clamp(x, x0 + r, x1 - r), qy = std::clamp(y, y0 + r, y1 - r);
    return (x - qx) * (x - qx) + (y - qy) * (y - qy) <= r * r;
}

std::uint8_t misturar(int fundo, int tinta, double c) {
    return static_cast<std::uint8_t>(std::lround(fundo + (tinta - fundo) * c));
}

orvela::Imagem desenhar_arte() {
    constexpr int LADO = 512;
    constexpr double CX = 256, CY = 256, RAIO = 224;               // pink disc
    constexpr double OX = 256, OY = 268;                           // the "O"
    const double angulo = -50.0 * 3.14159265358979323846 / 180.0;  // up and to the right
    const Forma rosa = [=](double x, double y) {
        if (!no_disco(x, y, CX, CY, RAIO)) return false;
        const bool anel = no_disco(x, y, OX, OY, 118) && !no_disco(x, y, OX, OY, 74);
        const bool folha = na_folha(x, y, OX, OY, angulo, 100, 246, 40);
        const bool nervura = no_eixo(x, y, OX, OY, angulo, 132, 212, 3.5);
        return (!anel && !folha) || (folha && nervura);
    };
    orvela::Imagem arte(LADO, LADO, orvela::Canais::RGB);
    for (int y = 0; y < LADO; ++y)
        for (int x = 0; x < LADO; ++x) {
            const double c = cobertura(rosa, x, y);
            std::uint8_t* p = arte.pixel(x, y);
            p[0] = misturar(255, 218, c);
            p[1] = misturar(255, 66, c);
            p[2] = misturar(255, 101, c);
        }
    return arte;
}

orvela::Imagem desenhar_logo() {
    constexpr int LARGURA = 600, ALTURA = 315;
    const Forma marca = [](double x, double y) {
        const bool anel = no_disco(x, y, 157, 157, 96) && !no_disco(x, y, 157, 157, 70);
        const bool nucleo = no_disco(x, y, 157, 157, 30);
        const bool barras = no_retangulo_arredondado(x, y, 290, 112, 540, 146, 17) ||
                            no_retangulo_arredondado(x, y, 290, 170, 470, 188, 9) ||
                            no_retangulo_arredondado(x, y, 290, 206, 400, 218, 6);
        return anel || nucleo || barras;
    };
    orvela::Imagem logo(LARGURA, ALTURA, orvela::Canais::RGBA);
    for (int y = 0; y < ALTURA; ++y)
        for (int x = 0; x < LARGURA; ++x) {
            const double c = cobertura(marca, x, y);
            std::uint8_t* p = logo.pixel(x, y);
            p[0] = 58;
            p[1] = 58;
            p[2] = 64;
            p[3] = misturar(0, 255, c);
        }
    return logo;
}

void gravar(const std::filesystem::path& arquivo, const orvela::Bytes& bytes) {
    if (arquivo.has_parent_path()) std::filesystem::create_directories(arquivo.parent_path());
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    if (!saida) throw std::runtime_error("não foi possível gravar " + arquivo.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " ARTE.png LOGO.png\n";
        return 2;
    }
    try {
        gravar(argv[1], orvela::codificar_png(desenhar_arte(), 9));
        gravar(argv[2], orvela::codificar_png(desenhar_logo(), 9));
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
