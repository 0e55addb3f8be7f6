#pragma once
// Dates in reports: ISO 8601 in UTC with whole seconds and a "Z", such as
// 2025-03-04T05:06:07Z, independent of the machine's time zone.

#include <string>

#include "platform/Date.h"

namespace orvanta {

// The whole second in which `date` falls. The text always has the
// YYYY-MM-DDTHH:MM:SSZ form: dates before year 1 read as
// 0001-01-01T00:00:00Z and dates after year 9999 as 9999-12-31T23:59:59Z;
// a date that is no number reads as the earliest one.
[[nodiscard]] std::string isoDateText(Date date);

}  // namespace orvanta
