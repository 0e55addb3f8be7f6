#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"

#include <cmath>

#include "OrvantaMCPHost/Tools/TextTrimming.h"

namespace orvanta {
namespace {

// The value under `name`, or nothing when the key is missing or holds null.
// Anything but an object holds no arguments at all.
const nlohmann::json* argumentValue(std::string_view name, const nlohmann::json& arguments) {
    if (!arguments.is_object()) {
        return nullptr;
    }
    auto found = arguments.find(name);
    if (found == arguments.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

ToolArgumentError failure(std::string_view name, std::string_view predicate) {
    return ToolArgumentError{std::string(name) + std::string(predicate)};
}

}  // namespace

ArgumentResult<std::optional<std::string>> stringArgument(std::string_view name, const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return unexpected(failure(name, " must be a string."));
    }
    std::string trimmed = trimmingWhiteSpace(value->get_ref<const std::string&>());
    if (trimmed.empty()) {
        return std::optional<std::string>{};
    }
    return std::optional<std::string>{std::move(trimmed)};
}

std::optional<std::int64_t> wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(INT64_MAX)) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(number);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        // 2^63 is exact as a double; every double below it in range converts exactly.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

ArgumentResult<std::optional<std::int64_t>> positiveIntegerArgument(std::string_view name,
                                                                    const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return std::optional<std::int64_t>{};
    }
    std::optional<std::int64_t> number = wholeNumber(*value);
    if (!number || *number < 1) {
        return unexpected(failure(name, " must be a whole number of 1 or more."));
    }
    return number;
}

ArgumentResult<std::string> requiredStringArgument(std::string_view name, const nlohmann::json& arguments) {
    auto text = stringArgument(name, arguments);
    if (!text) {
        return unexpected(std::move(text).error());
    }
    if (!text->has_value()) {
        return unexpected(failure(name, " is required."));
    }
    return std::move(**text);
}

ArgumentResult<bool> boolArgument(std::string_view name, const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_boolean()) {
        return unexpected(failure(name, " must be true or false."));
    }
    return value->get<bool>();
}

}  // namespace orvanta
