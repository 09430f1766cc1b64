/*
 * Pure page geometry for a contact sheet; nothing is drawn here and no state is kept between
 * calls. The area left by margins, header and footer goes to the grid search, whose result is then
 * tightened around the photographs' displayed height. That last step returns a grid and an area
 * that belong together: cell rectangles must be computed from both, or the block loses its
 * vertical centring.
 */
#include "orvela/paginas/folha_contato.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

// A photograph room this small, in either direction, shows nothing useful.
constexpr double FOTO_MINIMA = 8.0;
// The grid keeps this far from the footer rule.
constexpr double FOLGA_RODAPE = 14.0;

bool finito_nao_negativo(double v) { return std::isfinite(v) && v >= 0.0; }

// Height of a photograph of width/height `proporcao` displayed whole in a room.
double altura_exibida(double largura, double altura, double proporcao) {
    // Width limits a wide photograph, height a tall one: in a 300 × 300 room a proportion of 1.5
    // gives min(200, 300) = 200.
    return std::min(largura / proporcao, altura);
}

void exigir_proporcao(double proporcao) {
    // The finiteness test is needed because NaN would pass the comparison with zero.
    if (!std::isfinite(proporcao) || proporcao <= 0.0)
        throw ErroContrato("a proporção da foto deve ser um número positivo");
}

}  // namespace

Grade::Grade(int colunas, int linhas, double largura_celula, double altura_celula,
             double altura_legenda)
    : colunas_(colunas),
      linhas_(linhas),
      largura_celula_(largura_celula),
      altura_celula_(altura_celula),
      altura_legenda_(altura_legenda) {
    // celula divides by the column count, so zero must not get past construction.
    if (colunas_ < 1 || linhas_ < 1)
        throw Erro(CodigoErro::valor_invalido,
                   "Grade inválida: são precisas ao menos uma coluna e uma linha.");
    if (!finito_nao_negativo(largura_celula_) || !finito_nao_negativo(altura_celula_) ||
        !finito_nao_negativo(altura_legenda_))
        throw Erro(CodigoErro::valor_invalido,
                   "Grade inválida: as medidas devem ser finitas e não negativas.");
}

AreaGrade area_util(TamanhoPagina pagina) {
    // Nothing is clamped: a page smaller than its margins yields negative sizes, which
    // melhor_grade raises to zero in its fallback.
    return {MARGEM_LATERAL, Y_CONTEUDO, pagina.largura - 2.0 * MARGEM_LATERAL,
            pagina.altura - Y_CONTEUDO - ALTURA_RODAPE - FOLGA_RODAPE};
}

Grade melhor_grade(int por_pagina, double largura, double altura, double proporcao,
                   double altura_legenda) {
    if (por_pagina < 1)
        throw Erro(CodigoErro::valor_invalido, "A folha precisa de ao menos uma foto por página.");
    exigir_proporcao(proporcao);
    std::optional<Grade> melhor;
    double melhor_area = -1.0;
    for (int c = 1; c <= por_pagina; ++c) {
        // Rows rounded up so that every photograph has a cell: 6 photographs in 4 columns need (6
        // + 3) / 4 = 2 rows, leaving two cells empty.
        const int l = (por_pagina + c - 1) / c;
        const double largura_celula = (largura - VAO_X * (c - 1)) / c;
        const double altura_celula = (altura - VAO_Y * (l - 1)) / l;
        const double largura_foto = largura_celula - 2.0 * RESPIRO_CARTAO;
        const double altura_foto = altura_celula - RESPIRO_CARTAO - altura_legenda;
        if (largura_foto <= FOTO_MINIMA || altura_foto <= FOTO_MINIMA) continue;
        const double e = altura_exibida(largura_foto, altura_foto, proporcao);
        // The displayed width is e × proporcao, hence this product for the area.
        const double area = e * e * proporcao;
        if (area > melhor_area) {  // strictly larger: on a tie the fewer columns stay
            melhor_area = area;
            melhor.emplace(c, l, largura_celula, altura_celula, altura_legenda);
        }
    }
    // The size is clamped because Grade rejects negative measures.
    if (!melhor) return Grade(1, 1, std::max(0.0, largura), std::max(0.0, altura), altura_legenda);
    return *melhor;
}

std::pair<Grade, AreaGrade> ajustar_ao_conteudo(const Grade& grade, const AreaGrade& area,
                                                double proporcao) {
    exigir_proporcao(proporcao);
    // The fallback cell may be lower than its own breathing space and caption, making the room
    // negative; zero keeps the new height valid.
    const double e =
        std::max(0.0, altura_exibida(grade.largura_foto(), grade.altura_foto(), proporcao));
    const double altura_celula = e + RESPIRO_CARTAO + grade.altura_legenda();
    const double bloco = grade.linhas() * altura_celula + (grade.linhas() - 1) * VAO_Y;
    AreaGrade movida = area;
    // Half the spare height goes above the block: 500 available and 400 used moves it down 50. A
    // block taller than the area stays at the top. Only y changes; the area keeps its original
    // height.
    movida.y += std::max(0.0, (area.altura - bloco) / 2.0);
    return {Grade(grade.colunas(), grade.linhas(), grade.largura_celula(), altura_celula,
                  grade.altura_legenda()),
            movida};
}

Retangulo celula(const Grade& grade, int indice, const AreaGrade& area, int total_na_pagina) {
    const int colunas = grade.colunas();
    const int coluna = indice % colunas;
    const int linha = indice / colunas;
    // Full rows clamp to the column count and get no shift. With 7 cards in 3 columns, index 6 is
    // alone in row 2, so the shift is (3 − 1) / 2 = one step and the card lands in the middle
    // column.
    const int na_linha = std::clamp(total_na_pagina - linha * colunas, 1, colunas);
    const double passo_x = grade.largura_celula() + VAO_X;
    const double deslocamento = (colunas - na_linha) * passo_x / 2.0;
    const double x = area.x + deslocamento + coluna * passo_x;
    const double y = area.y + linha * (grade.altura_celula() + VAO_Y);
    return {x, y, x + grade.largura_celula(), y + grade.altura_celula()};
}

std::string numero_de_pagina(int numero, int total) {
    char texto[48];
    // Two digits are a minimum width, not a limit, and the buffer has room for any two int values.
    std::snprintf(texto, sizeof texto, "%02d / %02d", numero, total);
    return texto;
}

}  // namespace orvela
