#pragma once
// The contact-sheet grid: every page a regular grid of photograph cards under a
// header and over a footer. The grid is chosen once per document so that each
// photograph is as large as the session's typical proportion allows; the rows are
// then shrunk to the photographs' real height and the block centred vertically,
// and an incomplete last row is centred horizontally. The header, footer and
// cards themselves are drawn by Documento::moldura and Documento::cartao.
//
// All sizes are PDF points, origin at the page's top-left corner, y downward.
#include <string>
#include <utility>

#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela {

// A rectangle of a page given by its corner and size.
struct AreaGrade {
    double x = 0.0;
    double y = 0.0;
    double largura = 0.0;
    double altura = 0.0;
    bool operator==(const AreaGrade&) const = default;
};

// The grid of one contact sheet. Immutable; built checked (at least one column and
// one row, finite sizes that are not negative) or Erro valor_invalido "Grade inválida: …".
class Grade {
public:
    Grade(int colunas, int linhas, double largura_celula, double altura_celula,
          double altura_legenda = ALTURA_LEGENDA);

    int colunas() const { return colunas_; }
    int linhas() const { return linhas_; }
    double largura_celula() const { return largura_celula_; }
    double altura_celula() const { return altura_celula_; }
    // The caption band under the photograph.
    double altura_legenda() const { return altura_legenda_; }
    // The photograph's room inside a cell: breathing space left, right and above,
    // the caption band below.
    double largura_foto() const { return largura_celula_ - 2.0 * RESPIRO_CARTAO; }
    double altura_foto() const { return altura_celula_ - RESPIRO_CARTAO - altura_legenda_; }

    bool operator==(const Grade&) const = default;

private:
    int colunas_;
    int linhas_;
    double largura_celula_;
    double altura_celula_;
    double altura_legenda_;
};

// The grid's area of a page of that size: inside the side margins, below the header
// rule and clear of the footer.
AreaGrade area_util(TamanhoPagina pagina);

// The grid of `por_pagina` cells in largura × altura whose photographs of typical
// width/height `proporcao` are displayed largest; on equal areas the fewer columns
// win. Grids whose photograph room is 8 pt or less either way are never chosen;
// when every grid is, one cell of the whole size. Erro valor_invalido for `por_pagina`
// below 1 or a proportion that is not a positive finite number.
Grade melhor_grade(int por_pagina, double largura, double altura, double proporcao,
                   double altura_legenda = ALTURA_LEGENDA);

// The grid with its rows shrunk to the photographs' displayed height, and the area
// moved down so that the shrunk block sits in its vertical middle.
std::pair<Grade, AreaGrade> ajustar_ao_conteudo(const Grade& grade, const AreaGrade& area,
                                                double proporcao);

// The cell of the card at `indice` (from 0) on a page holding `total_na_pagina`
// cards; an incomplete row is centred.
Retangulo celula(const Grade& grade, int indice, const AreaGrade& area, int total_na_pagina);

// "{numero:02d} / {total:02d}": 03 / 12, 105 / 120.
std::string numero_de_pagina(int numero, int total);

}  // namespace orvela
