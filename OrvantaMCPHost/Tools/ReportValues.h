#pragma once
// Dates as reports write them: ISO 8601 text; absent stays absent.

#include <optional>
#include <string>

#include "OrvantaMCPHost/Tools/ISODateText.h"
#include "platform/Date.h"

namespace orvanta {

[[nodiscard]] inline std::optional<std::string> reportText(const std::optional<Date>& date) {
    if (!date) {
        return std::nullopt;
    }
    return isoDateText(*date);
}

}  // namespace orvanta
