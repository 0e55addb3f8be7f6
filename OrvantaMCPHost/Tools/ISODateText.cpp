#include "OrvantaMCPHost/Tools/ISODateText.h"

#include <cmath>
#include <cstdint>

namespace orvanta {
namespace {

// Seconds from 1970-01-01 to 2001-01-01.
constexpr std::int64_t referenceDateOffset = 978307200;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, in seconds since 1970.
constexpr std::int64_t earliestUnixSeconds = -62135596800;
constexpr std::int64_t latestUnixSeconds = 253402300799;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Floors in the 2001-based domain before shifting to 1970: adding the offset
// to the double first would round 757382399.9999999 up into the next second.
std::int64_t unixSeconds(double secondsSinceReferenceDate) {
    constexpr double earliest = static_cast<double>(earliestUnixSeconds - referenceDateOffset);
    constexpr double latest = static_cast<double>(latestUnixSeconds - referenceDateOffset);
    if (!(secondsSinceReferenceDate >= earliest)) {  // also NaN
        return earliestUnixSeconds;
    }
    if (secondsSinceReferenceDate >= latest + 1) {
        return latestUnixSeconds;
    }
    return static_cast<std::int64_t>(std::floor(secondsSinceReferenceDate)) + referenceDateOffset;
}

// Writes `value` as `width` decimal digits ending at text[offset + width - 1].
void putDigits(std::string& text, std::size_t offset, std::size_t width, std::int64_t value) {
    for (std::size_t index = offset + width; index > offset; --index) {
        text[index - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

std::string isoDateText(Date date) {
    const std::int64_t seconds = unixSeconds(date.secondsSinceReferenceDate);
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t secondOfDay = seconds - days * 86400;
    const CivilDate civil = civilFromDays(days);
    // Years stay within 1-9999 (unixSeconds clamps), so every field has a fixed width.
    std::string text = "0000-00-00T00:00:00Z";
    putDigits(text, 0, 4, civil.year);
    putDigits(text, 5, 2, civil.month);
    putDigits(text, 8, 2, civil.day);
    putDigits(text, 11, 2, secondOfDay / 3600);
    putDigits(text, 14, 2, secondOfDay / 60 % 60);
    putDigits(text, 17, 2, secondOfDay % 60);
    return text;
}

}  // namespace orvanta
