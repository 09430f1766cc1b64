#pragma once
// Counts as people read them.
#include <string>
#include <string_view>

namespace orvela {

// "1 foto", "2 fotos", "0 fotos": the count with the word in the number it takes.
std::string contagem(long long quantidade, std::string_view singular, std::string_view plural);

}  // namespace orvela
