#pragma once
// SHA-256 digests as the manifest publishes them.

#include <string>
#include <string_view>

namespace orvanta {

// 64 lower-case hexadecimal digits, most significant first, no separator.
[[nodiscard]] std::string sha256HexText(std::string_view bytes);

}  // namespace orvanta
