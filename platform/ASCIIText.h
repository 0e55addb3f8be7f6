#pragma once
// Letter case and blanks of ASCII text, whatever the locale: for protocol
// tokens, header values and hexadecimal digests, never for text people write.

#include <algorithm>
#include <string>
#include <string_view>

namespace orvanta::platform {

[[nodiscard]] constexpr char lowerASCII(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr char upperASCII(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] constexpr bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerASCII(x) == lowerASCII(y); });
}

[[nodiscard]] inline std::string upperASCIICased(std::string text) {
    std::ranges::transform(text, text.begin(), upperASCII);
    return text;
}

// `text` without the `blanks` at either end.
[[nodiscard]] constexpr std::string_view trimmingBlanks(std::string_view text, std::string_view blanks = " \t") noexcept {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace orvanta::platform
