#include "orvela/plano/geometria_interno.hpp"

namespace orvela {

namespace {

// A cell narrower or shorter than this (points) is no room for a photograph.
constexpr double MENOR_LADO = 1e-6;

// Every block of a slicing layout is w = a·h + b (w its width, h its height): a
// photograph's cell is r·(h − caption), a row adds its children's widths and
// gutters, a column adds heights, which are affine in the common width.
struct Medida {
    double a = 0.0;
    double b = 0.0;
};

struct Encaixe {
    const std::vector<double>& proporcoes;
    double medianiz;
    double legenda;
    std::vector<Slot> lugares;

    Medida medir(const Arvore& no) const {
        if (no.tipo == Arvore::Tipo::folha) {
            const double r = proporcoes.at(no.slot);
            return {r, -r * legenda};
        }
        const double vaos = medianiz * static_cast<double>(no.filhos.size() - 1);
        if (no.tipo == Arvore::Tipo::lado_a_lado) {
            Medida m{0.0, vaos};
            for (const Arvore& filho : no.filhos) {
                const Medida f = medir(filho);
                m.a += f.a;
                m.b += f.b;
            }
            return m;
        }
        // h = Σ (w − b_i) / a_i + gutters, solved for w.
        double inverso = 0.0, deslocamento = 0.0;
        for (const Arvore& filho : no.filhos) {
            const Medida f = medir(filho);
            inverso += 1.0 / f.a;
            deslocamento += f.b / f.a;
        }
        const double a = 1.0 / inverso;
        return {a, a * (deslocamento - vaos)};
    }

    // Lays the block of `no` at (x, y), w wide and h high; false when a cell has
    // no room for its photograph.
    bool dispor(const Arvore& no, double x, double y, double w, double h) {
        if (no.tipo == Arvore::Tipo::folha) {
            const double foto = h - legenda;
            if (!(w > MENOR_LADO) || !(foto > MENOR_LADO)) return false;
            Slot& s = lugares.at(no.slot);
            s.rect = Rect(x, y, w, foto);
            if (legenda > 0.0) s.caption = Rect(x, y + foto, w, legenda);
            return true;
        }
        for (const Arvore& filho : no.filhos) {
            const Medida m = medir(filho);
            if (no.tipo == Arvore::Tipo::lado_a_lado) {
                const double largura = m.a * h + m.b;
                if (!(largura > MENOR_LADO) || !dispor(filho, x, y, largura, h)) return false;
                x += largura + medianiz;
            } else {
                const double altura = (w - m.b) / m.a;
                if (!(altura > MENOR_LADO) || !dispor(filho, x, y, w, altura)) return false;
                y += altura + medianiz;
            }
        }
        return true;
    }
};

std::size_t folhas(const Arvore& no) {
    if (no.tipo == Arvore::Tipo::folha) return 1;
    std::size_t n = 0;
    for (const Arvore& filho : no.filhos) n += folhas(filho);
    return n;
}

}  // namespace

std::optional<std::vector<Slot>> encaixar_arvore(const Arvore& arvore,
                                                 const std::vector<double>& proporcoes,
                                                 const Rect& caixa, double medianiz,
                                                 double legenda) {
    Encaixe e{proporcoes, medianiz, legenda, std::vector<Slot>(folhas(arvore))};
    const Medida m = e.medir(arvore);
    // As tall as the box allows, unless that makes the block wider than the box.
    const double altura = std::min(caixa.height(), (caixa.width() - m.b) / m.a);
    const double largura = m.a * altura + m.b;
    if (!(altura > MENOR_LADO) || !(largura > MENOR_LADO)) return std::nullopt;
    const double x = caixa.x() + (caixa.width() - largura) / 2.0;
    const double y = caixa.y() + (caixa.height() - altura) / 2.0;
    if (!e.dispor(arvore, x, y, largura, altura)) return std::nullopt;
    return std::move(e.lugares);
}

}  // namespace orvela
