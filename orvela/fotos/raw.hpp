#pragma once
// Camera RAW files: recognised by extension, read through the finished JPEG that
// the camera embedded in the TIFF container. Sensor data is never developed.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvela::raw {

// The RAW extensions, lower-cased with their dot.
extern const std::set<std::string> EXTENSOES;

// True when the text after the last dot of the path, lower-cased, is a RAW extension.
bool e_raw(const std::string& caminho);

// The largest usable embedded JPEG (an independent copy) and the EXIF orientation
// (1..8, 1 when nothing better was found).
std::pair<std::optional<std::vector<std::uint8_t>>, int> extrair_previa(const std::string& caminho);

}  // namespace orvela::raw
