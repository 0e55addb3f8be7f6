#include "OrvantaMCPService/CompanionDecoder.h"

#include <cmath>
#include <limits>

namespace orvanta::companion {

std::string jsonKindName(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a Boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::binary: return "binary data";
    case nlohmann::json::value_t::discarded: break;
    }
    return "an unreadable value";
}

std::optional<std::int64_t> exactInt64(const nlohmann::json& json) {
    if (json.is_number_unsigned()) {
        // 9223372036854775808 and above parse as unsigned and do not fit.
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (json.is_number_integer()) {
        return json.get<std::int64_t>();
    }
    if (json.is_number_float()) {
        const double value = json.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63, exact in a double
        if (!std::isfinite(value) || std::trunc(value) != value || value < -limit || value >= limit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

}  // namespace orvanta::companion
