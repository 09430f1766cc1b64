/*
 * Resizes 8-bit images with separable filters in fixed-point arithmetic, either whole or row by
 * row. calcular_pesos turns a filter, a source range and an output size into integer weights for
 * one axis; a horizontal pass and then a vertical pass apply them, and an axis that does not
 * change is not filtered. reamostrar works on an image in memory, while ReducaoEmLinhas keeps a
 * ring of filtered rows beside its output and uses the same weights and rounding. It needs all
 * source rows, in order from the top, before concluir() hands over the result.
 */
#include "orvela/base/imagem/reamostragem.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

// Weights are kept in fixed point; 22 fractional bits leave room in an int32
// accumulator for 8-bit samples times the negative lobes of Lanczos and bicubic.
constexpr int BITS_PRECISAO = 22;

// The limit at 0 is returned directly, because 0 / 0 would give NaN.
double sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// Open on the left and closed on the right, so a sample exactly halfway between two neighbouring
// boxes counts in one of them and not in both.
double nucleo_caixa(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }

double nucleo_triangulo(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Cubic convolution with a = -0.5 (Catmull-Rom).
double nucleo_cubico(double x) {
    // At x = 0.5 the kernel gives 0.5625 and at x = 1.5 it gives -0.0625, so the four samples
    // around a midpoint add up to 1.
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
    return 0.0;
}

// A sinc multiplied by a sinc three times as wide, which falls to zero at 3, where the kernel is
// cut off.
double nucleo_lanczos3(double x) { return (x >= -3.0 && x < 3.0) ? sinc(x) * sinc(x / 3.0) : 0.0; }

// `suporte` is the distance from the centre beyond which `nucleo` is zero; calcular_pesos uses it
// to bound the samples it reads.
struct DescricaoFiltro {
    double (*nucleo)(double);
    double suporte;
};

DescricaoFiltro descrever(Filtro filtro) {
    switch (filtro) {
        case Filtro::Caixa: return {nucleo_caixa, 0.5};
        case Filtro::Bilinear: return {nucleo_triangulo, 1.0};
        case Filtro::Bicubico: return {nucleo_cubico, 2.0};
        case Filtro::Lanczos3: return {nucleo_lanczos3, 3.0};
    }
    throw ErroContrato("filtro de reamostragem desconhecido");
}

// For each output position along one axis: the first source index, how many
// source samples it reads, and their fixed-point weights (row of `largura_max`).
struct Pesos {
    // Also the stride of `k`: each output position has this many slots, and those past `quantos`
    // stay 0.
    int largura_max = 0;
    std::vector<int> inicio;
    std::vector<int> quantos;
    std::vector<std::int32_t> k;
};

Pesos calcular_pesos(int tamanho_entrada, double in0, double in1, int tamanho_saida,
                     const DescricaoFiltro& filtro) {
    const double escala = (in1 - in0) / tamanho_saida;
    const double escala_filtro = std::max(escala, 1.0);  // widen the kernel when reducing
    const double suporte = filtro.suporte * escala_filtro;
    const double inverso = 1.0 / escala_filtro;

    Pesos pesos;
    pesos.largura_max = static_cast<int>(std::ceil(suporte)) * 2 + 1;
    pesos.inicio.resize(tamanho_saida);
    pesos.quantos.resize(tamanho_saida);
    pesos.k.assign(static_cast<std::size_t>(tamanho_saida) * pesos.largura_max, 0);
    std::vector<double> w(pesos.largura_max);

    for (int saida = 0; saida < tamanho_saida; ++saida) {
        // Output pixel centres map exactly into the source box.
        const double centro = in0 + (saida + 0.5) * escala;
        // Rounded by adding a half and truncating, as the reference resampler does, so
        // the pixels stay the same; a negative bound is held to 0 just below.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        int xmin = static_cast<int>(centro - suporte + 0.5);
        if (xmin < 0) xmin = 0;
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        int xmax = static_cast<int>(centro + suporte + 0.5);
        // The window is cut at the edges of the image, not of the range, so a cropped resize still
        // reads neighbours just outside its box. Samples beyond the image are left out, and
        // dividing by `soma` shares their weight among the rest.
        if (xmax > tamanho_entrada) xmax = tamanho_entrada;
        int n = std::min(xmax - xmin, pesos.largura_max);
        if (n < 1) {  // a box narrower than one sample: take the nearest one
            xmin = std::clamp(static_cast<int>(centro), 0, tamanho_entrada - 1);
            n = 1;
        }
        double soma = 0.0;
        for (int i = 0; i < n; ++i) {
            // The 0.5 measures from the centre of the source sample, and `inverso` brings the
            // distance back to the kernel's own units when it was widened.
            w[i] = filtro.nucleo((i + xmin - centro + 0.5) * inverso);
            soma += w[i];
        }
        if (soma == 0.0) {  // no sample under the kernel: nearest neighbour
            std::fill(w.begin(), w.begin() + n, 0.0);
            w[std::clamp(static_cast<int>(centro) - xmin, 0, n - 1)] = 1.0;
            soma = 1.0;
        }
        std::int32_t* k = &pesos.k[static_cast<std::size_t>(saida) * pesos.largura_max];
        for (int i = 0; i < n; ++i) {
            // Weights that add up to 1 keep a flat area at its value; a weight of 0.375 is stored
            // as 1572864.
            const double v = w[i] / soma * (1 << BITS_PRECISAO);
            // Rounds to nearest. A negative weight needs the half subtracted, because truncation
            // goes toward zero.
            k[i] = static_cast<std::int32_t>(v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5));
        }
        pesos.inicio[saida] = xmin;
        pesos.quantos[saida] = n;
    }
    return pesos;
}

