#pragma once
// Record values as reports write them: enumerations as their raw texts,
// dates as ISO 8601 text; absent stays absent.

#include <optional>
#include <string>

#include "OrvantaMCPHost/Tools/ISODateText.h"
#include "OrvantaMCPService/RawValue.h"
#include "platform/Date.h"

namespace orvanta {

template <RawValueEnum E>
[[nodiscard]] std::optional<std::string> reportText(const std::optional<E>& value) {
    if (!value) {
        return std::nullopt;
    }
    return std::string(rawValue(*value));
}

[[nodiscard]] inline std::optional<std::string> reportText(const std::optional<Date>& date) {
    if (!date) {
        return std::nullopt;
    }
    return isoDateText(*date);
}

}  // namespace orvanta
