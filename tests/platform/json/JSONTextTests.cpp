// The JSON parser (nlohmann's values, types and acceptance), the JSON text
// writers' settings and the ASCII text rules.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TrickyStrings.h"
#include "platform/ASCIIText.h"
#include "platform/json/JSONText.h"
#include "tests/support/SameJSONTree.h"

namespace orvanta::platform {
namespace {

using nlohmann::json;

// Puts a backslash before every '/' of text the tree writer already produced, since that writer
// leaves '/' bare. For example, "a/b" becomes "a\/b". This gives the expected output of the
// Slash::escaped setting, but only for UTF-8 input.
std::string withEscapedSlashes(const std::string& written) {
    std::string escaped;
    for (const char c : written) {
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    }
    return escaped;
}

TEST(JSONText, StringsAsTheTreeWriterWritesThem) {
    for (const auto& text : trickyStrings()) {
        SCOPED_TRACE(testing::PrintToString(text));
        // nlohmannTakesAsUTF8 is a judge that shares no code with isUTF8. Both must agree, and
        // appendJSONString must return that same verdict under either slash setting.
        const bool utf8 = nlohmannTakesAsUTF8(text);
        EXPECT_EQ(isUTF8(text), utf8);
        const std::string tree = nlohmannText(json(text));
        // Both writers append after "prefix:" instead of into an empty string, so a writer that
        // cleared or overwrote its target would fail the comparison.
        std::string asIs = "prefix:";
        std::string escaped = "prefix:";
        EXPECT_EQ(appendJSONString(asIs, text), utf8);
        EXPECT_EQ(appendJSONString(escaped, text, Slash::escaped), utf8);
        EXPECT_EQ(asIs, "prefix:" + tree);
        // The tree writer never escapes "/"; text that is not UTF-8 is written as it writes it.
        EXPECT_EQ(escaped, "prefix:" + (utf8 ? withEscapedSlashes(tree) : tree));
    }
}

TEST(JSONText, SlashIsWrittenAsTheCallerAsks) {
    struct Case {
        std::string text;
        std::string asIs;
        std::string escaped;
    };
    const std::vector<Case> cases = {
        {"a/b//c", R"("a/b//c")", R"("a\/b\/\/c")"},
        {"say \"hi\" \\ /", R"("say \"hi\" \\ /")", R"("say \"hi\" \\ \/")"},
        {"a\nb\tc\x01", R"("a\nb\tc\u0001")", R"("a\nb\tc\u0001")"},
        {"Café ✓", "\"Café ✓\"", "\"Café ✓\""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        std::string asIs;
        std::string escaped;
        EXPECT_TRUE(appendJSONString(asIs, testCase.text));
        EXPECT_TRUE(appendJSONString(escaped, testCase.text, Slash::escaped));
        EXPECT_EQ(asIs, testCase.asIs);
        // Checking against nlohmannText as well ties the hand-written expectations to the tree
        // writer itself.
        EXPECT_EQ(asIs, nlohmannText(testCase.text));
        EXPECT_EQ(escaped, testCase.escaped);
    }
    // "\xff" is not UTF-8, so the call reports false even with slashes escaped. Only the verdict
    // is checked here, not the bytes written.
    std::string bad;
    EXPECT_FALSE(appendJSONString(bad, "a\xff/", Slash::escaped));
}

// Parsed trees cover every JSON type, the extremes of signed and unsigned integers, -0.0,
// subnormal and huge doubles, escaped keys and nesting. writeJSON must produce the same bytes as
// nlohmannText for each of them.
TEST(JSONText, ValuesAsTheTreeWriterWritesThem) {
    std::vector<json> values;
    for (const char* text : {
             R"({"b":[1,-2,3.5,675.0,-0.0,1e300,5e-324,"x/y\u00e9",true,false,null,{},[]],"a":{"c":{"d":[[]]}}})",
             R"([18446744073709551615,-9223372036854775808,9223372036854775807,0,-0,1E2,0.1])",
             R"({"\"q\"":"\\","\u0001":"\n\t","Z\u00fcrich":"\ud83d\ude00","":""})", "\"just a string\"", "7"}) {
        values.push_back(json::parse(text));
    }
    // Built in code: what no text holds.
    values.push_back({{"bad\xff key", "bad \xc3 value"}, {"ok", std::string("nul\0in", 6)}});
    // Infinity and NaN cannot appear in JSON text, so only a built tree holds them. The binary
    // value carries subtype 9, so the writer's binary form is compared as well.
    values.push_back(json::array({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}));
    values.push_back(json::binary({1, 2, 3}, 9));
    for (const auto& value : values) {
        SCOPED_TRACE(nlohmannText(value));
        EXPECT_EQ(writeJSON(value), nlohmannText(value));
    }
}

TEST(JSONText, NumbersAsTheTreeWriterWritesThem) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The doubles cover -0.0, halves and quarters after large whole parts, 2^53, 2^63, the
    // subnormal 5e-324, the largest and smallest normal values, values near the switch to exponent
    // form (1e15+0.5, 1e16, 1e21), both infinities and NaN. Each is checked against
    // jsonNumber(number).dump().
    for (const double number : {675.0, -0.0, 0.5, 757382400.5, 770545800.75, 1e300, 9007199254740992.0, -1.25e-7,
                                0.1, 1.0 / 3, -1e-5, 1e15 + 0.5, 1e16, 1e21, 123456789012345680000.0, 5e-324,
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::min(),
                                9223372036854775807.0, -9007199254740991.0, infinity, -infinity,
                                std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(number);
        std::string written = "prefix:";
        appendJSONNumber(written, number);
        EXPECT_EQ(written, "prefix:" + jsonNumber(number).dump());
    }
    // Written into an empty string, 675.0 gives "675" with no ".0".
    std::string whole;
    appendJSONNumber(whole, 675.0);
    EXPECT_EQ(whole, "675");
}

// parseJSON must accept exactly the texts that json::parse accepts, including the byte order mark,
// and stop at a zero byte the way json::parse does. It must also build the same tree, with the
// same number type for each number and the last value kept for a repeated key.
TEST(JSONText, ParsesAsNlohmannParses) {
    const std::string longInteger(400, '7');
    for (const std::string& text : std::vector<std::string>{
             // numbers and their types
             "0", "-0", "7", "-7", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
             "-9223372036854775809", "9223372036854775808", "0.0", "-0.0", "1.5", "1e2", "1E+2", "-1e-2", "1e-400",
             "123456789012345678901234567890", "0.1", "2.2250738585072011e-308", "[1,-1,1.0,-1.0,1e0]", "1e400",
             "-1e400", longInteger, "01", "-", "1.", ".5", "1e", "+1",
             // strings, with escapes, and text that is not UTF-8
             R"("")", R"("\ud83d\ude00 \u0000 \"\\\/\b\f\n\r\t")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
             "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "\"a\tb\"", R"("\ud800")", R"("\udc00")",
             R"("\u12g4")", "\"abc",
             // containers, repeated keys (the last wins) and key order
             "{}", "[]", " [ ] ", R"({"b":1,"a":2,"c":{"z":[],"y":{}}})", R"({"a":1,"a":"two"})",
             R"({"a":{"x":1},"a":[2]})", R"({"a":[1,{"b":null}],"a":null})", R"({"\u0061":1,"a":2})",
             R"([[[]],[{}],{"":[true,false,null]}])", "[1,]", "[,1]", "{,}", R"({"a":1,})", R"({"a" 1})",
             R"({a:1})", "{", "[1", R"({"a":)", "[1]]", "{}{}", "[1] x", "tru", "nulll",
             // blanks, the byte order mark and the zero byte that ends the text
             "", " ", " \t\r\n7 ", "\xEF\xBB\xBF{}", "\xEF\xBB", "\xEF\xBB\xBF", " \xEF\xBB\xBF{}",
             std::string("[1] \0x", 6), std::string("[1,\0]", 5), std::string("\0", 1), std::string("\"a\0b\"", 5)}) {
        SCOPED_TRACE(text);
        // With allow_exceptions set to false, a refused text yields a discarded value instead of
        // throwing.
        const json expected = json::parse(text, nullptr, /*allow_exceptions=*/false);
        const auto parsed = parseJSON(text);
        // This is an ASSERT, so the first disagreement about acceptance ends the whole test, and
        // later texts are not tried.
        ASSERT_EQ(parsed.has_value(), !expected.is_discarded());
        if (parsed) {
            EXPECT_TRUE(testing_support::sameJSONTree(*parsed, expected)) << parsed->dump() << " vs " << expected.dump();
        }
    }
}

// sameJSONTree compares more than values: 1 and 1.0, and also 0 and -0 as nlohmann parses them,
// count as different trees.
TEST(JSONText, TreesAreComparedNodeByNode) {
    using testing_support::sameJSONTree;
    EXPECT_TRUE(sameJSONTree(json::parse(R"({"a":[1,-1,1.5,"x"]})"), json::parse(R"({"a":[1,-1,1.5,"x"]})")));
    EXPECT_FALSE(sameJSONTree(json::parse("[1]"), json::parse("[1.0]")));
    EXPECT_FALSE(sameJSONTree(json::parse("[0]"), json::parse("[-0]")));
    EXPECT_FALSE(sameJSONTree(json::parse(R"({"a":1})"), json::parse(R"({"b":1})")));
    EXPECT_FALSE(sameJSONTree(json::parse("[[]]"), json::parse("[{}]")));
}

TEST(JSONText, DepthIsBounded) {
    // nested(n) builds n '[' followed by n ']'. The second argument of parseJSON is the deepest
    // container nesting allowed, so with a limit of 3, "[[[]]]" passes and "[[[[]]]]" fails.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(parseJSON(nested(3), 3).has_value());
    EXPECT_FALSE(parseJSON(nested(4), 3).has_value());
    // Objects count toward depth just as arrays do: [{"a":[1]}] is three deep, while [{"a":[{}]}]
    // is four deep.
    EXPECT_TRUE(parseJSON(R"([{"a":[1]},[]])", 3).has_value());
    EXPECT_FALSE(parseJSON(R"([{"a":[{}]}])", 3).has_value());
    // Brackets inside a string are text and add no depth.
    EXPECT_TRUE(parseJSON(R"(["[[[["])", 1).has_value());
    // A limit of 0 admits a scalar but not even one empty container.
    EXPECT_TRUE(parseJSON("7", 0).has_value());
    EXPECT_FALSE(parseJSON("[]", 0).has_value());
    EXPECT_TRUE(parseJSON(nested(maxJSONDepth)).has_value());
    EXPECT_FALSE(parseJSON(nested(maxJSONDepth + 1)).has_value());
    // A nesting far past maxJSONDepth is refused as well.
    EXPECT_FALSE(parseJSON(nested(100000)).has_value());
    EXPECT_FALSE(parseJSON("{").has_value());
    // What follows a zero byte is not read, but deep brackets there are refused too.
    EXPECT_TRUE(parseJSON(std::string("[]\0[[", 5), 2).has_value());
    EXPECT_FALSE(parseJSON(std::string("[]\0[[[", 6), 2).has_value());
}

TEST(ASCIIText, CaseAndBlanks) {
    // Only ASCII letters are folded, so the UTF-8 bytes of "É" and "é" stay different and "é"
    // survives upper-casing unchanged.
    EXPECT_TRUE(equalsIgnoringASCIICase("Content-Length", "content-LENGTH"));
    EXPECT_FALSE(equalsIgnoringASCIICase("É", "é"));
    EXPECT_EQ(upperASCIICased("get é"), "GET é");
    // By default only spaces and tabs count as blanks, so '\r' is kept. The second argument names
    // the set of bytes to trim instead.
    EXPECT_EQ(trimmingBlanks(" \t close \t"), "close");
    EXPECT_EQ(trimmingBlanks(" \t "), "");
    EXPECT_EQ(trimmingBlanks("\r x \r"), "\r x \r");
    EXPECT_EQ(trimmingBlanks("\r x \r", " \t\r"), "x");
}

}  // namespace
}  // namespace orvanta::platform