// Expects an accumulator that started at half a unit, so that the shift rounds to nearest: a sum
// of 99.6 comes out as 100. The clamp is needed because negative kernel lobes can take the sum
// below 0 or above 255.
inline std::uint8_t saturar(std::int32_t acumulado) {
    const std::int32_t v = acumulado >> BITS_PRECISAO;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Horizontal pass over source rows [linha0, linha0 + saida.altura()).
template <int C>
void passar_horizontal(const Imagem& origem, int linha0, Imagem& saida, const Pesos& pesos) {
    const int largura = saida.largura();
    for (int y = 0; y < saida.altura(); ++y) {
        const std::uint8_t* entrada = origem.linha(linha0 + y);
        std::uint8_t* destino = saida.linha(y);
        for (int x = 0; x < largura; ++x) {
            const std::int32_t* k = &pesos.k[static_cast<std::size_t>(x) * pesos.largura_max];
            const std::uint8_t* p = entrada + static_cast<std::size_t>(pesos.inicio[x]) * C;
            const int n = pesos.quantos[x];
            // one scalar accumulator per channel keeps them in registers
            std::int32_t a0 = 1 << (BITS_PRECISAO - 1), a1 = a0, a2 = a0, a3 = a0;
            for (int i = 0; i < n; ++i, p += C) {
                const std::int32_t peso = k[i];
                a0 += p[0] * peso;
                if constexpr (C > 1) a1 += p[1] * peso;
                if constexpr (C > 2) a2 += p[2] * peso;
                if constexpr (C > 3) a3 += p[3] * peso;
            }
            std::uint8_t* d = destino + static_cast<std::size_t>(x) * C;
            d[0] = saturar(a0);
            if constexpr (C > 1) d[1] = saturar(a1);
            if constexpr (C > 2) d[2] = saturar(a2);
            if constexpr (C > 3) d[3] = saturar(a3);
        }
    }
}

// Vertical pass; `deslocamento` is the source row that origem's row 0 stands for.
void passar_vertical(const Imagem& origem, int deslocamento, Imagem& saida, const Pesos& pesos) {
    // Counted in bytes: all channels of a row share the same vertical weight, so the row is summed
    // as a flat array whatever its layout.
    const std::size_t passo = saida.passo();
    std::vector<std::int32_t> acumulado(passo);
    for (int y = 0; y < saida.altura(); ++y) {
        const std::int32_t* k = &pesos.k[static_cast<std::size_t>(y) * pesos.largura_max];
        // The weights speak of source rows. If `origem` begins at source row 40, a window that
        // starts at 42 is read from its row 2.
        const int primeira = pesos.inicio[y] - deslocamento;
        std::fill(acumulado.begin(), acumulado.end(), 1 << (BITS_PRECISAO - 1));
        for (int i = 0; i < pesos.quantos[y]; ++i) {
            const std::uint8_t* entrada = origem.linha(primeira + i);
            const std::int32_t peso = k[i];
            // Adds one whole source row at a time, which reads memory along the rows instead of
            // jumping down each column.
            for (std::size_t j = 0; j < passo; ++j) acumulado[j] += entrada[j] * peso;
        }
        std::uint8_t* destino = saida.linha(y);
        for (std::size_t j = 0; j < passo; ++j) destino[j] = saturar(acumulado[j]);
    }
}

// Chooses the pass compiled for the channel count, so the inner loop tests no layout. `saida` must
// have the same channels as `origem`.
void horizontal(const Imagem& origem, int linha0, Imagem& saida, const Pesos& pesos) {
    switch (origem.canais()) {
        case Canais::Cinza: return passar_horizontal<1>(origem, linha0, saida, pesos);
        case Canais::RGB: return passar_horizontal<3>(origem, linha0, saida, pesos);
        case Canais::RGBA: return passar_horizontal<4>(origem, linha0, saida, pesos);
    }
}

}  // namespace

