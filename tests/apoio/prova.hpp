#pragma once
// A client at work on a returned proof: ticking "favorita" boxes as a PDF reader
// does, so that tests can read the choice back.
#include <filesystem>
#include <string>
#include <vector>

namespace orvela::teste {

// Ticks the boxes of the fields named in `nomes` (every other box stays as it
// was) and saves the file in place as an incremental update, the way readers
// save a filled form: each field's value and its widget's state become the
// ticked state. Returns how many boxes were ticked.
int marcar_favoritas(const std::filesystem::path& pdf, const std::vector<std::string>& nomes);

}  // namespace orvela::teste
