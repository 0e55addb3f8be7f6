#pragma once
// A point in time as the companion protocol carries it: seconds since
// 2001-01-01T00:00:00Z. Equality is exact, so a date survives a round trip.

namespace orvanta {

struct Date {
    double secondsSinceReferenceDate = 0;

    friend bool operator==(const Date&, const Date&) = default;
};

}  // namespace orvanta
