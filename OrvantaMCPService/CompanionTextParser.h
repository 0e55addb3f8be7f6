#pragma once
// Parses companion wire text into a JSON tree without losing what a number
// literal says about whole numbers. A double cannot tell: 12345678901234567.5
// and -9223372036854775809 both parse to whole doubles. So every literal that
// denotes an integer exactly and fits 64 signed bits ("42.0", "4.2e1") is
// stored as an integer, and any float left in the tree is known not to be one.

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "OrvantaMCPService/CodingError.h"
#include "platform/Expected.h"

namespace orvanta::companion {

// The integer a valid JSON number literal denotes, when it denotes one
// exactly and it fits 64 signed bits: "4.2e1" is 42 and "-0.0" is 0, while
// "1.5", "1e-1" and "9223372036854775808" are not.
[[nodiscard]] std::optional<std::int64_t> exactIntegerLiteral(std::string_view literal);

// Malformed text, and numbers too large for a double, are dataCorrupted.
[[nodiscard]] Expected<nlohmann::json, CodingError> parseWireText(std::string_view text);

}  // namespace orvanta::companion
