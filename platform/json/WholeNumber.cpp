#include "platform/json/WholeNumber.h"

#include <cmath>
#include <limits>

namespace orvanta::platform {

std::optional<std::int64_t> exactInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        // 9223372036854775808 and above parse as unsigned and do not fit.
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63, exact in a double
        if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

}  // namespace orvanta::platform