std::pair<int, int> tamanho_reduzido(int largura, int altura, int maior_lado) {
    if (maior_lado <= 0) throw ErroContrato("o lado alvo deve ser positivo");
    const int atual = std::max(largura, altura);
    if (atual <= maior_lado) return {largura, altura};
    const double escala = static_cast<double>(maior_lado) / atual;
    // Rounded to nearest, halves to even (the default floating-point rounding mode).
    return {std::max(1, static_cast<int>(std::nearbyint(largura * escala))),
            std::max(1, static_cast<int>(std::nearbyint(altura * escala)))};
}

// Rows pass the horizontal filter as they arrive and wait in a ring of the
// vertical kernel's height; each output row is made as soon as its last source
// row came in. The arithmetic is reamostrar's, step for step.
struct ReducaoEmLinhas::Estado {
    int largura_origem, altura_origem;
    Canais canais;
    bool horizontal, vertical;
    Pesos pesos_h, pesos_v;
    Imagem saida;
    Imagem anel;          // horizontally filtered rows, row r at r % altura
    Imagem linha_origem;  // one source row seen as an image, for the horizontal pass
    Imagem filtrada;      // that row filtered
    std::vector<std::int32_t> acumulado;
    int recebidas = 0;  // source rows received
    int feitas = 0;     // output rows made

    // Makes output rows until one still lacks source rows. A single arrival may complete several
    // rows when enlarging, or none when reducing.
    void fazer_linhas_prontas() {
        while (feitas < saida.altura()) {
            // One past the last source row this output row needs; without vertical filtering,
            // output row 7 needs only source row 7, so `fim` is 8.
            const int fim =
                vertical ? pesos_v.inicio[feitas] + pesos_v.quantos[feitas] : feitas + 1;
            if (fim > recebidas) return;
            std::uint8_t* destino = saida.linha(feitas);
            const std::size_t passo = saida.passo();
            if (!vertical) {
                std::memcpy(destino, anel.linha(feitas % anel.altura()), passo);
            } else {
                const std::int32_t* k =
                    &pesos_v.k[static_cast<std::size_t>(feitas) * pesos_v.largura_max];
                std::fill(acumulado.begin(), acumulado.end(), 1 << (BITS_PRECISAO - 1));
                for (int i = 0; i < pesos_v.quantos[feitas]; ++i) {
                    const std::uint8_t* entrada =
                        anel.linha((pesos_v.inicio[feitas] + i) % anel.altura());
                    const std::int32_t peso = k[i];
                    for (std::size_t j = 0; j < passo; ++j) acumulado[j] += entrada[j] * peso;
                }
                for (std::size_t j = 0; j < passo; ++j) destino[j] = saturar(acumulado[j]);
            }
            ++feitas;
        }
    }
};

ReducaoEmLinhas::ReducaoEmLinhas(int largura_origem, int altura_origem, Canais canais, int largura,
                                 int altura, Filtro filtro) {
    if (largura <= 0 || altura <= 0) throw ErroContrato("reamostragem para um tamanho vazio");
    if (largura_origem <= 0 || altura_origem <= 0)
        throw ErroContrato("reamostragem de uma imagem vazia");
    const DescricaoFiltro descricao = descrever(filtro);
    auto e = std::make_unique<Estado>();
    e->largura_origem = largura_origem;
    e->altura_origem = altura_origem;
    e->canais = canais;
    // An axis that keeps its size gets no weights: its samples are copied as they are.
    e->horizontal = largura != largura_origem;
    e->vertical = altura != altura_origem;
    if (e->horizontal)
        e->pesos_h = calcular_pesos(largura_origem, 0.0, largura_origem, largura, descricao);
    int linhas_anel = 1;
    if (e->vertical) {
        e->pesos_v = calcular_pesos(altura_origem, 0.0, altura_origem, altura, descricao);
        // The ring must hold a whole vertical window. A window has at most largura_max rows and is
        // used as soon as its last row arrives, so none of its rows has been overwritten by then.
        linhas_anel = e->pesos_v.largura_max + 1;
    }
    e->saida = Imagem(largura, altura, canais);
    e->anel = Imagem(largura, linhas_anel, canais);
    e->linha_origem = Imagem(largura_origem, 1, canais);
    e->filtrada = Imagem(largura, 1, canais);
    e->acumulado.resize(e->saida.passo());
    estado_ = std::move(e);
}

