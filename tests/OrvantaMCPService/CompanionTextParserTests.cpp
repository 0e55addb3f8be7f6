// Parsing companion wire text: the tree matches nlohmann's own parse, except
// that literals naming an exact 64-bit integer are stored as integers.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CompanionTestSupport.h"
#include "OrvantaMCPService/CompanionTextParser.h"

namespace orvanta {
namespace {

using companion::exactIntegerLiteral;
using companion::parseWireText;
using Kind = CodingError::Kind;

// exactIntegerLiteral returns the int64 that a number literal names exactly, whatever its
// spelling. For example, "123.4560e3" moves the point three places and gives 123456, and zero with
// any exponent gives 0. It gives nothing when a fraction remains ("123.4561e3" is 123456.1), when
// an exponent shrinks a nonzero value below one, or when the value lies outside int64.
TEST(CompanionTextParser, ExactIntegerLiterals) {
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
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.literal);
        EXPECT_EQ(exactIntegerLiteral(testCase.literal), testCase.expected);
    }
}

// The result must equal nlohmann's own parse both as a tree and as dumped text. The cases cover
// escapes, repeated keys, the unsigned maximum, floats and a bare scalar with blanks around it.
TEST(CompanionTextParser, TreeMatchesPlainParsing) {
    for (const std::string text : {
             R"({"a":[1,-2,3.5,"x\/y\u00e9",true,false,null,{},[]],"b":{"c":{"d":[[]]}}})",
             R"({"same":1,"same":2})",  // the last of a repeated key wins
             R"([18446744073709551615,-9223372036854775808,1e300,0.1])",
             R"("text")",
             "  7  ",
         }) {
        SCOPED_TRACE(text);
        const auto parsed = parseWireText(text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().descriptionText();
        EXPECT_EQ(*parsed, nlohmann::json::parse(text));
        // Tree equality treats 42 and 42.0 as equal, so comparing the dumped text also checks that
        // each number is stored as the same kind.
        EXPECT_EQ(parsed->dump(), nlohmann::json::parse(text).dump());
    }
}

// Exactly integral literals such as 42.0 and 4.2e1 become signed integers. 42.5 and 1e19 stay
// floats, and 18446744073709551615 stays unsigned. -0.0 becomes an integer, which drops its sign.
TEST(CompanionTextParser, NumberKinds) {
    const auto parsed = parseWireText(R"([42.0,4.2e1,42.5,18446744073709551615,1e19,-0.0])");
    ASSERT_TRUE(parsed.has_value());
    const auto& numbers = *parsed;
    EXPECT_TRUE(numbers[0].is_number_integer() && !numbers[0].is_number_unsigned());
    EXPECT_EQ(numbers[0].get<std::int64_t>(), 42);
    EXPECT_EQ(numbers[1].get<std::int64_t>(), 42);
    EXPECT_TRUE(numbers[2].is_number_float());
    EXPECT_TRUE(numbers[3].is_number_unsigned());
    EXPECT_TRUE(numbers[4].is_number_float());
    EXPECT_TRUE(numbers[5].is_number_integer());
}

// Nesting costs memory, not stack: a deep document parses, and decoding it
// stops at the first value of the wrong kind.
TEST(CompanionTextParser, DeepNesting) {
    // 200000 levels of brackets is deep enough that a parser recursing once per level could run
    // out of stack.
    const std::size_t depth = 200000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    ASSERT_TRUE(parseWireText(deep).has_value());

    // The deep array sits where the message text belongs, so decoding fails there with a type
    // mismatch at echo.message.
    const auto failure = testing_support::decodingFailure<ServiceRequest>(R"({"echo":{"message":)" + deep + "}}");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Kind::typeMismatch);
    EXPECT_EQ(failure->path, (std::vector<std::string>{"echo", "message"}));

    // An object left open after its last key is refused as corrupted data.
    const auto unclosed = parseWireText(std::string(depth, '{') + "\"k\":");
    ASSERT_FALSE(unclosed.has_value());
    EXPECT_EQ(unclosed.error().kind, Kind::dataCorrupted);
}

TEST(CompanionTextParser, MalformedText) {
    // The inputs are empty text, an unclosed object, trailing text, a trailing comma, a leading
    // zero, a number too large for a double and a byte that is not valid UTF-8. Each fails at the
    // top level with nlohmann's exception text after a fixed prefix.
    for (const std::string text : {"", "{", R"({"a":1} x)", "[1,]", "01", "1e400", "\"\xff\""}) {
        SCOPED_TRACE(text);
        const auto parsed = parseWireText(text);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().kind, Kind::dataCorrupted);
        EXPECT_TRUE(parsed.error().path.empty());
        // rfind with position 0 returns 0 only when the description starts with the prefix.
        EXPECT_EQ(parsed.error().description.rfind("The given data was not valid JSON: [json.exception.", 0), 0u)
            << parsed.error().description;
    }
}

}  // namespace
}  // namespace orvanta
