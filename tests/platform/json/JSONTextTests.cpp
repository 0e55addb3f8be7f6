// The JSON text writers' settings and the ASCII text rules.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TrickyStrings.h"
#include "platform/json/ASCIIText.h"
#include "platform/json/JSONText.h"

namespace orvanta::platform {
namespace {

using nlohmann::json;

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
        const bool utf8 = nlohmannTakesAsUTF8(text);
        EXPECT_EQ(isUTF8(text), utf8);
        const std::string tree = nlohmannText(json(text));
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
        EXPECT_EQ(asIs, nlohmannText(testCase.text));
        EXPECT_EQ(escaped, testCase.escaped);
    }
    std::string bad;
    EXPECT_FALSE(appendJSONString(bad, "a\xff/", Slash::escaped));
}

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
    values.push_back(json::array({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}));
    values.push_back(json::binary({1, 2, 3}, 9));
    for (const auto& value : values) {
        SCOPED_TRACE(nlohmannText(value));
        EXPECT_EQ(writeJSON(value), nlohmannText(value));
    }
}

TEST(JSONText, NumbersAsTheTreeWriterWritesThem) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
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
    std::string whole;
    appendJSONNumber(whole, 675.0);
    EXPECT_EQ(whole, "675");
}

TEST(JSONText, DepthIsBounded) {
    EXPECT_TRUE(parseJSON(std::string(3, '[') + std::string(3, ']'), 3).has_value());
    EXPECT_FALSE(parseJSON(std::string(4, '[') + std::string(4, ']'), 3).has_value());
    EXPECT_FALSE(parseJSON("{").has_value());
}

TEST(ASCIIText, CaseAndBlanks) {
    EXPECT_TRUE(equalsIgnoringASCIICase("Content-Length", "content-LENGTH"));
    EXPECT_FALSE(equalsIgnoringASCIICase("É", "é"));
    EXPECT_EQ(upperASCIICased("get é"), "GET é");
    EXPECT_EQ(trimmingBlanks(" \t close \t"), "close");
    EXPECT_EQ(trimmingBlanks(" \t "), "");
    EXPECT_EQ(trimmingBlanks("\r x \r"), "\r x \r");
    EXPECT_EQ(trimmingBlanks("\r x \r", " \t\r"), "x");
}

}  // namespace
}  // namespace orvanta::platform
