#pragma once
// Case-blind comparison for protocol names (header names, methods, tokens):
// ASCII letters only, whatever the locale.

#include <string>
#include <string_view>

namespace orvanta::platform {

[[nodiscard]] constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (asciiLower(a[index]) != asciiLower(b[index])) {
            return false;
        }
    }
    return true;
}

[[nodiscard]] inline std::string asciiUpperCased(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

}  // namespace orvanta::platform
