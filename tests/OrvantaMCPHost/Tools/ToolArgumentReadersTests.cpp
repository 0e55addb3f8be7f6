/*
 * Tests the tool argument readers with tables of JSON argument objects. Each case runs one reader
 * and checks either the value it read or the exact error sentence it returned. Missing and null
 * keys read as absent rather than failing, and key lookup is case-sensitive. Strings are trimmed
 * of Unicode white space, and arguments that are not an object find nothing. One test also pins
 * how trimmingWhiteSpace treats malformed UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OrvantaMCPHost/Tools/TextTrimming.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"

namespace orvanta {
namespace {

using nlohmann::json;

// The limit reader accepts JSON numbers with a whole value from 1 up to INT64_MAX, including
// floats such as 2.0. It refuses 1e19 because that exceeds INT64_MAX (about 9.22e18), and it
// refuses booleans, text and arrays rather than converting them.
TEST(PositiveIntegerArgument, AcceptsOneOrMoreAndRefusesEverythingElse) {
    const std::string sentence = "limit must be a whole number of 1 or more.";
    struct Case {
        const char* label;
        json arguments;
        std::optional<std::int64_t> expected;  // nothing: fails with the sentence
        // A refusal and a successful read of nothing both carry nullopt in expected, so this flag
        // is what tells them apart.
        bool fails;
    };
    const Case cases[] = {
        {"missing", json::object(), std::nullopt, false},
        {"null", {{"limit", nullptr}}, std::nullopt, false},
        {"other letter case is another key", {{"Limit", 0}}, std::nullopt, false},
        {"one", {{"limit", 1}}, 1, false},
        {"float without fraction", {{"limit", 2.0}}, 2, false},
        {"largest", {{"limit", INT64_MAX}}, INT64_MAX, false},
        {"zero", {{"limit", 0}}, std::nullopt, true},
        {"negative", {{"limit", -3}}, std::nullopt, true},
        {"fraction", {{"limit", 2.5}}, std::nullopt, true},
        {"beyond the signed range", {{"limit", 1e19}}, std::nullopt, true},
        {"boolean", {{"limit", true}}, std::nullopt, true},
        {"text", {{"limit", "5"}}, std::nullopt, true},
        {"array", {{"limit", json::array({2})}}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = positiveIntegerArgument("limit", c.arguments);
        // The assertion ends the case before read.error() or *read could be reached on the wrong
        // side of the result.
        ASSERT_EQ(read.has_value(), !c.fails);
        if (c.fails) {
            EXPECT_EQ(read.error().message, sentence);
        } else {
            // *read is itself an optional, so a missing or null argument compares equal to nullopt
            // here.
            EXPECT_EQ(*read, c.expected);
        }
    }
}

// Only white space at the ends is removed, including U+0085, U+2028 and U+2029. A value that is
// blank after trimming reads as absent. The zero-width space and the byte-order mark do not count
// as white space, so they stay as text.
TEST(StringArgument, TrimsUnicodeWhiteSpaceAndTreatsBlankAsAbsent) {
    struct Case {
        const char* label;
        json arguments;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"missing", json::object(), std::nullopt},
        {"null", {{"appID", nullptr}}, std::nullopt},
        {"empty", {{"appID", ""}}, std::nullopt},
        {"blanks and line breaks", {{"appID", " \t\r\n "}}, std::nullopt},
        {"unicode spaces only", {{"appID", "\u00A0\u2003\u3000\u2028\u2029\u0085"}}, std::nullopt},
        {"surrounded by blanks", {{"appID", "  A1  "}}, "A1"},
        {"surrounded by no-break and ideographic spaces", {{"appID", "\u00A0A1\u3000"}}, "A1"},
        {"inner white space stays", {{"appID", " Sample  App\t"}}, "Sample  App"},
        {"zero-width space is text", {{"appID", "\u200BA1\u200B"}}, "\u200BA1\u200B"},
        {"byte-order mark is text", {{"appID", "\uFEFFA1"}}, "\uFEFFA1"},
        {"non-ASCII text", {{"appID", " Café Zürich "}}, "Café Zürich"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = stringArgument("appID", c.arguments);
        // Every case is a string or absent, so none may fail; blank strings read as nullopt
        // instead.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.expected);
    }
}

// Every JSON kind other than string or null, binary included, is refused with a sentence built
// from the argument's name.
TEST(StringArgument, RefusesEveryOtherKindWithTheNamedSentence) {
    const json values[] = {5, 2.5, true, json::array({"a"}), json::object({{"a", 1}}), json::binary({1})};
    for (const json& value : values) {
        // dump() labels the trace with the offending value.
        SCOPED_TRACE(value.dump());
        auto read = stringArgument("nameContains", {{"nameContains", value}});
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message, "nameContains must be a string.");
    }
}

// Trimming removes only whole, well-formed white-space sequences. A lone lead byte 0xC3 or a
// cut-off E2 80 prefix is kept as text, while the ASCII spaces around it still go. A bare
// continuation byte 0xA0 is not taken for a no-break space, whose UTF-8 form is C2 A0.
TEST(TextTrimming, StopsAtMalformedUTF8InsteadOfCuttingIntoIt) {
    EXPECT_EQ(trimmingWhiteSpace(" \xC3 "), "\xC3");
    EXPECT_EQ(trimmingWhiteSpace("\xA0 x \x80"), "\xA0 x \x80");
    EXPECT_EQ(trimmingWhiteSpace(" \xE2\x80 "), "\xE2\x80");  // a cut-off three-byte space stays
}

// Absent, null and blank values all become "is required". A value of the wrong kind keeps the
// "must be a string" sentence from the plain string reader.
TEST(RequiredStringArgument, FailsWhenAbsentOrBlankAndPassesTheKindSentenceThrough) {
    struct Case {
        const char* label;
        json arguments;
        Expected<std::string, ToolArgumentError> expected;
    };
    const Case cases[] = {
        {"missing", json::object(), unexpected(ToolArgumentError{"runID is required."})},
        {"null", {{"runID", nullptr}}, unexpected(ToolArgumentError{"runID is required."})},
        {"empty", {{"runID", ""}}, unexpected(ToolArgumentError{"runID is required."})},
        {"blank", {{"runID", "   "}}, unexpected(ToolArgumentError{"runID is required."})},
        {"number", {{"runID", 7}}, unexpected(ToolArgumentError{"runID must be a string."})},
        {"trimmed", {{"runID", " R1 "}}, std::string("R1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Expected compares both sides, so a wrong error message fails the case just as a wrong
        // value does.
        EXPECT_EQ(requiredStringArgument("runID", c.arguments), c.expected);
    }
}

// Only JSON booleans are read; the text "true" and the number 1 are refused, not coerced.
TEST(BoolArgument, ReadsBooleansAndDefaultsToFalse) {
    struct Case {
        const char* label;
        json arguments;
        Expected<bool, ToolArgumentError> expected;
    };
    const ToolArgumentError refused{"verify must be true or false."};
    const Case cases[] = {
        {"missing", json::object(), false},
        {"null", {{"verify", nullptr}}, false},
        {"true", {{"verify", true}}, true},
        {"false", {{"verify", false}}, false},
        {"text true", {{"verify", "true"}}, unexpected(refused)},
        {"number one", {{"verify", 1}}, unexpected(refused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(boolArgument("verify", c.arguments), c.expected);
    }
}

// An array or null is not an object, so each lookup finds nothing and the readers succeed with
// their absent defaults instead of failing.
TEST(ArgumentReaders, FindNothingInArgumentsThatAreNoObject) {
    EXPECT_EQ(*stringArgument("appID", json::array({"appID"})), std::nullopt);
    EXPECT_EQ(*boolArgument("verify", nullptr), false);
}

}  // namespace
}  // namespace orvanta
