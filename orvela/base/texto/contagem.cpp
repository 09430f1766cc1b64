#include "orvela/base/texto/contagem.hpp"

namespace orvela {

std::string contagem(long long quantidade, std::string_view singular, std::string_view plural) {
    // Portuguese takes the singular for one alone; zero is plural ("0 fotos")
    return std::to_string(quantidade) + " " + std::string(quantidade == 1 ? singular : plural);
}

}  // namespace orvela
