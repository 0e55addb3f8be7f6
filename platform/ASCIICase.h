#pragma once
// Letter case of ASCII text, whatever the locale: for protocol tokens and
// hexadecimal digests, never for text people write.

#include <algorithm>
#include <string_view>

namespace orvanta::platform {

[[nodiscard]] constexpr char lowerASCII(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerASCII(x) == lowerASCII(y); });
}

}  // namespace orvanta::platform
