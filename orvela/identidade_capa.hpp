#pragma once
// Cover identity: title, studio, site and logo drawn into a cover, and the
// non-blocking cover warnings.
#include <string>

namespace orvela {

// A non-blocking problem found while composing a cover.
struct CoverWarning {
    std::string code;
    std::string message;
    bool operator==(const CoverWarning&) const = default;
};

}  // namespace orvela
