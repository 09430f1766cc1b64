#pragma once
// Pieces of the configuration, seen by its tests.
#include "orvela/projeto/config.hpp"

namespace orvela {

// Today's local date as dd.mm.yyyy.
std::string data_de_hoje();

}  // namespace orvela
