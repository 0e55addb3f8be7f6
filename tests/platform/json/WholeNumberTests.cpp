/*
 * Checks two conversions to std::int64_t. exactInt64 converts a JSON value only when it is an
 * integer, or a float with no fraction, inside the signed 64-bit range; every other type gives
 * nullopt. exactIntegerLiteral judges the text of a number exactly, digits and exponent together,
 * instead of trusting the double the text rounds to. Each case pairs an input with its expected
 * optional result, and parsed numbers must behave like constructed ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/json/WholeNumber.h"

namespace orvanta::platform {
namespace {

using nlohmann::json;

TEST(ExactInt64, ReadsIntegersAndFractionlessFloatsInTheSignedRangeOnly) {
    struct Case {
        const char* label;
        json value;
        std::optional<std::int64_t> expected;
    };
    // A double holds 2^63 exactly. -2^63 equals INT64_MIN and is accepted, while +2^63 is one past
    // INT64_MAX and is refused, as is the unsigned INT64_MAX + 1.
    const double twoTo63 = 9223372036854775808.0;
    const Case cases[] = {
        {"integer", 5, 5},
        {"negative integer", -3, -3},
        {"largest integer", INT64_MAX, INT64_MAX},
        {"smallest integer", INT64_MIN, INT64_MIN},
        {"unsigned within range", static_cast<std::uint64_t>(INT64_MAX), INT64_MAX},
        {"unsigned beyond range", static_cast<std::uint64_t>(INT64_MAX) + 1, std::nullopt},
        {"float without fraction", 2.0, 2},
        {"negative zero", -0.0, 0},
        {"float with fraction", 2.5, std::nullopt},
        {"minus two to the 63rd", -twoTo63, INT64_MIN},
        {"two to the 63rd", twoTo63, std::nullopt},
        {"1e19", 1e19, std::nullopt},
        {"-1e19", -1e19, std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"nan", std::nan(""), std::nullopt},
        {"text of a number", "5", std::nullopt},
        {"boolean", true, std::nullopt},
        {"null", nullptr, std::nullopt},
        {"array", json::array({1}), std::nullopt},
        {"object", json::object(), std::nullopt},
        {"binary", json::binary({1, 2}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(exactInt64(c.value), c.expected);
    }
}

// nlohmann picks each parsed number's type: "9223372036854775808" becomes an unsigned value beyond
// the range, and "3.0" becomes a float. The results must match the constructed cases.
TEST(ExactInt64, ReadsParsedNumbersLikeConstructedOnes) {
    EXPECT_EQ(exactInt64(json::parse("9223372036854775807")), INT64_MAX);
    EXPECT_EQ(exactInt64(json::parse("9223372036854775808")), std::nullopt);
    EXPECT_EQ(exactInt64(json::parse("1e19")), std::nullopt);
    EXPECT_EQ(exactInt64(json::parse("3.0")), 3);
}

// "10000000000000000000e-19" is exactly 1 even though its digits overflow int64, while
// "1.0000000000000000000001" is refused although its double is 1.0. Zero stays 0 under any
// exponent, whereas 1 with an exponent of twenty digits, either sign, is refused.
TEST(ExactIntegerLiteral, JudgesTheLiteralNotItsDouble) {
    struct Case {
        std::string literal;
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"-0.0", 0},
        {"0e99999999999999999999", 0},
        {"0.0000000000000000000000001e25", 1},
        {"10000000000000000000e-19", 1},
        {"10000000000000000000e-1", 1000000000000000000},
        {"123.4560e3", 123456},
        {"9.223372036854775807E+18", INT64_MAX},
        {"-9223372036854775808.000", INT64_MIN},
        {"0.5", std::nullopt},
        {"1.0000000000000000000001", std::nullopt},
        {"123.4561e3", std::nullopt},
        {"1e-99999999999999999999", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"9223372036854775808.0", std::nullopt},
        {"-9223372036854775809.0", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // a point after the whole part, as a date's seconds are written
        {"770545800.75", std::nullopt},
        {"-3.50", std::nullopt},
        {"770545800.000", 770545800},
        {"7.5e1", 75},
        {"7.25E+2", 725},
        {"99999999999999999999.5", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.literal);
        EXPECT_EQ(exactIntegerLiteral(testCase.literal), testCase.expected);
    }
}

}  // namespace
}  // namespace orvanta::platform
