#pragma once
// The application's own name, shown in the command line's usage and errors, as
// the application name and in the window title.
#include <string_view>

namespace orvela {

inline constexpr std::string_view PRODUCT_NAME = "Orvela - Fotolivro";

}  // namespace orvela
