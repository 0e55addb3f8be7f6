#pragma once
// The one reading of a JSON number as a whole number.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace orvanta::platform {

// The 64-bit signed integer a JSON number stands for exactly: integers as
// they are, floating-point numbers without fraction inside [-2^63, 2^63).
// Absent for everything else.
[[nodiscard]] std::optional<std::int64_t> exactInt64(const nlohmann::json& value);

}  // namespace orvanta::platform
