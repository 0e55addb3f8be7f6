#pragma once
// Enumerations whose wire form is a fixed text. Each enumeration specialises
// RawValueTable next to its declaration; the operations below read that table,
// so a case and its text can never drift apart.

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvanta {

template <class E>
struct RawValueTable;  // static constexpr std::array<std::pair<E, std::string_view>, N> entries

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires { RawValueTable<E>::entries; };

// The raw text of a case.
template <RawValueEnum E>
[[nodiscard]] constexpr std::string_view rawValue(E value) {
    for (const auto& [candidate, text] : RawValueTable<E>::entries) {
        if (candidate == value) {
            return text;
        }
    }
    return {};
}

// The case whose raw text equals `text` exactly (case-sensitive, no trimming).
template <RawValueEnum E>
[[nodiscard]] constexpr std::optional<E> caseFromRawValue(std::string_view text) {
    for (const auto& [candidate, raw] : RawValueTable<E>::entries) {
        if (raw == text) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <RawValueEnum E>
[[nodiscard]] const std::vector<E>& allCases() {
    static const std::vector<E> cases = [] {
        std::vector<E> result;
        for (const auto& entry : RawValueTable<E>::entries) {
            result.push_back(entry.first);
        }
        return result;
    }();
    return cases;
}

}  // namespace orvanta
