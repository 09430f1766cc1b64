#pragma once
// The one rule every cover follows for its title: one line at the largest size,
// else two balanced lines at that size, else the same one size smaller, down to
// the style's floor. A title that fits in no way is refused before any photograph
// is touched, with the number of characters the cover holds.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

// Baseline to baseline of a title on two lines, as a share of its size.
inline constexpr double PASSO_LINHAS_TITULO = 1.2;

// How one cover style sets its title.
struct RegraTitulo {
    std::vector<double> tamanhos;  // largest first; the last one is the floor
    double largura = 0.0;          // the widest a line may be
    // Width of one line at a size, in the same unit as `largura`.
    std::function<double(std::string_view linha, double tamanho)> medir;
    // Whether `linhas` lines at a size fit the style's height (always true when absent).
    std::function<bool(int linhas, double tamanho)> cabe_altura;
};

struct TituloComposto {
    std::vector<std::string> linhas;  // one or two, trimmed
    double tamanho = 0.0;
    bool operator==(const TituloComposto&) const = default;
};

// The title set by the rule; nothing when it fits at no size. An empty (or blank)
// title gives no lines.
std::optional<TituloComposto> compor_titulo(std::string_view titulo, const RegraTitulo& regra);

// The two lines of least width for the longer one, cut at a space; nothing for a
// single word.
std::optional<std::pair<std::string, std::string>> duas_linhas_equilibradas(
    std::string_view titulo, const std::function<double(std::string_view)>& medir);

// The most characters of this very title (its longest beginning, cut at a
// character) for which `cabe` holds; 0 when not even one character fits.
std::size_t caracteres_que_cabem(std::string_view titulo,
                                 const std::function<bool(std::string_view)>& cabe);

// The cover texts a photographer types.
enum class CampoDaCapa { titulo, estudio, site };

// An Erro texto_nao_cabe naming the field, the text's length and how many of its
// characters the cover holds (`cabe` says whether a beginning of it fits).
[[noreturn]] void recusar_texto_da_capa(CampoDaCapa campo, std::string_view texto,
                                        const std::function<bool(std::string_view)>& cabe);
// recusar_texto_da_capa for the title.
[[noreturn]] void recusar_titulo(std::string_view titulo,
                                 const std::function<bool(std::string_view)>& cabe);

// compor_titulo, or the refusal above.
TituloComposto exigir_titulo(std::string_view titulo, const RegraTitulo& regra);

}  // namespace orvela
