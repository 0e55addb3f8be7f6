#pragma once
// The one reading of a JSON number as a whole number.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/json/JSONReader.h"

namespace orvanta::platform {

// The 64-bit signed integer a JSON number stands for exactly: integers as
// they are, floating-point numbers without fraction inside [-2^63, 2^63).
// Absent for everything else.
[[nodiscard]] std::optional<std::int64_t> exactInt64(const nlohmann::json& value);

// The same for a valid JSON number literal, judged on the literal rather
// than on the double it rounds to: "4.2e1" is 42 and "-0.0" is 0, while
// "1.5", "12345678901234567.5" and "9223372036854775808" are not whole
// numbers that fit 64 signed bits.
[[nodiscard]] std::optional<std::int64_t> exactIntegerLiteral(std::string_view literal);
[[nodiscard]] std::optional<std::int64_t> exactIntegerLiteral(const NumberLiteral& number);

}  // namespace orvanta::platform
