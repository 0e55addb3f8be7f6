/*
 * Pins down isoDateText, which writes a Date, counted in seconds from 2001-01-01T00:00:00Z, as an
 * ISO 8601 UTC date-time with whole seconds. Fractions are floored toward the earlier second.
 * Values outside years 1 through 9999, including both infinities and NaN, are held at the first or
 * last second of that span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OrvantaMCPHost/Tools/ISODateText.h"

namespace orvanta {
namespace {

TEST(ISODateText, WritesTheWholeSecondInUTC) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Zero is the reference date itself and -978307200 lands on the Unix epoch. 730902896 falls on
    // the 2024 leap day, and the 1900 case crosses the end of February in a century year that has
    // no leap day.
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {86400, "2001-01-02T00:00:00Z"},
        {757382400, "2025-01-01T00:00:00Z"},
        {757382400.5, "2025-01-01T00:00:00Z"},
        {770472000.75, "2025-06-01T12:00:00Z"},  // 12:00:00.750 shows 12:00:00
        {762757567, "2025-03-04T05:06:07Z"},
        {730902896, "2024-02-29T12:34:56Z"},
        {-978307200, "1970-01-01T00:00:00Z"},
        {-31622401, "1999-12-31T23:59:59Z"},
        {-3182198400, "1900-03-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(isoDateText(Date{c.seconds}), c.expected);
    }
}

TEST(ISODateText, FloorsBeforeShiftingSoFractionsNeverRoundUp) {
    // Shifting to 1970 first would round this double up into 2025.
    EXPECT_EQ(isoDateText(Date{757382399.9999999}), "2024-12-31T23:59:59Z");
    // Before the reference date a fraction still belongs to the earlier second.
    EXPECT_EQ(isoDateText(Date{-0.5}), "2000-12-31T23:59:59Z");
    // Even a nanosecond before the reference date floors to the previous second, a full second
    // back.
    EXPECT_EQ(isoDateText(Date{-1e-9}), "2000-12-31T23:59:59Z");
}

TEST(ISODateText, KeepsTheDateTimeFormOutsideYearsOneToNineThousandNineHundredNinetyNine) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* expected;
    };
    // NaN is held at the earliest second, the same as negative infinity.
    const Case cases[] = {
        {-63113904000, "0001-01-01T00:00:00Z"},  // the earliest second written as it is
        {-63113904000.5, "0001-01-01T00:00:00Z"},
        {-1e300, "0001-01-01T00:00:00Z"},
        {-infinity, "0001-01-01T00:00:00Z"},
        {std::nan(""), "0001-01-01T00:00:00Z"},
        {252423993599.9, "9999-12-31T23:59:59Z"},  // the latest second written as it is
        {252423993600, "9999-12-31T23:59:59Z"},
        {1e300, "9999-12-31T23:59:59Z"},
        {infinity, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(isoDateText(Date{c.seconds}), c.expected);
    }
}

}  // namespace
}  // namespace orvanta