// Defaulted here, where Estado is a complete type, as destroying it requires.
ReducaoEmLinhas::~ReducaoEmLinhas() = default;
ReducaoEmLinhas::ReducaoEmLinhas(ReducaoEmLinhas&&) noexcept = default;
ReducaoEmLinhas& ReducaoEmLinhas::operator=(ReducaoEmLinhas&&) noexcept = default;

// `linha` must hold largura_origem pixels in the layout given to the constructor. It is copied
// before the call returns, so the caller may reuse its buffer for the next row.
void ReducaoEmLinhas::receber(const std::uint8_t* linha) {
    Estado& e = *estado_;
    if (e.recebidas >= e.altura_origem) throw ErroContrato("mais linhas do que a origem tem");
    // Once the ring is full this replaces its oldest row, which no output row still to be made
    // reads.
    std::uint8_t* destino = e.anel.linha(e.recebidas % e.anel.altura());
    if (e.horizontal) {
        std::memcpy(e.linha_origem.dados(), linha, e.linha_origem.passo());
        horizontal(e.linha_origem, 0, e.filtrada, e.pesos_h);
        std::memcpy(destino, e.filtrada.dados(), e.filtrada.passo());
    } else {
        std::memcpy(destino, linha, e.anel.passo());
    }
    // Counted before rows are made, because fazer_linhas_prontas compares its windows with this
    // number.
    ++e.recebidas;
    e.fazer_linhas_prontas();
}

// Moves the image out, which leaves `saida` with height 0; a second call then fails the check
// against `feitas` and throws.
Imagem ReducaoEmLinhas::concluir() {
    Estado& e = *estado_;
    if (e.recebidas != e.altura_origem || e.feitas != e.saida.altura())
        throw ErroContrato("redução concluída antes da última linha");
    return std::move(e.saida);
}

Imagem reamostrar(const Imagem& origem, int largura, int altura, Filtro filtro,
                  std::optional<Retangulo> caixa) {
    if (largura <= 0 || altura <= 0) throw ErroContrato("reamostragem para um tamanho vazio");
    if (origem.vazia()) throw ErroContrato("reamostragem de uma imagem vazia");
    const Retangulo box = caixa.value_or(Retangulo{0.0, 0.0, static_cast<double>(origem.largura()),
                                                   static_cast<double>(origem.altura())});
    // Written as a negated list of conditions so that a NaN side, for which every comparison is
    // false, is refused too. Fractional sides are allowed.
    if (!(box.x0 >= 0.0 && box.y0 >= 0.0 && box.x1 <= origem.largura() &&
          box.y1 <= origem.altura() && box.x1 > box.x0 && box.y1 > box.y0)) {
        throw ErroContrato("caixa de origem vazia ou fora da imagem");
    }
    const DescricaoFiltro descricao = descrever(filtro);

    // Equal sizes are not enough to skip a pass: a box that leaves out part of the image changes
    // which samples each output pixel covers.
    const bool precisa_horizontal =
        largura != origem.largura() || box.x0 != 0.0 || box.x1 != origem.largura();
    const bool precisa_vertical =
        altura != origem.altura() || box.y0 != 0.0 || box.y1 != origem.altura();
    if (!precisa_horizontal && !precisa_vertical) return origem.clonar();

    const Pesos verticais = calcular_pesos(origem.altura(), box.y0, box.y1, altura, descricao);
    // Only the source rows that the vertical pass reads go through the horizontal one.
    const int primeira_linha = verticais.inicio.front();
    // Windows advance with the output rows, so the start of the first and the end of the last
    // bound the source rows needed.
    const int ultima_linha = verticais.inicio.back() + verticais.quantos.back();

    if (!precisa_horizontal) {
        Imagem saida(largura, altura, origem.canais());
        passar_vertical(origem, 0, saida, verticais);
        return saida;
    }
    const Pesos horizontais = calcular_pesos(origem.largura(), box.x0, box.x1, largura, descricao);
    if (!precisa_vertical) {
        Imagem saida(largura, altura, origem.canais());
        horizontal(origem, 0, saida, horizontais);
        return saida;
    }
    // Holds only source rows primeira_linha to ultima_linha - 1. Both passes must get the same
    // primeira_linha, or the vertical weights would fall on the wrong rows.
    Imagem intermediaria(largura, ultima_linha - primeira_linha, origem.canais());
    horizontal(origem, primeira_linha, intermediaria, horizontais);
    Imagem saida(largura, altura, origem.canais());
    passar_vertical(intermediaria, primeira_linha, saida, verticais);
    return saida;
}

}  // namespace orvela
