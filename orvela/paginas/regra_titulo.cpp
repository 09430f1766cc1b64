/*
 * Fits a title into one or two lines at the first size that works, or refuses a cover text with an
 * error saying how many characters would fit. Widths and heights come from the caller's callbacks,
 * so no font is known here. The refusal path runs the same fitting test on shorter and shorter or
 * longer prefixes of the text to find that number.
 */
#include "orvela/paginas/regra_titulo.hpp"

#include <algorithm>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/contagem.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {

// Tries a break at each space and keeps the one whose wider line is narrowest. At one unit per
// character, "ANA E LUIS" gives 6 for "ANA" over "E LUIS" and 5 for "ANA E" over "LUIS", so the
// second wins. A title without an inner space gives nullopt.
std::optional<std::pair<std::string, std::string>> duas_linhas_equilibradas(
    std::string_view titulo, const std::function<double(std::string_view)>& medir) {
    std::optional<std::pair<std::string, std::string>> melhor;
    double melhor_largura = 0.0;
    for (std::size_t i = 0; i < titulo.size(); ++i) {
        if (titulo[i] != ' ') continue;
        const std::string_view a = aparar(titulo.substr(0, i));
        const std::string_view b = aparar(titulo.substr(i + 1));
        if (a.empty() || b.empty()) continue;
        const double largura = std::max(medir(a), medir(b));
        // On a tie the earlier break stays, which also skips the repeated pair that a double space
        // produces.
        if (melhor && largura >= melhor_largura) continue;
        melhor = std::pair{std::string(a), std::string(b)};
        melhor_largura = largura;
    }
    return melhor;
}

// Sizes are tried in the order given, so two lines at an earlier size win over one line at a later
// one. With sizes 40 and 20, width 100 and half the size per character, "ANA E LUIS" needs 200 on
// one line at 40, but "ANA E" needs just 100, so it is set on two lines at 40.
std::optional<TituloComposto> compor_titulo(std::string_view titulo, const RegraTitulo& regra) {
    titulo = aparar(titulo);
    // An empty title is a valid result without lines; nullopt is kept for a title that does not
    // fit.
    if (titulo.empty()) return TituloComposto{};
    const auto cabe_altura = [&](int linhas, double tamanho) {
        return !regra.cabe_altura || regra.cabe_altura(linhas, tamanho);
    };
    for (const double tamanho : regra.tamanhos) {
        const auto medir = [&](std::string_view linha) { return regra.medir(linha, tamanho); };
        if (medir(titulo) <= regra.largura && cabe_altura(1, tamanho))
            return TituloComposto{{std::string(titulo)}, tamanho};
        if (!cabe_altura(2, tamanho)) continue;
        if (const auto duas = duas_linhas_equilibradas(titulo, medir))
            if (std::max(medir(duas->first), medir(duas->second)) <= regra.largura)
                return TituloComposto{{duas->first, duas->second}, tamanho};
    }
    return std::nullopt;
}

std::size_t caracteres_que_cabem(std::string_view titulo,
                                 const std::function<bool(std::string_view)>& cabe) {
    const std::vector<std::string_view> caracteres = caracteres_utf8(titulo);
    // The prefixes that fit are (all but) the short ones: the largest is searched by halves.
    std::size_t cabem = 0, nao_cabem = caracteres.size() + 1;
    // Cuts by characters, not bytes: the first two characters of "SÃO" take three bytes in UTF-8.
    // The pointer arithmetic needs the character views to point into titulo itself.
    const auto prefixo = [&](std::size_t n) {
        if (n == 0) return std::string_view();
        const std::string_view ultimo = caracteres[n - 1];
        return titulo.substr(
            0, static_cast<std::size_t>(ultimo.data() + ultimo.size() - titulo.data()));
    };
    if (!cabe(prefixo(1))) return 0;
    cabem = 1;
    // cabem is known to fit; nao_cabem failed or is the untested count one past the end. With 10
    // characters of which 6 fit, the probes are 6, 8 and 7, and the result is 6.
    while (nao_cabem - cabem > 1) {
        const std::size_t meio = cabem + (nao_cabem - cabem) / 2;
        (cabe(prefixo(meio)) ? cabem : nao_cabem) = meio;
    }
    return cabem;
}

void recusar_texto_da_capa(CampoDaCapa campo, std::string_view texto,
                           const std::function<bool(std::string_view)>& cabe) {
    const auto [nome, abreviar] = [campo]() -> std::pair<std::string, std::string> {
        switch (campo) {
            case CampoDaCapa::titulo: return {"O título da capa", "o título"};
            case CampoDaCapa::estudio: return {"O nome do estúdio", "o estúdio"};
            case CampoDaCapa::site: return {"O site", "o site"};
        }
        return {"O texto da capa", "o texto"};
    }();
    const std::string_view aparado_ = aparar(texto);
    // Counted on the trimmed text, as the limit is, so the two numbers in the message can be
    // compared.
    const std::size_t tem = caracteres_utf8(aparado_).size();
    const std::size_t cabem = caracteres_que_cabem(aparado_, cabe);
    if (cabem == 0)
        throw Erro(CodigoErro::texto_nao_cabe,
                   nome + " não cabe: esta capa não comporta nenhum caractere dele.");
    throw Erro(CodigoErro::texto_nao_cabe,
               nome + " não cabe: tem " +
                   contagem(static_cast<long long>(tem), "caractere", "caracteres") +
                   ", e esta capa comporta até " + std::to_string(cabem) + ". Abrevie " + abreviar +
                   " antes de exportar.");
}

void recusar_titulo(std::string_view titulo, const std::function<bool(std::string_view)>& cabe) {
    recusar_texto_da_capa(CampoDaCapa::titulo, titulo, cabe);
}

TituloComposto exigir_titulo(std::string_view titulo, const RegraTitulo& regra) {
    if (auto composto = compor_titulo(titulo, regra)) return *composto;
    // Each probe repeats the whole composition, all sizes and both line counts, so the reported
    // limit matches what would be accepted. This call ends in a throw, so the function does not
    // run off its end without a value.
    recusar_titulo(titulo, [&](std::string_view t) { return compor_titulo(t, regra).has_value(); });
}

}  // namespace orvela
