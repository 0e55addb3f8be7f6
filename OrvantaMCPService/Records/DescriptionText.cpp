/*
 * Renders the scalar parts of description text: quoted strings, numbers, and dates in UTC calendar
 * form.
 */
#include "OrvantaMCPService/Records/DescriptionText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/json/JSONText.h"

namespace orvanta::companion {

// Escapes only double quotes and backslashes by prefixing a backslash; other characters, newlines
// included, pass through unchanged.
std::string quotedText(std::string_view text) {
    std::string result = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') {
            result += '\\';
        }
        result += character;
    }
    result += '"';
    return result;
}

std::string numberText(double value) {
    // A value whose JSON form from platform::jsonNumber holds an integer is written as its digits
    // with no fraction part.
    if (const auto json = platform::jsonNumber(value); json.is_number_integer()) {
        return std::to_string(json.get<std::int64_t>());
    }
    char buffer[64];
    // Otherwise std::to_chars gives the shortest text that reads back to the same double, e.g. 0.1
    // as 0.1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string dateText(Date date) {
    // Years 0001 to 9999 as calendar text; anything else as its raw seconds.
    constexpr double referenceToUnix = 978307200;
    constexpr double earliest = -62135596800.0 - referenceToUnix;  // 0001-01-01T00:00:00Z
    constexpr double latest = 253402300800.0 - referenceToUnix;    // 10000-01-01T00:00:00Z
    const double value = date.secondsSinceReferenceDate;
    // NaN, infinities and out-of-range values take the raw-seconds form, which keeps the
    // four-digit year format below valid.
    if (!std::isfinite(value) || value < earliest || value >= latest) {
        return numberText(value) + " seconds since 2001-01-01 00:00:00 +0000";
    }
    using namespace std::chrono;
    // Flooring moves fractional seconds toward earlier time: -0.5 becomes -1, one second before
    // the reference moment, so the clock reads 23:59:59.
    const auto unixSeconds = static_cast<std::int64_t>(std::floor(value)) + static_cast<std::int64_t>(referenceToUnix);
    const sys_seconds point{std::chrono::seconds{unixSeconds}};
    // floor<days> also rounds times before the Unix epoch down, so point - day stays within one
    // day and is never negative.
    const auto day = floor<days>(point);
    const year_month_day calendar{day};
    const hh_mm_ss clock{point - day};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d +0000", static_cast<int>(calendar.year()),
                  static_cast<unsigned>(calendar.month()), static_cast<unsigned>(calendar.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buffer;
}

}  // namespace orvanta::companion
